/*
 * Turns a user action into the sequence of window messages it would produce. Clicks, drags, keys
 * and typed text are posted, so they take effect when the target's message loop runs, not when the
 * call returns. Geometry, on the other hand, is asked for with SendMessage or control wrappers
 * right away, because a row, header or toolbar click must know its point before the button
 * messages are queued. Row and button helpers reduce to ClickAt and its siblings, and TypeText
 * reduces to PressKey. Combo, list box, tab and date choices skip the mouse and post one internal
 * message to the control.
 */
#include "platform/window/input.h"

#include <cctype>

#include "platform/window/controls/listview.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Alt has no MK_ flag here, so kAlt is dropped: kShift | kAlt gives just MK_SHIFT.
uint32_t MouseKeys(uint32_t modifiers) {
  return (modifiers & kShift ? MK_SHIFT : 0) | (modifiers & kControl ? MK_CONTROL : 0);
}

// Lays the modifier keys down for the messages posted after them.
void ModifiersDown(Hwnd target, uint32_t modifiers, bool down) {
  auto post = [&](uint32_t vk) {
    // With Alt among the modifiers, Shift and Control also go out as WM_SYSKEY messages. A release
    // carries 0xC0000001: repeat count 1 plus bits 30 and 31, meaning the key was down and is
    // going up.
    uint32_t m = (modifiers & kAlt) ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    PostMessage(target, m, vk, down ? 1 : static_cast<LParam>(0xC0000001u));
  };
  if (down) {
    if (modifiers & kShift) post(VK_SHIFT);
    if (modifiers & kControl) post(VK_CONTROL);
    if (modifiers & kAlt) post(VK_MENU);
  } else {
    // Released in the reverse of the order they were pressed, so the pairs nest.
    if (modifiers & kAlt) post(VK_MENU);
    if (modifiers & kControl) post(VK_CONTROL);
    if (modifiers & kShift) post(VK_SHIFT);
  }
}

// The key that types a character on a US keyboard: virtual key and Shift.
bool KeyOfChar(char c, uint32_t* vk, bool* shift) {
  // The ctype functions are undefined for negative values, which a plain char above 0x7F can be.
  // 'a' and 'A' both give key 'A'; Shift tells them apart.
  unsigned char u = static_cast<unsigned char>(c);
  *shift = false;
  if (std::isalpha(u)) {
    *vk = static_cast<uint32_t>(std::toupper(u));
    *shift = std::isupper(u) != 0;
    return true;
  }
  if (std::isdigit(u)) {
    *vk = u;
    return true;
  }
  static const struct {
    char c;
    uint32_t vk;
    bool shift;
  } table[] = {{' ', VK_SPACE, false},     {'\r', VK_RETURN, false},    {'\n', VK_RETURN, false},
               {'\t', VK_TAB, false},      {'\b', VK_BACK, false},      {')', '0', true},
               {'!', '1', true},           {'@', '2', true},            {'#', '3', true},
               {'$', '4', true},           {'%', '5', true},            {'^', '6', true},
               {'&', '7', true},           {'*', '8', true},            {'(', '9', true},
               {';', VK_OEM_1, false},     {':', VK_OEM_1, true},       {'=', VK_OEM_PLUS, false},
               {'+', VK_OEM_PLUS, true},   {',', VK_OEM_COMMA, false},  {'<', VK_OEM_COMMA, true},
               {'-', VK_OEM_MINUS, false}, {'_', VK_OEM_MINUS, true},   {'.', VK_OEM_PERIOD, false},
               {'>', VK_OEM_PERIOD, true}, {'/', VK_OEM_2, false},      {'?', VK_OEM_2, true},
               {'`', VK_OEM_3, false},     {'~', VK_OEM_3, true},       {'[', VK_OEM_4, false},
               {'{', VK_OEM_4, true},      {'\\', VK_OEM_5, false},     {'|', VK_OEM_5, true},
               {']', VK_OEM_6, false},     {'}', VK_OEM_6, true},       {'\'', VK_OEM_7, false},
               {'"', VK_OEM_7, true}};
  for (auto& e : table) {
    if (e.c == c) {
      *vk = e.vk;
      *shift = e.shift;
      return true;
    }
  }
  // *vk is left unset here, so a caller may read it only after a true result.
  return false;
}

