/*
 * Holds the one shared state object, built on first use and replaced whole by a reset. The reset
 * destroys the old object, so a reference from WorkstationUi() must not be kept across it.
 */
#include "workstation/shell/ui/ui_state.h"

#include <cstdlib>
#include <memory>

#include "workstation/shell/hostlink/host_link_state.h"

namespace {

std::unique_ptr<WorkstationUiState> MakeState() {
  auto state = std::make_unique<WorkstationUiState>();
  state->findWindow = [](std::string_view name) { return ReceiverWindow(name); };
  return state;
}

std::unique_ptr<WorkstationUiState>& Instance() {
  static std::unique_ptr<WorkstationUiState> instance = MakeState();
  return instance;
}

}  // namespace

WorkstationUiState& WorkstationUi() { return *Instance(); }

void ResetWorkstationUi() { Instance() = MakeState(); }
