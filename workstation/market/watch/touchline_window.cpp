/*
 * Runs the market watch dialog: it creates the window and its tables, fills the list with one item
 * per watched scrip, and switches between three profiles, market movers, the auction view and the
 * classic layout. CreateTouchlineWindow prepares the tables before the dialog exists, because
 * InitDialog already reads them. Rows travel from a profile's saved list into list 0, get the
 * InMarketWatch mark, and are then inserted by RefillTouchlineRows. No single field names the
 * current view: activeProfile, moversView and marketsCombo have to be read together, and they
 * share their state with the other watch code through Watch().
 */
#include "workstation/market/watch/touchline_window.h"

#include <cctype>
#include <cstring>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/files/profile.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/imagelist.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/auction_view.h"
#include "workstation/market/watch/controls.h"
#include "workstation/market/watch/display_files.h"
#include "workstation/market/watch/list_interaction.h"
#include "workstation/market/watch/movers.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/touchline_columns.h"
#include "workstation/market/watch/touchline_refresh.h"
#include "workstation/market/watch/watch_profiles.h"
#include "workstation/market/watch/watch_state.h"

using namespace platform;

namespace {

constexpr int kMw1 = 8037, kMw2 = 8038, kMw3 = 8039;
constexpr int kProfile1 = 8050, kProfile3 = 8052;
constexpr int kMarketsCombo = 8103, kMoversCombo = 8043, kGroupCombo = 8044, kScripCombo = 8046;
constexpr int kAddButton = 8045, kFontButton = 8057;
constexpr int kColumnProfButton = 8065, kScrButton = 8066, kShortMarket = 8067, kDervButton = 8083, kOfferButton = 9031;
// The values 8065 to 8067 repeat button ids above. They do not clash because buttons arrive
// through WM_COMMAND and these through WM_SYSCOMMAND.
constexpr uint32_t kSaveCommand = 143, kSaveProfileCommand = 2966, kClassicCommand = 8065, kScripProfileCommand = 8066,
                   kColourProfileCommand = 8067, kDefaultProfileCommand = 8056, kGridCommand = 8058;
constexpr uint32_t kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kListExStyle = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_INFOTIP;


std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// List 0 is the working list behind the rows on screen; lists 1 to 3 belong to the numbered
// profiles. Null when no profiles are held.
std::vector<int32_t>* RowList() { return Watch().profiles ? &Watch().profiles->scripLists[0] : nullptr; }

void SetGridLines(bool on) {
  WatchState& w = Watch();
  w.gridLines = on;
  // The first argument masks the change, so the list's other extended styles stay as they are.
  ListView(w.list).SetExtendedStyle(LVS_EX_GRIDLINES, on ? LVS_EX_GRIDLINES : 0);
  // The menu names what the next click will do, not the current state, so its text has to change
  // with the flag.
  ModifyMenu(GetSystemMenu(w.window, false), kGridCommand, MF_BYCOMMAND | MF_STRING, kGridCommand,
             on ? "&Hide Gridlines..." : "&Show Gridlines...");
}

void LayoutList() {
  WatchState& w = Watch();
  Rect client{};
  GetClientRect(w.window, &client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  // Leaves room for the strip of buttons above the list: a client area of 505 by 337 gives 500 by
  // 300. The size is kept in classic view too, because ToggleClassic needs it to go back.
  w.advanceListSize = {width - 5, height - 37};
  if (w.classic) MoveWindow(w.list, 0, 0, width, height, true);
  else MoveWindow(w.list, 0, 30, w.advanceListSize.cx, w.advanceListSize.cy, true);
  const ListView list(w.list);
  // Limited to the item count, so WM_SIZE can compare old and new values without redrawing rows
  // that do not exist.
  w.visibleRows = std::min(list.CountPerPage(), list.ItemCount());
}

// The saved column ids rewritten in the header's display order.
void SaveColumnIdsInDisplayOrder() {
  WatchState& w = Watch();
  if (!w.profiles) return;
  const std::vector<int> order = ListView(w.list).ColumnOrder();
  auto& saved = w.profiles->touchlineColumns;
  size_t at = 0;
  for (int column : order) {
    if (at >= saved.size() || column < 0 || column >= kTouchlineMaxColumns) break;
    // The order lists column positions, which columnIds translates to ids: order 2, 0, 1 over ids
    // 0, 7, 3 is saved as 3, 0, 7.
    const int32_t id = w.columnIds[static_cast<size_t>(column)];
    if (id == -1) break;
    saved[at++] = static_cast<uint16_t>(id);
  }
  // Ends the list for LoadTouchlineColumnIds; without it, old ids after this point would be loaded
  // again.
  if (at < saved.size()) saved[at] = 0xFFFF;
}

void ShowAdvanceControls(bool show) {
  for (int id : {kMw1, kMw2, kMw3, kMoversCombo, kFontButton, kMarketsCombo}) {
    ShowWindow(WatchItem(id), show ? SW_SHOW : SW_HIDE);
    EnableWindow(WatchItem(id), show);
  }
  // The group combo belongs to the movers view alone, so leaving classic view must not bring it up
  // elsewhere.
  ShowWindow(WatchItem(kGroupCombo), show && Watch().moversView ? SW_SHOW : SW_HIDE);
}

void SetProfileCaption() { SetWindowText(Watch().window, TouchlineProfileCaption()); }

void EnableDefaultProfile() {
  const WatchState& w = Watch();
  // An activeProfile of 0 means that no numbered profile is on show, so the menu item is greyed
  // then and in classic view.
  const bool enabled = w.activeProfile != 0 && !w.classic;
  EnableMenuItem(GetSystemMenu(w.window, false), kDefaultProfileCommand,
                 MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Seeds the working list before the window is first shown, with up to ten ranked scrips or, if
// there are none, the scrip of the logon code. Without profiles it leaves firstShowDone unset, so
// the next showing tries again.
void FirstShowing() {
  WatchState& w = Watch();
  std::vector<int32_t>* rows = RowList();
  if (!rows) return;
  std::vector<int32_t> scrips;
  bool lookedAndMissed = false;
  std::vector<int32_t> ranked = w.hooks.rankedScrips ? w.hooks.rankedScrips() : std::vector<int32_t>{};
  if (ranked.size() > 10) ranked.resize(10);
  if (ranked.empty()) {
    const int32_t code = w.hooks.logonScripCode ? w.hooks.logonScripCode() : 0;
    const int32_t index = code != 0 ? FindScripByCode(code) : -1;
    if (WatchScrip(index)) scrips.push_back(index);
    else lookedAndMissed = true;
  } else {
    for (int32_t index : ranked)
      if (WatchScrip(index)) scrips.push_back(index);
  }
  // A list made up of -1 entries counts as empty, and so does one with no slots.
  const bool empty = std::find_if(rows->begin(), rows->end(), [](int32_t r) { return r != -1; }) == rows->end();
  if (empty) {
    for (size_t i = 0; i < scrips.size() && i < rows->size(); ++i) {
      (*rows)[i] = scrips[i];
      // RefillTouchlineRows passes over scrips without this mark, so a row added here would
      // otherwise not appear.
      WatchScrip(scrips[i])->InMarketWatch = 1;
    }
  } else {
    // Going backwards leaves the first ranked scrip on top. With rows A, B, C and ranked B, D,
    // first D goes in front and C drops off the end, then B moves up, giving B, D, A. The list
    // keeps its length.
    for (auto it = scrips.rbegin(); it != scrips.rend(); ++it) {
      const auto at = std::find(rows->begin(), rows->end(), *it);
      if (at != rows->end()) {
        std::rotate(rows->begin(), at, at + 1);
      } else if (!rows->empty()) {
        std::rotate(rows->begin(), rows->end() - 1, rows->end());
        rows->front() = *it;
        WatchScrip(*it)->InMarketWatch = 1;
      }
    }
  }
  // Profile 1 receives the seeded rows, unless the logon scrip was looked for and not found.
  if (!lookedAndMissed && w.profiles) w.profiles->scripLists[1] = *rows;
  w.firstShowDone = true;
}

void Rebuild() {
  WatchState& w = Watch();
  // The auction view has columns and rows of its own, which a rebuild would replace.
  if (w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView) return;
  const ListView list(w.list);
  // Old columns go first because BuildTouchlineColumns numbers its columns from 0. The flag is
  // cleared so that the work is done once per change.
  if (w.columnProfileChanged) {
    w.columnProfileChanged = false;
    while (list.ColumnCount() > 0) list.DeleteColumn(0);
    LoadTouchlineColumnIds();
    BuildTouchlineColumns(0);
  }
  // Until FirstShowing has run, columns, order and rows are set up directly. Later calls only
  // refill, and not in the movers view, whose rows come from the ranking.
  if (!w.firstShowDone) {
    if (list.ColumnCount() == 0) {
      LoadTouchlineColumnIds();
      BuildTouchlineColumns(0);
    }
    if (RestoreTouchlineColumnOrder()) SaveColumnIdsInDisplayOrder();
    // Runs after the column ids are settled, since the items hold no text and ask for it by column
    // when painted.
    RefillTouchlineRows();
    SetFocus(w.list);
    if (w.hooks.restorePosition) w.hooks.restorePosition(w.window, "TouchLine");
  } else if (!w.moversView) {
    SendMessage(w.window, kTouchlineRefill, 0, 0);
  }
}

// Works as a toggle, so the close message, the show-or-hide message and Escape end up here.
void ShowHide() {
  WatchState& w = Watch();
  if (IsWindowVisible(w.window)) {
    ShowWindow(w.window, SW_HIDE);
    if (w.hooks.hideScripDetails) w.hooks.hideScripDetails();
    if (w.hooks.checkToolbarButton) w.hooks.checkToolbarButton(false);
    if (!(w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView)) {
      // Stored while the list still has the touchline columns. In the auction view the header
      // holds other columns, whose order must not overwrite the saved one.
      StoreTouchlineColumnOrder();
      ResetTouchlineSort(1);
    }
    w.shown = false;
    if (w.hooks.markRepaintEntry) w.hooks.markRepaintEntry(false);
    return;
  }
  const bool auction = w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView;
  if (!auction) {
    if (!w.firstShowDone) FirstShowing();
    // SendMessage returns after the rebuild is done, so the window comes up with its rows in
    // place.
    SendMessage(w.window, kTouchlineRebuild, 0, 0);
  }
  if (w.hooks.checkToolbarButton) w.hooks.checkToolbarButton(true);
  ShowWindow(w.window, SW_SHOW);
  BringWindowToTop(w.window);
  w.shown = true;
  if (w.hooks.markRepaintEntry) w.hooks.markRepaintEntry(true);
}

void ShowProfile(int profile) {
  WatchState& w = Watch();
  // Choosing the current profile does nothing. The way back from the auction view works because
  // activeProfile is 0 there.
  if (w.activeProfile == profile || !w.profiles) return;
  // Called before the fields below change, while they still describe the view being left.
  LeaveAuctionColumns();
  w.activeProfile = profile;
  w.moversView = false;
  w.marketsCombo = 0;
  for (int id : {kMw1, kMw2, kMw3}) InvalidateRect(WatchItem(id), nullptr, true);
  ShowWindow(WatchItem(kGroupCombo), SW_HIDE);
  EnableDefaultProfile();
  std::vector<int32_t>& rows = w.profiles->scripLists[0];
  // Copies the profile's rows into the working list, so moving or adding rows there leaves the
  // profile's own list alone.
  rows = w.profiles->scripLists[static_cast<size_t>(profile)];
  // Marks left over from the previous profile are cleared on the whole scrip master before the new
  // rows are marked. The first -1 ends the profile's rows.
  for (auto& s : ScripMaster().scripMaster) s.InMarketWatch = 0;
  int count = 0;
  for (int32_t index : rows) {
    if (index == -1) break;
    if (ScripMasterRecord* s = WatchScrip(index)) s->InMarketWatch = 1;
    ++count;
  }
  w.profileRowCount[static_cast<size_t>(profile - 1)] = count;
  // Setting a selection from code sends no change notice, so this does not start a movers or
  // market choice.
  for (int id : {kMoversCombo, kGroupCombo, kMarketsCombo}) ComboBox(WatchItem(id)).SetCurSel(0);
  w.moversGroup = "A";
  MarketMovers().group = "A";
  // Drawing is held back while the rows are replaced; what was not drawn meanwhile needs the full
  // invalidation below.
  SendMessage(w.list, WM_SETREDRAW, 0, 0);
  RefillTouchlineRows();
  SendMessage(w.list, WM_SETREDRAW, 1, 0);
  InvalidateRect(w.list, nullptr, true);
  // Sorting needs the new rows, and the caption reads its count from the list, so both follow the
  // refill.
  ApplyProfileSort();
  SetProfileCaption();
  SetFocus(w.list);
}

void ToggleClassic() {
  WatchState& w = Watch();
  w.classic = !w.classic;
  HMenu menu = GetSystemMenu(w.window, false);
  ShowAdvanceControls(!w.classic);
  ModifyMenu(menu, kClassicCommand, MF_BYCOMMAND | MF_STRING, kClassicCommand,
             w.classic ? "Ad&vance View.." : "C&lassic View..");
  SetGridLines(!w.classic);
  if (w.classic) {
    Rect r{};
    GetWindowRect(w.list, &r);
    // Moves the list up over the strip of buttons and enlarges it: 500 by 300 becomes 508 by 340.
    // The next WM_SIZE fits it to the client area exactly.
    MoveWindow(w.list, 0, 0, r.right - r.left + 8, r.bottom - r.top + 40, true);
  } else {
    MoveWindow(w.list, 0, 30, w.advanceListSize.cx, w.advanceListSize.cy, true);
  }
  if (w.activeProfile != 0) SetProfileCaption();
  else if (w.moversView) SetWindowText(w.window, MarketMoversCaption());
  // The default profile item depends on the classic flag as well, so it is set again after each
  // toggle.
  EnableDefaultProfile();
  InvalidateRect(w.list, nullptr, true);
}

// A movers kind chosen (combo 8043 or "SH&ORTMKT"): the markets combo back to
// its first item, the group combo shown (on "A" when the movers view starts),
// the rows ranked, the MW buttons repainted; "&Default Profile..." greyed
// after every choice.
void ShowMovers(int item, bool startTimer) {
  WatchState& w = Watch();
  if (item >= kMoversGainers && item <= kMoversVolume) {
    LeaveAuctionColumns();
    ComboBox(WatchItem(kMarketsCombo)).SetCurSel(0);
    // The group is reset only on entering the movers view, so changing from gainers to losers
    // keeps the chosen group. Item 1 is "A", as item 0 holds the heading.
    if (!w.moversView) {
      ComboBox(WatchItem(kGroupCombo)).SetCurSel(1);
      w.moversGroup = "A";
      MarketMovers().group = "A";
    }
    ShowWindow(WatchItem(kGroupCombo), w.classic ? SW_HIDE : SW_SHOW);
  }
  ChooseMoversKind(item, startTimer);
  if (w.moversView)
    for (int id : {kMw1, kMw2, kMw3}) InvalidateRect(WatchItem(id), nullptr, true);
  EnableMenuItem(GetSystemMenu(w.window, false), kDefaultProfileCommand, MF_BYCOMMAND | MF_GRAYED);
}

void ShowMoversGroup() {
  WatchState& w = Watch();
  ComboBox(WatchItem(kMarketsCombo)).SetCurSel(0);
  const ComboBox groups(WatchItem(kGroupCombo));
  // The combo's text itself is the group key, so the labels added in InitDialog are more than
  // display text.
  w.moversGroup = groups.Text(groups.CurSel());
  ChooseMoversGroup(w.moversGroup);
}

// "SH&ORTMKT": top gainers of group "A", the timer left as it is.
void ShowShortMarket() {
  WatchState& w = Watch();
  if (w.classic) return;
  // Set here as well because ShowMovers resets the group only when the movers view starts, and
  // this button must give group "A" from within it too.
  w.moversGroup = "A";
  MarketMovers().group = "A";
  ComboBox(WatchItem(kMoversCombo)).SetCurSel(kMoversGainers);
  ComboBox(WatchItem(kGroupCombo)).SetCurSel(1);
  ShowMovers(kMoversGainers, false);
  SetFocus(WatchItem(kMoversCombo));
}

void ChooseMarket() {
  WatchState& w = Watch();
  const ComboBox markets(WatchItem(kMarketsCombo));
  if (markets.CurSel() <= 0) {
    if (w.activeProfile != 0 || w.moversView) return;  // only the way back from the auction view
    w.marketsCombo = 0;
    const ListView list(w.list);
    while (list.ColumnCount() > 0) list.DeleteColumn(0);
    LoadTouchlineColumnIds();
    BuildTouchlineColumns(0);
    // Goes through the MW # 1 button's path so that ShowProfile restores rows, marks and caption.
    // The columns are rebuilt first because ShowProfile does not build them itself.
    SendMessage(w.window, WM_COMMAND, static_cast<WParam>(kMw1), 0);
    return;
  }
  // "Auction": the auction market is asked for (and fails in this version).
  ChooseAuctionMarket();
}

void ClearBestRates() {
  // Zero rates and quantities make the best-rate cells blank and keep them from flashing, while
  // traded prices stay. The saved previous values are not touched.
  for (TouchlineRecord& t : MarketDataTables().Touchline()) {
    t.BestBuyRate = 0;
    t.BestBuyQty = 0;
    t.BestSellRate = 0;
    t.BestSellQty = 0;
  }
}

void InitDialog(Hwnd hwnd) {
  WatchState& w = Watch();
  // Both handles are stored before anything else because later helpers such as LayoutList and
  // Rebuild take them from Watch().
  w.window = hwnd;
  w.list = GetDlgItem(hwnd, kTouchlineList);
  HMenu menu = GetSystemMenu(hwnd, false);
  AppendMenu(menu, MF_SEPARATOR, 0, "");
  AppendMenu(menu, MF_STRING, kSaveCommand, "S&ave...");
  AppendMenu(menu, MF_STRING, kSaveProfileCommand, "Save &Profile..");
  AppendMenu(menu, MF_SEPARATOR, 0, "");
  AppendMenu(menu, MF_STRING, kClassicCommand, "C&lassic View...");
  AppendMenu(menu, MF_SEPARATOR, 0, "");
  AppendMenu(menu, MF_STRING, kScripProfileCommand, "&Scrip Profile");
  AppendMenu(menu, MF_STRING, kColourProfileCommand, "&Color Profile");
  AppendMenu(menu, MF_SEPARATOR, 0, "");
  AppendMenu(menu, MF_STRING, kDefaultProfileCommand, "&Default Profile...");
  // Says "Hide" because the list starts with gridlines on, in step with w.gridLines below.
  AppendMenu(menu, MF_STRING, kGridCommand, "&Hide Gridlines...");
  ShowWindow(GetDlgItem(hwnd, kDervButton), SW_HIDE);
  const ListView list(w.list);
  list.SetExtendedStyle(kListExStyle | LVS_EX_GRIDLINES, kListExStyle | LVS_EX_GRIDLINES);
  for (const char* text : {"- Group -", "A", "B", "DF", "T", "E", "F", "G", "M", "MT", "R", "Z", "PCAS", "CD"})
    ComboBox(GetDlgItem(hwnd, kGroupCombo)).AddString(text);
  // The item's position is what ShowMovers receives as the movers kind, so these texts must keep
  // their order.
  for (const char* text : {"- Market Movers -", "Top Gainers", "Top Losers", "Top TurnOver", "Top Volume"})
    ComboBox(GetDlgItem(hwnd, kMoversCombo)).AddString(text);
  for (const char* text : {"- Markets -", "Auction"}) ComboBox(GetDlgItem(hwnd, kMarketsCombo)).AddString(text);
  for (int id : {kGroupCombo, kMoversCombo, kMarketsCombo}) ComboBox(GetDlgItem(hwnd, id)).SetCurSel(0);
  // The first two icons are images 0 and 1, the numbers TouchlineRowImage gives for rising and
  // falling, so icons must be added in this order.
  const HImageList images = ImageList_Create(8, 10, 0, 6, 0);
  for (const char* name : {"U", "D", "NT", "GRAYARROW", "UP_COL_ARROW", "DOWN_COL_ARROW"})
    if (const HIcon icon = LoadIcon(0, name); icon != 0) ImageList_AddIcon(images, icon);
  list.SetImageList(images, LVSIL_SMALL);
  // Starts on profile 1 without calling ShowProfile, which would return at once for the profile
  // already active.
  w.activeProfile = 1;
  w.moversView = false;
  w.moversKind = 0;
  w.classic = false;
  w.gridLines = true;
  w.moversGroup = "A";
  SetWindowText(hwnd, "Advance Touchline -- MW # 1");
  SetFocus(GetDlgItem(hwnd, kMw1));
  ResetTouchlineSortState();
  ResetMarketMovers();
  ReadTouchlineFont(hwnd);
  ReadProfileNames(hwnd);
  ApplyTouchlineColours();
  const ComboBox scrips(GetDlgItem(hwnd, kScripCombo));
  // Each entry carries a scrip index instead of text, which ties the hidden combo to the scrip
  // master's order.
  for (int32_t i = 0; i < WatchScripCount(); ++i) scrips.AddData(static_cast<uintptr_t>(i));
  scrips.SetCurSel(0);
  InstallWatchComboTypeAhead(scrips.Handle());
  InstallTouchlineListProc(w.list);
  WireAuctionAnswers();
  list.SetBkColor(TouchlineColourOf(kBackground));
  list.SetTextBkColor(TouchlineColourOf(kBackground));
  for (int id : {kMw1, kMw2, kMw3, kFontButton, kMoversCombo, kGroupCombo}) AddTouchlineTooltip(GetDlgItem(hwnd, id));
  ShowWindow(GetDlgItem(hwnd, kGroupCombo), SW_HIDE);
  w.marketReportPeriod = ReadMarketReportPeriod();
  w.selectedScrip = -1;
  TrimTouchlineSystemMenu(hwnd);
  // The list is given its size before Rebuild fills it; the refill then sets visibleRows again,
  // now that there are items to count.
  LayoutList();
  Rebuild();
}

}  // namespace

// Positions are in dialog units and only a starting point, since LayoutList places the list in
// pixels. The three MW buttons are owner-drawn and painted through WM_DRAWITEM, and InitDialog
// replaces the caption.
const DialogTemplate TOUCHLINE{
    "TOUCHLINE",
    "Touchline -- KDP",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 344, 237},
    DialogFont{"System", 10},
    {dlg::ListView(kTouchlineList, {0, 20, 340, 210}, kListStyle),
     dlg::OwnerDrawButton("MW # 1", kMw1, {2, 2, 34, 14}),
     dlg::OwnerDrawButton("MW # 2", kMw2, {38, 2, 34, 14}),
     dlg::OwnerDrawButton("MW # 3", kMw3, {74, 2, 34, 14}),
     dlg::ComboBox(kMarketsCombo, {112, 2, 56, 60}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::ComboBox(kMoversCombo, {172, 2, 70, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::ComboBox(kGroupCombo, {246, 2, 40, 100}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::Hidden(dlg::ComboBox(kScripCombo, {112, 2, 80, 100}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL)),
     dlg::Hidden(dlg::Disabled(dlg::PushButton("&Add", kAddButton, {196, 2, 24, 14}))),
     dlg::PushButton("&Font", kFontButton, {290, 2, 30, 14}),
     dlg::Hidden(dlg::PushButton("Profile&1", kProfile1, {0, 0, 10, 10})),
     dlg::Hidden(dlg::PushButton("Profile&2", 8051, {0, 0, 10, 10})),
     dlg::Hidden(dlg::PushButton("Profile&3", kProfile3, {0, 0, 10, 10})),
     dlg::Hidden(dlg::PushButton("&Column Prof", kColumnProfButton, {0, 0, 10, 10})),
     dlg::Hidden(dlg::PushButton("&SCR", kScrButton, {0, 0, 10, 10})),
     dlg::Hidden(dlg::PushButton("SH&ORTMKT", kShortMarket, {0, 0, 10, 10})),
     dlg::Hidden(dlg::PushButton("&Derv", kDervButton, {0, 0, 10, 10})),
     dlg::Hidden(dlg::PushButton("&-", kOfferButton, {0, 0, 10, 10}))}};

std::string TouchlineProfileCaption() {
  const WatchState& w = Watch();
  // With no numbered profile active the value 0 is raised to 1, which keeps the index into
  // profileNames in range.
  const int profile = std::clamp(w.activeProfile, 1, 3);
  const std::string name = Trimmed(w.profileNames[static_cast<size_t>(profile - 1)]);
  // Counts the rows in the list, so the caption has to be set after a refill to show the right
  // number.
  const int count = w.list ? ListView(w.list).ItemCount() : 0;
  return std::string(w.classic ? "Classic" : "Advance") + " Touchline -- " + name + " (Count :" +
         std::to_string(count) + ")";
}

void RefillTouchlineRows() {
  WatchState& w = Watch();
  const ListView list(w.list);
  // All marks are reset before the rows set them again; otherwise RefreshTouchlineRows would keep
  // searching for derivatives that are no longer listed.
  for (auto& s : ScripMaster().scripMaster) s.UnderlyingWatched = 'N';
  list.DeleteAllItems();
  const std::vector<int32_t>* rows = RowList();
  if (rows) {
    int item = 0;
    for (size_t slot = 0; slot < rows->size(); ++slot) {
      const int32_t index = (*rows)[slot];
      ScripMasterRecord* s = WatchScrip(index);  // a slot outside the tables is passed over
      if (!s || s->InMarketWatch != 1) continue;
      // The item stores the scrip index, which painting and refreshing use to find its records.
      // Numbering follows the inserted items, not the slots: slots 12, -1, 40 give items 0 and 1.
      list.InsertCallbackItem(item++, index);
      if (s->Segment == 'F' && s->UnderlyingScripCode != 0)
        if (ScripMasterRecord* u = WatchScrip(FindScripByCode(s->UnderlyingScripCode))) u->UnderlyingWatched = 'Y';
    }
  }
  if (!w.classic && w.activeProfile != 0) SetProfileCaption();
  w.visibleRows = std::min(list.CountPerPage(), list.ItemCount());
}

// Reads at most three characters and gives ten times the value: "12" gives 120. Text with a
// non-digit becomes "60" and gives 600; an empty value, 0 or a number above 99 becomes "6" and
// gives 60.
int32_t ReadMarketReportPeriod() {
  const std::string path = Watch().userIni.string();
  char value[8] = {};
  GetPrivateProfileString("RSC", "MARKET REPORT FRQUENCY", "", value, 4, path.c_str());
  std::string text = value;
  std::string repaired = text;
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return !std::isdigit(c); })) repaired = "60";
  const int n = repaired.empty() ? 0 : std::stoi(repaired);
  if (n < 1 || n > 99) repaired = "6";
  // A corrected value is written back so that the next read finds a valid one; with no path there
  // is nowhere to write it.
  if (repaired != text && !path.empty())
    WritePrivateProfileString("RSC", "MARKET REPORT FRQUENCY", repaired.c_str(), path.c_str());
  return std::stoi(repaired) * 10;
}

uint32_t ReadMarketUpdateFrequency() {
  const std::string path = Watch().userIni.string();
  char value[4] = {};
  // The size of 2 leaves room for one character and the terminator, so "25" is read as '2' and
  // gives 100.
  GetPrivateProfileString("RSC", "MARKET UPDATE FREQUENCY", "", value, 2, path.c_str());
  switch (value[0]) {
    case '\0': return 180;
    case '1': return 180;
    case '2': return 100;
    default: return 300;
  }
}

Hwnd CreateTouchlineWindow(Hwnd mainWindow) {
  WatchState& w = Watch();
  w.owner = mainWindow;
  MarketDataTablesState& tables = MarketDataTables();
  tables.owner = mainWindow;
  // Both maps are sized by the scrip master, so one index serves all the tables. The scrip master
  // must therefore be loaded before this call.
  const int32_t n = static_cast<int32_t>(ScripMaster().scripMaster.size());
  if (CreateTouchlineMap(tables, n) && CreateScripDetailMap(tables, n))
    PrepareMarketDataTables(tables, ScripMaster().scripMaster);
  InitCorpActionPurposes();
  // InitDialog runs inside this call, so whatever it reads has to be ready by now.
  return CreateDialog(TOUCHLINE, mainWindow, TouchlineDlgProc);
}

intptr_t TouchlineDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  WatchState& w = Watch();
  // Row actions, saving and the host replies of the page runs.
  if (const std::optional<intptr_t> handled = HandleTouchlineRowMessage(hwnd, message, wParam, lParam)) return *handled;
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(hwnd);
      return 1;
    case WM_DESTROY:
      // Position and column order are saved while the window and list still exist. The zeroed
      // handles then make RefreshTouchlineRows return early.
      if (w.hooks.savePosition) w.hooks.savePosition(hwnd, "TouchLine");
      if (!(w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView)) StoreTouchlineColumnOrder();
      w.window = 0;
      w.list = 0;
      return 0;
    case WM_SIZE: {
      const int before = w.visibleRows;
      LayoutList();
      // Only the rows uncovered by enlarging the window are redrawn, from the old count to the new
      // one.
      if (w.visibleRows > before) ListView(w.list).RedrawItems(before, w.visibleRows);
      return 0;
    }
    // Closing hides the window instead of destroying it, so rows and view are kept for the next
    // showing.
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE:
      ShowHide();
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(hwnd);
      SetFocus(hwnd);
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam);
          item && item->CtlID >= static_cast<uint32_t>(kMw1) && item->CtlID <= static_cast<uint32_t>(kMw3))
        DrawProfileButton(item);
      return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 20;
      return 1;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      if (!header || header->idFrom != kTouchlineList) return 0;
      if (header->code == NM_CUSTOMDRAW) {
        // A dialog procedure's return value only says that the message was handled; the list reads
        // the custom-draw result from this slot.
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, DrawTouchlineCell(reinterpret_cast<NmLvCustomDraw*>(lParam)));
        return 1;
      }
      if (header->code == LVN_GETDISPINFO) FormatTouchlineCell(reinterpret_cast<NmLvDispInfo*>(lParam));
      // Rows in the movers view are placed by rank, so they cannot be dragged.
      if (header->code == LVN_BEGINDRAG && !w.moversView)
        BeginTouchlineRowDrag(reinterpret_cast<const NmListView*>(lParam)->iItem);
      if (header->code == LVN_COLUMNCLICK)
        if (const auto* click = reinterpret_cast<const NmListView*>(lParam)) SortTouchlineByHeader(click->iSubItem);
      // Keys, drags and clicks go to the row actions.
      return 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
      if (id == IDCANCEL) {
        // Checked first because ShowHide is a toggle and would bring up a hidden window.
        if (IsWindowVisible(hwnd)) ShowHide();
        return 0;
      }
      if (id == kMw1 || id == kProfile1) ShowProfile(1);
      else if (id == kMw2 || id == 8051) ShowProfile(2);
      else if (id == kMw3 || id == kProfile3) ShowProfile(3);
      else if (id == kFontButton) OnTouchlineFontButton();
      else if (id == kShortMarket) ShowShortMarket();
      else if (id == kMoversCombo && code == CBN_SELCHANGE) ShowMovers(ComboBox(WatchItem(kMoversCombo)).CurSel(), true);
      else if (id == kGroupCombo && code == CBN_SELCHANGE) ShowMoversGroup();
      else if (id == kMarketsCombo && code == CBN_SELCHANGE) ChooseMarket();
      return 0;
    }
    case WM_SYSCOMMAND: {
      const auto command = static_cast<uint32_t>(wParam & 0xFFFF);
      if (command == kClassicCommand) {
        ToggleClassic();
        return 1;
      }
      if (command == kGridCommand) {
        SetGridLines(!w.gridLines);
        return 1;
      }
      if (command == kDefaultProfileCommand) {
        if (w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView) {
          MessageBox(hwnd, "Cannot load Default Profile for Auction.", "INFO", MB_OK | MB_ICONINFORMATION);
        } else {
          LoadWatchProfileFile();
          ClearSortImages();
          RestoreTouchlineColumnOrder();
        }
        return 1;
      }
      // Returning 0 leaves the other system commands, such as moving and sizing, to the default
      // handling.
      return 0;
    }
    case WM_TIMER:
      if (wParam == kMarketMoversTimer) OnMarketMoversTimer();
      return 0;
    case kTouchlineClearBestRates:
      ClearBestRates();
      return 0;
    case kTouchlineRebuild:
      Rebuild();
      return 0;
    case kTouchlineRefill:
      RefillTouchlineRows();
      return 0;
    case kTouchlineColoursChanged:
      ApplyTouchlineColours();
      // The list paints the area outside its cells with its own background colour, which
      // DrawTouchlineCell does not reach, so it has to be set here too.
      ListView(w.list).SetBkColor(TouchlineColourOf(kBackground));
      InvalidateRect(w.list, nullptr, true);
      return 0;
    default:
      return 0;
  }
}
