// One line of the two index strips at the main window's lower right corner
// (the ticker IndexWin and the all-indices strip ALLINDEXWIN): a name, a
// value, an up or down arrow and the change in whole points; how both draw
// and place themselves.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/common.h"

// The change in whole points between a value and its reference, both in
// hundredths: 50 hundredths or more round up. No sign: the arrow shows it.
int32_t IndexChangePoints(int32_t value, int32_t reference);

// What a strip line shows; empty texts and no arrow for a value of 0.
struct IndexStripLine {
  std::string name;    // " %s" followed by 27 blanks
  std::string value;   // "%5ld.%02d "
  std::string change;  // " %ld" followed by 11 blanks
  int arrow = 0;       // +1 MORVALUP, -1 MORVALDOWN, 0 none
};

// The line of a named value against its reference; `compared` false leaves
// out the arrow and the change.
IndexStripLine MakeIndexStripLine(const char* name, size_t nameSize, int32_t value, int32_t reference, bool compared);

// "name|value|arrow|change", the arrow named by its bitmap: what a dump shows.
std::string IndexStripLineText(const IndexStripLine& line);

// Draws the line into the item shrunk by the margin's magnitude, from x = 2
// to 215 on black in the text colour; the change from x = 223 to changeRight;
// then the selection and focus frames on the window background.
void DrawIndexStripLine(const platform::DrawItemStruct& item, int margin, const IndexStripLine& line,
                        platform::ColorRef textColour, int changeRight);

// The strips' list items: the draw-entire action by `drawEntire` with margin
// -2, the selection and focus actions and the no-item case on the window
// background; false for an item of another list.
bool DrawIndexStripItem(const platform::DrawItemStruct& item, int listId,
                        void (*drawEntire)(const platform::DrawItemStruct& item, int margin));

// Moves a strip so that its right edge meets the main window's outer right
// edge and its bottom lies `above` pixels over the outer bottom edge, in the
// main window's client coordinates; the strip keeps its own size.
void PlaceIndexStrip(platform::Hwnd mainWindow, platform::Hwnd strip, int above);
