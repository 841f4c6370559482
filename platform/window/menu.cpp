/*
 * Keeps menus in the shared desktop table D().menus, keyed by handle, and edits them in place. An
 * item's id is a command number, or the handle of a child menu when MF_POPUP is set, so a menu
 * tree is a chain of handles looked up one by one. Helpers ending in Locked expect the caller to
 * hold D().mutex; the other functions that touch the table take it themselves and are called with
 * it released. An edit works under the lock, then tells the window's observers after letting go.
 * TrackPopupMenu turns a script's or presenter's choice into a posted command.
 */
#include "platform/window/menu.h"

#include <unistd.h>

#include <charconv>
#include <cstring>

#include "platform/window/detail/desktop.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/presenter.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::D;
using detail::MenuData;
using detail::MenuItem;

// The pointer is good only while the caller keeps the lock, since another thread could erase the
// menu afterwards.
MenuData* MenuLocked(HMenu m) {
  auto it = D().menus.find(m);
  return it == D().menus.end() ? nullptr : &it->second;
}

// The item `item` addresses: by position, or by command anywhere in the menu tree.
MenuItem* FindItemLocked(HMenu menu, uint32_t item, uint32_t flags, HMenu* owner = nullptr, size_t* index = nullptr) {
  // By position only this menu's own items count. By command the search covers the whole tree, and
  // `owner` and `index` then name the menu that directly holds the item, which may be a nested
  // pop-up. Both are left untouched when nothing is found.
  MenuData* m = MenuLocked(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = item;
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // A pop-up's id is a handle, so it is not compared with a command number: a pop-up item can be
    // addressed only by position.
    if (!(it.flags & MF_POPUP) && it.id == item) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &it;
    }
  }
  // Pop-ups are entered only after this level has no match, so a command here wins over the same
  // id deeper down.
  for (MenuItem& it : m->items) {
    if (!(it.flags & MF_POPUP)) continue;
    if (MenuItem* found = FindItemLocked(static_cast<HMenu>(it.id), item, flags, owner, index)) return found;
  }
  return nullptr;
}

// Reads the window under the lock and notifies after releasing it, so an observer can call the
// menu functions, which take the same lock. A menu not attached to a window notifies nobody.
void Changed(HMenu menu) {
  Hwnd window = 0;
  {
    std::lock_guard lock(D().mutex);
    if (MenuData* m = MenuLocked(menu)) window = m->window;
  }
  if (window) detail::Notify([&](WindowObserver& o) { o.MenuChanged(window); });
}

HMenu NewMenu(bool popup) {
  std::lock_guard lock(D().mutex);
  HMenu h = D().nextMenu++;
  D().menus[h].popup = popup;
  return h;
}

// The stripped flags say how to find or edit an item rather than what it is, so they must not end
// up in its stored state. A separator's text is dropped.
MenuItem MakeItem(uint32_t flags, uintptr_t id, std::string_view text) {
  MenuItem it;
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  it.id = id;
  if (!(flags & MF_SEPARATOR)) it.text = std::string(text);
  return it;
}

// Reduces a label to what a person reads: "&Close\tAlt+F4" becomes "Close" and "A && B" becomes "A
// & B". A single '&' at the very end is dropped.
std::string Plain(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') break;
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// A command id of the menu (or its pop-ups) whose text, without '&', is `text`.
uint32_t CommandByText(HMenu menu, std::string_view text) {
  // Works on snapshots from MenuItems, which takes the lock itself, so the caller must not hold
  // it. Both sides go through Plain, so the wanted text may be written with or without its '&';
  // case matters. Pop-ups are searched where they stand among the items, and 0 means no match.
  for (const MenuItemView& v : MenuItems(menu)) {
    if (v.popup) {
      if (uint32_t id = CommandByText(v.popup, text)) return id;
    } else if (!(v.flags & MF_SEPARATOR) && Plain(v.text) == Plain(text)) {
      return v.id;
    }
  }
  return 0;
}

// Marks the whole tree, because an edit made through a pop-up's own handle looks up the window in
// that pop-up's entry. `system` later decides between WM_SYSCOMMAND and WM_COMMAND.
void SetMenuWindowLocked(HMenu menu, Hwnd window, bool system) {
  MenuData* m = MenuLocked(menu);
  if (!m) return;
  m->window = window;
  m->system = system;
  for (MenuItem& it : m->items)
    if (it.flags & MF_POPUP) SetMenuWindowLocked(static_cast<HMenu>(it.id), window, system);
}

}  // namespace

