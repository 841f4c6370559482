/*
 * Steers sanitizer output into a folder for this process and turns new files there into test
 * failures. Installation sets the environment options for child programs and the runtime's path
 * for this one, then adds a listener. The listener and the final check both look through the same
 * function, which remembers the paths it has seen, so a report is shown once. An empty folder path
 * in the shared state means reporting is off.
 */
#include "testing/support/sanitizer_reports.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define KDP_TEST_SANITIZED 1
#else
#define KDP_TEST_SANITIZED 0
#endif

#ifndef KDP_SANITIZER_REPORTS_DIR
#define KDP_SANITIZER_REPORTS_DIR "sanitizer-reports"
#endif

namespace testsupport {
namespace {

namespace fs = std::filesystem;

struct Reports {
  fs::path folder;
  std::set<fs::path> seen;
};

Reports& State() {
  static Reports reports;
  return reports;
}

void AddOption(const char* variable, const std::string& options) {
  // Existing options are kept and the new ones follow after a colon: "a=1" becomes
  // "a=1:log_path=...". An empty variable is treated as unset, which avoids a leading colon.
  const char* old = std::getenv(variable);
  std::string value = old && *old ? std::string(old) + ":" + options : options;
  setenv(variable, value.c_str(), 1);
}

// The reports that appeared since the last look, each with the start of its text.
std::vector<std::pair<fs::path, std::string>> NewReports() {
  std::vector<std::pair<fs::path, std::string>> found;
  Reports& state = State();
  if (state.folder.empty()) return found;
  std::error_code ec;
  // Paths are gathered first and read afterwards. An error while listing ends the walk, and what
  // was found so far is still reported.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(state.folder, ec), end; !ec && it != end; it.increment(ec))
    if (!state.seen.count(it->path())) files.push_back(it->path());
  for (const fs::path& file : files) {
    // Marked as seen before it is read, so text added to the file later is not shown.
    state.seen.insert(file);
    std::ifstream in(file);
    std::string text;
    char buffer[8192];
    in.read(buffer, sizeof buffer);
    text.assign(buffer, static_cast<size_t>(in.gcount()));
    // A read that fills all 8192 bytes is marked as cut; the file itself keeps the full text.
    if (in.gcount() == static_cast<std::streamsize>(sizeof buffer)) text += "\n...";
    found.emplace_back(file, text);
  }
  return found;
}

class ReportWatch : public ::testing::EmptyTestEventListener {
 public:
  // Runs before the result is printed, so the failure belongs to this test.
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const auto& [file, text] : NewReports())
      ADD_FAILURE() << "sanitizer report " << file.string() << ":\n" << text;
  }
};

}  // namespace

bool SanitizedBuild() { return KDP_TEST_SANITIZED != 0; }

void InstallSanitizerReports(const char* program) {
  if (!SanitizedBuild()) return;
  const char* chosen = std::getenv("KDP_SANITIZER_REPORTS");
  fs::path root = chosen && *chosen ? fs::path(chosen) : fs::path(KDP_SANITIZER_REPORTS_DIR);
  std::error_code ec;
  root = fs::absolute(root, ec);
  Reports& state = State();
  // "/build/bin/foo_test" running as process 412 gets the folder "foo_test.412", so parallel runs
  // do not share one.
  state.folder = root / (fs::path(program ? program : "test").filename().string() + "." + std::to_string(getpid()));
  fs::create_directories(state.folder, ec);
  if (ec) {
    std::fprintf(stderr, "cannot make the sanitizer report folder %s: %s\n", state.folder.c_str(),
                 ec.message().c_str());
    // Clearing the path makes later looks return nothing and lets the final check pass.
    state.folder.clear();
    return;
  }
  const std::string path = (state.folder / "report").string();
  const std::string common = "log_path=" + path + ":log_exe_name=1";
  AddOption("ASAN_OPTIONS", common);
  // Its own name: beside AddressSanitizer it is a runtime of its own, with its own file.
  const std::string ubsanPath = (state.folder / "ubsan").string();
  AddOption("UBSAN_OPTIONS", "log_path=" + ubsanPath + ":log_exe_name=1:print_stacktrace=1");
  AddOption("TSAN_OPTIONS", common);
#if KDP_TEST_SANITIZED
  // Our own options were read before main; the path is set here.
  __sanitizer_set_report_path(path.c_str());
  // RTLD_NOLOAD yields a handle only when the library is already in the process, so nothing new is
  // loaded here.
  if (void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD)) {
    using SetReportPath = void (*)(const char*);
    if (auto set = reinterpret_cast<SetReportPath>(dlsym(ubsan, "__sanitizer_set_report_path")))
      set(ubsanPath.c_str());
  }
#endif
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReportWatch);
}

bool FinishSanitizerReports() {
  Reports& state = State();
  if (state.folder.empty()) return true;
  bool clean = true;
  for (const auto& [file, text] : NewReports()) {
    std::fprintf(stderr, "sanitizer report after the last test ended, %s:\n%s\n", file.c_str(), text.c_str());
    clean = false;
  }
  std::error_code ec;
  // The folder goes only when it is empty; with reports in it, the path stays set and later output
  // still lands there.
  if (fs::is_empty(state.folder, ec) && !ec && fs::remove(state.folder, ec)) {
#if KDP_TEST_SANITIZED
    // What comes at exit (leaks) goes to stderr then, with the exit code.
    __sanitizer_set_report_path("stderr");
#endif
  }
  return clean;
}

}  // namespace testsupport
