// The profiles window, the short client list's editor and the release notes
// in the real workstation.
#pragma once

void WireProfiles();
