// The checks of the order entry window's submission in the real workstation:
// the validation of the order's fields, the trade-to-trade group question and
// the short client check.
#pragma once

// Called once from main, before the main window exists.
void WireOrderChecks();
