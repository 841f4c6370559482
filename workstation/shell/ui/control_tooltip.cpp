/*
 * Makes a topmost tip window owned by the control, registers the control's client area as its one
 * tool, then sets the colours and activates it.
 */
#include "workstation/shell/ui/control_tooltip.h"

#include <string>

#include "platform/window/controls/tooltip.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

platform::Hwnd AddControlTooltip(platform::Hwnd control, std::string_view text, platform::ColorRef background,
                                 platform::ColorRef foreground) {
  using namespace platform;
  if (!control) return 0;
  const Hwnd tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                  control, 0, 0, nullptr);
  if (!tip) return 0;
  ToolInfo info;
  // With TTF_SUBCLASS the tip watches the control's mouse messages itself, so no caller has to
  // relay them.
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = control;
  info.uId = 0;
  GetClientRect(control, &info.rect);
  // A string_view need not end in NUL and lpszText is a writable pointer, hence the local copy.
  std::string buffer(text);
  info.lpszText = buffer.data();
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LParam>(&info));
  SendMessage(tip, TTM_SETTIPBKCOLOR, background, 0);
  SendMessage(tip, TTM_SETTIPTEXTCOLOR, foreground, 0);
  SendMessage(tip, TTM_ACTIVATE, 1, 0);
  return tip;
}
