/*
 * Keeps the market watch profile on show in step across the list view, the working rows in
 * scripLists[0], the profile's own saved list and its row count, and lets the user add and remove
 * scrips. Loading fills the working rows from the profile's file and has the touchline window
 * refill itself. Adding changes the list view first and rebuilds the rows from it, while removing
 * edits both. Each change ends by storing the profile and then notifying the profiling window. Two
 * subclassed combos share one typed prefix, which picks a scrip by the start of its id.
 */
#include "workstation/market/watch/watch_profiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ipc/scrip_master_record.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

constexpr ColorRef kBlue = 0xFF0000;  // 0x00BBGGRR
constexpr ColorRef kWhite = 0xFFFFFF;

// Upper-cased characters typed so far, shared by both combo procedures; an empty prefix means the
// next character starts a new search and its timer.
std::string g_prefix;
WndProc g_scripComboProc = nullptr;  // the combo's own procedure under ScripComboTypeAhead
WndProc g_watchComboProc = nullptr;  // ... under WatchComboTypeAhead
// Set before the modal dialog opens, because WM_INITDIALOG reads it to find the cell to sit
// beside.
int g_dialogScripIdColumn = 0;

ProfileMasterState* Profiles() { return Watch().profiles; }

// The guard for everything below that indexes by activeProfile: the lists use slots 1 to 3, the
// counts and window flags slots 0 to 2.
bool ProfileShowing() {
  const WatchState& w = Watch();
  return Profiles() && w.activeProfile >= 1 && w.activeProfile <= 3;
}

// Does no checking of its own, so callers must have passed ProfileShowing first.
std::vector<int32_t>& ProfileList() { return Profiles()->scripLists[static_cast<size_t>(Watch().activeProfile)]; }

// Counts up to the first -1, so a list must have no gaps: {4, 7, -1, -1} gives 2, and anything
// behind a -1 would go uncounted.
int ListedCount(const std::vector<int32_t>& rows) {
  const auto end = std::find(rows.begin(), rows.end(), -1);
  return static_cast<int>(end - rows.begin());
}

// The profile on show takes the rows on show; its count follows.
void StoreProfile() {
  // Slot 0 holds the working rows and is copied whole. With profile 2 active the copy goes to
  // scripLists[2] and the count to profileRowCount[1].
  WatchState& w = Watch();
  const std::vector<int32_t>& rows = Profiles()->scripLists[0];
  ProfileList() = rows;
  w.profileRowCount[static_cast<size_t>(w.activeProfile - 1)] = ListedCount(rows);
}

// The profiling window follows a changed profile.
void NoticeProfilingWindow(bool reloaded) {
  ProfilingWindowState& p = ProfilingWindow();
  p.editState = 0;
  if (reloaded) p.profileReloaded = true;
  const int profile = Watch().activeProfile;
  // The command id carries the profile number, 9229 for profile 1 up to 9231 for profile 3, and is
  // sent only if the window exists and shows that profile.
  if (p.window && p.shows[static_cast<size_t>(profile - 1)])
    SendMessage(p.window, WM_COMMAND, static_cast<WParam>(9228 + profile), 0);
}

void ShowCaption() {
  if (Watch().window) SetWindowText(Watch().window, TouchlineProfileCaption());
}

// The rows on show, rebuilt from the list's rows in order.
void RowsFromList() {
  std::vector<int32_t>& rows = Profiles()->scripLists[0];
  // Clearing every slot first leaves -1 behind the last copied row, which is the end mark
  // ListedCount looks for.
  std::fill(rows.begin(), rows.end(), -1);
  const ListView list(Watch().list);
  // The vector keeps its size, so list items beyond its end are not copied.
  const int count = std::min<int>(list.ItemCount(), static_cast<int>(rows.size()));
  for (int r = 0; r < count; ++r) rows[static_cast<size_t>(r)] = static_cast<int32_t>(list.ItemData(r));
}

void SelectComboScrip(Hwnd combo, int32_t index) {
  if (index < 0) return;
  const ComboBox box(combo);
  const int count = box.Count();
  // Quick path for a combo whose items stand in scrip order, where item 5 carries scrip 5;
  // otherwise the loop below searches the item data.
  if (index < count && box.ItemData(index) == static_cast<uintptr_t>(index)) {
    box.SetCurSel(index);
    return;
  }
  for (int item = 0; item < count; ++item) {
    if (box.ItemData(item) == static_cast<uintptr_t>(index)) {
      box.SetCurSel(item);
      return;
    }
  }
}

