/*
 * Answers one-line text commands that steer a running test exchange, each with a single "ok ..."
 * or "error ..." line. The constructor fills a command table with usage texts, word counts and
 * handlers, and Answer runs a line through that table under a mutex. A typical handler checks its
 * words first and then works on the engine inside a host_.Run callback, which writes the result
 * into a captured string. Other lines are passed on unsplit, either to the feed process or to the
 * host's own command parser. Price and trade lines go to the feed first and reach the engine only
 * if the feed accepted them.
 */
#include "testing/exchange/narvplus/exchange_commands.h"

#include <algorithm>
#include <vector>

#include "testing/exchange/control_server.h"

namespace testexchange {

namespace {

// The order here is the order in which ALL is worked through and in which status and pictures list
// the segments. FedPriceReached does not use this array: it casts 0 to kHostSegmentCount - 1 to
// HostSegment.
constexpr std::array<HostSegment, kHostSegmentCount> kAllSegments = {HostSegment::kEquity, HostSegment::kDerivatives,
                                                                    HostSegment::kCurrency};

// "EQ", "DER", "CUR" or "ALL".
std::optional<std::vector<HostSegment>> Segments(std::string_view word) {
  // ALL is not a segment of its own, so it is matched before the parser is asked. Returning a list
  // in both cases lets callers run one loop for a single segment and for all of them.
  if (word == "ALL") return std::vector<HostSegment>(kAllSegments.begin(), kAllSegments.end());
  if (auto s = ParseHostSegment(word)) return std::vector<HostSegment>{*s};
  return std::nullopt;
}

// For commands that take ALL. Those that need exactly one segment call ParseHostSegment themselves
// and word their error without ALL.
std::string BadSegment(std::string_view word) {
  return "error unknown segment \"" + std::string(word) + "\" (EQ, DER, CUR or ALL)";
}

// Prices of the currency segment are in ten-thousandths, the rest in hundredths.
int64_t PriceUnit(HostSegment segment) { return segment == HostSegment::kCurrency ? 10000 : 100; }

// A user is the pair of member and trader number; the engine calls here take both together.
struct User {
  int32_t member = 0;
  int32_t trader = 0;
  // The form used in answers: member 100 and trader 5 give "100/5".
  std::string Name() const { return std::to_string(member) + "/" + std::to_string(trader); }
};

// Writes error only when it returns nothing, so callers return that text as the whole answer. A
// member starts at 1 but trader 0 is accepted. Both are capped at 99999, so the narrowing to 32
// bits loses nothing.
std::optional<User> ParseUser(std::string_view member, std::string_view trader, std::string& error) {
  int64_t m = 0, t = 0;
  if (!ParseControlNumber(member, 1, 99999, m)) {
    error = "error \"" + std::string(member) + "\" is not a member id";
    return std::nullopt;
  }
  if (!ParseControlNumber(trader, 0, 99999, t)) {
    error = "error \"" + std::string(trader) + "\" is not a trader id";
    return std::nullopt;
  }
  return User{static_cast<int32_t>(m), static_cast<int32_t>(t)};
}

// The answer whenever host_.Run returns false. The callback's string must not be used then, since
// it may still be empty or hold only the initial "ok".
const char* const kNotRunning = "error the host is not running";

}  // namespace

// The returned function owns its copy of the control name, so it can outlive the caller's string.
// An empty name is not refused here but on each forwarded line, so the exchange can be set up
// without a feed and its other commands still work.
FeedForward ForwardToFeed(std::string controlName, platform::Duration wait) {
  return [controlName = std::move(controlName), wait](std::string_view line) -> std::string {
    if (controlName.empty()) {
      return "error no feed to send to: start kdp-feed with --control NAME and kdp-exchange with --feed-control NAME";
    }
    std::string error;
    std::optional<std::string> answer = AskControl(controlName, line, wait, &error);
    if (!answer) return "error the feed did not answer: " + error;
    // rfind with position 0 is a prefix test. It keeps the rule that an answer starts with ok or
    // error, which FedPriceReached depends on: a feed answer "busy" becomes an error that quotes
    // it.
    if (answer->rfind("ok", 0) != 0 && answer->rfind("error", 0) != 0) return "error the feed answered \"" + *answer + "\"";
    return *answer;
  };
}

// Each entry gives the name, usage, help, least and greatest number of words after the name, and
// the handler. Handlers read w[0] and the other required words without testing the size, so they
// rely on the minimum given here; lower it only together with the handler. The lambdas capture
// this, so the object has to stay at its address while the table is in use.
ExchangeCommands::ExchangeCommands(NarvPlusHost& host, FeedForward feed) : host_(host), feed_(std::move(feed)) {
  // Ignores the split words and sends the line as it came, so the feed parses it itself. It is
  // copied into the price and trade handlers and serves as the whole handler of walk and session.
  auto forward = [this](const ControlWords&, std::string_view line) { return feed_(line); };
  // The forward call is an argument of FedPriceReached, so the feed has answered before any
  // stop-loss order is looked at.
  table_.Add({"price", "price SCRIP PRICE [QTY]",
              "the feed sends the scrip's last price (and quantity) at once; the scrip keeps it until walk; held "
              "stop-loss orders it reaches are triggered",
              2, 3, [this, forward](const ControlWords& w, std::string_view line) {
                return FedPriceReached(w, forward(w, line));
              }});
  // The table can only express a range, 3 to 8 words, while just the two ends are valid; 4 to 7
  // words fall through to the usage error. The eight-word form goes to the engine alone and never
  // reaches the feed.
  table_.Add({"trade", "trade SCRIP PRICE QTY | trade SEG TRADER SCRIP B|S QTY PRICE CLIENT ACCOUNT",
              "the feed sends a trade of the scrip at once (last price and quantity, volume, trades); with eight "
              "words a trade the trader made before its log-on, which the trade download of its log-on gives",
              3, 8, [this, forward](const ControlWords& w, std::string_view line) {
                if (w.size() == 8) return SeedTrade(w);
                if (w.size() == 3) return FedPriceReached(w, forward(w, line));
                return std::string("error usage: trade SCRIP PRICE QTY | trade SEG TRADER SCRIP B|S QTY PRICE "
                                   "CLIENT ACCOUNT");
              }});
  table_.Add({"admin-trade", "admin-trade TRADER SEG CODE B|S QTY PRICE",
              "a trade of the trader at once: its session and the member's administrators get it", 6, 6,
              [this](const ControlWords& w, std::string_view) { return AdminTrade(w); }});
  // This entry and the next concern the feed only: the engine is not touched and the feed's answer
  // is returned as it is.
  table_.Add({"walk", "walk SCRIP|all", "a scrip given a price by the feed moves with the market again", 1, 1, forward});
  table_.Add({"session", "session CODE",
              "the feed's session broadcasts carry market session CODE from now on, sent at once (4: Closing)", 1, 1,
              forward});
  table_.Add({"fill", "fill ORDER [QTY] [PRICE]",
              "the counterparty fills a resting order (all that is open, at its own price); its owner gets the "
              "trade 10500",
              1, 3, [this](const ControlWords& w, std::string_view) { return Fill(w); }});
  table_.Add({"fills", "fills ORDER COUNT",
              "the counterparty fills a resting order COUNT times, one unit a trade, at its own price; its owner "
              "gets COUNT trades 10500 at once",
              2, 2, [this](const ControlWords& w, std::string_view) { return FillInUnits(w); }});
  table_.Add({"refuse", "refuse ORDER STATUS",
              "takes a resting or held order out; its owner gets the order event 10117 with STATUS", 2, 2,
              [this](const ControlWords& w, std::string_view) { return Refuse(w); }});
  table_.Add({"limits", "limits MEMBER TRADER BUY SELL NET | limits MEMBER TRADER none | limits TRADER SEG KEY=VALUE...",
              "the trader's limits in lakhs as the limits download answers them (none: no limit set); new limits "
              "also go to the trader's sessions as 10050. With a segment: " + std::string(kSegmentLimitKeys),
              2, SIZE_MAX, [this](const ControlWords& w, std::string_view) {
                // The second word tells the forms apart: "limits 5 EQ ..." has a segment there,
                // "limits 100 5 none" a trader number.
                return w.size() >= 2 && ParseHostSegment(w[1]) ? SegmentLimits(w) : Limits(w);
              }});
  table_.Add({"scrip-limit", "scrip-limit TRADER CODE BUY SELL",
              "a scrip-wise limit in quantities (-1 none): the scrip-limits download 10052 and sent at once", 4, 4,
              [this](const ControlWords& w, std::string_view) { return ScripLimit(w); }});
  table_.Add({"group-limit", "group-limit TRADER SEG NAME BUY SELL",
              "a group-wise limit in lakhs (-1 none): the group-limits download 10051 and sent at once", 5, 5,
              [this](const ControlWords& w, std::string_view) { return GroupLimit(w); }});
  table_.Add({"hold", "hold link SEG|ALL | hold link MEMBER TRADER | hold SEG|ALL [COUNT] [MS]",
              "hold link: what the host sends on the links is kept back until release; hold SEG: the next COUNT "
              "order adds (default 1, -1 every one) are held for their check (status 221), released after MS or by "
              "release",
              1, 3, [this](const ControlWords& w, std::string_view line) { return Hold(w, line); }});
  table_.Add({"release", "release [SEG|ALL]",
              "held links send what they kept, orders held for their check (of the segment, or all) are released "
              "(10117), the holds end",
              0, 1, [this](const ControlWords& w, std::string_view) { return Release(w); }});
  table_.Add({"drop", "drop SEG|ALL | drop SEG|ALL after N | drop SEG|ALL on ID",
              "closes the segment's links now, or at a link's N-th message or at a message with that id", 1, 3,
              [this](const ControlWords& w, std::string_view line) { return Drop(w, line); }});
  table_.Add({"logoff", "logoff MEMBER TRADER [SEG|ALL]",
              "the forced log-off notice 10012 to the trader's sessions, which it logs off", 2, 3,
              [this](const ControlWords& w, std::string_view) { return Logoff(w); }});
  // The text may hold any number of words, hence no upper limit. The handler passes the raw line
  // rather than the split words, so the text reaches the host as it was typed.
  table_.Add({"refuse-logon", "refuse-logon SEG|ALL CODE TEXT...",
              "session log-ons are refused with error CODE and TEXT (CODE 0 ends it)", 2, SIZE_MAX,
              [this](const ControlWords&, std::string_view line) { return Script(line); }});
  table_.Add({"throttle", "throttle SEG|ALL COUNT [WINDOW-MS]",
              "at most COUNT order requests a window; the rest are refused (COUNT 0 ends it)", 2, 3,
              [this](const ControlWords&, std::string_view line) { return Script(line); }});
  table_.Add({"picture", "picture SEG|ALL throttle|refuse|hold [COUNT] | picture SEG|ALL answer",
              "the next COUNT market pictures 10046 (default 1, -1 every one) are refused as throttled (the gateway "
              "answers status 1000), refused (status 1) or held unanswered; answer ends it",
              2, 3, [this](const ControlWords&, std::string_view line) { return Script(line); }});
  table_.Add({"refuse-order", "refuse-order SEG|ALL add|modify|cancel COUNT CODE TEXT...",
              "the next COUNT order requests of that kind (-1 every one) are refused by error 10010 with CODE and "
              "TEXT (COUNT 0 ends it)",
              3, SIZE_MAX, [this](const ControlWords&, std::string_view line) { return Script(line); }});
  table_.Add({"check-accept", "check-accept SEG|ALL [COUNT]",
              "the next COUNT order adds that rest (default 1, -1 every one) are accepted under the risk check: "
              "status 215",
              1, 2, [this](const ControlWords&, std::string_view line) { return Script(line); }});
  table_.Add({"market-remainder", "market-remainder SEG|ALL [TRADED] [COUNT]",
              "the next COUNT market orders (default 1, -1 every one) trade only TRADED (default 0); the rest rests "
              "as a limit order at the order's protection price, answered with status 135",
              1, 3, [this](const ControlWords&, std::string_view line) { return Script(line); }});
  table_.Add({"rest", "rest MEMBER TRADER SEG SCRIP B|S QTY PRICE [CLIENTID [OWN|CLIENT|INST|SPLCLI]]",
              "an order the user entered in an earlier session rests at PRICE without meeting the book (client "
              "CL01 unless given, on the client's own account unless a client type is given: a CLIENT trade can "
              "be rectified, an OWN one cannot); the pending-order download of the user's next log-on lists it",
              7, 9, [this](const ControlWords& w, std::string_view) { return Rest(w); }});
  table_.Add({"return", "return ORDER [103|235]",
              "the host returns a resting or held order: the delete broadcast 10112 with status 103, or the order "
              "event 10117 with status 235 (the default)",
              1, 2, [this](const ControlWords& w, std::string_view) { return ReturnOrder(w); }});
  table_.Add({"change", "change ORDER STATUS",
              "the host changes an order on its own and takes it out: order event 10117 with STATUS 199, 232, 233, "
              "234, 236, 237 or 243",
              2, 2, [this](const ControlWords& w, std::string_view) { return ChangeOrder(w); }});
  // One word is the segment form and goes to RiskReduction; two or more name an order and go to
  // Rrm, which can then count on w[1] being there.
  table_.Add({"rrm", "rrm ORDER STATUS [QTY [PRICE]] | rrm SEG",
              "a risk-reduction-mode event 10117 with STATUS 216 to 220: 219 returns the order, the others leave it "
              "resting (with the new total QTY and PRICE when given); rrm SEG: the risk notice 10033 (kind 1, "
              "action 1) to the segment's sessions, the member in risk-reduction mode",
              1, 4, [this](const ControlWords& w, std::string_view) {
                return w.size() == 1 ? RiskReduction(w) : Rrm(w);
              }});
  table_.Add({"capital", "capital SEG UTIL MODE DIRECTION KIND",
              "the capital utilisation notice (10048 administrators, 10049 traders) to the segment's sessions: UTIL "
              "hundredths of a per cent, MODE 0/1/2 (1 into, 2 out of risk reduction), DIRECTION 0 up 1 down, KIND 0 the "
              "member, 1 its trading member (member + 1)",
              5, 5, [this](const ControlWords& w, std::string_view) { return Capital(w); }});
  table_.Add({"masscancel", "masscancel MEMBER TRADER SEG SCRIP [PARTS [SPARED...]]",
              "the user's resting orders of the scrip are cancelled but the SPARED order ids: mass cancellation "
              "10122 in PARTS messages (default 1; more when the spared ids do not fit), the last marked",
              4, SIZE_MAX, [this](const ControlWords& w, std::string_view) { return MassCancel(w); }});
  table_.Add({"eod", "eod MEMBER TRADER SEG [SCRIP]",
              "the end-of-day return: the user's resting orders of the segment are taken out and the mass "
              "cancellation event 10308 with reason 's' (naming SCRIP when given) is sent",
              3, 4, [this](const ControlWords& w, std::string_view) { return EndOfDay(w); }});
  table_.Add({"delay-answer", "delay-answer SEG COUNT MS",
              "the next COUNT order adds of the segment (-1 every one, 0 ends it) are answered (10101, 10103) MS "
              "after their trade broadcasts, so a fill comes before its order is known",
              3, 3, [this](const ControlWords& w, std::string_view) { return DelayAnswer(w); }});
  table_.Add({"fill-notices", "fill-notices SEG on|off",
              "the segment's execution responses (10103) carry ExecType 5, for which the gateway sends a trade "
              "notice per fill beside the trade broadcast (off: ExecType 1 or 2, the broadcast alone)",
              2, 2, [this](const ControlWords& w, std::string_view) { return FillNotices(w); }});
  table_.Add({"pictures", "pictures", "the market picture requests 10046 received: \"ok EQ n DER n CUR n\"", 0, 0,
              [this](const ControlWords&, std::string_view) { return Pictures(); }});
  table_.Add({"status", "status", "links, sessions, orders and holds per segment, and the feed", 0, 0,
              [this](const ControlWords&, std::string_view) { return Status(); }});
}

// The lock is held for the whole command, so commands run one after the other. That includes the
// wait for the feed: while a forwarded line is unanswered, commands from other threads wait too.
std::optional<std::string> ExchangeCommands::Answer(std::string_view line) {
  std::lock_guard lock(mutex_);
  return table_.Answer(line);
}

// Parses what it can before entering the host, then finds the order, checks the open quantity,
// crosses it and reads the book again within a single Run. With 100 open, "fill 7 30" crosses 30
// and answers with 70 open.
std::string ExchangeCommands::Fill(const ControlWords& w) {
  int64_t order = 0, quantity = 0;
  if (!ParseControlNumber(w[0], 1, INT64_MAX, order)) return "error \"" + std::string(w[0]) + "\" is not an order number";
  // Zero is allowed and has the same meaning as leaving the quantity out: all that is open. It is
  // also the only way to give a price without working out the quantity, as in "fill 7 0 101.5".
  // The upper bound makes the later cast to int32_t lossless.
  if (w.size() >= 2 && !ParseControlNumber(w[1], 0, INT32_MAX, quantity)) {
    return "error \"" + std::string(w[1]) + "\" is not a quantity (0: all that is open)";
  }
  std::string answer;
  // The callback captures locals by reference and answer is read straight after, so this relies on
  // Run finishing the callback before it returns. A return inside leaves only the callback, which
  // is why each early exit sets answer first.
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const std::optional<HostSegment> segment = engine.SegmentOfOrder(order);
    if (!segment) {
      answer = "error the host gave no order " + std::to_string(order);
      return;
    }
    const std::optional<RestingOrder> resting = engine.Book(*segment).Find(order);
    if (!resting) {
      answer = "error order " + std::to_string(order) + " does not rest in the book (filled, cancelled, refused or "
               "held for its check)";
      return;
    }
    // A quantity of 0 passes this test and is replaced by the open quantity further down.
    if (quantity > resting->quantity) {
      answer = "error order " + std::to_string(order) + " has only " + std::to_string(resting->quantity) + " open";
      return;
    }
    // The price can only be parsed here, because its unit depends on the segment and that is known
    // only once the order has been found. Left empty, it tells Cross that no price was given, and
    // the answer then shows the order's own price.
    std::optional<int64_t> price;
    if (w.size() == 3) {
      int64_t p = 0;
      if (!ParseControlPrice(w[2], PriceUnit(*segment), p)) {
        answer = "error \"" + std::string(w[2]) + "\" is not a price (rupees, at most " +
                 (PriceUnit(*segment) == 100 ? "2" : "4") + " decimals)";
        return;
      }
      price = p;
    }
    // From here on 0 no longer stands for everything: the real number of units goes to Cross and
    // into the answer.
    const int32_t filling = quantity == 0 ? resting->quantity : static_cast<int32_t>(quantity);
    if (!engine.Cross(*segment, order, filling, effects, price)) {
      answer = "error order " + std::to_string(order) + " could not be filled";
      return;
    }
    // The book is asked again because resting is a copy from before the cross and still has the
    // old quantity. An order that was filled completely is no longer found, which is reported as 0
    // open.
    const std::optional<RestingOrder> after = engine.Book(*segment).Find(order);
    answer = std::string("ok filled ") + HostSegmentName(*segment) + " order " + std::to_string(order) + ": " +
             std::to_string(filling) + " at " + FormatControlPrice(price.value_or(resting->price), PriceUnit(*segment)) +
             ", " + std::to_string(after ? after->quantity : 0) + " open";
  });
  return ran ? answer : kNotRunning;
}

