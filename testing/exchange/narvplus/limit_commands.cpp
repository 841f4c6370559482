// The run-time commands of the host's limits: one segment's trader limits
// (limits TRADER SEG KEY=VALUE...) and the risk-reduction notice (rrm SEG).
#include <charconv>

#include "testing/exchange/narvplus/exchange_commands.h"

namespace testexchange {

namespace {

const char* const kNotRunning = "error the host is not running";
// The highest amount taken for limits given in lakhs, by segment or by group; quantities are
// bounded by INT32_MAX instead.
constexpr int64_t kMostLakhs = 1000000000;

// One KEY=VALUE word into the limits; an error text, or empty.
std::string TakeLimitWord(std::string_view word, HostEngine::TraderLimitValues& l) {
  // The first equals sign splits the word, so a later one belongs to the value and makes the
  // number fail.
  const size_t equals = word.find('=');
  if (equals == std::string_view::npos) return "\"" + std::string(word) + "\" is not KEY=VALUE";
  const std::string_view key = word.substr(0, equals), value = word.substr(equals + 1);
  if (key == "rights") {
    uint32_t rights = 0;
    const char* end = value.data() + value.size();
    // Base 16 without a prefix: "1F" gives 31, while "0x1F" stops at the x and is refused, as is a
    // value too large for 32 bits.
    const auto [at, failed] = std::from_chars(value.data(), end, rights, 16);
    if (value.empty() || failed != std::errc() || at != end) return "\"" + std::string(value) + "\" is not a hex word";
    l.rights = rights;
    return {};
  }
  int64_t number = 0;
  // The limits share the lower bound -1, meaning none; only the upper bound differs by kind of
  // key.
  auto take = [&](int64_t high) {
    return ParseControlNumber(value, -1, high, number);
  };
  // One parse serves four keys; the chain of conditions then picks the field, with order-value as
  // what remains.
  if (key == "gross-buy" || key == "gross-sell" || key == "net" || key == "order-value") {
    if (!take(kMostLakhs)) return "\"" + std::string(value) + "\" is not a limit (lakhs, -1 none)";
    (key == "gross-buy" ? l.grossBuy : key == "gross-sell" ? l.grossSell : key == "net" ? l.net : l.orderValue) = number;
    return {};
  }
  // The bound of INT32_MAX is what makes the narrowing to int32_t below lossless.
  if (key == "buy-qty" || key == "sell-qty" || key == "order-qty") {
    if (!take(INT32_MAX)) return "\"" + std::string(value) + "\" is not a quantity (-1 none)";
    (key == "buy-qty" ? l.buyQty : key == "sell-qty" ? l.sellQty : l.orderQty) = int32_t(number);
    return {};
  }
  return "unknown key \"" + std::string(key) + "\" (" + kSegmentLimitKeys + ")";
}

// Runs `change` on the host with the trader's user key: its answer, or the
// error of an unknown trader or a host that is not running.
template <class Host, class Change>
std::string ForTrader(Host& host, int64_t trader, Change change) {
  // Written by the work on the host and used only if that work ran; otherwise the caller gets
  // kNotRunning.
  std::string answer;
  const bool ran = host.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    std::string error;
    const int32_t key = engine.UserKeyOfTrader(int32_t(trader), error);
    // Key 0 stands for a trader the engine does not know; `change` is then not called and the
    // engine's own reason is passed on.
    answer = key == 0 ? "error " + error : change(engine, key, effects);
  });
  return ran ? answer : kNotRunning;
}

// Ends the replies with the right plural: "1 session told", but "0 sessions told".
std::string Told(int told) { return std::to_string(told) + " session" + (told == 1 ? "" : "s") + " told"; }

}  // namespace

// Takes the trader, the segment and then any number of KEY=VALUE words. With none of them the
// current limits are set again and reported.
std::string ExchangeCommands::SegmentLimits(const ControlWords& w) {
  int64_t trader = 0;
  if (!ParseControlNumber(w[0], 0, 99999, trader)) return "error \"" + std::string(w[0]) + "\" is not a trader id";
  const HostSegment segment = *ParseHostSegment(w[1]);
  return ForTrader(host_, trader, [&](HostEngine& engine, int32_t key, HostEngine::Effects& effects) -> std::string {
    // Keys not given keep the segment's values so far.
    HostEngine::TraderLimitValues limits = engine.SegmentLimitsOf(key, segment);
    // The words change a local copy, and a bad one returns before SetSegmentLimits, so the command
    // takes effect whole or not at all. If a key is repeated, the last value wins.
    for (size_t i = 2; i < w.size(); ++i)
      if (std::string bad = TakeLimitWord(w[i], limits); !bad.empty()) return "error " + bad;
    const int told = engine.SetSegmentLimits(key, segment, limits, effects);
    return "ok " + std::string(HostSegmentName(segment)) + " limits of trader " + std::to_string(trader) +
           ": gross buy " + std::to_string(limits.grossBuy) + " sell " + std::to_string(limits.grossSell) + " net " +
           std::to_string(limits.net) + " lakhs; " + Told(told);
  });
}

