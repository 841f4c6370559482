/*
 * Opens the receiver's log files, heads each with the date and its column names, and appends lines
 * from several threads under one mutex. Open has to come before Write, because a line for a log
 * without an open file is silently dropped. The KolvinLog value is the index into the name table,
 * the file handles and the paths alike.
 */
#include "kolvin/kolvin_logs.h"

#include <system_error>

#include "common/exchange_clock.h"
#include "platform/files/install_path.h"
#include "platform/window/message_box.h"

namespace kolvin {
namespace {

// `warning` is the box text when the file cannot be opened; `columns` picks the column line in
// WriteHeader.
struct LogFile {
  const char* name;
  const char* warning;
  int columns;  // 6 for the queue log, 5 for the ring logs, 2 for the errors
};

// The order must follow KolvinLog: ring 2 becomes kRing2Drop, index 2, and so KDPDROPLOGQTWO.TXT.
constexpr LogFile kLogFiles[kKolvinLogCount] = {
    {"UDPDROPLOG.TXT", "Error In Creation Of Kolvin Log.", 6},
    {"KDPDROPLOGQONE.TXT", "Error In Creation Of KDP Queue1 Log.", 5},
    {"KDPDROPLOGQTWO.TXT", "Error In Creation Of KDP Queue2 Log.", 5},
    {"KDPDROPLOGQTHREE.TXT", "Error In Creation Of KDP Queue3 Log.", 5},
    {"READERROR.TXT", "Error In Creation Of Kolvin Read Error Log.", 2},
};

// The leading blank lines set this run apart from earlier ones, as the files are appended to. A
// count other than 5 or 6 gets the two-column line.
void WriteHeader(std::FILE* file, int columns) {
  const ExchangeDateTime now = ExchangeNow();
  std::fprintf(file, "\n\n%s, %02d-%02d-%04d\t%02d:%02d:%02d:%03d", "Date(dd-mm-yyyy)", now.day, now.month, now.year,
               now.hour, now.minute, now.second, now.millisecond);
  switch (columns) {
    case 6:
      std::fprintf(file, "\n%s, %s, %s, %s, %s, %s\n", "Time", "Write Slot No", "Read Slot No", "Exist MsgType",
                   "New MsgType", "Status");
      break;
    case 5:
      std::fprintf(file, "\n%s, %s, %s, %s, %s\n", "Time", "KDP Slot No", "Exist MsgType", "New MsgType", "Status");
      break;
    default: std::fprintf(file, "\n%s, %s\n", "Time", "Error"); break;
  }
  std::fflush(file);
}

}  // namespace

KolvinLogs::~KolvinLogs() { Close(); }

void KolvinLogs::Open(const std::filesystem::path& installationFolder, const KolvinBox& box) {
  const platform::ResolvedPath logFiles =
      platform::ResolveInstallPath("LogFiles", platform::PathOrigin::kSystem, installationFolder);
  // Errors in creating the folders are not checked here; they show up when the files in them fail
  // to open.
  std::error_code ec;
  std::filesystem::create_directories(logFiles.path, ec);
  const platform::ResolvedPath folder =
      platform::ResolveInstallPath(std::string("LogFiles\\") + std::string(kKolvinLogFolder),
                                   platform::PathOrigin::kSystem, installationFolder);
  std::filesystem::create_directories(folder.path, ec);
  for (int i = 0; i < kKolvinLogCount; ++i) {
    std::unique_lock lock(mutex_);
    // A log already open is left alone, so a second Open adds no second header.
    if (files_[i]) continue;
    const platform::ResolvedPath path = platform::ResolveInstallPath(
        std::string("LogFiles\\") + std::string(kKolvinLogFolder) + "\\" + kLogFiles[i].name,
        platform::PathOrigin::kSystem, installationFolder);
    // Kept even if the open fails, so PathOf can still name the file.
    paths_[i] = path.path;
    files_[i] = path.ok() ? std::fopen(path.path.c_str(), "a+") : nullptr;
    if (files_[i]) {
      WriteHeader(files_[i], kLogFiles[i].columns);
    } else {
      // The mutex is not recursive: a box shown under the lock would deadlock if anything it sets
      // off wrote to a log on this thread.
      lock.unlock();
      if (box) box(kLogFiles[i].warning, kLogWarningCaption, platform::MB_OK | platform::MB_ICONWARNING);
    }
  }
}

void KolvinLogs::Close() {
  std::lock_guard lock(mutex_);
  for (std::FILE*& file : files_) {
    if (file) std::fclose(file);
    // The null makes later writes do nothing and lets Open open the file again.
    file = nullptr;
  }
}

bool KolvinLogs::IsOpen(KolvinLog log) const {
  std::lock_guard lock(mutex_);
  return files_[static_cast<int>(log)] != nullptr;
}

std::filesystem::path KolvinLogs::PathOf(KolvinLog log) const {
  std::lock_guard lock(mutex_);
  return paths_[static_cast<int>(log)];
}

void KolvinLogs::Write(KolvinLog log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(log, format, args);
  va_end(args);
}

void KolvinLogs::WriteV(KolvinLog log, const char* format, va_list args) {
  // Held over both print and flush, so lines from different threads do not mix.
  std::lock_guard lock(mutex_);
  std::FILE* file = files_[static_cast<int>(log)];
  if (!file) return;
  std::vfprintf(file, format, args);
  std::fflush(file);
}

std::string KolvinLogs::TimeStamp() {
  const ExchangeDateTime now = ExchangeNow();
  char text[32];
  // Five past nine, 3 seconds and 7 milliseconds gives "09:05:03:007".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", now.hour, now.minute, now.second, now.millisecond);
  return text;
}

}  // namespace kolvin