// Makes count separate one-unit trades rather than one trade of count units. All of them add to
// the same effects object within one Run, so the owner's messages come from a single pass through
// the host.
std::string ExchangeCommands::FillInUnits(const ControlWords& w) {
  int64_t order = 0, count = 0;
  if (!ParseControlNumber(w[0], 1, INT64_MAX, order)) return "error \"" + std::string(w[0]) + "\" is not an order number";
  if (!ParseControlNumber(w[1], 1, 1'000'000, count)) {
    return "error \"" + std::string(w[1]) + "\" is not a count of trades (1 to 1000000)";
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const std::optional<HostSegment> segment = engine.SegmentOfOrder(order);
    // An unknown order number and an order that no longer rests both end up empty here and share
    // one error text. The segment is dereferenced only when it is set.
    const std::optional<RestingOrder> resting = segment ? engine.Book(*segment).Find(order) : std::nullopt;
    if (!resting) {
      answer = "error order " + std::to_string(order) + " does not rest in the book";
      return;
    }
    // Checked before the first trade, so a count that is too large fills nothing.
    if (count > resting->quantity) {
      answer = "error order " + std::to_string(order) + " has only " + std::to_string(resting->quantity) + " open";
      return;
    }
    for (int64_t i = 0; i < count; ++i) {
      // The loop stops at the first cross that fails. The trades before it are not taken back
      // here, so the error gives their number: i is the count already done.
      if (!engine.Cross(*segment, order, 1, effects)) {
        answer = "error order " + std::to_string(order) + " could not be filled after " + std::to_string(i) + " trades";
        return;
      }
    }
    // resting was copied before the loop, so the open quantity is worked out instead of read back:
    // 5 open and a count of 3 give 2.
    answer = std::string("ok filled ") + HostSegmentName(*segment) + " order " + std::to_string(order) + ": " +
             std::to_string(count) + " trades of 1, " + std::to_string(resting->quantity - count) + " open";
  });
  return ran ? answer : kNotRunning;
}

