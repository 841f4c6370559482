// What the profile and settings windows take from the rest of the
// workstation, set by the program's wiring.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printer_fonts.h"

struct ProfilesHooks {
  // A child window of the main window by template name (0 when it does not exist).
  NamedHook<platform::Hwnd(std::string_view)> childWindow{"ProfilesHooks::childWindow"};
  // Forgets a destroyed child window.
  NamedHook<void(std::string_view)> forgetChildWindow{"ProfilesHooks::forgetChildWindow"};
  // The main toolbar's button check mark.
  NamedHook<void(int, bool)> checkToolbarButton{"ProfilesHooks::checkToolbarButton"};
  // After the client list's Apply: the order entry window fills its list anew (2083).
  NamedHook<void()> clientsApplied{"ProfilesHooks::clientsApplied"};
  // The configuration settings window (a settings window, not a profile page).
  NamedHook<void()> openConfigurationSettings{"ProfilesHooks::openConfigurationSettings"};
  // The main toolbar's button enabled or disabled.
  NamedHook<void(int, bool)> enableToolbarButton{"ProfilesHooks::enableToolbarButton"};
  // The trade slips' printer context (nullptr: no printer) and the printer font
  // the workstation holds (read from Font.sel at start-up), with whether one was read.
  NamedHook<platform::PrinterDc*()> printerDc{"ProfilesHooks::printerDc"};
  NamedHook<platform::PrinterFontRecord*()> selectedPrinterFont{"ProfilesHooks::selectedPrinterFont"};
  NamedHook<bool()> printerFontStored{"ProfilesHooks::printerFontStored"};
  // The user INI file ("PROFILE\KDP.INI").
  NamedHook<std::string()> userFile{"ProfilesHooks::userFile"};
};

ProfilesHooks& Profiles();

// The shared flag of the profile pages and the client profiling window: an
// open-file dialog of one of them is up, so none of them may close.
bool& ProfileFileDialogOpen();

// The file buttons of a profile page ("&Load" 136, "&Save Def" 137, "Save &As"
// 1805); kind 1 also the column page's 133, 134 and 135, kind 2 the colour
// page's 1811.
void EnableProfilePageButtons(platform::Hwnd page, bool enable, int kind);

// A profile page's open-file dialog with its filter ("Colour Files(*.cpr)|*.cpr|"),
// starting in the Profile folder, the shared flag set while it is up; the
// chosen path, or none (a cancel or an error has been shown). A filter that
// cannot be made into the dialog's list shows `filterFailure` (caption "Error").
std::optional<std::string> ChooseProfilePageFile(platform::Hwnd page, std::string_view filter,
                                                 std::string_view filterFailure);
// A page shown on top, the profiles window's buttons waiting for it.
void ShowProfilePage(platform::Hwnd page);
// WM_CLOSE of a page: refused while a page's file dialog is up; otherwise the
// page is destroyed and the profiles window takes the focus with its buttons back.
void CloseProfilePage(platform::Hwnd page);

// The next visible window below `window` takes the focus (none when there is none).
void FocusNextVisibleWindow(platform::Hwnd window);

// Esc of a modeless window: the next visible window below takes the focus,
// then the window gets WM_CLOSE.
void EscapeProfileWindow(platform::Hwnd window);
