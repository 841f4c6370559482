// Files that carry a secret from one program to another once (the launcher's
// log-on hand-over): written only by this user, readable by no one else, and
// gone the moment they are read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class PrivateReadStatus {
  kRead,     // `bytes` holds the whole file; the name is gone
  kMissing,  // no file of that name
  kRefused,  // the name held something not fit to trust; it is removed, nothing was read
  kFailed,   // the system refused an open or a read; see `error`
};

struct PrivateFileRead {
  PrivateReadStatus status = PrivateReadStatus::kFailed;
  std::string bytes;  // the caller wipes it when it is a secret
  std::string error;  // why it was refused or failed; never the contents
  bool ok() const { return status == PrivateReadStatus::kRead; }
};

// Reads `path` once: opens it without following a link (and without waiting
// on a pipe), removes the name before reading, then refuses it unless it is a
// regular file owned by this user that neither group nor others may read or
// write, and no longer than `maxBytes`. A link, or anything else found under
// the name or failing to open, is removed too, so no name is tried twice.
PrivateFileRead ReadPrivateFileOnce(const std::filesystem::path& path, size_t maxBytes);

// Creates `path` exclusively (an existing name, a link included, is refused:
// the caller removes an old file first when it means to replace it) with mode
// 0600 and writes `bytes`. On any failure nothing is left under the name.
bool WritePrivateFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace platform
