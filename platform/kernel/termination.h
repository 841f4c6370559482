// Ending a program cleanly when it is asked to (SIGTERM, SIGINT).
//
// The signal handler only writes a byte to a pipe. A watcher thread hands
// `onTerminate` to the queue of the thread that installed it (the main
// thread), where it runs the next time that thread gets, peeks or waits for a
// message, as any work sent to it does; so a program with a window closes it
// there (posts WM_CLOSE or WM_QUIT) and ends through its own shut-down. A
// second request while the first is still being handled ends the program at
// once with the signal's default action, so a hung program can still be
// stopped.
#pragma once

#include <functional>

namespace platform {

// Installs (or replaces) the handler for the calling thread. False, and the
// signals keep their default action, when the pipe or the watcher cannot be
// made.
bool InstallTerminationHandler(std::function<void()> onTerminate);

// Back to the default action for SIGTERM and SIGINT (tests).
void RemoveTerminationHandler();

}  // namespace platform
