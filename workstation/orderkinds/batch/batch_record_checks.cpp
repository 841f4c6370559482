/*
 * Turns one line of an order file into a filled record and one result code. The line is cut into
 * uppercased fields, and a RecordCheck made for that line walks them in fixed order, because later
 * fields lean on earlier ones: the revealed quantity on the total, the rate and the order type on
 * the scrip found. A refusal ends the walk at once. A warning is only parked, and the end check of
 * the format decides whether that one, a limit warning or an absent-field warning is returned.
 */
#include "workstation/orderkinds/batch/batch_record_checks.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/upper_text.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/orderkinds/batch/batch_protection_text.h"
#include "workstation/orderkinds/batch/batch_warning_limits.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/orders/book/scrip_master_record_at.h"
#include "workstation/orders/validation/order_validation.h"

namespace {

constexpr int64_t kMaxQuantity = 999999999;
// Both maxima lie below 2147483647, so a number that passed its range test fits the record's
// 32-bit field without loss.
constexpr int64_t kMaxRate = 2140000000;

struct Field {
  std::string text;   // uppercased
  bool emptyAfter = false;  // pipe: the separator after it is followed by another
};

std::string TrimSpaces(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The leading number of a text (blanks and a sign allowed before it), read in
// 64 bits; a number past 64 bits saturates, so it reads as too large.
int64_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Above this bound value * 10 + 9 could overflow. Once saturated the value stays above it, so
    // the remaining digits are skipped one by one.
    if (value > (INT64_MAX - 9) / 10) {
      value = INT64_MAX;
      continue;
    }
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

std::vector<Field> CsvFields(std::string_view line) {
  std::vector<Field> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    const std::string_view piece = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
    fields.push_back({UpperText(piece), false});
    // The last piece is stored before the loop ends, so a trailing comma adds an empty field and
    // an empty line still gives one field.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

// Runs of '|' are one separator; the flag marks a field whose separator is
// directly followed by another '|'.
std::vector<Field> PipeFields(std::string_view line) {
  std::vector<Field> fields;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '|') {
      ++i;
      continue;
    }
    const size_t end = line.find('|', i);
    const size_t stop = end == std::string_view::npos ? line.size() : end;
    Field f{UpperText(line.substr(i, stop - i)), false};
    f.emptyAfter = stop + 1 < line.size() && line[stop] == '|' && line[stop + 1] == '|';
    fields.push_back(std::move(f));
    // Leaves the index on the separator, which the top of the loop skips. Leading, trailing and
    // doubled pipes therefore never produce an empty field.
    i = stop;
  }
  return fields;
}

// Checks one line and is used once: the flags and the parked warning are not reset between runs.
// It writes straight into the caller's record, so a refused line leaves the fields filled so far
// behind.
class RecordCheck {
 public:
  RecordCheck(BatchOrderRecord& record, int32_t position, bool csv) : r_(record), csv_(csv) {
    // Wipes what an earlier refused line may have left in the same record before the defaults go
    // in.
    r_ = BatchOrderRecord{};
    r_.Retention = kBatchRetentionDay;
    r_.ClientTypeCode = 30;
    SetBatchField(r_.Remarks, " ");
    r_.RecordIndex = position;
    r_.ScripIndex = -1;
    r_.MarketProtectionPct = BatchOrderWindow().marketProtection;
    if (csv_) r_.OrderType = 'L';
  }

  int Run(std::vector<Field> fields) {
    const int fieldCount = static_cast<int>(fields.size());
    // Fields past the ninth are never looked at, and the surplus is reported only after the first
    // nine passed. A bad quantity in a ten-field line is thus refused for the quantity.
    for (int i = 0; i < fieldCount && i < 9; ++i) {
      if (const int code = Step(i, fields[static_cast<size_t>(i)])) return code;
    }
    if (csv_ && fieldCount > 9) return 20;
    return csv_ ? CsvEnd(fieldCount) : PipeEnd(fieldCount);
  }

 private:
  int Step(int index, const Field& f) {
    switch (index) {
      case 0: return Side(f.text);
      case 1: return Quantity(f.text);
      case 2: return Revealed(f.text);
      case 3: return ScripCode(f.text);
      case 4: return Rate(f);
      case 5: return Client(f.text);
      case 6: return Retention(f.text);
      case 7: return ClientType(f.text);
      default: return OrderType(f.text);
    }
  }

