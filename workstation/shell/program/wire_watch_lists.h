// The market watch's own lists in the real workstation: the row actions'
// Insert and Delete go to the add-scrip dialog and the profile removal, the
// auction view's rows to the auction side.
#pragma once

void WireWatchLists();
