/*
 * Installation prepares a program name, an open folder descriptor, a time offset and an alternate
 * stack, then points the fatal signals at one handler. The first thread to enter the handler
 * claims the report, formats it in stack buffers and writes it to a new file or standard error. It
 * then restores the default action and raises the signal again, so the process still dies of it.
 * The globals are the only link between the two halves, so they must be set before the handlers go
 * in.
 */
#include "platform/kernel/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kNameCapacity = 64;
constexpr int kMaxFrames = 64;

// What the handler reads: written only by InstallCrashReport, before or
// between crashes, never while a handler runs.
char g_program[kNameCapacity] = "program";
// Held open so the handler can create its file relative to it; -1 sends the report to standard
// error.
std::atomic<int> g_folder{-1};
std::atomic<int32_t> g_offset{0};
// Thread id of the one writing the report, 0 while there is none.
std::atomic<pid_t> g_handlingThread{0};

// ---- Async-signal-safe formatting ------------------------------------------------

struct Buffer {
  char* data;
  size_t size;
  size_t used = 0;
  bool overflow = false;
  void Add(const char* text) {
    for (; *text; ++text) Put(*text);
  }
  void Put(char c) {
    // One byte stays reserved for the NUL: a size of 4 takes three characters, and the fourth sets
    // overflow and is dropped.
    if (used + 1 >= size) {
      overflow = true;
      return;
    }
    data[used++] = c;
    data[used] = '\0';
  }
  // Decimal, at least `width` digits with leading zeros.
  void Number(int64_t value, int width = 1) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive value
    // does not fit the signed type.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 && n < 22);
    while (n < width && n < 22) digits[n++] = '0';
    // The sign is not counted in the width: -5 with width 2 becomes "-05".
    if (negative) Put('-');
    while (n > 0) Put(digits[--n]);
  }
  void Hex(uintptr_t value) {
    Add("0x");
    char digits[20];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value != 0 && n < 18);
    while (n > 0) Put(digits[--n]);
  }
};

struct CivilTime {
  int64_t year;
  int month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (the usual era arithmetic).
CivilTime CivilFromSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division rounds toward zero, so times before 1970 are moved to the day below: -1 second
  // becomes day -1 with 86399 seconds, 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Shifts day 0 to 0000-03-01. With years starting in March the leap day comes last, so month
  // lengths follow one formula. Day 0 of 1970 becomes 719468: era 4, day of era 135080, year of
  // era 369, day of year 306.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Month counted from March as 0. Day of year 306 gives 10, which is January, day 1; January and
  // February belong to the next civil year, so 369 + 1600 + 1 is 1970.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  CivilTime t{};
  t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Continues after a short write or an interrupted call and gives up on any other failure, since a
// handler has nowhere to report it.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteReport(int signal, const siginfo_t* info) {
  // The calls below may change errno; it is put back at the end.
  const int savedErrno = errno;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t exchangeSeconds = static_cast<int64_t>(now.tv_sec) + g_offset.load();
  const pid_t pid = ::getpid();

  int fd = -1;
  char name[kNameCapacity + 48];
  const int folder = g_folder.load();
  // O_EXCL refuses a name that already exists; the report then goes to standard error, as it does
  // without a folder.
  if (folder >= 0 && FormatCrashReportName(name, sizeof name, g_program, exchangeSeconds, pid) > 0)
    fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool toFile = fd >= 0;
  if (!toFile) fd = STDERR_FILENO;

  char text[512];
  Buffer b{text, sizeof text};
  const CivilTime t = CivilFromSeconds(exchangeSeconds);
  b.Add(g_program);
  b.Add(" crash report\nsignal ");
  b.Number(signal);
  b.Add(" (");
  b.Add(SignalName(signal));
  b.Add("), code ");
  b.Number(info ? info->si_code : 0);
  b.Add(", address ");
  b.Hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  b.Add("\nprocess ");
  b.Number(pid);
  b.Add(", thread ");
  b.Number(static_cast<int64_t>(::syscall(SYS_gettid)));
  b.Add("\nexchange time ");
  b.Number(t.year, 4);
  b.Put('-');
  b.Number(t.month, 2);
  b.Put('-');
  b.Number(t.day, 2);
  b.Put(' ');
  b.Number(t.hour, 2);
  b.Put(':');
  b.Number(t.minute, 2);
  b.Put(':');
  b.Number(t.second, 2);
  b.Add("\nbacktrace:\n");
  // Written before the stack is walked, so the header is already out if the backtrace itself
  // faults.
  WriteAll(fd, text, b.used);

  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  if (toFile) {
    ::fsync(fd);
    ::close(fd);
    // The text buffer can be reused because the header has been written. Without a file no note is
    // needed, as the report itself went to standard error.
    Buffer note{text, sizeof text};
    note.Add(g_program);
    note.Add(": fatal signal ");
    note.Number(signal);
    note.Add(", report written to ");
    note.Add(name);
    note.Put('\n');
    WriteAll(STDERR_FILENO, text, note.used);
  }
  errno = savedErrno;
}

