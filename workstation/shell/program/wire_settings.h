// The configuration settings window in the real workstation: its files, the
// user it serves, the live switches and periods it puts in force, the
// profiles window's "S&ettings", the log-on's broadcast-log box.
#pragma once

void WireSettings();
