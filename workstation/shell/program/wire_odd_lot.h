// The "Grab Odd Lots" window in the real workstation: its creator in place of
// the frame's stand-in, the toolbar button it checks and the exchange clock
// its grab records carry.
#pragma once

void WireOddLot();
