/*
 * Expands the same window list twice, first to declare each wiring function, then to call them in
 * order.
 */
#include "workstation/shell/program/wire_dormant.h"

#define DORMANT_WINDOW(name) void WireDormant##name();
#include "workstation/shell/program/dormant_windows.inc"
#undef DORMANT_WINDOW

void WireDormantWindows() {
#define DORMANT_WINDOW(name) WireDormant##name();
#include "workstation/shell/program/dormant_windows.inc"
#undef DORMANT_WINDOW
}
