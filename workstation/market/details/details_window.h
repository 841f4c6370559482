// The scrip details windows: the classic view `Details`, and the advanced
// view in a small font `Details1` and in a large font `Details2`. One
// procedure serves the three; what differs between them (template, labels,
// saved position key, tick rule, best-five column widths) is data of their
// kind. Exactly one is current; other code addresses only the current one
// (HostLink().scripDetailsWindowInUse names it).
//
// The market picture of a scrip: RequestMarketPicture shows the records at
// once when the broadcast already pictured the scrip, a query is out or the
// last one left less than 2 s ago; else it sends the host's query (2111).
// Its reply arrives as 5025, the scrip detail reply (1111) as 1149. A reply
// that never comes is ended after the market watch's wait
// (KDP_WAIT_MARKET_PICTURE_MS) as a failed query.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "workstation/market/details/details_panes.h"
#include "workstation/market/details/market_picture_rules.h"
#include "workstation/market/details/scrip_type_ahead.h"

inline constexpr int kDetailsBestFiveList = 341;
inline constexpr int kDetailsRefreshButton = 347;
inline constexpr int kDetailsCloseButton = 75;
inline constexpr int kOrderEntryRefreshButton = 205;
inline constexpr int kDetailsInfoButton = 8025;
inline constexpr int kDetailsStatisticsButton = 2612;
inline constexpr int kDetailsWtAvgRadio = 8032;
inline constexpr int kDetailsDeeperRadio = 8033;
inline constexpr int kDetailsNameBox = 320;
inline constexpr int kDetailsCodeBox = 321;
inline constexpr int kDetailsFiveLakhBox = 9622;
inline constexpr int kDetailsNetPosition = 9623;
inline constexpr int kDetails52WeekHigh = 9606;
inline constexpr int kDetails52WeekLow = 9607;
inline constexpr int kDetailsYield = 9124;
inline constexpr int kDetailsChange = 2606;
inline constexpr int kDetailsLowerCircuit = 1541;
inline constexpr int kDetailsUpperCircuit = 1542;

inline constexpr uint32_t kDetailsShownScripMessage = 1148;
inline constexpr uint32_t kScripDetailReplyMessage = 1149;
inline constexpr uint32_t kDetailsPictureReplyMessage = 5025;
inline constexpr uint32_t kDetailsRedrawBestFive = 1983;

inline constexpr uint32_t kLargeFontCommand = 9611;
inline constexpr uint32_t kSmallFontCommand = 9612;
inline constexpr uint32_t kClassicViewCommand = 9613;
inline constexpr uint32_t kAdvancedViewCommand = 9614;

inline constexpr uintptr_t kPictureGuardTimer = 9402;
inline constexpr uintptr_t kPictureWaitTimer = 9403;

// The template names, which are also the windows' receiver names.
inline constexpr std::string_view kClassicDetailsName = "DETAILS";
inline constexpr std::string_view kSmallFontDetailsName = "DETAILS1";
inline constexpr std::string_view kLargeFontDetailsName = "DETAILS2";

// The net position of a scrip as the details show it.
struct DetailsNetPosition {
  int32_t buyQty = 0;
  double buyValue = 0;
  int32_t sellQty = 0;
  double sellValue = 0;
};

struct DetailsHooks {
  // After a reply changed a scrip's records: the order windows' best rates,
  // the yield, the option chain and the market watch rows of the scrip.
  NamedHook<void(int32_t index)> refreshDependants{"DetailsHooks::refreshDependants"};
  // The option chain after a picture of `index`: 2127 to the chain's row of
  // a contract of the chain's underlying (by the segment's underlying code
  // for 5025, by the underlying scrip code for 1149), the underlying's own
  // price (ShowChainUnderlyingPrice) and the chain's refresh mark cleared.
  NamedHook<void(int32_t index, bool scripDetailReply)> chainPicture{"DetailsHooks::chainPicture"};
  // The order entry's reference price when it shows the scrip, else the fast
  // order entry's title when that shows it.
  NamedHook<void(int32_t index)> orderEntryReference{"DetailsHooks::orderEntryReference"};
  // The dormant common order entry's best-five list, filled from the records
  // of `index` (a purpose-1 picture; nothing opens that window).
  NamedHook<void(int32_t index)> fillCommonOrderEntryBest5{"DetailsHooks::fillCommonOrderEntryBest5"};
  // The administrator's risk monitor window exists (price-move marks are kept for it).
  NamedHook<bool()> riskMonitorExists{"DetailsHooks::riskMonitorExists"};
  // The trade book's net position of the scrip.
  NamedHook<DetailsNetPosition(int32_t index)> netPosition{"DetailsHooks::netPosition"};
  // The details' entry of the main window's repaint table: open while the
  // current window is shown, the scrip shown, its changed mark cleared (a
  // broadcast record of that scrip sets it; timer 9401 then refreshes).
  NamedHook<void(bool open, int32_t index)> setRepaintEntry{"DetailsHooks::setRepaintEntry"};
  // The market watch's text colour of the colour profile in effect.
  NamedHook<platform::ColorRef()> textColour{"DetailsHooks::textColour"};
  DefaultingHook<int(platform::Hwnd, std::string_view text, std::string_view caption, uint32_t type)>
      showBox;  // empty: the platform's message box
};

