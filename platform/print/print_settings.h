// Where printed jobs go. The setting KDP_PRINT_DESTINATION names a folder
// (default "LogFiles/print/" of the installation, one file per job) or, as
// "lp:<queue>", a print queue that `lp` is given each job's file with a fixed
// argument list (never a shell). KDP_PRINT_FORMAT is "pdf" (default) or
// "text". A queue name is letters, digits, '_', '-' and '.' only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class PrintFormat { kPdf, kText };

struct PrintSettings {
  std::filesystem::path folder;  // the jobs' files (relative to the installation folder)
  std::string queue;             // empty: files only
  PrintFormat format = PrintFormat::kPdf;
};

// The settings from their text forms; `problem` names a value not taken.
PrintSettings ParsePrintSettings(std::string_view destination, std::string_view format, std::string* problem = nullptr);
PrintSettings PrintSettingsFromEnvironment();

bool IsSafeQueueName(std::string_view queue);
// The argument list `lp` is run with for a job's file.
std::vector<std::string> QueueArguments(const std::string& queue, const std::filesystem::path& file);

}  // namespace platform
