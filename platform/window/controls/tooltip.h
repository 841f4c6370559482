// Tool tips: texts for tools (controls, toolbar buttons, rectangles), given
// when added or asked of the owner (TTN_GETDISPINFO) when a tip is needed.
// ToolTipText asks exactly as the control does before it shows a tip.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/controls/common.h"
#include "platform/window/types.h"

namespace platform {

struct ToolInfo {
  uint32_t cbSize = sizeof(ToolInfo);
  uint32_t uFlags = 0;
  Hwnd hwnd = 0;       // the window that owns the tool (and answers TTN_GETDISPINFO)
  uintptr_t uId = 0;   // the tool: an id, or a window with TTF_IDISHWND
  Rect rect;
  HInstance hinst = 0;
  char* lpszText = nullptr;  // LPSTR_TEXTCALLBACK: asked when needed
  LParam lParam = 0;
};

struct NmTtDispInfo {
  NmHdr hdr;              // idFrom: the tool id (a toolbar button's command)
  char* lpszText = nullptr;
  char szText[80] = {};
  HInstance hinst = 0;    // with lpszText a string resource number
  uint32_t uFlags = 0;
  LParam lParam = 0;
};

// The text a tip would show for the tool (`hwnd`, `id`) of a tool-tip window.
std::string ToolTipText(Hwnd tooltip, Hwnd hwnd, uintptr_t id);
// The tool a toolbar button has: its tip text (TTN_GETDISPINFO to the toolbar's owner).
std::string ToolbarButtonTip(Hwnd toolbar, int command);

namespace detail {
// Asks `owner` for the text of tool `id` as TTN_GETDISPINFO, from `from`.
std::string AskTipText(Hwnd owner, Hwnd from, uintptr_t id, uint32_t flags, LParam lParam);
}  // namespace detail

}  // namespace platform
