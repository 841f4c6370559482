// Files watched for being rewritten, replaced or removed, so what was read
// from them can be kept until then and checked with one poll instead of a
// stat of each path. Not thread-safe: its owner serialises the calls.
#pragma once

#include <string>
#include <vector>

namespace platform {

class FileChangeWatch {
 public:
  FileChangeWatch();
  ~FileChangeWatch();
  FileChangeWatch(const FileChangeWatch&) = delete;
  FileChangeWatch& operator=(const FileChangeWatch&) = delete;

  // False when the kernel gives no watch (then Watch always fails).
  bool Valid() const { return fd_ >= 0; }
  // Readable once a watched file has changed: hand it to poll.
  int Descriptor() const { return fd_; }
  // A watch of the file at `path` as it is now; -1 when it cannot be
  // watched (gone, or no watch left). Watch the file before reading it, so
  // a change in between is seen.
  int Watch(const std::string& path);
  void Forget(int watch);
  // The watches whose files changed since the last call, each once;
  // `everything` is set when the kernel lost count (take every watch as changed).
  std::vector<int> TakeChanged(bool& everything);

 private:
  int fd_ = -1;
};

}  // namespace platform
