// The report list view and its header: columns (header texts, images, sort
// arrows, order), items and sub-items with texts supplied on request
// (LPSTR_TEXTCALLBACK, LVN_GETDISPINFO), item data, selection and focus, hit
// testing, scrolling, custom draw per cell, sorting with a callback or by
// one key an item, extended
// styles; virtual lists (LVS_OWNERDATA) keep no rows at all.
//
// Cell texts are never stored for callback items: a paint of N visible rows
// asks the owner for N rows' cells (one LVN_GETDISPINFO and, with custom
// draw, one NM_CUSTOMDRAW per cell). QueryListViewCells asks the same way
// for renderers and inspection.
#pragma once

#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "platform/window/controls/common.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/types.h"

namespace platform {

struct LvItem {
  uint32_t mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  uint32_t state = 0;
  uint32_t stateMask = 0;
  char* pszText = nullptr;  // LPSTR_TEXTCALLBACK: asked of the owner when shown
  int cchTextMax = 0;
  int iImage = 0;
  LParam lParam = 0;
  int iIndent = 0;
};

// True when a text callback asks for the item's text and has room for it.
inline bool WantsItemText(const LvItem& item) {
  return (item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0;
}

// Answers a text callback: `text` cut to the buffer the list gave, always
// terminated. Nothing when the item has no buffer.
void SetCallbackText(LvItem& item, std::string_view text);

// A report list's column as a window declares it: heading, width in pixels, and
// whether its cells are right-aligned.
struct ListColumnSpec {
  const char* title;
  int width;
  bool right;
};

struct LvColumn {
  uint32_t mask = 0;
  int fmt = 0;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};

struct NmListView {
  NmHdr hdr;
  int iItem = -1;
  int iSubItem = 0;
  uint32_t uNewState = 0;
  uint32_t uOldState = 0;
  uint32_t uChanged = 0;
  Point ptAction;
  LParam lParam = 0;
};

struct NmItemActivate {
  NmHdr hdr;
  int iItem = -1;
  int iSubItem = 0;
  uint32_t uNewState = 0;
  uint32_t uOldState = 0;
  uint32_t uChanged = 0;
  Point ptAction;
  LParam lParam = 0;
  uint32_t uKeyFlags = 0;
};
inline constexpr uint32_t LVKF_ALT = 0x0001;
inline constexpr uint32_t LVKF_CONTROL = 0x0002;
inline constexpr uint32_t LVKF_SHIFT = 0x0004;

struct NmLvDispInfo {
  NmHdr hdr;
  LvItem item;
};

// LVN_GETINFOTIP: the owner writes the tip of an item (at most cchTextMax
// bytes, terminated) into pszText, which starts empty.
struct NmLvGetInfoTip {
  NmHdr hdr;
  uint32_t dwFlags = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iItem = -1;
  int iSubItem = 0;
  LParam lParam = 0;
};
inline constexpr int INFOTIPSIZE = 1024;

struct NmLvCustomDraw {
  NmCustomDraw nmcd;
  ColorRef clrText = 0;
  ColorRef clrTextBk = 0;
  int iSubItem = 0;
};

struct NmLvKeyDown {
  NmHdr hdr;
  uint16_t wVKey = 0;
  uint32_t flags = 0;
};

struct NmLvCacheHint {
  NmHdr hdr;
  int iFrom = 0;
  int iTo = 0;
};

struct NmLvOdStateChange {
  NmHdr hdr;
  int iFrom = 0;
  int iTo = 0;
  uint32_t uNewState = 0;
  uint32_t uOldState = 0;
};

struct LvHitTestInfo {
  Point pt;
  uint32_t flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

struct LvFindInfo {
  uint32_t flags = 0;
  const char* psz = nullptr;
  LParam lParam = 0;
  Point pt;
  uint32_t vkDirection = 0;
};

struct NmLvFindItem {
  NmHdr hdr;
  int iStart = 0;
  LvFindInfo lvfi;
};

// The comparison of LVM_SORTITEMS: the two items' data and the sort value;
// negative when the first comes first.
using PfnLvCompare = int (*)(LParam, LParam, LParam);

// The key of LVM_SORTITEMSBYKEY: 128 bits compared as one unsigned number,
// `high` first. The owner makes one key per item (LvSortKeyWriter packs
// several fields into one), the list sorts the keys with no call per
// comparison.
struct LvSortKey {
  uint64_t high = 0;
  uint64_t low = 0;
  friend bool operator==(const LvSortKey&, const LvSortKey&) = default;
  friend bool operator<(const LvSortKey& a, const LvSortKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};
// The key of one item: its data and the sort value.
using PfnLvSortKey = LvSortKey (*)(LParam data, LParam sortValue);
// What LVM_SORTITEMSBYKEY's lParam points at. Descending reverses the order
// of the keys; items of equal keys keep their order either way, as a stable
// sort through a comparison that negates its result would keep them.
struct LvSortByKey {
  PfnLvSortKey key = nullptr;
  LParam sortValue = 0;
  bool descending = false;
};

// Packs fields into a sort key, the first written the most significant: each
// field takes `bits` bits (1..64, at most 128 in all) and keeps the order of
// its values, reversed where descending. A signed field's value must fit its
// bits as a two's complement number, an unsigned field's as an unsigned one.
class LvSortKeyWriter {
 public:
  LvSortKeyWriter& Unsigned(uint64_t value, int bits, bool descending = false);
  LvSortKeyWriter& Signed(int64_t value, int bits, bool descending = false);
  LvSortKeyWriter& Flag(bool value, bool descending = false) { return Unsigned(value ? 1 : 0, 1, descending); }
  // 64 bits in the order of the numbers, the two zeros one value (a NaN
  // sorts beyond the infinity of its sign).
  LvSortKeyWriter& Real(double value, bool descending = false);
  // The fields from the top bit down: keys of fewer fields compare as if
  // the missing ones were 0.
  LvSortKey Key() const;

 private:
  LvSortKey key_;
  int used_ = 0;
};

// ---- Header control ---------------------------------------------------------------
struct HdItem {
  uint32_t mask = 0;
  int cxy = 0;
  char* pszText = nullptr;
  HBitmap hbm = 0;
  int cchTextMax = 0;
  int fmt = 0;
  LParam lParam = 0;
  int iImage = 0;
  int iOrder = 0;
};

struct NmHeader {
  NmHdr hdr;
  int iItem = 0;
  int iButton = 0;
  HdItem* pitem = nullptr;
};

struct HdHitTestInfo {
  Point pt;
  uint32_t flags = 0;
  int iItem = -1;
};
inline constexpr uint32_t HHT_NOWHERE = 0x0001;
inline constexpr uint32_t HHT_ONHEADER = 0x0002;
inline constexpr uint32_t HHT_ONDIVIDER = 0x0004;

// ---- Cells as shown ----------------------------------------------------------------
struct ListCell {
  std::string text;
  int image = -1;
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  LogFont font;
};
struct ListRow {
  int index = 0;
  LParam data = 0;
  bool selected = false;
  bool focused = false;
  std::vector<ListCell> cells;  // in column order as displayed
};
// Rows first..last as the owner supplies them (texts, images, custom-draw
// colours), asked exactly as a paint asks. Owner thread.
std::vector<ListRow> QueryListViewCells(Hwnd list, int first, int last);

// The info tip of an item as the owner gives it (LVN_GETINFOTIP), for a list
// with LVS_EX_INFOTIP; empty otherwise. Owner thread.
std::string ListViewInfoTip(Hwnd list, int item, int subItem = 0);

// A typed view of a list-view window: the messages, read well.
class ListView {
 public:
  explicit ListView(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }

  int InsertColumn(int index, std::string_view text, int width, int format = LVCFMT_LEFT) const;
  // Inserts the columns in order; false at the first one the list refuses.
  bool InsertColumns(std::span<const ListColumnSpec> columns) const;
  bool DeleteColumn(int index) const;
  int ColumnCount() const;
  std::string ColumnText(int index) const;
  bool SetColumnText(int index, std::string_view text) const;
  int ColumnWidth(int index) const;
  bool SetColumnWidth(int index, int width) const;
  bool SetColumnOrder(const std::vector<int>& order) const;
  std::vector<int> ColumnOrder() const;
  // The header's sort arrow on a column: +1 up, -1 down, 0 none.
  bool SetSortArrow(int column, int direction) const;
  int SortArrow(int column) const;
  bool SetHeaderImage(int column, int image) const;
  int HeaderImage(int column) const;
  Hwnd Header() const;

  // An item whose texts come from the owner (LVN_GETDISPINFO).
  int InsertCallbackItem(int index, LParam data, int image = I_IMAGECALLBACK) const;
  int InsertItem(int index, std::string_view text, LParam data = 0) const;
  bool SetItemText(int row, int column, std::string_view text) const;
  std::string ItemText(int row, int column) const;
  LParam ItemData(int row) const;
  bool SetItemData(int row, LParam data) const;
  bool DeleteItem(int row) const;
  bool DeleteAllItems() const;
  int ItemCount() const;
  bool SetItemCount(int count) const;  // virtual lists

  bool Select(int row, bool selected = true) const;  // -1: all rows
  bool SetFocusedItem(int row) const;
  int FocusedItem() const;
  int SelectedCount() const;
  std::vector<int> SelectedItems() const;
  int NextItem(int start, uint32_t flags) const;
  int FindItemByData(LParam data) const;

  bool SortItems(PfnLvCompare compare, LParam sortValue) const;
  // Sorts by one key an item (LVM_SORTITEMSBYKEY): `key` is called once per
  // item, not per comparison; equal keys keep their order.
  bool SortItemsByKey(PfnLvSortKey key, LParam sortValue, bool descending = false) const;
  bool EnsureVisible(int row) const;
  bool Scroll(int dx, int dy) const;
  int TopIndex() const;
  int CountPerPage() const;
  Rect ItemRect(int row, int code = LVIR_BOUNDS) const;
  Rect SubItemRect(int row, int column) const;
  LvHitTestInfo HitTest(Point p) const;
  bool RedrawItems(int first, int last) const;

  uint32_t ExtendedStyle() const;
  uint32_t SetExtendedStyle(uint32_t mask, uint32_t style) const;
  bool SetBkColor(ColorRef color) const;
  bool SetTextColor(ColorRef color) const;
  bool SetTextBkColor(ColorRef color) const;
  HImageList SetImageList(HImageList list, int which) const;

 private:
  Hwnd hwnd_;
};

}  // namespace platform
