/*
 * Turns typed calls into messages to a list window and packs fields into sortable 128-bit keys. A
 * ListView keeps just the window handle, so state is asked of the control anew at each call.
 * Requests travel as structs on the caller's stack, and answers are read back from the same
 * structs once SendMessage returns. Sort arrows and header images live in the header window, which
 * Header() finds first. LvSortKeyWriter stands apart from the messages: a key callback fills one,
 * calls Key(), and SortItemsByKey hands that callback to the list.
 */
#include "platform/window/controls/listview.h"

#include <cstring>

#include "platform/window/message_loop.h"

namespace platform {
namespace {
// The pointer is passed as a plain number, so what it points at must stay alive until SendMessage
// returns.
template <class T>
LParam P(T* p) {
  return reinterpret_cast<LParam>(p);
}
}  // namespace

// The text is copied because a string_view need not be terminated and pszText wants a writable
// pointer. The result is negative when the list refuses the column.
int ListView::InsertColumn(int index, std::string_view text, int width, int format) const {
  std::string copy(text);
  LvColumn c;
  c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  c.fmt = format;
  c.cx = width;
  c.pszText = copy.data();
  c.iSubItem = index;
  return static_cast<int>(SendMessage(hwnd_, LVM_INSERTCOLUMN, static_cast<WParam>(index), P(&c)));
}

// Positions count from 0, so this suits a list that has no columns yet. Columns inserted before a
// refusal stay. A title must not be null, as it is turned into a string_view.
bool ListView::InsertColumns(std::span<const ListColumnSpec> columns) const {
  for (size_t c = 0; c < columns.size(); ++c)
    if (InsertColumn(int(c), columns[c].title, columns[c].width, columns[c].right ? LVCFMT_RIGHT : LVCFMT_LEFT) < 0)
      return false;
  return true;
}

bool ListView::DeleteColumn(int index) const { return SendMessage(hwnd_, LVM_DELETECOLUMN, static_cast<WParam>(index), 0) != 0; }

int ListView::ColumnCount() const {
  Hwnd header = Header();
  if (header) return static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0));
  // A list without a header (LVS_NOCOLUMNHEADER) still has its columns.
  int count = 0;
  LvColumn c;
  // The width is asked for because it needs no text buffer; what counts is whether the call
  // succeeds. With three columns, 0 to 2 answer, 3 fails, and the count is 3.
  c.mask = LVCF_WIDTH;
  while (SendMessage(hwnd_, LVM_GETCOLUMN, static_cast<WParam>(count), P(&c))) ++count;
  return count;
}

// Gives at most 259 bytes, the buffer less its terminator. An empty result means either an empty
// heading or a refused call.
std::string ListView::ColumnText(int index) const {
  char buffer[260] = {};
  LvColumn c;
  c.mask = LVCF_TEXT;
  c.pszText = buffer;
  c.cchTextMax = sizeof buffer;
  if (!SendMessage(hwnd_, LVM_GETCOLUMN, static_cast<WParam>(index), P(&c))) return {};
  return buffer;
}

bool ListView::SetColumnText(int index, std::string_view text) const {
  std::string copy(text);
  LvColumn c;
  c.mask = LVCF_TEXT;
  c.pszText = copy.data();
  return SendMessage(hwnd_, LVM_SETCOLUMN, static_cast<WParam>(index), P(&c)) != 0;
}

int ListView::ColumnWidth(int index) const {
  return static_cast<int>(SendMessage(hwnd_, LVM_GETCOLUMNWIDTH, static_cast<WParam>(index), 0));
}

bool ListView::SetColumnWidth(int index, int width) const {
  // The width travels in the low 16 bits: 70000 would arrive as 4464, and -1 as 65535.
  return SendMessage(hwnd_, LVM_SETCOLUMNWIDTH, static_cast<WParam>(index), MAKELPARAM(static_cast<uint16_t>(width), 0)) != 0;
}

bool ListView::SetColumnOrder(const std::vector<int>& order) const {
  return SendMessage(hwnd_, LVM_SETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LParam>(order.data())) != 0;
}

std::vector<int> ListView::ColumnOrder() const {
  // A negative count would become a huge size_t, hence the floor of 0. The vector gets its full
  // size first because the list writes straight into it.
  std::vector<int> order(static_cast<size_t>(std::max(ColumnCount(), 0)));
  if (!order.empty()) SendMessage(hwnd_, LVM_GETCOLUMNORDERARRAY, order.size(), P(order.data()));
  return order;
}

