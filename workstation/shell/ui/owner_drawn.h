// Frames and texts of owner-drawn list, combo and button items, the system
// menu trim and the edit filter that every workstation window uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/controls/common.h"
#include "platform/window/types.h"

// A text colour for rows on white: one too light to read there (the
// touchline's white or yellow text) is drawn black.
platform::ColorRef TextColourOnWhite(platform::ColorRef colour);

// Frame painters: `margin` inflates the item rectangle (negative shrinks it).
void DrawItemSelection(const platform::DrawItemStruct& item, int margin);
void DrawItemFocus(const platform::DrawItemStruct& item, int margin);
void DrawSelectionOnBackground(const platform::DrawItemStruct& item, int margin, platform::ColorRef colour);
void DrawFocusOnBackground(const platform::DrawItemStruct& item, int margin, platform::ColorRef colour);
void DrawSelectionInColour(const platform::DrawItemStruct& item, int margin, platform::ColorRef colour);
void DrawFocusInColour(const platform::DrawItemStruct& item, int margin, platform::ColorRef colour);

// Item painters: the item data is a scrip master index (-1: nothing drawn).
void DrawScripNameItem(const platform::DrawItemStruct& item);
void DrawScripNameItemPlain(const platform::DrawItemStruct& item);
void DrawScripCodeItem(const platform::DrawItemStruct& item);
void DrawScripCodeItemPlain(const platform::DrawItemStruct& item);
void DrawScripIdItem(const platform::DrawItemStruct& item);
void DrawScripFullNameItem(const platform::DrawItemStruct& item);
// The item data is the row of the given short client ids / member ids.
void DrawShortClientItem(const platform::DrawItemStruct& item, std::string_view shortClientId);
void DrawMemberItem(const platform::DrawItemStruct& item, int32_t memberId);

// Appends `fill` up to `width` and ends the text there (a longer text is cut
// to the width: the painters pad display columns). Result 1.
int PadString(std::string& text, char fill, size_t width);

// Removes system menu items by position 0, 2, 2, 2, 3, 3 and redraws the menu bar.
void TrimSystemMenu(platform::Hwnd hwnd);

// The edit filter: swallows blanks and Ctrl+V, a right-button press only focuses.
platform::LResult NoSpaceEditProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
// Puts NoSpaceEditProc in front of an edit control's procedure.
void InstallNoSpaceEditFilter(platform::Hwnd edit);
