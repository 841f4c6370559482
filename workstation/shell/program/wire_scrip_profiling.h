// The scrip profiling window in the real workstation: its creator in place
// of the frame's stand-in, the log-on pass over the dynamic profiles, the
// market watch's delete of a profiled scrip and the log-on state it reads.
#pragma once

void WireScripProfiling();
