/*
 * Lets the main window ask, at the time of the command, whether a capital request is running.
 */
#include "workstation/shell/program/wire_cm_limits_gate.h"

#include "workstation/limits/member/capital_requests.h"
#include "workstation/shell/frame/frame_state.h"

void WireCmLimitsGate() {
  Frame().parts.cmRequestInProgress = [] { return CapitalRequests().requestInProgress; };
}
