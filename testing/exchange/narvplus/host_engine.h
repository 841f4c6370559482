// The test exchange's NARVPlus host as behaviour only, without sockets: what
// it answers to each message of a connection, per segment. The network side
// (narvplus_host.h) feeds it whole messages and carries out its effects, so
// the same engine runs under a TCP server and under a unit test.
//
// Per segment it is two servers in one:
// - the connection gateway (its own port): a connection request 10020 is
//   answered by 10021 naming the actual host's address and port;
// - the actual host: session log-on 10000 (10001, or error 10010 when the
//   user, the password or the script refuses it), the session's further
//   requests 10018 (10019) and 10025 (10005), the session list 10035
//   (10036), password change 10044 (10045), downloads 10008 (10009 and its
//   pages) and 10999 (10998), orders 10100 / 10106 / 10109 (10101, 10107,
//   10110, errors 10010), log-off 10002 (10003); heartbeats 10011 are taken
//   silently.
// An order that trades on entry is answered by the execution response 10103
// (its fills) in place of 10101: the gateway frees a request's pending entry
// with its first answer, so a second answer to the same request would match
// nothing. Each trader side of a trade then gets the trade broadcast 10500,
// which the gateway turns into the trade confirmation; later fills of a
// resting order come as 10500 alone. An order held for its risk check is
// answered with status 221 and released by the order event 10117, which the
// description of the host messages does not lay out: it is written here by
// the two offsets the gateway reads.
// Every reply echoes the request's context number. Times are the exchange
// clock's (common/exchange_clock.h), sent as nanoseconds since 1970 UTC.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "gaqd/messages/host_message_codec.h"
#include "platform/kernel/clock.h"
#include "testing/exchange/narvplus/host_script.h"
#include "testing/exchange/narvplus/order_book.h"
#include "testing/exchange/narvplus/order_facts_table.h"
#include "testing/exchange/traders/trader_store.h"

