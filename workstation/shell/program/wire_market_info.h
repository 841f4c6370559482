// The market information windows in the real workstation: the buy-back
// orders window and the scrip statistics window in place of the frame's
// stand-ins, and what they read of the rest (the current scrip details
// window, the market watch's text colour, the trading date, the exchange clock).
#pragma once

void WireMarketInfoWindows();
