/*
 * Turns one typed order line into a batch order record, or refuses it with a text in the reply
 * line. ParseFastEntryLine builds a FastEntry over the record, Run hands the blank-separated
 * fields to one method each from left to right, and End makes the checks that need the whole line.
 * The order matters, because later fields read what earlier ones stored: the revealed quantity
 * needs the total, the rate needs the scrip and the side, and the client needs the client type
 * chosen with the rate. The first refusal stops the work and leaves the record partly filled.
 */
#include "workstation/orderkinds/batch/batch_fast_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/orderkinds/batch/batch_protection_text.h"
#include "workstation/orderkinds/batch/batch_warning_limits.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

constexpr int kScripBeeps = -3;   // three default beeps
constexpr int kNoBeep = 0;
// These constants select a branch in Refuse; they are not beep counts to pass on.
constexpr int kAsterisk = 1;

// A run of blanks counts as one separator, so no field is ever empty and Side may read its first
// character. Only the space character splits; a tab stays inside its field.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    // Trailing blanks end here, before they could add an empty field.
    if (i >= line.size()) break;
    const size_t end = line.find(' ', i);
    const size_t stop = end == std::string_view::npos ? line.size() : end;
    fields.emplace_back(line.substr(i, stop - i));
    i = stop;
  }
  return fields;
}

// True when no character lies outside the allowed set, which also holds for an empty text.
bool Digits(std::string_view t, std::string_view allowed = "0123456789") {
  return t.find_first_not_of(allowed) == std::string_view::npos;
}

