/*
 * Runs the Time & Sale dialog: two short scrip lists on top and the trades of the selected scrip
 * below. The lists hold no text of their own. A scrip row carries its slot number and a trade row
 * its ring index, and HandleNotify looks up text and colours in the store each time a row is
 * drawn. Selecting a scrip changes the store's current slot and refills the trade list, while a
 * timer adds the trades captured since the last refresh. The store must be allocated before the
 * dialog is created; destroying the dialog saves the scrip codes and frees the store.
 */
#include "workstation/market/timeandsale/time_and_sale_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ipc/private_messages.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/timeandsale/time_and_sale_store.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr uint32_t kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
constexpr int kCloseCommand = 8088;
constexpr int kPickerCombo = 8091;
constexpr uintptr_t kTypeAheadTimer = 8063;

}  // namespace

// The two scrip lists have no header and keep this size; a resize of the dialog changes the trade
// list alone.
const DialogTemplate TNSALES{
    "TNSALES",
    "Time & Sale (Right Click)",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 200, 125},
    DialogFont{"Arial", 8},
    {dlg::ListView(kTnsLeftList, {2, 2, 97, 40}, LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER),
     dlg::ListView(kTnsRightList, {101, 2, 97, 40}, LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER),
     dlg::ListView(kTnsTradeList, {2, 44, 196, 79}, LVS_SINGLESEL | LVS_SHOWSELALWAYS)}};

