// The copy of one trader's limits to other traders, one request at a time:
// LimitsCopyRequest (22014) per target, each answered before the next; a
// refused target is remembered and the copy goes on, a reply failed on the
// way or a request that cannot be queued stops it. The window gives the
// run what it needs as calls, so the run is the same wherever it is shown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"

// LimitsCopyRequest, 22014, 16 bytes (little-endian): code, the sub-trader
// word (the configured sub-trader id << 16), source, target.
inline constexpr int32_t kLimitsCopyCode = 22014;
std::array<uint8_t, 16> BuildLimitsCopyRequest(int32_t source, int32_t target, uint16_t subTraderId);

// The copy reply: i16 status at 4 in network byte order (0 = done), text at 12.
struct LimitsCopyReply {
  int16_t status = -1;
  std::string text;
  bool readable = false;  // long enough for its status
};
LimitsCopyReply ReadLimitsCopyReply(const void* reply, size_t length);

// Admin log actions of a copy.
inline constexpr int kCopyLogLimitsSet = 1, kCopyLogSameLimits = 13, kCopyLogFailed = 22;

struct LimitsCopyCalls {
  // Queues the request; false when it cannot be queued.
  NamedHook<bool(int32_t source, int32_t target)> send{"LimitsCopyCalls::send"};
  NamedHook<void(std::string_view)> status{"LimitsCopyCalls::status"};    // the window's status line
  NamedHook<void(bool)> enableCopyButton{"LimitsCopyCalls::enableCopyButton"};
  NamedHook<void(int32_t source, int32_t target)> copyRow{"LimitsCopyCalls::copyRow"};  // the target's row takes the source's limits
  NamedHook<void(int action, int32_t target, std::string_view text)> log{"LimitsCopyCalls::log"};
  NamedHook<void(int times)> beep{"LimitsCopyCalls::beep"};
};

class LimitsCopyRun {
 public:
  explicit LimitsCopyRun(LimitsCopyCalls calls) : calls_(std::move(calls)) {}
  // Starts a copy to `targets` (checked ones, ParseCopyTargets): the copy
  // button goes off and the first request is sent.
  void Start(int32_t source, std::vector<int32_t> targets);
  // The next target, or the end with its text (message 2025).
  void Step();
  // A reply: `failedOnWay` when the request did not reach the host.
  void OnReply(bool failedOnWay, const LimitsCopyReply& reply);
  bool Running() const { return running_; }
  const std::vector<int32_t>& Targets() const { return targets_; }

 private:
  void Stop();
  LimitsCopyCalls calls_;
  int32_t source_ = 0;
  std::vector<int32_t> targets_;  // -1 once copied
  size_t next_ = 0;
  bool running_ = false;
};
