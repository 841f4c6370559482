/*
 * Turns five edited strings into one limit record, or returns the text and field of the check that
 * failed. Length and characters are checked before strtol reads a number, and the trader and scrip
 * code must also be known to the hooks in SwLineChecks. Both limits share CheckLimit, with their
 * own messages passed in as LimitTexts. Converted values wait in locals until the last check has
 * passed.
 */
#include "workstation/limits/batches/sw_record_edit.h"

#include <cstdlib>

#include "workstation/orders/validation/order_validation.h"

namespace {

bool RateRefused(std::string text) { return CheckRateText(text, 'E') != 0; }

// An empty string passes, so callers test for it separately.
bool Digits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

SwEditOutcome Fail(const char* text, SwRecordField field) { return {text, field}; }

// The texts of a limit's four checks: not a number, too long, below -1,
// refused as a rate.
struct LimitTexts {
  const char* nonNumeric;
  const char* tooLong;
  const char* belowNoLimit;
  const char* refused;
};
constexpr LimitTexts kBuyTexts{"Buy Limit Qty non numeric", "Buy Limit Qty improper", "Invalid Buy Qty",
                               "Invalid Buy Limit"};
constexpr LimitTexts kSellTexts{"Sell Limit Qty non numeric", "Invalid Sell Qty", "Invalid Sell Qty",
                                "Sell Limit Qty improper"};

// The failing check's text, or null with the value. The length is checked
// before the value is read, so a long text never wraps into a small number.
const char* CheckLimit(const std::string& text, const LimitTexts& texts, long& value) {
  if (text.empty() || text.find_first_not_of("-1234567890") != std::string::npos) return texts.nonNumeric;
  // Nine characters give at most 999999999, which fits the record's int32_t fields.
  if (text.size() > 9) return texts.tooLong;
  value = std::strtol(text.c_str(), nullptr, 10);
  // -1 itself passes as the no-limit value; -5 is refused here.
  if (value < -1) return texts.belowNoLimit;
  if (RateRefused(text)) return texts.refused;
  return nullptr;
}

}  // namespace

SwEditOutcome ModifyBatchRecord(const SwRecordForm& f, const SwLineChecks& checks, BatchLimitRecord& record) {
  using F = SwRecordField;
  if (f.action != "A" && f.action != "U" && f.action != "D") return Fail("A/U/D flag not proper", F::kAction);

  if (f.trader.size() > 9) return Fail("Trader Id improper", F::kTrader);
  if (!Digits(f.trader)) return Fail("TraderId non numeric", F::kTrader);
  if (f.trader.empty()) return Fail("Invalid TraderId ", F::kTrader);
  const long trader = std::strtol(f.trader.c_str(), nullptr, 10);
  // Catches zeros of any length, such as "000", which pass the digit test.
  if (trader == 0) return Fail(" TraderId  '0' Invalid", F::kTrader);
  // An unset hook counts as a refusal, so without knownTrader no trader is accepted.
  if (!(checks.knownTrader && checks.knownTrader(int32_t(trader)))) return Fail("Invalid Trader Id", F::kTrader);

  if (f.scripCode.size() > 9) return Fail("Invalid Scrip Code", F::kScripCode);
  if (!Digits(f.scripCode)) return Fail("ScripCode non numeric", F::kScripCode);
  const long scrip = std::strtol(f.scripCode.c_str(), nullptr, 10);
  if (f.scripCode.empty() || !(checks.knownScrip && checks.knownScrip(int32_t(scrip))))
    return Fail("Invalid Scrip Code", F::kScripCode);

  long buy = 0, sell = 0;
  if (const char* text = CheckLimit(f.buyLimit, kBuyTexts, buy)) return Fail(text, F::kBuyLimit);
  if (const char* text = CheckLimit(f.sellLimit, kSellTexts, sell)) return Fail(text, F::kSellLimit);

  // The first check left exactly one letter in the action. Fields of the record other than these
  // five keep their values.
  record.action = f.action[0];
  record.trader = int32_t(trader);
  record.scripCode = int32_t(scrip);
  record.buyLimit = buy < 0 ? -1 : int32_t(buy);
  record.sellLimit = sell < 0 ? -1 : int32_t(sell);
  return {};
}
