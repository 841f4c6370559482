// For tests that stand in for kdp's main window against a fake Zelm: runs
// this thread's messages until `done` holds or `limit` passes. Messages of
// the main window (or of no window) go to the host link as kdp's main
// window hands them on; the others are dispatched.
#pragma once

#include <algorithm>
#include <functional>

#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"

namespace hostlinktest {

inline bool PumpAsMainWindow(platform::Hwnd mainWindow, const std::function<bool()>& done,
                             platform::Duration limit) {
  const platform::TimePoint deadline = platform::Now() + limit;
  while (!done()) {
    platform::Message m;
    if (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
      if (m.hwnd == 0 || m.hwnd == mainWindow)
        HandleHostLinkMessage(m.message, m.wParam, m.lParam);
      else
        platform::DispatchMessage(&m);
      continue;
    }
    if (platform::Now() >= deadline) return done();
    // Timers are made when the queue is looked at: wake at least every 20 ms.
    platform::ThreadQueue::Current().Wait(std::min(deadline, platform::Now() + platform::milliseconds(20)));
  }
  return true;
}

}  // namespace hostlinktest
