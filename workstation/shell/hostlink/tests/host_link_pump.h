// For tests that stand in for kdp's main window against a fake Zelm: the
// host link opened against it, and this thread's messages run as kdp's main
// window runs them.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace hostlinktest {

// The host link's threads, shared objects and slots, with `zelm` opened on
// them and told this thread is the workstation's. What reaches the main
// window is posted to this thread; Zelm is not woken (the test reads the
// slots itself). An empty answer on success, else what failed.
inline std::string ConnectToFakeZelm(testpeers::FakeZelm& zelm, platform::Hwnd mainWindow) {
  const platform::ThreadId mainThread = platform::CurrentThreadId();
  HostLink().services.postMessage = [mainWindow, mainThread](platform::Hwnd hwnd, uint32_t message,
                                                             platform::WParam w, platform::LParam l) {
    return hwnd != mainWindow || platform::PostThreadMessage(mainThread, message, w, l);
  };
  StartUmsThreads();
  if (CreateSharedObjects() != 1) return "the host link's shared objects were not made";
  InitRequestSlots();
  InitCmwSlots();
  if (!zelm.Open()) return zelm.Error();
  zelm.SetWorkstationThread(mainThread);
  return "";
}

// Runs this thread's messages until `done` holds or `limit` passes: the main
// window's (or no window's) go to the host link, the others are dispatched.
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
