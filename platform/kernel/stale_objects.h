// The named objects an earlier run left behind.
//
// A named object (shared memory, a semaphore's word) lives as a file in
// /dev/shm until its name is removed, so a run that was killed leaves its
// objects there. An object is stale when no living process holds it, neither
// mapped nor open: that is the moment the object would have gone with its
// last handle. Every process of our user is looked at, whatever its
// namespace, so an object another program still uses is never taken.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct StaleObject {
  std::string name;  // the full name, "kdp.<namespace>.<kind>.<name>"
  size_t size = 0;
};

// The memory and semaphore objects of this namespace that no living process holds.
std::vector<StaleObject> FindStaleNamedObjects();
// Removes the name of each object in `objects` that is still not held; the
// objects removed.
std::vector<StaleObject> RemoveStaleNamedObjects(const std::vector<StaleObject>& objects);

}  // namespace platform