HMenu CreateMenu() { return NewMenu(false); }
HMenu CreatePopupMenu() { return NewMenu(true); }

bool DestroyMenu(HMenu menu) {
  // The pop-up handles are copied out first: erasing the menu frees its items, and the recursive
  // calls need the lock released. A pop-up that is already gone just makes its own call answer
  // false.
  std::vector<HMenu> popups;
  {
    std::lock_guard lock(D().mutex);
    MenuData* m = MenuLocked(menu);
    if (!m) return false;
    for (MenuItem& it : m->items)
      if (it.flags & MF_POPUP) popups.push_back(static_cast<HMenu>(it.id));
    D().menus.erase(menu);
  }
  for (HMenu p : popups) DestroyMenu(p);
  return true;
}

bool IsMenu(HMenu menu) {
  std::lock_guard lock(D().mutex);
  return MenuLocked(menu) != nullptr;
}

bool AppendMenu(HMenu menu, uint32_t flags, uintptr_t idOrPopup, std::string_view text) {
  {
    std::lock_guard lock(D().mutex);
    MenuData* m = MenuLocked(menu);
    if (!m) return false;
    // An MF_POPUP item must name an existing menu; otherwise nothing is added.
    if ((flags & MF_POPUP) && !MenuLocked(static_cast<HMenu>(idOrPopup))) return false;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    // The new pop-up takes over its parent's window and kind, so later edits to it notify the
    // right window.
    if (flags & MF_POPUP) SetMenuWindowLocked(static_cast<HMenu>(idOrPopup), m->window, m->system);
  }
  Changed(menu);
  return true;
}

bool InsertMenu(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, std::string_view text) {
  {
    std::lock_guard lock(D().mutex);
    HMenu target = menu;
    size_t index = 0;
    if (flags & MF_BYPOSITION) {
      MenuData* m = MenuLocked(menu);
      if (!m) return false;
      // kMenuError, or a position past the end, appends: in a menu of three items, position 7
      // becomes index 3.
      index = position == kMenuError || position >= m->items.size() ? m->items.size() : position;
    } else if (!FindItemLocked(menu, position, flags, &target, &index)) {
      MenuData* m = MenuLocked(menu);
      if (!m) return false;
      index = m->items.size();
      target = menu;
    }
    MenuData* m = MenuLocked(target);
    m->items.insert(m->items.begin() + static_cast<long>(index), MakeItem(flags, idOrPopup, text));
    if (flags & MF_POPUP) SetMenuWindowLocked(static_cast<HMenu>(idOrPopup), m->window, m->system);
  }
  Changed(menu);
  return true;
}

bool ModifyMenu(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, std::string_view text) {
  {
    std::lock_guard lock(D().mutex);
    // The item is replaced as a whole, so a check mark or greying that `flags` does not repeat is
    // lost.
    MenuItem* it = FindItemLocked(menu, position, flags);
    if (!it) return false;
    *it = MakeItem(flags, idOrPopup, text);
  }
  Changed(menu);
  return true;
}

bool RemoveMenu(HMenu menu, uint32_t position, uint32_t flags) {
  {
    std::lock_guard lock(D().mutex);
    HMenu owner = 0;
    size_t index = 0;
    if (!FindItemLocked(menu, position, flags, &owner, &index)) return false;
    // Erases from the menu that directly holds the item, which need not be `menu`. Later items
    // move up one place: after position 2 is removed, the old position 3 is 2, so callers removing
    // several by position should work from the end.
    MenuData* m = MenuLocked(owner);
    m->items.erase(m->items.begin() + static_cast<long>(index));
  }
  Changed(menu);
  return true;
}

