/*
 * Turns one typed line into a checked 6A7A record, stopping at the first field that fails and
 * handing back its message and beep count. The line is cut into blank-separated fields, and a
 * position counter, not the field index, picks the test for each, since the settlement number may
 * be left out. Later tests lean on earlier ones: the market lot needs the quantity, and the
 * block-deal limits need the quantity and the value text. Fields read before a failure stay in the
 * record.
 */
#include "workstation/dormant/custodial6a7a/fast_entry_6a7a.h"

#include <cstring>
#include <vector>

namespace {

constexpr int64_t kMostFastValue = 999'999'999'999'999'999;
constexpr int64_t kMostQuantity = 999'999'999;
constexpr int32_t kBlockDealShares = 500'000;
constexpr int64_t kBlockDealRupees = 50'000'000;

// A digits-only number, or nullopt past `most`.
std::optional<int64_t> Number(std::string_view digits, int64_t most) {
  // The test comes before the multiplication, so n cannot pass `most` or overflow. With `most`
  // 32767, "32768" stops at its last digit, as 3276 > (32767 - 8) / 10 = 3275. Empty digits give
  // 0; callers must check for other characters first.
  int64_t n = 0;
  for (char c : digits) {
    if (n > (most - (c - '0')) / 10) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

size_t FastLeadingDigits(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

// The date's three parts, each checked for its leading digits.
std::string FastDateError(std::string_view date) {
  if (date.size() > 10) return "Invalid Date";
  std::vector<std::string_view> parts;
  size_t b = 0;
  // Running one step past the end closes the last part, which no '-' follows; testing the size
  // first keeps date[i] in range.
  for (size_t i = 0; i <= date.size(); ++i)
    if (i == date.size() || date[i] == '-') {
      if (i > b) parts.push_back(date.substr(b, i - b));
      b = i + 1;
    }
  // A missing part reads as empty and so has no leading digits: "2024-05" ends as "Invalid Day".
  const auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string_view{}; };
  if (FastLeadingDigits(part(0)) != 4 || part(0).size() < 4) return "Invalid Year";
  if (FastLeadingDigits(part(1)) != 2) return "Invalid Month";
  if (FastLeadingDigits(part(2)) != 2) return "Invalid Day";
  return {};
}

}  // namespace

std::vector<std::string_view> SplitFieldRuns(std::string_view line, char separator) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == separator) ++i;
    const size_t b = i;
    while (i < line.size() && line[i] != separator) ++i;
    // Trailing separators leave i equal to b, so no empty field is stored and callers may read a
    // field's first character. The views point into `line`, whose text must outlive them.
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

bool IsAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<int64_t> SixASevenValueFromText(std::string_view text) {
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  if (whole.empty() || !IsAllDigits(whole)) return std::nullopt;
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  fraction = fraction.substr(0, fraction.find('.'));  // a third part is ignored
  // Limiting the rupees to a hundredth of the maximum leaves room for the next steps:
  // 9,999,999,999,999,999 x 100 + 99 is exactly the maximum.
  const std::optional<int64_t> rupees = Number(whole, kMostFastValue / 100);
  if (!rupees) return std::nullopt;
  int64_t value = *rupees * 100;
  if (!fraction.empty()) {
    if (!IsAllDigits(fraction.substr(0, std::min<size_t>(2, fraction.size())))) return std::nullopt;
    // Further decimals are dropped, not rounded: "12.345" gives 1234. A bare "12." skips this step
    // and gives 1200.
    value += fraction.size() == 1 ? (fraction[0] - '0') * 10 : (fraction[0] - '0') * 10 + (fraction[1] - '0');
  }
  if (value < 1 || value > kMostFastValue) return std::nullopt;
  return value;
}

int64_t SixASevenWholeRupees(std::string_view text) {
  const std::string_view whole = text.substr(0, FastLeadingDigits(text));
  // A number past the cap becomes the cap, so it still counts as large; text without leading
  // digits gives 0.
  return Number(whole, kMostFastValue).value_or(kMostFastValue);
}

FastEntryResult ParseFastEntry6A7A(std::string_view line, char settlementType, const Scrip6A7ALookup& scrip,
                                   const BlockDealAsk& ask, SixASevenARecord& r) {
  FastEntryResult result;
  const auto fail = [&](std::string text, int beeps = 3) {
    result.error = std::move(text);
    result.beeps = beeps;
    return result;
  };
  r.quantity = 0;
  r.contractValue = 0;
  r.clientCode[0] = 0;
  // Characters past the 99th are cut before splitting, so a field that crosses the cut is
  // shortened.
  line = line.substr(0, 99);
  const std::vector<std::string_view> fields = SplitFieldRuns(line, ' ');
  if (fields.empty()) return fail("No Data Entered");
  const size_t count = fields.size();
  std::string_view valueText;
  bool valueSeen = false;
  size_t position = 0;
  for (size_t i = 0; i < count; ++i, ++position) {
    const std::string_view f = fields[i];
    switch (position) {
      case 0:
        if (!IsAllDigits(f)) return fail("Bank Code : Non-Numeric");
        r.counterpartyCode = int32_t(Number(f, INT32_MAX).value_or(INT32_MAX));
        break;
      case 1:
        if (f != "B" && f != "S") return fail("Invalid Buy/Sell Indicator");
        r.buySell = f[0];
        break;
      case 2: {
        if (!IsAllDigits(f)) return fail("Qty : Non-Numeric");
        // A number too long for this limit comes back empty and gets the same message as one above
        // kMostQuantity; only a real 0 gets the other one.
        const std::optional<int64_t> q = Number(f, INT64_MAX / 10);
        if (q && *q < 1) return fail("Qty should be greater than 0 ");
        if (!q || *q > kMostQuantity) return fail("Maximum Qty allowed is 999999999");
        r.quantity = int32_t(*q);
        break;
      }
      case 3: {
        if (!IsAllDigits(f)) return fail("Scrip Code : Non-Numeric");
        if (f.size() > 7) return fail("Scrip Code too long");
        // At most seven digits are left here, so Number has a value and the dereference holds.
        const int32_t code = int32_t(*Number(f, 9'999'999));
        const std::optional<Scrip6A7AFacts> facts = scrip ? scrip(code) : std::nullopt;
        if (!facts) return fail("Invalid Scrip Code");
        // A lot below 1 never divides: no quantity is its multiple.
        if (facts->marketLot < 1 || r.quantity % facts->marketLot != 0)
          return fail("Qty should be a multiple of market lot ");
        r.scripCode = code;
        break;
      }
      case 4:
        if (f.find_first_not_of("0123456789.") != std::string_view::npos) return fail("Value : Illegal Characters");
        if (f[0] == '.') return fail("Value : Invalid");
        // Only the characters are tested here. The text is kept for the block-deal test and
        // converted after the loop.
        valueText = f;
        valueSeen = true;
        break;
      case 5:
        if (std::string error = FastDateError(f); !error.empty()) return fail(error);
        SetField(r.contractDate, f);
        break;
      case 6:
        if (f != "B" && f != "H") return fail("Invalid Delivery Method Indicator");
        r.deliveryMethod = f[0];
        break;
      case 7:
        if (count == 11) {
          if (!IsAllDigits(f)) return fail("SettNo. : Non-Numeric");
          const int64_t n = Number(f, INT16_MAX).value_or(INT16_MAX);
          if (n < 1) return fail("SettNo. should be greater than 0 ");
          r.settlementNumber = int16_t(n);
          break;
        }
        // Without 11 fields the settlement number is taken as left out. The extra step makes a
        // ten-field line end at position 11 too.
        r.settlementNumber = 0;
        ++position;  // this field is the client id
        [[fallthrough]];
      case 8:
        if (f.size() > 11) return fail("ClientId should not be more than 11 characters");
        SetField(r.clientCode, f);
        break;
      case 9:
        if (f.size() > 25) return fail("Invalid Contract No");
        SetField(r.contractNumber, f);
        break;
      case 10: {
        const std::string text = "Invalid Type of Deal(1:Block Deal,0:Others)";
        if (f.size() != 1) return fail(text, 1);
        if (f != "0" && f != "1") return fail(text, 3);
        r.blockDeal = f == "1" ? 1 : 0;
        if (r.blockDeal == 1) {
          // Reaching either limit is enough: 100,000 shares at "50000000" pass. Paise do not
          // count, so "49999999.99" is still below the limit.
          const bool small = r.quantity < kBlockDealShares && SixASevenWholeRupees(valueText) < kBlockDealRupees;
          if (small) {
            if (ask) ask(BlockDealQuestion::kTooSmall);
            // The box has already told the user, so the status text stays empty and nothing beeps.
            return fail("", 0);
          }
          // Without a callback nobody can confirm, so the block deal is refused.
          if (!ask || !ask(BlockDealQuestion::kConfirm)) return fail("", 0);
        }
        break;
      }
      default:
        break;  // counted, not tested
    }
  }
  // This precedes the count test, so a line that ends before its value reports the value, not the
  // number of parameters.
  const std::optional<int64_t> value = valueSeen ? SixASevenValueFromText(valueText) : std::nullopt;
  if (!value) return fail("Value - Invalid ");
  r.contractValue = *value;
  // Both valid shapes, ten and eleven fields, end at 11; nine end at 10 and twelve at 13.
  if (position != 11) return fail("Invalid No Of Parameters");
  const std::optional<Scrip6A7AFacts> facts = scrip ? scrip(r.scripCode) : std::nullopt;
  if (facts && facts->group == "I") return fail("6A/7A process not allowed for I group");
  r.confirmationId = 0;
  r.transactionCode = settlementType;
  result.passed = true;
  return result;
}
