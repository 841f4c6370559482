// What the trades window calls of the trade files, slips and saves, which a
// later issue brings (issue 24). Each stand-in keeps the window sound without
// its piece and says once in the log which issue brings it.
#pragma once

#include <cstdint>

// The slip printer's context: none today, so no slips are printed (the window still initialises fully).
bool OpenSlipPrinter();
void CloseSlipPrinter();
// The trades from `from` on written to the day's trade files, then both files closed.
void WriteAndCloseTradeFiles(int32_t from);
// System commands 1205, 1206, 2961 and 9408: the trade saves.
void SaveTradesFromMenu(uint32_t command);
// Stops the slip timer 804 of the main window.
void StopSlipTimer();
// The trade rectification log written and freed.
void WriteTradeRectificationLogs();
