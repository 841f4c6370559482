// The clipboard's text, shared by the edits of this process (cut, copy,
// paste). A renderer may mirror it to the desktop's clipboard.
#pragma once

#include <string>
#include <string_view>

namespace platform {

void SetClipboardText(std::string_view text);
std::string GetClipboardText();

}  // namespace platform
