// The trade files, trade slips, trade saves and the download window
// "TRBRDNLD" in the real workstation: their session values, paths, boxes,
// timer 804 on the main window and the trades list they save from.
#pragma once

// Called once from main, before the main window exists.
void WireTradeFiles();
