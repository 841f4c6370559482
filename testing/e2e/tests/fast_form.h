// The fast order entry as the roads drive it. The form's caption names its
// scrip, segment and remaining limits and changes with each key typed into
// it, so the form is not found by its caption: its controls' ids are its own,
// and their texts are read from the program's window listing, under the shown
// top-level window that holds the side button.
#pragma once

#include <string>

#include "testing/driver/driver.h"

namespace orderroad {

inline constexpr uint32_t kFastEntryItem = 9110;  // "&Fast Order Entry" of the order entry's system menu
inline constexpr int kFastScripId = 9100;
inline constexpr int kFastScripCode = 9101;
inline constexpr int kFastQuantity = 9102;
inline constexpr int kFastRate = 9103;
inline constexpr int kFastRevealed = 9104;
inline constexpr int kFastRetention = 9105;  // "EOS", "IOC", "EOD"
inline constexpr int kFastSide = 9106;
inline constexpr int kFastStatus = 77;

testdriver::Target Fast(int control);
// A control's text in the shown fast form ("?" when no form is shown).
std::string FastText(testdriver::Driver& driver, int control);
// The shown fast form's caption ("?" when none is shown).
std::string FastCaption(testdriver::Driver& driver);
// "Order Entry" (F3), then "&Fast Order Entry" from its system menu, until the form shows.
bool OpenFastOrderEntry(testdriver::Driver& driver);

}  // namespace orderroad
