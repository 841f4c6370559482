// The scrip profiling window in the real workstation: its creator in place
// of the frame's stand-in, the log-on pass over the dynamic profiles, the
// market watch's delete of a profiled scrip and the log-on state it reads.
#pragma once

void WireScripProfiling();
// The dynamic profiles' log-on pass when the session becomes ready: nothing
// asks the host for its end-of-log-on answer, whose arrival runs it too.
void ReadDynamicProfilesAtSessionReady();