// Reads the format, changes it and writes it back, so that its other bits, such as the alignment,
// survive.
bool ListView::SetSortArrow(int column, int direction) const {
  Hwnd header = Header();
  HdItem item;
  item.mask = HDI_FORMAT;
  if (!header || !SendMessage(header, HDM_GETITEM, static_cast<WParam>(column), P(&item))) return false;
  // Both arrows are cleared first; otherwise turning an up arrow into a down arrow would leave
  // both bits set.
  item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
  if (direction > 0) item.fmt |= HDF_SORTUP;
  if (direction < 0) item.fmt |= HDF_SORTDOWN;
  return SendMessage(header, HDM_SETITEM, static_cast<WParam>(column), P(&item)) != 0;
}

// Gives 0 also when there is no header or the column is refused.
int ListView::SortArrow(int column) const {
  Hwnd header = Header();
  HdItem item;
  item.mask = HDI_FORMAT;
  if (!header || !SendMessage(header, HDM_GETITEM, static_cast<WParam>(column), P(&item))) return 0;
  return (item.fmt & HDF_SORTUP) ? 1 : (item.fmt & HDF_SORTDOWN) ? -1 : 0;
}

bool ListView::SetHeaderImage(int column, int image) const {
  Hwnd header = Header();
  HdItem item;
  item.mask = HDI_FORMAT;
  if (!header || !SendMessage(header, HDM_GETITEM, static_cast<WParam>(column), P(&item))) return false;
  // The mask is widened only after the read, so that the existing format and the new image are
  // written in one message.
  item.mask = HDI_FORMAT | HDI_IMAGE;
  item.fmt |= HDF_IMAGE;
  item.iImage = image;
  return SendMessage(header, HDM_SETITEM, static_cast<WParam>(column), P(&item)) != 0;
}

int ListView::HeaderImage(int column) const {
  Hwnd header = Header();
  HdItem item;
  item.mask = HDI_IMAGE;
  if (!header || !SendMessage(header, HDM_GETITEM, static_cast<WParam>(column), P(&item))) return I_IMAGENONE;
  return item.iImage;
}

Hwnd ListView::Header() const { return static_cast<Hwnd>(SendMessage(hwnd_, LVM_GETHEADER, 0, 0)); }

int ListView::InsertCallbackItem(int index, LParam data, int image) const {
  LvItem item;
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
  item.iItem = index;
  // A marker value, not an address of text: it must never be read through.
  item.pszText = LPSTR_TEXTCALLBACK;
  item.lParam = data;
  item.iImage = image;
  return static_cast<int>(SendMessage(hwnd_, LVM_INSERTITEM, 0, P(&item)));
}

int ListView::InsertItem(int index, std::string_view text, LParam data) const {
  std::string copy(text);
  LvItem item;
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = copy.data();
  item.lParam = data;
  return static_cast<int>(SendMessage(hwnd_, LVM_INSERTITEM, 0, P(&item)));
}

// The row goes in the message's WPARAM and the column in iSubItem; the mask stays 0 because the
// message itself says that text is meant.
bool ListView::SetItemText(int row, int column, std::string_view text) const {
  std::string copy(text);
  LvItem item;
  item.iSubItem = column;
  item.pszText = copy.data();
  return SendMessage(hwnd_, LVM_SETITEMTEXT, static_cast<WParam>(row), P(&item)) != 0;
}

std::string ListView::ItemText(int row, int column) const {
  // Zeroed, so a call that writes nothing yields an empty string. At most 1023 bytes of text fit.
  char buffer[1024] = {};
  LvItem item;
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  SendMessage(hwnd_, LVM_GETITEMTEXT, static_cast<WParam>(row), P(&item));
  return buffer;
}

LParam ListView::ItemData(int row) const {
  LvItem item;
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessage(hwnd_, LVM_GETITEM, 0, P(&item));
  // Stays 0 if the call fails, which looks the same as an item whose data is 0.
  return item.lParam;
}

bool ListView::SetItemData(int row, LParam data) const {
  LvItem item;
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = data;
  return SendMessage(hwnd_, LVM_SETITEM, 0, P(&item)) != 0;
}

