/*
 * Passes each box request straight to the platform's message box and returns its answer.
 */
#include "workstation/market/market_boxes.h"

#include "platform/window/message_box.h"

int ShowPlatformMessageBox(platform::Hwnd owner, std::string_view text, std::string_view caption,
                           uint32_t type) {
  return platform::MessageBox(owner, text, caption, type);
}
