/*
 * Keeps parked trade confirmations in a vector guarded by one named mutex. Parking, removing and
 * counting take the mutex themselves, while LockUnprocessed, UnprocessedAtLocked and
 * UnlockUnprocessed let a caller hold it across several steps.
 */
#include "workstation/trades/book/unprocessed_trades.h"

#include <new>

#include "platform/kernel/named_mutex.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trades_state.h"

namespace {
void Report(const platform::GuardFailure& failure) {
  TradesBox(failure.text, failure.caption, 0, HostLink().mainWindow);
}
}  // namespace

bool ParkTradeConfirmation(const protocol::TradeConfirmMessage& message) {
  TradesState& s = Trades();
  platform::MutexGuard guard(HostLink().g_hUpdUnProcessTrd, "g_hUpdUnProcessTrd", Report);
  if (!guard) return false;
  if (s.unprocessed.size() >= s.unprocessedLimit) return false;
  try {
    s.unprocessed.push_back(message);
  } catch (const std::bad_alloc&) {
    // Running out of memory gets the same answer as reaching the limit, and the vector keeps its
    // contents.
    return false;
  }
  return true;
}

// The result is 1 even when nothing was removed. After a removal the next record sits at the same
// index, which matters to a caller walking the store.
int RemoveUnprocessedTrade(int32_t index) {
  TradesState& s = Trades();
  platform::MutexGuard guard(HostLink().g_hUpdUnProcessTrd, "g_hUpdUnProcessTrd", Report);
  if (guard && index >= 0 && size_t(index) < s.unprocessed.size())
    s.unprocessed.erase(s.unprocessed.begin() + index);
  return 1;
}

int32_t UnprocessedTradeCount() {
  TradesState& s = Trades();
  platform::MutexGuard guard(HostLink().g_hUpdUnProcessTrd, "g_hUpdUnProcessTrd", Report);
  return int32_t(s.unprocessed.size());
}

// Call UnlockUnprocessed only after this returned true.
bool LockUnprocessed(platform::Duration wait) {
  return platform::Acquired(HostLink().g_hUpdUnProcessTrd.Wait(wait));
}

void UnlockUnprocessed() { HostLink().g_hUpdUnProcessTrd.Release(); }

// Takes no lock itself: the pointer goes into the vector and holds only while the caller keeps the
// mutex, since an append or removal may move the records.
const UnprocessedTradeRecord* UnprocessedAtLocked(int32_t index) {
  const auto& store = Trades().unprocessed;
  return index >= 0 && size_t(index) < store.size() ? &store[size_t(index)] : nullptr;
}
