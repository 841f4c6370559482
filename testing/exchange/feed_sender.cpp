/*
 * Reads the four feeds' multicast targets from a site file and sends datagrams to them over one
 * UDP socket. A target with group 0 marks an absent feed, and both the single send and the paced
 * loop test for it. The sender must be opened before it can send. The loop draws each datagram
 * from the sample feed, hands it to the sender and sleeps as the rate demands.
 */
#include "testing/exchange/feed_sender.h"

#include <cstdlib>

#include "common/ini_file.h"
#include "platform/net/address.h"
#include "platform/net/udp.h"

namespace testexchange {
namespace {

// Row i serves feed i + 1, the order Send indexes by; each row holds the port key, then the group
// key.
constexpr const char* kKeys[4][2] = {{"EQTUDPPort", "EQTMultiCastAdd"},
                                     {"QELUDPPort", "QELMultiCastAdd"},
                                     {"DERUDPPort", "DERMultiCastAdd"},
                                     {"EQTUDPPort2", "EQTMultiCastAdd2"}};

}  // namespace

FeedTargets FeedTargetsFromSite(const std::filesystem::path& siteFile) {
  FeedTargets targets;
  for (size_t i = 0; i < 4; ++i) {
    char port[64] = {};
    char group[64] = {};
    ReadIniValue("RSC", kKeys[i][0], "0", port, sizeof port, siteFile.c_str());
    ReadIniValue("RSC", kKeys[i][1], "", group, sizeof group, siteFile.c_str());
    char* end = nullptr;
    const long p = std::strtol(port, &end, 10);
    const std::optional<uint32_t> g = platform::ParseIpv4(group);
    // A missing port reads as "0" and fails p > 0; trailing text, as in "123x", leaves *end
    // non-zero. Either way the slot keeps group 0.
    if (end && *end == '\0' && p > 0 && p <= 65535 && g && platform::IsMulticastAddress(*g)) {
      targets.feeds[i] = {*g, static_cast<uint16_t>(p)};
    }
  }
  return targets;
}

std::optional<uint32_t> SenderInterface() {
  // Unset, the system's routes choose, as they do for the receiver's join.
  const char* text = std::getenv("KDP_MULTICAST_INTERFACE");
  if (!text || !*text) return platform::kInaddrAny;
  return platform::ParseIpv4(text);
}

FeedSender::~FeedSender() { Close(); }

bool FeedSender::Open(uint32_t interfaceAddress) {
  // Reopening releases the earlier socket first; the sent count carries on.
  Close();
  socket_ = platform::OpenUdpSocket();
  if (socket_ == platform::INVALID_SOCKET) {
    error_ = "socket: " + platform::SocketErrorName(platform::LastSocketError());
    return false;
  }
  if (platform::SetMulticastInterface(socket_, interfaceAddress) != 0 || platform::SetMulticastTtl(socket_, 0) != 0 ||
      platform::SetMulticastLoop(socket_, true) != 0) {
    // The error text is built before Close(), which could overwrite the last socket error.
    error_ = "multicast options on " + platform::FormatIpv4(interfaceAddress) + ": " +
             platform::SocketErrorName(platform::LastSocketError());
    Close();
    return false;
  }
  // The result is ignored: a smaller buffer does not stop the sender from working.
  platform::SetSendBufferSize(socket_, 1 << 20);
  return true;
}

void FeedSender::Close() {
  if (socket_ != platform::INVALID_SOCKET) platform::CloseSocket(socket_);
  // The reset makes a second Close(), such as the destructor's, harmless.
  socket_ = platform::INVALID_SOCKET;
}

bool FeedSender::Send(const FeedTargets& targets, int feed, const Datagram& datagram) {
  if (feed < 1 || feed > 4 || socket_ == platform::INVALID_SOCKET) return false;
  const FeedTarget& target = targets.feeds[static_cast<size_t>(feed - 1)];
  if (target.group == 0) return false;
  const int n = platform::SendTo(socket_, datagram.data(), static_cast<int>(datagram.size()), {target.group, target.port});
  if (n != static_cast<int>(datagram.size())) {
    error_ = "send: " + platform::SocketErrorName(platform::LastSocketError());
    return false;
  }
  ++sent_;
  return true;
}

uint64_t SendSampleFeed(FeedSender& sender, const FeedTargets& targets, SampleFeed& feed, double rate,
                        uint64_t count, const std::atomic<bool>* stop, std::mutex* lock) {
  uint64_t sent = 0;
  bool anyTarget = false;
  for (const FeedTarget& t : targets.feeds) anyTarget = anyTarget || t.group != 0;
  // Without this exit every datagram would be skipped and sent would never grow, so only stop
  // could end the loop.
  if (!anyTarget) return 0;
  int failures = 0;
  const platform::TimePoint start = platform::Now();
  while ((count == 0 || sent < count) && !(stop && stop->load())) {
    std::unique_lock<std::mutex> held;
    if (lock) held = std::unique_lock<std::mutex>(*lock);
    FeedDatagram d = feed.Next();
    if (targets.feeds[static_cast<size_t>(d.feed - 1)].group == 0) continue;
    const bool delivered = sender.Send(targets, d.feed, d.bytes);
    // Released before the pacing sleep, so another thread can change the feed meanwhile; on the
    // skip above, the destructor releases it.
    if (held) held.unlock();
    if (delivered) {
      ++sent;
      // Only failures in a row count; the 1001st ends the run.
      failures = 0;
    } else if (++failures > 1000) {
      break;  // the socket refuses everything: Error() says why
    }
    if (rate > 0) {
      // Paced on the whole run, so short sleeps do not add up to a slower rate.
      const auto due = start + std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(sent / rate));
      // At rate 200 with 50 sent, due is start + 250 ms. A late loop does not sleep until it has
      // caught up.
      if (due > platform::Now()) platform::SleepUntil(due);
    }
  }
  return sent;
}

}  // namespace testexchange