// One typed character for a combo; false when the combo ignores it.
bool TypeAhead(Hwnd combo, char typed, uint32_t periodMs, bool emptyWhenFull) {
  // At the length limit one combo drops the old prefix and starts again with this character, while
  // the other ignores typing until the timer clears it.
  if (g_prefix.size() >= kScripTypeAheadMax) {
    if (!emptyWhenFull) return false;
    g_prefix.clear();
    KillTimer(combo, kScripTypeAheadTimer);
  }
  // The timer starts with the first character and is not restarted by later ones, so the whole
  // prefix must be typed within one period.
  if (g_prefix.empty()) SetTimer(combo, kScripTypeAheadTimer, periodMs, nullptr);
  // The cast to unsigned char matters because toupper is undefined for negative values other than
  // EOF, which a signed char could give.
  g_prefix.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(typed))));
  SelectComboScrip(combo, FirstScripWithIdPrefix(g_prefix));
  return true;
}

// Returns false for a timer that is not the type-ahead's, so the caller can still pass it on.
bool TypeAheadTimer(Hwnd combo, WParam id) {
  if (id != kScripTypeAheadTimer) return false;
  g_prefix.clear();
  KillTimer(combo, kScripTypeAheadTimer);
  return true;
}

void PlaceAddScripDialog(Hwnd dialog) {
  const WatchState& w = Watch();
  const ListView list(w.list);
  if (list.ItemCount() <= 0) {
    SetWindowPos(dialog, HWND_TOP, 138, 151, 210, 22, 0);
    return;
  }
  int row = list.NextItem(-1, LVNI_SELECTED);
  // With no row selected the dialog is placed by the first row.
  if (row < 0) row = 0;
  const Rect cell = list.SubItemRect(row, g_dialogScripIdColumn);
  Point corner{cell.left, cell.top};
  // The cell is in the list's client coordinates, but a popup is placed in screen ones. A cell
  // corner at screen (200, 300) puts the dialog at (232, 325).
  ClientToScreen(w.list, &corner);
  SetWindowPos(dialog, HWND_TOP, corner.x + 32, corner.y + 25, 210, 25, 0);
}

bool ListShowsScrip(int32_t index) {
  const ListView list(Watch().list);
  for (int r = 0; r < list.ItemCount(); ++r)
    if (static_cast<int32_t>(list.ItemData(r)) == index) return true;
  return false;
}

}  // namespace

const DialogTemplate TLSCRIPID{
    "TLSCRIPID",
    "Add Scrip",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 140, 16},
    DialogFont{"System", 10},
    {dlg::ComboBox(kAddScripCombo, {0, 0, 100, 120}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
     dlg::Hidden(dlg::ComboBox(kAddScripSpareCombo, {0, 0, 10, 10})),
     dlg::DefPushButton("OK", IDOK, {102, 0, 18, 14}),
     dlg::PushButton("Cancel", IDCANCEL, {121, 0, 18, 14})}};

ProfilingWindowState& ProfilingWindow() {
  static ProfilingWindowState state;
  return state;
}

// Forgets the saved combo procedures too; until a new install, the type-ahead procedures fall back
// to DefWindowProc.
void ResetWatchProfiles() {
  ProfilingWindow() = ProfilingWindowState{};
  g_prefix.clear();
  g_scripComboProc = g_watchComboProc = nullptr;
  g_dialogScripIdColumn = 0;
}

