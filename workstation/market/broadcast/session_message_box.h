// The session message box "MESSAGEBOX" (title "Alert"): a modeless dialog
// owned by the main window that tells the trader, at the PCAS session's
// order entry, that returned PCAS orders may be sent again. Message 1165
// shows the text in control 9403, brings the box to the top and focuses its
// "OK" button (424); OK (1 or 424), cancel (2, after the focus moves to the
// next visible window) and closing end it, and its destruction hides it and
// forgets its handle. The market watch and every other window go on working
// while it is up.
//
// A ring handler only asks for it (DeferSessionMessageBox): the box is
// created once the drain that asked has returned, never inside it.
#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

inline constexpr int kSessionMessageText = 9403;
inline constexpr int kSessionMessageOk = 424;
inline constexpr uint32_t kSessionMessageShow = 1165;

extern const platform::DialogTemplate MESSAGEBOX;

// Creates the box unless it is open, owned by `owner`, and sends it 1165.
platform::Hwnd ShowSessionMessageBox(platform::Hwnd owner);
// The open box, 0 when none.
platform::Hwnd SessionMessageBoxWindow();
// Asks for the box from inside a ring handler: it comes on a timer, with
// the main window of the frame as its owner.
void DeferSessionMessageBox();
