// The derivative windows in the real workstation: the option calculator and
// the derivative chain, their toolbar buttons, the market watch's click and
// "&Derv" button, the order entry's chain button and the repaint timer's
// chain refresh.
#pragma once

struct FrameParts;

void WireDerivatives(FrameParts& parts);
// The chain's mark: repaint table entry 5, '1' when a contract of its
// underlying changed; the main window's market update timer redraws it.
char& OptionChainRepaintMark();
