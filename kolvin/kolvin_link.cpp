/*
 * Opens up to four UDP feeds, sorts each datagram into one of three queues for the decoder
 * threads, and takes it all down again. StartBroadcast opens the sockets, asks for socket notices
 * and then calls StartDecoding, which attaches the shared memory, builds the ring writers and
 * starts the decoders. From then on ReceiveDatagram reads a batch and hands each datagram to
 * RouteDatagram. KolvinVersionCheck has to have filled the counts first, because StartDecoding
 * refuses a scrip count of 0 or less. StopBroadcast undoes the start in an order that keeps shared
 * objects mapped while a decoder may still use them.
 */
#include "kolvin/kolvin_link.h"

#include <cstdio>
#include <string>

#include "common/exchange_clock.h"
#include "common/trace.h"
#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/version_check.h"
#include "platform/kernel/shared_memory.h"
#include "platform/net/address.h"
#include "platform/net/async_select.h"
#include "platform/net/udp.h"
#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"

namespace kolvin {
namespace {

// With no box hook set the text is dropped, so a state without a window can run this code too.
void Show(const KolvinState& state, const std::string& text, std::string_view caption, uint32_t type = kKolvinErrorBox) {
  if (state.box) state.box(text, caption, type);
}

// The format must take a string, then the feed, then the error, in that order; it arrives as a
// variable, so the compiler cannot check it against the arguments.
void LogError(KolvinState& state, const char* format, int feed, int error) {
  state.logs.Write(KolvinLog::kReadError, format, KolvinLogs::TimeStamp().c_str(), feed, error);
}

bool NotDisplacing(int32_t code) { return !IsDisplacingCode(code); }

// Each closed entry is reset to INVALID_SOCKET, so a second call on the same array closes nothing
// twice.
void CloseFeedSockets(std::array<platform::Socket, 4>& sockets) {
  for (platform::Socket& s : sockets) {
    if (s != platform::INVALID_SOCKET) platform::CloseSocket(s);
    s = platform::INVALID_SOCKET;
  }
}

// A failed join leaves the socket open (the feed may be joined elsewhere),
// but is never silent: a line in the read-error log each time, a box once.
void Join(KolvinState& state, platform::Socket socket, int feed, const std::string& groupText) {
  const std::optional<uint32_t> group = platform::ParseIpv4(groupText);
  const std::optional<uint32_t> interface = MulticastInterface();
  // This value stands when the group text or the interface gives no address: no socket call was
  // made then, so the last socket error would say nothing about the cause.
  int error = platform::WSAEINVAL;
  if (group && interface && platform::JoinMulticastGroup(socket, *group, *interface) == 0) return;
  if (group && interface) error = platform::LastSocketError();
  const std::string where = MulticastInterfaceName();
  state.logs.Write(KolvinLog::kReadError, "%s, KOLVIN : Multicast join failed on socket %d - %d (group \"%s\" on %s)\n",
                   KolvinLogs::TimeStamp().c_str(), feed, error, groupText.c_str(), where.c_str());
  // The flag is shared by the feeds: if the joins of feeds 2 and 3 both fail, the log gets two
  // lines but the one box names feed 2. It is set before the box goes up, so a start arriving
  // while the box is open adds no second one.
  if (!state.joinFailureShown) {
    state.joinFailureShown = true;
    char text[256];
    std::snprintf(text, sizeof text, "KOLVIN : Unable to join the multicast group \"%s\" of feed %d on %s (%s)",
                  groupText.c_str(), feed, where.c_str(), platform::SocketErrorName(error).c_str());
    Show(state, text, "Error", platform::MB_OK | platform::MB_ICONWARNING);
  }
}

// Steps 1 to 4 of one feed. INVALID_SOCKET with `failed` set when the start
// must end.
platform::Socket OpenFeed(KolvinState& state, int feed, bool& failed) {
  // Feeds are numbered from 1 and the arrays from 0, so feed 3 reads index 2; a number outside 1
  // to 4 would index past the tables.
  const BroadcastFeed& feedDef = kBroadcastFeeds[static_cast<size_t>(feed - 1)];
  const uint16_t port = state.settings.ports[static_cast<size_t>(feed - 1)];
  failed = false;
  if (port == 0) {
    // A feed without a port would listen on whatever port the system gives
    // and hear nothing: it is not opened, and feed 1 ends the start.
    LogError(state, "%s, KOLVIN : No port for feed %d - %d\n", feed, 0);
    // For feeds 2 to 4 `failed` stays false, so the caller keeps INVALID_SOCKET in that slot and
    // goes on with the next feed.
    failed = feed == 1;
    return platform::INVALID_SOCKET;
  }
  platform::Socket s = platform::OpenUdpSocket();
  if (s == platform::INVALID_SOCKET) {
    Show(state, std::string(feedDef.socketFailedText), "Error");
    failed = true;
    return s;
  }
  // Neither this option nor the buffer size can end the start. Both are set before the bind, so
  // they are in place when the first datagram can arrive.
  if (platform::SetLinger(s, true, 0) == 0) TracePrintf("Successfully set SO_LINGER!!");
  platform::SetReceiveBufferSize(s, FeedReceiveBufferBytes());
  if (platform::Bind(s, {platform::kInaddrAny, port}) != 0) {
    // The error is read before CloseSocket, which could overwrite it.
    LogError(state, "%s, KOLVIN : Bind failed on socket %d - %d\n", feed, platform::LastSocketError());
    platform::CloseSocket(s);
    failed = true;
    return platform::INVALID_SOCKET;
  }
  Join(state, s, feed, state.settings.groups[static_cast<size_t>(feed - 1)]);
  return s;
}

}  // namespace

// Works on a block that must already exist, since it is opened and not created. On either failure
// the counts in the state keep their old values and no version is written.
void KolvinVersionCheck(KolvinState& state) {
  platform::SharedMemory block = platform::SharedMemory::Open(ipc::kKolvinVersionMappingName);
  if (!block) {
    Show(state, std::string(ipc::kKolvinVersionOpenFailedText), "OpenFileMapping");
    return;
  }
  // The size is checked before any byte is touched: the reads below go up to byte 15 of the block.
  if (block.Size() < sizeof(ipc::KolvinVerChkBlock) || !block.Map()) {
    Show(state, "Get Pointer to the Shared Memory For Kolvin Version Info Failed", "MapViewOfFile");
    return;
  }
  uint8_t* data = block.Data();
  // The fields are 4 bytes each, little-endian, at offsets 4, 8 and 12. The bytes E8 03 00 00 at
  // offset 4 give a scrip count of 1000.
  state.counts.scripCount = static_cast<int32_t>(protocol::LoadLe32(data + 4));
  state.counts.qelScripMapCount = static_cast<int32_t>(protocol::LoadLe32(data + 8));
  state.counts.qelDervScripMapCount = static_cast<int32_t>(protocol::LoadLe32(data + 12));
  // The version goes to offset 0, the one field written here, after the counts have been taken.
  protocol::StoreLe32(data, static_cast<uint32_t>(ipc::kKolvinVersion));
  block.Close();
}

bool OpenFeedSockets(KolvinState& state) {
  std::array<platform::Socket, 4> opened{platform::INVALID_SOCKET, platform::INVALID_SOCKET, platform::INVALID_SOCKET,
                                         platform::INVALID_SOCKET};
  ReadFeedSwitches(state.folder, state.settings);
  for (int feed = 1; feed <= 4; ++feed) {
    // The slot of a switched-off feed stays INVALID_SOCKET, which the later loops take as the sign
    // to skip it.
    if (!state.settings.switchedOn[static_cast<size_t>(feed - 1)]) continue;
    bool failed = false;
    opened[static_cast<size_t>(feed - 1)] = OpenFeed(state, feed, failed);
    if (failed) {
      CloseFeedSockets(opened);
      return false;
    }
  }
  state.sockets = opened;
  return true;
}

// Gives kDestroyWindow when the socket library or StartDecoding fails, and kFailed when a socket
// step fails or the link already runs; the caller closes the window just for the first.
StartResult StartBroadcast(KolvinState& state) {
  // The library is started once however often the start is tried again, which matches the single
  // release in StopBroadcast.
  if (!state.socketsStarted) {
    if (platform::StartSocketLibrary(1, 1) != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "KOLVIN : %d is the err", platform::LastSocketError());
      Show(state, text, "NARV Error");
      return StartResult::kDestroyWindow;
    }
    state.socketsStarted = true;
  }
  if (state.linkStarted) {
    // The link runs: a second start finds feed 1's port bound and ends there.
    bool failed = false;
    platform::Socket s = OpenFeed(state, 1, failed);
    // Should the bind succeed after all, the new socket is closed at once and the running link
    // keeps its own.
    if (s != platform::INVALID_SOCKET) platform::CloseSocket(s);
    return StartResult::kFailed;
  }
  if (!OpenFeedSockets(state)) return StartResult::kFailed;
  for (int feed = 1; feed <= 4; ++feed) {
    platform::Socket s = state.sockets[static_cast<size_t>(feed - 1)];
    if (s == platform::INVALID_SOCKET) continue;
    const BroadcastFeed& feedDef = kBroadcastFeeds[static_cast<size_t>(feed - 1)];
    // Each feed asks for its own message number, from which KolvinWndProc works out the feed
    // again. Notices may be posted before the decoders run; RouteDatagram ignores datagrams until
    // linkStarted is set.
    if (platform::AsyncSelect(s, state.window, feedDef.noticeMessage, platform::FD_READ | platform::FD_CLOSE) != 0) {
      const int error = platform::LastSocketError();
      char text[64];
      std::snprintf(text, sizeof text, "%d (0x%x)", error, static_cast<unsigned>(error));
      Show(state, text, feedDef.selectFailedCaption);
      platform::CloseSocket(s);
      state.sockets[static_cast<size_t>(feed - 1)] = platform::INVALID_SOCKET;
      return StartResult::kFailed;
    }
  }
  return StartDecoding(state);
}