// Unlike the fills, this also takes orders held for their check, so it does not look in the book
// itself but leaves the search to engine.Refuse. The status is limited to INT16_MAX because it is
// passed on as an int16_t.
std::string ExchangeCommands::Refuse(const ControlWords& w) {
  int64_t order = 0, status = 0;
  if (!ParseControlNumber(w[0], 1, INT64_MAX, order)) return "error \"" + std::string(w[0]) + "\" is not an order number";
  if (!ParseControlNumber(w[1], 1, INT16_MAX, status)) {
    return "error \"" + std::string(w[1]) + "\" is not a status (1 to 32767)";
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const std::optional<HostSegment> segment = engine.SegmentOfOrder(order);
    // The order of the tests matters: the segment may only be dereferenced once it is known to be
    // set.
    if (!segment || !engine.Refuse(*segment, order, static_cast<int16_t>(status), effects)) {
      answer = "error order " + std::to_string(order) + " neither rests in the book nor is held for its check";
      return;
    }
    answer = std::string("ok refused ") + HostSegmentName(*segment) + " order " + std::to_string(order) +
             " with status " + std::to_string(status);
  });
  return ran ? answer : kNotRunning;
}

// The word count selects the form: three words must end in "none", five carry the three limits,
// and two or four get the usage error. An empty limits value means that no limit is set, which
// differs from three limits of 0.
std::string ExchangeCommands::Limits(const ControlWords& w) {
  std::string error;
  const std::optional<User> user = ParseUser(w[0], w[1], error);
  if (!user) return error;
  std::optional<HostEngine::TraderLimitValues> limits;
  if (w.size() == 3) {
    if (w[2] != "none") return "error usage: limits MEMBER TRADER BUY SELL NET | limits MEMBER TRADER none";
  } else if (w.size() == 5) {
    int64_t values[3] = {};
    for (size_t k = 0; k < 3; ++k) {
      // The values are whole lakhs from 0 to 1000000000. There is no -1 for "none" as in the
      // scrip-limit and group-limit commands; here that is the separate "none" form.
      if (!ParseControlNumber(w[2 + k], 0, 1000000000, values[k])) {
        return "error \"" + std::string(w[2 + k]) + "\" is not a limit (lakhs, a whole number)";
      }
    }
    limits = HostEngine::TraderLimitValues{values[0], values[1], values[2]};
  } else {
    return "error usage: limits MEMBER TRADER BUY SELL NET | limits MEMBER TRADER none";
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    // A mistyped user is reported as an error before any limit is stored.
    if (!engine.KnowsUser(user->member, user->trader)) {
      answer = "error the host knows no user " + user->Name();
      return;
    }
    const int told = engine.SetTraderLimits(user->member, user->trader, limits, effects);
    // Has to come before the long answer below, which dereferences limits.
    if (!limits) {
      answer = "ok no limit set for " + user->Name();
      return;
    }
    answer = "ok limits of " + user->Name() + ": buy " + std::to_string(limits->grossBuy) + " sell " +
             std::to_string(limits->grossSell) + " net " + std::to_string(limits->net) + " lakhs; " +
             std::to_string(told) + " session" + (told == 1 ? "" : "s") + " told";
  });
  return ran ? answer : kNotRunning;
}

