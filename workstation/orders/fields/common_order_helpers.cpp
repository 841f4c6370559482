/*
 * Reads the fields of the common order window into OrderEntryFields().common and decides whether
 * the order may go ahead. ReadCommonOrderFields must run first, because ValidateCommonOrder works
 * mostly on the texts it stored and not on the controls. The checks run in a fixed order, from the
 * scrip and the typed fields to the trader's limits, and the first failure ends them with 0.
 * Questions to the user come between the checks, and the limits are obtained through hooks in the
 * shared state.
 */
#include "workstation/orders/fields/common_order_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/ui/field_checks.h"

namespace {

using platform::ComboBox;
using platform::GetDlgItem;

// The fields hold at most these many characters; a longer text is refused by
// the checks rather than read cut short.
constexpr size_t kCommonNumberMax = 9;
constexpr size_t kCommonReadMax = 64;
constexpr size_t kQuantityDigitsMax = 7;
constexpr int kContractsMax = 50;
constexpr double kRateMax = 21400000.0;
constexpr std::string_view kQuantityCharacters = "0123456789 ";
constexpr std::string_view kRateCharacters = "0123456789.";
constexpr std::string_view kWarningCaption = "ORDER WARNING!";

bool AllBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Returns 0 so that a check can refuse and leave in one statement; focus 0 leaves the focus where
// it is.
int Refuse(platform::Hwnd window, std::string_view text, int focus = 0, int beeps = 1) {
  SetControlText(window, kCommonStatusLine, text);
  for (int i = 0; i < beeps; ++i) platform::MessageBeep(platform::MB_OK);
  if (focus) platform::SetFocus(GetDlgItem(window, focus));
  return 0;
}

// Text with no number gives 0, which the callers' "less than 1" checks refuse, so empty fields
// need no check of their own.
int32_t Number(const std::string& text) { return int32_t(std::strtol(text.c_str(), nullptr, 10)); }

size_t Digits(const std::string& text) { return TrimBlanks(text).size(); }

}  // namespace

void ReadCommonOrderFields(platform::Hwnd window) {
  CommonOrderValues& v = OrderEntryFields().common;
  v.rateText = ControlText(window, kCommonRateEdit, kCommonReadMax);
  v.totalQtyText = ControlText(window, kCommonTotalQtyEdit, kCommonReadMax);
  v.revealedQtyText = ControlText(window, kCommonRevealedQtyEdit, kCommonReadMax);
  // A blank revealed quantity takes the total: with a total of 500 it becomes 500, in the stored
  // text and on screen.
  if (AllBlank(v.revealedQtyText)) {
    v.revealedQtyText = v.totalQtyText;
    SetControlText(window, kCommonRevealedQtyEdit, v.revealedQtyText);
  }
  v.clientId = ControlText(window, kCommonClientIdEdit, kCommonReadMax);
  v.contractsText = ControlText(window, kCommonContractsEdit, kCommonReadMax);
  const int type = ComboBox(GetDlgItem(window, kCommonClientTypeCombo)).CurSel();
  v.clientTypeRow = type < 0 ? 0 : type;
  const int retention = ComboBox(GetDlgItem(window, kCommonRetentionCombo)).CurSel();
  v.retentionRow = retention < 0 ? 0 : retention;
  // Cleared first so that the side of an earlier order cannot remain. With neither box ticked it
  // stays empty and the validation refuses it.
  v.sideText.clear();
  if (platform::IsDlgButtonChecked(window, kCommonBuyBox)) v.sideText = "BUY";
  if (platform::IsDlgButtonChecked(window, kCommonSellBox)) v.sideText = "SELL";
  v.entrySource = 100;
}

