// Writing a file so that a crash, a full disk or a failed write never leaves
// a half-written file in place of the old one: the bytes go into a file
// beside it, which is flushed to disk and closed with every step checked, and
// only then renamed over the old name.
#pragma once

#include <filesystem>
#include <span>
#include <string>

enum class FileWrite {
  kWritten,
  kOpenFailed,   // the file beside it could not be created
  kWriteFailed,  // a write, the flush, the close or the rename failed; the old file is untouched
};

// `error` receives the failing step and the system's reason.
FileWrite WriteFileReplacing(const std::filesystem::path& path, std::span<const char> bytes, std::string* error = nullptr);