StartResult StartDecoding(KolvinState& state) {
  // AttachBroadcastMemory is not given the state, so the counts must be in the memory object
  // before the call.
  state.memory.counts = state.counts;
  // The count is tested first, so with a count of 0 or less nothing is attached.
  if (state.counts.scripCount <= 0 || !AttachBroadcastMemory(state.memory, state.queues, state.box.function())) {
    return StartResult::kDestroyWindow;
  }

  // Must be cleared before a writer or thread exists: a writer that finds it set gives up waiting
  // for room.
  state.ending.store(false);
  // StartDecoderThreads. The semaphores of the rings are not released here:
  // a release the receiver does not owe could let it and the workstation
  // into a slot at once.
  const DecoderContext context{state.memory.Maps(), state.memory.Tables()};
  // All three writers are built before the first decoder starts, because each decoder gets a plain
  // pointer to its writer. Index 0 is ring 1, the numbering KolvinLogs::RingLog expects. The
  // writers borrow the semaphores, logs and `ending` flag, so the state must outlive them.
  for (int i = 0; i < 3; ++i) {
    BroadcastRingWriter::Setup ring;
    ring.ring = i + 1;
    ring.slots = state.memory.Ring(i);
    ring.header = state.memory.Header(i);
    ring.dataSemaphore = state.memory.ringSemaphores[static_cast<size_t>(i)].get();
    ring.headerSemaphore = state.memory.headerSemaphores[static_cast<size_t>(i)].get();
    ring.notice = state.notice.function();
    ring.logs = &state.logs;
    ring.box = state.box.function();
    ring.ending = &state.ending;
    state.rings[static_cast<size_t>(i)] = std::make_unique<BroadcastRingWriter>(std::move(ring));
  }
  for (int i = 0; i < 3; ++i) {
    DecoderThread::Setup setup;
    setup.number = i + 1;
    setup.queue = &state.queues[static_cast<size_t>(i)];
    setup.ring = state.rings[static_cast<size_t>(i)].get();
    setup.context = context;
    setup.logs = &state.logs;
    setup.counters = &state.counters;
    setup.notice = state.notice.function();
    setup.box = state.box.function();
    // A thread that will not start costs a log line, not the start: the loop goes on and the
    // result is still kStarted.
    if (!state.decoders[static_cast<size_t>(i)].Start(std::move(setup))) {
      state.logs.Write(KolvinLog::kReadError, "%s, KOLVIN : DecoderThread%d could not be started\n",
                       KolvinLogs::TimeStamp().c_str(), i + 1);
    }
  }
  state.indexRule.Reset();
  // Set last, since RouteDatagram starts to fill the queues as soon as it is true.
  state.linkStarted = true;
  return StartResult::kStarted;
}