// Two kinds of hold share this command. "hold link ..." keeps back what the host sends and is
// handled here; anything else holds orders for their check and is left to the host's own parser.
std::string ExchangeCommands::Hold(const ControlWords& w, std::string_view line) {
  if (w[0] != "link") return Script(line);
  std::optional<std::vector<HostSegment>> segments;
  std::optional<User> user;
  if (w.size() == 2) {
    segments = Segments(w[1]);
    if (!segments) return BadSegment(w[1]);
  } else if (w.size() == 3) {
    std::string error;
    user = ParseUser(w[1], w[2], error);
    if (!user) return error;
  } else {
    return "error usage: hold link SEG|ALL | hold link MEMBER TRADER";
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects&) {
    // Exactly one of user and segments is set by now. Testing user first and returning means that
    // segments is dereferenced only when the segment form was used.
    if (user) {
      if (!engine.KnowsUser(user->member, user->trader)) {
        answer = "error the host knows no user " + user->Name();
        return;
      }
      engine.HoldUserLinks(user->member, user->trader);
      answer = "ok the links of " + user->Name() + " are held";
      return;
    }
    std::string names;
    for (HostSegment s : *segments) {
      engine.HoldLinks(s);
      names += std::string(names.empty() ? "" : ",") + HostSegmentName(s);
    }
    answer = "ok the " + names + " links are held";
  });
  return ran ? answer : kNotRunning;
}

