/*
 * Paints owner-drawn list items and holds a few edit, menu and colour helpers. A scrip item is
 * drawn in steps: NoItem filters out empty requests, ScripOf turns the item data into a master
 * record, and DrawItemText paints the text. That last step adds a highlight when the shared UI
 * state says a list is open on this item. The public selection and focus routines draw the frames,
 * and DrawItemSelection also inverts the item.
 */
#include "workstation/shell/ui/owner_drawn.h"

#include <cstring>
#include <string>

#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

namespace {

constexpr ColorRef kBlue = RGB(0, 0, 255);
constexpr ColorRef kWhite = RGB(255, 255, 255);

Rect Framed(const DrawItemStruct& item, int margin) { return item.rcItem.Inflate(margin, margin); }

void FrameWithColour(const DrawItemStruct& item, const Rect& rect, ColorRef colour) {
  // A brush made here must be deleted here, or each repaint would use up another GDI object. The
  // stock brushes below belong to the system and are not deleted.
  HBrush brush = CreateSolidBrush(colour);
  FrameRect(item.hDC, &rect, brush);
  DeleteObject(brush);
}

void FrameWithStock(const DrawItemStruct& item, const Rect& rect, int stock) {
  FrameRect(item.hDC, &rect, GetStockObject(stock));
}

bool NoItem(const DrawItemStruct& item) {
  return !item.hDC || item.itemData == static_cast<uintptr_t>(-1);
}

// The record behind a scrip item, or null for an index the master does not have.
const ScripMasterRecord* ScripOf(const DrawItemStruct& item) {
  const auto& scrips = ScripMaster().scripMaster;
  // Item data is an index into the scrip master, not a pointer, so it names a different record
  // once the master's order changes. Read as signed, a value such as -1 is rejected instead of
  // passing for a huge index.
  auto index = static_cast<intptr_t>(item.itemData);
  if (index < 0 || static_cast<size_t>(index) >= scrips.size()) return nullptr;
  return &scrips[static_cast<size_t>(index)];
}

template <size_t N>
std::string Field(const char (&field)[N]) {
  // strnlen stops at the array's end, so a field filled to its last character without a NUL is
  // read correctly.
  return std::string(field, strnlen(field, N));
}

bool ListOpenHighlight(const DrawItemStruct& item) {
  const WorkstationUiState& ui = WorkstationUi();
  return ui.listOpen && static_cast<int>(item.itemID) == ui.listOpenSelection;
}

// Draws the padded text; when the list-open highlight applies, the bare text
// over it and the highlight frames.
void DrawItemText(const DrawItemStruct& item, std::string text, size_t width, uint32_t flags, bool highlightable,
                  std::string highlight) {
  // Width 0 leaves the text as it is. Any other width is exact, so a longer text is cut to it.
  if (width) PadString(text, ' ', width);
  Rect rect = item.rcItem;
  DrawText(item.hDC, text, &rect, flags);
  if (highlightable && ListOpenHighlight(item)) {
    // A fresh copy of the rectangle, since DrawText is given a pointer to the first one and may
    // change it.
    Rect over = item.rcItem;
    DrawText(item.hDC, highlight, &over, flags);
    // The frames come after both texts so that they stay on top; the margin of -1 sets the focus
    // frame inside the selection frame.
    DrawSelectionInColour(item, 0, kBlue);
    DrawFocusInColour(item, -1, kWhite);
  }
}

void DrawScripName(const DrawItemStruct& item, uint32_t flags) {
  if (NoItem(item)) return;
  const ScripMasterRecord* scrip = ScripOf(item);
  if (!scrip) return;
  std::string name = Field(scrip->DisplayName);
  DrawItemText(item, " " + name, 40, flags, true, name);
}

void DrawScripCode(const DrawItemStruct& item, uint32_t flags) {
  if (NoItem(item)) return;
  const ScripMasterRecord* scrip = ScripOf(item);
  if (!scrip) return;
  std::string code = std::to_string(scrip->ScripCode);
  std::string bare = code;
  // Code 1234 is drawn as a blank, the digits and three blanks, 8 characters in all; the highlight
  // text has no leading blank and is 7 long.
  PadString(bare, ' ', 7);
  DrawItemText(item, " " + code, 8, flags, true, bare);
}

}  // namespace

void DrawItemSelection(const DrawItemStruct& item, int margin) {
  if (!item.hDC) return;
  Rect rect = Framed(item, margin);
  // Inverting twice restores the pixels, so inversion has to stay paired: once when the item
  // becomes selected, once when ODA_SELECT reports the change back. On a full redraw of an
  // unselected item nothing was inverted, and only the frame is drawn.
  if (item.itemState & ODS_SELECTED) {
    InvertRect(item.hDC, &rect);
    FrameWithStock(item, rect, BLACK_BRUSH);
  } else {
    // A selection that moved away: the earlier inversion is undone first.
    if (item.itemAction & ODA_SELECT) InvertRect(item.hDC, &rect);
    FrameWithColour(item, rect, GetSysColor(COLOR_WINDOW));
  }
}

void DrawItemFocus(const DrawItemStruct& item, int margin) {
  if (!item.hDC) return;
  Rect rect = Framed(item, margin);
  // Losing the focus paints over the grey frame in the window colour, which hides it only on a
  // background of that colour.
  if (item.itemState & ODS_FOCUS) FrameWithStock(item, rect, GRAY_BRUSH);
  else FrameWithColour(item, rect, GetSysColor(COLOR_WINDOW));
}

