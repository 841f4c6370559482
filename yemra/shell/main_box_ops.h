// MAINBOX's bookkeeping that the transfers, the menu actions and the lists
// call from the download thread: the status line, the counters, the
// progress display, the failed-files list (FAILBOX) and the downloaded-files
// list (1008). Each runs on the window thread (window_calls.h); without
// MAINBOX only the state changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace yemra {

void SetStatusLine(std::string_view text);
std::string StatusLine();

// `RecordFailedFile`: the name once in FAILBOX's list (an item that begins
// with it, case-blind, counts), the failed count shown, one file fewer left.
void RecordFailedFile(std::string_view name);

// `RecordDownloadedFile`: a row of list 1008 per distinct name (exact
// case), with the local file's size and how often it came; a repeat beeps.
// Past the table's 200 records the name is refused with a status text.
void RecordDownloadedFile(std::string_view name, const std::filesystem::path& local);

// The number `ShowPercent` writes into 1043 for `percent`: 99 above 100.
int PercentShown(int percent);
// `ShowPercent`: the bar, and the percent field (hidden at 0).
void ShowPercent(int percent);

// `ResetTransferCounters`: remaining and total 0, 1029 and 1030 cleared,
// "0" in 1031 and 1033, focus on list 1005.
void ResetTransferCounters();

void SetTransferCounters(int remaining, int total);  // shows both
void CountDownRemaining();                           // one fewer, shown
void ShowRemainingAndTotal(int shownRemaining, int shownTotal);
void ShowFileName(std::string_view name);            // 1029
void ShowBytes(int64_t bytes);                       // 1030; negative clears it
void ShowFailedCount();

void EnableBack(bool enable);
void FocusMenuList();

}  // namespace yemra
