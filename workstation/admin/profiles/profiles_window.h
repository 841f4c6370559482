// PROFILES: the strip of buttons from which the trader opens the profile
// editors and the settings windows. Made on the Profiles command (1427) and
// toggled by 1165; hiding it destroys it, and the next command makes it anew.
#pragma once

#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kProfilesScripsButton = 1813, kProfilesColumnsButton = 1577, kProfilesColoursButton = 1575;
inline constexpr int kProfilesAlertsButton = 1576, kProfilesClientsButton = 1921, kProfilesSettingsButton = 9042;
inline constexpr int kProfilesOrderButton = 9150;
inline constexpr int kProfilesToolbarButton = 1427;

extern const platform::DialogTemplate PROFILES;

platform::Hwnd CreateProfilesWindow(platform::Hwnd mainWindow);
platform::Hwnd ProfilesWindow();
// The page buttons (all but "O&rder"), disabled while a page or editor is open.
void EnableProfilesButtons(bool enable);
// 1165 and WM_CLOSE of an editor opened from the strip: a hidden one is shown
// on top with the strip's buttons disabled (true); a visible one is hidden,
// the buttons enabled and the strip focused, unless `refusal` is not empty,
// which is then told (caption "Error", stop icon) and the editor stays.
bool ShowOrHideProfileEditor(platform::Hwnd editor, std::string_view refusal);