namespace {

// The combo box is owner-drawn and its items carry just an index into the scrip master, so the
// dialog procedure has to answer the measure and draw messages.
const DialogTemplate TNSSCRIPCOMBO{
    "TNSSCRIPCOMBO", "", WS_POPUP | WS_BORDER | DS_SETFONT, DlgRect{0, 0, 135, 14}, DialogFont{"Arial", 8},
    {dlg::Control("", kPickerCombo, WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP,
                  {0, 0, 100, 120}),
     dlg::DefPushButton("OK", IDOK, {102, 1, 16, 12}), dlg::PushButton("X", IDCANCEL, {119, 1, 15, 12})}};

const DialogTemplate TNSINFO{
    "TNSINFO", "About Time and Sale", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    DlgRect{0, 0, 220, 120}, DialogFont{"Arial", 8},
    {dlg::LText("", 9032, {6, 6, 208, 92}), dlg::PushButton("Cancel", IDCANCEL, {85, 102, 50, 14})}};

constexpr std::string_view kAboutText =
    "(1)Time and Sale provides a view of last 100 trades, with LTP, LTQ and its corresponding time.\n\n(2)Max 8 "
    "scrips can be added at a time.\n\n(3)To add scrip: click on option of Insert Scrip or press Insert button on "
    "key board.\n\n(4)To Delete scrip: click on option of Delete Scrip or press Delete button on key board.\n\n(5)To "
    "change Time format: Click on option of Time Format Change.";

// Looks the control up through the stored window handle, so that handle must be set before any of
// the list helpers is used.
Hwnd Item(int id) { return GetDlgItem(TimeAndSaleWindow().window, id); }
ListView Left() { return ListView(Item(kTnsLeftList)); }
ListView Right() { return ListView(Item(kTnsRightList)); }
ListView Trades() { return ListView(Item(kTnsTradeList)); }

// Null when no store was allocated or when it has been freed with the window, so callers have to
// check it.
TimeAndSaleStore* Store() { return TimeAndSaleData().get(); }

// Returns null for a code that leads to no master record. The optional index receives the lookup's
// result even then, so use it only after a non-null return.
const ScripMasterRecord* ScripOfCode(int32_t code, int32_t* index = nullptr) {
  const int32_t i = FindScripByCode(code);
  if (index) *index = i;
  const auto& master = ScripMaster().scripMaster;
  if (i < 0 || static_cast<size_t>(i) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(i)];
}

// The length is bounded by the field size, so a field filled to its last byte without a terminator
// is read correctly.
std::string Text(const char* bytes, size_t n) { return std::string(bytes, strnlen(bytes, n)); }

void SetRedraw(Hwnd list, bool on) { SendMessage(list, WM_SETREDRAW, on ? 1 : 0, 0); }

// The scrip lists from the slots: the first four rows left, the rest right.
void RebuildScripLists() {
  // Drawing is off while the rows are removed and added again, which avoids flicker; it has to be
  // switched on again at the end.
  SetRedraw(Left().Handle(), false);
  SetRedraw(Right().Handle(), false);
  Left().DeleteAllItems();
  Right().DeleteAllItems();
  if (TimeAndSaleStore* store = Store()) {
    const int n = WatchedTimeAndSaleSlots(*store);
    for (int i = 0; i < n; ++i) {
      // The item data is the slot number in both lists, so slot 5 is row 1 on the right but still
      // carries 5.
      if (i < 4) Left().InsertCallbackItem(i, i, I_IMAGENONE);
      else Right().InsertCallbackItem(i - 4, i, I_IMAGENONE);
    }
  }
  SetRedraw(Left().Handle(), true);
  SetRedraw(Right().Handle(), true);
}

// Rows go in from the top, so existing rows move down. The walk {2, 1, 0} becomes rows 0 to 2 with
// the newest trade first.
void InsertTradeRows(const std::vector<int>& ring) {
  for (size_t row = 0; row < ring.size(); ++row)
    Trades().InsertCallbackItem(static_cast<int>(row), ring[row], I_IMAGENONE);
}

// Separates a scrip missing from the master, where known is false, from one that is there and
// simply not a spread.
bool SlotSpread(const TimeAndSaleSlot& slot, bool* known) {
  const ScripMasterRecord* r = ScripOfCode(slot.ScripCode);
  if (known) *known = r != nullptr;
  return r && r->SpreadFlag == 1;
}

// Selecting index -1 addresses all rows, so this first clears the list. A negative row leaves
// nothing selected.
void SelectRow(ListView list, int row) {
  list.Select(-1, false);
  if (row < 0) return;
  list.Select(row, true);
  list.SetFocusedItem(row);
}

// Staying on the same slot does nothing, so the trade list keeps its rows and its selection.
void SwitchTo(int slot) {
  if (slot != TimeAndSaleCurrentSlot()) {
    TimeAndSaleCurrentSlot() = slot;
    FillTimeAndSaleTradeList();
  }
}

// Re-reads the selections (left list first) and follows a change of the current slot.
void ReadSelections() {
  // With no selection in either list the current slot stays as it is. A right row is offset by the
  // four left ones, so right row 1 is slot 5.
  int slot = -1;
  const std::vector<int> left = Left().SelectedItems();
  const std::vector<int> right = Right().SelectedItems();
  if (!left.empty()) slot = left.front();
  else if (!right.empty()) slot = right.front() + 4;
  if (slot >= 0) SwitchTo(slot);
}

void RestartTimer() {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  // The timer is stopped and set again so that the new period counts from now. This also starts it
  // when it was not running.
  KillTimer(w.window, kTnsTimerId);
  SetTimer(w.window, kTnsTimerId, TimeAndSaleTimerPeriod(), nullptr);
}

void CheckFrequency(uint32_t command) {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  // Stored before the timer is restarted, because the period is worked out from it.
  w.frequency = command;
  if (HMenu menu = GetSystemMenu(w.window, false))
    for (uint32_t item : {kTnsHigh, kTnsMedium, kTnsLow})
      CheckMenuItem(menu, item, MF_BYCOMMAND | (item == command ? MF_CHECKED : MF_UNCHECKED));
  RestartTimer();
}

void SetTimeFormat(int format) {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  w.timeFormat = format;
  Trades().SetColumnText(2, format == 0 ? "Time(SS:MM:HH)" : "Time(HH:MM:SS)");
  Trades().SetColumnWidth(2, 54);
  if (HMenu menu = GetSystemMenu(w.window, false)) {
    CheckMenuItem(menu, kTnsSecondsFirst, MF_BYCOMMAND | (format == 0 ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, kTnsHoursFirst, MF_BYCOMMAND | (format == 1 ? MF_CHECKED : MF_UNCHECKED));
  }
  // The time cells are built from the ring when drawn, so a repaint is enough and the rows stay.
  InvalidateRect(Trades().Handle(), nullptr, true);
}

// Colour 0 is the background of the scrip lists and colour 3 that of the trade list; the text
// colours are chosen row by row in HandleNotify.
void ApplyColours() {
  const TimeAndSaleWindowState& w = TimeAndSaleWindow();
  for (ListView list : {Left(), Right()}) {
    list.SetBkColor(w.colours[0]);
    list.SetTextBkColor(w.colours[0]);
    InvalidateRect(list.Handle(), nullptr, true);
  }
  Trades().SetBkColor(w.colours[3]);
  Trades().SetTextBkColor(w.colours[3]);
  InvalidateRect(Trades().Handle(), nullptr, true);
}

// The state owns the font handle: the previous one is deleted here and the last one when the
// window is destroyed. Until a font has been chosen or loaded, the lists keep the dialog's font.
void ApplyFont() {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  if (!w.fontSet) return;
  if (w.fontHandle) DeleteObject(w.fontHandle);
  w.fontHandle = CreateFontIndirect(&w.font);
  for (ListView list : {Left(), Right(), Trades()})
    SendMessage(list.Handle(), WM_SETFONT, reinterpret_cast<WParam>(w.fontHandle), 1);
}

std::string ProfilePath(const char* name) {
  return (std::filesystem::path(TimeAndSaleWindow().profileFolder) / name).string();
}

// The three lists' font saved by the font command; none saved: the dialog's.
void LoadTimeAndSaleFont() {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  if (!ReadTimeAndSaleFont(ProfilePath("TNSFontFile"), w.font)) return;
  w.fontSet = true;
  ApplyFont();
}

// Fills the slots from the file, whose reader returns at most eight codes. Next advances only for
// accepted codes, so the slots stay without gaps: 500100, 999, 500101 with 999 unknown fills slots
// 0 and 1.
void LoadTimeAndSaleScrips() {
  TimeAndSaleStore* store = Store();
  if (!store) return;
  int next = 0;
  for (int32_t code : ReadTimeAndSaleScripFile(ProfilePath("TNSScripFile"))) {
    if (!ScripOfCode(code)) {
      char text[96];
      std::snprintf(text, sizeof text, "Scrip (%ld) absent in Scrip Master", static_cast<long>(code));
      MessageBox(TimeAndSaleWindow().window, text, "Error", MB_OK);
      continue;
    }
    if (FindTimeAndSaleSlot(*store, code) >= 0) continue;  // one slot per scrip
    EmptyTimeAndSaleSlot(store->slots[static_cast<size_t>(next)]);
    store->slots[static_cast<size_t>(next++)].ScripCode = code;
  }
}

void SaveTimeAndSaleScrips() {
  TimeAndSaleStore* store = Store();
  if (!store) return;
  // The two lists together have one row per used slot, so their row count is the number of codes
  // to write.
  const int count = Left().ItemCount() + Right().ItemCount();
  if (!WriteTimeAndSaleScripFile(ProfilePath("TNSScripFile"), *store, count))
    MessageBox(TimeAndSaleWindow().window, "The File was not opened", "Error", MB_OK);
}

// The ticks set here on the seconds-first format and on Medium must agree with the values
// WM_INITDIALOG puts into the state.
void AddSystemMenu(Hwnd dialog) {
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    MessageBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
    return;
  }
  // Failures are collected, so several failed entries lead to one message.
  bool ok = true;
  ok &= AppendMenu(menu, MF_SEPARATOR, 0, "");
  ok &= AppendMenu(menu, MF_STRING, kTnsAbout, "&About Time and Sales");
  ok &= AppendMenu(menu, MF_SEPARATOR, 0, "");
  ok &= AppendMenu(menu, MF_STRING, kTnsInsert, "&Insert");
  ok &= AppendMenu(menu, MF_SEPARATOR, 0, "");
  ok &= AppendMenu(menu, MF_STRING, kTnsDelete, "&Delete");
  ok &= AppendMenu(menu, MF_SEPARATOR, 0, "");
  const HMenu format = CreatePopupMenu();
  ok &= AppendMenu(format, MF_STRING | MF_CHECKED, kTnsSecondsFirst, "(SS:MM:HH)");
  ok &= AppendMenu(format, MF_STRING, kTnsHoursFirst, "(HH:MM:SS)");
  ok &= AppendMenu(menu, MF_POPUP, static_cast<uintptr_t>(format), "&Time Format");
  ok &= AppendMenu(menu, MF_SEPARATOR, 0, "");
  const HMenu frequency = CreatePopupMenu();
  ok &= AppendMenu(frequency, MF_STRING, kTnsHigh, "High");
  ok &= AppendMenu(frequency, MF_STRING | MF_CHECKED, kTnsMedium, "Medium");
  ok &= AppendMenu(frequency, MF_STRING, kTnsLow, "Low");
  ok &= AppendMenu(menu, MF_POPUP, static_cast<uintptr_t>(frequency), "&Frequency");
  if (!ok) MessageBox(dialog, "AppendMenu Failed", "MES", MB_OK);
}

// ---- The scrip picker ----------------------------------------------------------------------

std::string& TypeAhead() { return TimeAndSaleWindow().typeAhead; }

// Returns the first match in master order. The picker adds its items in the same order, so the
// result is also the combo box row.
int FindByPrefix(const std::string& prefix) {
  const auto& master = ScripMaster().scripMaster;
  for (size_t i = 0; i < master.size(); ++i)
    if (std::strncmp(master[i].ScripId, prefix.c_str(), prefix.size()) == 0) return static_cast<int>(i);
  return -1;
}

// Typing several letters within a short time jumps to the first scrip whose id starts with them.
// Messages other than its own timer go on to the previous window procedure.
LResult ScripPickerTypeAheadProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  const auto old = reinterpret_cast<WndProc>(GetProp(hwnd, "TnsOldProc"));
  if (message == WM_CHAR) {
    std::string& buffer = TypeAhead();
    // At 39 characters the buffer is cleared and the key just typed is dropped; the next key
    // starts a new word.
    if (buffer.size() >= 39) {
      buffer.clear();
    } else {
      // The timer is started by the first character and not extended by later ones, so a word has
      // 1.5 seconds from its first key.
      if (buffer.empty()) SetTimer(hwnd, kTypeAheadTimer, 1500, nullptr);
      // Input is turned into upper case and the comparison is exact, so ids match by their
      // upper-case spelling.
      buffer.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(wParam & 0xFF))));
    }
    if (!buffer.empty()) {
      const int found = FindByPrefix(buffer);
      if (found >= 0) ComboBox(hwnd).SetCurSel(found);
    }
  } else if (message == WM_TIMER && wParam == kTypeAheadTimer) {
    KillTimer(hwnd, kTypeAheadTimer);
    TypeAhead().clear();
    return 0;
  }
  return old ? CallWindowProc(old, hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

void DrawScripPickerItem(const DrawItemStruct& item) {
  const auto& master = ScripMaster().scripMaster;
  // An item id of all ones means the combo box has no item to draw. The item data is checked
  // against the master because it is used as its index.
  if (item.itemID != 0xFFFFFFFFu && (item.itemAction & ODA_DRAWENTIRE) && item.itemData < master.size()) {
    const ScripMasterRecord& r = master[item.itemData];
    Rect rect = item.rcItem;
    SetBkColor(item.hDC, RGB(255, 255, 255));
    SetTextColor(item.hDC, RGB(0, 0, 0));
    FillRect(item.hDC, &rect, static_cast<HBrush>(GetStockObject(WHITE_BRUSH)));
    DrawText(item.hDC, Text(r.DisplayName, sizeof r.DisplayName), &rect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // Selection and focus are drawn last, over the text and background painted above.
  DrawSelectionInColour(item, 0, RGB(0, 0, 255));
  DrawFocusInColour(item, 0, RGB(255, 255, 255));
}

intptr_t TimeAndSaleScripPickerProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      Point origin{0, 0};
      ClientToScreen(TimeAndSaleWindow().window, &origin);
      // The position is taken from the client area of the Time & Sale window: 29 pixels to the
      // right of its corner and 29 above it.
      MoveWindow(dialog, origin.x + 29, origin.y - 29, 202, 23, false);
      const Hwnd combo = GetDlgItem(dialog, kPickerCombo);
      ComboBox list(combo);
      const auto& master = ScripMaster().scripMaster;
      // The item data is the master index, which is what the dialog returns and what drawing uses.
      for (size_t i = 0; i < master.size(); ++i) list.AddData(i);
      list.SetCurSel(0);
      // The previous procedure is kept as a window property, where the type-ahead procedure looks
      // it up on each message.
      SetProp(combo, "TnsOldProc", reinterpret_cast<uintptr_t>(SubclassWindow(combo, ScripPickerTypeAheadProc)));
      return 1;
    }
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 20;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawScripPickerItem(*item);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ComboBox list(GetDlgItem(dialog, kPickerCombo));
        const int selected = list.CurSel();
        // Cleared on both ways out, so letters typed here don't become part of a search in the
        // next picker.
        TypeAhead().clear();
        // The result is a master index or -1; an empty list and a cancelled dialog look the same
        // to InsertScrip.
        EndDialog(dialog, selected >= 0 ? static_cast<intptr_t>(list.ItemData(selected)) : -1);
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        TypeAhead().clear();
        EndDialog(dialog, -1);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

intptr_t AboutProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The position is restored here and saved when the dialog is cancelled, both under the name
      // TNSINFO.
      RestoreWindowPosition("TNSINFO", dialog);
      SetDlgItemText(dialog, 9032, kAboutText);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        SaveWindowPosition("TNSINFO", dialog);
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// ---- Adding and deleting ---------------------------------------------------------------------

void InsertScrip() {
  TimeAndSaleStore* store = Store();
  const Hwnd window = TimeAndSaleWindow().window;
  if (!store) return;
  // The limit is checked before the picker opens, so the user isn't asked for a scrip that can't
  // be added.
  if (Left().ItemCount() + Right().ItemCount() >= kTimeAndSaleWatched) {
    MessageBox(window, "Max. 8 Scrips allowed", "Warning", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const intptr_t chosen = DialogBox(TNSSCRIPCOMBO, window, TimeAndSaleScripPickerProc);
  const auto& master = ScripMaster().scripMaster;
  // Covers a cancelled picker and an index that no longer fits the master.
  if (chosen < 0 || static_cast<size_t>(chosen) >= master.size()) return;
  const int32_t code = master[static_cast<size_t>(chosen)].ScripCode;
  if (FindTimeAndSaleSlot(*store, code) >= 0) {
    MessageBox(window, "Scrip is already present", "INFO", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const int slot = AddTimeAndSaleScrip(*store, code);
  if (slot < 0) return;
  // The left list is filled first. The new slot is always the one after the last used, so once the
  // right list has a row, or the left has four, the new row belongs on the right.
  const bool toLeft = Right().ItemCount() == 0 && Left().ItemCount() < 4;
  ListView target = toLeft ? Left() : Right();
  ListView other = toLeft ? Right() : Left();
  const int row = target.ItemCount();
  target.InsertCallbackItem(row, slot, I_IMAGENONE);
  // At most one of the scrip lists should have a selection, because ReadSelections prefers the
  // left one.
  other.Select(-1, false);
  SelectRow(target, row);
  SetFocus(target.Handle());
  // Focus is 0 for the left list, 1 for the right one and 65535 for the trade list.
  TimeAndSaleWindow().focus = toLeft ? 0 : 1;
  TimeAndSaleCurrentSlot() = slot;
  FillTimeAndSaleTradeList();
}

void DeleteScrip() {
  TimeAndSaleStore* store = Store();
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  // The command does nothing while the trade list has the focus, as the row selected there is a
  // trade and not a scrip.
  if (!store || GetFocus() == Trades().Handle()) return;
  if (Left().ItemCount() + Right().ItemCount() == 0) {
    MessageBox(w.window, "No scrip to Delete", "INFO", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::vector<int> right = Right().SelectedItems();
  const std::vector<int> left = Left().SelectedItems();
  if (right.empty() && left.empty()) {
    MessageBox(w.window, "No Scrip selected to delete", "Error", MB_OK | MB_ICONERROR);
    return;
  }
  // The second button, No, is the default, so pressing Enter does not delete.
  if (MessageBox(w.window, "Do you want to Delete this scrip ?", "Info",
                 MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
    return;
  const bool fromRight = !right.empty();
  const int row = fromRight ? right.front() : left.front();
  // Right rows start at slot 4, so right row 1 deletes slot 5.
  DeleteTimeAndSaleSlot(*store, fromRight ? row + 4 : row);
  // Both lists are built again since the slot numbers have shifted. With six scrips, deleting left
  // row 2 moves the first right row to the end of the left list.
  RebuildScripLists();
  int slot = -1;
  if (!fromRight) {
    // The row above becomes current; for row 0 it is the scrip that moved up into row 0.
    const int select = row > 0 ? row - 1 : 0;
    if (Left().ItemCount() > 0) {
      SelectRow(Left(), select);
      slot = select;
    }
    SetFocus(Left().Handle());
    w.focus = 0;
  } else if (row > 0) {
    SelectRow(Right(), row - 1);
    slot = row - 1 + 4;
    SetFocus(Right().Handle());
    w.focus = 1;
  } else {
    // The first right row has no row above it in its own list, so the last left row is taken, row
    // 3 when four are there.
    const int last = Left().ItemCount() - 1;
    SelectRow(Left(), last);
    slot = last;
    SetFocus(Left().Handle());
    w.focus = 0;
  }
  // Set directly and not through SwitchTo, which ignores an unchanged number. After deleting row 0
  // the slot is 0 again but holds another scrip, so the trades must be refilled.
  TimeAndSaleCurrentSlot() = slot;
  if (slot < 0) Trades().DeleteAllItems();
  else FillTimeAndSaleTradeList();
}

// ---- Keys of the three lists -------------------------------------------------------------------

LResult TimeAndSaleListKeyProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // The property holds the procedure this one replaced; WM_INITDIALOG stores it for each of the
  // three lists.
  const auto old = reinterpret_cast<WndProc>(GetProp(hwnd, "TnsOldProc"));
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  const int id = GetDlgCtrlID(hwnd);
  if (message == WM_KEYDOWN) {
    switch (wParam) {
      case VK_INSERT: InsertScrip(); return 0;
      // In the trade list the key is swallowed without deleting anything.
      case VK_DELETE: if (id != kTnsTradeList) DeleteScrip(); return 0;
      case VK_TAB:
        if (id != kTnsTradeList) {
          SetFocus(Trades().Handle());
          if (Trades().ItemCount() > 0) SelectRow(Trades(), 0);
          w.focus = 65535;
        } else {
          // From the trade list, Tab goes back to whichever scrip list has the selection, and to
          // the left one when neither has.
          const bool rightSelected = !Right().SelectedItems().empty();
          SetFocus(rightSelected ? Right().Handle() : Left().Handle());
          w.focus = rightSelected ? 1 : 0;
        }
        return 0;
      case VK_RIGHT:
        if (id == kTnsLeftList && Right().ItemCount() > 0) {
          const std::vector<int> sel = Left().SelectedItems();
          // The same row is kept as far as the other list reaches: from left row 3 with two right
          // rows it lands on row 1.
          const int row = sel.empty() ? 0 : std::min(sel.front(), Right().ItemCount() - 1);
          Left().Select(-1, false);
          SelectRow(Right(), row);
          SetFocus(Right().Handle());
          w.focus = 1;
          // With the left selection cleared, this reads the new right row and switches to its
          // slot.
          ReadSelections();
          return 0;
        }
        break;
      case VK_LEFT:
        if (id == kTnsRightList && Left().ItemCount() > 0) {
          const std::vector<int> sel = Right().SelectedItems();
          const int row = sel.empty() ? 0 : std::min(sel.front(), Left().ItemCount() - 1);
          Right().Select(-1, false);
          SelectRow(Left(), row);
          SetFocus(Left().Handle());
          w.focus = 0;
          ReadSelections();
          return 0;
        }
        break;
      default:
        break;
    }
  }
  const LResult result = old ? CallWindowProc(old, hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
  // The selection is read after the list has handled the key. The window check comes first because
  // the message may have ended the dialog.
  if (message == WM_KEYUP && IsWindow(w.window)) ReadSelections();
  return result;
}

// Answers the lists' requests for text and colours and follows clicks. The return value is the
// notification's result, which the dialog procedure hands on.
LResult HandleNotify(const NmHdr& header, LParam lParam) {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  const int id = static_cast<int>(header.idFrom);
  TimeAndSaleStore* store = Store();
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    // Requests that don't ask for text, or give no room for it, are left unanswered.
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return 0;
    std::string text;
    if (id == kTnsTradeList) {
      const int32_t slot = TimeAndSaleCurrentSlot();
      if (store && slot >= 0 && slot < kTimeAndSaleWatched) {
        // A scrip missing from the master gives an index that TimeAndSaleCellText rejects, so its
        // cells stay empty.
        const int32_t index = FindScripByCode(store->slots[static_cast<size_t>(slot)].ScripCode);
        text = TimeAndSaleCellText(index, static_cast<int>(info->item.lParam), info->item.iSubItem);
      }
    } else if (store) {
      // The same item data means something else here: a slot number for the scrip lists, a ring
      // index for the trade list.
      const auto slot = static_cast<size_t>(info->item.lParam);
      if (slot < kTimeAndSaleWatched)
        if (const ScripMasterRecord* r = ScripOfCode(store->slots[slot].ScripCode))
          text = Text(r->DisplayName, sizeof r->DisplayName);
    }
    // The copy is cut to the list's buffer. An empty text is written as well, so that no earlier
    // content is shown.
    std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%s", text.c_str());
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW) {
    auto* draw = reinterpret_cast<NmLvCustomDraw*>(lParam);
    // This reply makes the list send the per-row stage handled below; without it the rows keep
    // their default colours.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || !store) return CDRF_DODEFAULT;
    if (id == kTnsTradeList) {
      const int32_t slot = TimeAndSaleCurrentSlot();
      const auto ring = static_cast<size_t>(draw->nmcd.lItemlParam);
      // Text that gets no price colour is white on a black background and black on any other.
      draw->clrText = w.colours[3] == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
      if (slot >= 0 && slot < kTimeAndSaleWatched && ring < kTimeAndSaleRing) {
        const TimeAndSaleTrade& t = store->slots[static_cast<size_t>(slot)].Trades[ring];
        // The trade is compared with the one before it: 4495 to 4500 gives colour 4, a fall colour
        // 5. An unchanged or missing rate keeps the plain colour.
        if (t.PreviousRate != t.Rate && t.PreviousRate != -1 && t.Rate != -1)
          draw->clrText = t.PreviousRate < t.Rate ? w.colours[4] : w.colours[5];
      }
      draw->clrTextBk = w.colours[3];
    } else {
      const auto slot = static_cast<size_t>(draw->nmcd.lItemlParam);
      draw->clrText = w.colours[0] == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
      int32_t index = -1;
      // Scrip rows are coloured by price only in session state 3, and stay plain when no state
      // callback is set.
      if (slot < kTimeAndSaleWatched && ScripOfCode(store->slots[slot].ScripCode, &index) && w.sessionState &&
          w.sessionState() == 3) {
        const auto touchline = MarketDataTables().Touchline();
        const auto detail = MarketDataTables().ScripDetail();
        if (static_cast<size_t>(index) < touchline.size() && static_cast<size_t>(index) < detail.size()) {
          const TouchlineRecord& tl = touchline[static_cast<size_t>(index)];
          // The close, the last price and the trade count must all be above 0 for a comparison. A
          // price equal to the close counts as up.
          if (tl.Close > 0 && tl.LastTradedPrice > 0 && detail[static_cast<size_t>(index)].NumberOfTrades > 0)
            draw->clrText = tl.LastTradedPrice >= tl.Close ? w.colours[1] : w.colours[2];
        }
      }
      draw->clrTextBk = w.colours[0];
    }
    return CDRF_DODEFAULT;
  }
  if (header.code == NM_CLICK) {
    if (id == kTnsTradeList) {
      w.focus = 65535;
    } else {
      ListView clicked(header.hwndFrom);
      ListView other = id == kTnsLeftList ? Right() : Left();
      // The other list loses its selection first, so the clicked row is the one a later read
      // finds.
      other.Select(-1, false);
      const std::vector<int> sel = clicked.SelectedItems();
      w.focus = id == kTnsLeftList ? 0 : 1;
      // A click on an empty part of the list leaves no selection, and the current slot stays.
      if (!sel.empty()) SwitchTo(sel.front() + (id == kTnsRightList ? 4 : 0));
    }
  }
  return 0;
}

// Closing hides the window and leaves the store alone, so trades go on being captured. Saving and
// freeing happen when the window is destroyed.
void Close(Hwnd dialog) {
  // The focus goes to the next visible window in the stacking order before this one is hidden, so
  // that it doesn't stay on a hidden window.
  for (Hwnd next = GetWindow(dialog, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
    if (IsWindowVisible(next)) {
      SetFocus(next);
      break;
    }
  ShowWindow(dialog, SW_HIDE);
  KillTimer(dialog, kTnsTimerId);
  if (TimeAndSaleWindow().uncheckToolbar) TimeAndSaleWindow().uncheckToolbar();
}

}  // namespace

TimeAndSaleWindowState& TimeAndSaleWindow() {
  static TimeAndSaleWindowState state;
  return state;
}

uint32_t TimeAndSaleTimerPeriod() {
  const uint32_t f = TimeAndSaleWindow().frequency;
  // Any value other than the high and low commands, including a state not yet set up, gives 500
  // milliseconds.
  return f == kTnsHigh ? 250 : f == kTnsLow ? 1000 : 500;
}

// The trade is taken from the current slot; the scrip index just decides the price format. A slot,
// ring or master index out of range gives an empty text.
std::string TimeAndSaleCellText(int32_t scripIndex, int ringIndex, int column) {
  TimeAndSaleStore* store = Store();
  const int32_t slot = TimeAndSaleCurrentSlot();
  const auto& master = ScripMaster().scripMaster;
  if (!store || slot < 0 || slot >= kTimeAndSaleWatched || ringIndex < 0 || ringIndex >= kTimeAndSaleRing ||
      scripIndex < 0 || static_cast<size_t>(scripIndex) >= master.size())
    return {};
  const TimeAndSaleTrade& t = store->slots[static_cast<size_t>(slot)].Trades[static_cast<size_t>(ringIndex)];
  char text[64] = {};
  switch (column) {
    case 0:
      if (t.Rate == -1) return {};
      // Segment X prices have four implied decimals and the others two: 825000 becomes 82.5000,
      // 4503 becomes 45.03.
      if (master[static_cast<size_t>(scripIndex)].Segment == 'X') std::snprintf(text, sizeof text, "%7.4f", t.Rate / 10000.0);
      else std::snprintf(text, sizeof text, "%7.2f", t.Rate / 100.0);
      return text;
    case 1:
      if (t.Quantity == -1) return {};
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(t.Quantity));
      return text;
    case 2: {
      const std::string h = Text(t.Hour, 3), m = Text(t.Minute, 3), s = Text(t.Second, 3);
      // The time fields of an entry never written are empty strings, and such a row shows no time
      // at all.
      if (h.empty() || m.empty() || s.empty()) return {};
      if (TimeAndSaleWindow().timeFormat == 0) std::snprintf(text, sizeof text, "%2s:%2s:%2s", s.c_str(), m.c_str(), h.c_str());
      else std::snprintf(text, sizeof text, "%2s:%2s:%2s", h.c_str(), m.c_str(), s.c_str());
      return text;
    }
    default:
      return {};
  }
}

void FillTimeAndSaleTradeList() {
  TimeAndSaleStore* store = Store();
  const int32_t current = TimeAndSaleCurrentSlot();
  if (!store || current < 0 || current >= kTimeAndSaleWatched) return;
  TimeAndSaleSlot& slot = store->slots[static_cast<size_t>(current)];
  bool known = false;
  const bool spread = SlotSpread(slot, &known);
  // Without a master record the spread flag is unknown and the ring can't be walked correctly, so
  // the list stays unchanged.
  if (!known) return;
  // No trade was captured yet, so the rows of the scrip shown before are removed and nothing is
  // added.
  if (slot.LastTrade == -1) {
    Trades().DeleteAllItems();
    return;
  }
  SetRedraw(Trades().Handle(), false);
  Trades().DeleteAllItems();
  InsertTradeRows(WalkTimeAndSaleRing(slot, spread));
  SetRedraw(Trades().Handle(), true);
  // The walk already took in the trades counted so far; leaving the count would make the next
  // refresh insert them twice.
  slot.NewTrades = 0;
}

// Called by the timer. It adds just the trades counted in NewTrades, so a refresh without new
// trades leaves the list and its selection alone.
void AppendNewTimeAndSaleTrades() {
  TimeAndSaleStore* store = Store();
  const int32_t current = TimeAndSaleCurrentSlot();
  if (current < 0 || !store) {
    // After the last scrip is gone or the store is freed, leftover rows would point to entries
    // that can't be read.
    if (Trades().ItemCount() > 0) Trades().DeleteAllItems();
    return;
  }
  if (current >= kTimeAndSaleWatched) return;
  TimeAndSaleSlot& slot = store->slots[static_cast<size_t>(current)];
  bool known = false;
  const bool spread = SlotSpread(slot, &known);
  if (!known || slot.LastTrade == -1 || slot.NewTrades == 0) return;
  // From 100 new trades on, no ring entry is older than the last refresh, so all rows are
  // replaced.
  if (slot.NewTrades >= kTimeAndSaleRing) {
    FillTimeAndSaleTradeList();
    return;
  }
  SetRedraw(Trades().Handle(), false);
  // The walk stops after the new trades, which are put on top. Five new ones make a full list 105
  // rows long, and the loop below removes the five at the bottom, whose ring entries were reused.
  InsertTradeRows(WalkTimeAndSaleRing(slot, spread, slot.NewTrades));
  while (Trades().ItemCount() > kTimeAndSaleRing) Trades().DeleteItem(Trades().ItemCount() - 1);
  SetRedraw(Trades().Handle(), true);
  slot.NewTrades = 0;
}

bool ReadTimeAndSaleFont(const std::string& path, LogFont& font) {
  std::ifstream in(path, std::ios::binary);
  // The file is read into a separate record, so a missing or short file leaves the caller's font
  // unchanged.
  LogFont record;
  if (!in || !in.read(reinterpret_cast<char*>(&record), sizeof record)) return false;
  // A face name from the file always ends inside its 32 bytes.
  record.lfFaceName[sizeof record.lfFaceName - 1] = '\0';
  font = record;
  return true;
}

Hwnd CreateTimeAndSaleWindow(Hwnd mainWindow) {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  w.mainWindow = mainWindow;
  // WM_INITDIALOG runs inside this call and stores the handle itself, since the list helpers need
  // it before the call returns.
  w.window = CreateDialog(TNSALES, mainWindow, TimeAndSaleDlgProc);
  return w.window;
}

// Connects the dialog's messages to the functions above. Commands from the system menu arrive as
// WM_SYSCOMMAND, and those not known here are left to the default handling by returning 0.
intptr_t TimeAndSaleDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  switch (message) {
    case WM_INITDIALOG: {
      // This has to come first: the helpers for the three lists find their controls through this
      // handle.
      w.window = dialog;
      w.focus = 65535;
      w.timeFormat = 0;
      const uint32_t extended = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES;
      for (int id : {kTnsLeftList, kTnsRightList, kTnsTradeList}) {
        ListView list(GetDlgItem(dialog, id));
        list.SetExtendedStyle(extended, extended);
        // The list's own procedure is kept as a property, because the key procedure passes on the
        // keys it doesn't handle.
        SetProp(list.Handle(), "TnsOldProc", reinterpret_cast<uintptr_t>(SubclassWindow(list.Handle(), TimeAndSaleListKeyProc)));
      }
      // One column as wide as the list inside its vertical scroll bar.
      for (ListView list : {Left(), Right()})
        list.InsertColumn(0, "", ClientRect(list.Handle()).Width() - GetSystemMetrics(SM_CXVSCROLL) - 4);
      Trades().InsertColumn(0, "LTP", 70, LVCFMT_RIGHT);
      Trades().InsertColumn(1, "LTQ", 49, LVCFMT_RIGHT);
      Trades().InsertColumn(2, "Time(SS:MM:HH)", 50, LVCFMT_LEFT);
      w.frequency = kTnsMedium;
      SetTimer(dialog, kTnsTimerId, 500, nullptr);
      RestoreWindowPosition("TNSALES", dialog);
      // The slots are loaded before the rows are built from them, and the first row can be
      // selected only after that.
      LoadTimeAndSaleScrips();
      RebuildScripLists();
      // The slot number is reset first, so with no scrips to show it stays at -1 and the timer
      // keeps the trade list empty.
      TimeAndSaleCurrentSlot() = -1;
      if (Left().ItemCount() > 0) {
        SelectRow(Left(), 0);
        TimeAndSaleCurrentSlot() = 0;
        FillTimeAndSaleTradeList();
      }
      LoadTimeAndSaleFont();
      AddSystemMenu(dialog);
      ApplyColours();
      return 1;
    }
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's own return value says only whether the message was handled; the
        // notification's result has to be stored in this window field.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_TIMER:
      if (wParam == kTnsTimerId) {
        AppendNewTimeAndSaleTrades();
        // The scrip rows are coloured by the latest price, so they are repainted on each tick even
        // without a new trade.
        InvalidateRect(Left().Handle(), nullptr, false);
        InvalidateRect(Right().Handle(), nullptr, false);
      }
      return 1;
    case WM_SIZE: {
      const Rect client = ClientRect(dialog);
      const Hwnd trades = Trades().Handle();
      Rect r = WindowRect(trades);
      Point topLeft{r.left, r.top};
      ScreenToClient(dialog, &topLeft);
      // The list keeps its top left corner and takes the full width. The 79 pixels leave room for
      // the scrip lists: a client height of 300 gives it 221.
      MoveWindow(trades, topLeft.x, topLeft.y, client.Width(), client.Height() - 79, true);
      return 0;
    }
    case WM_SYSCOMMAND: {
      const uint32_t command = static_cast<uint32_t>(wParam & 0xFFFF);
      switch (command) {
        case kTnsHigh: case kTnsMedium: case kTnsLow: CheckFrequency(command); return 1;
        case kTnsSecondsFirst: SetTimeFormat(0); return 1;
        case kTnsHoursFirst: SetTimeFormat(1); return 1;
        case kTnsAbout: DialogBox(TNSINFO, dialog, AboutProc); return 1;
        case kTnsInsert: InsertScrip(); return 1;
        case kTnsDelete: DeleteScrip(); return 1;
        case kTnsFont: {
          ChooseFontInfo info;
          info.hwndOwner = dialog;
          // The dialog works on a copy, so cancelling it leaves the stored font as it was.
          LogFont chosen = w.font;
          info.lpLogFont = &chosen;
          info.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
          if (ChooseFont(&info)) {
            chosen.lfFaceName[sizeof chosen.lfFaceName - 1] = '\0';
            w.font = chosen;
            w.fontSet = true;
            ApplyFont();
            FILE* file = std::fopen(ProfilePath("TNSFontFile").c_str(), "w+b");
            if (!file) MessageBox(dialog, "The Font file was not opened", "Error", MB_OK);
            else {
              // The structure is written as it lies in memory, and ReadTimeAndSaleFont expects
              // exactly this size when the window is opened again.
              std::fwrite(&w.font, sizeof w.font, 1, file);
              std::fclose(file);
            }
          }
          return 1;
        }
        default:
          // Windows uses the low four bits of a system command internally, so they are masked off
          // before the comparison.
          if ((wParam & 0xFFF0) == SC_CLOSE) {
            Close(dialog);
            return 1;
          }
          return 0;
      }
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kCloseCommand) {
        Close(dialog);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      Close(dialog);
      return 1;
    case ipc::AM_SHOW_HIDE:
      ShowWindow(dialog, SW_SHOW);
      // Closing stopped the timer, so it is started again here. Trades captured for the current
      // slot while hidden are in NewTrades and appear with the next tick.
      RestartTimer();
      BringWindowToTop(dialog);
      return 1;
    case kTnsColoursChanged:
      // The callback, when set, runs first so that the lists are painted with what it loaded.
      if (w.loadColours) w.loadColours();
      ApplyColours();
      return 1;
    case WM_DESTROY:
      KillTimer(dialog, kTnsTimerId);
      // Saving reads both the store and the row counts of the lists, so it has to run before the
      // store is freed and while the lists still exist.
      SaveTimeAndSaleScrips();
      SaveWindowPosition("TNSALES", dialog);
      FreeTimeAndSaleData();
      if (w.fontHandle) DeleteObject(w.fontHandle);
      w.fontHandle = 0;
      if (w.window == dialog) w.window = 0;
      return 0;
    default:
      return 0;
  }
}
