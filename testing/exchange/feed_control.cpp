/*
 * Builds the command table that steers a running sample market. The price, trade and session
 * handlers check their words, have the feed change its state or make a session broadcast, and send
 * the resulting datagrams at once; walk and status send nothing. Each handler takes the LiveFeed
 * lock and holds it until its answer is made, so the sending loop, which shares that lock, cannot
 * come between a change, its datagrams and the figures reported.
 */
#include "testing/exchange/feed_control.h"

namespace testexchange {

namespace {

// Serves both price and trade, told apart by `trade`. The table's word counts guarantee words[0]
// and words[1]; the quantity stays 0 when no third word is given.
std::string Push(LiveFeed& live, const ControlWords& words, bool trade) {
  int64_t code = 0, quantity = 0;
  if (!ParseControlNumber(words[0], 1, INT32_MAX, code)) {
    return "error \"" + std::string(words[0]) + "\" is not a scrip code";
  }
  if (words.size() == 3 && !ParseControlNumber(words[2], 1, INT32_MAX, quantity)) {
    return "error \"" + std::string(words[2]) + "\" is not a quantity (a whole number above 0)";
  }
  std::lock_guard lock(live.lock);
  // Looked up before the price is parsed, because the unit sets how many decimals are allowed:
  // "101.2525" fits unit 10000 but not 100.
  const std::optional<int64_t> unit = live.feed.PriceUnit(static_cast<int32_t>(code));
  if (!unit) return "error the market has no scrip " + std::to_string(code);
  int64_t price = 0;
  if (!ParseControlPrice(words[1], *unit, price)) {
    return "error \"" + std::string(words[1]) + "\" is not a price of scrip " + std::to_string(code) +
           " (rupees, at most " + (*unit == 100 ? "2" : "4") + " decimals)";
  }
  // Every feed the scrip goes out on must have a target before anything changes.
  for (int feed : live.feed.FeedsOf(static_cast<int32_t>(code))) {
    // Feeds count from 1 and targets from 0, so feed 3 is at index 2. Group 0 marks a feed without
    // a target.
    if (live.targets.feeds[static_cast<size_t>(feed - 1)].group == 0) {
      return "error feed " + std::to_string(feed) + " of scrip " + std::to_string(code) +
             " has no group and port in the site file";
    }
  }
  // The casts lose nothing: code, quantity and price were all held to INT32_MAX above. The result
  // is used unchecked below, relying on PriceUnit having found the scrip under this same lock.
  const std::optional<std::vector<FeedDatagram>> now =
      live.feed.Push(static_cast<int32_t>(code), static_cast<int32_t>(price), static_cast<int32_t>(quantity), trade);
  int sent = 0;
  // A failed send does not stop the others; the failures are counted instead.
  for (const FeedDatagram& d : *now) sent += live.sender.Send(live.targets, d.feed, d.bytes) ? 1 : 0;
  // The market has already taken the price by now, so the error says so: with 3 datagrams and 2
  // sent, it reports that 1 was not.
  if (sent < static_cast<int>(now->size())) {
    return "error scrip " + std::to_string(code) + " takes " + FormatControlPrice(price, *unit) + " but " +
           std::to_string(now->size() - static_cast<size_t>(sent)) + " of its datagrams were not sent: " +
           live.sender.Error();
  }
  // Read back after the push, so the answer shows the quantity and volume the market now holds,
  // not the words typed.
  const SampleFeed::Instrument after = *live.feed.Find(static_cast<int32_t>(code));
  return "ok " + std::string(trade ? "trade " : "price ") + std::to_string(code) + " " +
         FormatControlPrice(price, *unit) + " qty " + std::to_string(after.ltq) + " volume " +
         std::to_string(after.volume) + " sent in " + std::to_string(sent) + " datagram" + (sent == 1 ? "" : "s");
}

// Tries 41 to 45 first, then 1 to 9; anything between, such as 10 or 40, is refused before the
// lock is taken.
std::string MarketSession(LiveFeed& live, std::string_view word) {
  int64_t code = 0;
  const bool auction = ParseControlNumber(word, 41, 45, code);
  if (!auction && !ParseControlNumber(word, 1, 9, code)) {
    return "error \"" + std::string(word) + "\" is not a session code (1 to 9, or an auction session 41 to 45)";
  }
  std::lock_guard lock(live.lock);
  // AuctionSession is static and has no feed to change, which is why that session goes out once;
  // SetMarketSession works on the shared feed.
  const std::vector<FeedDatagram> now = auction ? SampleFeed::AuctionSession(static_cast<int16_t>(code))
                                                : live.feed.SetMarketSession(static_cast<int16_t>(code));
  int sent = 0;
  for (const FeedDatagram& d : now) {
    // Unlike a push, a missing target is no error here. If every feed lacks one, the answer is
    // "ok" with 0 datagrams.
    if (live.targets.feeds[static_cast<size_t>(d.feed - 1)].group == 0) continue;  // a feed the site does not have
    // Stops at the first failure: datagrams before it are out, and a market session set above
    // stays set.
    if (!live.sender.Send(live.targets, d.feed, d.bytes)) {
      return "error the session " + std::to_string(code) + " broadcast was not sent: " + live.sender.Error();
    }
    ++sent;
  }
  return std::string(auction ? "ok auction session " : "ok market session ") + std::to_string(code) + " sent in " + std::to_string(sent) + " datagram" +
         (sent == 1 ? "" : "s");
}

}  // namespace

// The handlers keep a reference to `live`, so it must outlive the table and any copy of it. The
// two numbers in each entry are the least and most words after the verb, and the handlers index
// their words relying on them.
ControlTable FeedControlTable(LiveFeed& live) {
  ControlTable table;
  table.Add({"price", "price SCRIP PRICE [QTY]", "sets a scrip's last price (and last quantity) and sends it at once; "
             "the scrip keeps it until walk", 2, 3,
             [&live](const ControlWords& w, std::string_view) { return Push(live, w, false); }});
  table.Add({"trade", "trade SCRIP PRICE QTY", "a trade of a scrip: last price and quantity, counted in its volume "
             "and trades, sent at once; the scrip keeps the price until walk", 3, 3,
             [&live](const ControlWords& w, std::string_view) { return Push(live, w, true); }});
  table.Add({"walk", "walk SCRIP|all", "a scrip given a price moves with the market again", 1, 1,
             [&live](const ControlWords& w, std::string_view) -> std::string {
               // 0 stands for "all". It cannot be typed as a code, since the parser accepts only 1
               // and up.
               int64_t code = 0;
               if (w[0] != "all" && !ParseControlNumber(w[0], 1, INT32_MAX, code)) {
                 return "error \"" + std::string(w[0]) + "\" is not a scrip code or all";
               }
               std::lock_guard lock(live.lock);
               if (code != 0 && !live.feed.Find(static_cast<int32_t>(code))) {
                 return "error the market has no scrip " + std::to_string(code);
               }
               const int released = live.feed.Walk(static_cast<int32_t>(code));
               return "ok " + std::to_string(released) + " scrip" + (released == 1 ? "" : "s") + " move again";
             }});
  table.Add({"session", "session CODE",
             "the market session the session broadcasts carry (1905, 2002), sent at once and in every cycle from "
             "now on: 1 pre-open order entry, 2 pre-open matching, 3 continuous, 4 closing, 5 post-closing, 6 halted; "
             "41 to 45 the auction session (10901, 2003), sent once",
             1, 1, [&live](const ControlWords& w, std::string_view) { return MarketSession(live, w[0]); }});
  table.Add({"status", "status", "datagrams sent and scrips that keep a given price", 0, 0,
             [&live](const ControlWords&, std::string_view) {
               // The sending loop changes these counts too, so even reading them needs the lock.
               std::lock_guard lock(live.lock);
               return "ok feed: " + std::to_string(live.sender.Sent()) + " datagrams sent, " +
                      std::to_string(live.feed.Pinned()) + " scrips keep a given price";
             }});
  return table;
}

}  // namespace testexchange
