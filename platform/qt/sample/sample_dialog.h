// A small order dialog driven only by messages, shown by the sample program
// and by the renderer's tests: labels and fields, a check box, a list of
// accounts, a report list of quotes that sorts by the clicked column, and
// OK / Cancel. What the dialog procedure is told is kept in SampleLog.
#pragma once

#include <string>
#include <vector>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace platform::sample {

inline constexpr int kSymbolEdit = 101;
inline constexpr int kQuantityEdit = 102;
inline constexpr int kMarketCheck = 103;
inline constexpr int kAccountList = 104;
inline constexpr int kQuoteList = 105;
inline constexpr int kStatusText = 106;
inline constexpr int kOrderType = 107;

struct SampleLog {
  std::vector<std::pair<int, int>> commands;  // (control id, notification code)
  std::vector<int> sortedColumns;             // LVN_COLUMNCLICK columns, in order
  bool closed = false;
  bool quitOnClose = false;  // a program's main dialog: closing it ends the program
  int endedWith = 0;
};

const DialogTemplate& SampleTemplate();
// The dialog procedure; it writes into the log given to Show.
intptr_t SampleDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam);

// Creates the dialog (modeless, shown) with the quote list filled; 0 on failure.
Hwnd ShowSampleDialog(SampleLog& log, Hwnd owner = 0);

// The quote rows the list view shows, in their current order.
struct Quote {
  std::string symbol;
  int bid;
  int ask;
};
std::vector<Quote> SampleQuotes(Hwnd dialog);

}  // namespace platform::sample
