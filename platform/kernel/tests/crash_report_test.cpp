// Crash reports from real crashing processes: the child installs the report
// and dies of the signal; the parent finds one file and the exit status.
#include "platform/kernel/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/support/child_process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

constexpr int32_t kOffset = 19800;

std::string NameAt(int64_t exchangeSeconds, pid_t pid) {
  char name[128];
  EXPECT_GT(FormatCrashReportName(name, sizeof name, "Crashy", exchangeSeconds, pid), 0u);
  return name;
}

TEST(CrashReportName, FieldsAreZeroPaddedAndDatesCarry) {
  struct Case {
    int64_t seconds;
    const char* expected;
  } cases[] = {
      {0, "Crashy_crash_19700101_000000_42.txt"},
      {1704164645, "Crashy_crash_20240102_030405_42.txt"},           // 2024-01-02 03:04:05
      {1709164799, "Crashy_crash_20240228_235959_42.txt"},           // the day before a leap day
      {1709164800, "Crashy_crash_20240229_000000_42.txt"},           // the leap day
      {1798761599 + 19800, "Crashy_crash_20270101_052959_42.txt"},   // UTC new year's eve plus the offset
      {-1, "Crashy_crash_19691231_235959_42.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameAt(c.seconds, 42), c.expected) << c.seconds;
}

TEST(CrashReportName, ABufferTooSmallGivesNothing) {
  char name[16];
  EXPECT_EQ(FormatCrashReportName(name, sizeof name, "Crashy", 0, 42), 0u);
  EXPECT_STREQ(name, "");
}

// ---- The crashing child -----------------------------------------------------------

int CrashOne();

KDP_CHILD_ROLE(CrashingProgram) {
  // No core file from the test's crashes.
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  const char* folder = std::getenv("KDP_TEST_CRASH_FOLDER");
  if (!folder) return 2;
  if (!InstallCrashReport("Crashy", folder, kOffset)) return 3;
  return CrashOne();
}

// Not inlined, so the backtrace has a frame of its own for it.
__attribute__((noinline)) int CrashOne() {
  const std::string how = std::getenv("KDP_TEST_CRASH") ? std::getenv("KDP_TEST_CRASH") : "";
  if (how == "segv") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (how == "abort") {
    std::abort();
  } else if (how == "fpe") {
    raise(SIGFPE);
  } else if (how == "bus") {
    raise(SIGBUS);
  }
  return 4;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int64_t ExchangeSecondsNow() {
  return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count()) +
         kOffset;
}

TEST(CrashReport, ACrashLeavesOneReportWithABacktraceAndEndsByTheSignal) {
  struct Case {
    const char* how;
    int signal;
    const char* name;
  } cases[] = {{"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}, {"fpe", SIGFPE, "SIGFPE"},
               {"bus", SIGBUS, "SIGBUS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers report the deliberate store through a null pointer as a
    // finding of their own, so the sanitized suite leaves that case out.
    if (c.signal == SIGSEGV) continue;
#endif
    const fs::path folder = fs::temp_directory_path() /
                            ("kdp-crash-" + testsupport::UniqueNamespace()) / "LogFiles" / "Crashy";
    const int64_t before = ExchangeSecondsNow();
    ChildProcess child =
        ChildProcess::Start("CrashingProgram", {{"KDP_TEST_CRASH_FOLDER", folder.string()}, {"KDP_TEST_CRASH", c.how}});
    const pid_t pid = child.Pid();
    EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 128 + c.signal);
    const int64_t after = ExchangeSecondsNow();

    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(folder)) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = reports[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("Crashy_crash_[0-9]{8}_[0-9]{6}_" + std::to_string(pid) +
                                                  "\\.txt")))
        << name;
    // Named by the exchange's time of the crash (same widths: the names sort as times).
    EXPECT_GE(name, NameAt(before, pid));
    EXPECT_LE(name, NameAt(after, pid));
    EXPECT_EQ(fs::status(reports[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const std::string text = ReadAll(reports[0]);
    EXPECT_NE(text.find("signal " + std::to_string(c.signal) + " (" + c.name + ")"), std::string::npos) << text;
    EXPECT_NE(text.find("process " + std::to_string(pid)), std::string::npos) << text;
    const size_t trace = text.find("backtrace:\n");
    ASSERT_NE(trace, std::string::npos) << text;
    // backtrace_symbols_fd's lines: "<object>(<symbol>+<offset>) [<address>]".
    EXPECT_TRUE(std::regex_search(text.substr(trace), std::regex("\\[0x[0-9a-f]+\\]"))) << text;
    std::error_code ec;
    fs::remove_all(folder.parent_path().parent_path(), ec);
  }
}

TEST(CrashReport, AFolderThatCannotBeMadeIsReported) {
  const fs::path root = fs::temp_directory_path() / ("kdp-crash-" + testsupport::UniqueNamespace());
  fs::create_directories(root);
  std::ofstream(root / "LogFiles") << "a file where the folder should be";
  std::string error;
  // Installed in this process only to see the refusal; the handlers stay harmless here.
  EXPECT_FALSE(InstallCrashReport("Crashy", root / "LogFiles" / "Crashy", kOffset, &error));
  EXPECT_NE(error.find("LogFiles"), std::string::npos);
  // Back to the default actions for the rest of this test program.
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(s, SIG_DFL);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace platform
