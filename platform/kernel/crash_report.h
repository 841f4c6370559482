// A backtrace left in the program's log folder when it dies of a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
//
// The report is written from the signal handler, so everything it needs is
// made ready at installation: the folder is created and held open, the
// program's name is kept in a fixed buffer and the backtrace machinery is
// loaded once. The handler uses only async-signal-safe calls: the time is the
// system's UTC clock plus the exchange offset given at installation, turned
// into a date by arithmetic (the exchange clock itself may lock or allocate).
// After the report the signal is raised again with its default action, so
// the program still ends as a crash (exit status: the signal).
//
// The file: "<program>_crash_<yyyymmdd>_<hhmmss>_<pid>.txt", date and time
// zero-padded, created exclusively with mode 0600. When the folder cannot be
// used the report goes to standard error instead.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Installs the handlers for this process (again: replaces the earlier
// program name and folder). `programName` keeps letters, digits, '_' and
// '-' (others become '_'), at most 63 characters. False, with `error`, when
// the folder cannot be made or opened; the handlers are installed anyway and
// write to standard error.
bool InstallCrashReport(std::string_view programName, const std::filesystem::path& logFolder,
                        int32_t utcOffsetSeconds, std::string* error = nullptr);

// The report's file name for an exchange time given as seconds since
// 1970-01-01 00:00 (UTC seconds plus the offset). Writes at most `size`
// bytes including the NUL and returns the length, or 0 when it does not
// fit. Async-signal-safe; the handler names its file with it.
size_t FormatCrashReportName(char* out, size_t size, const char* programName, int64_t exchangeSeconds,
                             pid_t pid);

}  // namespace platform
