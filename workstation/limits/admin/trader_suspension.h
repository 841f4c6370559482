// "Suspe&nd" (1741) and "Acti&vate" (1746) of "Trader Limit Details": one,
// several or all traders, confirmed, then authorised by the limits password
// in "Trade Limits Access", then one TraderSuspensionRequest (22018) per
// trader (or one for all), each next one sent from the reply (2054);
// failures in "Suspend Traders - Errors", every outcome in the action log,
// the rows recoloured.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"
#include "workstation/limits/admin/admin_requests.h"

void SuspendTradersCommand(platform::Hwnd details, bool suspend);
void OnSuspensionReply(platform::Hwnd details, platform::WParam wParam, platform::LParam lParam);

// The pending action the access box reads after the password check: at most
// one of selected traders, suspend all, activate all.
SuspensionPending PendingSuspension();
void ClearSuspensionFlags();
// The access box accepted the password: the first request of the pending
// action (the flag is cleared when it cannot be queued).
void SendPendingSuspension();
// 1 queued, 0 not (after "No free slot! Unable to send User Suspension Query  !").
int SendTraderSuspensionRequest(int32_t trader, std::string_view activeText);

struct SuspensionRun {
  SuspensionPending pending = SuspensionPending::kNone;
  std::vector<int32_t> batch;
  char batchStatus = 'Y';  // the active flag the selected traders share
  int32_t targeted = 0;
  int remaining = 0;
  int replies = 0;
  int errors = 0;
  int currentRow = -1;
  int itemsAtStart = 0;
};
SuspensionRun& SuspensionRunState();
