/*
 * Sends lines about unset hooks to the diagnostics under the program's name, and lists those hooks
 * in an inspect section.
 */
#include "common/hookreport/hook_report.h"

#include <string>

#include "common/named_hook.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/inspect.h"

void ListUnsetHooksInDump() { platform::AddInspectSection(std::string(kUnsetHooksSection), [] { return UnsetHookNames(); }); }

void ReportUnsetHooks(std::string_view program) {
  // The name is copied because the sink can run after the caller's view has ended.
  SetUnsetHookSink([name = std::string(program)](std::string_view line) {
    platform::Diagnostic("%s: %.*s", name.c_str(), static_cast<int>(line.size()), line.data());
  });
  ListUnsetHooksInDump();
}
