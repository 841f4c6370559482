// The auction windows in the real workstation: their creators, the main
// window's auction messages and commands, the pending offers' answer, the
// auction download step and the session captions.
#pragma once

void WireAuctions();
