// The scrip-wise and group-wise limits window (SCRIPWISELIMIT, position
// "SCRIPWISELIMIT"): one trader's scrip-wise quantity limits and group-wise
// value limits. The trader view ("GroupWise Limits", from "&Advanced" of
// "Trade Limits") shows the logged-in trader's own limits with what remains;
// the administrator view ("Scrip Limits TraderNo: %ld ->%s", from a double
// click in "Trader Limit Details") downloads the chosen trader's limits and
// adds, updates and deletes scrip-wise limits (22006), sets group-wise limits
// (22013) and copies the trader's limits to other traders (22014).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/limits/windows/limits_copy_run.h"
#include "workstation/limits/windows/scrip_limit_requests.h"
#include "workstation/limits/windows/scrip_limit_table.h"

// Controls.
inline constexpr int kScripLimitsList = 458, kScripLimitsHeader = 457;
inline constexpr int kScripIdBox = 851, kScripCodeBox = 852, kScripNameField = 850;
inline constexpr int kScripBuyEdit = 464, kScripSellEdit = 467;
inline constexpr int kAvailBuyField = 462, kAvailSellField = 463, kAvailBuyLabel = 472, kAvailSellLabel = 473;
inline constexpr int kScripAddButton = 853, kScripUpdateButton = 855, kScripDeleteButton = 854;
inline constexpr int kScripCloseButton = 75;
inline constexpr int kGroupBox = 2582, kGroupBuyEdit = 2583, kGroupSellEdit = 2584, kGroupSetButton = 2585;
inline constexpr int kGroupRemainBuy = 2603, kGroupRemainSell = 2604;
inline constexpr int kRemainLabel = 9554, kRemainBuyLabel = 9555, kRemainSellLabel = 9556;
inline constexpr int kCopyTargetsEdit = 2592, kCopyButton = 2593;
inline constexpr int kScripStatusLine = 909;
// Window messages.
inline constexpr uint32_t kScripLimitsShowHide = 1165;
inline constexpr uint32_t kScripDownloadReply = 1662, kScripSetReply = 1663, kGroupDownloadReply = 1667;
inline constexpr uint32_t kScripDownloadPage = 1668, kScripDownloadEnd = 1669, kGroupSetReply = 1670;
inline constexpr uint32_t kLimitsCopyReply = 2024, kLimitsCopyNext = 2025;
inline constexpr uintptr_t kScripIdTypeAheadTimer = 851, kScripCodeTypeAheadTimer = 852;
inline constexpr uint32_t kScripTypeAheadMs = 2000;
inline constexpr std::string_view kScripWiseLimitsName = "SCRIPWISELIMIT";

enum class ScripLimitsView { kNone = 0, kTrader = 2, kAdministrator = 3 };

extern const platform::DialogTemplate SCRIPWISELIMIT;

