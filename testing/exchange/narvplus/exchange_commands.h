// kdp-exchange's commands at run time, from standard input and its control
// socket (testing/exchange/control_server.h), one a line, each answered by
// one line "ok ..." or "error ...". A command that is not right in any word
// changes nothing.
//
//   price SCRIP PRICE [QTY]         the feed: a scrip's last price, sent at
//   trade SCRIP PRICE QTY           once (kdp-feed's commands, forwarded to
//   walk SCRIP|all                  its control socket, --feed-control)
//   session CODE                    (the market session, 4 Closing)
//   fill ORDER [QTY] [PRICE]        the counterparty fills a resting order
//                                   (all that is open; at its own price): the
//                                   owner gets the trade broadcast 10500
//   refuse ORDER STATUS             a resting or held order is taken out; the
//                                   owner gets the order event 10117 with STATUS
//   limits MEMBER TRADER BUY SELL NET   the trader's limits in lakhs (what
//   limits MEMBER TRADER none       the limits download answers; new limits
//                                   also go to its sessions as 10050)
//   limits TRADER SEG gross-buy=L gross-sell=L net=L buy-qty=Q sell-qty=Q
//          order-qty=Q order-value=L rights=HEX
//                                   one segment's limits (-1 none; keys not
//                                   given keep their value), sent at once
//   rrm SEG                         the risk notice 10033: the member is in
//                                   risk-reduction mode (24004 at kdp)
//   scrip-limit TRADER CODE BUY SELL, group-limit TRADER SEG NAME BUY SELL
//                                   a scrip-wise (quantities) or group-wise
//                                   (lakhs) limit, -1 none: downloads 10052,
//                                   10051 and sent at once
//   hold link SEG|ALL               what the host sends on the links is kept
//   hold link MEMBER TRADER         back (their requests are still answered)
//   hold SEG|ALL [COUNT] [MS]       order adds held for their check (the script's)
//   release [SEG|ALL]               held links send what they kept, held
//                                   orders are released (10117), holds end
//   refuse-order SEG add|modify|cancel COUNT CODE TEXT...
//   check-accept SEG [COUNT], market-remainder SEG [TRADED] [COUNT]
//                                   order requests refused with CODE, adds
//                                   accepted under the risk check (215), a
//                                   market order's rest resting as a limit
//                                   order at its protection price (135) (the
//                                   script's)
//   drop SEG|ALL                    the segment's links are closed now
//   drop SEG after N | on ID        ... later (the script's)
//   logoff MEMBER TRADER [SEG|ALL]  the forced log-off notice 10012
//   refuse-logon ..., throttle ...  the script's commands (host_script.h)
//   picture SEG throttle|refuse|hold [COUNT], picture SEG answer
//                                   market pictures 10046 refused as throttled,
//                                   refused, or held unanswered (the script's)
//   pictures                        the 10046 received per segment
//   rest MEMBER TRADER SEG SCRIP B|S QTY PRICE [CLIENT]
//                                   an order the user entered earlier rests
//                                   as it is (the next log-on's download
//                                   lists it)
//   trade SEG TRADER SCRIP B|S QTY PRICE CLIENT ACCOUNT
//                                   a trade the trader made before its
//                                   log-on; the trade download of its next
//                                   log-on gives it
//   delay-answer SEG COUNT MS       the next COUNT order adds are answered
//                                   MS after their trade broadcasts
//   fill-notices SEG on|off         execution responses carry ExecType 5: the
//                                   gateway adds a trade notice per fill
//   return ORDER [103|235]          the host returns a resting order: 10112
//                                   (103) or 10117 (235, the default)
//   change ORDER STATUS             the host changes an order on its own and
//                                   takes it out: 10117 with 199, 232-234,
//                                   236, 237 or 243
//   rrm ORDER STATUS [QTY [PRICE]]  a risk-reduction-mode event 10117 (216 to
//                                   220; 219 returns the order)
//   masscancel MEMBER TRADER SEG SCRIP [PARTS [SPARED...]]
//                                   the user's resting orders of the scrip,
//                                   but the spared, cancelled: 10122 in PARTS
//   eod MEMBER TRADER SEG [SCRIP]   the end-of-day return: 10308 reason 's'
//   status, help [COMMAND]
//
// ORDER is the host's order number (the OrderID of its replies); prices
// are in rupees ("101.25"; four decimals for currency), quantities whole.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"
#include "testing/exchange/control_lines.h"
#include "testing/exchange/narvplus/narvplus_host.h"

namespace testexchange {

// Hands a feed command to the feed and gives back its answer line.
using FeedForward = std::function<std::string(std::string_view line)>;

// The forward to a feed's control socket; with an empty name, every feed
// command is answered with an error saying how to give the feed.
FeedForward ForwardToFeed(std::string controlName, platform::Duration wait = std::chrono::seconds(5));

inline constexpr const char* kSegmentLimitKeys =
    "gross-buy=L gross-sell=L net=L (lakhs) buy-qty=Q sell-qty=Q order-qty=Q order-value=L rights=HEX, -1 none";

class ExchangeCommands {
 public:
  ExchangeCommands(NarvPlusHost& host, FeedForward feed);
  ExchangeCommands(const ExchangeCommands&) = delete;
  ExchangeCommands& operator=(const ExchangeCommands&) = delete;

  // One line; any thread, one line at a time. Nullopt for empty lines and comments.
  std::optional<std::string> Answer(std::string_view line);
  const ControlTable& Table() const { return table_; }

 private:
  std::string Fill(const ControlWords& w);
  std::string FillInUnits(const ControlWords& w);  // fills ORDER COUNT: COUNT trades of one unit
  std::string Refuse(const ControlWords& w);
  std::string Limits(const ControlWords& w);
  // limit_commands.cpp: limits TRADER SEG KEY=VALUE..., rrm SEG.
  std::string SegmentLimits(const ControlWords& w);
  std::string RiskReduction(const ControlWords& w);
  std::string ScripLimit(const ControlWords& w);
  std::string GroupLimit(const ControlWords& w);
  std::string Capital(const ControlWords& w);
  std::string Hold(const ControlWords& w, std::string_view line);
  std::string Release(const ControlWords& w);
  std::string Rest(const ControlWords& w);
  std::string SeedTrade(const ControlWords& w);
  // After the feed took a scrip's price (price, trade): the held stop-loss
  // orders of the scrip whose triggers it reaches are booked. `fed` is the
  // feed's answer, given back.
  std::string FedPriceReached(const ControlWords& w, std::string fed);
  std::string AdminTrade(const ControlWords& w);  // admin_trade_command.cpp
  std::string DelayAnswer(const ControlWords& w);
  std::string FillNotices(const ControlWords& w);
  // The host's own order events.
  std::string ReturnOrder(const ControlWords& w);
  std::string ChangeOrder(const ControlWords& w);
  std::string Rrm(const ControlWords& w);
  std::string MassCancel(const ControlWords& w);
  std::string EndOfDay(const ControlWords& w);
  // An order event of `status` for the order in w[0], done by `event`.
  std::string OrderEvent(const ControlWords& w, int64_t status, const char* done,
                         const std::function<bool(HostEngine&, HostSegment, int64_t, HostEngine::Effects&)>& event);
  std::string Drop(const ControlWords& w, std::string_view line);
  std::string Logoff(const ControlWords& w);
  std::string Script(std::string_view line);
  std::string Status();
  std::string Pictures();

  NarvPlusHost& host_;
  FeedForward feed_;
  ControlTable table_;
  std::mutex mutex_;
};

}  // namespace testexchange