  int Side(const std::string& t) {
    if (t.size() != 1 || (t[0] != 'B' && t[0] != 'S')) return 1;
    r_.Side = t[0];
    return 0;
  }

  int Quantity(const std::string& t) {
    // An empty text counts as all digits here; it then reads as 0 and is refused as too small.
    if (csv_ && !AllDigits(t)) return 90;
    const int64_t q = LeadingNumber(t);
    if (q < 1) return 2;
    if (q > kMaxQuantity) return 3;
    total_ = q;
    r_.TotalQty = static_cast<int32_t>(q);
    return 0;
  }

  int Revealed(const std::string& t) {
    // Only CSV can deliver an empty field; it reveals the whole quantity.
    if (csv_ && t.empty()) {
      r_.RevealedQty = r_.TotalQty;
      return 0;
    }
    if (csv_ && !AllDigits(t)) return 91;
    const int64_t q = LeadingNumber(t);
    if (q < 1) return 40;
    if (q > total_) return 41;
    r_.RevealedQty = static_cast<int32_t>(q);
    return 0;
  }

  int ScripCode(const std::string& t) {
    const int64_t code = LeadingNumber(t);
    // A code outside 32 bits becomes index -1 instead of being cast, because the cast could wrap
    // round to the code of another scrip.
    const int32_t index = code < INT32_MIN || code > INT32_MAX ? -1 : FindScripByCode(static_cast<int32_t>(code));
    const ScripMasterRecord* s = ScripMasterRecordAt(index);
    if (!s) {
      SetBatchField(r_.ScripId, "");
      return 6;
    }
    scrip_ = *s;
    // The segment log-ins matter only while logged on to the host; a file can be checked offline
    // without them.
    if (BatchLoggedOnHost()) {
      const char kind = scrip_.Segment;
      if (kind == 'X' && !BatchSegmentLoggedIn('X')) return 95;
      if ((kind == 'C' || kind == 'P' || kind == 'F') && !BatchSegmentLoggedIn(kind)) return 96;
      if (kind == 'E' && !BatchSegmentLoggedIn('E')) return 97;
      if (kind == 'E' && scrip_.PartitionId == 0 && BatchOddLotMarketOff()) return 98;
    }
    std::memcpy(r_.ScripId, scrip_.ScripId, sizeof r_.ScripId);
    // The copy takes the full array, so the last byte is forced to zero to keep the id terminated.
    r_.ScripId[sizeof r_.ScripId - 1] = '\0';
    r_.ScripIndex = index;
    // The pipe format puts its lot tests off until the order type is known, since type O returns
    // before them.
    if (csv_) {
      if (!InWholeLots(r_.TotalQty, scrip_.MarketLot)) return 24;
      if (!InWholeLots(r_.RevealedQty, scrip_.MarketLot)) return 42;
    }
    return 0;
  }

  bool NegativeRates() const { return scrip_.SpreadFlag == 1; }

  int Rate(const Field& f) {
    std::string text = f.text;
    size_t leading = 0;
    // Counts the leading digits and minus signs. The comparison with the full length further down
    // then refuses a rate holding any other character, such as a point or a blank.
    while (leading < text.size() && std::string_view("0123456789-").find(text[leading]) != std::string_view::npos)
      ++leading;
    if (TrimSpaces(text).empty()) return 59;
    if (CheckRateText(text, scrip_.Segment) != 0) return 59;
    if (text.size() != leading) return 59;
    if (text.empty()) return 59;
    // The longest rate in range, "-2140000000", has exactly 11 characters.
    if (text.size() > 11) return 5;
    const int64_t value = LeadingNumber(text);
    if (NegativeRates()) {
      if (value > kMaxRate || value < -kMaxRate) return 5;
    } else {
      if (value < 0) return 4;
      if (value > kMaxRate) return 5;
    }
    r_.Rate = static_cast<int32_t>(value);
    // A doubled pipe after the rate means the client id was left out. Since empty fields are
    // dropped, "2500||EOTODY" would otherwise take EOTODY as the client id.
    if (!csv_ && f.emptyAfter) return 60;
    return 0;
  }

