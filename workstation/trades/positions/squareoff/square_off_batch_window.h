// The square-off batch window (SQRORDDETAILS, "Batch Submission - Square Off
// Orders"): the batch rows in status 301 or 302, their market protection
// (Apply, Apply All), Submit, Stop, Delete and Select All; and
// SquareOffSubmitThread, the worker that submits the queued rows one by one.
//
// The worker paces, the window thread works: for each row the worker sends
// AM_SQUAREOFF_SUBMIT_ROW to the window and the window thread runs the row's
// checks, claims its order slot in the order table (where the order entry
// claims its own, so the two never take the same slot) and queues the
// request. A row that finds no free request slot gives its order slot back
// and the worker tries it again after 300 ms, a wait that Stop and closing
// end at once. Closing stops the worker and waits for it (answering its
// sends meanwhile) before the batch is freed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "protocol/order_request.h"
#include "workstation/trades/positions/squareoff/square_off_values.h"

inline constexpr int kSquareOffList = 627;
inline constexpr int kSquareOffProtectionField = 628;
inline constexpr int kSquareOffApplyButton = 629;
inline constexpr int kSquareOffApplyAllButton = 630;
inline constexpr int kSquareOffSubmitButton = 631;
inline constexpr int kSquareOffStopButton = 632;
inline constexpr int kSquareOffDeleteButton = 633;
inline constexpr int kSquareOffSelectAllButton = 634;
inline constexpr int kSquareOffStatusLine = 77;
inline constexpr std::string_view kSquareOffBatchName = "SQRORDBATCH";
// The worker's row, sent to the window (wParam 0, lParam the row index).
inline constexpr uint32_t AM_SQUAREOFF_SUBMIT_ROW = 0x8000 + 0x228;

extern const platform::DialogTemplate SQRORDDETAILS;

// What the row's checks read of the trader's limits for a segment.
struct SquareOffLimits {
  char grossBuyCheck = 'N', grossSellCheck = 'N';  // 'Y' on
  double grossBuyLeft = 0, grossSellLeft = 0;      // rupees
  bool avmBarred = false;                          // the trader may not trade AVM scrips
};

// What the window reaches outside itself; the program's wiring sets the
// limit checks (unset, a check passes: no limits are known).
struct SquareOffServices {
  NamedHook<SquareOffQuote(int32_t scripIndex)> quote{"SquareOffServices::quote"};
  NamedHook<SquareOffLimits(char segment)> limits{"SquareOffServices::limits"};
  NamedHook<int(platform::Hwnd dialog, int control, int32_t scripCode, int32_t quantity, char side)> checkScripQty{"SquareOffServices::checkScripQty"};
  NamedHook<int(double valuePaise, char side, char segment)> checkNetValue{"SquareOffServices::checkNetValue"};
  NamedHook<int(int32_t scripCode, double rupees, char side, std::string& group)> checkGroup{"SquareOffServices::checkGroup"};
  // Queues the request; the request slot, or -1 when none is free.
  NamedHook<int(const protocol::OrderRequest& request, platform::Hwnd dialog)> send{"SquareOffServices::send"};
  NamedHook<int64_t()> locationId{"SquareOffServices::locationId"};
  NamedHook<void()> beep{"SquareOffServices::beep"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"SquareOffServices::showBox"};
  NamedHook<platform::Hwnd()> mainWindow{"SquareOffServices::mainWindow"};
  std::chrono::milliseconds retryPause{300};
};

struct SquareOffBatchWindowState {
  platform::Hwnd window = 0;
  platform::Hwnd list = 0;
  bool applyOnEnter = false;  // Insert in the list armed Enter in the protection field
  int32_t submittedCount = 0;
  SquareOffServices services;
  // The worker.
  std::thread worker;
  std::atomic<bool> workerRunning{false};
  std::mutex pauseMutex;
  std::condition_variable pause;
};
SquareOffBatchWindowState& SquareOffBatchWindow();
void ResetSquareOffBatchWindow();

platform::Hwnd CreateSquareOffBatchWindow();
intptr_t SquareOffBatchDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
platform::LResult SquareOffProtEditProc(platform::Hwnd edit, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
platform::LResult SquareOffListProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
void SquareOffSubmitThread();

// What one row's submission came to.
enum class SquareOffStep { kMovedOn, kSent, kNoRequestSlot };
// On the window thread: the checks, the order slot and the request of batch row `row`.
SquareOffStep SubmitSquareOffRow(int32_t row);
// Stops the worker and waits for it (bounded), answering its sends meanwhile.
// False when it still runs: it is logged and left with what it uses.
bool StopSquareOffWorker();