// Goes to the host directly rather than through ForTrader, because the notice is addressed to a
// segment and no trader key is needed.
std::string ExchangeCommands::RiskReduction(const ControlWords& w) {
  const std::optional<HostSegment> segment = ParseHostSegment(w[0]);
  if (!segment) return "error usage: rrm ORDER STATUS [QTY [PRICE]] | rrm SEG (EQ, DER or CUR)";
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const int told = engine.SendRiskReduction(*segment, effects);
    answer = "ok risk-reduction notice to " + std::to_string(told) + " " + HostSegmentName(*segment) + " session" +
             (told == 1 ? "" : "s");
  });
  return ran ? answer : kNotRunning;
}

// The words are checked before the host is asked, so a malformed command is reported as such even
// when the host is not running.
std::string ExchangeCommands::ScripLimit(const ControlWords& w) {
  int64_t trader = 0, code = 0, buy = 0, sell = 0;
  if (!ParseControlNumber(w[0], 0, 99999, trader)) return "error \"" + std::string(w[0]) + "\" is not a trader id";
  // With codes from 1 and limits from -1, both up to INT32_MAX, the casts to int32_t below cannot
  // lose anything.
  if (!ParseControlNumber(w[1], 1, INT32_MAX, code)) return "error \"" + std::string(w[1]) + "\" is not a scrip code";
  if (!ParseControlNumber(w[2], -1, INT32_MAX, buy) || !ParseControlNumber(w[3], -1, INT32_MAX, sell))
    return "error the buy and sell limits are quantities (-1 none)";
  return ForTrader(host_, trader, [&](HostEngine& engine, int32_t key, HostEngine::Effects& effects) {
    // The command names no segment. This starts as equity, is handed to SetScripLimit, and is read
    // for the reply only after that call.
    HostSegment segment = HostSegment::kEquity;
    const int told = engine.SetScripLimit(key, int32_t(code), int32_t(buy), int32_t(sell), segment, effects);
    return "ok " + std::string(HostSegmentName(segment)) + " scrip " + std::to_string(code) + " limits of trader " +
           std::to_string(trader) + ": buy " + std::to_string(buy) + " sell " + std::to_string(sell) + "; " + Told(told);
  });
}

// Works like ScripLimit, but the segment is given in the command and the amounts are lakhs, kept
// in 64 bits and capped at kMostLakhs.
std::string ExchangeCommands::GroupLimit(const ControlWords& w) {
  int64_t trader = 0, buy = 0, sell = 0;
  if (!ParseControlNumber(w[0], 0, 99999, trader)) return "error \"" + std::string(w[0]) + "\" is not a trader id";
  const std::optional<HostSegment> segment = ParseHostSegment(w[1]);
  if (!segment) return "error unknown segment \"" + std::string(w[1]) + "\" (EQ, DER or CUR)";
  // One character is accepted as well as two; only an empty or longer name is refused.
  if (w[2].empty() || w[2].size() > 2) return "error \"" + std::string(w[2]) + "\" is not a group (two characters)";
  if (!ParseControlNumber(w[3], -1, kMostLakhs, buy) || !ParseControlNumber(w[4], -1, kMostLakhs, sell))
    return "error the buy and sell limits are lakhs (-1 none)";
  return ForTrader(host_, trader, [&](HostEngine& engine, int32_t key, HostEngine::Effects& effects) {
    // The group name goes to the engine as typed, without padding or change of case.
    const int told = engine.SetGroupLimit(key, *segment, std::string(w[2]), buy, sell, effects);
    return "ok " + std::string(HostSegmentName(*segment)) + " group " + std::string(w[2]) + " limits of trader " +
           std::to_string(trader) + ": buy " + std::to_string(buy) + " sell " + std::to_string(sell) + " lakhs; " +
           Told(told);
  });
}

}  // namespace testexchange
