// Linked into every program of a KDP_SANITIZE=address build. GCC runs the
// UndefinedBehaviorSanitizer beside AddressSanitizer as a runtime of its own,
// which takes log_path from UBSAN_OPTIONS only when it runs alone: this points
// its reports where that log_path says, before main, as AddressSanitizer's go.
// It also names the leaks LeakSanitizer leaves out.
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <string_view>

// Leaks of the system's font library (its caches live until exit) and of the
// message-bus library Qt's X11 platform opens (its connection buffer is left
// to the process's end) are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
// Without a list of the suppressions used, which would read as a report.
extern "C" const char* __asan_default_options() { return "print_suppressions=0"; }

namespace {

__attribute__((constructor)) void PointUndefinedBehaviorReports() {
  const char* options = std::getenv("UBSAN_OPTIONS");
  if (!options) return;
  const std::string_view text(options);
  std::string path;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(':', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(at, end - at);
    if (item.substr(0, 9) == "log_path=") path = std::string(item.substr(9));
    at = end + 1;
  }
  if (path.empty()) return;
  void* runtime = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (!runtime) return;
  // The runtime's own setter, not AddressSanitizer's of the same name.
  using SetReportPath = void (*)(const char*);
  if (auto set = reinterpret_cast<SetReportPath>(dlsym(runtime, "__sanitizer_set_report_path"))) set(path.c_str());
}

}  // namespace
