// The market watch list's subclass: the released key carries the selected
// scrip into the other windows (the auction windows in the auction view), a
// drag with the left button held scrolls the list and drops the dragged row
// at a new place, and a right click opens a small popup with the scrip's
// code, ISIN and corporate actions.
#pragma once

#include <cstdint>

#include "common/named_hook.h"
#include "platform/window/types.h"

inline constexpr int kScripInfoPopup = 9999;
inline constexpr int kDefaultRowHeight = 17;

// The Details window as the list sees it.
struct ListInteractionHooks {
  // The scrip master index the Details window shows (its message 1148), -1 none.
  NamedHook<int32_t()> detailsScrip{"ListInteractionHooks::detailsScrip"};
  NamedHook<void(int32_t index)> refreshScripDetails{"ListInteractionHooks::refreshScripDetails"};
  // The Details window's buttons and captions by their ids (8032, 8033; 8034, 8035).
  NamedHook<void(int id, bool enabled)> enableDetailsControl{"ListInteractionHooks::enableDetailsControl"};
  NamedHook<void(int id, const char* text)> setDetailsText{"ListInteractionHooks::setDetailsText"};
};
ListInteractionHooks& ListInteraction();

struct TouchlineDragState {
  bool dragging = false;
  int sourceRow = -1;
  platform::Hwnd popup = 0;
  int popupRow = -1;
};
TouchlineDragState& TouchlineDrag();
void ResetListInteraction();

// Installs TouchlineListProc on the window's list.
void InstallTouchlineListProc(platform::Hwnd list);
platform::LResult TouchlineListProc(platform::Hwnd list, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
// The window's LVN_BEGINDRAG: the drag of row `row` begins.
void BeginTouchlineRowDrag(int row);

// The list's row height, 17 when it cannot be read.
int TouchlineRowHeight(platform::Hwnd list);
// The row a drag released at client y `y` lands on: clamped to the rows, -1
// for an empty list.
int TouchlineDropRow(platform::Hwnd list, int y);

// "&Wt.Avg." and "&Deeper " of the Details window by the scrip's depth tag.
void SetDetailsDepthButtons(int32_t scrip);
