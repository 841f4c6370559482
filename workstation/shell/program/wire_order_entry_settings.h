// The order entry settings window (FASTOECONFIG) in the real workstation: its
// files, the user it serves, the fast order entry and the order windows it
// puts settings in force for, the session's single order limits and
// short-client switches, the log-on's market protection field.
#pragma once

#include "workstation/orders/fastentry/fast_order_logic.h"

void WireOrderEntrySettings();
// The live record as the fast order entry takes it.
FastOrderSettings LiveFastOrderSettings();
