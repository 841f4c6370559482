// The limit engine's edges in the real workstation: the gross limit warning
// boxes (they replace the frame's "WARNING" and "WARNINGSELL" stand-ins),
// UpdateLimitCaptions for every window that refreshes the limit captions, the
// short client list check of the order paths, and the risk reduction mode
// returns of notices 24004 and 1524.
#pragma once

void WireLimitWindows();
