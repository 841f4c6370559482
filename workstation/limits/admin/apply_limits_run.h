// "&Apply" of "Trader Limit Details" (host view): the panel's limits and
// rights for the selected traders, one TraderLimitsSetRequest (22001) at a
// time, each next one sent from the reply (1659), or one request for all
// traders; failures in "Apply Limits - Errors", every outcome in the action
// log, and the risk monitor brought up to date once the batch has ended.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/message.h"

void ApplyLimitsCommand(platform::Hwnd details);
void OnApplyLimitsReply(platform::Hwnd details, platform::WParam wParam, platform::LParam lParam);
// A click's panel in the host view: the values as "&Apply" reads them back
// ("-1" for no limit) and the rights boxes.
void FillApplyPanel(platform::Hwnd details, const struct TraderLimitRecord& row);

// The batch as it stands (for tests and the window's state).
struct ApplyLimitsRun {
  std::vector<int32_t> batch;  // the batch trader ids
  int32_t currentTrader = 0;
  bool allSelected = false;  // the command covers every trader
  bool applyToAll = false;   // the request in flight sets every trader's limits
  bool inFlight = false;
  int selectedCount = 0;
  int batchRemaining = 0;
  int replies = 0;
  int errors = 0;
  int itemsAtStart = 0;
  uint32_t lastWord = 0;
};
ApplyLimitsRun& ApplyLimitsRunState();
