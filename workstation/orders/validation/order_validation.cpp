/*
 * Decides whether the order typed into the order entry window may go ahead. ValidateOrderEntry
 * works from the texts already read into the window's state, and asks the controls directly for
 * the combo selections and the market protection. Later steps rely on earlier ones: the lot checks
 * use quantities already known to be numbers of at least 1, and the limit question takes the
 * parsed rate and a side known to be present. The rate helpers work in whole units, hundredths of
 * a rupee or ten-thousandths for segment 'X'. CheckPriceReasonability draws its bands from
 * settings cached in the shared OrderValidationState until the settings file changes.
 */
#include "workstation/orders/validation/order_validation.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include <sys/stat.h>

#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/book/scrip_master_record_at.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/entry/order_submission.h"
#include "workstation/orders/fields/derivative_selection.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

// In rupees. 21,400,000.00 is 2,140,000,000 hundredths, just under the 2,147,483,647 that a signed
// 32-bit value can hold.
constexpr double kRateBound = 21'400'000.0;
constexpr int kDprOff = 44;

OrderValidationState g_validationState;

Hwnd Window() { return OrderEntryWindow().window; }

void Status(std::string_view text) { SetDlgItemText(Window(), kOrderEntryStatusLine, text); }
void Focus(int id) { SetFocus(GetDlgItem(Window(), id)); }
void OneBeep() { MessageBeep(MB_OK); }
void ThreeBeeps() {
  for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
}
void AsteriskBeep() { MessageBeep(MB_ICONASTERISK); }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Edits the caller's string. A text of nothing but white space ends up empty, so callers can test
// for a blank field with empty().
void TrimInPlace(std::string& text) {
  while (!text.empty() && IsWhite(text.back())) text.pop_back();
  size_t b = 0;
  while (b < text.size() && IsWhite(text[b])) ++b;
  text.erase(0, b);
}

// An empty text passes, so a caller that needs a value has to test for emptiness itself.
bool OnlyOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool IsDerivativeSegment(char segment) { return segment == 'C' || segment == 'P' || segment == 'F'; }

// Step 2 and 3 of the rate text checks; `countTokens` is what the batch twin leaves out.
int RateTextResult(std::string& text, char segment, bool countTokens) {
  TrimInPlace(text);
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    // Runs from the first point to the end and includes that point, so the lengths below count the
    // point as one character.
    const std::string_view part = std::string_view(text).substr(point);
    if (countTokens) {
      // Counts the stretches of text between points: ".34" gives 1, while ".3.4" gives 2 and is
      // refused as a second decimal part.
      int tokens = 0;
      size_t i = 0;
      while (i < part.size()) {
        while (i < part.size() && part[i] == '.') ++i;
        if (i >= part.size()) break;
        ++tokens;
        while (i < part.size() && part[i] != '.') ++i;
      }
      if (tokens > 1) return 1;
    }
    // Two points in a row leave no stretch between them, so the count above can stay at 0 or 1 and
    // they need their own test.
    if (part.size() > 1 && part[1] == '.') return 1;
    // A sign can stand only before the digits, so a minus anywhere after the point is misplaced.
    if (part.find('-') != std::string_view::npos) return 2;
    if (part == ".") return 3;
    const size_t run = part.find_first_not_of(".-0123456789");
    const size_t runLength = run == std::string_view::npos ? part.size() : run;
    // The limits are the point plus four decimals for 'X' and the point plus two otherwise:
    // "12.345" has the part ".345", four characters, and is refused outside 'X'.
    if (runLength > (segment == 'X' ? 5u : 3u)) return 1;
  }
  const std::string_view whole = std::string_view(text).substr(0, point == std::string::npos ? text.size() : point);
  // Only the text before the point is searched here, since a minus after it has already returned
  // 2.
  int minus = 0;
  size_t firstMinus = std::string_view::npos;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] != '-') continue;
    if (minus++ == 0) firstMinus = i;
  }
  // "1-2" has its single minus at position 1 and is refused, while "-12" has it at 0 and passes. A
  // lone "-" also has it at 0, so it needs the next test.
  if (minus == 1 && firstMinus != 0) return 2;
  if (text == "-") return 3;
  if (minus >= 2) return 2;
  return 0;
}