struct DetailsWindowsState {
  DetailsHooks hooks;
  std::array<platform::Hwnd, 3> windows{};  // by DetailsWindowKind
  DetailsWindowKind current = DetailsWindowKind::kLargeFont;
  bool classicView = false;  // [MKT PIC] VIEW
  bool largeFont = true;     // [MKT PIC] FONT
  bool shown = false;        // the current window was shown by a request or reply
  int32_t shownScrip = -1;
  int32_t lastPainted = -1;
  int columnW1 = 96;
  int columnW2 = 104;
  std::array<int, 3> hiddenPanes{};  // by DetailsWindowKind: the advanced windows' folded panes
  ScripTypeAheadBuffers typeAhead;    // both advanced windows' boxes share them
  MarketPictureQueryState query;
  std::array<std::string, 2> week52Tips{"Dt", "Dt"};
  std::array<std::array<platform::Hwnd, 2>, 3> week52TipWindows{};  // by kind: 52WH's and 52WL's tips
  platform::HBrush whiteBrush = 0;
  platform::HBrush lightBrush = 0;
  std::array<bool, 2> circuitRed{};
};

DetailsWindowsState& DetailsWindows();
void ResetDetailsWindows();

extern const platform::DialogTemplate Details;
extern const platform::DialogTemplate Details1;
extern const platform::DialogTemplate Details2;

// Creates the three windows hidden, owned by the main window, in the order
// classic, large font, small font, and makes the one [MKT PIC] names
// current. Each template name's creator is wired to this one: the first
// call makes the three, the others return their window.
platform::Hwnd CreateScripDetailsWindow(platform::Hwnd mainWindow, std::string_view name);
intptr_t ClassicDetailsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
intptr_t SmallFontDetailsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
intptr_t LargeFontDetailsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
// The one procedure of the three.
intptr_t DetailsDlgProc(DetailsWindowKind kind, platform::Hwnd window, uint32_t message, platform::WParam wParam,
                        platform::LParam lParam);

platform::Hwnd CurrentDetailsWindow();
std::string_view CurrentDetailsName();
DetailsWindowKind DetailsKindOf(platform::Hwnd window);

// Purpose 0: the current details window; 1: the common order entry (which
// nothing opens: the query is sent with purpose 1 and its reply filled in).
void RequestMarketPicture(int32_t index, int32_t purpose);

// Fills the current window from the records of `index` (-1 only resets the
// 52-week tips) and marks it painted.
void RefreshScripDetails(int32_t index);
// The current window hidden (with the market watch).
void HideScripDetails();

// The text of one best-five cell of scrip `index`, level `level`: column 0
// BQty, 1 BRate, 2 ORate, 3 OQty; " " when the cell is not shown.
std::string BestFiveCellText(int32_t index, int level, int column, bool deeper);
// Paints one row of the best-five list (item data: index << 16 | level).
void DrawBestFiveRow(const void* drawItem, int margin);

// The contract records (loaded from the derivative and currency contract
// files) are refreshed and drawn by their own rules.
bool IsContractRecord(int32_t index);
void RefreshContractDetails(int32_t index);
void DrawContractBestFiveRow(const void* drawItem, int margin);
// The text of one cell of a contract record's best-five row.
std::string ContractBestFiveCellText(int32_t index, int level, int column, bool deeper);
// The scrip's listing state of the scrip master: 1 IPO, 2 relisting, 3 call auction.
int DetailsListingState(int32_t index);
// Buy-back may be asked for the scrip (its buy-back bar is 0).
bool DetailsBuyBackAllowed(int32_t index);

// The advanced windows' panes (details_panes.h): ShowDetailsPane shows a pane
// with those left of it or hides it with those right of it; the strip of
// arrows is placed for a step and the window narrowed to it. ResizeDetailsPanes
// folds (1) or unfolds (0) one pane of the current advanced window; nothing
// while the classic window is current.
void ShowDetailsPane(platform::Hwnd window, int pane, bool show);
void PlaceDetailsPaneStrip(platform::Hwnd window, const DetailsPaneStep& step);
void FoldDetailsPanesTo(platform::Hwnd window, int count);
void ResizeDetailsPanes(int direction);

// The advanced windows' scrip boxes (320, 321): filled with the scrip master
// indices (drawn as ids and codes), subclassed with the type-ahead search;
// their selection notifications keep the two boxes together.
void FillDetailsScripBoxes(platform::Hwnd window);
// (The order entry's boxes have a procedure of the same name and other rules.)
namespace advanced_details {
platform::LResult ScripComboTypeAheadProc(platform::Hwnd box, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);
}
void DetailsScripBoxNotified(platform::Hwnd window, int box, int notification);
void SelectDetailsScripBoxes(platform::Hwnd window, int32_t index);

// After a reply applied `index`'s picture: the auction row and details, the
// 52-week circuits and the price-move mark; then the other windows of the
// scrip and the market watch rows.
void ApplyPictureSideEffects(int32_t index);
void RefreshPictureDependants(int32_t index, bool scripDetailReply);
