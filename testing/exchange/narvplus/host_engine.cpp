/*
 * Plays an exchange host in memory: it decodes each message a link sends, picks the answer by
 * template id, and queues what is to be sent or closed in Effects rather than touching a socket.
 * Sessions are keyed by connection number and must be registered before their messages, and apart
 * from heartbeats a trading link has to log on first. An order gets its id and facts from the
 * segment's table, then either waits in the shared list of held orders or enters the segment's
 * book. Trades from the book are appended to the segment's trade list, sent to their owners and
 * administrators, and may set off waiting stop-loss orders, which can trade in turn. Timed
 * releases and delayed answers move only when Tick is called, and NextDue tells when that is.
 */
#include "testing/exchange/narvplus/host_engine.h"

#include <algorithm>

#include "common/exchange_clock.h"
#include "platform/kernel/diagnostics.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/narvplus/order_journal.h"

namespace testexchange {

namespace {

// Host prices are the workstation's units times this (ten-thousandths of a
// rupee are already the currency segment's units, so it scales by less).
int64_t PriceScale(HostSegment segment) { return segment == HostSegment::kCurrency ? 10000 : 1000000; }

// Three values at the ends of the 64-bit range count as "no price given". Zero is not among them,
// so callers that must not take zero or a negative number test for that themselves.
bool NoPrice(int64_t hostPrice) {
  return hostPrice == INT64_MIN || hostPrice == INT64_MIN + 1 || hostPrice == INT64_MAX;
}

// The host's side codes: 1 buy, 2 sell.
int SideCode(char side) { return side == 'S' ? 2 : 1; }
// Any code but 2 reads as a buy, just as SideCode turns any letter but S into 1.
char SideLetter(int64_t code) { return code == 2 ? 'S' : 'B'; }

// An order not in the book (held), as its answers and downloads show it: all of it open.
RestingOrder Waiting(const NewOrder& order) {
  RestingOrder shown;
  shown.orderId = order.orderId;
  shown.instrument = order.instrument;
  shown.side = order.side;
  shown.price = order.price;
  shown.quantity = shown.original = order.quantity;
  return shown;
}

// Order types as the requests carry them: 5 market, 2 limit, 3 and 4 stop-loss.
constexpr int kOrdTypeMarket = 5;
constexpr int kOrdTypeLimit = 2;
constexpr int kOrdTypeStopLimit = 3;
constexpr int kOrdTypeStopMarket = 4;

// The code below splits the key by 100000 again: 100100200 is member 1001, trader 200. Trader ids
// must therefore stay below 100000, or they would run into the member's digits.
int32_t UserKey(int32_t member, int32_t trader) { return HostUserKey(member, trader); }

// The client type of the order's account text, as the trade gives it back.
int64_t ClientTypeCode(const std::string& account) {
  if (account == "A1") return 30;
  if (account == "G1") return 40;
  if (account == "M1") return 90;
  return 20;  // "P1" and anything else: a client's own
}

// Order ids the host gives: far from the counterparty's, one range per segment.
constexpr int64_t kFirstOrderId[kHostSegmentCount] = {1100000000000, 1200000000000, 1300000000000};

}  // namespace

// The last value of a row marks an administrator. Trader 200 is the one here: it is sent the
// trades of the other traders of member 1001 and downloads the whole member's trades.
std::vector<HostUser> SampleUsers() {
  return {{1001, 101, "Kdp@2026", false},
          {1001, 200, "Kdp@2026", true},
          {1001, 150, "Kdp@2026", false},
          {1001, 155, "Kdp@2026", false},
          {1001, 102, "Kdp@2026", false},   // without the lending right (the older host keeps its rights)
          {1001, 0, "Kdp@2026", false},     // user category 5: the member's deliveries view
          {1001, 160, "Kdp@2026", false}};  // user category 10: the clearing house's SD/EP trades
}

// Each segment gets its own book, all with the same liquidity settings, and its own table of order
// facts.
HostEngine::HostEngine(HostEngineSettings settings) : settings_(std::move(settings)) {
  for (OrderBook& book : books_) book = OrderBook(settings_.liquidity);
  for (int i = 0; i < kHostSegmentCount; ++i) {
    // The start values keep the segments' order ids apart, which lets SegmentOfOrder find the
    // segment from an order id alone.
    orders_[static_cast<size_t>(i)] = OrderFactsTable<OrderFacts>(kFirstOrderId[i]);
  }
  // Read once here, so a later change of the environment does not shift the times of a running
  // host.
  utcOffsetSeconds_ = ExchangeClockSettingsFromEnvironment().utcOffsetSeconds;
}

// Announces a download block: endSeq is the sequence number of the last page in it, total what the
// stream holds, pages how many messages follow. It has to be queued before its pages, because
// messages leave in the order they are queued.
HostMessageValues HostEngine::DownloadHeader(int32_t context, int64_t endSeq, int64_t total, int64_t pages) const {
  HostMessageValues header;
  header.templateId = 10009;
  header.fields.Set("MsgSeqNum", context);
  header.fields.Set("SendingTime", NowNs());
  header.fields.Set("ApplEndSeqNum", endSeq);
  header.fields.Set("ApplTotalMessageCount", total);
  header.fields.Set("ApplPageCount", pages);
  return header;
}

// The settings' clock runs in exchange time, so the offset is taken out to get the UTC nanoseconds
// the messages carry. Throttling, holds and delays use platform::Now() instead and do not follow
// this clock.
int64_t HostEngine::NowNs() const {
  const auto utc = UtcFromExchangeTime(settings_.clock(), utcOffsetSeconds_);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(utc.time_since_epoch()).count();
}

// Has to come before the connection's first message, since Message ignores a connection without a
// session. The gateway flag decides for the whole life of the link whether AnswerGateway or Answer
// takes its messages.
void HostEngine::Connected(uint64_t connection, HostSegment segment, bool connectionGateway) {
  Session& s = sessions_[connection];
  s.segment = segment;
  s.connectionGateway = connectionGateway;
  ++counters_[Index(segment)].connections;
}

// Only the session goes. The user's resting orders, held orders and trades stay, and what trades
// in the meantime is found by the trade download after the next log-on.
void HostEngine::Disconnected(uint64_t connection) { sessions_.erase(connection); }

void HostEngine::Malformed(uint64_t connection) {
  auto it = sessions_.find(connection);
  if (it != sessions_.end()) ++counters_[Index(it->second.segment)].malformed;
}

// Queues one message, in the order of the calls, so the sequence of Send calls in a method is the
// sequence the gateway sees. A message that cannot be encoded is reported and left out, and the
// caller is not told.
void HostEngine::Send(uint64_t connection, const HostMessageValues& values, Effects& effects) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!HostMessageCodec::Encode(values, bytes, error)) {
    // A reply the host cannot lay out is a fault of the host itself.
    platform::Diagnostic("kdp-exchange: cannot encode %u: %s", values.templateId, error.c_str());
    return;
  }
  effects.send.push_back({connection, std::move(bytes)});
}

// The reject carries the request's sequence number back so that the sender can match the two.
// VarTextLen is the length after the cut to 256 bytes, never that of the longer text.
void HostEngine::SendError(uint64_t connection, int32_t context, int32_t code, const std::string& text,
                           Effects& effects) {
  HostMessageValues reject;
  reject.templateId = 10010;
  const std::string cut = text.substr(0, 256);
  reject.fields.Set("MsgSeqNum", context);
  reject.fields.Set("SendingTime", NowNs());
  reject.fields.Set("SessionRejectReason", code);
  reject.fields.Set("VarTextLen", static_cast<int64_t>(cut.size()));
  reject.fields.SetText("VarText", cut);
  Send(connection, reject, effects);
}

// The steps have a fixed order: count, scripted drop, decode, then answer. A drop comes before
// decoding, so it works for messages this host cannot read as well, and the dropped message gets
// no answer.
void HostEngine::Message(uint64_t connection, const std::vector<uint8_t>& message, Effects& effects) {
  auto it = sessions_.find(connection);
  if (it == sessions_.end()) return;
  Session& session = it->second;
  HostCounters& counters = counters_[Index(session.segment)];
  ++counters.messages;
  ++session.messages;
  const SegmentScript& script = script_.Of(session.segment);
  // The template id is read from the raw bytes, before decoding. A message too short to have one
  // gives 0, which the test of dropOn against 0 below keeps from matching.
  const uint16_t id = message.size() >= 6 ? protocol::LoadLe16(message.data() + 4) : 0;
  // The session's count already includes this message: with dropAfter 3 the third message closes
  // the link and the first two are answered.
  if ((script.dropOn != 0 && id == script.dropOn) || (script.dropAfter > 0 && session.messages >= script.dropAfter)) {
    ++counters.drops;
    effects.close.push_back(connection);
    return;
  }
  HostMessageValues in;
  std::string error;
  if (!HostMessageCodec::Decode(message, in, error)) {
    ++counters.malformed;
    // Decoding failed, so the sequence number is taken from its fixed place in the header to let
    // the reject still name its request. It is 0 when the message ends before byte 20.
    const int32_t context = message.size() >= 20 ? static_cast<int32_t>(protocol::LoadLe32(message.data() + 16)) : 0;
    SendError(connection, context, kErrorInvalidMessage, "Invalid message: " + error, effects);
    return;
  }
  if (session.connectionGateway) {
    AnswerGateway(connection, session, in, effects);
  } else {
    Answer(connection, session, in, effects);
  }
}

// A connection-gateway link takes heartbeats and connection requests and rejects the rest. It
// never gets as far as a log-on, so its session does not count as logged on anywhere below.
void HostEngine::AnswerGateway(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  if (in.templateId == 10011) {
    ++counters_[Index(session.segment)].heartbeats;
    return;
  }
  if (in.templateId != 10020) {
    SendError(connection, context, kErrorNotLoggedOn, "Connection gateway takes connection requests only", effects);
    return;
  }
  ++counters_[Index(session.segment)].gatewayRequests;
  HostMessageValues reply;
  reply.templateId = 10021;
  reply.fields.Set("MsgSeqNum", context);
  reply.fields.Set("SendingTime", NowNs());
  // Primary and secondary get the same address and port, so whichever the gateway picks, it
  // reaches the same host for its segment.
  reply.fields.Set("GatewayID", settings_.actualHostAddress);
  reply.fields.Set("GatewaySubID", settings_.actualHostPorts[Index(session.segment)]);
  reply.fields.Set("SecondaryGatewayID", settings_.actualHostAddress);
  reply.fields.Set("SecondaryGatewaySubID", settings_.actualHostPorts[Index(session.segment)]);
  reply.fields.Set("SessionMode", settings_.sessionMode);
  reply.fields.Set("TradSesMode", 1);
  Send(connection, reply, effects);
}

