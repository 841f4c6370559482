// LOADSWLIMITS "Batch Load SW Limits" (position "LOADSWLIMITS"): many
// traders' scrip-wise limits at once. Tab "Load SWLimits" holds records
// loaded from a .TSL file or typed a line at a time, to review, modify,
// remove, select and submit (SCRSUBMIT asks per trader or scrip code; one
// 22006 at a time, replies 2004); tab "Save SWLimits" holds the report of
// every listed trader's limits downloaded from the host (22005, reply 2003,
// pages 1668, end 1669). Either list saves as a .TSL file.
//
// What the window needs of the rest of the workstation comes through
// BatchLimitsServices, set by the program's wiring.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/limits/batches/batch_load_store.h"
#include "workstation/limits/batches/submit_confirm_box.h"

struct BatchLimitsServices {
  NamedHook<platform::Hwnd()> mainWindow{"BatchLimitsServices::mainWindow"};
  NamedHook<int32_t()> memberId{"BatchLimitsServices::memberId"};
  NamedHook<void(int& day, int& month, int& year)> tradingDate{"BatchLimitsServices::tradingDate"};
  NamedHook<uint16_t()> subTraderId{"BatchLimitsServices::subTraderId"};
  NamedHook<bool()> administrator{"BatchLimitsServices::administrator"};
  // The trader id list of the last download of every trader's limits.
  NamedHook<std::vector<int32_t>()> traderIds{"BatchLimitsServices::traderIds"};
  NamedHook<bool(int32_t scripCode)> knownScrip{"BatchLimitsServices::knownScrip"};
  // The segments the session is logged on to (601, 602, 603).
  NamedHook<std::vector<int32_t>()> loggedSegments{"BatchLimitsServices::loggedSegments"};
  // SendHostRequest: the slot, or -1 when the request cannot be queued.
  NamedHook<int(const void* request, int length, int code, platform::Hwnd window)> send{"BatchLimitsServices::send"};
  // The other limit windows: the details window's trader list, the scrip-wise
  // limits window's Add, Update and Delete.
  NamedHook<void(bool on)> lockOtherLimitWindows{"BatchLimitsServices::lockOtherLimitWindows"};
  // The administrators' "Trader Limit Details": command 2512, "&Load File"
  // 2501 and its system-menu command 1208 follow this window.
  NamedHook<platform::Hwnd()> detailsWindow{"BatchLimitsServices::detailsWindow"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> registerReceiver{"BatchLimitsServices::registerReceiver"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> restorePosition{"BatchLimitsServices::restorePosition"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> savePosition{"BatchLimitsServices::savePosition"};
  NamedHook<void(std::string_view name)> forgetWindow{"BatchLimitsServices::forgetWindow"};
  // The modal SCRSUBMIT box (AskSubmitQuestion unless replaced).
  NamedHook<int(platform::Hwnd owner, const SubmitQuestion& question)> ask{"BatchLimitsServices::ask"};
};
BatchLimitsServices& BatchLimitsServiceHooks();

inline constexpr std::string_view kBatchLimitsWindowName = "LOADSWLIMITS";

// Controls.
inline constexpr int kBatchTabs = 2509, kBatchLoadList = 2525, kBatchReportList = 2524, kBatchHeader = 457;
inline constexpr int kBatchLineEdit = 1056, kBatchAddLineButton = 424;
inline constexpr int kBatchActionEdit = 2521, kBatchTraderEdit = 152, kBatchScripEdit = 2287;
inline constexpr int kBatchBuyEdit = 464, kBatchSellEdit = 467;
inline constexpr int kBatchModifyButton = 2502, kBatchSubmitButton = 2503, kBatchRemoveButton = 1003;
inline constexpr int kBatchLoadFileButton = 1005, kBatchSelectAllButton = 421, kBatchSaveButton = 501;
inline constexpr int kBatchCloseButton = 75, kBatchRefreshAllButton = 2514;
inline constexpr int kBatchSortScripButton = 2507, kBatchSortTraderButton = 2508;
inline constexpr int kBatchGotoEdit = 2505, kBatchGotoButton = 2511;
inline constexpr int kBatchCountEdit = 2522, kBatchCountLabel = 2523, kBatchStatusLine = 909;
inline constexpr int kBatchReplyTextLine = 2526;  // the reply text under the right button
// The details window's command that opens this window.
inline constexpr int kOpenBatchLimitsCommand = 2512;

// Window messages.
inline constexpr uint32_t kSwDecide = 2138;
inline constexpr uint32_t kSwDownloadReply = 2003, kSwSetReply = 2004;
inline constexpr uint32_t kSwDownloadPage = 1668, kSwDownloadEnd = 1669;
inline constexpr uint32_t kLoadFileBoxClosed = 1205;

extern const platform::DialogTemplate LOADSWLIMITS;
extern const platform::DialogTemplate SW_LOADFILEDLG;

// Command 2512 of "Trader Limit Details": makes the window (or raises it).
platform::Hwnd OpenBatchLoadSwLimits(platform::Hwnd details);
platform::Hwnd CreateBatchLimitsWindow();
platform::Hwnd BatchLimitsWindow();
// The window's stores, for the wiring and the tests.
const BatchLoadStore& BatchLimitsStore();
// Locks (false) or frees (true) the limit windows around a run.
void LockLimitWindows(bool on);
