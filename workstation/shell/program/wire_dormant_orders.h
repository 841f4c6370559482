// The dormant order windows in the real workstation: the Common Order Entry
// (created with the main window, opened by 1825 and AM_COE_OPEN), its hand-off
// to the outside order program, the series and product masters it reads, and
// the lending and borrowing order entry (1877) with its "Net Position SLP".
#pragma once

// Listed in dormant_windows.inc as DORMANT_WINDOW(Orders).
void WireDormantOrders();
// Their market pictures: the Common Order Entry's (purpose 1, its best-five
// lists filled when a picture arrives) and the lending window's "&Refresh".
void WireDormantMarketPictures();
