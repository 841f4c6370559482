// The administrator's trade view in the real workstation: the host link, the
// trade book, the risk monitor and the collector's queue.
#pragma once

void WireAdminTrades();
