/*
 * Holds the one PendingState behind Pending(), built on first use with showBox set to the
 * platform's message box.
 */
#include "workstation/orders/pending/pending_state.h"

#include <memory>

#include "platform/window/message_box.h"

namespace {
std::unique_ptr<PendingState> Fresh() {
  auto state = std::make_unique<PendingState>();
  state->showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  return state;
}
std::unique_ptr<PendingState>& StatePointer() {
  static std::unique_ptr<PendingState> state = Fresh();
  return state;
}
}  // namespace

PendingState& Pending() { return *StatePointer(); }
// Destroys the old state, so references taken earlier from Pending() dangle.
void ResetPending() { StatePointer() = Fresh(); }
