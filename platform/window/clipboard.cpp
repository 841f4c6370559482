/*
 * Keeps one clipboard text in the shared desktop state, copying it in and out under that state's
 * mutex.
 */
#include "platform/window/clipboard.h"

#include "platform/window/detail/desktop.h"

namespace platform {

void SetClipboardText(std::string_view text) {
  std::lock_guard lock(detail::D().mutex);
  detail::D().clipboard = std::string(text);
}

std::string GetClipboardText() {
  std::lock_guard lock(detail::D().mutex);
  return detail::D().clipboard;
}

}  // namespace platform
