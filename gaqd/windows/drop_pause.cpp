/*
 * Runs a function once after a delay without blocking the window thread. RunAfterPause starts a
 * timer and files the function under the id the system returns; PauseTimerProc kills that timer,
 * takes the function out and calls it. TimedDropPause wraps this with the configured wait.
 */
#include "gaqd/windows/drop_pause.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/kernel/clock.h"
#include "platform/window/timer.h"

namespace {

// Timer id -> what waits for it. Only the window thread sets and takes them.
std::map<uintptr_t, std::function<void()>>& Waiting() {
  static std::map<uintptr_t, std::function<void()>> waiting;
  return waiting;
}

void PauseTimerProc(platform::Hwnd, uint32_t, uintptr_t id, uint32_t) {
  platform::KillTimer(0, id);
  auto found = Waiting().find(id);
  if (found == Waiting().end()) return;
  std::function<void()> then = std::move(found->second);
  // Erased before the call, so the function may start another pause even if the id is reused.
  Waiting().erase(found);
  if (then) then();
}

}  // namespace

void RunAfterPause(std::chrono::milliseconds pause, std::function<void()> then) {
  const uintptr_t id = platform::SetTimer(0, 0, static_cast<uint32_t>(std::max<int64_t>(pause.count(), 0)), PauseTimerProc);
  if (id == 0) {
    then();
    return;
  }
  Waiting()[id] = std::move(then);
}

std::function<void(std::function<void()>)> TimedDropPause() {
  return [](std::function<void()> then) {
    const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(
        platform::ConfiguredWait("GAQD_DROP_PAUSE", std::chrono::milliseconds(100)));
    RunAfterPause(pause, std::move(then));
  };
}