// Undoes both kinds of hold in one go. Without a word it covers all segments.
std::string ExchangeCommands::Release(const ControlWords& w) {
  std::optional<std::vector<HostSegment>> segments = std::vector<HostSegment>(kAllSegments.begin(), kAllSegments.end());
  if (!w.empty()) {
    segments = Segments(w[0]);
    if (!segments) return BadSegment(w[0]);
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    int orders = 0;
    for (HostSegment s : *segments) {
      // The held orders are counted before ReleaseHeld lets them go; read afterwards, the number
      // would no longer be that of the released orders.
      orders += engine.HeldOrders(s);
      // Clearing the count ends the hold for future orders as well, including a hold of -1, which
      // would otherwise go on for every new order.
      engine.Script().Of(s).holdCount = 0;
      engine.ReleaseHeld(s, effects);
    }
    // This call takes no segment and stands outside the loop, so "release EQ" frees the held
    // orders of that segment only but asks for the release of link holds in general.
    const int links = engine.ReleaseLinks();
    answer = "ok released " + std::to_string(orders) + " held order" + (orders == 1 ? "" : "s") + " and " +
             std::to_string(links) + " link hold" + (links == 1 ? "" : "s");
  });
  return ran ? answer : kNotRunning;
}

// Puts an order into the book as if its user had entered it earlier. The segment is parsed before
// the price because it decides the price unit. ALL is not accepted, as an order belongs to one
// segment.
std::string ExchangeCommands::Rest(const ControlWords& w) {
  std::string error;
  const std::optional<User> user = ParseUser(w[0], w[1], error);
  if (!user) return error;
  const std::optional<HostSegment> segment = ParseHostSegment(w[2]);
  if (!segment) return "error unknown segment \"" + std::string(w[2]) + "\" (EQ, DER or CUR)";
  int64_t scrip = 0, quantity = 0, price = 0;
  if (!ParseControlNumber(w[3], 1, INT64_MAX, scrip)) return "error \"" + std::string(w[3]) + "\" is not a scrip";
  if (w[4] != "B" && w[4] != "S") return "error \"" + std::string(w[4]) + "\" is not a side (B or S)";
  if (!ParseControlNumber(w[5], 1, INT32_MAX, quantity)) {
    return "error \"" + std::string(w[5]) + "\" is not a quantity";
  }
  // The price is turned into whole units of the segment: 101.25 becomes 10125 for equity and
  // 1012500 for currency. Zero parses as a number but is refused, because the order needs a price
  // to rest at.
  if (!ParseControlPrice(w[6], PriceUnit(*segment), price) || price <= 0) {
    return "error \"" + std::string(w[6]) + "\" is not a price (rupees, at most " +
           (PriceUnit(*segment) == 100 ? "2" : "4") + " decimals)";
  }
  const std::string client = w.size() >= 8 ? std::string(w[7]) : std::string("CL01");
  if (client.size() > 12) return "error the client id \"" + client + "\" is longer than 12 characters";
  // The account text whose client type the trade gives back.
  std::string account = "P1";
  // The client type is the last of the optional words, so it can only be given after a client id.
  // OWN passes through the chain unchanged, since the account already is "P1". The four codes are
  // the same ones that SeedTrade accepts directly.
  if (w.size() == 9) {
    if (w[8] == "CLIENT") account = "A1";
    else if (w[8] == "SPLCLI") account = "G1";
    else if (w[8] == "INST") account = "M1";
    else if (w[8] != "OWN") return "error \"" + std::string(w[8]) + "\" is not a client type (OWN, CLIENT, INST or SPLCLI)";
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects&) {
    // w[4] was checked to be exactly "B" or "S", so its first character is the whole side.
    // PlaceResting writes the reason into error when it returns no order number.
    const std::optional<int64_t> order = engine.PlaceResting(*segment, user->member, user->trader, scrip, w[4][0],
                                                             static_cast<int32_t>(quantity), price, client, error,
                                                             account);
    answer = order ? "ok order " + std::to_string(*order) + " rests" : "error " + error;
  });
  return ran ? answer : kNotRunning;
}