// Can still be 0 when no window has the focus; PressKey and TypeText then post nothing.
Hwnd Target(Hwnd target) { return target ? target : GetFocus(); }

}  // namespace

// Modifier keys are posted around the button messages as well as being set in their wParam, so
// both ways of noticing Shift or Control agree. Alt is masked out: kAlt alone posts just the two
// button messages.
void ClickAt(Hwnd hwnd, Point client, uint32_t modifiers) {
  uint32_t keys = MouseKeys(modifiers);
  if (modifiers) ModifiersDown(hwnd, modifiers & ~kAlt, true);
  PostMessage(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, PointToLParam(client));
  PostMessage(hwnd, WM_LBUTTONUP, keys, PointToLParam(client));
  if (modifiers) ModifiersDown(hwnd, modifiers & ~kAlt, false);
}

void ClickWindow(Hwnd hwnd, uint32_t modifiers) { ClickAt(hwnd, ClientRect(hwnd).Center(), modifiers); }

void DoubleClickAt(Hwnd hwnd, Point client) {
  PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(client));
  PostMessage(hwnd, WM_LBUTTONUP, 0, PointToLParam(client));
  // The second press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, and has its
  // own release.
  PostMessage(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointToLParam(client));
  PostMessage(hwnd, WM_LBUTTONUP, 0, PointToLParam(client));
}

void RightButtonDown(Hwnd hwnd, Point client) { PostMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, PointToLParam(client)); }

void RightButtonUp(Hwnd hwnd, Point client) {
  PostMessage(hwnd, WM_RBUTTONUP, 0, PointToLParam(client));
  // WM_CONTEXTMENU takes screen coordinates, unlike the button messages, so a copy of the point is
  // converted.
  Point screen = client;
  ClientToScreen(hwnd, &screen);
  PostMessage(hwnd, WM_CONTEXTMENU, hwnd, PointToLParam(screen));
}

void RightClickAt(Hwnd hwnd, Point client) {
  RightButtonDown(hwnd, client);
  RightButtonUp(hwnd, client);
}

void DragFrom(Hwnd hwnd, Point from, Point to) {
  PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(from));
  // A halfway move comes before the final one, so the target sees the pointer travel: from (10,10)
  // to (50,30) passes (30,20).
  Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
  PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(mid));
  PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(to));
  PostMessage(hwnd, WM_LBUTTONUP, 0, PointToLParam(to));
}

void PressKey(uint32_t virtualKey, uint32_t modifiers, Hwnd target) {
  Hwnd h = Target(target);
  if (!h) return;
  ModifiersDown(h, modifiers, true);
  bool alt = (modifiers & kAlt) != 0;
  // Bit 29 is the context code that marks Alt as held: the press carries 0x20000001 and the
  // release 0xE0000001. No WM_CHAR is posted here.
  LParam context = alt ? (1 << 29) : 0;
  PostMessage(h, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, 1 | context);
  PostMessage(h, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, static_cast<LParam>(0xC0000001u) | context);
  ModifiersDown(h, modifiers, false);
}

