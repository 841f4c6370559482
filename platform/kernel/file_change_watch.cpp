/*
 * Wraps one non-blocking inotify descriptor shared by all the watches of an object. Watch adds a
 * file to it, the kernel queues the changes, and TakeChanged drains the queue into a list of watch
 * numbers, which makes the descriptor unreadable for poll again. If the descriptor could not be
 * made, fd_ stays negative and the calls do nothing or return an empty or failing result.
 */
#include "platform/kernel/file_change_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
// A rewrite in place, a rename over the file or its removal (the old file's
// link count falls), or the file moved away.
constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
}  // namespace

FileChangeWatch::FileChangeWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileChangeWatch::~FileChangeWatch() {
  if (fd_ >= 0) close(fd_);
}

int FileChangeWatch::Watch(const std::string& path) {
  if (fd_ < 0) return -1;
  return inotify_add_watch(fd_, path.c_str(), kChanges);
}

void FileChangeWatch::Forget(int watch) {
  // The kernel queues IN_IGNORED for a removed watch, so TakeChanged may still return this number
  // once more.
  if (fd_ >= 0 && watch >= 0) inotify_rm_watch(fd_, watch);
}

std::vector<int> FileChangeWatch::TakeChanged(bool& everything) {
  everything = false;
  std::vector<int> changed;
  if (fd_ < 0) return changed;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      // An overflow event carries watch -1, so it sets the flag and stays out of the list.
      if (event.mask & IN_Q_OVERFLOW) everything = true;
      else if (std::find(changed.begin(), changed.end(), event.wd) == changed.end()) changed.push_back(event.wd);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return changed;
}

}  // namespace platform
