#pragma once

#include <string>

#include "platform/window/types.h"

// Called once from main, before the main window exists: the 6A7A
// authorisation window (SIXSEVEN) in place of its stand-in, its requests
// through the host link, the toolbar's button 1438, the log-on's comment
// codes, the save dialogs; the single-entry table in the start-up's store
// allocations and its services for the single-entry window.
void WireCustodial();

// The open-file dialog of a load filter, from the User folder: the path, or
// empty after the dialog's error handling when it was cancelled or failed.
std::string ChooseUserFolderLoadFile(platform::Hwnd owner, int filter);