// A quantity text as the steps read it: "bad" for a character outside the
// digits and the blank, else its leading number.
struct QuantityReading {
  bool bad = false;
  // Set for more than nine characters, blanks included. Nine digits reach at most 999,999,999,
  // which fits the 32-bit value, so callers must refuse a reading with this flag rather than use
  // its value.
  bool tooLong = false;
  int32_t value = 0;
};

QuantityReading ReadQuantity(std::string_view text) {
  QuantityReading q;
  if (!OnlyOf(text, "0123456789 ")) {
    // The value stays 0 here, so callers test this flag first to show the message about characters
    // and not the one about size.
    q.bad = true;
    return q;
  }
  q.tooLong = text.size() > 9;
  q.value = QuantityTextToInt(text);
  return q;
}

// The rate's units must fit the 32 bits of the request.
bool UnitsFit(double rate, char segment) {
  // For 'X' this is the tighter limit: 2,147,483,647 ten-thousandths is 214,748.3647 rupees, far
  // below kRateBound. For hundredths kRateBound is reached first.
  const double units = rate * (segment == 'X' ? 10000.0 : 100.0);
  return units <= static_cast<double>(std::numeric_limits<int32_t>::max()) &&
         units >= static_cast<double>(std::numeric_limits<int32_t>::min());
}

bool RateInBounds(double rate, bool flagged, bool inclusiveCent, char segment) {
  if (!UnitsFit(rate, segment)) return false;
  // A flagged scrip may carry a negative or zero rate, so only the size is limited, equally on
  // both sides.
  if (flagged) return rate >= -kRateBound && rate <= kRateBound;
  // The odd-lot rule: the smallest rate is a full 0.01, where the plain rule below lets through a
  // rate that merely rounds up to one unit.
  if (inclusiveCent) return rate >= 0.01 && rate <= kRateBound;
  // A plain scrip's rate keeps decimals past the tick as the table rounds
  // them: one that rounds to no unit at all would go out as a rate of 0.
  const bool currency = segment == 'X';
  // Adds half a unit before scaling, so the test is whether the rate rounds to at least one unit.
  // In hundredths 0.004 gives 0.9 and fails, while 0.006 gives 1.1 and passes.
  const double units = (rate + (currency ? 0.00005 : 0.005)) * (currency ? 10000.0 : 100.0);
  return rate > 0 && units >= 1.0 && rate <= kRateBound;
}

int AskOwner(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  OrderEntryWindowState& w = OrderEntryWindow();
  // Without a box function the answer is IDNO, so a question that cannot be shown stops the order.
  return w.showBox ? w.showBox(owner, text, caption, type) : IDNO;
}

