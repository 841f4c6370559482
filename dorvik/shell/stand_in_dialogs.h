// The stand-in of a report dialog not built in this version.
#pragma once

#include <cstddef>

#include "platform/window/types.h"

namespace dorvik {

platform::Hwnd CreateStandInDialog(size_t row, platform::Hwnd owner);

}  // namespace dorvik
