/*
 * Carries work into the program's message loop by posting a heap-allocated function to a hidden
 * window, whose procedure runs and frees it. Plain messages skip the relay and go straight to the
 * target window's queue.
 */
#include "platform/qt/input_relay.h"

#include <memory>

#include "platform/kernel/diagnostics.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace platform {
namespace {

// The relay's own message; the number matters to the relay window only.
constexpr uint32_t kRunWork = WM_APP + 0x3A51;

LResult RelayProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kRunWork) {
    // Ownership arrived with the message, so the function is freed on leaving this block, even if
    // it throws.
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
    if (work && *work) (*work)();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

InputRelay::InputRelay() {
  WndClass wc;
  wc.lpfnWndProc = RelayProc;
  wc.lpszClassName = kClassName;
  RegisterClass(wc);  // already there in a later renderer of the same window system
  relay_ = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (!relay_) Diagnostic("renderer: the input relay window cannot be made; input is posted directly");
}

InputRelay::~InputRelay() {
  // The window may already have been destroyed with its window system.
  if (relay_ && IsWindow(relay_)) DestroyWindow(relay_);
}

bool InputRelay::Post(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  return PostMessage(hwnd, message, wParam, lParam);
}

bool InputRelay::Later(std::function<void()> work) {
  // Without a relay window the work runs at once, ahead of messages still queued.
  if (!relay_ || !IsWindow(relay_)) {
    work();
    return true;
  }
  auto* job = new std::function<void()>(std::move(work));
  // A successful post hands the job to RelayProc. A refused one leaves it here, to be deleted
  // without having run.
  if (!PostMessage(relay_, kRunWork, 0, reinterpret_cast<LParam>(job))) {
    delete job;
    return false;
  }
  return true;
}

}  // namespace platform
