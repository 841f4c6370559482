// The run-time command admin-trade TRADER SEG CODE SIDE QTY PRICE: a trade of
// the trader at once, which its session and the member's administrators get.
#include "testing/exchange/narvplus/exchange_commands.h"

namespace testexchange {

// Checks the words in order and answers with the first bad one, so the engine is reached only when
// all six have parsed.
std::string ExchangeCommands::AdminTrade(const ControlWords& w) {
  int64_t trader = 0, scrip = 0, quantity = 0, price = 0;
  if (!ParseControlNumber(w[0], 1, 99999, trader)) return "error \"" + std::string(w[0]) + "\" is not a trader id";
  const std::optional<HostSegment> segment = ParseHostSegment(w[1]);
  if (!segment) return "error unknown segment \"" + std::string(w[1]) + "\" (EQ, DER or CUR)";
  if (!ParseControlNumber(w[2], 1, INT32_MAX, scrip)) return "error \"" + std::string(w[2]) + "\" is not a scrip code";
  if (w[3] != "B" && w[3] != "S") return "error \"" + std::string(w[3]) + "\" is not a side (B or S)";
  if (!ParseControlNumber(w[4], 1, INT32_MAX, quantity)) return "error \"" + std::string(w[4]) + "\" is not a quantity";
  // Price units in one rupee: four decimals for currency, two for the other segments.
  const int64_t unit = *segment == HostSegment::kCurrency ? 10000 : 100;
  // The INT32_MAX bound applies to the scaled price: 21474836.47 rupees at unit 100, 214748.3647
  // at 10000.
  if (!ParseControlPrice(w[5], unit, price) || price <= 0 || price > INT32_MAX) {
    return "error \"" + std::string(w[5]) + "\" is not a price (rupees, at most " + (unit == 100 ? "2" : "4") +
           " decimals)";
  }
  std::string answer, error;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    // The narrowing casts lose nothing, as trader and quantity were limited above to 99999 and
    // INT32_MAX.
    const std::optional<int64_t> number =
        engine.MakeTradeNow(*segment, static_cast<int32_t>(trader), scrip, w[3][0], static_cast<int32_t>(quantity),
                            price, error, effects);
    // Without a trade number, the reason the engine left in error becomes the reply.
    answer = number ? "ok trade " + std::to_string(*number) + " made" : "error " + error;
  });
  // The answer set in the callback counts only if Run reports that it ran.
  return ran ? answer : "error the host is not running";
}

}  // namespace testexchange