// Heartbeats and the log-on are handled before the check of loggedOn, as they must work without
// it. Every case of the switch may rely on session.userKey naming a logged-on user.
void HostEngine::Answer(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  HostCounters& counters = counters_[Index(session.segment)];
  if (in.templateId == 10011) {
    ++counters.heartbeats;
    return;
  }
  if (in.templateId == 10000) {
    Logon(connection, session, in, effects);
    return;
  }
  if (!session.loggedOn) {
    SendError(connection, context, kErrorNotLoggedOn, "User not logged on", effects);
    return;
  }
  // The header that simple replies share: the request's sequence number and the current time.
  auto plain = [&](uint16_t templateId) {
    HostMessageValues reply;
    reply.templateId = templateId;
    reply.fields.Set("MsgSeqNum", context);
    reply.fields.Set("SendingTime", NowNs());
    return reply;
  };
  switch (in.templateId) {
    case 10018: {
      HostMessageValues reply = plain(10019);
      reply.fields.Set("LastLoginTime", NowNs());
      reply.fields.Set("DaysLeftInPwdPeriod", 30);
      Send(connection, reply, effects);
      return;
    }
    case 10025: {
      HostMessageValues reply = plain(10005);
      reply.fields.Set("ApplSubID", in.fields.Number("RefApplID"));
      Send(connection, reply, effects);
      return;
    }
    // The link stays open and can log on again. Only loggedOn is cleared; userKey stays, so a hold
    // on this user's links still applies to the link (LinkHeld).
    case 10002:
      Send(connection, plain(10003), effects);
      session.loggedOn = false;
      return;
    case 10035:
      SessionList(connection, session, in, effects);
      return;
    case 10044:
      PasswordChange(connection, session, in, effects);
      return;
    case 10008:
      Download(connection, session, in, effects);
      return;
    case 10999:
      OrderDownload(connection, session, in, effects);
      return;
    case 10046:
      MarketPicture(connection, session, in, effects);
      return;
    // Each kind of order request comes in two templates: 10100 and 10113 add, 10106 and 10114
    // modify, 10109 and 10123 cancel. A template added to this list without a test below would be
    // treated as a cancellation.
    case 10100:
    case 10113:
    case 10106:
    case 10114:
    case 10109:
    case 10123: {
      // Effects may already hold messages from earlier work, so the place where this request's
      // messages begin is noted before it is handled. JournalOrder searches for the answer from
      // there on.
      const size_t answered = effects.send.size();
      if (in.templateId == 10100 || in.templateId == 10113) OrderAdd(connection, session, in, effects);
      else if (in.templateId == 10106 || in.templateId == 10114) OrderModify(connection, session, in, effects);
      else OrderCancel(connection, session, in, effects);
      JournalOrder(connection, session, in, effects, answered);
      return;
    }
    default:
      SendError(connection, context, kErrorInvalidMessage, "Message " + std::to_string(in.templateId) + " not supported",
                effects);
      return;
  }
}

// Reads the answer back from the queued bytes, so the order methods need not know of the journal.
// It must run after the request has been handled and before the queue is emptied.
void HostEngine::JournalOrder(uint64_t connection, const Session& session, const HostMessageValues& in,
                              const Effects& effects, size_t firstAnswer) const {
  if (!settings_.journal) return;
  // The first message for this connection since the request: its answer.
  std::optional<HostMessageValues> answer;
  // Messages for other connections are passed over, as a request can also cause trades to be sent
  // to counterparties and administrators. The first message for this connection that decodes ends
  // the search.
  for (size_t i = firstAnswer; i < effects.send.size() && !answer; ++i) {
    if (effects.send[i].connection != connection) continue;
    HostMessageValues decoded;
    std::string error;
    if (HostMessageCodec::DecodeNamed(effects.send[i].message, kOrderJournalAnswerFields, decoded, error)) {
      answer = std::move(decoded);
    }
  }
  // Without an answer the line is still written, with a null pointer in its place. The price scale
  // goes along because prices in the messages are in host units.
  settings_.journal(OrderJournalLine(HostSegmentName(session.segment), in, answer ? &*answer : nullptr,
                                     PriceScale(session.segment)));
}

// A plain search through the configured users, null for an unknown key. The pointer leads into
// settings_.users and holds only while that list does not grow or shrink.
const HostUser* HostEngine::FindUser(int32_t key) const {
  for (const HostUser& u : settings_.users) {
    if (UserKey(u.member, u.trader) == key) return &u;
  }
  return nullptr;
}

// A scripted refusal comes first and applies whatever the password is. After it the user must be
// in the settings' list, even when a trader store checks the password.
void HostEngine::Logon(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  HostCounters& counters = counters_[Index(session.segment)];
  const SegmentScript& script = script_.Of(session.segment);
  if (script.refuseLogon) {
    ++counters.refusedLogons;
    SendError(connection, context, script.refuseLogon->code, script.refuseLogon->text, effects);
    return;
  }
  const int32_t key = static_cast<int32_t>(in.fields.Number("PartyIDSessionID"));
  const HostUser* user = FindUser(key);
  // Without a trader store the check counts as accepted, so the suspended case below cannot arise
  // and the password in the settings decides.
  const LogonCheck check = settings_.traders
                               ? settings_.traders->CheckLogon(key / 100000, key % 100000, in.fields.Text("Password"))
                               : LogonCheck::kAccepted;
  // With a store its verdict alone counts, and an expired password still logs on. Without one the
  // password must equal the user's own in the settings.
  const bool known = settings_.traders ? check == LogonCheck::kAccepted || check == LogonCheck::kExpired
                                       : user && user->password == in.fields.Text("Password");
  // The suspended text goes only to a user the settings know; an unknown key falls through to the
  // general refusal below.
  if (user && check == LogonCheck::kSuspended) {
    ++counters.refusedLogons;
    SendError(connection, context, kErrorInvalidUser, kSuspendedText, effects);
    return;
  }
  if (!user || !known) {
    ++counters.refusedLogons;
    SendError(connection, context, kErrorInvalidUser, "Invalid User ID or Password", effects);
    return;
  }
  // From here SessionOf finds this link for the user, so trades and order events start to arrive
  // on it.
  session.loggedOn = true;
  session.userKey = key;
  ++counters.logons;
  HostMessageValues reply;
  reply.templateId = 10001;
  reply.fields.Set("MsgSeqNum", context);
  reply.fields.Set("SendingTime", NowNs());
  reply.fields.Set("HeartBtInt", 30000);
  reply.fields.Set("SessionInstanceID", 1);
  // The script's throttle replaces the configured rate in the reply, so what is announced matches
  // what Throttled enforces. The configured rate is announced only; without a script no order is
  // throttled. A count of 10 gives a disconnect limit of 100.
  const int32_t rate = script.throttleCount > 0 ? script.throttleCount : settings_.orderRate;
  reply.fields.Set("ThrottleNoMsgs", rate);
  reply.fields.Set("ThrottleDisconnectLimit", rate * 10);
  reply.fields.Set("TradSesMode", 1);
  reply.fields.Set("SessionMode", settings_.sessionMode);
  reply.fields.Set("LastLoginTime", NowNs());
  reply.fields.Set("LastLoginIP", static_cast<int64_t>(settings_.actualHostAddress));
  Send(connection, reply, effects);
}

void HostEngine::SessionList(uint64_t connection, Session&, const HostMessageValues& in, Effects& effects) {
  HostMessageValues reply;
  reply.templateId = 10036;
  reply.fields.Set("MsgSeqNum", in.fields.Number("MsgSeqNum"));
  reply.fields.Set("SendingTime", NowNs());
  // One trading session per segment: the one every trade of the day is in.
  HostFieldValues entry;
  // Download answers for session numbers up to 1 and treats higher ones as past the end, so a
  // second session listed here would need a change there too.
  entry.Set("SessionID", 1);
  entry.Set("SessionSubMode", 1);
  reply.records.push_back(entry);
  Send(connection, reply, effects);
}

// Works in one of two ways: with a trader store the store changes the password and words any
// error, otherwise the password in settings_.users is checked and replaced here. Both ways answer
// 10045 on success.
void HostEngine::PasswordChange(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  const std::string oldPassword = in.fields.Text("Password");
  const std::string newPassword = in.fields.Text("NewPassword");
  // The user whose password changes is the first one given of the target name, the user name and
  // the session's own user; 0 means not given.
  int32_t target = static_cast<int32_t>(in.fields.Number("TargetUsername"));
  if (target == 0) target = static_cast<int32_t>(in.fields.Number("Username"));
  if (target == 0) target = session.userKey;
  HostUser* user = nullptr;
  for (HostUser& u : settings_.users) {
    if (UserKey(u.member, u.trader) == target) user = &u;
  }
  // A reset carries the agreed old-password word instead of the user's own.
  const bool reset = oldPassword == settings_.resetWord;
  // A target that is not in the settings does not enter this branch, even with a store. It ends in
  // the refusal below that covers unknown users.
  if (settings_.traders && user) {
    std::string error;
    const bool done = reset ? settings_.traders->ResetPassword(session.userKey / 100000, session.userKey % 100000,
                                                               user->trader, newPassword, error) &&
                                  user->member == session.userKey / 100000
                            : settings_.traders->ChangePassword(user->member, user->trader, oldPassword, newPassword, error);
    if (!done) {
      SendError(connection, context, kErrorInvalidUser, error, effects);
      return;
    }
    HostMessageValues reply;
    reply.templateId = 10045;
    reply.fields.Set("MsgSeqNum", context);
    reply.fields.Set("SendingTime", NowNs());
    Send(connection, reply, effects);
    return;
  }
  if (!user || (!reset && oldPassword != user->password)) {
    SendError(connection, context, kErrorInvalidUser, "Invalid old password", effects);
    return;
  }
  // These two rules apply only where the host keeps the password itself; with a store, its own
  // answer decides.
  if (newPassword.empty() || newPassword == user->password) {
    SendError(connection, context, kErrorInvalidUser, "New password not acceptable", effects);
    return;
  }
  user->password = newPassword;
  HostMessageValues reply;
  reply.templateId = 10045;
  reply.fields.Set("MsgSeqNum", context);
  reply.fields.Set("SendingTime", NowNs());
  Send(connection, reply, effects);
}

// Puts an order into the book as if the user had entered it earlier, without a session or an
// answer. The price is in the workstation's units, not the host's, and is not scaled here.
std::optional<int64_t> HostEngine::PlaceResting(HostSegment segment, int32_t member, int32_t trader,
                                                int64_t instrument, char side, int32_t quantity, int64_t price,
                                                const std::string& client, std::string& error,
                                                const std::string& account) {
  if (!KnowsUser(member, trader)) {
    error = "the host knows no user " + std::to_string(member) + "/" + std::to_string(trader);
    return std::nullopt;
  }
  // All checks come before the first change, so a refused call leaves no facts, no id and no order
  // behind.
  if (instrument <= 0 || quantity <= 0 || price <= 0 || (side != 'B' && side != 'S')) {
    error = "an order needs a scrip, a side, a quantity and a price";
    return std::nullopt;
  }
  OrderFacts facts;
  facts.owner = static_cast<uint64_t>(member) * 100000 + static_cast<uint64_t>(trader);
  facts.ordType = kOrdTypeLimit;
  facts.displayQty = quantity;
  facts.clientId = client.substr(0, 12);
  facts.account = account;
  NewOrder order;
  // The facts table gives out the id, so the facts must be added before the order can go to the
  // book. Every later message about the order looks its facts up by this id.
  order.orderId = orders_[Index(segment)].Add(facts);
  order.instrument = instrument;
  order.side = side;
  order.quantity = quantity;
  order.owner = facts.owner;
  // Rests as it is: a market order whose whole quantity rests at the price.
  order.price = 0;
  // This is the form OrderAdd uses for the rest of a market order: price 0, a price to rest at,
  // and how much trades on entry. With 0 traded, nothing is matched first.
  order.restPrice = price;
  order.traded = 0;
  orderIds_[Index(segment)].push_back(order.orderId);
  books_[Index(segment)].Add(order);
  return order.orderId;
}

