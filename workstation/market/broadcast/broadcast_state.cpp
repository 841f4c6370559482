/*
 * Keeps the broadcast state in one heap object; ResetBroadcast replaces it, so references from an
 * earlier Broadcast() call dangle afterwards.
 */
#include "workstation/market/broadcast/broadcast_state.h"

#include <memory>

#include "workstation/shell/session/session_state.h"

namespace {
std::unique_ptr<BroadcastState>& Instance() {
  static std::unique_ptr<BroadcastState> state = std::make_unique<BroadcastState>();
  return state;
}
}  // namespace

BroadcastState& Broadcast() { return *Instance(); }

void ResetBroadcast() {
  BroadcastState& old = *Instance();
  // A FILE* does not close itself when the struct is destroyed.
  if (old.log) std::fclose(old.log);
  old.log = nullptr;
  Instance() = std::make_unique<BroadcastState>();
}

int32_t& MarketSessionState() { return Session().marketStatus; }