namespace testexchange {

// A user the host knows. Administrators are answered as traders are; the
// gateway tells them apart by their ids.
struct HostUser {
  int32_t member = 0;
  int32_t trader = 0;
  std::string password;
  bool administrator = false;
};

// The sample users of the test exchange (member 1001: trader 101, the
// administrator 200, the collateral operator 150, the custodian 155,
// trader 102 and trader 000 of user category 5, password "Kdp@2026").
std::vector<HostUser> SampleUsers();

// Error codes the host gives (its own choice; the gateway shows the texts).
inline constexpr int32_t kErrorInvalidUser = 16053;
inline constexpr int32_t kErrorNotLoggedOn = 16054;
inline constexpr int32_t kErrorThrottle = 16388;
inline constexpr int32_t kErrorUnknownOrder = 16273;
inline constexpr int32_t kErrorBadOrder = 16419;
inline constexpr int32_t kErrorNotRoutable = 16999;
inline constexpr int32_t kErrorInvalidMessage = 16000;
inline constexpr const char* kNotRoutableText =
    "message can not be routed since either serviceId is invalid or session is not available";

// The key the host files a user's orders and sessions under.
inline int32_t HostUserKey(int32_t member, int32_t trader) { return member * 100000 + trader; }

// The host's "no price" as a 64-bit field holds it.
inline constexpr int64_t kHostNoPriceValue = INT64_MIN;
// The sample trader's limits (lakhs) and the host's unit of limit amounts.
inline constexpr int64_t kSampleGrossLimit = 500;
inline constexpr int64_t kSampleNetLimit = 250;
inline constexpr int64_t kHostLimitUnit = 100000000;

// Statuses of order replies and order events.
inline constexpr int16_t kStatusAccepted = 0;
inline constexpr int16_t kStatusHeldForCheck = 221;
// A held stop-loss order whose trigger the last price reached: booked now.
inline constexpr int16_t kStatusStopLossTriggered = 172;
inline constexpr int16_t kStatusIocCancelled = 105;
// Accepted under the risk check (the gateway's -784); a market order's rest
// resting as a limit order at its protection price.
inline constexpr int16_t kStatusCheckAccepted = 215;
inline constexpr int16_t kStatusMarketToLimit = 135;
// Execution types of the execution response. 5 asks the gateway for a trade
// notice per fill beside the trade broadcasts: sent only while a segment's
// fill notices are switched on (SendFillNotices).
inline constexpr int kExecTypePartial = 1;
inline constexpr int kExecTypeFilled = 2;
inline constexpr int kExecTypeTradeNotice = 5;
// Time in force as the order requests carry it: 3 immediate or cancel.
inline constexpr int kTimeInForceIoc = 3;

struct HostEngineSettings {
  std::vector<HostUser> users = SampleUsers();
  uint32_t actualHostAddress = 0x7F000001;  // 127.0.0.1
  std::array<uint16_t, kHostSegmentCount> actualHostPorts{};
  uint8_t sessionMode = 2;  // the connection gateway reply's mode byte (1 HF-Lean, else LF-Standard)
  int32_t orderRate = 50;   // reported in the log-on reply when no throttle is set
  int32_t pagesPerBlock = 5;  // download pages per 10009 header
  std::string resetWord = "PriorWord";  // the old-password text of a password reset
  // The exchange's trader store (passwords, their expiry): when given, log-ons
  // and password changes go by it, and a reset is accepted only on an
  // administrator's session for a trader of its member.
  std::shared_ptr<TraderStore> traders;
  OrderBook::Liquidity liquidity;
  // The exchange's date and time the host stamps its messages with (tests
  // of one process may fix it without touching the environment).
  std::function<ExchangeDateTime()> clock = [] { return ExchangeNow(); };
  // Receives one line per order add, modify and cancel received and
  // answered (order_journal.h); empty: no journal.
  std::function<void(const std::string& line)> journal;
};

struct HostCounters {
  int connections = 0;        // accepted so far
  int gatewayRequests = 0;    // 10020 answered
  int logons = 0;             // sessions logged on
  int refusedLogons = 0;
  int orders = 0;             // order adds accepted
  int modifications = 0;
  int cancellations = 0;
  int refusedOrders = 0;      // errors 10010 to order requests (throttle included)
  int throttled = 0;
  int held = 0;
  int fills = 0;              // 10103 sent
  int heartbeats = 0;
  int downloads = 0;          // 10008 and 10999 answered
  int messages = 0;           // messages received, all connections
  int drops = 0;              // links the script closed
  int malformed = 0;          // messages that did not decode
  int marketPictures = 0;     // market picture requests 10046 received
};

class HostEngine {
 public:
  struct Outgoing {
    uint64_t connection = 0;
    std::vector<uint8_t> message;
  };
  struct Effects {
    std::vector<Outgoing> send;
    std::vector<uint64_t> close;  // after what is queued for them is sent
  };

  explicit HostEngine(HostEngineSettings settings = {});

  void Connected(uint64_t connection, HostSegment segment, bool connectionGateway);
  void Message(uint64_t connection, const std::vector<uint8_t>& message, Effects& effects);
  void Disconnected(uint64_t connection);
  // A broken stream (impossible length) or a torn message at close.
  void Malformed(uint64_t connection);

  // Timed work (held orders released by the script's delay).
  void Tick(platform::TimePoint now, Effects& effects);
  std::optional<platform::TimePoint> NextDue() const;

  // ---- the script and the market ----
  HostScript& Script() { return script_; }
  void SetReference(HostSegment segment, int64_t instrument, int64_t price, int64_t tick);
  // Releases the held orders of a segment (accepted), each with its order event.
  void ReleaseHeld(HostSegment segment, Effects& effects);
  // The scrip's last price (workstation units) as the market made it: its
  // trades here or the feed's price and trade commands. Each held stop-loss
  // order of the scrip it reaches (a buy at or above its trigger, a sell at
  // or below) gets its order event 172 and is booked, a limit at its price or
  // a market order; what that trades reaches further triggers.
  // Returns how many it triggered.
  int LastPrice(HostSegment segment, int64_t instrument, int64_t price, Effects& effects);
  // Whether the segment holds a stop-loss order of the scrip.
  bool HoldsStopLoss(HostSegment segment, int64_t instrument) const;
  // Closes every session link of the segment (the connection gateway's too).
  void DropLinks(HostSegment segment, Effects& effects);
  // The counterparty fills a resting order (0: all that is open), at the
  // order's own price or at `price` (workstation units). False when no such
  // order rests.
  bool Cross(HostSegment segment, int64_t orderId, int32_t quantity, Effects& effects,
             std::optional<int64_t> price = std::nullopt);

