// The administrators' trader limits in the real workstation: "&ShowAll" of
// the trade limits window opens "Trade Limits Access", which opens "Trader
// Limit Details" (and its "Trader Password Reset"); the action log starts at
// an administrator's log-on and is written as the main window closes.
#pragma once

void WireTraderAdmin();
