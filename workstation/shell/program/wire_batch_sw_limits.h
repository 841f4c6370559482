// The scrip-wise batch window in the real workstation: command 2512 of
// "Trader Limit Details" opens "Batch Load SW Limits" (LOADSWLIMITS), whose
// requests go through the request slots with the batch-submission flag set.
#pragma once

void WireBatchSwLimits();
