// "Demat Breakup" (DEMATBRK): the broker's net settlement positions per scrip
// (1301, pages 1947, end 1948) and their break-up per ISIN code (1302, pages
// 1950, end 1951) downloaded on opening; scrips submitted one 1307 at a time
// after the netting check, each row green (downloaded), black (changed) or
// red (accepted). Commands 1218 and 1431 toggle it; its detail window
// "DETAILDMBRK" edits one scrip's break-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"
#include "workstation/auctions/clearing/demat_tables.h"

inline constexpr uint32_t kDematScripReply = 1946, kDematScripPage = 1947, kDematScripEnd = 1948;
inline constexpr uint32_t kDematDetailReply = 1949, kDematDetailPage = 1950, kDematDetailEnd = 1951;
inline constexpr uint32_t kDematSubmitStep = 1952, kDematChangeReply = 1953, kDematOpenScrip = 1954,
                          kDematRedrawScrip = 1955;
inline constexpr int kDematHeader = 1366, kDematReply = 1367, kDematSubmit = 1368, kDematClose = 1369,
                     kDematList = 1370, kDematSelectAll = 1371, kDematSortCode = 1387, kDematSortId = 1388,
                     kDematPopup = 1389;

extern const platform::DialogTemplate DEMATBRK;

struct DematState {
  platform::Hwnd window = 0, detail = 0, popup = 0;
  DematTables tables;
  bool sortById = false, allSelected = false;
  bool detailSubmitting = false;  // a submission started from the detail window
  bool submitting = false;
  int inFlight = -1;  // the scrip whose 1307 is in flight
  long submitted = 0;
  int averageWidth = 7;
};
DematState& Demat();

// The window hidden (its detail window with it); 0 after "Creation of Demat Brkup Dialog Failed".
platform::Hwnd CreateDematBreakupWindow(platform::Hwnd mainWindow);
intptr_t DematBreakupDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

int SendDematBreakupQuery(int32_t code);
// 1 when the scrip's details add up; else 0 with the text in its message
// (and, during a detail submission, in the detail window's reply box, the
// detail-submission flag cleared).
int CheckDematBreakupNetting(int scrip);
// 1 queued, 0 no slot, -1 cannot be sent (the reason in the scrip's message).
int SendDematBreakupChange(int scrip);
void EnableDematBreakupButtons(int enable);
void SetDematBreakupToolbarButton(bool pressed, bool enabled);
