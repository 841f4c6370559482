/*
 * Turns the two setting texts into a folder, an optional queue and a format, keeping the default
 * for a value that is empty or not accepted, and builds the argument list for lp.
 */
#include "platform/print/print_settings.h"

#include <cstdlib>

namespace platform {

namespace {
constexpr std::string_view kDefaultFolder = "LogFiles/print/";
constexpr std::string_view kQueuePrefix = "lp:";
}  // namespace

// A leading '-' is refused because it could read as an option; the ranges are spelled out, so the
// locale cannot widen them.
bool IsSafeQueueName(std::string_view queue) {
  if (queue.empty() || queue.size() > 127 || queue.front() == '-') return false;
  for (char c : queue) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

PrintSettings ParsePrintSettings(std::string_view destination, std::string_view format, std::string* problem) {
  PrintSettings s;
  s.folder = std::filesystem::path(std::string(kDefaultFolder));
  // substr stops at the end, so a destination shorter than the prefix just compares unequal. A
  // refused name leaves the queue empty and the default folder in place.
  if (destination.substr(0, kQueuePrefix.size()) == kQueuePrefix) {
    const std::string_view queue = destination.substr(kQueuePrefix.size());
    if (IsSafeQueueName(queue)) s.queue = std::string(queue);
    else if (problem) *problem = "KDP_PRINT_DESTINATION: not a queue name: " + std::string(queue);
  } else if (!destination.empty()) {
    s.folder = std::filesystem::path(std::string(destination));
  }
  if (format == "text") s.format = PrintFormat::kText;
  else if (!format.empty() && format != "pdf" && problem) *problem = "KDP_PRINT_FORMAT: neither pdf nor text";
  return s;
}

PrintSettings PrintSettingsFromEnvironment() {
  const char* destination = std::getenv("KDP_PRINT_DESTINATION");
  const char* format = std::getenv("KDP_PRINT_FORMAT");
  // getenv returns null for an unset variable, and a string_view must not be built from null.
  return ParsePrintSettings(destination ? destination : "", format ? format : "");
}

std::vector<std::string> QueueArguments(const std::string& queue, const std::filesystem::path& file) {
  // The "--" ends the options, so a file name starting with '-' is still taken as a file.
  return {"lp", "-d", queue, "--", file.string()};
}

}  // namespace platform
