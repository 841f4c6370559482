// Whole-file rewrites that no reader ever sees half done.
//
// Several programs write the site file while others read it. A rewrite writes
// the new contents to a temporary file in the same folder and renames it over
// the old one, so a reader opens either the old file or the new one. Writers
// take the file's lock file first (".<name in lower case>.lock" beside it,
// held with flock, so a writer that dies frees it), which makes each
// read-change-write of one writer whole against every other writer.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class RewriteOutcome {
  kWritten,    // the file now holds the new contents
  kUnchanged,  // the change asked for nothing to be written
  kFailed,     // nothing changed; the error text says why
};

// Under the file's lock: reads the current contents (nullopt when the file does
// not exist), asks `change` for the new contents (nullopt: leave the file alone)
// and replaces the file with them. A new file is created with the usual mode;
// a replaced file keeps its mode. A symbolic link is followed, not replaced.
RewriteOutcome RewriteFile(
    const std::filesystem::path& path,
    const std::function<std::optional<std::string>(const std::optional<std::string>& current)>& change,
    std::string* error = nullptr);

enum class ReplaceOutcome {
  kReplaced,      // the file now holds the new contents
  kCannotCreate,  // the file beside it could not be made (no folder, no right); nothing changed
  kFailed,        // a write, the flush, the close or the rename failed; the old file is untouched
};

// Writes `contents` into "<path>.new" beside `path`, flushes and closes it with every
// step checked, and only then renames it over `path`, so a crash or a full disk
// never leaves a half-written file in its place. Takes no lock: for files only
// one writer ever writes (a program's own saves and logs).
ReplaceOutcome ReplaceFileContents(const std::filesystem::path& path, std::string_view contents,
                                   std::string* error = nullptr);

// Replaces the file's contents whole, under its lock.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::string* error = nullptr);

// The lock every writer of `path` takes (exposed for tests and for writers that
// must hold it across more than one step). Waits at most the setting
// KDP_WAIT_FILE_LOCK_MS (default 10 s) for another writer to finish.
class FileWriteLock {
 public:
  static std::optional<FileWriteLock> Acquire(const std::filesystem::path& path,
                                              std::string* error = nullptr);
  FileWriteLock(FileWriteLock&& other) noexcept;
  FileWriteLock& operator=(FileWriteLock&&) = delete;
  FileWriteLock(const FileWriteLock&) = delete;
  ~FileWriteLock();

  static std::filesystem::path LockFileFor(const std::filesystem::path& path);

 private:
  explicit FileWriteLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
