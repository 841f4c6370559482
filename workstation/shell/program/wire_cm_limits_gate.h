// The main window's gate of "CM Limits" (command 9131): while a capital
// information download runs, the command answers with a box instead.
#pragma once

void WireCmLimitsGate();