void LoadWatchProfileFile() {
  WatchState& w = Watch();
  if (!ProfileShowing()) return;
  ScripMasterState& master = ScripMaster();
  std::vector<int32_t>& rows = Profiles()->scripLists[0];
  // One slot per scrip in the master, all unused, so the rows can hold each scrip once.
  rows.assign(master.scripMaster.size(), -1);
  // The marks belong to the previously shown rows and must go before the new lines are added.
  for (ScripMasterRecord& s : master.scripMaster) s.InMarketWatch = 0;

  const std::filesystem::path file = w.profileFolder / ("MarketWatch" + std::to_string(w.activeProfile) + ".spr");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // A file that cannot be opened is not fatal: the rows stay at -1 and the profile is stored and
    // shown as empty.
    MessageBox(0, "Error Reading File", "!Error!", MB_OK | MB_ICONERROR);
  } else {
    std::stringstream bytes;
    bytes << in.rdbuf();
    size_t fill = 0;
    for (const std::string& line : ScripProfileLines(bytes.str())) {
      // Stops once the rows are full, whatever lines are left in the file.
      if (fill >= master.scripMaster.size()) break;
      AddScripProfileLine(master, rows, fill, line);
    }
  }
  // Stored before the refill message, so that the profile's list and count are already current
  // when the window handles it.
  StoreProfile();
  // Drawing is held back while the rows are replaced; once it is back on, the list must be
  // invalidated to show them.
  if (w.list) SendMessage(w.list, WM_SETREDRAW, 0, 0);
  if (w.window) SendMessage(w.window, kTouchlineRefill, 0, 0);
  if (w.list) {
    SendMessage(w.list, WM_SETREDRAW, 1, 0);
    InvalidateRect(w.list, nullptr, true);
  }
  NoticeProfilingWindow(true);
}

// Does not look for duplicates; the dialog does that with ListShowsScrip before calling.
void AddScripToProfile(int32_t index) {
  WatchState& w = Watch();
  if (!ProfileShowing() || !w.list || !WatchScrip(index)) return;
  const ListView list(w.list);
  int row = list.NextItem(-1, LVNI_SELECTED);
  // The scrip goes in before the selected row, or at the end when nothing is selected.
  if (row < 0) row = list.ItemCount();
  list.InsertCallbackItem(row, index);
  WatchScrip(index)->InMarketWatch = 1;
  // The list view already has the new order, so the rows are rebuilt from it and must be stored
  // only afterwards.
  RowsFromList();
  StoreProfile();
  ShowCaption();
  NoticeProfilingWindow(false);
}

void RemoveScripFromProfile(int row) {
  WatchState& w = Watch();
  if (row == -1 || !ProfileShowing() || !w.list) return;
  const ListView list(w.list);
  if (row < 0 || row >= list.ItemCount()) return;
  // Read before the item is deleted, since the row number would then mean another scrip.
  const auto index = static_cast<int32_t>(list.ItemData(row));
  std::vector<int32_t>& rows = Profiles()->scripLists[0];
  const auto end = std::find(rows.begin(), rows.end(), -1);
  // Looks the scrip up by value among the listed rows, not by its row number in the list view.
  const auto at = std::find(rows.begin(), end, index);
  if (ProfilingWindow().removeProfiledScrip) ProfilingWindow().removeProfiledScrip(index);
  if (at == end) {
    MessageBox(0, "DID GOT THE INDEX while deleting", "", MB_OK);
    return;
  }
  // Closes the gap so the rows stay unbroken: removing 7 from {4, 7, 9, -1} gives {4, 9, 9, -1},
  // and clearing the last listed slot gives {4, 9, -1, -1}.
  std::move(at + 1, end, at);
  *(end - 1) = -1;
  list.DeleteItem(row);
  if (ScripMasterRecord* s = WatchScrip(index)) s->InMarketWatch = 0;
  StoreProfile();
  ShowCaption();
  NoticeProfilingWindow(false);
}

void OpenAddScripDialog(int scripIdColumn) {
  g_dialogScripIdColumn = std::max(0, scripIdColumn);
  DialogBox(TLSCRIPID, Watch().window, AddScripDlgProc);
}

