// The receiver's five log files in "LogFiles\KOLVIN32": queue drops and
// replacements, the drops of each broadcast ring, and read errors. Each is
// opened for appending with a dated header and its column line, and written
// from the main thread and the decoder threads alike; every line is flushed,
// so a line is in the file once the call returns.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/window/message_box.h"

namespace kolvin {

enum class KolvinLog { kUdpDrop = 0, kRing1Drop = 1, kRing2Drop = 2, kRing3Drop = 3, kReadError = 4 };
inline constexpr int kKolvinLogCount = 5;

// Shows a box: text, caption, the box's type flags.
using KolvinBox = std::function<void(std::string_view text, std::string_view caption, uint32_t type)>;
// The type of the receiver's error boxes.
inline constexpr uint32_t kKolvinErrorBox = platform::MB_OK | platform::MB_ICONERROR;

class KolvinLogs {
 public:
  KolvinLogs() = default;
  ~KolvinLogs();
  KolvinLogs(const KolvinLogs&) = delete;
  KolvinLogs& operator=(const KolvinLogs&) = delete;

  // Creates "<folder>\LogFiles" and "KOLVIN32" in it when missing and opens
  // every log not yet open; a log that cannot be opened is warned about once
  // in a box ("! WARNING !") and its lines are lost.
  void Open(const std::filesystem::path& installationFolder, const KolvinBox& box);
  void Close();
  bool IsOpen(KolvinLog log) const;
  std::filesystem::path PathOf(KolvinLog log) const;

  // Appends one line, formatted as printf does.
  void Write(KolvinLog log, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void WriteV(KolvinLog log, const char* format, va_list args);

  // The exchange's time of day as the lines begin: "hh:mm:ss:mmm".
  static std::string TimeStamp();
  // "ring N" -> its drop log.
  static KolvinLog RingLog(int ring) { return static_cast<KolvinLog>(ring); }

 private:
  mutable std::mutex mutex_;
  std::FILE* files_[kKolvinLogCount] = {};
  std::filesystem::path paths_[kKolvinLogCount];
};

// File names, column lines and warnings.
inline constexpr std::string_view kKolvinLogFolder = "KOLVIN32";
inline constexpr std::string_view kLogWarningCaption = "! WARNING !";

}  // namespace kolvin
