// The administrators' online feed of the host: every trade of a member's
// trader also goes to the member's administrators logged on to the segment,
// and a trade can be made for a trader at once (the admin-trade command).
#include "testing/exchange/narvplus/host_engine.h"

namespace testexchange {

HostMessageValues HostEngine::AdminTradeMessage(HostSegment segment, const Trade& trade, int64_t sequence,
                                                 bool download) const {
  HostMessageValues message = TradeMessage(segment, trade, sequence, download);
  message.fields.Set("TradeID", static_cast<int32_t>(trade.owner));
  return message;
}

void HostEngine::SendToAdministrators(HostSegment segment, const Trade& trade, int64_t sequence, Effects& effects) {
  const int32_t owner = static_cast<int32_t>(trade.owner);
  const int32_t member = owner / 100000;
  for (const auto& [connection, session] : sessions_) {
    if (session.segment != segment || !session.loggedOn || session.userKey == owner) continue;
    if (session.userKey / 100000 != member) continue;
    const HostUser* user = FindUser(session.userKey);
    if (!user || !user->administrator) continue;
    Send(connection, AdminTradeMessage(segment, trade, sequence, false), effects);
  }
}

std::optional<int64_t> HostEngine::MakeTradeNow(HostSegment segment, int32_t trader, int64_t instrument, char side,
                                                int32_t quantity, int64_t price, std::string& error,
                                                Effects& effects) {
  const std::optional<int64_t> number =
      SeedTrade(segment, trader, instrument, side, quantity, price, "CL01", "A1", error);
  if (!number) return std::nullopt;
  const std::vector<Trade>& trades = trades_[Index(segment)];
  const Trade& trade = trades.back();
  const int64_t sequence = static_cast<int64_t>(trades.size());
  SendToAdministrators(segment, trade, sequence, effects);
  if (const std::optional<uint64_t> connection = SessionOf(segment, static_cast<int32_t>(trade.owner)))
    Send(*connection, TradeMessage(segment, trade, sequence, false), effects);
  return number;
}

}  // namespace testexchange