intptr_t AddScripDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      BringWindowToTop(dialog);
      PlaceAddScripDialog(dialog);
      const Hwnd combo = GetDlgItem(dialog, kAddScripCombo);
      const ComboBox box(combo);
      // Each item carries its scrip index as data, which drawing, type-ahead and OK all read back.
      for (int32_t i = 0; i < WatchScripCount(); ++i) box.AddData(static_cast<uintptr_t>(i));
      box.SetCurSel(0);
      SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
      InstallAddScripComboTypeAhead(combo);
      return 1;
    }
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 20;
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam);
      if (!item || item->CtlID != static_cast<uint32_t>(kAddScripCombo)) return 0;
      // An item id of -1 is how Windows asks for the focus of an empty combo to be drawn, so there
      // is no scrip to look up.
      if (item->itemID == 0xFFFFFFFFu) {
        DrawFocusInColour(*item, 0, kWhite);
      } else if (item->itemAction & ODA_DRAWENTIRE) {
        DrawScripComboItem(item);
      } else if (item->itemAction & ODA_SELECT) {
        DrawSelectionInColour(*item, 0, kBlue);
      } else if (item->itemAction & ODA_FOCUS) {
        DrawFocusInColour(*item, 0, kWhite);
      }
      return 1;
    }
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      if (id == IDOK) {
        const ComboBox box(GetDlgItem(dialog, kAddScripCombo));
        const int item = box.CurSel();
        // No selection becomes -1, which skips both questions below and simply closes the dialog.
        const auto index = item >= 0 ? static_cast<int32_t>(box.ItemData(item)) : -1;
        if (index >= 0 && ListShowsScrip(index)) {
          MessageBox(dialog, "Scrip is already present", "INFO", MB_OK | MB_ICONINFORMATION);
        } else if (index >= 0 && MessageBox(dialog, "Do You want to Add this scrip ?", "! Warning !",
                                            MB_YESNO | MB_ICONINFORMATION) == IDYES) {
          AddScripToProfile(index);
          InvalidateRect(Watch().list, nullptr, true);
          ResetTouchlineSort(1);
        }
        g_prefix.clear();
        EndDialog(dialog, IDOK);
        return 1;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

void DrawScripComboItem(const DrawItemStruct* item) {
  if (!item || !item->hDC) return;
  const ScripMasterRecord* s = WatchScrip(static_cast<int32_t>(item->itemData));
  if (!s) return;
  // The length is bounded by the field, so a name that fills it without a terminating zero is
  // still read correctly.
  const std::string name(s->DisplayName, strnlen(s->DisplayName, sizeof s->DisplayName));
  Rect rect = item->rcItem;
  DrawText(item->hDC, name, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item->itemState & ODS_SELECTED) {
    Rect inner = item->rcItem;
    inner.left += 1;
    inner.top += 1;
    inner.right -= 1;
    inner.bottom -= 1;
    DrawText(item->hDC, name, &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    DrawSelectionInColour(*item, 0, kBlue);
    DrawFocusInColour(*item, 0, kWhite);
  }
}

LResult ScripComboTypeAhead(Hwnd combo, uint32_t message, WParam wParam, LParam lParam) {
  // The character or timer message still goes on to the combo's own procedure afterwards, unlike
  // in WatchComboTypeAhead.
  if (message == WM_CHAR) TypeAhead(combo, static_cast<char>(wParam), kAddScripTypeAheadMs, true);
  else if (message == WM_TIMER) TypeAheadTimer(combo, wParam);
  const WndProc own = g_scripComboProc ? g_scripComboProc : DefWindowProc;
  return CallWindowProc(own, combo, message, wParam, lParam);
}

LResult WatchComboTypeAhead(Hwnd combo, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_CHAR) {
    TypeAhead(combo, static_cast<char>(wParam), kWatchComboTypeAheadMs, false);
    return 0;  // typed characters stay here
  }
  if (message == WM_TIMER && TypeAheadTimer(combo, wParam)) return 0;
  const WndProc own = g_watchComboProc ? g_watchComboProc : DefWindowProc;
  return CallWindowProc(own, combo, message, wParam, lParam);
}

void InstallWatchComboTypeAhead(Hwnd combo) {
  if (!combo) return;
  const WndProc previous = SubclassWindow(combo, WatchComboTypeAhead);
  // On a second install the previous procedure is WatchComboTypeAhead itself; saving that would
  // make it call itself without end.
  if (previous != WatchComboTypeAhead) g_watchComboProc = previous;
}

void InstallAddScripComboTypeAhead(Hwnd combo) {
  if (!combo) return;
  const WndProc previous = SubclassWindow(combo, ScripComboTypeAhead);
  if (previous != ScripComboTypeAhead) g_scripComboProc = previous;
}

const std::string& TypedScripPrefix() { return g_prefix; }

int32_t FirstScripWithIdPrefix(const std::string& prefix) {
  if (prefix.empty()) return -1;
  const int32_t count = WatchScripCount();
  for (int32_t i = 0; i < count; ++i) {
    const ScripMasterRecord* s = WatchScrip(i);
    // Compares only the prefix's length, capped at the field size: "AB" finds the first id
    // starting with AB, such as "ABC". The match is case-sensitive and the lowest index wins.
    if (s && std::strncmp(s->ScripId, prefix.c_str(), std::min(prefix.size(), sizeof s->ScripId)) == 0) return i;
  }
  return -1;
}
