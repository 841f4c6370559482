// The named objects of a test program's namespaces. UniqueNamespace() names
// every namespace a test program makes "t<pid>_<n>", so all its shared memory,
// semaphores and window registries lie in /dev/shm under "kdp.t<pid>_". The
// test programs' main removes them after every test and at the end, pass or
// fail, and a parent removes those of a child role it reaped: nothing a test
// made (or a program it started and killed) stays behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace testsupport {

// "kdp.t<pid>_": the start of every name in the namespaces `pid` made.
std::string NamedObjectPrefixOf(pid_t pid);

// Removes every entry of /dev/shm this user owns under NamedObjectPrefixOf(pid)
// (files and folders); the number of entries removed. Mapped memory stays
// valid for whoever still maps it.
size_t RemoveNamedObjectsOf(pid_t pid);

}  // namespace testsupport
