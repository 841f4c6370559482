// Loading a batch order file into the free records of the batch order table,
// and the load error window ("Orders - Load File Errors") that lists every
// refused or warned line; the same window lists the batch's single-order
// warnings when the warning limits change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"
#include "workstation/orderkinds/batch/batch_order_table.h"

inline constexpr std::string_view kLoadErrorsTitle = "Orders - Load File Errors";
inline constexpr int kBatchErrorsList = 440, kBatchErrorsTotal = 441, kBatchErrorsCount = 442;
inline constexpr int kBatchErrorsOk = 443, kBatchErrorsWarnings = 444;

// What one load did: the counters and the entries of the error list.
struct BatchLoadOutcome {
  bool headerInvalid = false;
  bool tableFull = false;  // no free record left: every record of this load freed again
  int records = 0, errors = 0, warnings = 0;
  std::vector<std::string> entries;  // "%d : %s"
};

// Checks every line of `content` into free records (status 2), from the first free one.
BatchLoadOutcome LoadBatchText(std::string_view content, BatchFileFormat format);

// The Load File command's load: asks for the file, reads it, fills the load
// error window. 1 when the file was read to its end or its CSV header was
// invalid (`headerInvalid` tells which), 0 when the dialog was cancelled, the
// file could not be opened or the table filled.
int LoadBatchFile(bool* headerInvalid = nullptr);
// The same on a named file, without the dialog.
int LoadBatchFileNamed(const std::string& path, bool* headerInvalid = nullptr);

// The load error window, made afresh (hidden, titled), owned by the main window.
platform::Hwnd CreateBatchLoadErrorsWindow();
// The single-order warnings of every listed order of the batch, in a fresh
// load error window (made when there was none), shown.
void ShowOrderWarningList(int listCount);
// The warning list's entries for the first `listCount` records.
std::vector<std::string> OrderWarningEntries(int listCount);

// "Maximum 999 records can be uploaded through the file" ("! Error !").
void ShowBatchCapacityMessage();