struct ScripWiseLimitsServices {
  // SendHostRequest with the status window: the slot, or -1.
  NamedHook<int(const void* message, int length, platform::Hwnd statusWindow)> sendRequest{"ScripWiseLimitsServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"ScripWiseLimitsServices::subTraderId"};
  NamedHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox{"ScripWiseLimitsServices::showBox"};
  NamedHook<void(int times)> beep{"ScripWiseLimitsServices::beep"};
  NamedHook<int32_t()> traderId{"ScripWiseLimitsServices::traderId"};  // the logged-in user
  // The first segment the workstation is logged on to: 601, else 602, else 603.
  NamedHook<int32_t()> firstSegmentCode{"ScripWiseLimitsServices::firstSegmentCode"};
  // SendScripLimitDownloadQuery of the limit tables (for the shown trader).
  NamedHook<int(int32_t segment)> sendScripDownload{"ScripWiseLimitsServices::sendScripDownload"};
  // The trader id list of the last complete trader limits download.
  NamedHook<std::vector<int32_t>()> traderIds{"ScripWiseLimitsServices::traderIds"};
  // Focus after closing: the trader limit details window when shown, else "Trade Limits".
  NamedHook<void()> focusOwner{"ScripWiseLimitsServices::focusOwner"};
  // The target's row of the trader limits tables takes the source's limits; its list item is redrawn.
  NamedHook<void(int32_t source, int32_t target)> copyTraderRow{"ScripWiseLimitsServices::copyTraderRow"};
  // The trader limits table row of a trader (-1 none), for the copy's log entries.
  NamedHook<int32_t(int32_t trader)> traderRow{"ScripWiseLimitsServices::traderRow"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> registerReceiver{"ScripWiseLimitsServices::registerReceiver"};
  // The window is made through the main window's child table and forgotten there when destroyed.
  NamedHook<platform::Hwnd()> createWindow{"ScripWiseLimitsServices::createWindow"};
  NamedHook<void()> forgetWindow{"ScripWiseLimitsServices::forgetWindow"};
  NamedHook<void(int32_t code, const void* message, int length)> forwardToMessageScreen{"ScripWiseLimitsServices::forwardToMessageScreen"};
  NamedHook<platform::Hwnd()> mainWindow{"ScripWiseLimitsServices::mainWindow"};
};

struct ScripLimitLogContext {
  int32_t trader = 0, scripCode = 0, buy = -1, sell = -1;
  std::string scripId;
  char instrumentKind = 0;
  char action = 0;
};
struct GroupLimitContext {
  int32_t trader = 0;
  std::string group;
  double buyLakhs = 0, sellLakhs = 0;  // -1.0 = no limit
};
struct ScripDownloadMarks {
  bool scripWise = false, groupWise = false;
};
struct ScripTypeAhead {
  size_t max = 0;
  uintptr_t timer = 0;
  std::string typed;
  size_t start = 0;  // where the next search begins (the last match)
};

struct ScripWiseLimitsState {
  platform::Hwnd window = 0;
  int32_t currentTrader = 0;
  std::string currentAlias;
  ScripLimitsView view = ScripLimitsView::kNone;
  char pendingAction = 0;
  std::array<uint8_t, kScripLimitsSetBytes> request{};
  ScripLimitLogContext logContext;
  GroupLimitContext group;
  int32_t shownGroup = -1;
  int32_t shownScrip = -1;  // master index shown in the scrip boxes
  ScripLimitTable table;
  ScripLimitDownload download;
  std::map<int32_t, ScripDownloadMarks> marks;  // by trader
  ScripTypeAhead idAhead{39, kScripIdTypeAheadTimer, {}, 0}, codeAhead{7, kScripCodeTypeAheadTimer, {}, 0};
  int charWidth = 7;  // the dialog font's average character width
  std::unique_ptr<LimitsCopyRun> copy;
  bool copyAwaiting = false;  // a copy request is out, its reply not yet handled
  ScripWiseLimitsServices services;
};
ScripWiseLimitsState& ScripWiseLimits();
void ResetScripWiseLimits();

platform::Hwnd CreateScripLimitsWindow(platform::Hwnd owner);
intptr_t ScripwiseLimitDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

// The two ways in: the administrator view for a trader chosen in "Trader
// Limit Details" (trader 0 does nothing), and the trader's own view.
void OpenScripWiseLimits(int32_t trader, std::string_view alias);
void OpenOwnGroupLimits();

void ClearScripLimitView();
void ShowOwnScripLimits();
void ClearLimitEdits();
void RefreshScripLimitRow(int32_t row);
int CheckScripSelection();
void FillGroupBox();
int SendGroupLimitSetRequest();
void SetScripLimitLogContext(char action);
// The group-wise download (22012) naming the shown trader; 1 queued.
int SendShownGroupLimitDownload(int32_t segment);
// What the host's notices of the logged-in trader's limits change here.
void RefreshScripLimitWindows(uint32_t notice);

// The batch-submission flag: set, the 22005/22006 answers go to the batch
// window; the add, update and delete requests here clear it.
void SetScripLimitBatchFlag(bool on);
bool ScripLimitBatchFlag();
// The log context of a request the batch window sends (failures log it).
void SetBatchLogContext(int32_t trader, int32_t scripCode, int32_t buy, int32_t sell, char action);
// The action log's view of this window's rows and contexts.
void InstallScripLimitLogSources();

// Texts of the list's cells.
std::string ScripLimitCodeText(int32_t code);     // "" for 0
std::string ScripLimitQtyText(int32_t quantity);  // "No Limit" below 0