// Counts the datagram as received, then drops it as malformed or ignored, lets the index rule hold
// it back, or offers it to a queue. The span is writable because a code may be rewritten in place
// before the queue gets the bytes.
void RouteDatagram(KolvinState& state, std::span<uint8_t> datagram, int feed) {
  state.counters.received.fetch_add(1);
  int32_t code = 0;
  if (!PrepareDatagram(datagram, kBroadcastFeeds[static_cast<size_t>(feed - 1)].codeOffset, code)) {
    state.counters.malformed.fetch_add(1);
    state.logs.Write(KolvinLog::kReadError, "%s, KOLVIN : Datagram of %u bytes without a code on socket %d\n",
                     KolvinLogs::TimeStamp().c_str(), static_cast<unsigned>(datagram.size()), feed);
    return;
  }
  const int queue = QueueForCode(code);
  // Queue 0 means that no queue takes this code.
  if (queue == 0 || !state.linkStarted) {
    state.counters.ignored.fetch_add(1);
    return;
  }
  if (queue == 2) {
    const IndexDetailRule::Outcome outcome = state.indexRule.Apply(code);
    // Logged before the rule's verdict is acted on, so a first 3011 or 3012 leaves its line even
    // when it is not queued.
    if (outcome.firstSeen) {
      const ExchangeDateTime now = ExchangeNow();
      state.logs.Write(KolvinLog::kUdpDrop, "\n\n%s, %02d-%02d-%04d\t%02d:%02d:%02d:%03d\t%s\n", "Date(dd-mm-yyyy)",
                       now.day, now.month, now.year, now.hour, now.minute, now.second, now.millisecond,
                       code == 3011 ? "3011 RECEIVED" : "3012 RECEIVED");
    }
    if (!outcome.queue) return;
    // The new code is written into the first four bytes as well, so the bytes that are stored and
    // the code used below agree.
    if (outcome.code != code) {
      code = outcome.code;
      protocol::StoreLe32(datagram.data(), static_cast<uint32_t>(code));
    }
  }
  // Worked out after the index rule, so it judges the code that will be stored. Queues 1 and 3
  // never displace.
  const bool displace = queue == 2 && IsDisplacingCode(code);
  const IntQueue::Stored stored = state.queues[static_cast<size_t>(queue - 1)].Store(datagram, displace, NotDisplacing);
  switch (stored.kind) {
    case IntQueue::Stored::kStored: break;
    case IntQueue::Stored::kDropped:
      state.counters.queueDropped.fetch_add(1);
      state.logs.Write(KolvinLog::kUdpDrop, "%s, %d, %d, %04d, %d, %s\n", KolvinLogs::TimeStamp().c_str(),
                       static_cast<int>(stored.writePosition), static_cast<int>(stored.readPosition),
                       static_cast<int>(stored.existingCode), static_cast<int>(code), "Dropped");
      break;
    case IntQueue::Stored::kReplaced:
      state.counters.queueReplaced.fetch_add(1);
      state.logs.Write(KolvinLog::kUdpDrop, "%s, %d, %04d, %d, %s\n", KolvinLogs::TimeStamp().c_str(),
                       static_cast<int>(stored.slot), static_cast<int>(stored.existingCode), static_cast<int>(code),
                       "Replaced");
      break;
    // No slot was reached, so the line carries -1 for both positions and 0 for the existing code.
    // The loss counts as a drop and is logged each time, while the box comes once per queue.
    case IntQueue::Stored::kWaitFailed: {
      state.counters.queueDropped.fetch_add(1);
      state.logs.Write(KolvinLog::kUdpDrop, "%s, %d, %d, %04d, %d, %s\n", KolvinLogs::TimeStamp().c_str(), -1, -1, 0,
                       static_cast<int>(code), "Dropped");
      bool& shown = state.queueWaitShown[static_cast<size_t>(queue - 1)];
      if (!shown) {
        shown = true;
        char text[64];
        std::snprintf(text, sizeof text, "Internal Queue Semaphore%d Wait Error !!", queue);
        Show(state, text, kNetProcCaption);
      }
      break;
    }
  }
  // Reached after each outcome of Store, so a drop or a replacement calls Ready on the decoder as
  // well.
  state.decoders[static_cast<size_t>(queue - 1)].Ready();
}