// Records a trade without an order ever being in the book. Facts are added all the same, since
// TradeMessage looks them up by order id. Nothing is sent from here: the trade waits for a
// download, or MakeTradeNow sends it, relying on it being the last in the list.
std::optional<int64_t> HostEngine::SeedTrade(HostSegment segment, int32_t trader, int64_t instrument, char side,
                                             int32_t quantity, int64_t price, const std::string& client,
                                             const std::string& account, std::string& error) {
  const HostUser* user = nullptr;
  for (const HostUser& u : settings_.users) {
    if (u.trader != trader) continue;
    // The search goes by trader id alone, across members. It runs through the whole list so that
    // an id used by two members is refused rather than given to the first of them.
    if (user) {
      error = "more than one user has trader id " + std::to_string(trader);
      return std::nullopt;
    }
    user = &u;
  }
  if (!user) {
    error = "the host knows no trader " + std::to_string(trader);
    return std::nullopt;
  }
  if (instrument <= 0 || quantity <= 0 || price <= 0 || (side != 'B' && side != 'S')) {
    error = "a trade needs a scrip, a side, a quantity and a price";
    return std::nullopt;
  }
  OrderFacts facts;
  facts.owner = static_cast<uint64_t>(UserKey(user->member, user->trader));
  facts.ordType = kOrdTypeLimit;
  facts.displayQty = quantity;
  facts.clientId = client.substr(0, 12);
  facts.account = account;
  const int64_t orderId = orders_[Index(segment)].Add(facts);
  orderIds_[Index(segment)].push_back(orderId);
  Trade trade;
  trade.orderId = orderId;
  trade.owner = facts.owner;
  trade.side.orderId = orderId;
  trade.side.instrument = instrument;
  trade.side.side = side;
  trade.side.price = price;
  // The order is shown as done: nothing open, the whole quantity filled, so the trade message
  // gives LeavesQty 0 and CumQty equal to the trade.
  trade.side.quantity = 0;
  trade.side.filled = quantity;
  trade.side.original = quantity;
  trade.side.owner = facts.owner;
  // Taken from the book's own counter, so a seeded trade and a matched one in the same segment do
  // not share a number.
  trade.execution.tradeNumber = books_[Index(segment)].TakeTradeNumber();
  trade.execution.instrument = instrument;
  trade.execution.price = price;
  trade.execution.quantity = quantity;
  trade.timeNs = NowNs();
  trades_[Index(segment)].push_back(trade);
  return trade.execution.tradeNumber;
}

// True means the request has been answered with the scripted error and the caller must stop. Each
// call can use up one refusal, so it may be made only once per request.
bool HostEngine::RefusedByScript(HostSegment segment, OrderRequestKind kind, uint64_t connection, int32_t context,
                                 Effects& effects) {
  OrderRefusal& refusal = script_.Of(segment).RefusalOf(kind);
  // A count of 0 means no refusals. A positive one runs down to 0, and a negative one is never
  // lowered, so it refuses until the script changes.
  if (refusal.count == 0) return false;
  if (refusal.count > 0) --refusal.count;
  ++counters_[Index(segment)].refusedOrders;
  SendError(connection, context, refusal.code, refusal.text, effects);
  return true;
}

// The price at which the rest of a market order comes to rest: the reference moved by the
// percentage, up for a buy and down for a sell. With reference 10003, tick 5 and 2.50 % the move
// is 250; a buy gives 10253, rounded down to 10250, and a sell 9753, rounded up to 9755. Without a
// usable reference there is no price.
std::optional<int64_t> HostEngine::ProtectionPrice(HostSegment segment, int64_t instrument, char side,
                                                   int64_t protection) const {
  const OrderBook& book = books_[Index(segment)];
  const std::optional<int64_t> reference = book.Reference(instrument);
  if (!reference || *reference <= 0) return std::nullopt;
  // A tick of 0 would make the rounding below divide by zero, so it counts as 1.
  const int64_t tick = std::max<int64_t>(book.TickOf(instrument), 1);
  // Percent x 10^8, as the gateway sends it (2.50 % is 250000000).
  constexpr int64_t kWhole = int64_t{100} * 100000000;
  // The percentage is limited to 0 to 100 %. The product needs 128 bits: at 100 % a reference
  // above about 922 million would already overflow 64 bits before the division.
  const int64_t move = static_cast<int64_t>(static_cast<__int128>(*reference) *
                                            std::clamp<int64_t>(protection, 0, kWhole) / kWhole);
  int64_t price = side == 'S' ? *reference - move : *reference + move;
  // On the tick, towards the reference.
  price = side == 'S' ? (price + tick - 1) / tick * tick : price / tick * tick;
  // A sell protected by 100 % comes out at 0, which would mean a market order to the book, so no
  // price is given instead.
  return price > 0 ? std::optional<int64_t>(price) : std::nullopt;
}

// A sliding window shared by all links of the segment, filled by adds and modifications. With a
// count of 2 and 1000 ms, orders at 0 and 400 ms pass, one at 900 is refused, and one at 1000
// passes because the first has just left the window. Each passing call takes a place, so it may be
// asked only once per request.
bool HostEngine::Throttled(HostSegment segment) {
  const SegmentScript& script = script_.Of(segment);
  if (script.throttleCount <= 0) return false;
  std::deque<platform::TimePoint>& window = throttleWindow_[Index(segment)];
  const platform::TimePoint now = platform::Now();
  const auto length = std::chrono::milliseconds(script.throttleWindowMs);
  while (!window.empty() && now - window.front() >= length) window.pop_front();
  // A refused order is not entered in the window, so refusals do not prolong the throttling.
  if (static_cast<int32_t>(window.size()) >= script.throttleCount) return true;
  window.push_back(now);
  return false;
}

// The fields of an order reply (OrderReply), and which of them the layout of
// each reply carries: the short forms leave some out, so each layout is
// asked once rather than at every reply.
namespace reply_fields {
namespace {

// The values index the name table below and the value array in OrderReply. A new field goes before
// kNumberCount, at the same place in the names, and needs its value set in OrderReply.
enum Number : uint8_t {
  kMsgSeqNum, kRequestTime, kTrdRegTSTimeIn, kTrdRegTSTimeOut, kResponseIn, kTrdRegTSEntryTime, kOrderID,
  kClOrdID, kSecurityID, kPrice, kLeavesQty, kCumQty, kOrderQty, kDisplayQty, kMessageTag, kTransactionStatus,
  kSide, kOrdType, kTimeInForce, kNumberCount
};
// Must stand in the order of the enum above; a name out of place would put one field's value under
// another's name without any error.
constexpr std::string_view kNumberNames[kNumberCount] = {
    "MsgSeqNum", "RequestTime", "TrdRegTSTimeIn", "TrdRegTSTimeOut", "ResponseIn", "TrdRegTSEntryTime", "OrderID",
    "ClOrdID", "SecurityID", "Price", "LeavesQty", "CumQty", "OrderQty", "DisplayQty", "MessageTag",
    "TransactionStatus", "Side", "OrdType", "TimeInForce"};
enum Text : uint8_t { kOrdStatus, kExecType, kTextCount };
// In the order of the Text enum, for the same reason as the numbers.
constexpr std::string_view kTextNames[kTextCount] = {"OrdStatus", "ExecType"};

struct Shape {
  uint16_t templateId = 0;
  // The reply's fields the layout has with their type, in the layout's order.
  std::vector<Number> numbers;
  std::vector<Text> texts;
};

// Walks the layout and keeps those of its fields that an order reply has a value for. Layout
// fields that are not in the name tables are left to the caller, as ModifyQty and CxlQty are. An
// unknown template gives an empty shape.
Shape ShapeOf(uint16_t templateId) {
  Shape shape;
  shape.templateId = templateId;
  const HostMessageLayout* layout = FindHostLayout(templateId);
  if (!layout) return shape;
  for (const HostField& field : layout->fields) {
    if (field.type == HostFieldType::kText) {
      for (int i = 0; i < kTextCount; ++i) {
        // The name is sought only in the table of the field's own type, so a field laid out as
        // text is never filled from the numbers.
        if (kTextNames[i] == field.name) shape.texts.push_back(static_cast<Text>(i));
      }
    } else {
      for (int i = 0; i < kNumberCount; ++i) {
        if (kNumberNames[i] == field.name) shape.numbers.push_back(static_cast<Number>(i));
      }
    }
  }
  return shape;
}

// The order response, the modification response and the cancellation response.
const Shape* KnownShape(uint16_t templateId) {
  // Built on the first call and kept for the life of the program. A template missing from this
  // list still works, but OrderReply then works out its shape anew each time.
  static const Shape shapes[] = {ShapeOf(10101), ShapeOf(10107), ShapeOf(10110)};
  for (const Shape& shape : shapes) {
    if (shape.templateId == templateId) return &shape;
  }
  return nullptr;
}

}  // namespace
}  // namespace reply_fields

// Fills in every value a reply could need and then copies over only those the template's layout
// has. The quantities come from the order as passed, not from the book, so the caller decides
// which moment the reply shows.
HostMessageValues HostEngine::OrderReply(uint16_t templateId, HostSegment segment, const OrderFacts& facts,
                                         const RestingOrder& order, int16_t status) {
  using namespace reply_fields;
  const int64_t now = NowNs();
  // Not initialised, so every enum value needs its assignment below before the copying starts.
  int64_t numbers[kNumberCount];
  numbers[kMsgSeqNum] = facts.context;
  numbers[kRequestTime] = numbers[kTrdRegTSTimeIn] = numbers[kTrdRegTSTimeOut] = numbers[kResponseIn] =
      numbers[kTrdRegTSEntryTime] = now;
  numbers[kOrderID] = order.orderId;
  numbers[kClOrdID] = facts.clOrdId;
  numbers[kSecurityID] = order.instrument;
  // Price 0 is this engine's mark for a market order and goes out as the host's no-price value.
  // Other prices are scaled: 101.25 rupees is 10125 in equity units and 10125000000 at the host.
  numbers[kPrice] = order.price == 0 ? kHostNoPriceValue : order.price * PriceScale(segment);
  numbers[kLeavesQty] = order.quantity;
  numbers[kCumQty] = order.filled;
  numbers[kOrderQty] = order.original;
  numbers[kDisplayQty] = facts.displayQty;
  numbers[kMessageTag] = facts.messageTag;
  numbers[kTransactionStatus] = status;
  numbers[kSide] = SideCode(order.side);
  numbers[kOrdType] = facts.ordType;
  numbers[kTimeInForce] = facts.timeInForce;
  std::string_view texts[kTextCount];
  // The state is worked out from quantities alone: nothing open is "2", partly filled "1",
  // otherwise "0". A cancelled order also has nothing open, so OrderCancel sets its own state
  // afterwards.
  texts[kOrdStatus] = order.quantity == 0 ? "2" : order.filled > 0 ? "1" : "0";
  texts[kExecType] = order.filled > 0 ? "F" : "0";

  // Declared outside the test so that a shape made for this one call lives as long as the pointer
  // to it.
  Shape other;
  const Shape* shape = KnownShape(templateId);
  if (!shape) shape = &(other = ShapeOf(templateId));
  HostMessageValues reply;
  reply.templateId = templateId;
  HostFieldValues& f = reply.fields;
  // Room for what the modification and cancellation responses add.
  f.numbers.reserve(shape->numbers.size() + 2);
  f.texts.reserve(shape->texts.size());
  for (Number n : shape->numbers) f.numbers.AppendNew(kNumberNames[n], numbers[n]);
  for (Text t : shape->texts) f.texts.AppendNew(kTextNames[t], std::string(texts[t]));
  return reply;
}