// fed is the feed's answer to the same line. If it is not an ok, or the first word is not a scrip
// number, it is returned unchanged and the engine is left alone, so a price the feed refused
// triggers nothing.
std::string ExchangeCommands::FedPriceReached(const ControlWords& w, std::string fed) {
  int64_t scrip = 0;
  if (fed.rfind("ok", 0) != 0 || !ParseControlNumber(w[0], 1, INT64_MAX, scrip)) return fed;
  int triggered = 0;
  // The result of Run is ignored on purpose of the answer: the feed has already accepted the
  // price, so with the host stopped nothing is triggered and the feed's answer still stands.
  host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    for (int i = 0; i < kHostSegmentCount; ++i) {
      const auto segment = static_cast<HostSegment>(i);
      int64_t price = 0;
      // The command names no segment, so each one holding a stop-loss order of the scrip is tried
      // and the price is parsed anew in its unit. 101.25 is 10125 for equity but 1012500 for
      // currency. A price with too many decimals for a segment skips that segment without an
      // error.
      if (!engine.HoldsStopLoss(segment, scrip) || !ParseControlPrice(w[1], PriceUnit(segment), price)) continue;
      triggered += engine.LastPrice(segment, scrip, price, effects);
    }
  });
  // The count is appended, so the answer still starts with the feed's ok; with nothing triggered
  // it is the feed's answer word for word.
  return triggered == 0 ? fed : fed + "; " + std::to_string(triggered) + " stop-loss order(s) triggered";
}

// Books a past trade directly with the engine; no order is entered and the feed is not told. The
// line has a trader but no member, so the engine gets the trader number alone.
std::string ExchangeCommands::SeedTrade(const ControlWords& w) {
  const std::optional<HostSegment> segment = ParseHostSegment(w[0]);
  if (!segment) return "error unknown segment \"" + std::string(w[0]) + "\" (EQ, DER or CUR)";
  int64_t trader = 0, scrip = 0, quantity = 0, price = 0;
  // The range is 1 to 999, narrower than the 0 to 99999 that ParseUser accepts for a trader.
  if (!ParseControlNumber(w[1], 1, 999, trader)) return "error \"" + std::string(w[1]) + "\" is not a trader id";
  if (!ParseControlNumber(w[2], 1, INT64_MAX, scrip)) return "error \"" + std::string(w[2]) + "\" is not a scrip";
  if (w[3] != "B" && w[3] != "S") return "error \"" + std::string(w[3]) + "\" is not a side (B or S)";
  if (!ParseControlNumber(w[4], 1, INT32_MAX, quantity)) return "error \"" + std::string(w[4]) + "\" is not a quantity";
  if (!ParseControlPrice(w[5], PriceUnit(*segment), price) || price <= 0) {
    return "error \"" + std::string(w[5]) + "\" is not a price (rupees, at most " +
           (PriceUnit(*segment) == 100 ? "2" : "4") + " decimals)";
  }
  const std::string client(w[6]);
  if (client.size() > 12) return "error the client id \"" + client + "\" is longer than 12 characters";
  const std::string account(w[7]);
  // Here the account code itself is typed, whereas the rest command takes a client type such as
  // CLIENT and turns it into the code.
  if (account != "A1" && account != "G1" && account != "M1" && account != "P1") {
    return "error \"" + account + "\" is not an account (A1 client, M1 institution, P1 own, G1 special client)";
  }
  std::string answer, error;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects&) {
    const std::optional<int64_t> number =
        engine.SeedTrade(*segment, static_cast<int32_t>(trader), scrip, w[3][0], static_cast<int32_t>(quantity),
                         price, client, account, error);
    answer = number ? "ok trade " + std::to_string(*number) + " booked" : "error " + error;
  });
  return ran ? answer : kNotRunning;
}

std::string ExchangeCommands::DelayAnswer(const ControlWords& w) {
  const std::optional<HostSegment> segment = ParseHostSegment(w[0]);
  if (!segment) return "error unknown segment \"" + std::string(w[0]) + "\" (EQ, DER or CUR)";
  int64_t count = 0, ms = 0;
  // -1 stands for every order add and 0 ends the delay, so neither may be rejected here. The delay
  // itself is limited to 600000 ms, ten minutes.
  if (!ParseControlNumber(w[1], -1, INT32_MAX, count)) return "error \"" + std::string(w[1]) + "\" is not a count";
  if (!ParseControlNumber(w[2], 0, 600000, ms)) return "error \"" + std::string(w[2]) + "\" is not a delay in ms";
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects&) {
    engine.DelayAnswers(*segment, static_cast<int32_t>(count), static_cast<int32_t>(ms));
  });
  return ran ? "ok answers delayed" : kNotRunning;
}

std::string ExchangeCommands::FillNotices(const ControlWords& w) {
  const std::optional<HostSegment> segment = ParseHostSegment(w[0]);
  if (!segment) return "error unknown segment \"" + std::string(w[0]) + "\" (EQ, DER or CUR)";
  // Only the exact lower-case words pass, so below it is enough to compare with "on".
  if (w[1] != "on" && w[1] != "off") return "error \"" + std::string(w[1]) + "\" is not on or off";
  const bool on = w[1] == "on";
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects&) { engine.SendFillNotices(*segment, on); });
  return ran ? std::string(on ? "ok fill notices on" : "ok fill notices off") : kNotRunning;
}

