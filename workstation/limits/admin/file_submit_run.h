// "&Submit File" of the details window's file view: the rows of the file
// table sent one TraderLimitsSetRequest (22001) at a time, each next one from
// the reply (1659). The first refused row stops the submission; the rows
// accepted before it leave the table in one move, so a new "&Submit File"
// starts with the refused row. An ended or stopped submission sets the
// file-submitted mark: the "Trader Limits" tab then downloads again.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

void SubmitFileCommand(platform::Hwnd details);
void OnFileSubmitReply(platform::Hwnd details, platform::WParam wParam, platform::LParam lParam);
// True once (and cleared) when a submission has ended since the last download.
bool TakeFileSubmittedMark();
// Any load, modification or deletion starts a submission afresh.
void ResetFileSubmission();
// Removes the first `count` rows of the file table in one move (the rows
// after them move up, the tail is cleared); the rows removed.
int RemoveLeadingLoadedRows(int count);

struct FileSubmitRun {
  bool running = false;
  bool inFlight = false;  // a row's request awaits its reply
  int nextRow = 0;  // the row being submitted, or the next one
  bool submittedMark = false;
  int32_t trader = 0;
  double tolerableLoss = 0;
  char branch[16] = {}, group[16] = {};
};
FileSubmitRun& FileSubmitRunState();
