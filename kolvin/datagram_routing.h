// How a received datagram is told apart and sorted: the four feeds with their
// settings keys and code offsets, the routing table from a code to one of the
// three internal queues, the codes that may displace a queued datagram in
// queue 2, and the rule for the two index detail forms 3011/3012.
//
// The main thread only converts the code and copies the datagram (so the
// sockets are drained quickly); decoding happens on the decoder threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kolvin {

struct BroadcastFeed {
  int number;                   // 1..4
  std::string_view portKey;     // section "RSC" of the site file
  std::string_view groupKey;
  std::string_view switchKey;   // "Login Settings" of the user file; empty: always on
  uint32_t noticeMessage;       // the socket notice
  int32_t codeOffset;           // added to every code of the feed
  std::string_view socketFailedText;
  std::string_view selectFailedCaption;
};

extern const std::array<BroadcastFeed, 4> kBroadcastFeeds;

// The queue 1..3 a code (after the feed offset) goes to; 0 for a code no
// decoder owns, which is ignored without a log line.
int QueueForCode(int32_t code);
bool IsDisplacingCode(int32_t code);

// A datagram as the main thread makes it ready for a queue: the code at +0
// converted from big-endian to host order and the feed's offset added. False
// (nothing changed) for a datagram too short to hold a code.
bool PrepareDatagram(std::span<uint8_t> datagram, int32_t codeOffset, int32_t& code);

// The 3011/3012 rule of queue 2. The first 3011 after a start of the link is
// marked in the drop log; from then on a plain 2011 is discarded and each 3011
// is queued as 2011; 3012 and 2012 alike.
struct IndexDetailRule {
  bool seen3011 = false;
  bool seen3012 = false;

  struct Outcome {
    bool queue = true;       // false: discard silently
    int32_t code = 0;        // the code to queue it as
    bool firstSeen = false;  // write the "3011 RECEIVED" / "3012 RECEIVED" mark
  };
  Outcome Apply(int32_t code);
  void Reset() { seen3011 = seen3012 = false; }
};

}  // namespace kolvin
