// The tool-tip control: a list of tools and their texts.
#include "platform/window/controls/tooltip.h"

#include <cstring>

#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/resources.h"

namespace platform {
namespace detail {

// Sends TTN_GETDISPINFO to `owner` and reads its answer from the record. The owner may fill
// `szText`, point `lpszText` at a string of its own, or give a module and a string resource
// number. Its string must last until SendMessage has returned and the text is copied.
std::string AskTipText(Hwnd owner, Hwnd from, uintptr_t id, uint32_t flags, LParam lParam) {
  if (!owner) return {};
  NmTtDispInfo di;
  di.hdr.hwndFrom = from;
  di.hdr.idFrom = id;
  di.hdr.code = TTN_GETDISPINFO;
  di.uFlags = flags;
  di.lParam = lParam;
  // Points at the built-in buffer beforehand, so an owner that merely writes into `szText` has
  // answered.
  di.lpszText = di.szText;
  SendMessage(owner, WM_NOTIFY, id, reinterpret_cast<LParam>(&di));
  // Tested first because a value below 0x10000 is a resource number, not an address that can be
  // read.
  if (di.hinst && di.lpszText && reinterpret_cast<uintptr_t>(di.lpszText) < 0x10000)
    return LoadString(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(di.lpszText)));
  if (di.lpszText == di.szText) {
    // The owner may have filled the buffer to its last byte, so an end is forced before it is read
    // as a string.
    di.szText[sizeof di.szText - 1] = '\0';
    return di.szText;
  }
  if (!di.lpszText || di.lpszText == LPSTR_TEXTCALLBACK) return {};
  return std::string(di.lpszText, strnlen(di.lpszText, 4096));
}

namespace {

// One registered tool, identified by `hwnd` and `id` together. With `callback` set, `text` is
// unused and `hwnd` is asked each time.
struct Tool {
  uint32_t flags = 0;
  Hwnd hwnd = 0;
  uintptr_t id = 0;
  Rect rect;
  HInstance hinst = 0;
  bool callback = false;
  std::string text;
  LParam lParam = 0;
};

struct ToolTipState : ControlData {
  std::vector<Tool> tools;
  bool active = true;
  int maxWidth = -1;
  ColorRef bk = 0, text = 0;
  bool tracking = false;
  Point trackAt;
  // Index into `tools` of the tool shown by tracking, -1 for none.
  int current = -1;
};

// Takes over a caller's tool record, copying the text so the caller's string need not outlive the
// message. The callback mark is compared before anything else, as it is a special pointer value
// that must not be read as a string.
Tool ToolOf(const ToolInfo& ti) {
  Tool t;
  t.flags = ti.uFlags;
  t.hwnd = ti.hwnd;
  t.id = ti.uId;
  t.rect = ti.rect;
  t.hinst = ti.hinst;
  t.lParam = ti.lParam;
  if (ti.lpszText == LPSTR_TEXTCALLBACK) {
    t.callback = true;
  } else if (ti.hinst && reinterpret_cast<uintptr_t>(ti.lpszText) < 0x10000) {
    t.text = LoadString(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ti.lpszText)));
  } else if (ti.lpszText) {
    t.text = ti.lpszText;
  }
  return t;
}

int FindTool(const ToolTipState& s, Hwnd hwnd, uintptr_t id) {
  for (size_t i = 0; i < s.tools.size(); ++i)
    if (s.tools[i].hwnd == hwnd && s.tools[i].id == id) return static_cast<int>(i);
  return -1;
}

std::string TextOf(Hwnd tooltip, const Tool& t) {
  if (!t.callback) return t.text;
  return AskTipText(t.hwnd, tooltip, t.id, t.flags, t.lParam);
}

}  // namespace