void ReceiveDatagram(KolvinState& state, platform::Socket socket, platform::LParam event, int feed) {
  if (platform::SelectEvent(event) != platform::FD_READ) {
    LogError(state, "%s, KOLVIN : Connection lost on socket %d - %d\n", feed, platform::SelectError(event));
    return;
  }
  // One call takes what waits, up to 64 datagrams; the next notice comes
  // while more are waiting.
  const int slot = static_cast<int>(ipc::kBroadcastRecordSize);
  const int received = platform::ReceiveBatch(socket, state.receiveBuffer.data(), slot,
                                              KolvinState::kDatagramsPerReceive, state.receivedLengths.data());
  if (received == platform::SOCKET_ERROR) {
    const int error = platform::LastSocketError();
    // Not an error: an earlier batch may already have taken the datagrams this notice was posted
    // for.
    if (error != platform::WSAEWOULDBLOCK) {
      LogError(state, "%s, KOLVIN : Error While reading data on socket %d - %d\n", feed, error);
    }
    return;
  }
  for (int i = 0; i < received; ++i) {
    const int length = state.receivedLengths[static_cast<size_t>(i)];
    if (length < 0) {
      // Longer than any datagram of the feed: cut, so never routed.
      LogError(state, "%s, KOLVIN : Error While reading data on socket %d - %d\n", feed, platform::WSAEMSGSIZE);
      continue;
    }
    uint8_t* datagram = state.receiveBuffer.data() + static_cast<size_t>(i) * ipc::kBroadcastRecordSize;
    RouteDatagram(state, std::span<uint8_t>(datagram, static_cast<size_t>(length)), feed);
  }
}

