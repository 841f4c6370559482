// The member limits in the real workstation: the trade limits window
// (TRADELIMIT) with its capital information figures, the CM limits window
// (GROUPLIMITS) with the capital alerts, and the collateral addition window
// (MEMBERINFO).
#pragma once

void WireMemberLimits();