LResult ToolTipProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<ToolTipState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  // Meaningful only for messages that pass a ToolInfo; for others, such as TTM_TRACKPOSITION,
  // `lParam` is something else and `ti` must not be touched.
  auto* ti = reinterpret_cast<ToolInfo*>(lParam);
  switch (m) {
    case WM_CREATE:
      s->bk = GetSysColor(COLOR_INFOBK);
      s->text = GetSysColor(COLOR_INFOTEXT);
      return 0;
    case TTM_ADDTOOL: {
      if (!ti) return 0;
      // Adding a tool that is already listed replaces it in place, so each pair of window and id
      // occurs once.
      int at = FindTool(*s, ti->hwnd, ti->uId);
      if (at >= 0) {
        s->tools[at] = ToolOf(*ti);
      } else {
        s->tools.push_back(ToolOf(*ti));
      }
      ChangedControl(h, ControlChange::kToolTip);
      return 1;
    }
    case TTM_DELTOOL: {
      if (!ti) return 0;
      int at = FindTool(*s, ti->hwnd, ti->uId);
      if (at >= 0) s->tools.erase(s->tools.begin() + at);
      ChangedControl(h, ControlChange::kToolTip);
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      if (!ti) return 0;
      int at = FindTool(*s, ti->hwnd, ti->uId);
      if (at < 0) return 0;
      Tool updated = ToolOf(*ti);
      // Only the text and its source are taken over; flags, rectangle and `lParam` keep the values
      // given when the tool was added.
      s->tools[at].callback = updated.callback;
      s->tools[at].text = updated.text;
      ChangedControl(h, ControlChange::kToolTip);
      return 0;
    }
    case TTM_NEWTOOLRECT: {
      if (!ti) return 0;
      int at = FindTool(*s, ti->hwnd, ti->uId);
      if (at >= 0) s->tools[at].rect = ti->rect;
      return 0;
    }
    case TTM_GETTEXT: {
      if (!ti || !ti->lpszText) return 0;
      int at = FindTool(*s, ti->hwnd, ti->uId);
      std::string text = at >= 0 ? TextOf(h, s->tools[at]) : std::string();
      // `wParam` is the buffer size including the NUL, with 0 taken as 80. For a size of 10 and a
      // text of 25 characters the result is 9.
      size_t size = wParam ? wParam : 80;
      CopyOut(text, ti->lpszText, size);
      return static_cast<LResult>(std::min(text.size(), size - 1));
    }
    case TTM_GETTOOLINFO: {
      if (!ti) return 0;
      int at = FindTool(*s, ti->hwnd, ti->uId);
      if (at < 0) return 0;
      ti->uFlags = s->tools[at].flags;
      ti->rect = s->tools[at].rect;
      ti->lParam = s->tools[at].lParam;
      return 1;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LResult>(s->tools.size());
    case TTM_ACTIVATE: s->active = wParam != 0; return 0;
    case TTM_SETMAXTIPWIDTH: return std::exchange(s->maxWidth, static_cast<int>(lParam));
    case TTM_SETTIPBKCOLOR: s->bk = static_cast<ColorRef>(wParam); return 0;
    case TTM_SETTIPTEXTCOLOR: s->text = static_cast<ColorRef>(wParam); return 0;
    case TTM_TRACKACTIVATE: {
      s->tracking = wParam != 0;
      s->current = ti ? FindTool(*s, ti->hwnd, ti->uId) : -1;
      // SW_SHOWNA shows the tip without activating it, so the window being worked in keeps the
      // focus.
      ShowWindow(h, s->tracking ? SW_SHOWNA : SW_HIDE);
      return 0;
    }
    case TTM_TRACKPOSITION: {
      // The coordinates are read as signed, since screens left of or above the main one have
      // negative positions.
      s->trackAt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Rect r = WindowRect(h);
      MoveWindow(h, s->trackAt.x, s->trackAt.y, r.Width(), r.Height(), true);
      return 0;
    }
    case TTM_POP: ShowWindow(h, SW_HIDE); return 0;
    case TTM_SETDELAYTIME:
    case TTM_RELAYEVENT:
    case TTM_UPDATE: return 0;
    case WM_PAINT: {
      PaintStruct ps;
      Hdc dc = BeginPaint(h, &ps);
      Rect c = ClientRect(h);
      dc->FillSolid(c, s->bk);
      // Checked against the list at each paint, because tools may have been deleted since tracking
      // began.
      if (s->current >= 0 && s->current < static_cast<int>(s->tools.size())) {
        dc->SetTextColor(s->text);
        dc->SetBkMode(TRANSPARENT);
        Rect r = c.Inflate(-2, -1);
        dc->DrawText(TextOf(h, s->tools[s->current]), &r, DT_LEFT | DT_WORDBREAK);
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace detail

// Fetches a tool's text through TTM_GETTEXT, so a callback tool asks its window now. At most 1023
// characters come back, and an unknown tool gives an empty text.
std::string ToolTipText(Hwnd tooltip, Hwnd hwnd, uintptr_t id) {
  char buffer[1024] = {};
  ToolInfo ti;
  ti.hwnd = hwnd;
  ti.uId = id;
  ti.lpszText = buffer;
  SendMessage(tooltip, TTM_GETTEXT, sizeof buffer, reinterpret_cast<LParam>(&ti));
  return buffer;
}

}  // namespace platform
