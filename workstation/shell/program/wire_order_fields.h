// The order entry field routines' hooks in the real workstation: the market
// session, and the broadcast intake's refresh of the order entry window.
#pragma once

void WireOrderFields();