// Checks come first, and a refused order gets no id. An accepted one then takes the first path
// that fits: a stop-loss order waits for its trigger, a scripted hold keeps it for its check,
// otherwise it enters the book. What the book reports decides between an order response and an
// execution response.
void HostEngine::OrderAdd(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const HostSegment segment = session.segment;
  HostCounters& counters = counters_[Index(segment)];
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  if (Throttled(segment)) {
    ++counters.throttled;
    ++counters.refusedOrders;
    SendError(connection, context, kErrorThrottle, "Throttle limit exceeded", effects);
    return;
  }
  if (RefusedByScript(segment, OrderRequestKind::kAdd, connection, context, effects)) return;
  if (UserSuspended(session.userKey)) {
    ++counters.refusedOrders;
    SendError(connection, context, kErrorBadOrder, kSuspendedText, effects);
    return;
  }
  const int64_t hostPrice = in.fields.Number("Price");
  const int ordType = static_cast<int>(in.fields.Number("OrdType"));
  // An order without a price is treated as a market order whatever its type says, since the book
  // has no limit to match it by.
  const bool market = ordType == kOrdTypeMarket || NoPrice(hostPrice);
  const int32_t quantity = static_cast<int32_t>(in.fields.Number("OrderQty"));
  const int64_t instrument = in.fields.Number("SecurityID");
  if (quantity <= 0) {
    ++counters.refusedOrders;
    SendError(connection, context, kErrorBadOrder, "Invalid order quantity", effects);
    return;
  }
  // The price must be a whole number of the workstation's units, as the division below would
  // otherwise quietly change it. In equity 10125500000 leaves 500000 over and is refused;
  // 10125000000 is taken as 10125.
  if (!market && (hostPrice <= 0 || hostPrice % PriceScale(segment) != 0)) {
    ++counters.refusedOrders;
    SendError(connection, context, kErrorBadOrder, "Invalid order price", effects);
    return;
  }
  if (instrument <= 0) {
    ++counters.refusedOrders;
    SendError(connection, context, kErrorBadOrder, "Invalid security", effects);
    return;
  }
  OrderFacts facts;
  facts.owner = static_cast<uint64_t>(session.userKey);
  facts.connection = connection;
  facts.context = context;
  facts.clOrdId = in.fields.Number("ClOrdID");
  facts.messageTag = static_cast<int32_t>(in.fields.Number("MessageTag"));
  facts.displayQty = static_cast<int32_t>(in.fields.Number("DisplayQty"));
  const bool stopLoss = ordType == kOrdTypeStopLimit || ordType == kOrdTypeStopMarket;
  // A stop-loss type is kept even when no limit price is given, because the downloads show it. A
  // priced order with type 0 counts as a limit order.
  facts.ordType = stopLoss ? ordType : market ? kOrdTypeMarket : (ordType != 0 ? ordType : kOrdTypeLimit);
  facts.timeInForce = static_cast<int>(in.fields.Number("TimeInForce"));
  facts.clientId = in.fields.Text("PartyIDClientID");
  facts.account = in.fields.Text("Account");
  NewOrder order;
  // The table keeps its own facts for the order from here on. The local copy serves the replies
  // below, so a later change has to be made in both.
  order.orderId = orders_[Index(segment)].Add(facts);
  order.instrument = instrument;
  order.side = SideLetter(in.fields.Number("Side"));
  // From here prices are in the workstation's units, and 0 stands for a market order.
  order.price = market ? 0 : hostPrice / PriceScale(segment);
  order.quantity = quantity;
  order.owner = facts.owner;
  order.immediateOrCancel = facts.timeInForce == kTimeInForceIoc;
  orderIds_[Index(segment)].push_back(order.orderId);
  ++counters.orders;

  // A stop-loss order waits out of the book until a trade reaches its trigger.
  const int64_t stopPx = in.fields.Number("StopPx");
  // A stop-loss type without a usable trigger does not wait: it goes on below and enters the book
  // like any other order.
  if (stopLoss && !NoPrice(stopPx) && stopPx > 0) {
    HeldOrder held;
    held.segment = segment;
    held.order = order;
    // A stop price above 0 is what tells a waiting stop-loss order from one held for its check:
    // LastPrice takes only the former, ReleaseHeld only the latter. Its due time is not set, so
    // Tick leaves it alone too.
    held.stopPrice = stopPx / PriceScale(segment);
    held_.push_back(held);
    RestingOrder shown = Waiting(order);
    Send(connection, OrderReply(10101, segment, facts, shown, kStatusAccepted), effects);
    return;
  }
  SegmentScript& script = script_.Of(segment);
  // A negative count holds every order until the script changes; a positive one runs down.
  if (script.holdCount != 0) {
    if (script.holdCount > 0) --script.holdCount;
    ++counters.held;
    HeldOrder held;
    held.segment = segment;
    held.order = order;
    // With a negative release time the order has no due time. Tick passes it over, and it waits
    // for ReleaseHeld, a cancellation or a refusal.
    if (script.holdReleaseMs >= 0) held.due = platform::Now() + std::chrono::milliseconds(script.holdReleaseMs);
    held_.push_back(held);
    RestingOrder shown = Waiting(order);
    Send(connection, OrderReply(10101, segment, facts, shown, kStatusHeldForCheck), effects);
    return;
  }
  if (market && !order.immediateOrCancel && script.remainderCount != 0) {
    // Without a protection price the order stays an ordinary market order, and the scripted count
    // is not used up.
    if (const auto protection = ProtectionPrice(segment, instrument, order.side, in.fields.Number("MaxPricePercentage"))) {
      if (script.remainderCount > 0) --script.remainderCount;
      order.restPrice = *protection;
      order.traded = script.remainderTraded;
      // The rest is a limit order from now on.
      orders_[Index(segment)].At(order.orderId).ordType = kOrdTypeLimit;
      // The local copy feeds the order response below, while the table's copy feeds the execution
      // report, the trades and the downloads. Both need the new type, or the messages would
      // disagree.
      facts.ordType = kOrdTypeLimit;
    }
  }
  const AddResult result = books_[Index(segment)].Add(order);
  // Only an order that really rests is reported as turned into a limit order; one that traded
  // completely has no rest.
  const bool remainder = order.restPrice > 0 && result.resting;
  if (result.executions.empty()) {
    // Nothing traded on entry: the order response (an immediate-or-cancel
    // order that met nothing is cancelled whole).
    RestingOrder shown = result.order;
    // A cancelled immediate-or-cancel order comes before the other two cases. The test below then
    // uses up a scripted check acceptance only for a plain accepted order that rests.
    int16_t status = result.cancelled > 0 ? kStatusIocCancelled : remainder ? kStatusMarketToLimit : kStatusAccepted;
    if (status == kStatusAccepted && result.resting && script.checkAcceptCount != 0) {
      if (script.checkAcceptCount > 0) --script.checkAcceptCount;
      status = kStatusCheckAccepted;
    }
    // The answer is collected apart from the other effects, so that SendAnswer can queue it now or
    // set it aside as a whole.
    Effects answer;
    Send(connection, OrderReply(10101, segment, facts, shown, status), answer);
    SendAnswer(segment, std::move(answer), effects);
  } else {
    // Traded on entry: the execution response takes the order response's place.
    Effects answer;
    SendExecutionReport(segment, order.orderId, connection, context, result.executions, result.cancelled, answer,
                        remainder ? order.restPrice : 0);
    // Normally the execution response is queued before the trade broadcasts. A delayed one is set
    // aside after them and leaves through Tick, so the gateway sees the trades first.
    const bool delayed = answerDelays_[Index(segment)].count != 0;
    if (!delayed) SendAnswer(segment, std::move(answer), effects);
    BroadcastTrades(segment, order.orderId, result.executions, effects);
    if (delayed) SendAnswer(segment, std::move(answer), effects);
  }
}

// A count of 0 ends the delays, and a negative one delays every answer until it is changed, as
// SendAnswer lowers only positive counts. Even with 0 ms a delayed answer waits for the next Tick.
void HostEngine::DelayAnswers(HostSegment segment, int32_t count, int32_t ms) {
  answerDelays_[Index(segment)] = {count, std::max(ms, 0)};
}

void HostEngine::SendFillNotices(HostSegment segment, bool on) { fillNotices_[Index(segment)] = on; }

// Either moves the answer into the effects or puts it into delayed_ with its due time, using up
// one of the count. OrderAdd calls it only for orders that go straight to the book; replies to
// waiting orders, refusals and modifications are sent directly.
void HostEngine::SendAnswer(HostSegment segment, Effects&& answer, Effects& effects) {
  AnswerDelay& delay = answerDelays_[Index(segment)];
  if (delay.count == 0) {
    for (Outgoing& o : answer.send) effects.send.push_back(std::move(o));
    return;
  }
  if (delay.count > 0) --delay.count;
  delayed_.push_back({platform::Now() + std::chrono::milliseconds(delay.ms), std::move(answer.send)});
}

// A waiting stop-loss order is tried first, because it is not in the book and would be reported as
// unknown there. For a book order the new price and total quantity are worked out and handed to
// the book, which may trade it at once.
void HostEngine::OrderModify(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const HostSegment segment = session.segment;
  HostCounters& counters = counters_[Index(segment)];
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  if (Throttled(segment)) {
    ++counters.throttled;
    ++counters.refusedOrders;
    SendError(connection, context, kErrorThrottle, "Throttle limit exceeded", effects);
    return;
  }
  if (RefusedByScript(segment, OrderRequestKind::kModify, connection, context, effects)) return;
  const int64_t orderId = in.fields.Number("OrderID");
  OrderFacts* facts = orders_[Index(segment)].Find(orderId);
  if (ModifyHeldStopLoss(connection, session, in, effects)) return;
  OrderBook& book = books_[Index(segment)];
  const std::optional<RestingOrder> before = book.Find(orderId);
  if (!facts || !before) {
    ++counters.refusedOrders;
    SendError(connection, context, kErrorUnknownOrder, "Order does not exist", effects);
    return;
  }
  const int64_t hostPrice = in.fields.Number("Price");
  // Without a usable price the order keeps the one it has.
  const int64_t price = NoPrice(hostPrice) || hostPrice <= 0 ? before->price : hostPrice / PriceScale(segment);
  // The new quantity entered is the order's new open quantity; without it
  // the change (positive or negative) applies to the order's total.
  const int32_t entered = static_cast<int32_t>(in.fields.Number("OrigOrderQty"));
  const int32_t change = static_cast<int32_t>(in.fields.Number("OrderQty"));
  // Both ways end in the order's new total. With 100 ordered and 30 filled, an entered 50 gives a
  // total of 80, and a change of -20 gives 80 too: in both cases 50 stay open.
  const int32_t quantity = entered > 0 ? before->filled + entered : before->original + change;
  const ModifyResult result = book.Modify(orderId, static_cast<uint64_t>(session.userKey), price, quantity);
  if (result.error != BookError::kNone) {
    ++counters.refusedOrders;
    const char* text = result.error == BookError::kBadQuantity ? "Invalid order quantity"
                       : result.error == BookError::kBadPrice  ? "Invalid order price"
                                                                : "Order does not exist";
    SendError(connection, context, result.error == BookError::kUnknownOrder ? kErrorUnknownOrder : kErrorBadOrder,
              text, effects);
    return;
  }
  ++counters.modifications;
  // Set before the reply is made, since OrderReply takes its sequence number from the facts.
  // Without this the answer would carry the number of the order's previous request.
  facts->connection = connection;
  facts->context = context;
  HostMessageValues reply = OrderReply(10107, segment, *facts, result.order, kStatusAccepted);
  reply.fields.Set("ModifyQty", result.order.original);
  reply.fields.Set("ModifyLeavesQty", result.order.quantity);
  Send(connection, reply, effects);
  // What a new price makes trade is told by the trades alone: the response
  // above has answered the request.
  BroadcastTrades(segment, orderId, result.executions, effects);
}

