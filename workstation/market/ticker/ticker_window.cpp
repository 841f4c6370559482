/*
 * Shows the stored ticker lines in an owner-drawn combo box and rotates through them on a timer.
 * The list items carry just an entry index, so drawing, sorting and text requests all go back to
 * the store held in the shared TickerState. AddTickerMessage puts a line into the store and then
 * Apply brings the list into step; TickerTimerProc selects the next position and counts the
 * showing. The store works without a window: lines that arrive earlier are kept and loaded when
 * the dialog is created.
 */
#include "workstation/market/ticker/ticker_window.h"

#include <cstdio>
#include <cstring>

#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/ticker/ticker_messages.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

// The combo box is owner-drawn and has no CBS_HASSTRINGS, so it stores the item data alone.
// CBS_SORT then makes it ask the dialog for the order through WM_COMPAREITEM.
const DialogTemplate TICKERWIN{
    "TICKERWIN", "Ticker", WS_CHILD | WS_VISIBLE | DS_SETFONT, DlgRect{0, 0, 240, 14}, DialogFont{"Times New Roman", 10},
    {dlg::Control("", kTickerListId, WC_COMBOBOX,
                  CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | WS_VSCROLL | WS_TABSTOP, {0, 0, 240, 120})}};

namespace {

TickerState& State() {
  static TickerState state;
  return state;
}

// Gives 0 while no strip exists; Apply and TickerTimerProc rely on this to work on the store
// alone.
Hwnd List() { return Ticker().window ? GetDlgItem(Ticker().window, kTickerListId) : 0; }

// Item numbers shift with each insertion and deletion, so the item is searched for by its entry
// index and not remembered.
int ItemOfEntry(int entry) {
  ComboBox list(List());
  for (int i = 0, n = list.Count(); i < n; ++i)
    if (static_cast<int>(list.ItemData(i)) == entry) return i;
  return -1;
}

// The items of the entries a change touched are removed and, for entries
// still in use, added again in their sorted place (an eviction that moved a
// line keeps both slots in use).
void Apply(const TickerChange& change) {
  const Hwnd list = List();
  if (!list) return;
  const int touched[] = {change.removed, change.added};
  // Deletion runs over both slots before anything is added. When removed and added are the same
  // slot, the second round of each loop finds nothing left to do.
  for (int entry : touched) {
    if (entry < 0) continue;
    const int item = ItemOfEntry(entry);
    if (item >= 0) SendMessage(list, CB_DELETESTRING, static_cast<WParam>(item), 0);
  }
  for (int entry : touched) {
    // Skips a slot that already has its item, which prevents a duplicate when both numbers are
    // equal, and a slot that the store no longer uses.
    if (entry < 0 || ItemOfEntry(entry) >= 0 || TickerPositionOfEntry(Ticker().store, entry) < 0) continue;
    ComboBox(list).AddData(static_cast<uintptr_t>(entry));
  }
  // The item is looked up after the insertions, because the sorted insert decides its place.
  if (change.select) ComboBox(list).SetCurSel(ItemOfEntry(change.added));
}

// Asks the original window procedure directly, so the request does not pass through TickerListProc
// again. A negative item, a missing procedure or an index outside the store gives null.
const TickerEntry* EntryOfItem(Hwnd list, WParam item) {
  if (static_cast<intptr_t>(item) < 0) return nullptr;
  const auto old = reinterpret_cast<WndProc>(GetProp(list, "TickerOldProc"));
  if (!old) return nullptr;
  const LResult data = CallWindowProc(old, list, CB_GETITEMDATA, item, 0);
  if (data < 0 || data >= kTickerEntries) return nullptr;
  return &Ticker().store.entries[static_cast<size_t>(data)];
}

// The items keep no text; asked for one (a renderer shows the list itself),
// the list answers with the entry's line.
LResult TickerListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const auto old = reinterpret_cast<WndProc>(GetProp(list, "TickerOldProc"));
  if (message == CB_GETLBTEXTLEN || message == CB_GETLBTEXT) {
    const TickerEntry* e = EntryOfItem(list, wParam);
    // CB_ERR tells the caller that there is no such item, as distinct from a length of 0 for an
    // empty line.
    if (!e) return CB_ERR;
    const size_t n = strnlen(e->Text, sizeof e->Text);
    if (message == CB_GETLBTEXT && lParam) {
      // The caller's buffer needs room for the reported length plus the NUL, at most 100 bytes
      // given the size of an entry's text.
      std::memcpy(reinterpret_cast<char*>(lParam), e->Text, n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
    }
    return static_cast<LResult>(n);
  }
  return old ? CallWindowProc(old, list, message, wParam, lParam) : DefWindowProc(list, message, wParam, lParam);
}

void DrawTickerItem(const DrawItemStruct& item) {
  const ColorRef frame = GetSysColor(COLOR_WINDOW);
  // An item number of -1 means that the control has no item to draw, so just the focus frame is
  // handled.
  if (item.itemID == 0xFFFFFFFFu) {
    DrawFocusInColour(item, -2, frame);
    return;
  }
  // Changes of selection or focus alone skip the text and redraw the frames below.
  if (item.itemAction & ODA_DRAWENTIRE) {
    const int entry = static_cast<int>(item.itemData);
    if (entry >= 0 && entry < kTickerEntries) {
      const TickerEntry& e = Ticker().store.entries[entry];
      std::string text(e.Text, strnlen(e.Text, sizeof e.Text));
      PadString(text, ' ', 199);
      Rect r = item.rcItem;
      r.left += 2; r.top += 2; r.right -= 2; r.bottom -= 2;
      // One drawing in the final colours: the line shows at once, with no
      // pause of the main thread in between.
      SetBkMode(item.hDC, OPAQUE);
      SetBkColor(item.hDC, RGB(0, 0, 0));
      SetTextColor(item.hDC, e.Type == kTickerNewsType ? RGB(0, 255, 0) : RGB(255, 255, 0));
      FillRect(item.hDC, &r, static_cast<HBrush>(GetStockObject(BLACK_BRUSH)));
      // DT_NOPREFIX keeps an ampersand in a line visible instead of turning it into an underline.
      DrawText(item.hDC, text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  DrawSelectionInColour(item, -2, frame);
  DrawFocusInColour(item, -2, frame);
}

}  // namespace

TickerState& Ticker() { return State(); }

// Drops the window handles along with the lines but does not destroy a window. After this List()
// gives 0 until a dialog is created again.
void ResetTicker() {
  State() = TickerState{};
  InitTickerStore(State().store);
}

Hwnd CreateTickerWindow(Hwnd mainWindow) {
  TickerState& s = Ticker();
  // The dialog loads its list from the store during creation, so the welcome lines must be there
  // before CreateDialog is called.
  if (s.store.entryCount == 0) InitTickerStore(s.store);
  s.mainWindow = mainWindow;
  const Hwnd dialog = CreateDialog(TICKERWIN, mainWindow, TickerDlgProc);
  if (!dialog) return 0;
  // Left edge on the main window's left edge, bottom edge on its bottom edge,
  // both from its outer rectangle in its client coordinates.
  const Rect outer = WindowRect(mainWindow);
  const Rect own = WindowRect(dialog);
  Point bottomLeft{outer.left, outer.bottom};
  ScreenToClient(mainWindow, &bottomLeft);
  // The converted corner is the strip's bottom, so its height is taken off to get the top: a
  // bottom of 608 and a height of 24 put the top at 584.
  MoveWindow(dialog, bottomLeft.x, bottomLeft.y - own.Height(), own.Width(), own.Height(), true);
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

// Handles messages from both the dialog and its combo box. The results of WM_COMPAREITEM and
// WM_CTLCOLOREDIT are returned directly, as the dialog manager passes these through.
intptr_t TickerDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  TickerState& s = Ticker();
  switch (message) {
    case WM_INITDIALOG: {
      // Set before anything else, because List() and through it Apply depend on this handle.
      s.window = dialog;
      if (s.store.entryCount == 0) InitTickerStore(s.store);
      const Hwnd combo = GetDlgItem(dialog, kTickerListId);
      // The old procedure is kept as a property of the control itself, where TickerListProc and
      // EntryOfItem look it up. It has to be in place before items are read through them.
      SetProp(combo, "TickerOldProc", reinterpret_cast<uintptr_t>(SubclassWindow(combo, TickerListProc)));
      ComboBox list(combo);
      for (int position = 0;; ++position) {
        const int entry = TickerEntryAtPosition(s.store, position);
        // Positions are dense, so the first -1 marks the end of the used entries.
        if (entry < 0) break;
        list.AddData(static_cast<uintptr_t>(entry));
      }
      list.SetCurSel(0);
      return 1;
    }
    case WM_MEASUREITEM: {
      // An owner-drawn combo box of fixed height asks for this before WM_INITDIALOG, so the answer
      // must not depend on state set there.
      auto* measure = reinterpret_cast<MeasureItemStruct*>(lParam);
      if (measure) measure->itemHeight = kTickerItemHeight;
      return 1;
    }
    case WM_COMPAREITEM: {
      const auto* compare = reinterpret_cast<const CompareItemStruct*>(lParam);
      if (!compare) return 0;
      const auto a = static_cast<intptr_t>(compare->itemData1), b = static_cast<intptr_t>(compare->itemData2);
      // Compares entry indexes, which makes the list order equal to the order of
      // TickerEntryAtPosition. The timer depends on that when it uses one position for either.
      return a < b ? -1 : a > b ? 1 : 0;
    }
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam); item && item->CtlID == kTickerListId) {
        DrawTickerItem(*item);
        return 1;
      }
      return 0;
    case WM_CTLCOLOREDIT: {
      // The strip's line: yellow on black, green for the exchange's news.
      const Hwnd list = GetDlgItem(dialog, kTickerListId);
      const LResult current = list ? SendMessage(list, CB_GETCURSEL, 0, 0) : CB_ERR;
      // With nothing selected there is no entry, and the colour falls back to that of an ordinary
      // line.
      const TickerEntry* e = list && current >= 0 ? EntryOfItem(list, static_cast<WParam>(current)) : nullptr;
      SetTextColor(reinterpret_cast<Hdc>(wParam), e && e->Type == kTickerNewsType ? RGB(0, 255, 0) : RGB(255, 255, 0));
      SetBkColor(reinterpret_cast<Hdc>(wParam), RGB(0, 0, 0));
      return static_cast<intptr_t>(GetStockObject(BLACK_BRUSH));
    }
    case WM_DESTROY:
      // Clears the handle just when it is this dialog's, so the end of an older strip cannot
      // disconnect a newer one. The store is left alone and fills the next strip.
      if (s.window == dialog) s.window = 0;
      return 0;
    default:
      (void)wParam;
      return 0;
  }
}

// lParam becomes the entry's Type, so 114 sends the line to the news region. The result is 1 even
// for a null block.
LResult AddTickerMessage(WParam wParam, LParam lParam) {
  const auto* sent = reinterpret_cast<const TickerMessageBlock*>(wParam);
  if (!sent) return 1;
  TickerMessageBlock block;
  // Works on a copy, since the sender's block is normally the shared one in TickerState. The NUL
  // forced into the last byte bounds the text even if the sender filled the whole field.
  std::memcpy(&block, sent, sizeof block);
  block.Text[sizeof block.Text - 1] = '\0';
  TickerState& s = Ticker();
  if (s.store.entryCount == 0) InitTickerStore(s.store);
  const TickerChange change = AddTickerEntry(s.store, block.Kind, block.Key,
                                             std::string_view(block.Text, strnlen(block.Text, sizeof block.Text)),
                                             static_cast<uint32_t>(lParam));
  Apply(change);
  return 1;
}

// One tick shows one line. showIndex is a list position, not an entry index, so the rotation
// passes over the free gap in the middle of the store.
void TickerTimerProc(Hwnd, uint32_t, uintptr_t, uint32_t) {
  TickerState& s = Ticker();
  if (s.store.entryCount == 0) return;
  if (s.store.showIndex >= s.store.entryCount) s.store.showIndex = 0;
  const Hwnd list = List();
  if (list) ComboBox(list).SetCurSel(s.store.showIndex);
  // Without a list the store supplies the entry for the same position, so lines are counted as
  // shown and beep with no strip on screen.
  const int entry = list ? static_cast<int>(ComboBox(list).ItemData(s.store.showIndex))
                         : TickerEntryAtPosition(s.store, s.store.showIndex);
  if (entry >= 0 && entry < kTickerEntries) {
    TickerEntry& e = s.store.entries[entry];
    // Beeps at the first showing of a message. This test must come before the increment, which
    // also feeds the choice of the line to evict.
    if (entry >= kTickerFirstMessage && e.Shown == 0) MessageBeep(0xFFFFFFFFu);
    ++e.Shown;
  }
  // With 3 lines, position 2 is followed by 0, so the welcome lines come round again.
  if (++s.store.showIndex >= s.store.entryCount) s.store.showIndex = 0;
}

std::string FormatSquareOffLine(char side, uint8_t hour, uint8_t minute, uint8_t second, int32_t quantity,
                                int32_t ratePaise, int32_t scripCode, std::string_view status,
                                std::string_view clientId) {
  std::string scripId;
  const int32_t index = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  if (index >= 0 && static_cast<size_t>(index) < master.size()) {
    const ScripMasterRecord& r = master[static_cast<size_t>(index)];
    scripId.assign(r.ScripId, strnlen(r.ScripId, sizeof r.ScripId));
    while (!scripId.empty() && (scripId.back() == ' ' || scripId.back() == '\t')) scripId.pop_back();
  }
  const std::string client(clientId.substr(0, 11));
  const std::string state(status.substr(0, 39));
  // The sign is printed separately because integer division would lose it for small rates: -50
  // must read -0.50, while -50 / 100 is just 0.
  const int32_t magnitude = ratePaise < 0 ? -ratePaise : ratePaise;
  char line[256];
  std::snprintf(line, sizeof line, "%02d:%02d:%02d , %s , %s , %c %ld@%s%ld.%02ld , %s , %s ", hour, minute, second,
                "SQR Order", scripId.c_str(), side == 'B' ? '+' : '-', static_cast<long>(quantity),
                ratePaise < 0 ? "-" : "", static_cast<long>(magnitude / 100), static_cast<long>(magnitude % 100),
                client.c_str(), state.c_str());
  return line;
}

void PostSquareOffOrderAlert(char side, uint8_t hour, uint8_t minute, uint8_t second, int32_t quantity,
                             int32_t ratePaise, int32_t scripCode, std::string_view, std::string_view status,
                             std::string_view clientId) {
  const std::string line = FormatSquareOffLine(side, hour, minute, second, quantity, ratePaise, scripCode, status, clientId);
  PostTickerMessage(0, reinterpret_cast<intptr_t>(line.c_str()), 0);
}
