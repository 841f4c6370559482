// The administrator's trade view in the real workstation: the host link, the
// trade book, the risk monitor and the collector's queue; its on-line trade
// feed (wire_trade_feed.cpp), the deliveries view (wire_deliveries.cpp) and
// the deletion log (wire_deletion_log.cpp).
#pragma once

void WireAdminTrades();
// Called by WireAdminTrades.
void WireTradeFeed();
void WireDeliveries();
void WireDeletionLog();
