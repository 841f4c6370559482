// The dormant windows' wiring: each window's own wire_dormant_<module>.cpp,
// run in the order of dormant_windows.inc.
#pragma once

void WireDormantWindows();
