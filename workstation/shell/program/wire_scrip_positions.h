// The scrip-wise net positions in the real workstation: the window "Net
// Position - Scrip Wise" (MPOSITION), the net position details window it
// opens (NPDETAILS) known to the frame and the trade processing by name, the
// details rows fed with every trade of their scrip, and the log-on figures of
// the "SCRIPCLIENTWISE" save.
#pragma once

void WireScripPositions();