int ValidateCommonOrder(platform::Hwnd window, int32_t index, int scripChoiceControl) {
  OrderEntryFieldsState& s = OrderEntryFields();
  CommonOrderValues& v = s.common;
  const ScripMasterRecord* scrip = ScripAt(s.Master(), index);

  // A missing scrip skips this question and is refused further down.
  if (scrip && (scrip->Group[0] == 'Z' || scrip->Group[0] == 'z')) {
    v.warningShown = true;
    const int answer = s.showBox(window,
                                 "Please note that the Scrip is in the 'Z' GROUP and Trades would be settled on\n"
                                 "'Trade to Trade' basis\nDo you wish to continue?",
                                 "WARNING", platform::MB_YESNO | platform::MB_DEFBUTTON2);
    v.warningShown = false;
    if (answer != platform::IDYES) {
      s.hooks.resetCommonOrderEntryFields(window);
      return 0;
    }
  }
  ComboBox choice(GetDlgItem(window, scripChoiceControl));
  const int chosen = choice.CurSel();
  // Every later use of scrip relies on this refusal of a null record.
  if (!scrip || chosen < 0) return Refuse(window, "Invalid ScripCode");
  if (v.sideText.empty()) return Refuse(window, "Order Type Not Selected");

  const bool contractsNumeric = FindIllegalChar(TrimBlanks(v.contractsText), "0123456789") == std::string_view::npos;
  const int32_t contracts = Number(v.contractsText);
  // The range is 1 to 50, and the length limit counts blanks as well, since the untrimmed text is
  // measured.
  if (!contractsNumeric || v.contractsText.size() > kCommonNumberMax || contracts < 1 || contracts > kContractsMax) {
    return Refuse(window, "Invalid No. of Contract", kCommonContractsEdit);
  }

  if (FindIllegalChar(v.totalQtyText, kQuantityCharacters) != std::string_view::npos) {
    return Refuse(window, "Invalid Total Quantity", kCommonTotalQtyEdit);
  }
  const int32_t total = Number(v.totalQtyText);
  // At most 7 characters may remain after trimming, so "12345678" is refused; the count also
  // catches texts too long to convert properly.
  if (total < 1 || Digits(v.totalQtyText) > kQuantityDigitsMax) {
    return Refuse(window, "TotalQty Invalid or Too Large", kCommonTotalQtyEdit);
  }
  if (FindIllegalChar(v.revealedQtyText, kQuantityCharacters) != std::string_view::npos) {
    return Refuse(window, "Invalid Revealed Quantity", kCommonRevealedQtyEdit, 3);
  }
  const int32_t revealed = Number(v.revealedQtyText);
  if (revealed < 1 || Digits(v.revealedQtyText) > kQuantityDigitsMax) {
    return Refuse(window, "RevQty Invalid or Too Large", kCommonRevealedQtyEdit);
  }
  // Equal quantities pass, which the copying of the total into a blank revealed field depends on.
  if (total < revealed) return Refuse(window, "RevQty should be Less Than TotalQty", kCommonRevealedQtyEdit);

  // One copy of the limits serves the checks below, even if the user leaves a question open for a
  // while.
  const CommonOrderLimitValues limits = s.hooks.traderLimits();
  // Reaching the limit is enough: a total of 1000 with a limit of 1000 asks.
  if (limits.quantityWarningOn == 1 && total >= limits.quantityWarningLimit) {
    v.warningShown = true;
    char text[160];
    std::snprintf(text, sizeof text, "Current Order Qty = %ld \nWarning limit = %ld \nDo you still want to continue?",
                  long(total), long(limits.quantityWarningLimit));
    const int answer = s.showBox(window, text, kWarningCaption, platform::MB_YESNO);
    v.warningShown = false;
    if (answer != platform::IDYES) {
      platform::SetFocus(GetDlgItem(window, kCommonScripCombo));
      return 0;
    }
  }
  const int32_t lot = scrip->MarketLot;
  // The test for a lot of 0 or less comes first to keep the remainder from dividing by zero. With
  // a lot of 50, a total of 120 leaves 20 and is refused.
  if (lot <= 0 || total % lot != 0) return Refuse(window, "TotalQuantity Not Multiple of Mkt Lot");

  const std::string rateText = TrimBlanks(v.rateText);
  if (FindIllegalChar(rateText, kRateCharacters) != std::string_view::npos) {
    return Refuse(window, "Illegal Characters in Rate", kCommonRateEdit);
  }
  const double rate = std::strtod(rateText.c_str(), nullptr);
  // Without a point both searches give npos and are equal; "1.2.3" gives 1 and 3, and is refused
  // although strtod would read 1.2.
  const bool onePoint = rateText.find('.') == rateText.rfind('.');
  if (!onePoint || v.rateText.size() > kCommonNumberMax || !(rate > 0) || rate > kRateMax) {
    return Refuse(window, "Invalid Order Rate", kCommonRateEdit);
  }

  std::string clientId;
  if (!ReadClientId(window, kCommonClientIdEdit, kCommonStatusLine, clientId)) return 0;
  v.clientId = clientId;

  // Computed in double, because 9,999,999 at the highest rate is about 214 million million, far
  // beyond 32 bits.
  const double value = double(total) * rate;
  if (limits.valueWarningOn == 1 && value >= double(limits.valueWarningLimit)) {
    char amount[48];
    std::snprintf(amount, sizeof amount, "%10.2lf", value);
    char text[200];
    std::snprintf(text, sizeof text, "Current Order Value = %s \nWarning limit = %ld \nDo you still want to continue?",
                  amount, long(limits.valueWarningLimit));
    const int answer = s.showBox(window, text, kWarningCaption,
                                 platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    if (answer != platform::IDYES) {
      platform::SetFocus(GetDlgItem(window, kCommonScripCombo));
      return 0;
    }
  }
  v.orderValue = value;

  const char side = v.sideText == "BUY" ? 'B' : 'S';
  // A value equal to what is left passes; only a larger one is refused. The side cannot be empty
  // here, so anything but "BUY" is a sale.
  if (side == 'B' && limits.grossBuyCheck == 'Y' && value > limits.grossBuyLeft) {
    return Refuse(window, " Gross Buy Limit Exceeded");
  }
  if (side == 'S' && limits.grossSellCheck == 'Y' && value > limits.grossSellLeft) {
    return Refuse(window, " Gross Sell Limit Exceeded");
  }
  if (limits.avmBuyAllowed == 'N' && limits.avmSellAllowed == 'N' && scrip->AvmFlag == 'Y') {
    return Refuse(window, "Trading in AVM scrips - not allowed");
  }
  // The scrip-wise, group and net value limits pass until the limits are built.
  if (s.hooks.checkAvailableScripQty &&
      !s.hooks.checkAvailableScripQty(window, kCommonStatusLine, scrip->ScripCode, total, side)) {
    return 0;
  }
  std::string group(FieldText(scrip->Group));
  if (s.hooks.checkGroupLimit && !s.hooks.checkGroupLimit(scrip->ScripCode, value, side, group)) {
    return Refuse(window, "GrossGroupLimit violates for GROUP  " + group);
  }
  // This hook takes the value times 100, so 1250.50 is passed as 125050, while the group check
  // above gets it unscaled.
  if (s.hooks.checkNetValueLimit && !s.hooks.checkNetValueLimit(value * 100.0, side, scrip->Segment)) {
    return Refuse(window, "This Order exceeds your NetValue");
  }
  // Read once more, so that the stored row is the one selected after the questions were answered.
  const int type = ComboBox(GetDlgItem(window, kCommonClientTypeCombo)).CurSel();
  v.clientTypeRow = type < 0 ? 0 : type;
  return 1;
}
