// NEWSCRIPPROFILE, the "Scrip Profiling" window: the editor of the market
// watch's three profiles. Made hidden at start-up, shown from the profiles
// strip ("&Scrips") by 1165, hidden again on close.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

enum ScripProfileControl : int {
  kSegmentCombo = 9209, kGroupCombo = 9217, kProductCombo = 9211, kCurrencyProductCombo = 9461,
  kAssetCombo = 9214, kCurrencyAssetCombo = 9462, kOptionTypeCombo = 9256, kOptionTypeLabel = 9270,
  kPeriodCombo = 9210, kExpiryCombo = 9218, kStrikeCombo = 9215, kAtmBox = 9268, kItmEdit = 9260,
  kOtmEdit = 9261, kSearchButton = 9216, kDefaultButton = 9232, kScripSetCombo = 9264,
  kIpoButton = 9263, kSpreadButton = 9262, kInactiveButton = 9266, kScripSearchEdit = 9257,
  kExistingText = 9233, kAvailableList = 9226, kAddAllButton = 9219, kSelectAllButton = 9271,
  kAddButton = 9228, kProfile1Button = 9229, kProfile2Button = 9230, kProfile3Button = 9231,
  kProfileKey1 = 9236, kProfileKey2 = 9237, kProfileKey3 = 9238, kPopulatedText = 9234,
  kProfiledList = 9227, kMarkDynamicButton = 9267, kRemoveButton = 9220, kRemoveAllButton = 9221,
  kLoadButton = 9222, kSaveAsButton = 9223, kSaveDefButton = 9224, kApplyButton = 9225,
  kStatusLine = 9235,
};
inline constexpr uint32_t kAutosizeColumnsCommand = 9265;
inline constexpr uintptr_t kAssetTypeAheadTimer = 9269;
inline constexpr uint32_t kTouchlineIgnoredCommand = 8040;

extern const platform::DialogTemplate NEWSCRIPPROFILE;

// What the window needs of the rest of the workstation.
struct ScripProfileHooks {
  NamedHook<bool()> loggedOn{"ScripProfileHooks::loggedOn"};
};
ScripProfileHooks& ScripProfileSeams();

platform::Hwnd CreateScripProfileWindow(platform::Hwnd mainWindow);
platform::Hwnd ScripProfileWindow();

// The log-on pass over the dynamic profiles; a profile that lost an expired
// contract is saved once after it.
void LoadDynamicProfilesAtLogon();
// The market watch deleted a scrip of the profile it shows.
void RemoveProfiledScripOfWatch(int32_t index);
// The profile the window edits (1..3), as the market watch reads it.
int SelectedScripProfile();
// A workspace restore shows the window again while it is on screen: with an
// option product of one asset chosen, "ATM:" is unchecked, "ITM:" and "OTM:"
// are emptied and all three are enabled.
void OpenMoneynessForWorkspaceShow();
