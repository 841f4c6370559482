// The market watch in the real workstation: its creator for "TOUCHLINE",
// timer 9401's repaint step, the repaint period hook and what the window
// reads of the session, the toolbar and the window positions.
#pragma once

struct FrameParts;
struct SessionHooks;

void WireWatch(FrameParts& parts, SessionHooks& session);
