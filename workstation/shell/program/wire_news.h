// The news headlines window LIST1 in the real workstation: its creator in
// place of the frame's stand-in, the broadcast intake's headlines into it and
// the report web server's pages its double click opens.
#pragma once

void WireNews();
