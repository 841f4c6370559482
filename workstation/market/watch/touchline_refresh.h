// The market watch's periodic repaint and its colours: the main window's
// repaint timer repaints the visible rows whose scrip the broadcast handling
// marked changed; each cell's colours come from DrawTouchlineCell when the
// list paints it; the previous-value snapshot feeds the flash colours.
#pragma once

#include "platform/window/controls/listview.h"

// Visible rows of the list only: a marked row's rectangle is invalidated and
// its mark cleared; an underlying that traded repaints the derivative row
// that shows its premium. Marks of rows out of view are kept.
void RefreshTouchlineRows();

// The list's custom-draw notice for one cell; answers the custom-draw result.
platform::LResult DrawTouchlineCell(platform::NmLvCustomDraw* draw);

// Every scrip's previous-touchline entry becomes its current rates and quantities.
void TakeTouchlineSnapshot();
