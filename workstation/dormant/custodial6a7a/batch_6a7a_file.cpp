/*
 * Turns one '|'-separated text line into a batch record, or into an error number that
 * `Batch6A7AErrorText` translates. `ParseBatch6A7ALine` splits the line, then checks the fields
 * from left to right, storing each one that passes and returning at the first that fails. The
 * order matters, because the lot check needs the quantity stored before it. The settlement number
 * is optional, so it is looked up by scrip code at the end when the line gave none.
 */
#include "workstation/dormant/custodial6a7a/batch_6a7a_file.h"

#include <cctype>
#include <vector>

#include "workstation/auctions/custodial/custodial_records.h"
#include "workstation/dormant/custodial6a7a/sixaseven_requests.h"

namespace {

// Entry i is the text of error i + 1. The parser returns these numbers as literals, so inserting
// or reordering texts means renumbering its returns.
constexpr const char* kErrors[kBatch6A7AErrors] = {
    "Invalid number of parameters",
    "Bank Code : Non-Numeric",
    "Invalid Buy/Sell Indicator.",
    "Qty should be greater than 0",
    "Qty : Non-Numeric",
    "Scrip Code : Non-Numeric",
    "Scrip Code too long",
    "Invalid Scrip Code",
    "Qty should be multiple of market lot",
    "Value : Illegal Characters",
    "Value - Invalid",
    "Invalid Date",
    "Invalid Year",
    "Invalid Month",
    "Invalid Day",
    "Invalid delivery method indicator",
    "SettNo : Non-Numeric",
    "SettNo should be greater than 0",
    "Invalid ClientId",
    "ClientId should not be more than 11 characters",
    "Invalid Contract No",
    "Invalid Type of Deal(1:Block Deal,0:Others)",
    "Maximum Qty allowed is 999999999",
};

constexpr int64_t kMostBatchValue = 999'999'999'999'999'999;

// The number of the leading digits (as atol reads them, blanks first), capped at `cap`.
int64_t LeadingNumber(std::string_view text, int64_t cap) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t n = 0;
  // The limit is tested before multiplying, so nothing overflows. With cap 32767, 3276 followed by
  // 7 gives 32767, while 3276 followed by 8 exceeds (32767 - 8) / 10 = 3275 and becomes the cap.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    n = n > (cap - (text[i] - '0')) / 10 ? cap : n * 10 + (text[i] - '0');
  return n;
}

size_t BatchLeadingDigits(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
  return n;
}

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Judges the shape by digit counts: 2024-03-15 splits into parts of 4, 2 and 2 digits and answers
// 0.
int BatchDateError(std::string_view date) {
  if (date.size() != 10) return 12;
  std::vector<std::string_view> parts;
  size_t b = 0;
  // Runs one step past the last character so that the final part is closed too.
  for (size_t i = 0; i <= date.size(); ++i)
    if (i == date.size() || date[i] == '-') {
      if (i > b) parts.push_back(date.substr(b, i - b));
      b = i + 1;
    }
  // A missing part reads as empty and so has no digits: 2024/03/15 is a single part, passes the
  // year and fails as 14.
  const auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string_view{}; };
  if (BatchLeadingDigits(part(0)) != 4) return 13;
  if (BatchLeadingDigits(part(1)) != 2) return 14;
  if (BatchLeadingDigits(part(2)) != 2) return 15;
  return 0;
}

}  // namespace

std::string_view Batch6A7AErrorText(int error) {
  return error >= 1 && error <= kBatch6A7AErrors ? kErrors[error - 1] : "";
}

int ParseBatch6A7ALine(std::string_view line, Entry6A7ARecord& r, const Scrip6A7ALookup& scrip,
                       const SettlementNumberFor& settlement) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.size() > kBatch6A7ALineRoom) return 1;
  const std::vector<std::string_view> fields = SplitFieldRuns(line, '|');
  const size_t count = fields.size();
  bool settlementGiven = false;
  size_t position = 0;
  // `i` walks the fields and `position` their meanings; the two part company when the settlement
  // number is left out.
  for (size_t i = 0; i < count && position <= 10; ++i, ++position) {
    const std::string_view f = fields[i];
    switch (position) {
      case 0:
        if (!IsAllDigits(f)) return 2;
        r.custodianCode = int32_t(LeadingNumber(f, INT32_MAX));
        break;
      case 1:
        if (f != "B" && f != "S") return 3;
        r.buySell = f[0];
        break;
      case 2: {
        // Only the leading digits count at first, so "abc" gives 0 and error 4, while "12x" gets
        // as far as error 5.
        const int64_t q = LeadingNumber(f, INT64_MAX / 10);
        if (q < 1) return 4;
        if (q > 999'999'999) return 23;
        if (!IsAllDigits(f)) return 5;
        r.quantity = int32_t(q);
        break;
      }
      case 3: {
        if (!IsAllDigits(f)) return 6;
        if (f.size() > 7) return 7;
        const int32_t code = int32_t(LeadingNumber(f, 9'999'999));
        const std::optional<Scrip6A7AFacts> facts = scrip ? scrip(code) : std::nullopt;
        if (!facts) return 8;
        // Testing the lot below 1 first also keeps the remainder from dividing by zero. Quantity
        // 120 with lot 50 leaves 20, so error 9.
        if (facts->marketLot < 1 || r.quantity % facts->marketLot != 0) return 9;
        r.scripCode = code;
        break;
      }
      case 4: {
        if (!IsAllDigits(f)) return 10;
        // Past 18 digits the value is refused, never wrapped.
        const int64_t value = f.size() > 18 ? kMostBatchValue + 1 : LeadingNumber(f, kMostBatchValue + 1);
        if (value < 1 || value > kMostBatchValue) return 11;
        r.contractValue = value;
        break;
      }
      case 5:
        if (const int e = BatchDateError(f)) return e;
        SetField(r.contractDate, f);
        break;
      case 6:
        if (f != "B" && f != "H") return 16;
        r.deliveryMethod = f[0];
        break;
      case 7:
        // Eleven fields mean a settlement number is present. A blank one leaves `settlementGiven`
        // false, so the lookup at the end supplies it.
        if (count == 11) {
          if (f.find_first_not_of(' ') == std::string_view::npos) {
            r.settlementNumber = 0;
            break;
          }
          if (f.find_first_not_of("0123456789 ") != std::string_view::npos) return 17;
          const int64_t n = LeadingNumber(f, INT16_MAX);
          if (n < 1) return 18;
          r.settlementNumber = int16_t(n);
          settlementGiven = true;
          break;
        }
        // With ten fields, field 7 moves to position 8 here, and the loop's own step then puts the
        // contract number at 9.
        ++position;  // this field is the client id
        [[fallthrough]];
      case 8: {
        const std::string client(TrimBlanks(f));
        if (client.empty() || client.find(' ') != std::string::npos) return 19;
        if (client.size() > 11) return 20;
        SetField(r.clientCode, Upper(client));
        break;
      }
      case 9:
        if (f.size() > 25) return 21;
        SetField(r.contractNumber, Upper(std::string(f)));
        break;
      case 10:
        // Characters alone would let "11" through; the number test stops it, as it is capped to 2.
        if (f.find_first_not_of("01") != std::string_view::npos || LeadingNumber(f, 2) > 1) return 22;
        r.blockDeal = uint16_t(LeadingNumber(f, 1));
        break;
      default:
        break;
    }
  }
  // Tested last, so an error in a field is reported ahead of a wrong field count.
  if (count != 10 && count != 11) return 1;
  if (!settlementGiven) r.settlementNumber = settlement ? settlement(r.scripCode) : 0;
  return 0;
}