  // ---- what kdp-exchange's commands ask at run time ----
  // The segment an order id of this host was given on; nullopt: none.
  std::optional<HostSegment> SegmentOfOrder(int64_t orderId) const;
  // Takes a resting order (or one held for its check) out of the book and
  // tells its owner by the order event 10117 with `status`. False when the
  // order neither rests nor is held.
  bool Refuse(HostSegment segment, int64_t orderId, int16_t status, Effects& effects);
  // An order a user entered in an earlier session, resting at `price`
  // (workstation units) without meeting the book; the pending-order download
  // of the user's next log-on lists it. Its order id, or nullopt with the
  // reason when the user, the quantity or the price is not right.
  // The next `count` order adds of the segment (-1 every one, 0 ends it)
  // have their answer (10101, 10103) sent `ms` after their trade broadcasts,
  // so a fill reaches the trader before its order is known.
  void DelayAnswers(HostSegment segment, int32_t count, int32_t ms);
  // While on, the segment's execution responses carry ExecType 5.
  void SendFillNotices(HostSegment segment, bool on);
  // A trade the trader made before its log-on (an order filled whole at
  // `price`, workstation units): only the trade download of its next log-on
  // gives it. The trade number, or nullopt with the reason. The trader is
  // the host's one user with that trader id.
  std::optional<int64_t> SeedTrade(HostSegment segment, int32_t trader, int64_t instrument, char side,
                                   int32_t quantity, int64_t price, const std::string& client,
                                   const std::string& account, std::string& error);
  // A trade of the trader at once (host_admin_feed.cpp): booked as an order
  // filled whole at `price` (workstation units), sent to the trader's session
  // and to the member's administrators' sessions. The trade number, or
  // nullopt with the reason.
  std::optional<int64_t> MakeTradeNow(HostSegment segment, int32_t trader, int64_t instrument, char side,
                                      int32_t quantity, int64_t price, std::string& error, Effects& effects);
  std::optional<int64_t> PlaceResting(HostSegment segment, int32_t member, int32_t trader, int64_t instrument,
                                      char side, int32_t quantity, int64_t price, const std::string& client,
                                      std::string& error, const std::string& account = "P1");
  // A trader's limits in lakhs, as the limits download answers them.
  struct TraderLimitValues {
    int64_t grossBuy = kSampleGrossLimit;
    int64_t grossSell = kSampleGrossLimit;
    int64_t net = kSampleNetLimit;
    // Default scrip-wise quantities (-1 none) and the rights word, whose
    // bits 29 and 30 travel as the message's two flags.
    int32_t buyQty = -1;
    int32_t sellQty = -1;
    int32_t orderQty = -1;
    int64_t orderValue = -1;
    uint32_t rights = 0;
  };
  bool KnowsUser(int32_t member, int32_t trader) const;
  // A user whose rights word in the trader store has the active bit clear
  // (host_limit_sets.cpp): its log-on and orders are refused.
  bool UserSuspended(int32_t userKey) const;
  // Sets a user's limits (nullopt: no limit set, which the download answers
  // with no page). New limits are also sent as an online trader-limits
  // message 10050 to every session of the user; returns how many were told.
  int SetTraderLimits(int32_t member, int32_t trader, std::optional<TraderLimitValues> limits, Effects& effects);
  // The user's limits of one segment (host_limits.cpp): the segment's
  // download answers them and its sessions get them at once as 10050.
  int SetSegmentLimits(int32_t userKey, HostSegment segment, const TraderLimitValues& limits, Effects& effects);
  // What the segment's download answers now (the sample limits when none was set).
  TraderLimitValues SegmentLimitsOf(int32_t userKey, HostSegment segment) const;
  // The risk notice 10033 of kind 1, action 1 (the member in risk-reduction
  // mode) to every session of the segment; the sessions told.
  int SendRiskReduction(HostSegment segment, Effects& effects);
  // The capital utilisation notice 10048 (administrators) or 10049 (traders) to the segment's sessions.
  int SendCapitalNotice(HostSegment segment, int32_t utilisation, int mode, int direction, int kind, Effects& effects);
  // A scrip-wise limit (quantities, -1 none) of the user, in the segment
  // whose book knows the code (equity when none does), and a group-wise
  // limit (lakhs, -1 none) of a segment: the segment's download (sub-keys
  // 11 and 10) answers them and its sessions get them at once (10052,
  // 10051). The sessions told; the scrip's segment in `segment`.
  int SetScripLimit(int32_t userKey, int32_t code, int32_t buy, int32_t sell, HostSegment& segment, Effects& effects);
  int SetGroupLimit(int32_t userKey, HostSegment segment, const std::string& group, int64_t buy, int64_t sell,
                    Effects& effects);
  // The older host's limit sets (host_limit_sets.cpp): a scrip's limit taken
  // away (false when it had none; the sessions told otherwise), the segment
  // a group limit is kept in (the first of equity, derivatives, currency the
  // user has a session on, as the workstation asks its group limits there;
  // equity without one), and one user's scrip and group limits copied to
  // another (the target's sessions told; the sessions told of its scrips).
  bool RemoveScripLimit(int32_t userKey, int32_t code, Effects& effects);
  HostSegment GroupLimitSegment(int32_t userKey) const;
  int CopyUserLimits(int32_t fromKey, int32_t toKey, Effects& effects);
  // The one user with this trader id: its key, or 0 with the reason.
  int32_t UserKeyOfTrader(int32_t trader, std::string& error) const;
  // The forced log-off notice 10012 to the user's sessions (on one segment or
  // all), which are logged off by it; the links stay for the gateway to
  // close. Returns the sessions told.
  int ForceLogoff(int32_t member, int32_t trader, std::optional<HostSegment> segment, int32_t reason,
                  const std::string& text, Effects& effects);
  // Held links: what the host sends on them is kept back (their requests are
  // still taken and answered) until ReleaseLinks sends it all.
  void HoldLinks(HostSegment segment);
  // The links logged on as this user, now and later.
  void HoldUserLinks(int32_t member, int32_t trader);
  // Ends every link hold; the number of holds ended.
  int ReleaseLinks();
  bool LinkHeld(uint64_t connection) const;
  struct LinkCounts {
    int links = 0;     // connections open, the connection gateway's too
    int loggedOn = 0;  // sessions logged on
    int held = 0;      // links whose output is kept back
  };
  LinkCounts Links(HostSegment segment) const;
  // Orders held for their check, not yet released.
  int HeldOrders(HostSegment segment) const;