// The colour is for the unselected state and should be the list's background, so that the old
// black frame vanishes. Nothing is inverted here.
void DrawSelectionOnBackground(const DrawItemStruct& item, int margin, ColorRef colour) {
  if (!item.hDC) return;
  Rect rect = Framed(item, margin);
  if (item.itemState & ODS_SELECTED) FrameWithStock(item, rect, BLACK_BRUSH);
  else FrameWithColour(item, rect, colour);
}

void DrawFocusOnBackground(const DrawItemStruct& item, int margin, ColorRef colour) {
  if (!item.hDC) return;
  Rect rect = Framed(item, margin);
  if (item.itemState & ODS_FOCUS) FrameWithStock(item, rect, GRAY_BRUSH);
  else FrameWithColour(item, rect, colour);
}

// The reverse of DrawSelectionOnBackground: the colour marks the selected item, and others get a
// white frame.
void DrawSelectionInColour(const DrawItemStruct& item, int margin, ColorRef colour) {
  if (!item.hDC) return;
  Rect rect = Framed(item, margin);
  if (item.itemState & ODS_SELECTED) FrameWithColour(item, rect, colour);
  else FrameWithStock(item, rect, WHITE_BRUSH);
}

// Here the colour is for items without the focus; the focused one is framed in blue whatever the
// caller passes.
void DrawFocusInColour(const DrawItemStruct& item, int margin, ColorRef colour) {
  if (!item.hDC) return;
  Rect rect = Framed(item, margin);
  if (item.itemState & ODS_FOCUS) FrameWithColour(item, rect, kBlue);
  else FrameWithColour(item, rect, colour);
}

// DT_NOPREFIX draws an "&" in a name as it stands. The plain variants pass 0, so DrawText takes it
// as a prefix that underlines the next character.
void DrawScripNameItem(const DrawItemStruct& item) { DrawScripName(item, DT_NOPREFIX); }
void DrawScripNameItemPlain(const DrawItemStruct& item) { DrawScripName(item, 0); }
void DrawScripCodeItem(const DrawItemStruct& item) { DrawScripCode(item, DT_NOPREFIX); }
void DrawScripCodeItemPlain(const DrawItemStruct& item) { DrawScripCode(item, 0); }

void DrawScripIdItem(const DrawItemStruct& item) {
  if (NoItem(item)) return;
  const ScripMasterRecord* scrip = ScripOf(item);
  if (!scrip) return;
  std::string id = Field(scrip->ScripId);
  DrawItemText(item, " " + id, 40, DT_NOPREFIX, true, id);
}

void DrawScripFullNameItem(const DrawItemStruct& item) {
  if (NoItem(item)) return;
  const ScripMasterRecord* scrip = ScripOf(item);
  if (!scrip) return;
  std::string name = Field(scrip->ScripName);
  // Unlike the short name and the id, the full name has no leading blank, so the text and its
  // highlight come out the same.
  std::string padded = name;
  PadString(padded, ' ', 36);
  DrawItemText(item, name, 36, DT_NOPREFIX, true, padded);
}

void DrawShortClientItem(const DrawItemStruct& item, std::string_view shortClientId) {
  if (NoItem(item)) return;
  // Never highlighted, hence the empty last argument; the id is padded or cut to 11 characters.
  DrawItemText(item, std::string(shortClientId), 11, DT_NOPREFIX, false, {});
}

void DrawMemberItem(const DrawItemStruct& item, int32_t memberId) {
  if (NoItem(item)) return;
  // Member 0 stands for the prompt entry, not for a member.
  std::string text = memberId == 0 ? "--Select--" : std::to_string(memberId);
  DrawItemText(item, text, 0, DT_NOPREFIX, true, text);
}

int PadString(std::string& text, char fill, size_t width) {
  // Sets the exact length: at width 4 "AB" gains two fill characters and "ABCDE" loses its last.
  text.resize(width, fill);
  return 1;
}

void TrimSystemMenu(Hwnd hwnd) {
  HMenu menu = GetSystemMenu(hwnd, false);
  if (!menu) return;
  // Each removal moves the later entries up, so these are not original positions and their order
  // matters. Of entries 0 to 8 this takes 0, 3, 4, 5, 7 and 8, leaving 1, 2 and 6.
  for (uint32_t position : {0u, 2u, 2u, 2u, 3u, 3u}) RemoveMenu(menu, position, MF_BYPOSITION);
  DrawMenuBar(hwnd);
}

LResult NoSpaceEditProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // Character 22 is what Ctrl+V sends, so a keyboard paste is dropped along with typed blanks.
  if (message == WM_CHAR && (wParam == ' ' || wParam == 22)) return 1;
  // A right press only moves the focus here; the edit's previous procedure does not see it.
  if (message == WM_RBUTTONDOWN) {
    SetFocus(hwnd);
    return 0;
  }
  WndProc previous = WorkstationUi().previousEditProc;
  return previous ? CallWindowProc(previous, hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

void InstallNoSpaceEditFilter(Hwnd edit) {
  WndProc previous = SubclassWindow(edit, NoSpaceEditProc);
  // A second call on the same edit gets this filter back as the previous procedure; storing it
  // would make the filter call itself without end. One slot serves all filtered edits, so they
  // need to share the same original procedure.
  if (previous && previous != NoSpaceEditProc) WorkstationUi().previousEditProc = previous;
}

platform::ColorRef TextColourOnWhite(platform::ColorRef colour) {
  // Weighted brightness from 0 to 255, as the weights add up to 1000. Yellow (255, 255, 0) gives
  // 225 and is replaced by black; pure red gives 76 and is kept.
  const int light = (platform::GetRValue(colour) * 299 + platform::GetGValue(colour) * 587 +
                     platform::GetBValue(colour) * 114) / 1000;
  return light > 200 ? platform::RGB(0, 0, 0) : colour;
}
