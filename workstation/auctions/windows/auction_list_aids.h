// What the auction windows share of their lists and colours: the scrip lists'
// typing (characters reach the dialog, never the list), the header arrows of
// the offer lists, and the dialogs' background.
#pragma once

#include <cstdint>

#include "platform/window/messages.h"
#include "platform/window/types.h"
#include "platform/window/window.h"

// A character typed into a scrip list, sent to the list's dialog: wParam the
// list's id, lParam the character.
inline constexpr uint32_t kAuctionListTypedMessage = platform::WM_APP + 57;

// The dialogs' background, RGB 255, 230, 170 (the details window's is white).
inline constexpr platform::ColorRef kAuctionBackground = platform::RGB(255, 230, 170);
inline constexpr platform::ColorRef kAuctionWhite = platform::RGB(255, 255, 255);

// The header images: "UP_COL_ARROW" 0 and "DOWN_COL_ARROW" 1.
inline constexpr int kUpColumnArrow = 0, kDownColumnArrow = 1, kNoColumnArrow = -1;

// Puts the typing aid in front of a scrip list.
void InstallAuctionListTyping(platform::Hwnd list);

// The two 8 x 10 arrow icons for a list's headers (destroy with DestroyColumnArrows),
// every header without one, every cell on white.
platform::HImageList PrepareOfferList(platform::Hwnd list);
void DestroyColumnArrows(platform::HImageList& images);
// Every header loses its arrow; `column` (-1 none) gets `image`.
void ShowColumnArrow(platform::Hwnd list, int column, int image);

// Esc in an auction window: the focus goes to the next visible window below it.
void FocusWindowBelow(platform::Hwnd window);

// A resized window's control takes `width` x `height`, keeping its place (or
// moving to `top`, keeping its left edge).
void ResizeControl(platform::Hwnd dialog, int id, int width, int height, int top = -1);

// The answer to a dialog's colour request (WM_CTLCOLORDLG, WM_CTLCOLORSTATIC and, with
// `edits`, WM_CTLCOLOREDIT): the brush, the text behind it in `colour`; 0 for other messages.
intptr_t AuctionDialogColour(uint32_t message, platform::WParam wParam, platform::HBrush brush,
                             platform::ColorRef colour, bool edits = false);