  int Client(const std::string& t) {
    const std::string id = TrimSpaces(t);
    if (id.empty() || id.find(' ') != std::string::npos) return 60;
    if (id.size() > 11) return 66;
    const int16_t mode = csv_ ? kShortClientBatchMode : kShortClientFileMode;
    const int answer = CheckShortClientList(BatchOrderWindow().window, id, mode, ClientTypeTable[0].Name, kBatchReplyLine);
    if (answer == kShortClientStop) return 68;
    if (answer == kShortClientNotListed) pending_ = 74;
    // Read after the list check has run; a resolved id replaces the one in the file, and an empty
    // one keeps the file's.
    const std::string resolved = ShortClientCheck().ResolvedClientId;
    SetBatchField(r_.ClientId, resolved.empty() ? id : resolved);
    return 0;
  }

  int Retention(const std::string& t) {
    if (t == "EOTODY") r_.Retention = kBatchRetentionDay;
    else if (t == "EOSESS") r_.Retention = kBatchRetentionSession;
    else if (t == "IOC") r_.Retention = kBatchRetentionIoc;
    else {
      // An unknown word loads as a day order with a warning. The field still counts as absent, so
      // a CSV line that also lacks its order type ends with 72 rather than 22.
      r_.Retention = kBatchRetentionDay;
      pending_ = 22;
      return 0;
    }
    retentionPresent_ = true;
    return 0;
  }

  int ClientType(const std::string& t) {
    if (csv_ && t.empty()) return 93;
    bool found = false;
    for (const ClientTypeRow& row : ClientTypeTable) {
      const std::string_view name(row.Name);
      if (t == name) {
        // The plain name takes its code from the side, which was checked first; the name with
        // "_SD" takes the sell code even on a buy.
        r_.ClientTypeCode = static_cast<uint16_t>(r_.Side == 'B' ? row.BuyCode : row.SellCode);
        found = true;
      } else if (t.size() == name.size() + 3 && t.compare(0, name.size(), name) == 0 && t.ends_with("_SD")) {
        r_.ClientTypeCode = static_cast<uint16_t>(row.SellCode);
        found = true;
      }
      if (found) break;
    }
    if (!found) return 93;
    clientTypePresent_ = true;
    // Client type 20 forces the client id to OWN. The warning overwrites one parked earlier, as
    // only the last is kept.
    if (r_.ClientTypeCode == 20 && BatchField(r_.ClientId) != "OWN") {
      SetBatchField(r_.ClientId, "OWN");
      pending_ = 63;
    }
    return 0;
  }

  int OrderType(const std::string& t) {
    if (csv_ && t.empty()) {
      // The type is deliberately not marked present, so the CSV end check makes up for the rate
      // test skipped here.
      r_.OrderType = 'L';
      pending_ = 71;
      return 0;
    }
    orderTypePresent_ = true;
    const int32_t lot = scrip_.MarketLot;
    if (scrip_.Segment != 'E' && (t == "O" || t == "K")) return 67;
    if (t == "O") {
      if (BatchOddLotMarketOff()) return 98;
      r_.OrderType = 'O';
      if (r_.Rate == 0) return 4;
      // With a market lot of 50 an odd lot order for 50 is refused; with a lot of 1 the rule is
      // dropped, as it would ban quantity 1.
      if (lot != 1 && r_.TotalQty == lot) return 36;
      if (r_.RevealedQty != r_.TotalQty) return 43;
      if (r_.Retention == kBatchRetentionSession || r_.Retention == kBatchRetentionIoc) return 26;
      return 0;
    }
    if (t == "K") {
      r_.OrderType = 'K';
      if (r_.Rate == 0) return 4;
      if (r_.RevealedQty != r_.TotalQty) return 43;
      if (r_.Retention == kBatchRetentionIoc) return 26;
    } else if (t == "L") {
      r_.OrderType = 'L';
      if (r_.Rate == 0 && !NegativeRates()) return 4;
    } else if (t == "G") {
      r_.OrderType = 'G';
      float protection = 0;
      // The percentage comes from the window's field, not from the line, so its refusal codes 58
      // and 61 can end a record check. An accepted value also becomes the default for the records
      // checked after it.
      if (const int code = ReadBatchProtectionField(protection, kProtectionFromFile)) return code;
      BatchOrderWindow().marketProtection = protection;
      r_.MarketProtectionPct = protection;
      r_.Rate = 0;
    } else if (t == "M") {
      return 64;
    } else if (t != " ") {
      return 37;
    } else {
      SetBatchField(r_.Remarks, kOrderTypeAbsentText);
      r_.OrderType = 'L';
      if (r_.Rate == 0) return 4;
      return 0;
    }
    if (!InWholeLots(r_.RevealedQty, lot)) return 42;
    if (!InWholeLots(r_.TotalQty, lot)) return 24;
    return 0;
  }

