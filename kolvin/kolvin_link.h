// The receiver's link: the version check, `StartBroadcast` with
// `OpenFeedSockets` and `StartDecoderThreads`, `ReceiveDatagram` on every
// socket notice, and the shut-down.
#pragma once

#include <cstdint>
#include <span>

#include "kolvin/kolvin_state.h"
#include "platform/kernel/message.h"
#include "platform/net/socket.h"

namespace kolvin {

// `AM_KOLVINVERCHK`: takes the three counts from `kolvinverchk_msgmapfile` and
// writes the version 11 into its first field.
void KolvinVersionCheck(KolvinState& state);

enum class StartResult {
  kStarted,
  kFailed,         // the start ended; the program runs on without it
  kDestroyWindow,  // the start found nothing to run with: the window goes
};
StartResult StartBroadcast(KolvinState& state);
// The part of the start after the sockets: the scrip count, AttachBroadcastMemory
// and StartDecoderThreads (exposed for tests and benchmarks that feed
// RouteDatagram themselves).
StartResult StartDecoding(KolvinState& state);

// Feed 1 and every switched-on feed: socket, linger, receive buffer, bind to
// any address and the feed's port, join of its group on the multicast
// interface. A failed join is logged and shown once; the socket stays open.
bool OpenFeedSockets(KolvinState& state);

// A socket notice of feed 1..4: reads the waiting datagrams, up to 64 in one
// receive call (the next notice comes while more wait), converts each code
// and sorts the datagram into its queue, all on the window's thread.
void ReceiveDatagram(KolvinState& state, platform::Socket socket, platform::LParam event, int feed);
// One datagram as read from feed 1..4 (exposed for tests and benchmarks).
void RouteDatagram(KolvinState& state, std::span<uint8_t> datagram, int feed);

// WM_DESTROY: stops the decoder threads (each waited for a bounded time),
// releases the shared objects when every thread has ended, closes the
// sockets and the logs.
void StopBroadcast(KolvinState& state);

}  // namespace kolvin