void RaiseWithDefault(int signal) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(signal, &dfl, nullptr);
  // Blocked while the handler runs: it is delivered, with the default action, on return.
  ::raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  pid_t expected = 0;
  // Only the first thread swaps 0 for its id; on failure `expected` receives the id of the thread
  // that did.
  if (!g_handlingThread.compare_exchange_strong(expected, self)) {
    // A different thread waits up to 100 times 100 ms, about 10 s, because raising at once would
    // end the process in the middle of the report. The reporting thread itself, entering again,
    // does not wait.
    if (expected != self) {
      // Another thread is writing the report and will end the process; it gets a while to do so.
      for (int i = 0; i < 100; ++i) {
        struct timespec pause {0, 100 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
      }
    }
    RaiseWithDefault(signal);
    return;
  }
  WriteReport(signal, info);
  RaiseWithDefault(signal);
}

// Works byte by byte, so "my app" becomes "my_app" and a multi-byte character becomes several
// underscores. An empty name becomes "_".
void CopyProgramName(std::string_view programName) {
  size_t n = 0;
  for (char c : programName) {
    if (n + 1 >= kNameCapacity) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-';
    g_program[n++] = plain ? c : '_';
  }
  if (n == 0) g_program[n++] = '_';
  g_program[n] = '\0';
}

// A stack for the handler of the thread that installs it (the main thread),
// so a stack overflow there still gets its report.
void InstallAlternateStack() {
  // Allocated once and kept for the life of the process, so a repeated installation leaves the
  // registered stack alone.
  static char* stack = nullptr;
  if (stack) return;
  const size_t size = 64 * 1024;
  stack = static_cast<char*>(std::malloc(size));
  if (!stack) return;
  stack_t ss {};
  ss.ss_sp = stack;
  ss.ss_size = size;
  ::sigaltstack(&ss, nullptr);
}

}  // namespace

// Program "feed", time 0 and pid 42 give "feed_crash_19700101_000000_42.txt", length 33, which
// needs a size of at least 34.
size_t FormatCrashReportName(char* out, size_t size, const char* programName, int64_t exchangeSeconds, pid_t pid) {
  if (!out || size == 0) return 0;
  Buffer b{out, size};
  out[0] = '\0';
  const CivilTime t = CivilFromSeconds(exchangeSeconds);
  b.Add(programName ? programName : "");
  b.Add("_crash_");
  b.Number(t.year, 4);
  b.Number(t.month, 2);
  b.Number(t.day, 2);
  b.Put('_');
  b.Number(t.hour, 2);
  b.Number(t.minute, 2);
  b.Number(t.second, 2);
  b.Put('_');
  b.Number(pid);
  b.Add(".txt");
  // A cut name is cleared rather than returned.
  if (b.overflow) {
    out[0] = '\0';
    return 0;
  }
  return b.used;
}

bool InstallCrashReport(std::string_view programName, const std::filesystem::path& logFolder,
                        int32_t utcOffsetSeconds, std::string* error) {
  CopyProgramName(programName);
  g_offset.store(utcOffsetSeconds);
  g_handlingThread.store(0);

  bool ok = true;
  std::error_code ec;
  std::filesystem::create_directories(logFolder, ec);
  const int folder = ::open(logFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    ok = false;
    if (error)
      *error = "crash reports cannot be written in " + logFolder.string() + ": " +
               (ec ? ec.message() : std::string(std::strerror(errno)));
  }
  // The new descriptor is published before the old one is closed, so g_folder does not name a
  // closed folder.
  const int old = g_folder.exchange(folder);
  if (old >= 0) ::close(old);

  // The first backtrace loads what it needs (which may allocate): done here, not in a handler.
  void* frames[4];
  ::backtrace(frames, 4);
  InstallAlternateStack();

  struct sigaction sa {};
  sa.sa_sigaction = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  // Blocks the other fatal signals on the handling thread, so one sent meanwhile cannot interrupt
  // the report.
  for (int signal : kFatalSignals) sigaddset(&sa.sa_mask, signal);
  // SA_SIGINFO selects the three-argument handler, and SA_ONSTACK uses the alternate stack where
  // the thread has one.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signal : kFatalSignals) ::sigaction(signal, &sa, nullptr);
  return ok;
}

}  // namespace platform