// The common frame of return, change and rrm: it parses the order number, finds the segment and
// words the answer, while event does the actual change and returns false when it does not apply.
// status is used for the answer text only, so each caller must give its event the same value. done
// is the phrase after ok, as in "ok returned ... order 7 with status 235".
std::string ExchangeCommands::OrderEvent(
    const ControlWords& w, int64_t status, const char* done,
    const std::function<bool(HostEngine&, HostSegment, int64_t, HostEngine::Effects&)>& event) {
  int64_t order = 0;
  if (!ParseControlNumber(w[0], 1, INT64_MAX, order)) return "error \"" + std::string(w[0]) + "\" is not an order number";
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const std::optional<HostSegment> segment = engine.SegmentOfOrder(order);
    // An unknown order and a change the event turned down share one error, which is why its text
    // names both possibilities. The event is not called without a segment.
    if (!segment || !event(engine, *segment, order, effects)) {
      answer = "error order " + std::to_string(order) + " does not rest in the book (or the change does not fit it)";
      return;
    }
    answer = std::string("ok ") + done + " " + HostSegmentName(*segment) + " order " + std::to_string(order) +
             " with status " + std::to_string(status);
  });
  return ran ? answer : kNotRunning;
}

std::string ExchangeCommands::ReturnOrder(const ControlWords& w) {
  // Every word other than "103" gives 235 at first; the next line then refuses those that are
  // neither, so only a missing word really falls back to the default.
  const int16_t status = w.size() == 2 && w[1] == "103" ? 103 : 235;
  if (w.size() == 2 && w[1] != "103" && w[1] != "235") return "error a return's status is 103 or 235";
  return OrderEvent(w, status, "returned", [status](HostEngine& e, HostSegment s, int64_t o, HostEngine::Effects& x) {
    return e.ReturnOrder(s, o, status, x);
  });
}

// Uses the same engine call as the return command; only the status differs. 103 and 235 are
// missing from the list because they belong to that command.
std::string ExchangeCommands::ChangeOrder(const ControlWords& w) {
  static constexpr int64_t kStatuses[] = {199, 232, 233, 234, 236, 237, 243};
  int64_t status = 0;
  // The number is parsed first, so the list is searched only with a valid value. All listed
  // statuses fit the int16_t that the engine takes.
  if (!ParseControlNumber(w[1], 1, INT16_MAX, status) ||
      std::find(std::begin(kStatuses), std::end(kStatuses), status) == std::end(kStatuses)) {
    return "error \"" + std::string(w[1]) + "\" is not a change status (199, 232, 233, 234, 236, 237 or 243)";
  }
  return OrderEvent(w, status, "changed", [status](HostEngine& e, HostSegment s, int64_t o, HostEngine::Effects& x) {
    return e.ReturnOrder(s, o, static_cast<int16_t>(status), x);
  });
}

// Checks the words here and leaves the change to OrderEvent. Quantity and price are optional, but
// a price can only follow a quantity.
std::string ExchangeCommands::Rrm(const ControlWords& w) {
  int64_t status = 0, quantity = 0;
  if (!ParseControlNumber(w[1], 216, 220, status)) {
    return "error \"" + std::string(w[1]) + "\" is not a risk-reduction status (216 to 220)";
  }
  if (w.size() >= 3 && !ParseControlNumber(w[2], 1, INT32_MAX, quantity)) {
    return "error \"" + std::string(w[2]) + "\" is not a quantity";
  }
  std::optional<int64_t> price;
  if (w.size() == 4) {
    int64_t p = 0;
    // The unit follows the order's segment, known inside the event.
    if (!ParseControlPrice(w[3], 10000, p) || p <= 0) return "error \"" + std::string(w[3]) + "\" is not a price";
    // Kept in ten-thousandths for now, the finest unit of any segment, so no decimal is lost
    // before the segment is known: 101.25 is held as 1012500.
    price = p;
  }
  // An empty total tells the engine that no new quantity was given, which a plain 0 would leave
  // unclear.
  const std::optional<int32_t> total = w.size() >= 3 ? std::optional<int32_t>(static_cast<int32_t>(quantity)) : std::nullopt;
  return OrderEvent(w, status, "risk-reduction event for",
                    [&](HostEngine& e, HostSegment s, int64_t o, HostEngine::Effects& x) {
                      // Works on a copy of the price. Outside the currency segment 1012500 divides
                      // evenly by 100 and becomes 10125, whereas 101.255, held as 1012550, leaves
                      // 50 and is refused instead of being rounded.
                      std::optional<int64_t> at = price;
                      if (at && PriceUnit(s) != 10000) {
                        if (*at % 100 != 0) return false;  // at most 2 decimals outside the currency segment
                        *at /= 100;
                      }
                      return e.RrmEvent(s, o, static_cast<int16_t>(status), total, at, x);
                    });
}

// Fills a request from the words and lets the engine carry it out in one call. Everything is
// checked before the host is entered, so a bad order id at the end of the line cancels nothing.
std::string ExchangeCommands::MassCancel(const ControlWords& w) {
  std::string error;
  const std::optional<User> user = ParseUser(w[0], w[1], error);
  if (!user) return error;
  HostEngine::MassCancelRequest request;
  const std::optional<HostSegment> segment = ParseHostSegment(w[2]);
  if (!segment) return "error unknown segment \"" + std::string(w[2]) + "\" (EQ, DER or CUR)";
  request.segment = *segment;
  request.member = user->member;
  request.trader = user->trader;
  if (!ParseControlNumber(w[3], 1, INT64_MAX, request.instrument)) {
    return "error \"" + std::string(w[3]) + "\" is not a scrip";
  }
  int64_t parts = 1;
  if (w.size() >= 5 && !ParseControlNumber(w[4], 1, 100, parts)) {
    return "error \"" + std::string(w[4]) + "\" is not a number of parts (1 to 100)";
  }
  request.parts = static_cast<int>(parts);
  // The spared ids start at the sixth word, so PARTS must be given to spare anything: "masscancel
  // 100 5 EQ 1234 1 7 9" asks for one part and spares orders 7 and 9. Ids are kept as typed,
  // repeats included.
  for (size_t i = 5; i < w.size(); ++i) {
    int64_t id = 0;
    if (!ParseControlNumber(w[i], 1, INT64_MAX, id)) return "error \"" + std::string(w[i]) + "\" is not an order number";
    request.spared.push_back(id);
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    // An empty result is a failure with its reason in error; a result of 0 is still an ok that
    // cancelled nothing. The spared number in the answer is how many ids were typed, not how many
    // of them were found resting.
    const std::optional<int> cancelled = engine.MassCancel(request, effects, error);
    answer = cancelled ? "ok mass cancellation of " + user->Name() + ": " + std::to_string(*cancelled) +
                             " cancelled, " + std::to_string(request.spared.size()) + " spared"
                       : "error " + error;
  });
  return ran ? answer : kNotRunning;
}

