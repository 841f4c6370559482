// COLOURPROFILE ("Colour Profiling"): the colour profile's page. It edits a
// working copy of the colour table with a sample; Load and Save As work on
// files, and only Save Def puts the copy in force (default.cpr, the windows
// told to take their colours again).
#pragma once

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/admin/profiles/colour_profile.h"

inline constexpr int kColourWindowsList = 1555, kColourElementsList = 1556, kColourSelectButton = 1811;
inline constexpr int kColourSample = 1812, kColourLoadButton = 136, kColourSaveDefButton = 137;
inline constexpr int kColourSaveAsButton = 1805;

struct ColourProfileHooks {
  // The colour table in force, and putting a table in force: the windows
  // that draw with it are told (1978, 1979, 1980, 1982, 1983, 2195).
  NamedHook<ColourTable()> coloursInForce{"ColourProfileHooks::coloursInForce"};
  NamedHook<void(const ColourTable&)> putColoursInForce{"ColourProfileHooks::putColoursInForce"};
};
ColourProfileHooks& ColourProfileSeams();

extern const platform::DialogTemplate COLOURPROFILE;

// Made when it is not open (then shown); the profiles window's buttons wait for it to close.
platform::Hwnd OpenColourProfilePage(platform::Hwnd owner);
platform::Hwnd ColourProfilePage();
// The page's working table (for its tests).
const ColourTable& ColourWorkingTable();
