/*
 * Keeps the single book state, built on first use; a reset replaces the object, invalidating
 * references taken before it.
 */
#include "workstation/orderkinds/stoploss/stop_loss_book.h"

#include <memory>

namespace {

std::unique_ptr<StopLossBookState>& StatePointer() {
  static auto state = std::make_unique<StopLossBookState>();
  return state;
}

}  // namespace

StopLossBookState& StopLossBook() { return *StatePointer(); }
void ResetStopLossBook() { StatePointer() = std::make_unique<StopLossBookState>(); }