void TypeText(std::string_view text, Hwnd target) {
  // The focus is looked up once, so the whole text goes to one window even if handling an early
  // key moves the focus.
  Hwnd h = Target(target);
  if (!h) return;
  for (char c : text) {
    uint32_t vk;
    bool shift;
    if (KeyOfChar(c, &vk, &shift)) {
      PressKey(vk, shift ? kShift : 0, h);
    } else {
      PostMessage(h, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
  }
}

Point ListRowPoint(Hwnd list, int row, int column) {
  ListView lv(list);
  // Scroll before measuring, since scrolling changes the rectangle the click point is taken from.
  lv.EnsureVisible(row);
  Rect r = column == 0 ? lv.ItemRect(row, LVIR_LABEL) : lv.SubItemRect(row, column);
  return r.Center();
}

Point ListBoxItemPoint(Hwnd listBox, int index) {
  Rect item;
  SendMessage(listBox, LB_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&item));
  // Scrolls only if the item's centre lies outside the client area, then measures again because
  // the first rectangle is stale.
  if (!ClientRect(listBox).Contains(item.Center())) {
    SendMessage(listBox, LB_SETTOPINDEX, static_cast<WParam>(index), 0);
    SendMessage(listBox, LB_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&item));
  }
  return item.Center();
}

void ClickListRow(Hwnd list, int row, int column, uint32_t modifiers) { ClickAt(list, ListRowPoint(list, row, column), modifiers); }
void DoubleClickListRow(Hwnd list, int row, int column) { DoubleClickAt(list, ListRowPoint(list, row, column)); }
void RightClickListRow(Hwnd list, int row, int column) { RightClickAt(list, ListRowPoint(list, row, column)); }

void ClickColumnHeader(Hwnd list, int column) {
  Hwnd header = ListView(list).Header();
  if (!header) return;
  Rect r;
  SendMessage(header, HDM_GETITEMRECT, static_cast<WParam>(column), reinterpret_cast<LParam>(&r));
  // The header is a window of its own, so the click goes to it in its own client coordinates.
  ClickAt(header, r.Center());
}

void ChooseComboItem(Hwnd combo, int index) { PostMessage(combo, detail::kPickItemMessage, static_cast<WParam>(index), 0); }

void ChooseListBoxItem(Hwnd listBox, int index, uint32_t modifiers) {
  PostMessage(listBox, detail::kPickItemMessage, static_cast<WParam>(index), MouseKeys(modifiers));
}

void ChooseTab(Hwnd tab, int index) { PostMessage(tab, detail::kPickItemMessage, static_cast<WParam>(index), 0); }

void ClickToolbarButton(Hwnd toolbar, int command) {
  Rect r;
  // The button is found by command id, not position; when no rectangle comes back, nothing is
  // clicked.
  if (!SendMessage(toolbar, TB_GETRECT, static_cast<WParam>(command), reinterpret_cast<LParam>(&r))) return;
  ClickAt(toolbar, r.Center());
}

void SetDateByUser(Hwnd picker, const SystemTime& t) {
  // Packs the date as year, month, day and the time as hour, minute, second, low byte last.
  // 2024-03-15 14:30:05 becomes 0x07E8030F and 0x0E1E05.
  WParam date = (static_cast<WParam>(t.wYear) << 16) | (static_cast<WParam>(t.wMonth & 0xFF) << 8) | (t.wDay & 0xFF);
  LParam time = (static_cast<LParam>(t.wHour & 0xFF) << 16) | (static_cast<LParam>(t.wMinute & 0xFF) << 8) | (t.wSecond & 0xFF);
  PostMessage(picker, detail::kSetDateMessage, date, time);
}

void ChooseMenuItem(Hwnd window, uint32_t command) {
  HMenu bar = GetMenu(window);
  // The menu bar wins when a command is in both menus. A command found in neither goes out as
  // WM_COMMAND, cut to 16 bits.
  bool inBar = bar && GetMenuState(bar, command, MF_BYCOMMAND) != kMenuError;
  HMenu system = GetSystemMenu(window, false);
  bool inSystem = !inBar && system && GetMenuState(system, command, MF_BYCOMMAND) != kMenuError;
  PostMessage(window, inSystem ? WM_SYSCOMMAND : WM_COMMAND, inSystem ? command : MAKEWPARAM(static_cast<uint16_t>(command), 0), 0);
}

// Sent as a system command rather than WM_CLOSE, so a window that handles WM_SYSCOMMAND sees it
// first.
void ClickCloseBox(Hwnd window) { PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

}  // namespace platform
