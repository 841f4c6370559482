/*
 * Changes orders that are already in the batch table. One path copies a record into the entry form
 * and later reads the form back, checks it field by field and stores it; the other sets one price
 * on all listed orders of a scrip. Both report through the reply line, where the first failing
 * check decides the text, so the order of the checks is visible to the trader. Rates are stored as
 * whole units, hundredths of a rupee or ten-thousandths when the scrip's Segment is 'X', so the
 * scrip must be known before a rate is converted or shown.
 */
#include "workstation/orderkinds/batch/batch_order_editing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/orderkinds/batch/batch_order_window.h"
#include "workstation/orderkinds/batch/batch_protection_text.h"
#include "workstation/orderkinds/batch/batch_warning_limits.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/orders/book/scrip_master_record_at.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// Cuts the control's text to the given length, so the checks that follow see no more than that
// many characters.
std::string Read(int id, size_t chars) {
  std::string t = BatchControlText(id);
  if (t.size() > chars) t.resize(chars);
  return t;
}

// Empty text passes, so a field that must be filled needs its own test.
bool Only(const std::string& t, std::string_view allowed) { return t.find_first_not_of(allowed) == std::string::npos; }

// Returns false so that a check can refuse and leave in one statement. With beeps at 0 the refusal
// is silent and only the reply line changes.
bool Refuse(std::string_view text, int beeps = 1, bool asterisk = true) {
  if (beeps > 0) BatchBeep(beeps, asterisk);
  SetBatchReply(text);
  return false;
}

// Combo rows do not follow the stored codes: code 1 is row 1, code 0 is row 2, and the other codes
// fall to row 0. RetentionOfRow goes the other way and must be kept in step with this.
int RetentionRow(uint16_t retention) {
  switch (retention) {
    case 1: return 1;
    case 0: return 2;
    default: return 0;
  }
}

uint16_t RetentionOfRow(int row) {
  switch (row) {
    case 1: return kBatchRetentionSession;
    case 2: return kBatchRetentionIoc;
    default: return kBatchRetentionDay;
  }
}

// 12550 becomes "125.50", while for currency 825000 becomes "82.5000".
std::string RateText(int32_t rate, bool currency) {
  char text[40];
  if (currency) std::snprintf(text, sizeof text, "%0.4f", rate / 10000.0);
  else std::snprintf(text, sizeof text, "%0.2f", rate / 100.0);
  return text;
}

// The reverse of RateText: 125.50 gives 12550, or 1255000 for currency.
int32_t ToUnits(double rupees, bool currency) {
  return static_cast<int32_t>(currency ? DoubleToTenThousandths(rupees) : DoubleToHundredths(rupees));
}

