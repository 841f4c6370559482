// Trade rectification in the real workstation (the trades window's panel
// and flows, the batch rectification window, the rectification log and its
// files, the order log's view of a rectified trade) and the WH-FI windows.
#pragma once

void WireRectification();
