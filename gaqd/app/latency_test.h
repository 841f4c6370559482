// The latency test of the latency window: a synthetic request (the test
// frame {1, 8, 99999, 123}) driven through the reserved trader slot 254 as
// if a workstation had sent it, so it leaves on that slot's older-host link,
// and the four times of its round trip on the one steady clock:
//   request processing  from the start to the request's send on the host link,
//   transit             from that send to the first bytes of the host's answer,
//   reply processing    from those bytes to the reply's send to the workstation side,
//   round trip          from the start to that send.
//
// The test only ever talks to the peer the setting KDP_GAQD_LATENCY_PEER
// names ("127.0.0.1:PORT", a loopback address only); without it "&Test" says
// so and sends nothing. The slot is refused while a workstation holds it, and
// its link is closed after the answer or the time-out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/kernel/clock.h"

class Gateway;

inline constexpr int kLatencySlot = 254;
inline constexpr int kLatencyRecords = 100;

// One row of the latency list (52 bytes, 4-byte packing): milliseconds, then the start time text.
#pragma pack(push, 4)
struct LatencyRecord {
  double requestMs = 0;
  double transitMs = 0;
  double replyMs = 0;
  double roundTripMs = 0;
  char startTime[20] = {};
};
#pragma pack(pop)
static_assert(sizeof(LatencyRecord) == 52);

// The window's store: 100 records and the count in use.
class LatencyStore {
 public:
  void Clear();
  // False when the store is full.
  bool Add(const LatencyRecord& record);
  int Count() const { return count_; }
  const LatencyRecord& At(int row) const { return records_[size_t(row)]; }
  // Column 0 the start time (blank when empty), 1 to 4 "%.3f" (blank for 0).
  std::string Cell(int row, int column) const;

 private:
  std::array<LatencyRecord, kLatencyRecords> records_{};
  int count_ = 0;
};

struct LatencyPeer {
  uint32_t address = 0;  // host order
  uint16_t port = 0;
};
// KDP_GAQD_LATENCY_PEER, or why it is refused (`why` empty: not set).
std::optional<LatencyPeer> LatencyPeerSetting(std::string& why);
// "127.x.x.x:PORT" with a port 1..65535; nothing else.
std::optional<LatencyPeer> ParseLatencyPeer(const std::string& text);

class LatencyProbe {
 public:
  enum class State { kIdle, kWaiting, kRunning, kDone };

  // "&Test": prepares slot 254 and connects its older-host link to the peer.
  // False with the text to show when the test cannot run (nothing is sent then).
  bool Begin(Gateway& g, std::string& refusal);
  // After the 100 ms wait: the test frame goes through the slot's routing.
  void Fire(Gateway& g);
  // True once the answer came (the row is in `record`) or `timeout` passed
  // since the start; the slot is closed then.
  bool Poll(Gateway& g, platform::Duration timeout, LatencyRecord& record, bool& answered);
  State state() const { return state_; }
  // Ends a test under way (its window went): the slot is closed.
  void Abort(Gateway& g);

 private:
  void Finish(Gateway& g);

  State state_ = State::kIdle;
  platform::TimePoint start_{}, sent_{}, arrived_{}, replied_{};
  bool haveSent_ = false, haveArrived_ = false, haveReplied_ = false;
  std::string startText_;
};