// True means the request has been answered here, with success or with an error, and OrderModify
// must stop. False means no stop-loss order of this user waits under that id. An order held for
// its check has no stop price and is not found here.
bool HostEngine::ModifyHeldStopLoss(uint64_t connection, Session& session, const HostMessageValues& in,
                                    Effects& effects) {
  const HostSegment segment = session.segment;
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  const int64_t orderId = in.fields.Number("OrderID");
  OrderFacts* facts = orders_[Index(segment)].Find(orderId);
  auto held = std::find_if(held_.begin(), held_.end(), [&](const HeldOrder& h) {
    return h.segment == segment && h.stopPrice > 0 && h.order.orderId == orderId &&
           h.order.owner == static_cast<uint64_t>(session.userKey);
  });
  if (held == held_.end() || !facts) return false;
  HostCounters& counters = counters_[Index(segment)];
  // Its limit, trigger and quantity change where it waits; what is not given stays.
  const int64_t hostPrice = in.fields.Number("Price");
  const int64_t stopPx = in.fields.Number("StopPx");
  const int32_t entered = static_cast<int32_t>(in.fields.Number("OrigOrderQty"));
  const int32_t change = static_cast<int32_t>(in.fields.Number("OrderQty"));
  // Nothing of a waiting order has traded, so an entered quantity is the whole new quantity. With
  // 100 waiting, a change of -40 gives 60.
  const int32_t quantity = entered > 0 ? entered : held->order.quantity + change;
  // Tested before anything is changed, so a refused modification leaves price and trigger as they
  // were.
  if (quantity <= 0) {
    ++counters.refusedOrders;
    SendError(connection, context, kErrorBadOrder, "Invalid order quantity", effects);
    return true;
  }
  if (held->order.price != 0 && !NoPrice(hostPrice) && hostPrice > 0) {  // a limit stays a limit
    held->order.price = hostPrice / PriceScale(segment);
  }
  // The new trigger is not compared with any price here; the next call of LastPrice for the
  // instrument does that.
  if (!NoPrice(stopPx) && stopPx > 0) held->stopPrice = stopPx / PriceScale(segment);
  held->order.quantity = quantity;
  ++counters.modifications;
  facts->connection = connection;
  facts->context = context;
  HostMessageValues reply = OrderReply(10107, segment, *facts, Waiting(held->order), kStatusAccepted);
  reply.fields.Set("ModifyQty", quantity);
  reply.fields.Set("ModifyLeavesQty", quantity);
  Send(connection, reply, effects);
  return true;
}

// Looks among the held orders first, stop-loss orders included, and then in the book.
// Cancellations do not pass through Throttled and take no place in its window.
void HostEngine::OrderCancel(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const HostSegment segment = session.segment;
  HostCounters& counters = counters_[Index(segment)];
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  if (RefusedByScript(segment, OrderRequestKind::kCancel, connection, context, effects)) return;
  const int64_t orderId = in.fields.Number("OrderID");
  OrderFacts* facts = orders_[Index(segment)].Find(orderId);
  // An order still held for its check is not in the book yet: cancelling
  // takes it out of the hold.
  auto held = std::find_if(held_.begin(), held_.end(), [&](const HeldOrder& h) {
    return h.segment == segment && h.order.orderId == orderId && h.order.owner == static_cast<uint64_t>(session.userKey);
  });
  if (held != held_.end() && facts) {
    // Copied out before the erase below, which makes the iterator unusable.
    RestingOrder gone;
    gone.orderId = orderId;
    gone.instrument = held->order.instrument;
    gone.side = held->order.side;
    gone.price = held->order.price;
    gone.original = held->order.quantity;
    held_.erase(held);
    ++counters.cancellations;
    facts->connection = connection;
    facts->context = context;
    HostMessageValues reply = OrderReply(10110, segment, *facts, gone, kStatusAccepted);
    reply.fields.Set("CxlQty", gone.original);
    reply.fields.SetText("OrdStatus", "4");
    reply.fields.SetText("ExecType", "4");
    reply.fields.Set("PendingFlag", 1);
    Send(connection, reply, effects);
    return;
  }
  // The book is asked with the session's user key, and an error from it is answered as an unknown
  // order.
  const CancelResult result = books_[Index(segment)].Cancel(orderId, static_cast<uint64_t>(session.userKey));
  if (!facts || result.error != BookError::kNone) {
    ++counters.refusedOrders;
    SendError(connection, context, kErrorUnknownOrder, "Order does not exist", effects);
    return;
  }
  ++counters.cancellations;
  facts->connection = connection;
  facts->context = context;
  RestingOrder gone = result.order;
  // Saved before the open quantity is set to 0 for the reply. An order of 100 with 30 filled is
  // answered with CxlQty 70, LeavesQty 0 and CumQty 30.
  const int32_t cancelled = gone.quantity;
  gone.quantity = 0;
  HostMessageValues reply = OrderReply(10110, segment, *facts, gone, kStatusAccepted);
  reply.fields.Set("CxlQty", cancelled);
  // OrderReply would read an order with nothing open as filled ("2"), so the cancelled state is
  // given here.
  reply.fields.SetText("OrdStatus", "4");
  reply.fields.SetText("ExecType", "4");
  // Not pending: the cancellation is done, not merely submitted.
  reply.fields.Set("PendingFlag", 1);
  Send(connection, reply, effects);
}

// Gives one link only: if a user is logged on twice in a segment, the first in the order of
// sessions_ gets the messages. Nothing found is a normal case, and callers then leave the news to
// a download.
std::optional<uint64_t> HostEngine::SessionOf(HostSegment segment, int32_t userKey) const {
  for (const auto& [id, s] : sessions_) {
    if (s.segment == segment && s.loggedOn && s.userKey == userKey) return id;
  }
  return std::nullopt;
}

// Needs at least one execution, as without any no message is made. With room for 100 fills, 250
// executions become three reports of 100, 100 and 50.
void HostEngine::SendExecutionReport(HostSegment segment, int64_t orderId, uint64_t connection, int32_t context,
                                     const std::vector<Execution>& executions, int32_t cancelled, Effects& effects,
                                     int64_t marketToLimitPrice) {
  const OrderFacts& facts = orders_[Index(segment)].At(orderId);
  const HostMessageLayout* layout = FindHostLayout(10103);
  const size_t perMessage = layout ? static_cast<size_t>(layout->group.maxCount) : 100;
  // Every fill of the match, in as many fragments as the group takes; the
  // last fragment says so and carries what an immediate-or-cancel order
  // did not trade.
  for (size_t first = 0; first < executions.size(); first += perMessage) {
    const size_t last = std::min(executions.size(), first + perMessage);
    const bool lastFragment = last == executions.size();
    // The order as it stood after the last fill of this fragment, so LeavesQty and CumQty move on
    // from one report to the next.
    RestingOrder after = executions[last - 1].aggressor;
    // What an immediate-or-cancel order did not trade is gone, so the last report shows nothing
    // open and names that quantity in CxlQty instead.
    if (lastFragment && cancelled > 0) after.quantity = 0;
    HostMessageValues report;
    report.templateId = 10103;
    HostFieldValues& f = report.fields;
    const int64_t now = NowNs();
    f.Set("MsgSeqNum", context);
    f.Set("RequestTime", now);
    f.Set("TrdRegTSTimeIn", now);
    f.Set("TrdRegTSTimeOut", now);
    f.Set("ResponseIn", now);
    f.Set("SecurityID", after.instrument);
    f.Set("LastFragment", lastFragment ? 1 : 0);
    f.Set("OrderID", orderId);
    f.Set("ClOrdID", facts.clOrdId);
    f.Set("TrdRegTSEntryTime", now);
    f.Set("TransactTime", now);
    f.Set("LeavesQty", after.quantity);
    f.Set("CumQty", after.filled);
    f.Set("CxlQty", lastFragment ? cancelled : 0);
    f.Set("OrderQty", after.original);
    f.Set("MessageTag", facts.messageTag);
    f.Set("DisplayQty", facts.displayQty);
    f.Set("OrdType", facts.ordType);
    // Only the last fragment can carry a special status, and a cancelled rest goes before one that
    // rests as a limit order. Earlier fragments are plain acceptances.
    f.Set("TransactionStatus", lastFragment && cancelled > 0           ? kStatusIocCancelled
                               : lastFragment && marketToLimitPrice > 0 ? kStatusMarketToLimit
                                                                        : kStatusAccepted);
    // The price the rest of a market order rests at (workstation units).
    if (lastFragment && marketToLimitPrice > 0) f.Set("MarketToLimitPx", marketToLimitPrice);
    // With fill notices switched on, the notice type replaces both the filled and the partial
    // type, whatever is left open.
    f.Set("ExecType", fillNotices_[Index(segment)] ? kExecTypeTradeNotice
                      : after.quantity == 0            ? kExecTypeFilled
                                                       : kExecTypePartial);
    f.Set("TimeInForce", facts.timeInForce);
    f.Set("Side", SideCode(after.side));
    for (size_t i = first; i < last; ++i) {
      HostFieldValues fill;
      fill.Set("FillPx", executions[i].price * PriceScale(segment));
      fill.Set("FillQty", executions[i].quantity);
      fill.Set("FillMatchID", static_cast<int32_t>(executions[i].tradeNumber));
      fill.Set("FillExecID", static_cast<int32_t>(executions[i].tradeNumber));
      fill.Set("FillLiquidityInd", 2);  // taken from the book
      report.records.push_back(fill);
    }
    // Counts reports, not single fills: a match sent in three fragments adds 3.
    ++counters_[Index(segment)].fills;
    Send(connection, report, effects);
  }
}

// Each execution is told to both sides, first the incoming order, then the resting one. Synthetic
// liquidity has no owner to tell and is left out.
void HostEngine::BroadcastTrades(HostSegment segment, int64_t orderId, const std::vector<Execution>& executions,
                                 Effects& effects) {
  for (const Execution& e : executions) {
    Broadcast(segment, orderId, e.aggressor, e, effects);
    if (!e.resting.synthetic) Broadcast(segment, e.resting.orderId, e.resting, e, effects);
  }
  // Comes after all the broadcasts, so stop-loss orders set off by this match trade only once its
  // own trades are out. Only the last execution's price is used. A triggered order may trade and
  // lead back here; this ends because each one has left held_ first.
  if (!executions.empty()) LastPrice(segment, executions.back().instrument, executions.back().price, effects);
}

