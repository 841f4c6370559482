// The basket order panel's items: the heading strip, the basket order rows,
// the statistics line and the two drop-down lists; the rows sort by the
// display names of their scrips.
#include <cstdio>
#include <cstring>

#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/paint.h"
#include "workstation/orderkinds/basket/basket_order_panel.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

constexpr ColorRef kHeadingRed = RGB(128, 0, 0);
constexpr ColorRef kListBackground = RGB(222, 250, 254);
constexpr ColorRef kWhite = RGB(255, 255, 255);
constexpr ColorRef kSelectionBlue = RGB(0, 0, 255);
// An owner-drawn list or combo box without a current item is drawn with item id -1, which is this
// value unsigned.
constexpr uint32_t kNoItem = 0xFFFFFFFFu;

constexpr const char* kTitles[] = {"Scrip ID", "TotalQty", " ExecQty", " PendQty", "Weightage", "   Rate Considered",
                                   "   Ord ID"};
// Widths in average characters: the heading's columns after the first, and the rows'.
constexpr int kTitleWidths[] = {11, 11, 11, 10, 18, 20};
// Only the fifth width differs from the heading's, 15 against 18. With a unit of 8 the rows'
// columns end at 122, 210, 298, 386, 466, 586 and 746.
constexpr int kRowWidths[] = {11, 11, 11, 10, 15, 20};

void DrawCellText(Hdc dc, const Rect& row, int left, int right, const std::string& text) {
  Rect cell = row;
  cell.left = row.left + left;
  cell.right = row.left + right;
  DrawText(dc, text, &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Has to run before any text of the item: it covers the old contents and sets the transparent
// mode, without which each text would paint its own background box.
void Fill(const DrawItemStruct& item, ColorRef colour) {
  HBrush brush = CreateSolidBrush(colour);
  FillRect(item.hDC, &item.rcItem, brush);
  DeleteObject(brush);
  SetBkMode(item.hDC, TRANSPARENT);
}

void DrawHeading(const DrawItemStruct& item, int unit) {
  Fill(item, kWhite);
  SetTextColor(item.hDC, kHeadingRed);
  // The first title is inset by 15 pixels, but its column ends at 15 units, so the next starts at
  // 120 when the unit is 8.
  int left = 15, right = 15 * unit;
  DrawCellText(item.hDC, item.rcItem, left, right, kTitles[0]);
  for (int c = 0; c < 6; ++c) {
    left = right;
    right = left + kTitleWidths[c] * unit;
    DrawCellText(item.hDC, item.rcItem, left, right, kTitles[c + 1]);
  }
}

void DrawRow(const DrawItemStruct& item, int unit) {
  Fill(item, kListBackground);
  if (item.itemID == kNoItem) return;
  // The item data is an index into the basket order records, not a list position, since the list
  // is sorted.
  const BasketPanelRow row = BasketOrderRow(int32_t(item.itemData));
  if (row.drawn) {
    SetTextColor(item.hDC, row.colour);
    int left = 2, right = 15 * unit + 2;
    DrawCellText(item.hDC, item.rcItem, left, right, row.columns[0]);
    for (int c = 0; c < 6; ++c) {
      left = right;
      // c counts from the second column, so c == 4 is columns[5], Rate Considered.
      right = left + kRowWidths[c] * unit;
      // The rate stands two characters into its column.
      DrawCellText(item.hDC, item.rcItem, c == 4 ? left + 2 * unit : left, right, row.columns[size_t(c) + 1]);
    }
  }
  // Frames come last so that the text does not cover them, and they are drawn even for a row
  // without contents.
  if (item.itemState & ODS_SELECTED) DrawItemSelection(item, 0);
  if (item.itemState & ODS_FOCUS) DrawFocusInColour(item, 0, kWhite);
}

// Draws the text kept in the panel state without working it out, so BuildBasketStatistics must
// have run before a repaint can show new figures.
void DrawStatistics(const DrawItemStruct& item, int unit) {
  Fill(item, kWhite);
  if (item.itemID == kNoItem) return;
  SetTextColor(item.hDC, kHeadingRed);
  DrawCellText(item.hDC, item.rcItem, 4, 11 * unit + 604, BasketPanel().statistics);
}

// Both drop-down lists carry indices into the client list as item data; the flag only picks which
// field is shown. Entry 0 thus reads "--ALL--" in one and "0" in the other.
void DrawClientItem(const DrawItemStruct& item, bool orderId) {
  Fill(item, kWhite);
  if (item.itemID == kNoItem) {
    DrawFocusOnBackground(item, 0, kWhite);
    return;
  }
  const BasketStoreState& s = BasketStore();
  const auto entry = int32_t(item.itemData);
  // An index past the count can remain in a list after the client list was started over; such an
  // item is left blank.
  if (entry < 0 || entry >= s.clientCount) return;
  const BasketClientEntry& e = s.clients[size_t(entry)];
  std::string text;
  if (orderId) {
    char id[32];
    std::snprintf(id, sizeof id, "%llu", static_cast<unsigned long long>(e.BasketOrderId));
    text = id;
  } else {
    text = std::string(BasketText(e.ClientId));
  }
  Rect r = item.rcItem;
  r.left += 2;
  SetTextColor(item.hDC, RGB(0, 0, 0));
  DrawText(item.hDC, text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item.itemState & ODS_SELECTED) DrawSelectionInColour(item, 0, kSelectionBlue);
  if (item.itemState & ODS_FOCUS) DrawFocusInColour(item, 0, kWhite);
}

// Gives an empty name both for an index outside the store and for a scrip the master lacks.
std::string NameOfRecord(uintptr_t recordIndex) {
  const BasketOrderRecord* r = BasketRecordAt(int32_t(recordIndex));
  return r ? BasketScripDisplayName(r->ScripCode) : std::string();
}

}  // namespace

bool IsBasketPanelList(uint32_t id) {
  return id == kBasketPanelClientIds || id == kBasketPanelOrderIds || id == kBasketPanelHeading ||
         id == kBasketPanelOrderList || id == kBasketPanelStatistics;
}

bool DrawBasketPanelItem(const DrawItemStruct& item) {
  if (!IsBasketPanelList(item.CtlID)) return false;
  // Without a device context there is nothing to draw on, but the item still counts as handled
  // because the control belongs to the panel.
  if (!item.hDC) return true;
  const int unit = BasketPanel().averageCharWidth;
  switch (item.CtlID) {
    case kBasketPanelHeading: DrawHeading(item, unit); break;
    case kBasketPanelOrderList: DrawRow(item, unit); break;
    case kBasketPanelStatistics: DrawStatistics(item, unit); break;
    case kBasketPanelClientIds: DrawClientItem(item, false); break;
    // Only the Basket Order IDs list is left here, as the check at the top has turned away foreign
    // controls.
    default: DrawClientItem(item, true); break;
  }
  return true;
}

int CompareBasketPanelItems(const CompareItemStruct& c) {
  if (c.CtlID != uint32_t(kBasketPanelOrderList)) return 0;
  const std::string one = NameOfRecord(c.itemData1), two = NameOfRecord(c.itemData2);
  // A record whose scrip the master lacks compares equal.
  if (one.empty() || two.empty()) return 0;
  // Compares bytes, so capital letters sort before small ones.
  const int order = one.compare(two);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}
