// The scrip help window SCRIPHELP in the real workstation: its creator in
// place of the frame's stand-in, the order entry and market watch keeping it
// in step with their scrip, and what it reads of the rest (the log-on, the
// report web server, the open order entry, the 52-week data); the deeper
// market view NEWDETAILS and the main window's command 120 that opens it.
#pragma once

void WireScripHelp();