// Records one side of a trade, then sends it to the member's administrators and to the owner. The
// record is made whether or not anyone is logged on, so a later download can give it.
void HostEngine::Broadcast(HostSegment segment, int64_t orderId, const RestingOrder& side, const Execution& e,
                           Effects& effects) {
  OrderFacts* facts = orders_[Index(segment)].Find(orderId);
  if (!facts) return;
  Trade trade;
  trade.orderId = orderId;
  trade.owner = facts->owner;
  trade.side = side;
  trade.execution = e;
  trade.timeNs = NowNs();
  std::vector<Trade>& trades = trades_[Index(segment)];
  // Stored before the messages are made, because the list's new size is the trade's sequence
  // number, counted from 1.
  trades.push_back(trade);
  SendToAdministrators(segment, trade, static_cast<int64_t>(trades.size()), effects);
  const std::optional<uint64_t> connection = SessionOf(segment, static_cast<int32_t>(facts->owner));
  if (!connection) return;  // the owner is not logged on: the trade waits for its download
  Send(*connection, TradeMessage(segment, trade, static_cast<int64_t>(trades.size()), false), effects);
}

namespace {

// A broadcast record of a stream: its time, its sequence number and whether a download resends it.
HostMessageValues StreamRecord(uint16_t templateId, int64_t timeNs, int64_t sequence, bool download) {
  HostMessageValues message;
  message.templateId = templateId;
  message.fields.Set("SendingTime", timeNs);
  message.fields.Set("ApplSeqNum", sequence);
  message.fields.Set("ApplResendFlag", download ? 1 : 0);
  return message;
}

}  // namespace

// Quantities, price and time come from the stored trade, so a download repeats what the broadcast
// said even if the order has traded further since. The other fields come from the order's facts,
// which must exist for the trade's order id.
HostMessageValues HostEngine::TradeMessage(HostSegment segment, const Trade& trade, int64_t sequence,
                                           bool download) const {
  const OrderFacts& facts = orders_[Index(segment)].At(trade.orderId);
  HostMessageValues message = StreamRecord(10500, trade.timeNs, sequence, download);
  HostFieldValues& f = message.fields;
  f.Set("SecurityID", trade.execution.instrument);
  f.Set("LastPx", trade.execution.price * PriceScale(segment));
  f.Set("ClearingTradePrice", trade.execution.price * PriceScale(segment));
  f.Set("TransactTime", trade.timeNs);
  f.Set("OrderID", trade.orderId);
  f.Set("ClOrdID", facts.clOrdId);
  f.Set("TrdMatchID", static_cast<int32_t>(trade.execution.tradeNumber));
  f.Set("LastQty", trade.execution.quantity);
  // For administrators AdminTradeMessage puts the owner's key here in place of the trade number.
  f.Set("TradeID", static_cast<int32_t>(trade.execution.tradeNumber));
  f.Set("LeavesQty", trade.side.quantity);
  f.Set("CumQty", trade.side.filled);
  f.Set("SideTradeID", static_cast<int32_t>(trade.execution.tradeNumber));
  f.Set("AccountType", ClientTypeCode(facts.account));
  f.Set("TimeInForce", facts.timeInForce);
  f.Set("Side", SideCode(trade.side.side));
  f.Set("OrdType", facts.ordType);
  f.SetText("PartyIDClientID", facts.clientId.substr(0, 12));
  return message;
}

// Serves four kinds of stream. Limits go to their own methods at once; trades and returned orders
// are first filtered for the user, then cut to one block from the requested number. The header
// always goes first and says how many pages follow.
void HostEngine::Download(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const HostSegment segment = session.segment;
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  ++counters_[Index(segment)].downloads;
  const int64_t begin = in.fields.Number("ApplBegSeqNum");
  // The sub-key 7 is the returned-order stream; 9 is the trader's limits,
  // 10 and 11 its group and scrip limits (one page each, host_limits.cpp);
  // anything else is the trade stream.
  const int64_t kind = in.fields.Number("RefApplID");
  if (kind == 9) {
    TraderLimits(connection, context, effects);
    return;
  }
  if (kind == 10 || kind == 11) {
    LimitRows(connection, session, in, kind, context, effects);
    return;
  }
  const bool returnedOrders = kind == 7;
  const bool trades = !returnedOrders && kind != 9 && kind != 10 && kind != 11;
  // An administrator's request names the session in its scope, a trader's
  // in its partition.
  const int64_t scope = in.fields.Number("SubscriptionScope");
  // A scope of -1 means none was given, and then the partition names the session.
  const int64_t sessionId = scope != -1 ? scope : in.fields.Number("PartitionID");
  std::vector<const Trade*> stream;
  std::vector<const ReturnedOrder*> returns;
  const HostUser* requester = FindUser(session.userKey);
  const bool administrator = requester && requester->administrator;
  // Session numbers above 1 leave both lists empty and are handled as past the end below.
  if (returnedOrders && sessionId <= 1) {
    for (const ReturnedOrder& r : returned_[Index(segment)])
      if (static_cast<int32_t>(r.owner) == session.userKey) returns.push_back(&r);
  }
  if (trades && sessionId <= 1) {
    const HostUser* user = FindUser(session.userKey);
    const int32_t member = session.userKey / 100000;
    for (const Trade& t : trades_[Index(segment)]) {
      // An administrator downloads the member's trades, a trader its own.
      const bool mine = user && user->administrator ? static_cast<int32_t>(t.owner) / 100000 == member
                                                    : static_cast<int32_t>(t.owner) == session.userKey;
      if (mine) stream.push_back(&t);
    }
  }
  const int64_t total = static_cast<int64_t>(returnedOrders ? returns.size() : stream.size());
  // A request past the end of the day's stream (or for another session)
  // names nothing the equity host can route to: it says so, which ends the
  // gateway's download there. The other segments' hosts answer an empty
  // block; their gateway ends by its own list of sessions. The limits
  // streams are asked from -1 and always answer an empty block, so the
  // gateway hears "no limit set" rather than a reject.
  // The returned-order stream is asked from its start (-2) each time.
  const bool limits = kind == 9 || kind == 10 || kind == 11;
  // The start value -2 of the returned-order stream becomes 0 here, or the test for negative
  // numbers below would take it as past the end.
  const int64_t first = returnedOrders ? std::max<int64_t>(begin, 0) : begin;
  // Equal to the total is still in range: with 3 trades, 3 gives the last one and 4 is past the
  // end. With an empty list a request from 0 is in range and gets an empty block.
  const bool pastTheEnd = !limits && (first < 0 || first > total || sessionId > 1);
  if (pastTheEnd && segment == HostSegment::kEquity) {
    SendError(connection, context, kErrorNotRoutable, kNotRoutableText, effects);
    return;
  }
  if (pastTheEnd) {
    stream.clear();
    returns.clear();
  }
  const int64_t available = static_cast<int64_t>(returnedOrders ? returns.size() : stream.size());
  const int64_t from = std::max<int64_t>(first, 1);
  // With blocks of 10 and 25 entries, a request from 0 gives 1 to 10 and one from 21 gives 21 to
  // 25. With nothing available the end lies before the start, so pages is 0 and the loop below
  // does not run.
  const int64_t to = std::min<int64_t>(available, from + settings_.pagesPerBlock - 1);
  const int64_t pages = to >= from ? to - from + 1 : 0;
  Send(connection, DownloadHeader(context, pages > 0 ? to : 0, available, pages), effects);
  for (int64_t seq = from; seq <= to; ++seq) {
    const size_t at = static_cast<size_t>(seq - 1);
    Send(connection,
         returnedOrders                           ? ReturnedOrderMessage(segment, *returns[at], seq)
         : administrator ? AdminTradeMessage(segment, *stream[at], seq, true)
                                                  : TradeMessage(segment, *stream[at], seq, true),
         effects);
  }
}

// Shows the order as it was when it was taken out: LeavesQty is what was still open then, and the
// times are those of the return, not of the download. The order's trigger goes into TriggerPx,
// while StopPx stays without a price.
HostMessageValues HostEngine::ReturnedOrderMessage(HostSegment segment, const ReturnedOrder& r,
                                                   int64_t sequence) const {
  const OrderFacts& o = orders_[Index(segment)].At(r.orderId);
  HostMessageValues message = StreamRecord(10116, r.timeNs, sequence, true);
  HostFieldValues& f = message.fields;
  f.Set("OrderID", r.orderId);
  f.Set("ClOrdID", o.clOrdId);
  f.Set("SecurityID", r.order.instrument);
  f.Set("TrdRegTSEntryTime", r.timeNs);
  f.Set("TransactTime", r.timeNs);
  f.Set("Price", r.order.price == 0 ? kHostNoPriceValue : r.order.price * PriceScale(segment));
  f.Set("StopPx", kHostNoPriceValue);
  f.Set("TriggerPx", r.stopPrice == 0 ? kHostNoPriceValue : r.stopPrice * PriceScale(segment));
  f.Set("MessageTag", o.messageTag);
  f.Set("OrderQty", r.order.original);
  f.Set("LeavesQty", r.order.quantity);
  f.Set("ReturnReason", r.status);
  f.Set("Side", SideCode(r.order.side));
  f.Set("OrdType", o.ordType);
  f.Set("TimeInForce", o.timeInForce);
  f.SetText("PartyIDClientID", o.clientId.substr(0, 12));
  return message;
}

// Limits set for the user in this link's segment go first, then those set for the user as a whole,
// then the sample values. An entry in limits_ may itself be empty, meaning "none".
void HostEngine::TraderLimits(uint64_t connection, int32_t context, Effects& effects) {
  // The user's limits as a command set them; the sample limits otherwise.
  std::optional<TraderLimitValues> limits = TraderLimitValues{};
  if (auto session = sessions_.find(connection); session != sessions_.end()) {
    const Session& s = session->second;
    if (auto bySegment = segmentLimits_.find({s.userKey, int(Index(s.segment))}); bySegment != segmentLimits_.end()) {
      limits = bySegment->second;
    } else if (auto set = limits_.find(s.userKey); set != limits_.end()) {
      limits = set->second;
    }
  }
  // With no limits the header announces 0 pages and nothing follows it, so the gateway does not
  // wait for a page.
  const int64_t one = limits ? 1 : 0;
  Send(connection, DownloadHeader(context, one, one, one), effects);
  if (limits) Send(connection, TraderLimitsMessage(*limits, true), effects);
}

HostMessageValues HostEngine::TraderLimitsMessage(const TraderLimitValues& limits, bool download) const {
  // Gross buy and sell and net value in lakhs (host amounts are 10^8 per
  // unit, so -1 arrives as -1: none), the default scrip-wise quantities and the two
  // rights flags. A download page is
  // the first of its stream; an online change (not a resend) is no page.
  HostMessageValues page;
  page.templateId = 10050;
  page.fields.Set("SendingTime", NowNs());
  page.fields.Set("ApplSeqNum", download ? 1 : 0);
  page.fields.Set("ApplResendFlag", download ? 1 : 0);
  page.fields.Set("Limit1", limits.grossBuy * kHostLimitUnit);
  page.fields.Set("Limit2", limits.grossSell * kHostLimitUnit);
  page.fields.Set("Limit3", limits.net * kHostLimitUnit);
  page.fields.Set("Word72", limits.buyQty);
  page.fields.Set("Word76", limits.sellQty);
  // The two flags are bits 29 and 30 of the rights: 20000000 hex gives Y and N, 40000000 gives N
  // and Y.
  page.fields.SetText("Flag84", (limits.rights >> 29) & 1u ? "Y" : "N");
  page.fields.SetText("Flag85", (limits.rights >> 30) & 1u ? "Y" : "N");
  return page;
}

