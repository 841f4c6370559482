// One off-screen display per test process, started on first use and kept to
// the end (Qt allows one application per process).
#pragma once

#include "platform/qt/display.h"

namespace platform::qt_testing {

DisplaySession& TestDisplay();

}  // namespace platform::qt_testing
