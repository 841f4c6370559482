// Menus: menu bars, pop-up menus and system menus as the system builds and
// edits them (append, insert, modify, remove, check, grey).
//
// A window's system menu is made on first request from its style (Restore,
// Move, Size, Minimize, Maximize, a separator and Close; a dialog without a
// sizing frame gets Move and Close), so removals by position give the same
// result as on the system's standard menus.
//
// A person picks a menu item through the renderer (or input.h in tests),
// which arrives as WM_COMMAND (menu bar, pop-up) or WM_SYSCOMMAND (system
// menu). TrackPopupMenu asks the presenter (presenter.h); headless without a
// scripted answer it returns 0, as a dismissed menu does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/types.h"

namespace platform {

class ResourceId;

inline constexpr uint32_t MF_INSERT = 0x0000;
inline constexpr uint32_t MF_CHANGE = 0x0080;
inline constexpr uint32_t MF_APPEND = 0x0100;
inline constexpr uint32_t MF_DELETE = 0x0200;
inline constexpr uint32_t MF_REMOVE = 0x1000;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_BITMAP = 0x0004;
inline constexpr uint32_t MF_OWNERDRAW = 0x0100;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_MENUBARBREAK = 0x0020;
inline constexpr uint32_t MF_MENUBREAK = 0x0040;
inline constexpr uint32_t MF_HILITE = 0x0080;
inline constexpr uint32_t MF_DEFAULT = 0x1000;
inline constexpr uint32_t MF_SYSMENU = 0x2000;
inline constexpr uint32_t MF_HELP = 0x4000;
inline constexpr uint32_t MF_RIGHTJUSTIFY = 0x4000;
inline constexpr uint32_t MF_MOUSESELECT = 0x8000;
inline constexpr uint32_t kMenuError = 0xFFFFFFFFu;

inline constexpr uint32_t TPM_LEFTBUTTON = 0x0000;
inline constexpr uint32_t TPM_RIGHTBUTTON = 0x0002;
inline constexpr uint32_t TPM_LEFTALIGN = 0x0000;
inline constexpr uint32_t TPM_CENTERALIGN = 0x0004;
inline constexpr uint32_t TPM_RIGHTALIGN = 0x0008;
inline constexpr uint32_t TPM_TOPALIGN = 0x0000;
inline constexpr uint32_t TPM_VCENTERALIGN = 0x0010;
inline constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
inline constexpr uint32_t TPM_NONOTIFY = 0x0080;
inline constexpr uint32_t TPM_RETURNCMD = 0x0100;

HMenu CreateMenu();
HMenu CreatePopupMenu();
// Destroys the menu and its pop-ups.
bool DestroyMenu(HMenu menu);
bool IsMenu(HMenu menu);
// `idOrPopup` is the command id, or the pop-up menu for MF_POPUP.
bool AppendMenu(HMenu menu, uint32_t flags, uintptr_t idOrPopup, std::string_view text);
bool InsertMenu(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, std::string_view text);
bool ModifyMenu(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, std::string_view text);
// RemoveMenu keeps a removed pop-up alive; DeleteMenu destroys it. A
// position past the end changes nothing and answers false.
bool RemoveMenu(HMenu menu, uint32_t position, uint32_t flags);
bool DeleteMenu(HMenu menu, uint32_t position, uint32_t flags);
// The previous MF_CHECKED / MF_GRAYED|MF_DISABLED state, kMenuError when there is no such item.
uint32_t CheckMenuItem(HMenu menu, uint32_t item, uint32_t flags);
uint32_t EnableMenuItem(HMenu menu, uint32_t item, uint32_t flags);
bool CheckMenuRadioItem(HMenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags);
int GetMenuItemCount(HMenu menu);  // -1 for a bad handle
uint32_t GetMenuItemID(HMenu menu, int position);  // kMenuError for a pop-up or no item
uint32_t GetMenuState(HMenu menu, uint32_t item, uint32_t flags);
int GetMenuString(HMenu menu, uint32_t item, char* buffer, int size, uint32_t flags);
std::string GetMenuString(HMenu menu, uint32_t item, uint32_t flags);
HMenu GetSubMenu(HMenu menu, int position);

HMenu GetMenu(Hwnd hwnd);
bool SetMenu(Hwnd hwnd, HMenu menu);
bool DrawMenuBar(Hwnd hwnd);
// `revert` true restores the standard menu and returns 0, as the system does.
HMenu GetSystemMenu(Hwnd hwnd, bool revert);
// The chosen command: sent as WM_COMMAND to `owner`, or returned with
// TPM_RETURNCMD; 0 when nothing was chosen.
int TrackPopupMenu(HMenu menu, uint32_t flags, int x, int y, int reserved, Hwnd owner, const Rect* rect);

// Menu resources: a table of items, nested for pop-ups.
struct MenuTemplateItem {
  std::string_view text;
  uintptr_t id = 0;
  uint32_t flags = MF_STRING;
  std::vector<MenuTemplateItem> popup;
};
HMenu CreateMenuFromTemplate(const std::vector<MenuTemplateItem>& items, bool popup);
HMenu LoadMenu(HInstance instance, const ResourceId& name);

// A snapshot of a menu for renderers and inspection.
struct MenuItemView {
  uint32_t flags = 0;
  uint32_t id = 0;
  std::string text;
  HMenu popup = 0;
};
std::vector<MenuItemView> MenuItems(HMenu menu);

}  // namespace platform
