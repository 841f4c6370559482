// The clearing house's entry and view windows and the demat break-up in the
// real workstation: their creators, the request slots, the scrip master, the
// file dialogs and toolbar button 1431.
#pragma once

void WireClearing();
