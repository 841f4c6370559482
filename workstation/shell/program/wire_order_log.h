// The day's order log, its files and the order book saves in the real
// workstation: the order log allocated with the order table, every hook that
// logs an order event (pending replies, odd-lot grabs, stop-loss replies) on
// AppendOrderLog, the files written when the order entry window is destroyed,
// the pending list's "Sa&ve" and its automatic save at log-off.
#pragma once

#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/scrip_master_loading.h"

// After WireOrderBook: the order log's allocation joins the order table's.
void WireOrderLog(FrameParts& parts, AllocateMemoryHooks& allocate);
