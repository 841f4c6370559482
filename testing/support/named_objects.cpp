/*
 * Finds a process's leftover shared objects by their name prefix in /dev/shm and deletes them.
 */
#include "testing/support/named_objects.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace testsupport {

// The closing underscore keeps pid 12 from matching objects of pid 123.
std::string NamedObjectPrefixOf(pid_t pid) { return "kdp.t" + std::to_string(pid) + "_"; }

size_t RemoveNamedObjectsOf(pid_t pid) {
  const std::string prefix = NamedObjectPrefixOf(pid);
  std::vector<std::string> names;
  if (DIR* shm = ::opendir("/dev/shm")) {
    while (dirent* e = ::readdir(shm))
      if (std::string_view(e->d_name).substr(0, prefix.size()) == prefix) names.emplace_back(e->d_name);
    ::closedir(shm);
  }
  size_t removed = 0;
  // Removal waits until the listing is complete, so the folder does not change while being read.
  for (const std::string& name : names) {
    const std::string path = "/dev/shm/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    std::error_code ec;
    if (std::filesystem::remove_all(path, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

}  // namespace testsupport