// Step 7: the derivative selection against the chosen scrip.
bool DerivativeSelectionAgrees(const ScripMasterRecord& scrip, int nameCombo) {
  const OrderEntryFieldsState& f = OrderEntryFields();
  const ScripMasterState& master = ScripMaster();
  const Hwnd w = Window();
  (void)nameCombo;
  const ComboBox underlyings(GetDlgItem(w, kOrderEntryUnderlyingCombo));
  const int underlyingRow = underlyings.CurSel();
  if (underlyingRow < 0) return false;
  // The combo row carries an index into dervScripSearch as its item data. A negative value would
  // become a huge size_t, which the range test below refuses.
  const auto searchRow = static_cast<size_t>(underlyings.ItemData(underlyingRow));
  if (searchRow >= master.dervScripSearch.size()) return false;
  const ScripSearchRecord& underlying = master.dervScripSearch[searchRow];
  const int expiryPosition = ComboBox(GetDlgItem(w, kOrderEntryExpiryCombo)).CurSel();
  const std::string_view expiry = FieldText(scrip.RecordDate);
  // Instrument rows 0 and 1 are compared as futures, by underlying and expiry; later rows are
  // compared as options, which adds the strike.
  if (f.DervInstrumentRow <= 1) {
    const auto& series = master.dervFutureSeries;
    int count = 0;
    // seriesFirst and seriesLast are both inclusive. A negative seriesFirst means no range, and
    // the loop does not run.
    for (int32_t i = f.seriesFirst; f.seriesFirst >= 0 && i <= f.seriesLast && static_cast<size_t>(i) < series.size();
         ++i) {
      const FutureSeriesEntry& row = series[static_cast<size_t>(i)];
      if (row.AssetCode != underlying.AssetCode || row.State != 'A') continue;
      // The combo position counts only rows of this underlying in state 'A': position 2 passes
      // over two such rows and compares the third. With nothing selected the position is negative,
      // no row matches and the result is false.
      if (count++ != expiryPosition) continue;
      return scrip.UnderlyingCode == row.AssetCode && expiry == FieldText(row.ExpiryText);
    }
    return false;
  }
  const int strikePosition = ComboBox(GetDlgItem(w, kOrderEntryStrikeCombo)).CurSel();
  // The expiry combo's position is not a row of optionExpiryDates; OptionExpiryRowAt turns one
  // into the other, and the result is range checked before use.
  const int32_t expiryRow = OptionExpiryRowAt(expiryPosition);
  if (expiryRow < 0 || static_cast<size_t>(expiryRow) >= master.optionExpiryDates.size()) return false;
  if (strikePosition < 0 || static_cast<size_t>(strikePosition) >= f.strikeList.size()) return false;
  const OptionExpiryEntry& option = master.optionExpiryDates[static_cast<size_t>(expiryRow)];
  return scrip.UnderlyingCode == underlying.AssetCode && int32_t(option.UnderlyingCode) == underlying.AssetCode &&
         expiry == FieldText(option.ExpiryText) &&
         scrip.StrikePrice == f.strikeList[static_cast<size_t>(strikePosition)].strike;
}

char OrderKindLetter(int origin) {
  switch (origin) {
    case kOriginProtectedMarket: return 'G';
    case kOriginOddLot: return 'O';
    case kOriginBlockDeal: return 'K';
    // Limit orders and any origin without a case of its own go out as 'L'. ValidateOrderEntry also
    // uses the letter to choose which rate field to fill.
    default: return 'L';
  }
}

bool ReadBand(const char* key, std::string& band, const std::string& path) {
  // Room for twelve characters and the terminator.
  char buffer[13] = {};
  GetPrivateProfileString("OE Settings", key, "", buffer, sizeof buffer, path.c_str());
  std::string text(buffer);
  TrimInPlace(text);
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  // The number must take up the whole text, so "3%" is refused. On every refusal `band` is left as
  // it was, which keeps the default already in it.
  if (end == text.c_str() || *end != '\0') return false;
  band = text;
  return true;
}

}  // namespace

OrderValidationState& OrderValidation() { return g_validationState; }
// Drops the cached settings along with any fixed ones, so the next reading goes to the file again.
void ResetOrderValidation() { g_validationState = OrderValidationState{}; }

