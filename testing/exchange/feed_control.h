// kdp-feed's commands at run time (control_lines.h, control_server.h): a
// price or a trade of one scrip pushed into the sample market, sent at once
// and kept by the scrip from then on.
//
//   price SCRIP PRICE [QTY]   the scrip's last price (and last quantity)
//   trade SCRIP PRICE QTY     a trade: last price and quantity, volume and
//                             trades counted
//   walk SCRIP|all            a pushed scrip moves with the market again
//   session CODE              the market session of the session broadcasts
//                             (41 to 45: the auction session, 10901 and 2003)
//                             (4: the market moves to Closing)
//   status                    datagrams sent, scrips that keep a pushed price
//
// Prices are written in rupees ("101.25"; four decimals for currency).
#pragma once

#include <mutex>

#include "testing/exchange/control_lines.h"
#include "testing/exchange/feed_sender.h"
#include "testing/exchange/sample_feed.h"

namespace testexchange {

// The feed and its sender as the sending loop and the commands share them:
// both make and send datagrams under `lock` only.
struct LiveFeed {
  SampleFeed& feed;
  FeedSender& sender;
  const FeedTargets& targets;
  std::mutex lock;
};

ControlTable FeedControlTable(LiveFeed& live);

}  // namespace testexchange
