/*
 * Owns the program's single KolvinState, built on first use and replaceable by a fresh one.
 */
#include "kolvin/kolvin_state.h"

namespace kolvin {
namespace {

std::unique_ptr<KolvinState>& Instance() {
  static std::unique_ptr<KolvinState> state = std::make_unique<KolvinState>();
  return state;
}

}  // namespace

KolvinState& KolvinProgram() { return *Instance(); }

void ResetKolvinProgram() { Instance() = std::make_unique<KolvinState>(); }

// The pointer is null afterwards, so KolvinProgram() must not be called again.
void LeaveKolvinProgram() { static_cast<void>(Instance().release()); }

}  // namespace kolvin
