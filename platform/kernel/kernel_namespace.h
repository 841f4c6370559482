// The namespace all named objects of a run live in: shared memory, semaphores,
// the single-instance lock, the cross-process channel and public windows.
// KDP_NAMESPACE chooses it (a test's own, so tests never collide); the default
// is the user's. Child programs inherit it through the environment.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The current namespace: KDP_NAMESPACE when set to letters, digits, '_', '-'
// or '.', else "u<uid>".
std::string KernelNamespace();

// The name of a named object inside the namespace, usable as a file name in
// /dev/shm and as an abstract socket name: "kdp.<namespace>.<kind>.<name>".
// Characters other than letters, digits, '_', '-' and '.' in `name` are escaped.
std::string NamespacedName(std::string_view kind, std::string_view name);

}  // namespace platform
