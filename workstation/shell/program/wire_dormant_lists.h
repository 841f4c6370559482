// The option position window, the administrator's pending-order deletion
// window and the client-wise exposure window in the real workstation.
#pragma once

void WireOptionPositionWindow();
void WireAdminOrderDeleteWindow();
void WireClientExposureWindow();

// Show (creating it the first time, its answers routed to it) or hide.
void OpenOptionPositionWindow();
void OpenAdminOrderDeleteWindow();
void OpenClientExposureWindow();
