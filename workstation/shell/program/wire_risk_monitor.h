// The administrator's risk monitor in the real workstation: its tables over
// the trader limits table and the client-wise net positions, the trade
// thread's updates, the client profit and loss over the trade book and the
// touchline, the flags and settings files of the log-on, the windows
// LIMITMONITOR and CUSTOMSETTINGS, and the main window's command 9307.
#pragma once

void WireRiskMonitor();
