// The market protection percentage of market orders, per member and trader in
// "PROFILE\KDPPRO%04d%03d.ini" ("OE Settings" / "Market Protection"), mirrored
// in the user file ("FOE Settings" / "Market Protection").
#pragma once

#include <string>
#include <string_view>

// After each successful log-on reply: reads (or creates) the per-trader file
// for HostLink().memberId / traderId and shows the value in the order windows
// (Logon().hooks). The result is not used by the callers.
int LoadMarketProtectionSetting();

// The percent check: after trimming blanks on both sides (in place) only
// "0123456789.", at most two characters after the first '.', value at most 99.
// An empty text passes. A refusal beeps.
bool ValidatePercentText(std::string& text);
