/*
 * Copies one trader's limits to a list of targets as a chain of request and reply. Start sends the
 * first request through Step; OnReply records the outcome, advances next_ and calls Step again,
 * which sends the next request or reports the end. The target list doubles as the result: copied
 * entries become -1, and refused ones keep their number for the closing text.
 */
#include "workstation/limits/windows/limits_copy_run.h"

#include <cstring>

#include "protocol/byte_reader.h"

std::array<uint8_t, 16> BuildLimitsCopyRequest(int32_t source, int32_t target, uint16_t subTraderId) {
  std::array<uint8_t, 16> m{};
  protocol::StoreLe32(m.data(), uint32_t(kLimitsCopyCode));
  protocol::StoreLe32(m.data() + 4, uint32_t(subTraderId) << 16);
  protocol::StoreLe32(m.data() + 8, uint32_t(source));
  protocol::StoreLe32(m.data() + 12, uint32_t(target));
  return m;
}

// Below 6 bytes the status cannot be read and `readable` stays false, which OnReply treats as a
// host failure. The text ends at its first NUL or, without one, at the end of the reply.
LimitsCopyReply ReadLimitsCopyReply(const void* reply, size_t length) {
  LimitsCopyReply r;
  const auto* p = static_cast<const uint8_t*>(reply);
  if (!p || length < 6) return r;
  r.readable = true;
  r.status = int16_t(protocol::LoadBe16(p + 4));
  if (length > 12) {
    const size_t width = length - 12;
    const void* end = std::memchr(p + 12, 0, width);
    r.text.assign(reinterpret_cast<const char*>(p + 12),
                  end ? size_t(static_cast<const uint8_t*>(end) - (p + 12)) : width);
  }
  return r;
}

void LimitsCopyRun::Start(int32_t source, std::vector<int32_t> targets) {
  source_ = source;
  targets_ = std::move(targets);
  next_ = 0;
  running_ = true;
  // The button goes off before Step, because Step may fail to send and stop at once, which turns
  // it on again.
  calls_.enableCopyButton(false);
  Step();
}

void LimitsCopyRun::Stop() {
  running_ = false;
  calls_.enableCopyButton(true);
}

void LimitsCopyRun::Step() {
  if (!running_) return;
  if (next_ < targets_.size()) {
    const int32_t target = targets_[next_];
    if (!calls_.send(source_, target)) {
      calls_.status("couldn't send set same limits request");
      Stop();
      return;
    }
    calls_.status("Sending Set same limits for trader no. " + std::to_string(target));
    return;
  }
  std::string failed;
  // With targets 5, 7 and 8 and only 7 refused, the list is now -1, 7, -1 and the text names 7.
  for (int32_t target : targets_) {
    if (target != -1) failed += std::to_string(target) + " ";
  }
  calls_.status(failed.empty() ? std::string("Set same limits for all given traders - successful ")
                               : "Same Limits could not be set for " + failed);
  Stop();
}

void LimitsCopyRun::OnReply(bool failedOnWay, const LimitsCopyReply& reply) {
  // A reply arriving after the run has stopped is ignored.
  if (!running_ || next_ >= targets_.size()) return;
  const int32_t target = targets_[next_];
  if (failedOnWay || !reply.readable) {
    calls_.beep(3);
    calls_.status("Host Error,Set Same Limits Failed");
    calls_.log(kCopyLogFailed, target, "Host Error,Set Same Limits Failed");
    Stop();
    return;
  }
  calls_.status(reply.text);
  if (reply.status == 0) {
    calls_.copyRow(source_, target);
    targets_[next_] = -1;
    calls_.log(kCopyLogLimitsSet, target, "Set same limits successful");
    calls_.log(kCopyLogSameLimits, target, "Set same limits successful");
  } else {
    calls_.beep(1);
    calls_.log(kCopyLogFailed, target, "Set same limits Unsuccessful");
  }
  ++next_;
  Step();
}