bool DeleteMenu(HMenu menu, uint32_t position, uint32_t flags) {
  HMenu popup = 0;
  {
    std::lock_guard lock(D().mutex);
    MenuItem* it = FindItemLocked(menu, position, flags);
    if (!it) return false;
    // The handle is noted before RemoveMenu, because the item that carries it is gone afterwards.
    // Only a lookup by position can reach a pop-up here.
    if (it->flags & MF_POPUP) popup = static_cast<HMenu>(it->id);
  }
  bool ok = RemoveMenu(menu, position, flags);
  if (ok && popup) DestroyMenu(popup);
  return ok;
}

uint32_t CheckMenuItem(HMenu menu, uint32_t item, uint32_t flags) {
  uint32_t old;
  {
    std::lock_guard lock(D().mutex);
    MenuItem* it = FindItemLocked(menu, item, flags);
    if (!it) return kMenuError;
    // The answer is the old check bit alone, 0 or MF_CHECKED. In `flags` only that bit changes the
    // item; MF_BYPOSITION merely chooses how it is found.
    old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  }
  Changed(menu);
  return old;
}

uint32_t EnableMenuItem(HMenu menu, uint32_t item, uint32_t flags) {
  uint32_t old;
  {
    std::lock_guard lock(D().mutex);
    MenuItem* it = FindItemLocked(menu, item, flags);
    if (!it) return kMenuError;
    // Both bits are replaced together, so passing MF_ENABLED, which is zero, clears greyed and
    // disabled at once.
    old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  }
  Changed(menu);
  return old;
}

// Checks one item and unchecks the others from `first` to `last`, both included: with 10, 12 and
// 11, commands 10 and 12 are cleared and 11 is checked. Missing items are passed over, and the
// answer is true only when `check` itself was in the range and exists.
bool CheckMenuRadioItem(HMenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags) {
  bool found = false;
  if (flags & MF_BYPOSITION) {
    for (uint32_t p = first; p <= last; ++p) {
      if (CheckMenuItem(menu, p, MF_BYPOSITION | (p == check ? MF_CHECKED : MF_UNCHECKED)) != kMenuError)
        found = found || p == check;
    }
  } else {
    for (uint32_t id = first; id <= last; ++id) {
      if (CheckMenuItem(menu, id, MF_BYCOMMAND | (id == check ? MF_CHECKED : MF_UNCHECKED)) != kMenuError)
        found = found || id == check;
    }
  }
  return found;
}

