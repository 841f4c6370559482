// What the two source files of LOADSWLIMITS share: the window's state and
// the helpers of its lists, status line and command groups.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/controls/basic.h"
#include "platform/window/gdi.h"
#include "platform/window/window.h"
#include "workstation/limits/batches/batch_load_store.h"
#include "workstation/limits/batches/batch_load_window.h"
#include "workstation/limits/batches/sw_limits_report_run.h"
#include "workstation/limits/batches/sw_limits_submit_run.h"

struct BatchWindowState {
  platform::Hwnd window = 0;
  BatchLoadStore store;
  int view = 0;  // 0 the load tab, 1 the report tab
  SubmitKey sortKey = SubmitKey::kTrader;
  bool fileDialogUp = false;
  int columnWidth = 0;  // 11 average character widths
  int editedRecord = -1;
  platform::HBrush background = 0;
  platform::Hwnd replyLine = 0;
  platform::WndProc listProc = nullptr;
  std::unique_ptr<SwLimitsSubmitRun> submit;
  std::unique_ptr<SwLimitsReportRun> report;
  SubmitQuestion question;  // the one the next 2138 asks
};
BatchWindowState& BatchWindow();

BatchLimitsServices& BatchServices();
void BatchStatus(std::string_view text);
platform::ListBox LoadList();
platform::ListBox ReportList();
platform::ListBox ShownList();
// The list item whose data is the record number; -1 when none.
int FindBatchItem(const platform::ListBox& list, int record);
void ShowBatchCount();
void ClearBatchEdits();
void EnableBatchButtons(bool on);
void EnableBatchEditControls(bool on);
void SetSelectAllCaption(std::string_view caption);
void ListReportRecords();

// The runs (batch_load_runs.cpp).
void MakeBatchRuns();
void SubmitSelectedRecords();
void RefreshAllReports();
// The window's run messages (2003, 2004, 1668, 1669, 2137, 2138); false for others.
bool HandleBatchRunMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