// A scripted throttle, refusal or hold goes first and applies to the segment's next requests.
// Otherwise the prices are made up from the reference and tick, while the depth and its totals
// come from the book.
void HostEngine::MarketPicture(uint64_t connection, Session& session, const HostMessageValues& in,
                               Effects& effects) {
  const HostSegment segment = session.segment;
  HostCounters& counters = counters_[Index(segment)];
  ++counters.marketPictures;
  const auto context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  SegmentScript& script = script_.Of(segment);
  if (script.picture != SegmentScript::Picture::kAnswer && script.pictureCount != 0) {
    // Copied first, because counting down the last one sets the script back to answering, and this
    // request must still get the scripted treatment.
    const SegmentScript::Picture picture = script.picture;
    if (script.pictureCount > 0 && --script.pictureCount == 0) script.picture = SegmentScript::Picture::kAnswer;
    if (picture == SegmentScript::Picture::kHold) return;  // never answered
    if (picture == SegmentScript::Picture::kThrottle) {
      ++counters.throttled;
      SendError(connection, context, kErrorThrottle, "Throttle limit exceeded", effects);
    } else {
      SendError(connection, context, kErrorInvalidMessage, "Market picture not available", effects);
    }
    return;
  }
  const int64_t instrument = in.fields.Number("SecurityID");
  const OrderBook& book = books_[Index(segment)];
  const int64_t scale = PriceScale(segment);
  auto hostPrice = [&](int64_t p) { return p > 0 ? p * scale : kHostNoPriceValue; };
  // Every figure the gateway copies into the workstation's market picture,
  // made from the instrument's reference price and tick alone, so one
  // instrument always shows the same picture.
  const int64_t reference = book.Reference(instrument).value_or(0);
  // With a reference of 0 the prices below come out as 0, which hostPrice turns into the host's
  // no-price value.
  const int64_t tick = book.TickOf(instrument);
  // Varies the made-up figures by instrument yet keeps them repeatable. Instrument 500325 gives
  // 325, and with it a volume of 2600, 65 trades and a last quantity of 20.
  const auto n = static_cast<int32_t>(instrument % 1000);
  const int64_t ltp = reference > 0 ? reference + 2 * tick : 0;
  const int32_t volume = 100 * (1 + n % 50);
  const OrderBook::Depth depth = book.DepthOf(instrument, 5);
  int64_t totalBuy = 0, totalSell = 0;
  for (const OrderBook::DepthLevel& l : depth.bids) totalBuy += l.quantity;
  for (const OrderBook::DepthLevel& l : depth.asks) totalSell += l.quantity;

  HostMessageValues reply;
  reply.templateId = 10047;
  reply.fields.Set("MsgSeqNum", context);
  reply.fields.Set("SendingTime", NowNs());
  reply.fields.Set("TransactTime", NowNs());
  reply.fields.Set("SecurityID", instrument);
  reply.fields.Set("Price72", hostPrice(reference));                                      // previous close
  reply.fields.Set("Price80", hostPrice(ltp));                                            // last traded price
  reply.fields.Set("Price88", hostPrice(reference > 0 ? reference + tick : 0));           // open
  reply.fields.Set("Price96", hostPrice(ltp));                                            // today's close
  reply.fields.Set("Price104", hostPrice(reference > 0 ? reference + 3 * tick : 0));      // high
  // Two ticks under the reference, or the reference itself where that would not stay above 0.
  reply.fields.Set("Price112", hostPrice(reference > 2 * tick ? reference - 2 * tick : reference));  // low
  reply.fields.Set("Price120", hostPrice(reference > 0 ? reference + tick : 0));          // indicative
  reply.fields.Set("Price128", hostPrice(reference * 8 / 10));                            // lower circuit
  reply.fields.Set("Price136", hostPrice(reference * 12 / 10));                           // upper circuit
  reply.fields.Set("Price144", hostPrice(reference > 0 ? reference + tick : 0));          // average price
  reply.fields.Set("Word56", 10 + n % 90);                                                // trades
  reply.fields.Set("Word60", volume);
  reply.fields.Set("Word64", static_cast<int32_t>(static_cast<int64_t>(volume) * ltp / 100000));  // value, lakhs
  reply.fields.Set("Word152", 10 * (1 + n % 9));                                          // last traded quantity
  reply.fields.Set("Word156", 25);                                                        // indicative quantity
  // The totals are added up in 64 bits and limited here, since the field takes 32 bits and a
  // larger sum would wrap.
  reply.fields.Set("Word160", static_cast<int32_t>(std::min<int64_t>(totalBuy, INT32_MAX)));
  reply.fields.Set("Word164", static_cast<int32_t>(std::min<int64_t>(totalSell, INT32_MAX)));
  reply.fields.Set("Byte173", 'L');  // the traded value's unit
  reply.fields.Set("Half170", 1);    // aggregation level
  // Depth rows as the gateway copies them and the workstation reads them:
  // level L's buy in row 2L, its sell in row 2L + 1.
  auto row = [&](int at, const OrderBook::DepthLevel& l) {
    const std::string r = std::to_string(at);
    reply.fields.Set("DepthPx" + r, hostPrice(l.price));
    reply.fields.Set("DepthQty" + r, l.quantity);
    reply.fields.Set("DepthOrders" + r, l.orders);
  };
  // A side with fewer than five levels leaves its remaining rows unset, and the other side's rows
  // keep their places.
  for (size_t level = 0; level < 5; ++level) {
    if (level < depth.bids.size()) row(static_cast<int>(2 * level), depth.bids[level]);
    if (level < depth.asks.size()) row(static_cast<int>(2 * level + 1), depth.asks[level]);
  }
  Send(connection, reply, effects);
}

// Pending orders are read from the book and stop-loss orders from the held list. No block deals
// are kept, so that kind gives an empty list. A kind other than 6 and 2 is answered as pending
// orders.
void HostEngine::OrderDownload(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects) {
  const HostSegment segment = session.segment;
  const int32_t context = static_cast<int32_t>(in.fields.Number("MsgSeqNum"));
  ++counters_[Index(segment)].downloads;
  const int64_t kind = in.fields.Number("OrderKind");
  // 0 pending orders, 6 block deals, 2 stop-loss orders: plain orders rest
  // in the book, stop-loss orders wait in the hold.
  const int16_t downloadKind = kind == 6 ? 239 : kind == 2 ? 214 : 213;
  std::vector<RestingOrder> orders;
  if (downloadKind == 213) orders = books_[Index(segment)].OrdersOf(static_cast<uint64_t>(session.userKey));
  if (downloadKind == 214) {
    for (const HeldOrder& h : held_) {
      if (h.segment != segment || h.stopPrice <= 0 || h.order.owner != static_cast<uint64_t>(session.userKey)) continue;
      RestingOrder waiting = Waiting(h.order);
      orders.push_back(waiting);
    }
  }
  const HostMessageLayout* layout = FindHostLayout(10998);
  const size_t perMessage = layout ? static_cast<size_t>(layout->group.maxCount) : 12;
  size_t first = 0;
  // The test stands at the end so that an empty list still gives one message with LastFragment 1,
  // which tells the gateway that the download is over. With 12 to a message, 30 orders go out as
  // 12, 12 and 6.
  do {
    const size_t last = std::min(orders.size(), first + perMessage);
    HostMessageValues reply;
    reply.templateId = 10998;
    reply.fields.Set("MsgSeqNum", context);
    reply.fields.Set("RequestTime", NowNs());
    reply.fields.Set("DownloadKind", downloadKind);
    reply.fields.Set("LastFragment", last == orders.size() ? 1 : 0);
    for (size_t i = first; i < last; ++i) {
      const RestingOrder& o = orders[i];
      const OrderFacts& facts = orders_[Index(segment)].At(o.orderId);
      HostFieldValues r;
      r.Set("OrderID", o.orderId);
      r.Set("Price", o.price * PriceScale(segment));
      r.Set("SecurityID", o.instrument);
      r.Set("TransactTime", NowNs());
      r.Set("OrderQty", o.original);
      r.Set("LeavesQty", o.quantity);
      r.Set("DisplayQty", facts.displayQty);
      r.Set("Side", SideCode(o.side));
      r.Set("OrdType", facts.ordType);
      r.Set("TimeInForce", facts.timeInForce);
      r.SetText("PartyIDClientID", facts.clientId.substr(0, 12));
      r.Set("MessageTag", facts.messageTag);
      reply.records.push_back(r);
    }
    Send(connection, reply, effects);
    first = last;
  } while (first < orders.size());
}

// The short form of event 10117, with the id, the status and a few facts but no quantities or
// price; OrderEventOf makes the full one. If the owner is not logged on nothing is sent and
// nothing is stored.
void HostEngine::SendOrderEvent(HostSegment segment, int64_t orderId, int16_t status, Effects& effects) {
  OrderFacts* facts = orders_[Index(segment)].Find(orderId);
  if (!facts) return;
  const std::optional<uint64_t> connection = SessionOf(segment, static_cast<int32_t>(facts->owner));
  if (!connection) return;
  // The order event, laid out by the gateway's description like every
  // other message: the gateway reads the order id and the status.
  const OrderFacts& o = *facts;
  HostMessageValues event;
  event.templateId = 10117;
  event.fields.Set("SendingTime", NowNs());
  event.fields.Set("OrderID", orderId);
  event.fields.Set("TransactionStatus", status);
  event.fields.Set("MessageTag", o.messageTag);
  event.fields.Set("OrdType", o.ordType);
  event.fields.Set("TimeInForce", o.timeInForce);
  event.fields.SetText("PartyIDClientID", o.clientId.substr(0, 12));
  Send(*connection, event, effects);
}

// The acceptance is queued before the order enters the book, so the gateway hears of it ahead of
// any trade. The caller must already have taken the order out of held_. What trades here is told
// by trade broadcasts alone, without an execution report.
void HostEngine::Release(const HeldOrder& held, Effects& effects) {
  SendOrderEvent(held.segment, held.order.orderId, kStatusAccepted, effects);
  const AddResult result = books_[Index(held.segment)].Add(held.order);
  BroadcastTrades(held.segment, held.order.orderId, result.executions, effects);
}

// Like Release, but the event says that the stop-loss was triggered and shows the whole quantity
// open. The order is booked even when its owner is not logged on; only the event is left out.
void HostEngine::Trigger(const HeldOrder& held, Effects& effects) {
  RestingOrder shown = Waiting(held.order);
  const OrderFacts* facts = orders_[Index(held.segment)].Find(held.order.orderId);
  if (facts) {
    if (const std::optional<uint64_t> connection = SessionOf(held.segment, static_cast<int32_t>(facts->owner))) {
      Send(*connection,
           OrderEventOf(held.segment, held.order.orderId, shown, shown.quantity, 0, kStatusStopLossTriggered), effects);
    }
  }
  const AddResult result = books_[Index(held.segment)].Add(held.order);
  BroadcastTrades(held.segment, held.order.orderId, result.executions, effects);
}

// Sets off the waiting stop-loss orders the price reaches and gives back how many. Orders set off
// by trades that follow from these are handled too, through a nested call, but are not in the
// count.
int HostEngine::LastPrice(HostSegment segment, int64_t instrument, int64_t price, Effects& effects) {
  // Collected first and triggered afterwards: a triggered order can trade and bring another
  // LastPrice call, which erases from held_ again and must not do so while this pass is running.
  std::vector<HeldOrder> triggered;
  std::erase_if(held_, [&](const HeldOrder& h) {
    if (h.segment != segment || h.stopPrice <= 0 || h.order.instrument != instrument) return false;
    // A buy triggers at or above its stop, a sell at or below. With a stop of 10100 a buy stays at
    // 10099 and goes at 10100; a sell goes at 10100 and stays at 10101.
    if (h.order.side == 'B' ? price < h.stopPrice : price > h.stopPrice) return false;
    triggered.push_back(h);
    return true;
  });
  for (const HeldOrder& h : triggered) Trigger(h, effects);
  return static_cast<int>(triggered.size());
}

