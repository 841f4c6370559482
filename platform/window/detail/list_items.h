// The items of a list box or a combo box's list: texts or owner data, item
// data, selection, and the sorted insertion both controls share (by text
// without regard to case, or by WM_COMPAREITEM to the owner for owner-drawn
// lists without strings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/types.h"

namespace platform::detail {

struct ListItem {
  std::string text;
  uintptr_t data = 0;
  bool selected = false;
  int height = 0;  // owner-drawn variable lists
};

struct ListItems {
  std::vector<ListItem> items;
  bool hasStrings = true;
  bool sorted = false;
  bool ownerDraw = false;
  uint32_t ctlType = 0;  // ODT_LISTBOX or ODT_COMBOBOX

  // Where a new item goes; `owner`/`control` receive WM_COMPAREITEM when the
  // list compares owner data.
  size_t SortedPosition(const ListItem& item, Hwnd owner, Hwnd control) const;
  // Inserts at `index` (-1: end, or the sorted place when sorted); the index, or -1.
  int Insert(int index, ListItem item, Hwnd owner, Hwnd control, bool useSort);
  // LB_ADDSTRING / LB_INSERTSTRING and their combo box twins: `value` is the
  // text's address, or the owner's data when the list keeps no strings;
  // `add` appends (or sorts in), otherwise the item goes at `index`.
  int InsertFromMessage(bool add, WParam index, LParam value, Hwnd owner, Hwnd control);
  // Case-blind prefix (exact: whole text) search after `start`, wrapping; -1 when none.
  int Find(int start, std::string_view text, bool exact) const;
  // The item's text, or its data when the list keeps no strings.
  std::string TextOf(int index) const;
  // LB_GETTEXT / CB_GETLBTEXT: copies the item's text and a NUL into `out`
  // (or its data when the list keeps no strings); the length, or -1 for a bad
  // index. Like the system's, it trusts `out` to hold TextLength(index) + 1.
  intptr_t CopyText(int index, char* out) const;
  // LB_GETTEXTLEN / CB_GETLBTEXTLEN: the length, or -1 for a bad index.
  intptr_t TextLength(int index) const;
  bool Valid(intptr_t index) const { return index >= 0 && static_cast<size_t>(index) < items.size(); }
  int Count() const { return static_cast<int>(items.size()); }
};

// WM_DELETEITEM for an owner-drawn item that goes away.
void SendDeleteItem(Hwnd owner, Hwnd control, uint32_t ctlType, int index, uintptr_t data);

}  // namespace platform::detail