// The value of a digit text in 64 bits, saturating past them.
int64_t Number(std::string_view t) {
  int64_t v = 0;
  for (char c : t) {
    // Other characters are skipped, so a scrip code typed as "5%00" reads as 500.
    if (c < '0' || c > '9') continue;
    // Below this bound v * 10 + 9 still fits in 64 bits. A saturated result then fails the
    // callers' range checks.
    if (v > (INT64_MAX - 9) / 10) return INT64_MAX;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Works on one line and writes straight into the table's record. The members below carry what
// later fields need but the record does not keep.
class FastEntry {
 public:
  // BatchRecordAt must give a record for this position, since its result is dereferenced at once.
  FastEntry(int32_t position) : r_(*BatchRecordAt(position)) {
    r_ = BatchOrderRecord{};
    // The market box is read once, so the whole line is judged by the same setting.
    market_ = BatchChecked(kBatchMarketOrderBox);
    r_.OrderType = market_ ? 'G' : 'L';
    r_.RecordIndex = position;
    // Valid indexes start at 0, so -1 means that no scrip has been found yet.
    r_.ScripIndex = -1;
    r_.Retention = kBatchRetentionDay;
    r_.ClientTypeCode = 30;
    SetBatchField(r_.Remarks, " ");
  }

  int Run(std::string_view line) {
    const std::vector<std::string> f = SplitAtBlanks(line);
    const int n = static_cast<int>(f.size());
    // Fields past the seventh are not parsed; End refuses the line for their number. A short line
    // still has its fields checked first, so a bad side is reported before a missing rate.
    for (int i = 0; i < n && i < 7; ++i)
      if (!Field(i, f[static_cast<size_t>(i)])) return kFastEntryRefused;
    return End(n);
  }

 private:
  // The line's fields in their order: side, total and revealed quantity,
  // scrip, rate, client id, order type.
  bool Field(int i, const std::string& t) {
    switch (i) {
      case 0: return Side(t);
      case 1: return Total(t);
      case 2: return Revealed(t);
      case 3: return Scrip(t);
      case 4: return Rate(t);
      case 5: return Client(t);
      default: return OrderType(t);
    }
  }

  // Returns false so that a field check can refuse and leave in one statement. kNoBeep matches
  // neither branch and stays silent.
  bool Refuse(std::string_view text, int beep = kAsterisk) {
    if (beep == kAsterisk) BatchBeep(1, true);
    else if (beep == kScripBeeps) BatchBeep(3, false);
    SetBatchReply(text);
    return false;
  }
  int Refused(std::string_view text, int beep = kAsterisk) {
    Refuse(text, beep);
    return kFastEntryRefused;
  }

  // Spread scrips may trade at negative rates and also at zero, so the zero-rate refusals ask this
  // too.
  bool NegativeRates() const { return scrip_.SpreadFlag == 1; }
  // Segment X keeps rates in ten-thousandths and the others in hundredths: 82.5 becomes 825000 or
  // 8250. Callers check the range before converting.
  int32_t Units(double rupees) const {
    return static_cast<int32_t>(scrip_.Segment == 'X' ? DoubleToTenThousandths(rupees) : DoubleToHundredths(rupees));
  }

  bool Side(const std::string& t) {
    char c = t[0];
    if (c == '+') c = 'B';
    if (c == '-') c = 'S';
    if (t.size() != 1 || (c != 'B' && c != 'S')) return Refuse("Invalid Bought/Sold Flag");
    r_.Side = c;
    return true;
  }

  bool Total(const std::string& t) {
    if (!Digits(t)) return Refuse("Invalid TotalQty");
    const int64_t q = Number(t);
    if (q < 1) return Refuse("Invalid Qty - too small");
    // The limit keeps the quantity within 32 bits for the cast below; an overlong number arrives
    // saturated and is refused here as well.
    if (q >= 1000000000) return Refuse("Invalid Qty - too large");
    r_.TotalQty = static_cast<int32_t>(q);
    return true;
  }

  bool Revealed(const std::string& t) {
    if (!Digits(t)) return Refuse("Invalid RevQty");
    const int64_t q = Number(t);
    if (q < 1) return Refuse("Invalid Revealed Qty - too small");
    // Compares with the total stored by the previous field, which also bounds the cast.
    if (q > r_.TotalQty) return Refuse("RevealedQty should not be greater than TotalQty");
    r_.RevealedQty = static_cast<int32_t>(q);
    return true;
  }

  bool Scrip(const std::string& t) {
    int32_t index = -1;
    // A text of digits and percent signs is tried only as a code, with no fallback to id or name.
    if (Digits(t, "0123456789%")) {
      const int64_t code = Number(t);
      // The size is tested before the cast, so a huge number cannot wrap round to some other
      // scrip's code.
      index = code > INT32_MAX ? -1 : FindScripByCode(static_cast<int32_t>(code));
      if (index < 0) return Refuse("Invalid Scrip Code", kScripBeeps);
    } else {
      std::string padded = t;
      // The id lookup gets the text padded with blanks to 39 characters, while the display name
      // lookup gets it as typed.
      if (padded.size() < 39) padded.resize(39, ' ');
      index = FindScripById(padded);
      if (index < 0) index = FindScripByDisplayName(ScripMaster(), t);
      if (index < 0) return Refuse("Invalid Scrip ID/Name", kScripBeeps);
    }
    const auto& master = ScripMaster().scripMaster;
    if (index < 0 || static_cast<size_t>(index) >= master.size()) return Refuse("Invalid Scrip ID/Name", kScripBeeps);
    scrip_ = master[static_cast<size_t>(index)];
    if (FindScripByCode(scrip_.ScripCode) < 0) return Refuse("Scrip Code not found", kNoBeep);
    std::memcpy(r_.ScripId, scrip_.ScripId, sizeof r_.ScripId);
    // The copy may fill the whole field without a terminator, so the last byte is forced to zero.
    r_.ScripId[sizeof r_.ScripId - 1] = '\0';
    r_.ScripIndex = index;
    const char kind = scrip_.Segment;
    if (kind == 'X' && !BatchSegmentLoggedIn('X'))
      return Refuse("You are not Logged in to Currency Derivative", kScripBeeps);
    if ((kind == 'C' || kind == 'P' || kind == 'F') && !BatchSegmentLoggedIn(kind))
      return Refuse("You are not Logged in to Equity Derivative", kScripBeeps);
    if (kind == 'E' && !BatchSegmentLoggedIn('E')) return Refuse("You are not Logged in to Equity", kScripBeeps);
    if (kind == 'E' && scrip_.PartitionId == 0 && BatchOddLotMarketOff())
      return Refuse("You are not Logged in to OddLot Mkt", kScripBeeps);
    return true;
  }

  bool Rate(const std::string& t) {
    // The number is read before the characters are checked. Bad text gives 0 or a partial value,
    // but it is refused below before any rate is stored.
    typed_ = std::atof(t.c_str());
    double working = typed_;
    BatchOrderWindowState& w = BatchOrderWindow();
    if (market_) {
      float protection = 0;
      if (ReadBatchProtectionField(protection, kProtectionFastEntry) != 0) return false;
      w.marketProtection = protection;
      r_.MarketProtectionPct = protection;
      // With the market box on, the stored rate is 0 whatever was typed, and the limits below
      // pass. typed_ keeps the number in case the order type turns the order into a priced one.
      working = 0;
    } else {
      w.marketProtection = BatchDefaultProtection();
      r_.MarketProtectionPct = w.marketProtection;
      // An order entered with the box off puts the default protection back in the window as well
      // as in the record.
      SetBatchControlText(kBatchProtectionField, BatchDefaultProtectionText());
    }
    std::string text = t;
    if (!Digits(t, "1234567890.-")) return Refuse("Invalid Rate");
    if (CheckBatchRateText(text, scrip_.Segment) != 0) return Refuse("Invalid Rate");
    if (working < 0 && !NegativeRates()) return Refuse("Invalid Rate - too small");
    if (working > kBatchMaxRupees || working < -kBatchMaxRupees) return Refuse("Invalid Rate - too large");
    r_.Rate = Units(working);
    working_ = working;
    // Retention and client type from the window's drop lists.
    switch (BatchComboRow(kBatchFastRetention)) {
      case -1: case 0: r_.Retention = kBatchRetentionDay; break;
      case 1: r_.Retention = kBatchRetentionSession; break;
      case 2: r_.Retention = kBatchRetentionIoc; break;
      default: r_.Retention = kBatchRetentionNone; break;
    }
    int row = BatchComboRow(kBatchFastClientType);
    // No selection, or a row beyond the table, falls back to row 1, so the table needs at least
    // two rows.
    if (row < 0 || row >= static_cast<int>(ClientTypeTable.size())) row = 1;
    const ClientTypeRow& type = ClientTypeTable[static_cast<size_t>(row)];
    // Buying and selling have separate codes for the same row, so the side must already be known.
    r_.ClientTypeCode = static_cast<uint16_t>(r_.Side == 'B' ? type.BuyCode : type.SellCode);
    w.lastClientTypeRow = row;
    return true;
  }

  bool Client(const std::string& t) {
    if (t.size() > 11) return Refuse("ClientId should not be more than 11 characters");
    std::string resolved;
    // A dash skips the client check and leaves ClientId as the constructor left it. It is still
    // refused when the client type code is 20, which demands "OWN".
    if (t == "-") {
      resolved = "-";
    } else {
      SetBatchField(r_.ClientId, t);
      std::string type = BatchComboText(kBatchFastClientType);
      if (type.size() > 7) type.resize(7);
      if (CheckShortClientList(BatchOrderWindow().window, t, 10, type, kBatchReplyLine) != kShortClientGoOn) return false;
      resolved = ShortClientCheck().ResolvedClientId;
      // When the check gives no resolved id, the typed one stands.
      if (resolved.empty()) resolved = t;
      SetBatchField(r_.ClientId, resolved);
    }
    if (r_.ClientTypeCode == 20 && resolved != "OWN") return Refuse("Invalid Client ID for Client Type OWN");
    return true;
  }

  // Rechecks and stores the typed rate when an order begun with the market box on becomes O, K or
  // L. Typing 101.5 and then L stores 10150 for an equity.
  bool Rupees(double rupees) {
    if (NegativeRates()) {
      if (rupees > kBatchMaxRupees || rupees < -kBatchMaxRupees) return Refuse("Invalid Rate - too large");
    } else {
      if (rupees < 0) return Refuse("Invalid Rate - too small");
      if (rupees == 0) return Refuse("Invalid Rate - Zero allowed only for Market Orders");
      if (rupees > kBatchMaxRupees) return Refuse("Invalid Rate - too large");
    }
    r_.Rate = Units(rupees);
    return true;
  }

  bool OrderType(const std::string& t) {
    const int32_t lot = scrip_.MarketLot;
    if (scrip_.Segment != 'E' && (t == "O" || t == "K"))
      return Refuse("OddLot and Block Deal are not Allowed for Future Scrip", kNoBeep);
    if (market_ && (t == "O" || t == "K" || t == "L")) {
      if (!Rupees(typed_)) return false;
    } else if (!market_) {
      // G overrides an unticked market box: the typed rate is dropped and 0 is stored.
      if (t == "G") {
        r_.OrderType = 'G';
        r_.Rate = 0;
      } else if (working_ == 0 && !NegativeRates()) {
        return Refuse("Invalid Rate - Zero allowed only for Market Orders");
      }
    }
    if (t == "O") {
      r_.OrderType = 'O';
      // With a lot of 50, a quantity of 50 is refused and 30 goes through. A lot of 1 is exempt,
      // as a quantity of 1 would otherwise be refused.
      if (lot != 1 && r_.TotalQty == lot) return Refuse("Qty should not be equal to Mkt Lot");
      if (r_.Retention == kBatchRetentionSession || r_.Retention == kBatchRetentionIoc) return Refuse("Invalid Retention.");
      if (r_.RevealedQty != r_.TotalQty) return Refuse(" Revealed Qty should be equal to Total Qty");
      // Type O leaves before the whole-lot checks at the end, which would refuse an odd quantity.
      return true;
    }
    if (t == "M") return Refuse("Market orders should be placed with order type G and not M");
    if (t != "L" && t != "G" && t != "K") return Refuse("Invalid Order Type");
    if (t == "L") r_.OrderType = 'L';
    if (t == "K") {
      // Unlike O, type K accepts session retention, and it goes on to the whole-lot checks.
      if (r_.Retention == kBatchRetentionIoc) return Refuse("Invalid Retention.");
      if (r_.RevealedQty != r_.TotalQty) return Refuse(" Revealed Qty should be equal to Total Qty");
      r_.OrderType = 'K';
    }
    if (!InWholeLots(r_.TotalQty, lot)) return Refuse("No Odd Lots possible");
    if (!InWholeLots(r_.RevealedQty, lot)) return Refuse("Revealed Qty is not in Multiple of Mkt Lot");
    return true;
  }

  int End(int n) {
    if (n < 5) return Refused("Invalid No Of Parameters");
    const int32_t rate = r_.Rate;
    // Looks at the stored units. A line of five or six fields never reaches OrderType, so a zero
    // limit rate is caught here.
    if (r_.OrderType == 'L' && rate == 0 && !NegativeRates())
      return Refused("Invalid Rate - Zero allowed only for Market Orders");
    bool warned = false;
    // Five fields mean that the client id was left out, which is accepted only when the client
    // type list shows OWN.
    if (n == 5) {
      if (BatchComboText(kBatchFastClientType) != "OWN") return Refused("No ClientId entered");
      SetBatchField(r_.ClientId, "OWN");
      warned = true;
    }
    if (n > 7) return Refused("Invalid No Of Parameters");
    // Repeats the lot checks for lines without an order type field. Type O is left out because it
    // may hold odd quantities.
    if (r_.OrderType == 'L' || r_.OrderType == 'G') {
      if (!InWholeLots(r_.TotalQty, scrip_.MarketLot)) return Refused("No Odd Lots possible");
      if (!InWholeLots(r_.RevealedQty, scrip_.MarketLot)) return Refused("Revealed Qty is Not in Multiple of Mkt Lot");
    }
    // The questions come after all refusals, so the trader is not asked about a line that would
    // fail anyway. Answering No refuses the line without a new reply text.
    if (BatchLoggedOnHost() && !AskWarningLimits()) {
      if (BatchOrderWindow().window) PostMessage(BatchOrderWindow().window, kBatchProgressMessage, 0, 0);
      return kFastEntryRefused;
    }
    if (warned) {
      BatchBeep(1, true);
      SetBatchReply("Invalid Client ID for OWN Client Type, default(OWN) used(Warning)");
      return kFastEntryWarned;
    }
    return kFastEntryAccepted;
  }

  // The "ORDER WARNING!" questions; false when the trader answers No.
  bool AskWarningLimits() {
    const OrderEntryWarnings limits = Session().orderEntryWarnings;
    const bool currency = scrip_.Segment == 'X';
    const double multiplier = currency ? BatchContractMultiplier(r_.ScripIndex) : 1.0;
    const double quantity = double(r_.TotalQty) * multiplier;
    // Brings the stored rate back to rupees. An equity rate of 10150 with quantity 200 gives
    // 20300. A market order has rate 0 and therefore value 0.
    const double value = currency ? double(r_.Rate) * r_.TotalQty * multiplier / 10000.0 : double(r_.Rate) * r_.TotalQty / 100.0;
    BatchOrderWindowState& w = BatchOrderWindow();
    // The second button is the default, so pressing Enter answers No.
    const uint32_t question = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    char text[256];
    // Reaching the limit exactly already asks. Quantity and value are asked separately, and any
    // answer but Yes ends the entry.
    if (limits.singleOrderQuantityOn && quantity >= limits.singleOrderQuantity) {
      std::snprintf(text, sizeof text, "Current Order Qty = %ld \nWarning limit = %ld \nDo you still want to continue?",
                    static_cast<long>(quantity), static_cast<long>(limits.singleOrderQuantity));
      if (w.hooks.box(w.window, text, "ORDER WARNING!", question) != IDYES) return false;
    }
    if (limits.singleOrderValueOn && value >= limits.singleOrderValue) {
      char amount[64];
      std::snprintf(amount, sizeof amount, "%10.2lf", value);
      std::snprintf(text, sizeof text, "Current Order Value = %s \nWarning limit = %ld \nDo you still want to continue?",
                    amount, static_cast<long>(limits.singleOrderValue));
      if (w.hooks.box(w.window, text, "ORDER WARNING!", question) != IDYES) return false;
    }
    return true;
  }

  BatchOrderRecord& r_;
  bool market_ = false;
  double typed_ = 0;
  // The rate in rupees as judged by Rate: 0 with the market box on, otherwise equal to typed_.
  double working_ = 0;
  ScripMasterRecord scrip_{};
};

}  // namespace

int ParseFastEntryLine(int32_t position, std::string_view line) {
  // Must come before the constructor, which dereferences the record. This refusal sets no reply
  // text.
  if (!BatchRecordAt(position)) return kFastEntryRefused;
  return FastEntry(position).Run(line);
}