bool ListView::DeleteItem(int row) const { return SendMessage(hwnd_, LVM_DELETEITEM, static_cast<WParam>(row), 0) != 0; }
bool ListView::DeleteAllItems() const { return SendMessage(hwnd_, LVM_DELETEALLITEMS, 0, 0) != 0; }
int ListView::ItemCount() const { return static_cast<int>(SendMessage(hwnd_, LVM_GETITEMCOUNT, 0, 0)); }
bool ListView::SetItemCount(int count) const {
  return SendMessage(hwnd_, LVM_SETITEMCOUNT, static_cast<WParam>(count), 0) != 0;
}

bool ListView::Select(int row, bool selected) const {
  LvItem item;
  // Limits the change to the selection bit, so the focus stays as it is. Deselecting sends the
  // same mask with a state of 0.
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  return SendMessage(hwnd_, LVM_SETITEMSTATE, static_cast<WParam>(static_cast<intptr_t>(row)), P(&item)) != 0;
}

bool ListView::SetFocusedItem(int row) const {
  LvItem item;
  item.stateMask = LVIS_FOCUSED;
  item.state = LVIS_FOCUSED;
  return SendMessage(hwnd_, LVM_SETITEMSTATE, static_cast<WParam>(row), P(&item)) != 0;
}

int ListView::FocusedItem() const { return NextItem(-1, LVNI_FOCUSED); }
int ListView::SelectedCount() const { return static_cast<int>(SendMessage(hwnd_, LVM_GETSELECTEDCOUNT, 0, 0)); }

std::vector<int> ListView::SelectedItems() const {
  std::vector<int> out;
  // The search begins after the row given, and -1 begins before the first. With rows 2 and 5
  // selected it yields 2, 5, then -1, which ends the loop.
  for (int i = NextItem(-1, LVNI_SELECTED); i >= 0; i = NextItem(i, LVNI_SELECTED)) out.push_back(i);
  return out;
}

int ListView::NextItem(int start, uint32_t flags) const {
  return static_cast<int>(SendMessage(hwnd_, LVM_GETNEXTITEM, static_cast<WParam>(static_cast<intptr_t>(start)), flags));
}

// Searches from the top, so of several rows with the same data the first is found; -1 when there
// is none.
int ListView::FindItemByData(LParam data) const {
  LvFindInfo f;
  f.flags = LVFI_PARAM;
  f.lParam = data;
  return static_cast<int>(SendMessage(hwnd_, LVM_FINDITEM, static_cast<WParam>(static_cast<intptr_t>(-1)), P(&f)));
}

// Sorting moves items, so row numbers obtained earlier may name other items afterwards.
bool ListView::SortItems(PfnLvCompare compare, LParam sortValue) const {
  return SendMessage(hwnd_, LVM_SORTITEMS, static_cast<WParam>(sortValue), reinterpret_cast<LParam>(compare)) != 0;
}

bool ListView::SortItemsByKey(PfnLvSortKey key, LParam sortValue, bool descending) const {
  const LvSortByKey sort{key, sortValue, descending};
  return SendMessage(hwnd_, LVM_SORTITEMSBYKEY, 0, reinterpret_cast<LParam>(&sort)) != 0;
}

// Shifts the fields already packed left and puts the new one in the lowest bits. Unsigned(5, 4)
// then Unsigned(3, 8) leaves 0x503 in `low` and 12 bits used.
LvSortKeyWriter& LvSortKeyWriter::Unsigned(uint64_t value, int bits, bool descending) {
  if (bits < 1 || bits > 64 || used_ + bits > 128) return *this;  // a layout error: the field is left out
  // Shifting a 64-bit number by 64 is undefined, so the full width has its own case here and
  // below.
  const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  // Without the cut, excess bits would spill into the fields packed before.
  value &= mask;
  // Mirrors the value within its bits: in 4 bits, 5 becomes 10 and 0 becomes 15.
  if (descending) value = mask - value;
  if (bits == 64) {
    key_.high = key_.low;
    key_.low = value;
  } else {
    // The top bits of `low` carry over into `high`, so this must come before `low` is shifted.
    key_.high = key_.high << bits | key_.low >> (64 - bits);
    key_.low = key_.low << bits | value;
  }
  used_ += bits;
  return *this;
}

LvSortKeyWriter& LvSortKeyWriter::Real(double value, bool descending) {
  // Negative zero also equals 0 and is replaced by positive zero; their bit patterns differ and
  // would give two keys.
  if (value == 0) value = 0;
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr uint64_t kSign = uint64_t{1} << 63;
  // Positive numbers get the top bit set, which puts them above the negative ones. Negative
  // numbers are inverted whole, so a larger magnitude sorts lower: -2.0 starts 0x3FFF, -1.0 starts
  // 0x400F and 1.0 starts 0xBFF0.
  return Unsigned(bits & kSign ? ~bits : bits | kSign, 64, descending);
}

