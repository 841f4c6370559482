#include "platform/qt/tests/test_display.h"

namespace platform::qt_testing {

DisplaySession& TestDisplay() {
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  // Tests never show a window on the developer's display.
  static DisplaySession* session = new DisplaySession(StartDisplay(1, argv, DisplayMode::kOffscreen, {.renderer = false}));
  return *session;
}

}  // namespace platform::qt_testing