std::string ExchangeCommands::EndOfDay(const ControlWords& w) {
  std::string error;
  const std::optional<User> user = ParseUser(w[0], w[1], error);
  if (!user) return error;
  const std::optional<HostSegment> segment = ParseHostSegment(w[2]);
  if (!segment) return "error unknown segment \"" + std::string(w[2]) + "\" (EQ, DER or CUR)";
  // 0 stands for no scrip named. It cannot clash with a typed one, as those start at 1.
  int64_t scrip = 0;
  if (w.size() == 4 && !ParseControlNumber(w[3], 1, INT64_MAX, scrip)) {
    return "error \"" + std::string(w[3]) + "\" is not a scrip";
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const std::optional<int> taken = engine.EndOfDayReturn(*segment, user->member, user->trader, scrip, effects);
    // A user with nothing resting gets an ok with 0 returned; only an empty result is reported as
    // a missing session.
    answer = taken ? "ok end of day for " + user->Name() + ": " + std::to_string(*taken) + " returned"
                   : "error " + user->Name() + " has no session logged on in " + HostSegmentName(*segment);
  });
  return ran ? answer : kNotRunning;
}

// One word drops the links now. Three words set up a later drop, after a number of messages or on
// a message id, and go to the host's parser. Two words are neither form, though the table's range
// lets them in.
std::string ExchangeCommands::Drop(const ControlWords& w, std::string_view line) {
  if (w.size() == 2) return "error usage: drop SEG|ALL | drop SEG|ALL after N | drop SEG|ALL on ID";
  if (w.size() == 3) return Script(line);
  const std::optional<std::vector<HostSegment>> segments = Segments(w[0]);
  if (!segments) return BadSegment(w[0]);
  int links = 0;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    for (HostSegment s : *segments) {
      // The links are counted before they are dropped, since afterwards they would no longer be
      // there to count.
      links += engine.Links(s).links;
      engine.DropLinks(s, effects);
    }
  });
  if (!ran) return kNotRunning;
  // Names the word as typed, so ALL gives one total for all segments instead of a number for each.
  return "ok dropped " + std::to_string(links) + " link" + (links == 1 ? "" : "s") + " of " + std::string(w[0]);
}

std::string ExchangeCommands::Logoff(const ControlWords& w) {
  std::string error;
  const std::optional<User> user = ParseUser(w[0], w[1], error);
  if (!user) return error;
  // Left empty, this means every segment. Both a missing word and ALL lead to that.
  std::optional<HostSegment> segment;
  if (w.size() == 3 && w[2] != "ALL") {
    segment = ParseHostSegment(w[2]);
    if (!segment) return BadSegment(w[2]);
  }
  std::string answer;
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
    const int told = engine.ForceLogoff(user->member, user->trader, segment, 0, "Session logged off by the exchange",
                                        effects);
    // Logging off nobody is reported as an error, so that a script notices a wrong user or segment
    // instead of reading an ok.
    if (told == 0) {
      answer = "error " + user->Name() + " has no session logged on" +
               (segment ? std::string(" in ") + HostSegmentName(*segment) : std::string());
      return;
    }
    answer = "ok logged off " + std::to_string(told) + " session" + (told == 1 ? "" : "s") + " of " + user->Name();
  });
  return ran ? answer : kNotRunning;
}

// For commands whose words are checked by the host rather than here: the raw line goes to
// host_.Command, which gives the reason in error when it refuses. Such a command therefore needs
// no parsing in this class, only a table entry.
std::string ExchangeCommands::Script(std::string_view line) {
  std::string error;
  if (!host_.Command(line, error)) return "error " + error;
  return "ok " + std::string(ControlRest(line, 0));
}

// Builds the answer piece by piece in the order of kAllSegments, for example "ok EQ 2 DER 0 CUR
// 0". It only reads the counters and does not reset them.
std::string ExchangeCommands::Pictures() {
  std::string answer = "ok";
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects&) {
    for (HostSegment s : kAllSegments)
      answer += std::string(" ") + HostSegmentName(s) + " " + std::to_string(engine.Counters(s).marketPictures);
  });
  return ran ? answer : kNotRunning;
}

// Reads all segments within one Run, so the figures of a line are gathered in a single visit to
// the engine. Each segment's part ends in a semicolon, which also separates it from the next.
std::string ExchangeCommands::Status() {
  std::string answer = "ok";
  const bool ran = host_.Run([&](HostEngine& engine, HostEngine::Effects&) {
    for (HostSegment s : kAllSegments) {
      const HostEngine::LinkCounts links = engine.Links(s);
      const HostCounters& c = engine.Counters(s);
      answer += std::string(" ") + HostSegmentName(s) + ": " + std::to_string(links.links) + " links, " +
                std::to_string(links.loggedOn) + " logged on, " + std::to_string(links.held) + " held, " +
                std::to_string(c.orders) + " orders, " + std::to_string(engine.HeldOrders(s)) + " held orders;";
    }
  });
  if (!ran) return kNotRunning;
  // Removes the semicolon after the last segment. The check for a stopped host has to come first:
  // without the loop's output this would cut into the word ok.
  answer.pop_back();
  return answer;
}

}  // namespace testexchange