  // The warning limits of a complete record: 0, or 75, 76, 77.
  int WarningLimits() const {
    if (!BatchLoggedOnHost()) return 0;
    int result = 0;
    if (scrip_.Segment == 'X') {
      // Multiplied as doubles, because a rate and a quantity within their limits can overflow 32
      // bits together. In the other segments a rate of 2500 and a quantity of 100 give 2500 * 100
      // / 100 = 2500.
      const double value = double(r_.Rate) * double(r_.TotalQty) * BatchContractMultiplier(r_.ScripIndex) / 10000.0;
      result = CheckLotOrderWarningLimits(r_.TotalQty, value, r_.ScripIndex);
    } else {
      result = CheckOrderWarningLimits(r_.TotalQty, double(r_.Rate) * double(r_.TotalQty) / 100.0);
    }
    // The limit results 1, 2 and 3 become the codes 75, 76 and 77.
    return result == kWarningNone ? 0 : 74 + result;
  }

  int CsvEnd(int fields) {
    if (fields < 6) return 19;
    if (!orderTypePresent_) {
      if (!InWholeLots(r_.TotalQty, scrip_.MarketLot)) return 24;
      if (!InWholeLots(r_.RevealedQty, scrip_.MarketLot)) return 42;
      if (r_.Rate == 0) return 4;
    }
    // The widest combination comes first: with all three absent, the test for 32 would also hold
    // and hide 70.
    if (!retentionPresent_ && !clientTypePresent_ && !orderTypePresent_) return 70;
    if (!retentionPresent_ && !clientTypePresent_) return 32;
    if (!retentionPresent_ && !orderTypePresent_) return 72;
    if (!clientTypePresent_ && !orderTypePresent_) return 73;
    // A limit warning takes the place of whatever was parked before.
    if (const int limit = WarningLimits()) pending_ = limit;
    switch (pending_) {
      case 22: case 63: case 71: case 74: case 75: case 76: case 77: return pending_;
      default: return 0;
    }
  }

  int PipeEnd(int fields) {
    if (fields < 6) return 19;
    if (fields > 9) return 20;
    // With fewer than nine fields the order type step never ran, so its default, its lot tests and
    // its zero-rate test are made up for here.
    if (fields < 9) {
      if (!InWholeLots(r_.TotalQty, scrip_.MarketLot)) return 24;
      if (!InWholeLots(r_.RevealedQty, scrip_.MarketLot)) return 42;
      SetBatchField(r_.Remarks, kOrderTypeAbsentText);
      r_.OrderType = 'L';
      if (r_.Rate == 0) return 4;
    }
    // A limit warning wins over the absent-field warnings and over the parked one.
    if (const int limit = WarningLimits()) return limit;
    if (fields == 7) return 31;
    if (fields == 6) return 32;
    return pending_ == 22 || pending_ == 63 ? pending_ : 0;
  }

  BatchOrderRecord& r_;
  bool csv_;
  int64_t total_ = 0;
  ScripMasterRecord scrip_{};
  // Warning code parked by a field step, 0 for none; the latest one overwrites the others.
  int pending_ = 0;
  bool retentionPresent_ = false;
  bool clientTypePresent_ = false;
  bool orderTypePresent_ = false;
};

}  // namespace

std::string_view BatchResultText(int code) {
  for (const BatchResult& r : kBatchResults)
    if (r.code == code) return r.text;
  return {};
}

// Code 0 is not in the table and gives false, so a caller must test for success separately.
bool IsBatchWarning(int code) {
  for (const BatchResult& r : kBatchResults)
    if (r.code == code) return r.warning;
  return false;
}

int CheckCsvBatchRecord(std::string_view line, BatchOrderRecord& record, int32_t position) {
  return RecordCheck(record, position, true).Run(CsvFields(line));
}

int CheckPipeBatchRecord(std::string_view line, BatchOrderRecord& record, int32_t position) {
  return RecordCheck(record, position, false).Run(PipeFields(line));
}
