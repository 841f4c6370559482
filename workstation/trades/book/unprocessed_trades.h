// The UnprocessedTradeStore: trade confirmations parked whole because one of
// their orders is not known yet, guarded by MutexToUnProcessTrd
// (g_hUpdUnProcessTrd). The trade thread appends; the order books hand the
// records back to the trades window once every order is known and remove them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/kernel/clock.h"
#include "protocol/trade_confirm.h"

// One parked record: a copy of the whole confirmation.
using UnprocessedTradeRecord = protocol::TradeConfirmMessage;

// Appends a copy under the mutex; false (store unchanged) when the mutex
// could not be had or the store cannot grow.
bool ParkTradeConfirmation(const protocol::TradeConfirmMessage& message);
// Removes record `index` under the mutex, moving the later ones down; 1.
int RemoveUnprocessedTrade(int32_t index);
int32_t UnprocessedTradeCount();

// Runs `examine` on record `index` while holding the mutex (waited for at
// most `wait`): its copy when `examine` answers true. None when the wait
// failed or there is no such record; `waitFailed` tells which.
template <class Examine>
std::optional<UnprocessedTradeRecord> CopyParkedTradeIf(int32_t index, platform::Duration wait,
                                                               Examine&& examine, bool& waitFailed);
// The guard those copies take (defined with the store).
bool LockUnprocessed(platform::Duration wait);
void UnlockUnprocessed();
const UnprocessedTradeRecord* UnprocessedAtLocked(int32_t index);

template <class Examine>
std::optional<UnprocessedTradeRecord> CopyParkedTradeIf(int32_t index, platform::Duration wait,
                                                               Examine&& examine, bool& waitFailed) {
  waitFailed = !LockUnprocessed(wait);
  if (waitFailed) return std::nullopt;
  std::optional<UnprocessedTradeRecord> copy;
  if (const UnprocessedTradeRecord* m = UnprocessedAtLocked(index); m && examine(*m)) copy = *m;
  UnlockUnprocessed();
  return copy;
}
