// The limit engine in the real workstation: its sources (scrip master, order,
// stop-loss and trade books, net positions, spread map, touchline closes,
// the order book's booking bytes), its status lines, beeps and questions, and
// every hook of the order paths, the session and the trade thread that asks
// it or tells it something.
#pragma once

void WireLimits();
