/*
 * Holds the single log-on state, built on the first call of Logon(), and overwrites secrets before
 * their memory is released.
 */
#include "workstation/shell/logon/logon_state.h"

#include <memory>

#include "workstation/shell/ui/workstation_lock.h"

namespace {

std::unique_ptr<LogonState>& Instance() {
  static std::unique_ptr<LogonState> state = std::make_unique<LogonState>();
  return state;
}

}  // namespace

LogonState& Logon() { return *Instance(); }

void WipeSecret(std::string& secret) {
  // volatile keeps the compiler from dropping stores to memory about to be freed.
  volatile char* bytes = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

// Replaces the whole object, hooks included, so a reference obtained earlier from Logon() is
// dangling afterwards. A new secret field in LogonState needs its own wipe here.
void ResetLogon() {
  std::unique_ptr<LogonState>& state = Instance();
  WipeSecret(state->password);
  WipeSecret(state->tradeLimitPassword);
  WipeSecret(state->pendingNewPassword);
  state = std::make_unique<LogonState>();
}

void HoldLogonPassword(std::string_view password) { RememberUnlockPassword(password); }
