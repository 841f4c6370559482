// The client-wise net positions in the real workstation: the client trade
// store at start-up and with the book, the trade feed, the windows
// "Net Position - Client Wise" and "CP DETAILS", the square-off presets and
// the position refresh after a rectification.
#pragma once

void WireClientPositions();