// The order matters: writers are told to give up, decoders are stopped, and only then are memory,
// sockets and logs let go. The limit holds for each thread, so three stuck threads at 2 seconds
// each can take about 6 seconds.
void StopBroadcast(KolvinState& state) {
  const platform::Duration limit = platform::ConfiguredWait("KOLVIN_DECODER_STOP", platform::seconds(2));
  // A writer waiting for room in a ring gives up now, so the joins below do
  // not wait out its wait limit.
  state.ending.store(true);
  for (DecoderThread& decoder : state.decoders) {
    if (!decoder.Stop(limit)) {
      // One stuck thread is enough to keep the memory mapped, but the loop still stops the others.
      state.memoryReleasable = false;
      state.logs.Write(KolvinLog::kReadError, "%s, KOLVIN : A decoder thread did not end within %d ms\n",
                       KolvinLogs::TimeStamp().c_str(),
                       static_cast<int>(std::chrono::duration_cast<platform::milliseconds>(limit).count()));
    }
  }
  // A thread that would not end may still be writing: what it uses stays
  // mapped until the program ends.
  if (state.memoryReleasable) state.memory.Close();
  CloseFeedSockets(state.sockets);
  if (state.socketsStarted) platform::ReleaseSocketLibrary();
  state.socketsStarted = false;
  state.linkStarted = false;
  // Closed last, so the lines above can still be written, and left open when a stuck thread may
  // yet write to them.
  if (state.memoryReleasable) state.logs.Close();
}

}  // namespace kolvin
