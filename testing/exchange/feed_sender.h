// Sends the broadcast as the exchange does: UDP multicast, one datagram per
// message, to each feed's group and port. On this machine the sender sends
// through the interface of the setting "multicast interface"
// (KDP_MULTICAST_INTERFACE; unset, the one the system's routes give, as for
// the receiver's join) with TTL 0 and loop-back on, so nothing leaves the
// machine and a receiver joined on that interface hears it. The stager, the
// demo and the tests set 127.0.0.1.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/net/socket.h"
#include "testing/exchange/sample_feed.h"

namespace testexchange {

struct FeedTarget {
  uint32_t group = 0;  // host order; 0: the feed is not sent
  uint16_t port = 0;
};

struct FeedTargets {
  std::array<FeedTarget, 4> feeds;
};

// The feeds of a site file, read with the keys the receiver reads ("RSC":
// "EQTUDPPort"/"EQTMultiCastAdd", "QELUDPPort"/"QELMultiCastAdd",
// "DERUDPPort"/"DERMultiCastAdd", "EQTUDPPort2"/"EQTMultiCastAdd2"); a feed
// without a valid port and group is left out.
FeedTargets FeedTargetsFromSite(const std::filesystem::path& siteFile);

// The interface of the setting (kInaddrAny when unset or empty), or none when
// it is not an address.
std::optional<uint32_t> SenderInterface();

class FeedSender {
 public:
  FeedSender() = default;
  ~FeedSender();
  FeedSender(const FeedSender&) = delete;
  FeedSender& operator=(const FeedSender&) = delete;

  // One socket for every feed: multicast interface, TTL 0, loop-back on.
  bool Open(uint32_t interfaceAddress);
  void Close();
  // False when the feed has no target or the send failed (Error() says why).
  bool Send(const FeedTargets& targets, int feed, const Datagram& datagram);
  const std::string& Error() const { return error_; }
  uint64_t Sent() const { return sent_; }

 private:
  platform::Socket socket_ = platform::INVALID_SOCKET;
  std::string error_;
  uint64_t sent_ = 0;
};

// Sends `count` datagrams of the sample feed (0: until `stop`) at `rate` per
// second (0: as fast as the socket takes them), skipping feeds without a
// target. With `lock`, each datagram is made and sent under it, so another
// thread may change the feed between two (kdp-feed's control commands).
// Returns the datagrams sent.
uint64_t SendSampleFeed(FeedSender& sender, const FeedTargets& targets, SampleFeed& feed, double rate,
                        uint64_t count, const std::atomic<bool>* stop = nullptr, std::mutex* lock = nullptr);

}  // namespace testexchange
