// Everything the receiver keeps for its run, in one struct: its window and
// the workstation's, the feed settings, the counts of the version check, the
// shared objects it holds, its queues, rings and decoder threads, the feed
// sockets and the logs. The program reaches its one instance through
// KolvinProgram(); a test makes its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/named_hook.h"
#include "kolvin/broadcast_memory.h"
#include "kolvin/datagram_routing.h"
#include "kolvin/decoder_threads.h"
#include "kolvin/feed_settings.h"
#include "kolvin/int_queue.h"
#include "kolvin/kolvin_logs.h"
#include "kolvin/ring_writer.h"
#include "platform/kernel/message.h"
#include "platform/net/socket.h"

namespace kolvin {

struct KolvinState {
  std::filesystem::path folder;  // the installation folder: the current directory
  platform::Hwnd window = 0;
  platform::Hwnd workstationWindow = 0;  // NARVWndClass, found at window creation
  FeedSettings settings;
  VersionCounts counts;  // from the version check; the scrip count must be above 0

  BroadcastMemory memory;
  std::array<IntQueue, 3> queues;
  std::array<std::unique_ptr<BroadcastRingWriter>, 3> rings;
  std::array<DecoderThread, 3> decoders;
  std::array<platform::Socket, 4> sockets{platform::INVALID_SOCKET, platform::INVALID_SOCKET,
                                          platform::INVALID_SOCKET, platform::INVALID_SOCKET};
  bool socketsStarted = false;
  bool linkStarted = false;
  bool memoryReleasable = true;  // false once a decoder thread would not stop
  bool joinFailureShown = false;
  bool stopping = false;  // the shut-down has run
  // Set first thing in the shut-down: the ring writers' waits give up.
  std::atomic<bool> ending{false};
  std::array<bool, 3> queueWaitShown{};

  KolvinLogs logs;
  IndexDetailRule indexRule;
  KolvinCounters counters;
  // One receive call per socket notice takes up to this many datagrams, each
  // in its own 2,048 bytes of the buffer.
  static constexpr int kDatagramsPerReceive = 64;
  std::vector<uint8_t> receiveBuffer =
      std::vector<uint8_t>(ipc::kBroadcastRecordSize * static_cast<size_t>(kDatagramsPerReceive));
  std::array<int, kDatagramsPerReceive> receivedLengths{};

  // How the program shows a box and tells the workstation of a record; the
  // window sets them (a test may set its own).
  NamedHook<void(std::string_view text, std::string_view caption, uint32_t type)> box{"KolvinState::box"};
  NamedHook<void(platform::WParam ring, platform::LParam param)> notice{"KolvinState::notice"};
};

// The program's instance, and a fresh one for a test.
KolvinState& KolvinProgram();
void ResetKolvinProgram();
// At the program's end: a decoder thread that would not stop may still use
// the instance, so it is left in place (the process's end frees it) rather
// than destroyed under the thread.
void LeaveKolvinProgram();

}  // namespace kolvin