  // ---- the host's own order events (host_order_events.cpp) ----
  // Returns a resting (or held) order: status 103 by the delete broadcast
  // 10112, any other by the order event 10117 (Refuse). False as Refuse.
  bool ReturnOrder(HostSegment segment, int64_t orderId, int16_t status, Effects& effects);
  // A risk-reduction-mode event 10117 with `status` (216 to 220): 219 takes
  // the order out (returned); the others leave it resting, at `price`
  // (workstation units) and with the new total `quantity` when given. False
  // when the order does not rest, or the quantity is not above what traded.
  bool RrmEvent(HostSegment segment, int64_t orderId, int16_t status, std::optional<int32_t> quantity,
                std::optional<int64_t> price, Effects& effects);
  // A mass cancellation 10122 of a user's resting orders of one instrument
  // on a segment: every one not spared is taken out, the spared ids are sent
  // over `parts` messages (each at most the layout's 500, so there may be
  // more), the last one marked by its action type 1. The orders cancelled,
  // or nullopt with the reason (the user not logged on there, a spared id
  // that is not one of the user's resting orders of that instrument).
  struct MassCancelRequest {
    HostSegment segment = HostSegment::kEquity;
    int32_t member = 0;
    int32_t trader = 0;
    int64_t instrument = 0;
    std::vector<int64_t> spared;
    int parts = 1;
    char reason = 't';
  };
  std::optional<int> MassCancel(const MassCancelRequest& request, Effects& effects, std::string& error);
  // The end-of-day return: every resting order of the user on the segment
  // is taken out and the mass cancellation event 10308 with reason 's' goes
  // to the user's session (naming `instrument`, 0: none). The orders taken
  // out, or nullopt when the user has no session there.
  std::optional<int> EndOfDayReturn(HostSegment segment, int32_t member, int32_t trader, int64_t instrument,
                                    Effects& effects);

  const HostCounters& Counters(HostSegment segment) const { return counters_[Index(segment)]; }
  const OrderBook& Book(HostSegment segment) const { return books_[Index(segment)]; }
  const HostEngineSettings& Settings() const { return settings_; }
  void SetActualHostPort(HostSegment segment, uint16_t port) { settings_.actualHostPorts[Index(segment)] = port; }
  // The order ids the host gave, in order, per segment (tests pick them).
  const std::vector<int64_t>& OrderIds(HostSegment segment) const { return orderIds_[Index(segment)]; }

