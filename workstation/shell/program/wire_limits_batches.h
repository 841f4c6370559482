#pragma once

// The limits batches of "Trader Limit Details" ("&Apply", "&Submit File",
// suspension) and the risk monitor they bring up to date.
void WireLimitsBatches();
