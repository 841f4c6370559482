// What reaches the trades window besides the paint queue: the start-of-day
// trade download pages (host code 1095, window message 1166) and their end
// (1167), and the trade query download of rectified trades (1195 as 2058,
// its end 1197 as 2059).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/trade_confirm.h"

inline constexpr std::string_view kRectificationMismatchText =
    "Mismatch in No of downloaded records, \nPlease Re-Login with Full Trade Download Enabled";
inline constexpr std::string_view kRectificationMismatchCaption = "Client Rectification : Error";

struct TradeIntakeState {
  int64_t downloadedRectifications = 0;  // trade entries of the query pages since the window's initialisation
  int32_t tradeFilesResumeIndex = 0;     // the first trade the trade files take (set at the download's end)
  uint64_t pagesRefused = 0;             // pages whose count did not fit, for the log and the tests
};
TradeIntakeState& TradeIntake();
void ResetTradeIntake();

// Books the entries of one download page: unknown scrips and trades already
// booked are skipped; values of non-spread trades go to the traded net value
// and the group limit usage; the latest trade time moves on. The number booked.
int32_t ApplyTradeDownloadPage(const protocol::TradeConfirmMessage& page);
// Message 1166: the page read from its 828 bytes (a count that does not fit
// refuses the page, logged), under MutexToTradePrcs, forwarded, applied.
void HandleTradeDownloadPage(std::span<const std::byte> message);
// Message 1167: from now on only trades added after the download reach the trade files.
void EndTradeDownload();

// Message 2058: forwarded, its count (bounded to the page's 20 entries) added,
// the client ids and types applied without repainting.
void HandleTradeQueryPage(std::span<const std::byte> page);
// Message 2059: true (after the box) when the pages' counts do not add up to the total at +8.
bool HandleTradeQueryEnd(std::span<const std::byte> record);
