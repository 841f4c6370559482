// The test exchange's auction host as a TCP server on 127.0.0.1, on one
// thread of its own that runs the AuctionEngine: lines in, units out.
//
// Scripting: `cutBytes` sends every answer in pieces of that many bytes, one
// piece a turn of the loop, so units arrive cut across receives; `refuse`
// keeps the port but listens on nothing, so every connection is refused.
// Every call is safe from any thread (it runs on the host's thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "testing/exchange/auction/auction_engine.h"

namespace testexchange {

// The demo's fixed port (kdp-exchange --demo): below the gateway's own
// search range, beside the NARVPlus host's.
inline constexpr uint16_t kDemoAuctionPort = 5120;

struct AuctionHostOptions {
  uint16_t port = 0;  // 0: any free one
  AuctionEngineSettings engine;
  size_t cutBytes = 0;  // 0: whole answers
  std::string journalPath;  // every line received is appended there too (empty: none)
  bool refuse = false;
};

class AuctionHost {
 public:
  explicit AuctionHost(AuctionHostOptions options = {});
  ~AuctionHost();
  AuctionHost(const AuctionHost&) = delete;
  AuctionHost& operator=(const AuctionHost&) = delete;

  bool Start(std::string& error);
  void Stop();
  bool Running() const { return thread_.IsStarted() && !thread_.Finished(); }
  uint16_t Port() const { return port_; }
  // "MAP <port>\n".
  std::string PortLine() const;

  // Sends `unit` to every logged-on link (notices); false when the host is not running.
  bool Broadcast(const std::string& unit);
  // The close announced (host notice 11111) to every logged-on link, then every link closed:
  // the gateway then tells the workstation the auction link is down (10019, 999).
  bool DropLinks();
  AuctionCounters Counters();
  // Every line received, in order (with its line feed).
  std::string Journal();
  bool WaitFor(const std::function<bool(const AuctionCounters&)>& done,
               platform::Duration limit = std::chrono::seconds(5));
  bool Run(const std::function<void(AuctionEngine&)>& work);

 private:
  struct State;
  void Loop();
  bool RunOnState(const std::function<void(State&)>& work);

  AuctionHostOptions options_;
  uint16_t port_ = 0;
  std::shared_ptr<State> state_;
  platform::Thread thread_;
};

// The running exchange's commands for its auction host, one line each,
// answered "ok ..." or "error ...":
//   map status                     the counters
//   map notice 10521|10522 SCRIP   an auction notice to every logged-on link
//   map host-notice CODE TEXT      the host notice 11111 (code 16: the close is announced)
//   map message TEXT               the host message 90000
//   map fail-pictures on|off       market picture queries fail (or answer again)
//   map refuse-offer STATUS TEXT   the next add, change or cancel is refused with them
//                                  (536: the auction session changed; -265 for a change)
//   map fill OFFER QTY [RATE]      a trade of a standing offer (10521, kept for 10020)
//   map standing N                 N offers of the trader from an earlier session
//   map session 41..45             the auction session of the log-on answers from now on
//                                  (kdp-exchange also has the feed broadcast it: 10901, 2003)
//   map drop                       the links announced down and closed
std::string AuctionCommand(AuctionHost& host, std::string_view line);

}  // namespace testexchange
