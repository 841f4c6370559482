// What a person does, as the messages it produces: clicks, keys, typed text,
// choices in lists, menus and tabs. The messages are posted to the window's
// thread, so they reach the program through its own message loop (and its
// dialog handling and accelerators), as real input does; run the loop (or
// PumpMessages) to process them. A renderer turns real input into the same
// calls; tests drive dialogs with them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window/controls/fields.h"
#include "platform/window/types.h"

namespace platform {

inline constexpr uint32_t kShift = 0x1;
inline constexpr uint32_t kControl = 0x2;
inline constexpr uint32_t kAlt = 0x4;

// Mouse, at a point of the window's client area (default: its centre).
void ClickWindow(Hwnd hwnd, uint32_t modifiers = 0);
void ClickAt(Hwnd hwnd, Point client, uint32_t modifiers = 0);
void DoubleClickAt(Hwnd hwnd, Point client);
void RightClickAt(Hwnd hwnd, Point client);  // RightButtonDown, then RightButtonUp
// The right button pressed and held there; let go (WM_RBUTTONUP, then WM_CONTEXTMENU).
void RightButtonDown(Hwnd hwnd, Point client);
void RightButtonUp(Hwnd hwnd, Point client);
void DragFrom(Hwnd hwnd, Point from, Point to);

// Keys to the window with the focus (or `target`), with Shift/Ctrl/Alt held.
void PressKey(uint32_t virtualKey, uint32_t modifiers = 0, Hwnd target = 0);
// Each character as the key that types it (Shift for capitals and symbols);
// characters no key types arrive as WM_CHAR alone.
void TypeText(std::string_view text, Hwnd target = 0);

// Lists and other choices.
void ClickListRow(Hwnd list, int row, int column = 0, uint32_t modifiers = 0);
void DoubleClickListRow(Hwnd list, int row, int column = 0);
void RightClickListRow(Hwnd list, int row, int column = 0);
// Where a person clicks a list view's row (cell `column`) or a list box's
// item, scrolled into view first as a person would.
Point ListRowPoint(Hwnd list, int row, int column = 0);
Point ListBoxItemPoint(Hwnd listBox, int index);
void ClickColumnHeader(Hwnd list, int column);
void ChooseComboItem(Hwnd combo, int index);
void ChooseListBoxItem(Hwnd listBox, int index, uint32_t modifiers = 0);
void ChooseTab(Hwnd tab, int index);
void ClickToolbarButton(Hwnd toolbar, int command);
void SetDateByUser(Hwnd picker, const SystemTime& time);
// A menu pick: WM_COMMAND, or WM_SYSCOMMAND for an item of the system menu.
void ChooseMenuItem(Hwnd window, uint32_t command);
// The close box of the window's frame.
void ClickCloseBox(Hwnd window);

}  // namespace platform
