/*
 * Runs work at once where the caller may touch the windows or the main window is gone, and
 * otherwise passes it to the window thread.
 */
#include "yemra/shell/window_calls.h"

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "yemra/shell/yemra_state.h"

namespace yemra {

bool OnTheWindowThread() {
  const YemraState& s = Yemra();
  return s.mainWindow == 0 || s.windowThread == std::this_thread::get_id();
}

void OnWindowThread(const std::function<void()>& work) {
  if (OnTheWindowThread() || !platform::IsWindow(Yemra().mainWindow)) {
    work();
    return;
  }
  // SendMessage returns only after the message is handled, so the address of the caller's function
  // stays valid.
  platform::SendMessage(Yemra().mainWindow, kRunOnWindowMessage, 0,
                        reinterpret_cast<platform::LParam>(&work));
}

}  // namespace yemra
