/*
 * Owns the single ReturnedState, built on first use with the platform's message box and beeps
 * already in place; other hooks start without a handler from here.
 */
#include "workstation/orders/returned/returned_state.h"

#include <memory>

#include "platform/window/beep.h"
#include "platform/window/message_box.h"

namespace {

std::unique_ptr<ReturnedState> Fresh() {
  auto s = std::make_unique<ReturnedState>();
  s->showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  s->beep = [] {
    platform::MessageBeep(platform::MB_ICONEXCLAMATION);
    platform::MessageBeep(platform::MB_ICONEXCLAMATION);
  };
  return s;
}

std::unique_ptr<ReturnedState>& StatePointer() {
  static std::unique_ptr<ReturnedState> state = Fresh();
  return state;
}

}  // namespace

ReturnedState& Returned() { return *StatePointer(); }
// The old state is destroyed, so references obtained earlier from Returned() must not be used
// afterwards.
void ResetReturned() { StatePointer() = Fresh(); }
