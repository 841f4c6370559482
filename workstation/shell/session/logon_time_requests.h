// Around the log-on: the error-code list and the news headlines asked from
// the host, the member reactivation store, and the refresh once the log-on
// downloads are over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 1 when queued (the news headline count is then cleared), 0 when not.
int RequestNewsHeadlines();
int RequestErrorCodes();
// Fills the error-code table from a 1192 answer of `length` bytes; the count
// is believed only as far as its entries fit the answer. The rows kept.
int FillErrorCodeTable(const uint8_t* reply, size_t length);

int CompleteSeriesProductLoad();
int AllocMemberReactivationStore();
int ExpandMemberReactivationStore();

// The refresh after the log-on downloads: the session start (1151) and the
// rebuild of the trade-derived views under MutexToTradePrcs.
void FinishLogonDownloads();
// The market watch's last prices of scrips with a position and no trade today
// (the positions and the touchline are other subsystems': the session's hook).
void SeedLastPricesFromClose();

// MasterFileDateStamp and CompareDdmmDates live with the master files
// (workstation/market/master_dates.h), where the master discovery uses them.
