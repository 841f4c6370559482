// The open interest window OIDLG ("Derivative Open Interest (OI)"): the
// open interest rows the broadcasts and the host's download keep, narrowed by
// four boxes, in contracts or quantity, sorted by any column. Created hidden
// at start-up; message 1165, WM_CLOSE and Esc show and hide it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/market/openinterest/open_interest_filter.h"

inline constexpr int kOiAssetKind = 9280, kOiUnderlying = 9276, kOiInstrument = 9274, kOiOptionType = 9281;
inline constexpr int kOiContract = 9273, kOiQuantity = 9272, kOiList = 2962;
inline constexpr uintptr_t kOiRefreshTimer = 9279;
inline constexpr uint32_t kOiAutosize = 9282, kOiHigh = 9284, kOiMedium = 9285, kOiLow = 9286;
inline constexpr int kOiRowsPerGrowth = 500;
// The host's open interest download: the reply to the query (wParam 1130
// answered, 1174 failed) and each page, lParam the message.
inline constexpr uint32_t kOiQueryReply = 4028, kOiDownloadPage = 4029;

extern const platform::DialogTemplate OIDLG;

struct OpenInterestWindowState {
  platform::Hwnd window = 0;
  std::vector<OpenInterestAssetEntry> assets;
  int sortColumn = 2;
  bool ascending = false;
  std::string typeAhead;  // the underlying box's typed word, emptied a second after its first letter
  // Toolbar button 2963 follows the window (checked while shown).
  NamedHook<void(bool checked)> checkToolbar{"OpenInterestWindowState::checkToolbar"};
  // What the download tells the host link: the message screen's copy, the
  // downloaded-record count (a page adds, a refusal starts it again at 0),
  // the workspace restore's step, and the scrip details window's refresh.
  NamedHook<void(int32_t code, const void* message, int length)> forwardToMessageScreen{
      "OpenInterestWindowState::forwardToMessageScreen"};
  NamedHook<void(int32_t entries)> countDownloaded{"OpenInterestWindowState::countDownloaded"};
  NamedHook<void()> resetDownloaded{"OpenInterestWindowState::resetDownloaded"};
  NamedHook<void()> workspaceStepDone{"OpenInterestWindowState::workspaceStepDone"};
  NamedHook<void(int32_t masterIndex)> refreshScripDetails{"OpenInterestWindowState::refreshScripDetails"};
};

OpenInterestWindowState& OpenInterestWindow();

platform::Hwnd CreateOpenInterestWindow(platform::Hwnd mainWindow);
intptr_t OpenInterestDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                             platform::LParam lParam);

// The underlying box's own procedure: type-ahead over the underlying names.
platform::LResult OpenInterestUnderlyingSearchProc(platform::Hwnd box, uint32_t message, platform::WParam wParam,
                                                   platform::LParam lParam);

// What the broadcast handling and the download ask of the window.
bool MatchesOpenInterestFilter(int32_t row);
int InsertOpenPositionRow(int32_t row);
int RedrawOpenPositionRow(int32_t row);  // -1 when no list row shows that row
// Room for 500 more rows; false (after its box) when there is none.
bool ExpandOpenPositionData();
void RefillOpenInterestList();
// 4029: one page of the host's download applied to the rows.
void ApplyOpenInterestDownloadPage(const uint8_t* page);
// 4028: the host's answer to the open interest query.
void HandleOpenInterestQueryReply(platform::WParam handedAs, const uint8_t* reply);
// The download's end (1150, after the host link's count check): the list is sorted again.
void EndOpenInterestDownload();
void RecomputeOpenInterestVolumes();
int CompareOpenPositionRows(platform::LParam a, platform::LParam b, platform::LParam column);
void MarkOpenPositionSortColumn();
// The text of a cell (columns 0 to 5) of a row, as the list shows it.
std::string OpenInterestCellText(int32_t row, int column, bool contracts);
