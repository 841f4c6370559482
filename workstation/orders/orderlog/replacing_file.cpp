/*
 * Passes the bytes to the platform's file replacement and translates its outcome into the
 * FileWrite values the savers report.
 */
#include "workstation/orders/orderlog/replacing_file.h"

#include <string_view>

#include "platform/files/atomic_rewrite.h"

FileWrite WriteFileReplacing(const std::filesystem::path& path, std::span<const char> bytes, std::string* error) {
  switch (platform::ReplaceFileContents(path, std::string_view(bytes.data(), bytes.size()), error)) {
    case platform::ReplaceOutcome::kReplaced: return FileWrite::kWritten;
    case platform::ReplaceOutcome::kCannotCreate: return FileWrite::kOpenFailed;
    // Leaves the switch so that a failure after creation shares the final return.
    case platform::ReplaceOutcome::kFailed: break;
  }
  return FileWrite::kWriteFailed;
}
