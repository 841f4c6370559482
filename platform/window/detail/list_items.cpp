/*
 * Keeps the items of a list control and answers its add, insert, search and text requests.
 * Messages that add items go through InsertFromMessage to Insert, which asks SortedPosition for
 * the place when sorting applies. The `hasStrings` flag decides throughout whether an item is its
 * text or a pointer-sized value from the owner.
 */
#include "platform/window/detail/list_items.h"

#include <cstring>

#include "platform/window/controls/common.h"
#include "platform/window/detail/control_util.h"

namespace platform::detail {

// Binary search, so the items must already be in order. Equal items go after existing ones: "pear"
// into apple, Pear, zoo lands at 2.
size_t ListItems::SortedPosition(const ListItem& item, Hwnd owner, Hwnd control) const {
  size_t lo = 0, hi = items.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int c;
    if (hasStrings) {
      c = CompareNoCase(item.text, items[mid].text);
    } else {
      CompareItemStruct cis;
      cis.CtlType = ctlType;
      cis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(control));
      cis.hwndItem = control;
      // The new item has no index yet, so all bits set stands in for one.
      cis.itemID1 = 0xFFFFFFFFu;
      cis.itemData1 = item.data;
      cis.itemID2 = static_cast<uint32_t>(mid);
      cis.itemData2 = items[mid].data;
      c = static_cast<int>(SendMessage(owner, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LParam>(&cis)));
    }
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

int ListItems::Insert(int index, ListItem item, Hwnd owner, Hwnd control, bool useSort) {
  size_t at;
  if (useSort && sorted) {
    at = SortedPosition(item, owner, control);
  } else if (index < 0 || static_cast<size_t>(index) >= items.size()) {
    // An index equal to the count appends, a larger one fails: with 3 items, 3 appends and 4
    // returns -1.
    if (index >= 0 && static_cast<size_t>(index) > items.size()) return -1;
    at = items.size();
  } else {
    at = static_cast<size_t>(index);
  }
  items.insert(items.begin() + static_cast<long>(at), std::move(item));
  return static_cast<int>(at);
}

int ListItems::InsertFromMessage(bool add, WParam index, LParam value, Hwnd owner, Hwnd control) {
  ListItem item;
  if (hasStrings) {
    item.text = value ? reinterpret_cast<const char*>(value) : "";
  } else {
    item.data = static_cast<uintptr_t>(value);
  }
  // `add` also serves as `useSort`, so an explicit index is honoured even in a sorted list. An
  // index of -1 survives the signed cast and appends.
  return Insert(add ? -1 : static_cast<int>(static_cast<intptr_t>(index)), std::move(item), owner, control, add);
}

int ListItems::Find(int start, std::string_view text, bool exact) const {
  int n = Count();
  if (n == 0) return -1;
  // The start item is tried last. With 5 items and start 3, the order is 4, 0, 1, 2, 3.
  int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (!hasStrings) {
      // Without strings the search compares item data.
      uintptr_t want = 0;
      // At most a pointer's worth of bytes is copied; a shorter text leaves the rest zero.
      std::memcpy(&want, text.data(), std::min(text.size(), sizeof want));
      if (items[i].data == want) return i;
      continue;
    }
    const std::string& t = items[i].text;
    if (exact ? CompareNoCase(t, text) == 0 : StartsWithNoCase(t, text)) return i;
  }
  return -1;
}

std::string ListItems::TextOf(int index) const {
  if (!Valid(index)) return {};
  if (hasStrings) return items[index].text;
  // The raw bytes may include zeros, so callers must use the string's size, not look for a
  // terminator.
  std::string raw(sizeof(uintptr_t), '\0');
  std::memcpy(raw.data(), &items[index].data, sizeof(uintptr_t));
  return raw;
}

void SendDeleteItem(Hwnd owner, Hwnd control, uint32_t ctlType, int index, uintptr_t data) {
  if (!owner) return;
  DeleteItemStruct dis;
  dis.CtlType = ctlType;
  dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(control));
  dis.itemID = static_cast<uint32_t>(index);
  dis.hwndItem = control;
  dis.itemData = data;
  // `dis` can live on the stack because SendMessage returns only after the owner has handled it.
  SendMessage(owner, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
}

// A null `out` only asks for the length. "Open" writes 5 bytes and returns 4; owner data is copied
// without a terminator.
intptr_t ListItems::CopyText(int index, char* out) const {
  if (!Valid(index)) return -1;
  const ListItem& item = items[static_cast<size_t>(index)];
  if (!hasStrings) {
    if (out) std::memcpy(out, &item.data, sizeof(uintptr_t));
    return sizeof(uintptr_t);
  }
  if (out) {
    std::memcpy(out, item.text.data(), item.text.size());
    out[item.text.size()] = '\0';
  }
  return static_cast<intptr_t>(item.text.size());
}

intptr_t ListItems::TextLength(int index) const {
  if (!Valid(index)) return -1;
  return hasStrings ? static_cast<intptr_t>(items[static_cast<size_t>(index)].text.size())
                    : static_cast<intptr_t>(sizeof(uintptr_t));
}

}  // namespace platform::detail
