// Every test starts and ends with its thread's message queue empty: whatever an
// earlier test left there (a socket notice posted just before its socket
// closed, a child's late post, a quit) would otherwise be the next test's first
// message. The test programs' main installs this for every test; a test that
// runs a thread of its own drains that thread's queue itself.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// Runs the sent work waiting for this thread and removes every posted message
// and a pending quit; returns the numbers of the messages removed. Messages a
// generator makes (timers, paint) are left alone. Nothing when the thread has
// no queue.
std::vector<uint32_t> DrainThreadQueue();

// Drains the main thread's queue before and after each test and names what a
// test left behind on stderr.
void InstallQueueDrain();

}  // namespace testsupport
