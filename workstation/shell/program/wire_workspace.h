// The saved workspace and the lending program hand-off in the real
// workstation: the save (8090, 9005), the load at each session start, the
// restore's end (3025) and its stop (log-off, destruction step 9), the
// lending command 8030 with its close and password-change notices, and the
// market status caption the touchline query rebuilds.
#pragma once

struct FrameParts;
struct SessionHooks;

void WireWorkspace(FrameParts& parts, SessionHooks& session);