// The warning questions of a change: false when the trader answers No.
bool AskWarnings(const BatchOrderRecord& r, const ScripMasterRecord& s, double rupees) {
  // The limits read here serve the message texts only; whether a limit is passed is decided by the
  // two check functions.
  const bool currency = s.Segment == 'X';
  const OrderEntryWarnings limits = Session().orderEntryWarnings;
  int result = 0;
  double value = 0;
  int64_t quantity = r.TotalQty;
  if (currency) {
    const int32_t multiplier = BatchContractMultiplier(r.ScripIndex);
    // In 64 bits: a rate times a quantity passes 32.
    value = double(ToUnits(rupees, true)) * r.TotalQty * multiplier / 10000.0;
    // The message shows contracts times multiplier, so 3 lots of 1000 read as 3000, while the
    // check below is given the 3 lots and the scrip index.
    quantity *= multiplier;
    result = CheckLotOrderWarningLimits(r.TotalQty, value, r.ScripIndex);
  } else {
    value = double(ToUnits(rupees, false)) * r.TotalQty / 100.0;
    result = CheckOrderWarningLimits(r.TotalQty, value);
  }
  if (result == kWarningNone) return true;
  char text[256];
  if (result == kWarningQuantity)
    std::snprintf(text, sizeof text, "Current Order Qty = %ld \nWarning limit = %ld \nDo you still want to continue?",
                  static_cast<long>(quantity), static_cast<long>(limits.singleOrderQuantity));
  else if (result == kWarningValue) {
    char amount[64];
    std::snprintf(amount, sizeof amount, "%.2lf", value);
    std::snprintf(text, sizeof text, "Current Order Value = %s \nWarning limit = %ld \nDo you still want to continue?",
                  amount, static_cast<long>(limits.singleOrderValue));
  } else {
    std::snprintf(text, sizeof text, "Current Order Value & Quantity \nWarning limits!\nDo you still want to continue?");
  }
  BatchOrderWindowState& w = BatchOrderWindow();
  // The second button is the default, so pressing Enter at once answers No and stops the change.
  return w.hooks.box(w.window, text, "ORDER WARNING!", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

// Shows one record in the entry form, ready for ChangeBatchRecord to read back. A position without
// a record leaves the form untouched. When the scrip is not found, the rate is shown with two
// decimals.
void FillBatchEntryForm(int32_t position) {
  const BatchOrderRecord* p = BatchRecordAt(position);
  if (!p) return;
  const BatchOrderRecord r = *p;
  const ScripMasterRecord* s = ScripMasterRecordAt(r.ScripIndex);
  const bool currency = s && s->Segment == 'X';
  SetBatchControlText(kBatchFormScrip, BatchField(r.ScripId));
  SetBatchControlText(kBatchBulkId, BatchField(r.ScripId));
  SetBatchControlText(kBatchFormSide, std::string(1, r.Side));
  SetBatchControlText(kBatchFormRate, RateText(r.Rate, currency));
  SetBatchControlText(kBatchFormTotalQty, std::to_string(r.TotalQty));
  SetBatchControlText(kBatchFormRevealedQty, std::to_string(r.RevealedQty));
  SetBatchControlText(kBatchFormClientId, BatchField(r.ClientId));
  SetBatchControlText(kBatchFormType, std::string(1, r.OrderType));
  SetBatchComboRow(kBatchFormRetention, RetentionRow(r.Retention));
  SetBatchComboRow(kBatchFormClientType, GetClientTypeIndex(static_cast<int16_t>(r.ClientTypeCode)));
  if (r.OrderType == 'G') {
    SetBatchChecked(kBatchMarketOrderBox, true);
    const float protection = r.MarketProtectionPct;
    char text[32] = "";
    // A protection of -1 marks a value that is not set and leaves the field blank.
    if (protection != -1.0f) std::snprintf(text, sizeof text, "%.2f", static_cast<double>(protection));
    SetBatchControlText(kBatchProtectionField, text);
  } else {
    SetBatchControlText(kBatchProtectionField, BatchDefaultProtectionText());
    SetBatchChecked(kBatchMarketOrderBox, false);
  }
  EnableBatchControl(kBatchProtectionField, true);
  EnableBatchControl(kBatchFormRate, true);
  // The client id cannot be edited while the client type code is 20.
  EnableBatchControl(kBatchFormClientId, r.ClientTypeCode != 20);
  // Reads the combo back, so it has to come after the row was set above.
  BatchOrderWindow().rememberedClientType = BatchComboText(kBatchFormClientType);
}

void ClearBatchEntryForm() {
  ClearBatchEntryFields();
  SetBatchChecked(kBatchMarketOrderBox, false);
  EnableBatchControl(kBatchProtectionField, false);
  SetBatchControlText(kBatchProtectionField, BatchDefaultProtectionText());
  // The stored protection is reset together with the field's text so that the two agree.
  BatchOrderWindow().marketProtection = BatchDefaultProtection();
}

// Takes the entry form into the record at position; selected and count serve only the opening
// checks and the final reply. Returns true once the order is changed, and false when a check
// refuses, the trader declines or nothing differs from the record. The steps lean on each other:
// the scrip found in step 6 gives the segment, lot and spread rule for the later ones.
bool ChangeBatchRecord(int32_t position, int selected, int count) {
  BatchOrderWindowState& w = BatchOrderWindow();
  // 1.
  if (count == 0) return Refuse("Batch Orders do not exist");
  if (selected == 0) return Refuse("No Order Selected", 2, false);
  if (selected > 1) return Refuse("Multiple Orders Selected", 2, false);
  BatchOrderRecord* target = BatchRecordAt(position);
  if (!target) return Refuse("No Order Selected", 2, false);
  BatchOrderRecord& r = *target;
  // 2.
  const std::string sideText = Read(kBatchFormSide, 1), totalText = Read(kBatchFormTotalQty, 9);
  std::string revealedText = Read(kBatchFormRevealedQty, 9), rateText = Read(kBatchFormRate, 11);
  std::string clientId = Read(kBatchFormClientId, 11);
  const std::string typeName = BatchComboText(kBatchFormClientType).substr(0, 6);
  const std::string protectionText = Trim(Read(kBatchProtectionField, 4)), typeText = Read(kBatchFormType, 1);
  // 3.
  if (protectionText.empty()) return Refuse("MarketProtection : Cannot be blank", 3, false);
  // Set before the comparison in step 5, which tests it against the record's protection. For type
  // 'G', step 10 replaces it with the checked value.
  w.marketProtection = static_cast<float>(std::atof(protectionText.c_str()));
  const ScripMasterRecord* s0 = ScripMasterRecordAt(r.ScripIndex);
  const bool currency0 = s0 && s0->Segment == 'X';
  const int32_t formRate = currency0 ? FloatToTenThousandths(static_cast<float>(std::atof(rateText.c_str()))).value_or(0)
                                     : ToUnits(std::atof(rateText.c_str()), false);
  // 4.
  clientId = Trim(clientId);
  int retentionRow = BatchComboRow(kBatchFormRetention);
  // No row chosen counts as row 0, the day retention. Step 15 then refuses type 'O' with any row
  // but 0, and type 'K' with row 2.
  if (retentionRow < 0) retentionRow = 0;
  const uint16_t retention = RetentionOfRow(retentionRow);
  // 5.
  const int64_t total = std::atoll(totalText.c_str()), revealed0 = std::atoll(revealedText.c_str());
  const std::string oldType(GetClientTypeName(static_cast<int16_t>(r.ClientTypeCode)));
  const char side = sideText.empty() ? ' ' : sideText[0];
  const char type = typeText.empty() ? ' ' : typeText[0];
  const float protectionNow = r.MarketProtectionPct;
  // An order stored as 'G' has rate 0, so its protection is compared in place of the rate. Any one
  // difference is enough to go on to the checks.
  const bool same = total == r.TotalQty && revealed0 == r.RevealedQty && retention == r.Retention &&
                    clientId == BatchField(r.ClientId) && oldType == typeName && side == r.Side && type == r.OrderType &&
                    (r.OrderType == 'G' ? protectionNow == w.marketProtection : formRate == r.Rate);
  if (same) {
    SetBatchReply("No Attributes updated.");
    return false;
  }
  // 6.
  const int32_t scripIndex = FindScripById(BatchField(r.ScripId));
  // The scrip is looked up again by the record's id, and the steps below use this result rather
  // than the stored index.
  const ScripMasterRecord* s = ScripMasterRecordAt(scripIndex);
  if (!s) return Refuse("Invalid Scrip Id");
  const bool currency = s->Segment == 'X';
  // A scrip with SpreadFlag 1 may have a zero or negative rate, so it skips the lower bound in
  // step 10 and keeps only the size limits on both sides.
  const bool negative = s->SpreadFlag == 1;
  // 7.
  if (side != 'B' && side != 'S' && side != '+' && side != '-') return Refuse("Invalid Bought/Sold Flag");
  // 8.
  std::string checked = rateText;
  // The rate check is handed a copy, so rateText stays as typed for the conversions here and in
  // step 16.
  if (!Only(rateText, "1234567890.-") || CheckRateText(checked, s->Segment) != 0)
    return Refuse("Invalid Character in Rate Field", 0);
  double rupees = std::atof(rateText.c_str());
  // 9.
  if (type != 'L' && type != 'G' && type != 'K' && type != 'O') return Refuse("Invalid Order Type", 0);
  // 10.
  if (type == 'G') {
    float protection = 0;
    if (CheckBatchProtectionText(protectionText, kProtectionChange, protection) != 0) return false;
    w.marketProtection = protection;
    r.MarketProtectionPct = protection;
  } else {
    if (rupees <= 0 && !negative) return Refuse("Invalid Rate - too small");
    if (rupees > kBatchMaxRupees || rupees < -kBatchMaxRupees) return Refuse("Invalid Rate - too large");
  }
  // 11.
  if (!Only(totalText, "1234567890 ")) return Refuse("Invalid Character in TotalQty Field", 0);
  if (total < 1) return Refuse("Invalid Qty - too small");
  if (total > 999999999) return Refuse("Invalid Qty - too large");
  // A missing lot size counts as 1, which also keeps the remainder below from dividing by zero.
  const int32_t lot = s->MarketLot > 0 ? s->MarketLot : 1;
  // With a lot of 50, a total of 120 is refused because 20 is left over, and 150 passes. Type 'O'
  // skips this test but is refused at exactly 50, unless the lot is 1.
  if (type != 'O' && total % lot != 0) return Refuse("No Odd Lots possible");
  if (type == 'O' && lot != 1 && total == lot) return Refuse("Qty should not be equal to market lot");
  // 12.
  if (Trim(revealedText).empty()) {
    // A blank revealed quantity means the whole order is revealed; the form is updated to show it.
    revealedText = totalText;
    SetBatchControlText(kBatchFormRevealedQty, totalText);
  }
  if (!Only(revealedText, "1234567890 ")) return Refuse("Invalid Character in RevQty Field", 0);
  const int64_t revealed = std::atoll(revealedText.c_str());
  if (revealed < 1) return Refuse("Invalid Revealed Qty - Too Small");
  // Types 'O' and 'K' must reveal everything. For the others, a total of 150 with a lot of 50
  // allows 50, 100 or 150.
  if (type == 'O' || type == 'K') {
    if (revealed != total) return Refuse("Revealed Qty should be Equal to Total Qty");
  } else {
    if (revealed > total) return Refuse("Invalid Revealed Qty - should not Greater than Total Qty");
    if (revealed % lot != 0) return Refuse("Revealed Qty is not Multiple of Mkt Lot");
  }
  // 13.
  if (clientId.empty() && typeName != "OWN") return Refuse("Invalid Client ID", 0);
  // Any result but kShortClientGoOn ends the change. Otherwise the id resolved by the check
  // replaces the typed one, and when none was resolved the typed id stands.
  if (CheckShortClientList(w.window, clientId, 10, typeName, kBatchReplyLine) != kShortClientGoOn) return false;
  std::string resolved = ShortClientCheck().ResolvedClientId;
  if (resolved.empty()) resolved = clientId;
  SetBatchField(r.ClientId, resolved);
  SetBatchControlText(kBatchFormClientId, resolved);
  // 14.
  if (BatchLoggedOnHost()) {
    // A 'G' order has no rate of its own, so a protection rate is worked out to give the warning
    // check an order value. It is used for that question only; step 16 stores rate 0.
    if (type == 'G') {
      std::string marketRate;
      if (!ComputeBatchMarketProtectionRate(scripIndex, r.Side, marketRate)) return false;
      rupees = std::atof(marketRate.c_str());
    }
    // The question is put on a copy carrying the new quantity, so the record keeps its old
    // quantity if the trader answers No.
    BatchOrderRecord probe = r;
    probe.TotalQty = static_cast<int32_t>(total);
    probe.ScripIndex = scripIndex;
    if (!AskWarnings(probe, *s, rupees)) return false;
  }
  // 15.
  if ((type == 'O' && retentionRow != 0) || (type == 'K' && retentionRow == 2)) return Refuse("Invalid Retention.");
  // 16.
  r.Side = side == 'B' || side == '+' ? 'B' : 'S';
  if (type == 'G') {
    r.Rate = 0;
  } else {
    r.Rate = ToUnits(std::atof(rateText.c_str()), currency);
    // A priced order has no protection of its own, so the record and the form both go back to the
    // default.
    r.MarketProtectionPct = BatchDefaultProtection();
    SetBatchControlText(kBatchProtectionField, BatchDefaultProtectionText());
  }
  r.TotalQty = static_cast<int32_t>(total);
  r.RevealedQty = static_cast<int32_t>(revealed);
  r.Retention = retention;
  r.OrderType = type;
  int typeRow = BatchComboRow(kBatchFormClientType);
  // The combo's row indexes the client type table directly, so both must list the types in the
  // same order. A row outside the table falls back to row 1.
  if (typeRow < 0 || typeRow >= static_cast<int>(ClientTypeTable.size())) typeRow = 1;
  const ClientTypeRow& row = ClientTypeTable[static_cast<size_t>(typeRow)];
  // Each type has separate codes for buying and selling, so this must follow the new r.Side;
  // changing the side alone can change the code.
  r.ClientTypeCode = static_cast<uint16_t>(r.Side == 'B' ? row.BuyCode : row.SellCode);
  r.RecordIndex = position;
  // 17.
  RedrawBatchList();
  ClearBatchEntryFields();
  char text[64];
  std::snprintf(text, sizeof text, "%d Order(s) Selected", selected);
  SetBatchReply(text);
  RefreshBatchTitle();
  return true;
}

void ChangeBatchOrder() { ChangeBatchRecord(FirstSelectedBatchEntry(), BatchSelectedCount(), BatchListCount()); }

// Switches the bulk price controls with the check box. On switching on, it hides the popup and
// offers the scrip id of the order if exactly one is selected; with none or several the id is left
// blank.
void BulkPriceBoxClicked() {
  const bool on = BatchChecked(kBatchBulkBox);
  for (int id : {kBatchBulkId, kBatchBulkPrice, kBatchChangePrice}) EnableBatchControl(id, on);
  if (!on) return;
  BatchOrderWindowState& w = BatchOrderWindow();
  if (w.popup) {
    SetWindowText(w.popup, "");
    ShowWindow(w.popup, SW_HIDE);
  }
  if (BatchSelectedCount() == 1) {
    const BatchOrderRecord* r = BatchRecordAt(FirstSelectedBatchEntry());
    SetBatchControlText(kBatchBulkId, r ? Trim(BatchField(r->ScripId)) : std::string());
  } else {
    SetBatchControlText(kBatchBulkId, "");
  }
}

// Returns the number of orders given the price, or -1 when the input is refused or the trader
// answers No. Selection plays no part: the first count records are searched for the scrip. The
// count must stay within the table, as the records are dereferenced without a test.
int ChangeBatchPriceOf(int count) {
  BatchOrderWindowState& w = BatchOrderWindow();
  const std::string price = Read(kBatchBulkPrice, 9);
  std::string id = Trim(Read(kBatchBulkId, 39));
  // 1.
  if (!id.empty() && Only(id, "0123456789")) {
    // A text of digits is taken as a scrip code and exchanged for the scrip's id, because the
    // search in step 2 compares ids.
    const ScripMasterRecord* s = ScripMasterRecordAt(FindScripByCode(std::atoi(id.c_str())));
    // The comma discards the false from Refuse and returns -1, since a plain false would read as 0
    // orders changed.
    if (!s) return Refuse("Invalid Scrip ID/Code", 0), -1;
    id = Trim(BatchField(s->ScripId));
  }
  // 2.
  bool any = false;
  // Stops at the first match; this only makes sure the trader is not asked about a scrip the batch
  // does not hold.
  for (int i = 0; i < count && !any; ++i) any = Trim(BatchField(BatchRecordAt(i)->ScripId)) == id;
  if (!any) return Refuse("Invalid Scrip ID/Code", 0), -1;
  // 3.
  if (Trim(price).empty()) return Refuse("Invalid Price.", 0), -1;
  // 4.
  if (w.hooks.box(w.window, "Price will be updated for all orders of given Scrip.\n Do you want to Proceed?", "! Warning !",
                  MB_YESNO | MB_ICONINFORMATION) != IDYES) {
    // Declining also switches bulk mode off, so the box has to be ticked again for another try.
    SetBatchChecked(kBatchBulkBox, false);
    SetBatchControlText(kBatchBulkPrice, "");
    for (int c : {kBatchBulkId, kBatchBulkPrice, kBatchChangePrice}) EnableBatchControl(c, false);
    return -1;
  }
  // 5.
  int32_t index = -1;
  if (Only(id, "0123456789%")) {
    index = FindScripByCode(std::atoi(id.c_str()));
  } else {
    std::string padded = id;
    // The lookup by id is given the text filled with blanks to 39 characters. If it finds nothing,
    // the unpadded text is tried as a display name.
    padded.resize(39, ' ');
    index = FindScripById(padded);
    if (index < 0) index = FindScripByDisplayName(ScripMaster(), id);
  }
  const ScripMasterRecord* s = ScripMasterRecordAt(index);
  if (!s) return Refuse("Invalid Scrip ID/Code", 1, false), -1;
  // 6.
  if (!Only(price, "1234567890.-")) return Refuse("Invalid Character in Price Field", 0), -1;
  const double value = std::atof(price.c_str());
  const bool currency = s->Segment == 'X';
  if (s->SpreadFlag != 1) {
    if (value <= 0) return Refuse("Invalid Rate - too small", 0), -1;
    // Currency rates are held in units a hundred times finer, so the same limit is reached at a
    // hundredth of the price.
    if ((currency ? value * 100 : value) > kBatchMaxRupees) return Refuse("Invalid Rate - too large", 0), -1;
  } else if (value > kBatchMaxRupees || value < -kBatchMaxRupees) {
    return Refuse("Invalid Rate - too large", 0), -1;
  }
  std::string checked = price;
  if (CheckRateText(checked, s->Segment) != 0) return Refuse("Invalid Character in Price Field", 0), -1;
  // 7.
  const std::string target = BatchField(s->ScripId).substr(0, 39);
  int changed = 0;
  for (int i = 0; i < count; ++i) {
    BatchOrderRecord& r = *BatchRecordAt(i);
    if (BatchField(r.ScripId) != target) continue;
    const ScripMasterRecord* own = ScripMasterRecordAt(r.ScripIndex);
    // The record's own scrip decides its units, and the scrip found above serves only when that
    // one is missing. A price of 125.5 is stored as 12550, or as 1255000 for currency.
    const bool x = own ? own->Segment == 'X' : currency;
    r.Rate = r.OrderType == 'G' ? 0
                                : (x ? FloatToTenThousandths(static_cast<float>(value)).value_or(0)
                                     : FloatToHundredths(static_cast<float>(value)).value_or(0));
    // Orders of type 'G' keep rate 0 but are counted as changed too.
    ++changed;
  }
  // 8.
  RedrawBatchList();
  ClearBatchEntryFields();
  if (changed > 0) SetBatchReply("Bulk Price Changed");
  SetBatchChecked(kBatchBulkBox, false);
  for (int c : {kBatchBulkId, kBatchBulkPrice, kBatchChangePrice}) EnableBatchControl(c, false);
  if (w.list) SetFocus(w.list);
  return changed;
}

void ChangeBatchPrice() { ChangeBatchPriceOf(BatchListCount()); }