 private:
  struct Session {
    HostSegment segment = HostSegment::kEquity;
    bool connectionGateway = false;
    bool loggedOn = false;
    int32_t userKey = 0;  // member x 100000 + trader
    int messages = 0;
  };
  // What the host remembers of an order for its replies.
  struct OrderFacts {
    uint64_t owner = 0;       // the user key
    uint64_t connection = 0;  // the session that entered (or last changed) it
    int32_t context = 0;      // that request's context number
    int64_t clOrdId = 0;
    int32_t messageTag = 0;
    int32_t displayQty = 0;
    int ordType = 2;
    int timeInForce = 0;
    std::string clientId;
    std::string account;  // "P1", "A1", "G1", "M1"
  };
  struct HeldOrder {
    HostSegment segment = HostSegment::kEquity;
    NewOrder order;
    std::optional<platform::TimePoint> due;
    // A stop-loss order (OrdType 3 or 4) waits out of the book with its
    // trigger (workstation units) instead of a time, until the last price
    // reaches it (LastPrice).
    int64_t stopPrice = 0;
  };

  struct Trade {
    int64_t orderId = 0;
    uint64_t owner = 0;
    RestingOrder side;  // the order of this side, right after the trade
    Execution execution;
    int64_t timeNs = 0;
  };
  // An order the host took out on its own (Refuse): the returned-order
  // download (sub-key 7) of its owner's next log-on lists it.
  struct ReturnedOrder {
    int64_t orderId = 0;
    uint64_t owner = 0;
    RestingOrder order;  // as it rested when it was taken out
    int16_t status = 0;
    int64_t timeNs = 0;
    int64_t stopPrice = 0;  // a stop-loss order's trigger (workstation units); 0: none
  };

  static size_t Index(HostSegment s) { return static_cast<size_t>(s); }

