#include "platform/window/end_on_request.h"

#include <unistd.h>

#include <string>

#include "platform/kernel/termination.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace platform {

bool EndThroughWindowOnRequest(std::string_view className, uint32_t message, WParam wParam) {
  return InstallTerminationHandler([cls = std::string(className), message, wParam] {
    // FindWindow looks at this process first; a window of another program is never the one to close.
    const Hwnd window = FindWindow(cls, "");
    uint32_t process = 0;
    if (window != 0 && GetWindowThreadProcessId(window, &process) != 0 &&
        process == static_cast<uint32_t>(getpid()))
      PostMessage(window, message, wParam, 0);
    else
      PostQuitMessage(0);
  });
}

}  // namespace platform
