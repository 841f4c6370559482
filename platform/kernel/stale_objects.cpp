/*
 * Finds the files in /dev/shm that carry this namespace's prefix and belong to this user, then
 * drops those that a process of the user has open or mapped. Holders are collected from /proc as
 * device and inode pairs, so an object is matched by identity and not by name. Removal runs the
 * whole search again and unlinks only names found in both lists.
 */
#include "platform/kernel/stale_objects.h"

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "platform/kernel/kernel_namespace.h"

namespace platform {
namespace {

constexpr const char* kShmMount = "/dev/shm";

using FileKey = std::pair<dev_t, ino_t>;

std::vector<pid_t> ProcessesOfOurUser() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  const uid_t uid = getuid();
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Keeps only names that are a number to the end: "1234" passes, while "self" parses as 0 and
    // is skipped.
    if (pid <= 0 || *end != '\0') continue;
    struct stat st {};
    if (::stat(("/proc/" + std::string(entry->d_name)).c_str(), &st) != 0 || st.st_uid != uid) continue;
    pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return pids;
}

// The files of /dev/shm a process holds open.
void AddOpenFiles(pid_t pid, std::set<FileKey>& held) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return;
  while (dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    struct stat st {};
    // stat follows the descriptor's link to the open file itself; files outside /dev/shm get in
    // too, but their device number keeps them from matching.
    if (::stat((folder + "/" + entry->d_name).c_str(), &st) == 0) held.insert({st.st_dev, st.st_ino});
  }
  closedir(fds);
}

// The files of /dev/shm a process has mapped: the maps name them by device
// (major:minor in hex) and inode.
void AddMappedFiles(pid_t pid, dev_t shmDevice, std::set<FileKey>& held) {
  std::FILE* maps = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "r");
  if (!maps) return;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    const std::string_view text(line);
    if (text.find(kShmMount) == std::string_view::npos) continue;
    unsigned long long inode = 0;
    char perms[8], offset[32], device[32];
    unsigned long start = 0, stop = 0;
    if (std::sscanf(line, "%lx-%lx %7s %31s %31s %llu", &start, &stop, perms, offset, device, &inode) == 6) {
      // The device column is read only to reach the inode; the key takes the device that stat gave
      // for /dev/shm.
      held.insert({shmDevice, static_cast<ino_t>(inode)});
    }
  }
  std::fclose(maps);
}

std::set<FileKey> HeldFiles(dev_t shmDevice) {
  std::set<FileKey> held;
  for (pid_t pid : ProcessesOfOurUser()) {
    AddOpenFiles(pid, held);
    AddMappedFiles(pid, shmDevice, held);
  }
  return held;
}

bool StatShm(const std::string& name, struct stat& st) {
  return ::stat((std::string(kShmMount) + "/" + name).c_str(), &st) == 0;
}

}  // namespace

std::vector<StaleObject> FindStaleNamedObjects() {
  std::vector<StaleObject> stale;
  struct stat folder {};
  if (::stat(kShmMount, &folder) != 0) return stale;
  const std::string prefix = "kdp." + KernelNamespace() + ".";
  std::vector<std::pair<std::string, struct stat>> ours;
  DIR* shm = opendir(kShmMount);
  if (!shm) return stale;
  while (dirent* entry = readdir(shm)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    // Memory and semaphores only (a namespace "a" must not take "a.b"'s objects).
    const std::string_view kind = std::string_view(name).substr(prefix.size());
    // With namespace "a" the prefix is "kdp.a.", so "kdp.a.b.shm.x" leaves "b.shm.x" and is
    // skipped, while "kdp.a.shm.x" leaves "shm.x" and stays.
    if (kind.rfind("shm.", 0) != 0 && kind.rfind("sem.", 0) != 0) continue;
    struct stat st {};
    if (!StatShm(name, st) || st.st_uid != getuid() || !S_ISREG(st.st_mode)) continue;
    ours.emplace_back(name, st);
  }
  closedir(shm);
  if (ours.empty()) return stale;
  // Holders are gathered after the listing, so a process that opened a listed object in between
  // and keeps it is still seen.
  const std::set<FileKey> held = HeldFiles(folder.st_dev);
  for (const auto& [name, st] : ours) {
    // Open files are keyed by their own device, mapped ones by the folder's, so both are looked
    // up.
    if (held.count({st.st_dev, st.st_ino}) || held.count({folder.st_dev, st.st_ino})) continue;
    stale.push_back({name, static_cast<size_t>(st.st_size)});
  }
  return stale;
}

std::vector<StaleObject> RemoveStaleNamedObjects(const std::vector<StaleObject>& objects) {
  std::vector<StaleObject> removed;
  if (objects.empty()) return removed;
  // Looked at again: a program may have taken one since it was found.
  const std::vector<StaleObject> still = FindStaleNamedObjects();
  std::set<std::string> stillStale;
  for (const StaleObject& o : still) stillStale.insert(o.name);
  for (const StaleObject& o : objects) {
    if (!stillStale.count(o.name)) continue;
    // The entry returned is the caller's, with the size first found; a name that cannot be
    // unlinked is left out.
    if (shm_unlink(o.name.c_str()) == 0) removed.push_back(o);
  }
  return removed;
}

}  // namespace platform