bool HostEngine::HoldsStopLoss(HostSegment segment, int64_t instrument) const {
  return std::any_of(held_.begin(), held_.end(), [&](const HeldOrder& h) {
    return h.segment == segment && h.stopPrice > 0 && h.order.instrument == instrument;
  });
}

// Releases every order of the segment held for its check, whether or not its time has come.
// Stop-loss orders stay, as only a price may set them off. They are gathered first because Release
// can lead to LastPrice, which changes held_.
void HostEngine::ReleaseHeld(HostSegment segment, Effects& effects) {
  std::vector<HeldOrder> releasing;
  std::erase_if(held_, [&](const HeldOrder& h) {
    if (h.segment != segment || h.stopPrice > 0) return false;
    releasing.push_back(h);
    return true;
  });
  for (const HeldOrder& h : releasing) Release(h, effects);
}

// Does the work that has come due by the given time; nothing timed happens without this call.
// Released orders go first, then delayed answers in the order they were set aside.
void HostEngine::Tick(platform::TimePoint now, Effects& effects) {
  std::vector<HeldOrder> releasing;
  std::erase_if(held_, [&](const HeldOrder& h) {
    // Orders without a due time, which includes every stop-loss order, are never released from
    // here.
    if (!h.due || *h.due > now) return false;
    releasing.push_back(h);
    return true;
  });
  for (const HeldOrder& h : releasing) Release(h, effects);
  std::erase_if(delayed_, [&](DelayedAnswer& d) {
    if (d.due > now) return false;
    for (Outgoing& o : d.send) effects.send.push_back(std::move(o));
    return true;
  });
}

// The earliest time at which Tick has something to do, or nothing when no timed work waits. It has
// to be asked again after each request, since a new hold or delay may come due sooner.
std::optional<platform::TimePoint> HostEngine::NextDue() const {
  std::optional<platform::TimePoint> next;
  for (const HeldOrder& h : held_) {
    if (h.due && (!next || *h.due < *next)) next = h.due;
  }
  for (const DelayedAnswer& d : delayed_) {
    if (!next || d.due < *next) next = d.due;
  }
  return next;
}

// The reference and tick given here are what ProtectionPrice and MarketPicture read back from the
// book.
void HostEngine::SetReference(HostSegment segment, int64_t instrument, int64_t price, int64_t tick) {
  books_[Index(segment)].SetReference(instrument, price, tick);
}

// Only asks for the links to be closed. The sessions stay in the map until Disconnected is called
// for each, so Links goes on counting them until then.
void HostEngine::DropLinks(HostSegment segment, Effects& effects) {
  for (const auto& [id, s] : sessions_) {
    if (s.segment != segment) continue;
    ++counters_[Index(segment)].drops;
    effects.close.push_back(id);
  }
}

// The counterparty fills a resting order. False means the book gave no execution, and nothing has
// been sent or recorded. Only the resting side is broadcast, as the other side is not a user's
// order.
bool HostEngine::Cross(HostSegment segment, int64_t orderId, int32_t quantity, Effects& effects,
                       std::optional<int64_t> price) {
  std::optional<Execution> e = books_[Index(segment)].Cross(orderId, quantity);
  if (!e) return false;
  // Replaced before the broadcast and LastPrice, so the stored trade and the stop-loss triggers
  // both go by the price asked for.
  if (price) e->price = *price;
  Broadcast(segment, orderId, e->resting, *e, effects);
  LastPrice(segment, e->instrument, e->price, effects);
  return true;
}

// Searches the facts, not the books, so it also finds orders that are held, filled or cancelled.
// Whether the order can still be acted on is for the method called next to find out.
std::optional<HostSegment> HostEngine::SegmentOfOrder(int64_t orderId) const {
  for (int i = 0; i < kHostSegmentCount; ++i) {
    if (orders_[static_cast<size_t>(i)].Find(orderId)) return static_cast<HostSegment>(i);
  }
  return std::nullopt;
}

// Takes an order out on the host's side, from the hold or from the book. False means there was
// nothing to take out, and then nothing is recorded. The status serves both the event and the
// reason in the returned-order download.
bool HostEngine::Refuse(HostSegment segment, int64_t orderId, int16_t status, Effects& effects) {
  OrderFacts* facts = orders_[Index(segment)].Find(orderId);
  if (!facts) return false;
  RestingOrder gone;
  int64_t stopPrice = 0;
  auto held = std::find_if(held_.begin(), held_.end(),
                           [&](const HeldOrder& h) { return h.segment == segment && h.order.orderId == orderId; });
  if (held != held_.end()) {
    stopPrice = held->stopPrice;
    gone.orderId = orderId;
    gone.instrument = held->order.instrument;
    gone.side = held->order.side;
    gone.price = held->order.price;
    gone.quantity = gone.original = held->order.quantity;
    held_.erase(held);
  } else {
    // The book is given the owner's own key, as this is the host acting and there is no session
    // whose user could be passed.
    const CancelResult taken = books_[Index(segment)].Cancel(orderId, facts->owner);
    if (taken.error != BookError::kNone) return false;
    gone = taken.order;
  }
  // Recorded before looking for a session, so the returned-order download lists the order whether
  // or not the event below can be sent.
  returned_[Index(segment)].push_back({orderId, facts->owner, gone, status, NowNs(), stopPrice});
  const std::optional<uint64_t> connection = SessionOf(segment, static_cast<int32_t>(facts->owner));
  if (!connection) return true;  // out of the book; its owner hears of it by the returned-order download
  // The order's copy still has its open quantity, so the event is told separately that 0 is left
  // and that the former open quantity was cancelled.
  Send(*connection, OrderEventOf(segment, orderId, gone, 0, gone.quantity, status), effects);
  return true;
}

// The open and cancelled quantities are passed by the caller, because the order's copy cannot tell
// what happened to it. Trigger passes the whole quantity as open and 0 cancelled; Refuse does the
// opposite.
HostMessageValues HostEngine::OrderEventOf(HostSegment segment, int64_t orderId, const RestingOrder& order,
                                           int32_t leaves, int32_t cancelled, int16_t status) const {
  const OrderFacts& o = orders_[Index(segment)].At(orderId);
  HostMessageValues event;
  event.templateId = 10117;
  HostFieldValues& f = event.fields;
  const int64_t now = NowNs();
  f.Set("SendingTime", now);
  f.Set("SecurityID", order.instrument);
  f.Set("OrderID", orderId);
  f.Set("ClOrdID", o.clOrdId);
  f.Set("TrdRegTSEntryTime", now);
  f.Set("TransactTime", now);
  f.Set("Price", order.price == 0 ? kHostNoPriceValue : order.price * PriceScale(segment));
  f.Set("LeavesQty", leaves);
  f.Set("CumQty", order.filled);
  f.Set("CxlQty", cancelled);
  f.Set("OrderQty", order.original);
  f.Set("MessageTag", o.messageTag);
  f.Set("TransactionStatus", status);
  f.Set("OrdType", o.ordType);
  f.Set("Side", SideCode(order.side));
  f.Set("TimeInForce", o.timeInForce);
  f.SetText("PartyIDClientID", o.clientId.substr(0, 12));
  return event;
}

bool HostEngine::KnowsUser(int32_t member, int32_t trader) const { return FindUser(UserKey(member, trader)) != nullptr; }

int HostEngine::SetTraderLimits(int32_t member, int32_t trader, std::optional<TraderLimitValues> limits,
                                Effects& effects) {
  const int32_t key = UserKey(member, trader);
  // An empty value is stored, not erased: the download then answers "no limit", whereas a missing
  // entry would bring back the sample limits. Limits set for a single segment still go before
  // these in the download.
  limits_[key] = limits;
  if (!limits) return 0;
  int told = 0;
  for (const auto& [id, s] : sessions_) {
    if (s.connectionGateway || !s.loggedOn || s.userKey != key) continue;
    Send(id, TraderLimitsMessage(*limits, false), effects);
    ++told;
  }
  return told;
}

// Sends the notice to each of the user's logged-on links, in one segment or in all when none is
// given, and returns how many were told. The links stay open and may log on again.
int HostEngine::ForceLogoff(int32_t member, int32_t trader, std::optional<HostSegment> segment, int32_t reason,
                            const std::string& text, Effects& effects) {
  const int32_t key = UserKey(member, trader);
  const std::string cut = text.substr(0, 256);
  int told = 0;
  for (auto& [id, s] : sessions_) {
    if (s.connectionGateway || !s.loggedOn || s.userKey != key || (segment && s.segment != *segment)) continue;
    HostMessageValues notice;
    notice.templateId = 10012;
    notice.fields.Set("SendingTime", NowNs());
    notice.fields.Set("Reason", reason);
    notice.fields.Set("VarTextLen", static_cast<int64_t>(cut.size()));
    notice.fields.SetText("VarText", cut);
    Send(id, notice, effects);
    // From here the link's requests are rejected as not logged on, and SessionOf no longer finds
    // it for trades and events.
    s.loggedOn = false;
    ++told;
  }
  return told;
}

void HostEngine::HoldLinks(HostSegment segment) { heldSegments_[Index(segment)] = true; }

// A user already held is not added again, so ReleaseLinks counts each user once.
void HostEngine::HoldUserLinks(int32_t member, int32_t trader) {
  const int32_t key = UserKey(member, trader);
  if (std::find(heldUsers_.begin(), heldUsers_.end(), key) == heldUsers_.end()) heldUsers_.push_back(key);
}

// Returns how many holds were ended, not how many links they covered: two held users and one held
// segment give 3. It ends the holds of all segments and users together.
int HostEngine::ReleaseLinks() {
  int ended = static_cast<int>(heldUsers_.size());
  for (bool& held : heldSegments_) ended += held ? 1 : 0;
  heldSegments_ = {};
  heldUsers_.clear();
  return ended;
}

// Only tells whether a link is held; the engine goes on answering and queuing for it, so keeping
// the messages back is up to the caller.
bool HostEngine::LinkHeld(uint64_t connection) const {
  auto it = sessions_.find(connection);
  if (it == sessions_.end()) return false;
  const Session& s = it->second;
  if (heldSegments_[Index(s.segment)]) return true;
  // A link that never logged on has user key 0 and can be held by its segment only.
  return s.userKey != 0 && std::find(heldUsers_.begin(), heldUsers_.end(), s.userKey) != heldUsers_.end();
}

// Counts every link of the segment, the connection-gateway ones included. The held figure covers
// links held through their segment as well as through their user.
HostEngine::LinkCounts HostEngine::Links(HostSegment segment) const {
  LinkCounts counts;
  for (const auto& [id, s] : sessions_) {
    if (s.segment != segment) continue;
    ++counts.links;
    counts.loggedOn += s.loggedOn ? 1 : 0;
    counts.held += LinkHeld(id) ? 1 : 0;
  }
  return counts;
}

// Counts whatever waits outside the book, so stop-loss orders are in the figure along with the
// orders held for their check.
int HostEngine::HeldOrders(HostSegment segment) const {
  return static_cast<int>(std::count_if(held_.begin(), held_.end(), [segment](const HeldOrder& h) { return h.segment == segment; }));
}

}  // namespace testexchange
