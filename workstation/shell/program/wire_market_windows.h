// The market windows of the real workstation: the ticker strip (1172, timer
// 803, the producers' PostTickerMessage and price alerts), the index trend and
// its feed (1146, 2276, the reset and the download's end), the index ticker
// stand-in with its list 301, and the time and sale window with its store and
// capture.
#pragma once

struct FrameParts;
struct SessionHooks;

// Called once from main, before the main window exists.
void WireMarketWindows(FrameParts& parts, SessionHooks& session);
