// The scrip help window SCRIPHELP ("Scrip Help"): the reference card of one
// scrip of the scrip master, chosen by id (list 176), code (178), name or
// ISIN, each an owner-drawn list whose item data is the scrip master index
// and which searches typed characters. Other windows keep it in step with
// ShowScripInHelp and SelectScripInHelp, visible or hidden. It also takes the
// host's VaR rate download (2087 reply, 2088 pages, 2089 end).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/marketinfo/scriphelp/scrip_help_search.h"
#include "workstation/marketinfo/scriphelp/scrip_list_choice.h"
#include "workstation/marketinfo/scriphelp/var_rate_download.h"

inline constexpr int kHelpScripIdList = 176;
inline constexpr int kHelpScripNameList = 177;
inline constexpr int kHelpScripCodeList = 178;
inline constexpr int kHelpIsinList = 179;
inline constexpr int kHelpFiveLakhBox = 1892;
inline constexpr int kHelpResearchButton = 1893;
inline constexpr int kHelpCloseButton = 1894;
inline constexpr int kHelpCorporateActionList = 1895;
inline constexpr int kHelpStatusBox = 1896;
inline constexpr int kHelpFaceValueLabel = 1897;
// The field boxes, in the order of the window.
inline constexpr int kHelpScripCountBox = 1900;
inline constexpr int kHelpVersionBox = 1901;
inline constexpr int kHelpUpdationBox = 1902;
inline constexpr int kHelpWeek52HighBox = 1903;
inline constexpr int kHelpWeek52LowBox = 1904;
inline constexpr int kHelpSettlementBox = 1905;
inline constexpr int kHelpMarginBuyBox = 1906;
inline constexpr int kHelpMarginSellBox = 1907;
inline constexpr int kHelpGroupBox = 1908;
inline constexpr int kHelpStatusField = 1909;
inline constexpr int kHelpFaceValueBox = 1910;
inline constexpr int kHelpLotEquityBox = 1911;
inline constexpr int kHelpTickEquityBox = 1912;
inline constexpr int kHelpLotDerivativeBox = 1913;
inline constexpr int kHelpTickDerivativeBox = 1914;
inline constexpr int kHelpVarBox = 1990;
inline constexpr int kHelpElmBox = 1991;
inline constexpr int kHelpToolbarButton = 1428;

inline constexpr uint32_t kScripHelpReplyMessage = 2087;
inline constexpr uint32_t kScripHelpPageMessage = 2088;
inline constexpr uint32_t kScripHelpEndMessage = 2089;

struct ScripHelpHooks {
  // The user is logged on (the VaR rates can come).
  NamedHook<bool()> loggedOn{"ScripHelpHooks::loggedOn"};
  // A page of the report web server in the browser (path and query).
  NamedHook<void(const std::string& pathAndQuery)> openReportPage{"ScripHelpHooks::openReportPage"};
  // The order entry window when it is open (0 otherwise), and its current scrip (-1 none).
  NamedHook<platform::Hwnd()> openOrderEntry{"ScripHelpHooks::openOrderEntry"};
  NamedHook<int32_t()> orderEntryScrip{"ScripHelpHooks::orderEntryScrip"};
  // The 52-week data was loaded into the touchline.
  NamedHook<bool()> week52Loaded{"ScripHelpHooks::week52Loaded"};
  DefaultingHook<int(platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type)>
      showBox;  // empty: the platform's message box
};

struct ScripHelpState {
  ScripHelpHooks hooks;
  platform::Hwnd window = 0;
  int32_t current = 0;           // the scrip shown
  ScripListChoice choice;        // the last position applied, a drop-down closed without a choice
  std::vector<int32_t> isinIndex;
  bool visible = false;
  HelpTypeAhead typeAhead;
  VarDownloadState download;
  std::vector<std::pair<platform::Hwnd, platform::WndProc>> listProcs;
};

ScripHelpState& ScripHelp();
void ResetScripHelp();

extern const platform::DialogTemplate SCRIPHELP;

// Creates the window hidden, owned by the main window; 0 when it could not be made.
platform::Hwnd CreateScripHelpWindow(platform::Hwnd mainWindow);
intptr_t ScripHelpDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam, platform::LParam lParam);
platform::LResult ScripHelpComboTypeAheadProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                              platform::LParam lParam);

// Shows scrip `index` in the id, code and name lists and every field; an
// index outside the scrip master is refused (nothing changes).
void ShowScripInHelp(int32_t index);
// Selects the scrip's ISIN position (-1 clears the selection); the list's answer.
int SelectScripInHelp(int32_t index);
// When the window exists and its scrip id list has a selection, shows that
// scrip again (its fields take values loaded since, the 52-week range).
void ShowHelpSelectionAgain();
// The research page's path and query of the shown scrip.
std::string ScripHelpResearchPath(int32_t memberId, int32_t traderId);
