// The scrip-wise and group-wise limits window (SCRIPWISELIMIT) in the real
// workstation: "&Advanced" of "Trade Limits", the double click of "Trader
// Limit Details", the limit notices' refresh and the action log's sources.
#pragma once

void WireScripWiseLimits();
