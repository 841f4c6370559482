#include "workstation/shell/program/wire_hooks.h"

#include <string>
#include <string_view>

#include "common/hookreport/hook_report.h"
#include "common/named_hook.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "workstation/shell/frame/frame_state.h"

void WireUnsetHookReporting() {
  const platform::ThreadId mainThread = platform::CurrentThreadId();
  SetUnsetHookSink([mainThread](std::string_view line) {
    // The frame's log is the main thread's; a hook of a worker thread (the
    // trade thread's applyTrade) says it on the same stream without it.
    if (platform::CurrentThreadId() == mainThread) FrameLog(line);
    else platform::Diagnostic("kdp: %.*s", static_cast<int>(line.size()), line.data());
  });
  ListUnsetHooksInDump();
}