PriceReasonabilitySettings ReadPriceReasonabilitySettings() {
  PriceReasonabilitySettings s;
  // The file the log-on read its market protection from, else the same name built here.
  std::string path = Logon().marketProtection.perTraderFile;
  if (path.empty()) {
    const HostLinkState& link = HostLink();
    const std::filesystem::path folder =
        Logon().installFolder.empty() ? InstallationFolder() : Logon().installFolder;
    char name[64];
    // Member and trader are padded with zeros: member 12 and trader 5 give KDPPRO0012005.ini.
    std::snprintf(name, sizeof name, "KDPPRO%04d%03d.ini", static_cast<int>(link.memberId),
                  static_cast<int>(link.traderId));
    path = (folder / "PROFILE" / name).string();
  }
  OrderValidationState& v = OrderValidation();
  struct stat info{};
  const bool error = ::stat(path.c_str(), &info) != 0;
  const int64_t stamp = error ? 0 : int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  const auto size = error ? uint64_t{0} : uint64_t(info.st_size);
  // Path, time and size must all match. The path is part of the test because another log-on can
  // point to another file.
  if (!error && v.readSettings && v.readPath == path && v.readTime == stamp && v.readSize == size) {
    return *v.readSettings;
  }
  s.onFlag = GetPrivateProfileInt("OE Settings", "DPRonFlag", 33, path.c_str());
  static const char* const kKeys[5] = {"DPR_1", "DPR_2", "DPR_3", "DPR_4", "DPR_5"};
  for (int i = 0; i < 5; ++i) ReadBand(kKeys[i], s.bands[i], path);
  // When stat fails nothing is cached, so the file is tried again at the next call and picked up
  // once it can be read.
  if (error) {
    v.readSettings.reset();
  } else {
    v.readPath = path;
    v.readTime = stamp;
    v.readSize = size;
    v.readSettings = s;
  }
  return s;
}

int CheckRateText(std::string& text, char segment) { return RateTextResult(text, segment, true); }
int CheckBatchRateText(std::string& text, char segment) { return RateTextResult(text, segment, false); }