int GetMenuItemCount(HMenu menu) {
  std::lock_guard lock(D().mutex);
  MenuData* m = MenuLocked(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

uint32_t GetMenuItemID(HMenu menu, int position) {
  std::lock_guard lock(D().mutex);
  MenuData* m = MenuLocked(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return kMenuError;
  // A separator answers its stored id, which is 0 when it was added with 0.
  const MenuItem& it = m->items[position];
  if (it.flags & MF_POPUP) return kMenuError;
  return static_cast<uint32_t>(it.id);
}

uint32_t GetMenuState(HMenu menu, uint32_t item, uint32_t flags) {
  std::lock_guard lock(D().mutex);
  MenuItem* it = FindItemLocked(menu, item, flags);
  if (!it) return kMenuError;
  if (it->flags & MF_POPUP) {
    MenuData* sub = MenuLocked(static_cast<HMenu>(it->id));
    // For a pop-up the item count sits above the low byte of flags: three items with only MF_POPUP
    // (0x10) set give 0x0310. Other items answer their full flags.
    uint32_t count = sub ? static_cast<uint32_t>(sub->items.size()) : 0;
    return (count << 8) | (it->flags & 0xFF);
  }
  return it->flags;
}

int GetMenuString(HMenu menu, uint32_t item, char* buffer, int size, uint32_t flags) {
  std::string s = GetMenuString(menu, item, flags);
  // Without a usable buffer the answer is the full length, so a caller can measure first.
  // Otherwise the text is cut to leave room for the final zero: "Save" with size 4 stores "Sav"
  // and answers 3.
  if (!buffer || size <= 0) return static_cast<int>(s.size());
  int n = static_cast<int>(std::min<size_t>(s.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return n;
}

std::string GetMenuString(HMenu menu, uint32_t item, uint32_t flags) {
  std::lock_guard lock(D().mutex);
  MenuItem* it = FindItemLocked(menu, item, flags);
  return it ? it->text : std::string();
}

HMenu GetSubMenu(HMenu menu, int position) {
  std::lock_guard lock(D().mutex);
  MenuData* m = MenuLocked(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0;
  const MenuItem& it = m->items[position];
  return (it.flags & MF_POPUP) ? static_cast<HMenu>(it.id) : 0;
}

HMenu GetMenu(Hwnd hwnd) {
  auto w = detail::Find(hwnd);
  if (!w) return 0;
  std::lock_guard lock(D().mutex);
  // A window with a parent has no menu bar.
  return w->parent ? 0 : w->menu;
}

bool SetMenu(Hwnd hwnd, HMenu menu) {
  auto w = detail::Find(hwnd);
  if (!w) return false;
  {
    std::lock_guard lock(D().mutex);
    // Child windows and unknown handles are refused; a menu of 0 takes the bar away. The previous
    // menu is not destroyed and stays the caller's to free.
    if (w->parent || (menu && !MenuLocked(menu))) return false;
    w->menu = menu;
    if (menu) SetMenuWindowLocked(menu, hwnd, false);
  }
  detail::Notify([&](WindowObserver& o) { o.MenuChanged(hwnd); });
  // The menu bar takes part of the window: the client area changes.
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
  return true;
}

bool DrawMenuBar(Hwnd hwnd) {
  if (!detail::Find(hwnd)) return false;
  // Changes nothing itself. The edit functions notify on their own, so this is just an explicit
  // request.
  detail::Notify([&](WindowObserver& o) { o.MenuChanged(hwnd); });
  return true;
}

HMenu GetSystemMenu(Hwnd hwnd, bool revert) {
  auto w = detail::Find(hwnd);
  if (!w) return 0;
  HMenu existing;
  uint32_t style;
  bool dialog;
  {
    std::lock_guard lock(D().mutex);
    existing = w->systemMenu;
    style = w->style;
    dialog = w->cls->kind == detail::Kind::kDialog || w->dialog != nullptr;
  }
  // Reverting throws away the edited menu; the next call without `revert` builds a fresh standard
  // one. The window lets go of the handle before the menu is destroyed, so it does not point at a
  // dead menu.
  if (revert) {
    if (existing) {
      {
        std::lock_guard lock(D().mutex);
        w->systemMenu = 0;
      }
      DestroyMenu(existing);
      detail::Notify([&](WindowObserver& o) { o.MenuChanged(hwnd); });
    }
    return 0;
  }
  if (existing) return existing;
  HMenu m = CreatePopupMenu();
  // A minimize or maximize box also earns a dialog the full menu, not just a sizing frame.
  if (dialog && !(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  } else {
    // Callers remove entries by position, so the order matters: Restore is 0, the separator 5 and
    // Close 6. In the short menu above, Move is 0 and Close is 1.
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, "");
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  }
  {
    std::lock_guard lock(D().mutex);
    w->systemMenu = m;
    SetMenuWindowLocked(m, hwnd, true);
  }
  return m;
}

int TrackPopupMenu(HMenu menu, uint32_t flags, int x, int y, int, Hwnd owner, const Rect*) {
  if (!IsMenu(menu)) return 0;
  // Sent before a choice is made, so the owner's handler can still check, grey or add items, and
  // the test on the chosen command below sees the result.
  if (owner && !(flags & TPM_NONOTIFY)) {
    SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
    SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
  }
  std::string caption = owner ? GetWindowText(owner) : std::string();
  int command = 0;
  std::string by = "default";
  // A script answer comes before the presenter. A quoted answer is matched by item text; an
  // unquoted one is a command number, or CANCEL for no choice, and text that is not a number also
  // leaves 0.
  if (auto answer = FindScriptAnswer(ScriptKind::kMenu, caption, "")) {
    by = "script:" + std::to_string(answer->line);
    if (answer->quoted) {
      command = static_cast<int>(CommandByText(menu, answer->answer));
    } else if (!detail::EqualNoCase(answer->answer, "CANCEL")) {
      std::from_chars(answer->answer.data(), answer->answer.data() + answer->answer.size(), command);
    }
  } else if (Presenter* p = CurrentPresenter()) {
    if (p->TrackPopupMenu(menu, owner, Point{x, y}, &command)) by = "person";
  }
  // A command that is greyed or absent is not chosen.
  if (command) {
    uint32_t state = GetMenuState(menu, static_cast<uint32_t>(command), MF_BYCOMMAND);
    if (state == kMenuError || (state & (MF_GRAYED | MF_DISABLED))) command = 0;
  }
  AppendTranscript("menu pid=" + std::to_string(getpid()) + " caption=" + QuoteForTranscript(caption) +
                   " answer=" + std::to_string(command) + " by=" + by);
  if (owner && !(flags & TPM_NONOTIFY)) SendMessage(owner, WM_EXITMENULOOP, 1, 0);
  // With TPM_RETURNCMD the caller gets the command and nothing is posted. Otherwise the command is
  // posted, so it is handled after this call returns, and the answer is just 1 or 0.
  if (flags & TPM_RETURNCMD) return command;
  if (command && owner) {
    bool system = false;
    {
      std::lock_guard lock(D().mutex);
      // Looked up again because handlers that ran in between may have destroyed the menu; it then
      // counts as an ordinary one.
      if (MenuData* m = MenuLocked(menu)) system = m->system;
    }
    PostMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, static_cast<WParam>(command), 0);
  }
  return command ? 1 : 0;
}

HMenu CreateMenuFromTemplate(const std::vector<MenuTemplateItem>& items, bool popup) {
  HMenu m = popup ? CreatePopupMenu() : CreateMenu();
  for (const MenuTemplateItem& item : items) {
    // An item with children is a pop-up even without the flag, and one with the flag is a pop-up
    // even when empty. The child menu is built first, since AppendMenu refuses a handle that does
    // not exist; the template's id is not used.
    if (!item.popup.empty() || (item.flags & MF_POPUP)) {
      HMenu sub = CreateMenuFromTemplate(item.popup, true);
      AppendMenu(m, (item.flags | MF_POPUP), sub, item.text);
    } else {
      AppendMenu(m, item.flags, item.id, item.text);
    }
  }
  return m;
}

HMenu LoadMenu(HInstance, const ResourceId& name) {
  // Each call builds a new menu; a name without a resource gives 0.
  const auto* items = FindMenuResource(name);
  return items ? CreateMenuFromTemplate(*items, false) : 0;
}

std::vector<MenuItemView> MenuItems(HMenu menu) {
  // Copies the items, so the result can be read without the lock but does not follow later edits.
  // Pop-ups appear as handles to pass in again, with kMenuError in place of a command.
  std::lock_guard lock(D().mutex);
  std::vector<MenuItemView> out;
  MenuData* m = MenuLocked(menu);
  if (!m) return out;
  for (const MenuItem& it : m->items) {
    MenuItemView v;
    v.flags = it.flags;
    v.text = it.text;
    if (it.flags & MF_POPUP) {
      v.popup = static_cast<HMenu>(it.id);
      v.id = kMenuError;
    } else {
      v.id = static_cast<uint32_t>(it.id);
    }
    out.push_back(v);
  }
  return out;
}

}  // namespace platform
