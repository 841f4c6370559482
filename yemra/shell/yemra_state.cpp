/*
 * Holds the one YemraState, created at first use; ResetYemra replaces the object, so references
 * taken earlier become invalid.
 */
#include "yemra/shell/yemra_state.h"

namespace yemra {

namespace {
std::unique_ptr<YemraState>& Instance() {
  static std::unique_ptr<YemraState> state = std::make_unique<YemraState>();
  return state;
}
}  // namespace

YemraState& Yemra() { return *Instance(); }

void ResetYemra() {
  std::unique_ptr<YemraState>& state = Instance();
  // Destroying a std::thread that is still joinable would terminate the program.
  if (state->downloadThread.joinable()) state->downloadThread.join();
  std::string& password = state->login.password;
  std::fill(password.begin(), password.end(), '\0');
  YemraHooks hooks = state->hooks;
  state = std::make_unique<YemraState>();
  state->hooks = hooks;
}

}  // namespace yemra
