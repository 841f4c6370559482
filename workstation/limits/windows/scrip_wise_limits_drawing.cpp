// The owner-drawn items of the scrip-wise limits window: the column header,
// the limits rows (drawn one item at a time, as the list shows them), the
// group box and the two scrip boxes.
#include <cstring>
#include <string>

#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/windows/scrip_wise_limits_internal.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace scrip_limits {
namespace {

// Paints the window's owner-drawn controls, one item per call. DrawScripLimitsItem picks the
// painter by control id; the header and the limit rows share one column layout, so titles and
// figures line up. An item carries only a row number, and the painter looks up the current values
// in the window table or the engine's groups each time, so a changed row needs only a repaint.
constexpr ColorRef kDarkRed = RGB(128, 0, 0);
constexpr ColorRef kRowBlue = RGB(0, 0, 255);
constexpr ColorRef kRowGrey = RGB(192, 192, 192);
constexpr ColorRef kWhite = RGB(255, 255, 255);
constexpr ColorRef kRed = RGB(255, 0, 0);

struct Columns {
  int codeEnd, idStart, idEnd, buyEnd, sellEnd;
};

// Works out the column edges from the character width. With left 0 and width 8, codeEnd is 88 - 20
// = 68, idStart 98, idEnd 68 + 192 + 75 = 335, buyEnd 423 and sellEnd 511.
Columns ColumnsOf(const Rect& r) {
  const int w = S().charWidth;
  Columns c;
  c.codeEnd = r.left + 11 * w - 20;
  c.idStart = c.codeEnd + 30;
  c.idEnd = c.codeEnd + 24 * w + 75;
  c.buyEnd = c.idEnd + 11 * w;
  c.sellEnd = c.buyEnd + 11 * w;
  return c;
}

void Cell(Hdc dc, const Rect& row, int left, int right, const std::string& text, uint32_t align) {
  Rect cell = row;
  cell.left = left;
  cell.right = right;
  DrawText(dc, text, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// A margin of -1 draws one pixel inside the item, so a focus frame does not cover the selection
// frame. The brush is created on each call and must be deleted, or every repaint would leak one.
void Frame(const DrawItemStruct& item, ColorRef colour, int margin) {
  HBrush brush = CreateSolidBrush(colour);
  const Rect r = item.rcItem.Inflate(margin, margin);
  FrameRect(item.hDC, &r, brush);
  DeleteObject(brush);
}

void FourCells(const DrawItemStruct& item, const std::string& code, const std::string& id, const std::string& buy,
               const std::string& sell) {
  const Columns c = ColumnsOf(item.rcItem);
  Cell(item.hDC, item.rcItem, item.rcItem.left, c.codeEnd, code, DT_RIGHT);
  Cell(item.hDC, item.rcItem, c.idStart, c.idEnd, id, DT_LEFT);
  Cell(item.hDC, item.rcItem, c.idEnd, c.buyEnd, buy, DT_RIGHT);
  Cell(item.hDC, item.rcItem, c.buyEnd, c.sellEnd, sell, DT_RIGHT);
}

void DrawHeader(const DrawItemStruct& item) {
  FillRect(item.hDC, &item.rcItem, GetStockObject(WHITE_BRUSH));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kDarkRed);
  FourCells(item, "S Code ", " Scrip ID  ", "B_Limit", "S_Limit");
}

void DrawRow(const DrawItemStruct& item) {
  HBrush grey = CreateSolidBrush(kRowGrey);
  FillRect(item.hDC, &item.rcItem, grey);
  DeleteObject(grey);
  const ScripWiseLimitRecord* r = S().table.Row(int32_t(item.itemData));
  // Without a row only the grey background and the frames are drawn.
  if (r) {
    const ScripMasterRecord* scrip = Scrip(r->masterIndex);
    // The master's display name comes first; the id kept in the row stands in when the master has
    // no record. Both are fixed-size fields, so their lengths are bounded.
    const std::string name = scrip ? std::string(scrip->DisplayName, strnlen(scrip->DisplayName, sizeof scrip->DisplayName))
                                   : std::string(r->scripId, strnlen(r->scripId, sizeof r->scripId));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, kRowBlue);
    FourCells(item, ScripLimitCodeText(r->scripCode), name, ScripLimitQtyText(r->buyLimitQty),
              ScripLimitQtyText(r->sellLimitQty));
  }
  if (item.itemState & ODS_SELECTED) Frame(item, kWhite, 0);
  if (item.itemState & ODS_FOCUS) Frame(item, kRed, -1);
}

void DrawGroup(const DrawItemStruct& item) {
  FillRect(item.hDC, &item.rcItem, GetStockObject(WHITE_BRUSH));
  const std::vector<GroupLimitRecord> groups = Limits().GroupRows();
  const auto row = size_t(item.itemData);
  // The item may outlast the group it names, so the row is checked against the current list; a
  // missing one stays blank.
  if (row >= groups.size()) return;
  std::string text = " " + std::string(groups[row].groupName, strnlen(groups[row].groupName, 4));
  PadString(text, ' ', 3);
  Rect r = item.rcItem;
  SetBkMode(item.hDC, TRANSPARENT);
  DrawText(item.hDC, text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The blue frame follows shownGroup, not the list's own selection, and the focus frame appears
  // only on that group.
  if (int32_t(row) == S().shownGroup) {
    Frame(item, kRowBlue, 0);
    if (item.itemState & ODS_FOCUS) Frame(item, kWhite, -1);
  }
}

}  // namespace

void DrawScripLimitsItem(const DrawItemStruct& item) {
  if (!item.hDC) return;
  switch (item.CtlID) {
    case kScripLimitsHeader: DrawHeader(item); return;
    case kScripLimitsList:
      // An item id of all ones means the list is empty and its item data names no row.
      if (item.itemID != 0xFFFFFFFFu) DrawRow(item);
      return;
    case kGroupBox:
      if (item.itemID != 0xFFFFFFFFu) DrawGroup(item);
      return;
    case kScripIdBox: DrawScripNameItem(item); return;
    case kScripCodeBox: DrawScripCodeItem(item); return;
    default: return;
  }
}

}  // namespace scrip_limits