int CheckPriceReasonability(double rate, int32_t scripIndex) {
  OrderValidationState& v = OrderValidation();
  const PriceReasonabilitySettings settings =
      v.fixedSettings ? *v.fixedSettings : ReadPriceReasonabilitySettings();
  // Tested before the reference price is looked up, so a switched-off check never shows the box
  // about a missing base price.
  if (settings.onFlag == kDprOff) return 1;
  const ScripMasterRecord* scrip = ScripMasterRecordAt(scripIndex);
  // An index without a record is handled as segment 'E', which means hundredths and no tick.
  const char segment = scrip ? scrip->Segment : 'E';
  const double scale = segment == 'X' ? 10000.0 : 100.0;
  const int32_t base = GetReferencePriceByIndex(scripIndex);
  // No range can be built around a base of 0. The trader is told, and the order is let through
  // instead of being blocked.
  if (base == 0) {
    AskOwner(0, kNoBasePriceText, "WARNING", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  const double baseRupees = base / scale;
  // The bands follow the base price in rupees, each upper edge included: 50.00 uses bands[1],
  // 50.01 uses bands[2], and anything above 5000 uses bands[4].
  int band = 4;
  if (baseRupees <= 5.0) band = 0;
  else if (baseRupees <= 50.0) band = 1;
  else if (baseRupees <= 500.0) band = 2;
  else if (baseRupees <= 5000.0) band = 3;
  const double pct = std::atof(settings.bands[band].c_str());
  double margin = 0;
  if (pct != 0) {
    // fabs keeps the margin positive for a negative base price; otherwise the lower and upper
    // bounds would change places.
    margin = pct * std::fabs(baseRupees) / 100.0;
    const double tick = scrip ? scrip->TickSize / scale : 0;
    // The margin is at least one tick. A base of 0.50 at 5 percent gives 0.025, which a tick of
    // 0.05 raises to 0.05, for bounds of 45 and 55 units.
    if (tick > margin) margin = tick;
  }
  const auto upper = static_cast<int64_t>(baseRupees * scale + margin * scale);
  const auto lower = static_cast<int64_t>(baseRupees * scale - margin * scale);
  // The cast cuts towards zero, and 1.15 * 100 comes out just below 115 in binary. The small push
  // away from zero keeps it at 115 instead of 114.
  const auto r = static_cast<int64_t>(rate >= 0 ? rate * scale + 0.000001 : rate * scale - 0.000001);
  // Both bounds are outside the range. A base of 100.00 at 3 percent gives 9700 and 10300, so
  // 102.99 passes and 103.00 does not. A band of 0 makes the bounds equal, and no rate passes.
  return lower < r && r < upper ? 1 : 0;
}

int ValidateOrderEntry(int32_t scripIndex, int origin) {
  OrderEntryWindowState& w = OrderEntryWindow();
  OrderEntryFieldsState& f = OrderEntryFields();
  const OrderEntryReadTexts& t = w.texts;
  const Hwnd window = w.window;
  // May be null. The order is then checked as segment 'E', with a lot of 1 and without the flagged
  // rate rules.
  const ScripMasterRecord* scrip = ScripMasterRecordAt(scripIndex);
  const char segment = scrip ? scrip->Segment : 'E';
  const auto& logon = Logon().segmentLogonFlags;

  // 1-4: segment log-ins.
  if (segment == 'X' && logon[kSegmentCurrencyIndex] == 0) {
    Status("You are not Logged in to Currency Derivative");
    return 0;
  }
  if (IsDerivativeSegment(segment) && logon[kSegmentDerivativeIndex] == 0) {
    Status("You are not Logged in to Equity Derivative");
    return 0;
  }
  // An odd-lot order does not need the equity log-in; the next check looks at the odd-lot market
  // by the scrip's partition.
  if (segment == 'E' && logon[kSegmentEquityIndex] == 0 && origin != kOriginOddLot) {
    Status("You are not Logged in to Equity");
    return 0;
  }
  // A partition of 0 is the odd-lot link word: the scrip trades over the
  // odd-lot market, whatever kind of order is entered for it.
  if (segment == 'E' && scrip && scrip->PartitionId == 0 && Session().OddLotMarketOff != 0) {
    Status("You are not Logged in to OddLot Mkt.");
    return 0;
  }
  // 5-6: the scrip pair.
  const ComboBox codeCombo(GetDlgItem(window, f.currentPair.codeCombo));
  const ComboBox nameCombo(GetDlgItem(window, f.currentPair.nameCombo));
  const int codeRow = codeCombo.CurSel();
  if (codeRow < 0) {
    ThreeBeeps();
    Status("Invalid ScripCode");
    return 0;
  }
  const int nameRow = nameCombo.CurSel();
  if (nameRow < 0) {
    ThreeBeeps();
    Status("Invalid Scrip Id");
    return 0;
  }
  // Both combos carry the scrip as item data, so unequal values mean that the code and the name
  // shown belong to different scrips.
  if (codeCombo.ItemData(codeRow) != nameCombo.ItemData(nameRow)) {
    Status("Please check Scrip Id and Scrip Code");
    Focus(f.currentPair.nameCombo);
    return 0;
  }
  // 7: the derivative selection.
  if (f.SegmentRow == kSegmentDerivative) {
    // Takes the scrip from the name combo, because this step compares what the window shows with
    // its own derivative selection.
    const ScripMasterRecord* chosen = ScripMasterRecordAt(static_cast<int32_t>(nameCombo.ItemData(nameRow)));
    if (!chosen || !DerivativeSelectionAgrees(*chosen, f.currentPair.nameCombo)) {
      Status(f.DervInstrumentRow <= 1 ? "Future Scrip Id and Underlying Selection not correct"
                                   : "CallPut scrip Id and Underlying Selection not correct");
      Focus(f.currentPair.nameCombo);
      return 0;
    }
  }
  // 8-9: quantities.
  const QuantityReading total = ReadQuantity(t.QtyText);
  if (total.bad) {
    ThreeBeeps();
    Status("Invalid Total Quantity");
    Focus(kOrderEntryTotalQtyEdit);
    return 0;
  }
  if (total.value < 1 || total.tooLong) {
    AsteriskBeep();
    Status("TotalQty Invalid or Too Large");
    Focus(kOrderEntryTotalQtyEdit);
    return 0;
  }
  const QuantityReading revealed = ReadQuantity(t.RevQtyText);
  if (revealed.bad) {
    ThreeBeeps();
    Status("Invalid Revealed Quantity");
    Focus(kOrderEntryRevealedQtyEdit);
    return 0;
  }
  if (revealed.value < 1 || revealed.tooLong) {
    AsteriskBeep();
    Status("RevQty Invalid or Too Large");
    Focus(kOrderEntryRevealedQtyEdit);
    return 0;
  }
  // 10-12: their relations. A scrip without a lot counts as lot 1.
  const int32_t lot = scrip && scrip->MarketLot > 0 ? scrip->MarketLot : 1;
  // Block deals and odd lots must show their whole quantity, so the two values have to be equal.
  if ((origin == kOriginBlockDeal || origin == kOriginOddLot) && revealed.value != total.value) {
    AsteriskBeep();
    Status("RevQty Should be Equal To TotalQty");
    Focus(kOrderEntryRevealedQtyEdit);
    return 0;
  }
  // Odd lots are exempt because they are not whole lots. For the others a lot of 50 refuses 120,
  // which leaves 20 over.
  if (origin != kOriginOddLot) {
    if (total.value % lot != 0) {
      AsteriskBeep();
      Status("TotalQuantity Not Multiple of Mkt Lot");
      return 0;
    }
    if (revealed.value % lot != 0) {
      AsteriskBeep();
      Status("RevQty Not Multiple of Mkt Lot");
      Focus(kOrderEntryRevealedQtyEdit);
      return 0;
    }
  }
  // Equal quantities pass, which reveals the whole order.
  if (total.value < revealed.value) {
    AsteriskBeep();
    Status("RevQty should be Less Than TotalQty");
    Focus(kOrderEntryRevealedQtyEdit);
    return 0;
  }
  // 13: minimum fill.
  if ((origin == kOriginLimit || origin == kOriginOddLot) && !OnlyOf(t.MinFillText, "0 ")) {
    ThreeBeeps();
    Status("MinFillQty Not Allowed.");
    return 0;
  }
  // 14: market protection.
  if (origin == kOriginProtectedMarket) {
    // Read from the control at this point, not from the texts the other steps use, and cut to the
    // field's width before it is judged.
    std::string protection = GetDlgItemText(window, kOrderEntryMarketProtectionEdit);
    if (protection.size() > kMarketProtectionTextWidth) protection.resize(kMarketProtectionTextWidth);
    TrimInPlace(protection);
    // An empty field and "-1" skip the number checks; "-1" would otherwise fail on its minus sign.
    if (!protection.empty() && protection != "-1") {
      if (!OnlyOf(protection, "0123456789.")) {
        ThreeBeeps();
        Status("MarketProtection : Illegal characters");
        return 0;
      }
      if (const size_t point = protection.find('.'); point != std::string::npos) {
        const std::string_view part = std::string_view(protection).substr(point);
        const size_t run = part.find_first_not_of(".0123456789");
        // The run includes the point, so 3 means two decimals: "1.25" passes and "1.255" is
        // refused.
        if ((run == std::string_view::npos ? part.size() : run) > 3) {
          ThreeBeeps();
          Status("MProt more than 2 decimal places!");
          return 0;
        }
      }
      if (std::atoi(protection.c_str()) > 99) {
        AsteriskBeep();
        Status("MarketProtection : MProt can't greater than  99.00 %");
        return 0;
      }
    }
  }
  // 15: the rate text. Blanks around it are not part of the rate.
  const bool flagged = scrip && scrip->SpreadFlag == 1;
  // Other kinds skip the rate text checks and the reasonability question, and a rate out of bounds
  // does not stop them.
  const bool pricedByTrader = origin == kOriginLimit || origin == kOriginOddLot || origin == kOriginBlockDeal;
  std::string rateText = t.RateText;
  TrimInPlace(rateText);
  if (pricedByTrader) {
    // Returns 0 so that each check can report and leave in a single statement.
    auto refuse = [](std::string_view text) {
      ThreeBeeps();
      Status(text);
      Focus(kOrderEntryRateEdit);
      return 0;
    };
    if (rateText.empty()) return refuse(kInvalidOrderRateText);
    if (!OnlyOf(rateText, flagged ? "-0123456789." : "0123456789.")) return refuse("Illegal Characters in Rate");
    // Only a flagged scrip may have a minus, so only its text needs the check of where the sign
    // stands.
    if (flagged) {
      std::string checked = rateText;
      switch (CheckRateText(checked, segment)) {
        case 1: return refuse("Rate more than 2 decimal places.");
        case 2: return refuse("Rate having illegal -ve sign.");
        case 3: return refuse(kInvalidOrderRateText);
        default: break;
      }
    } else if (std::count(rateText.begin(), rateText.end(), '.') > 1) {
      // A plain scrip's rate keeps its third decimal (12.345 is 1235
      // hundredths), but a second point would make it another rate.
      return refuse(kInvalidOrderRateText);
    }
  }
  // 16-17: the rate's bounds.
  const double rate = rateText.empty() ? 0.0 : std::atof(rateText.c_str());
  // Must come before the general bounds test, which would accept an odd-lot rate between half a
  // cent and 0.01.
  if (origin == kOriginOddLot && !RateInBounds(rate, flagged, true, segment)) {
    OneBeep();
    Status(kInvalidOrderRateText);
    Focus(kOrderEntryRateEdit);
    return 0;
  }
  if (!RateInBounds(rate, flagged, false, segment)) {
    OneBeep();
    if (pricedByTrader) {
      Status(kInvalidOrderRateText);
      Focus(kOrderEntryRateEdit);
      return 0;
    }
  }
  // 18: the price reasonability question.
  if (pricedByTrader && CheckPriceReasonability(rate, scripIndex) == 0) {
    // Up only while the box is open, and lowered before the answer is judged so that both ways out
    // leave it down.
    f.submitQuestionOpen = true;
    const int answer = AskOwner(window, kOutOfRangeQuestion, "WARNING", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    f.submitQuestionOpen = false;
    if (answer != IDYES) return 0;
  }
  // 19-21: side, retention, the odd lot's quantity.
  if (t.SideText.empty()) {
    OneBeep();
    Status("Order Type Not Selected");
    return 0;
  }
  if ((origin == kOriginOddLot && (t.retentionRow == 1 || t.retentionRow == 2)) ||
      (origin == kOriginBlockDeal && t.retentionRow == 2)) {
    OneBeep();
    Status("Invalid Retention.");
    return 0;
  }
  // Lots of 1 are left out, otherwise a quantity of 1 could not be entered for such a scrip.
  if (origin == kOriginOddLot && lot != 1 && total.value == lot) {
    AsteriskBeep();
    Status("Qty should not be equal to Mkt Lot.");
    return 0;
  }
  // 22: the pre-trade limit checks.
  if (!w.hooks.checkOrderLimits.Available()) return 1;
  OrderLimitQuestion q;
  q.scripIndex = scripIndex;
  q.action = 'A';
  // Reading the first character relies on the earlier step that refused an empty side.
  q.side = t.SideText[0];
  q.orderType = OrderKindLetter(origin);
  q.orderIndex = -1;
  q.totalQty = total.value;
  q.revealedQty = revealed.value;
  // The rate goes into one field only, chosen by the kind of order; the other keeps its initial
  // value.
  if (q.orderType == 'G') q.marketRate = rate;
  else q.limitRate = rate;
  q.owner = window;
  q.statusControl = kOrderEntryStatusLine;
  return w.hooks.checkOrderLimits(q) != 0 ? 1 : 0;
}
