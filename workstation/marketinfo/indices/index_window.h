// The INDEX window "INDEX    DETAILS": every index of the index table with
// its high, low, open, close, current value and %CHANGE; it takes the index
// detail broadcasts (2113, 2114, 26024, 26025) into the table, the trend
// history's pages and end (1976, 1977), and opens the flagship trend.
//
// Main thread only. Created hidden at start-up; closing only hides it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kIndexHeaderList = 1535;
inline constexpr int kIndexValueList = 1536;
inline constexpr int kIndexPreviousButton = 1537;
inline constexpr int kIndexShowTrendButton = 1538;
inline constexpr int kIndexNextButton = 1539;
inline constexpr int kIndexCloseButton = 1540;
inline constexpr int kIndexToolbarButton = 1421;
inline constexpr uint32_t kIndexDownloadMessage = 1976;
inline constexpr uint32_t kIndexDownloadReplyMessage = 1975;  // a 1113 page as the answer to a request
inline constexpr uint32_t kIndexQueryReplyMessage = 1148;     // the index query's answer (1112)
inline constexpr int kIndexQueryReplySize = 16;
inline constexpr uint32_t kIndexEndMessage = 1977;

// What else shows an index value: the order windows and the option chain
// (for the codes of a broadcast), the market watch rows on an index, the
// all-indices strip.
struct IndexWindowHooks {
  NamedHook<int32_t()> marketStatus{"IndexWindowHooks::marketStatus"};  // the session's market status
  NamedHook<void(std::span<const int32_t> indexCodes)> refreshDependants{"IndexWindowHooks::refreshDependants"};
  NamedHook<void(int32_t indexCode, bool onlyWhenVisible)> repaintWatchRow{"IndexWindowHooks::repaintWatchRow"};
  NamedHook<void()> repaintStrips{"IndexWindowHooks::repaintStrips"};
};

struct IndexWindowState {
  IndexWindowHooks hooks;
  platform::Hwnd window = 0;
  platform::Hwnd headerList = 0;
  platform::Hwnd indexList = 0;
  bool indexListReady = false;
  int nameRight = 0;   // the name column ends here
  int columnWidth = 0; // each value column
};

IndexWindowState& IndexWindow();
void ResetIndexWindow();

extern const platform::DialogTemplate INDEX;

// Creates the window hidden; returns its handle.
platform::Hwnd CreateIndexWindow(platform::Hwnd mainWindow);
intptr_t IndexDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// Applies a broadcast record (2048 bytes kept by the dispatcher) and repaints
// what shows the rows changed.
void IndexWindowRecord(uint32_t message, const uint8_t* record);
// Lists every row of the table again and marks the list ready.
void RefillIndexList();
// The texts each listed row draws (name, high, low, open, close, current,
// %CHANGE), joined by '|', in list order: the list holds no strings.
std::vector<std::string> IndexListShownTexts();