  void Answer(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  // One journal line for an order request and the first answer queued from `firstAnswer` on.
  void JournalOrder(uint64_t connection, const Session& session, const HostMessageValues& in, const Effects& effects,
                    size_t firstAnswer) const;
  void AnswerGateway(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void Logon(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void OrderAdd(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void OrderModify(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void OrderCancel(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void Download(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void OrderDownload(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void TraderLimits(uint64_t connection, int32_t context, Effects& effects);
  HostMessageValues TraderLimitsMessage(const TraderLimitValues& limits, bool download) const;
  // The scrip-wise (sub-key 11, 10052) or group-wise (10, 10051) rows of the session's user and segment.
  void LimitRows(uint64_t connection, const Session& session, const HostMessageValues& in, int64_t kind,
                 int32_t context, Effects& effects);
  // Whose group or scrip limits a download answers: an administrator's names
  // a trader of its member in the request's scope; anyone else gets its own.
  int32_t LimitsUserOf(const Session& session, int64_t scope) const;
  HostSegment ScripSegment(int32_t code) const;
  HostMessageValues LimitRowsMessage(int32_t userKey, HostSegment segment, bool scrips, bool download) const;
  int TellLimitRows(int32_t userKey, HostSegment segment, bool scrips, Effects& effects);
  void MarketPicture(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void SessionList(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  void PasswordChange(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  bool Throttled(HostSegment segment);
  // The script's refusal of this kind of order request, when one is due: sent.
  bool RefusedByScript(HostSegment segment, OrderRequestKind kind, uint64_t connection, int32_t context,
                       Effects& effects);
  // A market order's protection price: the reference moved by the order's
  // protection (percent x 10^8) against it, on the tick; nullopt when the
  // instrument has no reference.
  std::optional<int64_t> ProtectionPrice(HostSegment segment, int64_t instrument, char side,
                                         int64_t protection) const;
  const HostUser* FindUser(int32_t key) const;
  std::optional<uint64_t> SessionOf(HostSegment segment, int32_t userKey) const;

  void SendError(uint64_t connection, int32_t context, int32_t code, const std::string& text, Effects& effects);
  void Send(uint64_t connection, const HostMessageValues& values, Effects& effects);
  HostMessageValues OrderReply(uint16_t templateId, HostSegment segment, const OrderFacts& facts,
                               const RestingOrder& order, int16_t status);
  // The execution response to an order that traded on entry (answering
  // request `context` on `connection`).
  void SendExecutionReport(HostSegment segment, int64_t orderId, uint64_t connection, int32_t context,
                           const std::vector<Execution>& executions, int32_t cancelled, Effects& effects,
                           int64_t marketToLimitPrice = 0);
  // Each trader side's trade broadcast.
  void BroadcastTrades(HostSegment segment, int64_t orderId, const std::vector<Execution>& executions,
                       Effects& effects);
  // Books one side's trade and tells its owner, when logged on.
  void Broadcast(HostSegment segment, int64_t orderId, const RestingOrder& side, const Execution& e, Effects& effects);
  HostMessageValues TradeMessage(HostSegment segment, const Trade& trade, int64_t sequence, bool download) const;
  // The same trade as an administrator gets it: its TradeID names the trader
  // (the user key, whose last five digits are the trader id).
  HostMessageValues AdminTradeMessage(HostSegment segment, const Trade& trade, int64_t sequence, bool download) const;
  // The online feed: each logged-on administrator of the trade's member, on the segment, gets the trade.
  void SendToAdministrators(HostSegment segment, const Trade& trade, int64_t sequence, Effects& effects);
  // One page of the returned-order download: the order download record 10116.
  HostMessageValues ReturnedOrderMessage(HostSegment segment, const ReturnedOrder& order, int64_t sequence) const;
  void SendOrderEvent(HostSegment segment, int64_t orderId, int16_t status, Effects& effects);
  // The order event 10117 of one order as it stands (`order`), with the
  // open and cancelled quantities and the status given.
  HostMessageValues OrderEventOf(HostSegment segment, int64_t orderId, const RestingOrder& order, int32_t leaves,
                                 int32_t cancelled, int16_t status) const;
  void Release(const HeldOrder& held, Effects& effects);
  void Trigger(const HeldOrder& held, Effects& effects);
  // A change of a held stop-loss order, answered; false: the order is not one.
  bool ModifyHeldStopLoss(uint64_t connection, Session& session, const HostMessageValues& in, Effects& effects);
  // An order's answer, sent now or kept for its delay (DelayAnswers).
  void SendAnswer(HostSegment segment, Effects&& answer, Effects& effects);
  int64_t NowNs() const;
  // The 10009 that opens a download: its last sequence, its total and the pages that follow.
  HostMessageValues DownloadHeader(int32_t context, int64_t endSeq, int64_t total, int64_t pages) const;

  HostEngineSettings settings_;
  HostScript script_;
  int32_t utcOffsetSeconds_ = 0;
  std::map<uint64_t, Session> sessions_;
  std::array<OrderBook, kHostSegmentCount> books_;
  std::array<OrderFactsTable<OrderFacts>, kHostSegmentCount> orders_;
  std::array<std::vector<int64_t>, kHostSegmentCount> orderIds_;
  std::array<std::vector<Trade>, kHostSegmentCount> trades_;
  std::array<std::vector<ReturnedOrder>, kHostSegmentCount> returned_;
  std::array<std::deque<platform::TimePoint>, kHostSegmentCount> throttleWindow_;
  std::vector<HeldOrder> held_;
  struct DelayedAnswer {
    platform::TimePoint due;
    std::vector<Outgoing> send;
  };
  struct AnswerDelay {
    int32_t count = 0;
    int32_t ms = 0;
  };
  std::vector<DelayedAnswer> delayed_;
  std::array<AnswerDelay, kHostSegmentCount> answerDelays_{};
  std::array<bool, kHostSegmentCount> fillNotices_{};
  std::array<HostCounters, kHostSegmentCount> counters_{};
  std::map<int32_t, std::optional<TraderLimitValues>> limits_;  // by user key; absent: the sample limits
  std::map<std::pair<int32_t, int>, TraderLimitValues> segmentLimits_;  // by user key and segment, first
  std::map<std::pair<int32_t, int>, std::map<int32_t, std::pair<int32_t, int32_t>>> scripLimits_;  // code: buy, sell
  std::map<std::pair<int32_t, int>, std::map<std::string, std::pair<int64_t, int64_t>>> groupLimits_;  // lakhs
  std::array<bool, kHostSegmentCount> heldSegments_{};
  std::vector<int32_t> heldUsers_;  // user keys
};

}  // namespace testexchange
