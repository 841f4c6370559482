// The batch window's one-line "Fast Entry :" field: "B/S Qty RevQ Scrip
// ID/Code Rate S/Client OrdType", split at blanks. Retention, client type and
// the market protection of a market order come from the window's controls.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kFastEntryRefused = 0;
inline constexpr int kFastEntryAccepted = 1;
inline constexpr int kFastEntryWarned = 2;  // the warning stays in the reply line

// Fills the free record at `position` from `line`; a refusal's text goes to
// the reply line after its beep.
int ParseFastEntryLine(int32_t position, std::string_view line);