// Moves the packed bits up against bit 127 and leaves the writer unchanged. The 12 bits 0x503 give
// a shift of 116 and a `high` of 0x5030000000000000.
LvSortKey LvSortKeyWriter::Key() const {
  const int shift = 128 - used_;
  if (shift >= 128) return {};
  if (shift >= 64) return {key_.low << (shift - 64), 0};
  // A full key needs no move, and the line below would shift by 64.
  if (shift == 0) return key_;
  return {key_.high << shift | key_.low >> (64 - shift), key_.low << shift};
}

LvSortKeyWriter& LvSortKeyWriter::Signed(int64_t value, int bits, bool descending) {
  // Checked here as well as in Unsigned, because the bias below shifts by bits - 1.
  if (bits < 1 || bits > 64) return *this;
  // Biased by half the range: the most negative value becomes 0.
  const uint64_t bias = bits >= 64 ? uint64_t{1} << 63 : uint64_t{1} << (bits - 1);
  // In 8 bits the bias is 128: -128 becomes 0, -1 becomes 127 and 127 becomes 255. A value of 128
  // would wrap to 0 and sort first.
  return Unsigned(static_cast<uint64_t>(value) + bias, bits, descending);
}

bool ListView::EnsureVisible(int row) const { return SendMessage(hwnd_, LVM_ENSUREVISIBLE, static_cast<WParam>(row), 0) != 0; }
bool ListView::Scroll(int dx, int dy) const {
  return SendMessage(hwnd_, LVM_SCROLL, static_cast<WParam>(static_cast<intptr_t>(dx)), dy) != 0;
}
int ListView::TopIndex() const { return static_cast<int>(SendMessage(hwnd_, LVM_GETTOPINDEX, 0, 0)); }
int ListView::CountPerPage() const { return static_cast<int>(SendMessage(hwnd_, LVM_GETCOUNTPERPAGE, 0, 0)); }

Rect ListView::ItemRect(int row, int code) const {
  // The message reads the wanted part from the first field, then overwrites it with the left edge.
  // A failure returns an empty rectangle so that the code is not taken for a coordinate.
  Rect r{code, 0, 0, 0};
  if (!SendMessage(hwnd_, LVM_GETITEMRECT, static_cast<WParam>(row), P(&r))) return {};
  return r;
}

Rect ListView::SubItemRect(int row, int column) const {
  // Here two fields carry input: the part in the first and the column in the second.
  Rect r{LVIR_LABEL, column, 0, 0};
  if (!SendMessage(hwnd_, LVM_GETSUBITEMRECT, static_cast<WParam>(row), P(&r))) return {};
  return r;
}

LvHitTestInfo ListView::HitTest(Point p) const {
  LvHitTestInfo info;
  info.pt = p;
  // The result is not checked: a miss shows as iItem -1.
  SendMessage(hwnd_, LVM_SUBITEMHITTEST, 0, P(&info));
  return info;
}

bool ListView::RedrawItems(int first, int last) const {
  return SendMessage(hwnd_, LVM_REDRAWITEMS, static_cast<WParam>(first), last) != 0;
}

uint32_t ListView::ExtendedStyle() const {
  return static_cast<uint32_t>(SendMessage(hwnd_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

// Changes the style bits named in `mask` and returns the style from before.
uint32_t ListView::SetExtendedStyle(uint32_t mask, uint32_t style) const {
  return static_cast<uint32_t>(SendMessage(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style));
}

bool ListView::SetBkColor(ColorRef color) const { return SendMessage(hwnd_, LVM_SETBKCOLOR, 0, color) != 0; }
bool ListView::SetTextColor(ColorRef color) const { return SendMessage(hwnd_, LVM_SETTEXTCOLOR, 0, color) != 0; }
bool ListView::SetTextBkColor(ColorRef color) const { return SendMessage(hwnd_, LVM_SETTEXTBKCOLOR, 0, color) != 0; }
// Returns the image list previously set for `which`.
HImageList ListView::SetImageList(HImageList list, int which) const {
  return static_cast<HImageList>(SendMessage(hwnd_, LVM_SETIMAGELIST, static_cast<WParam>(which), static_cast<LParam>(list)));
}

}  // namespace platform
