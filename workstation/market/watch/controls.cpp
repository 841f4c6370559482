/*
 * Paints the owner-drawn profile buttons, supplies tool tips by control id and shortens the
 * window's system menu. DrawProfileButton decides from the shared watch state whether its button
 * is the active one and leaves the painting to PaintProfileButton, which takes that decision and
 * the fill colour as arguments and so does not depend on the watch state.
 */
#include "workstation/market/watch/controls.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/window/canvas.h"
#include "platform/window/controls/tooltip.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/ui/control_tooltip.h"

namespace {

struct Tip {
  int id;
  std::string_view text;
};
constexpr std::array<Tip, 6> kTips{{
    {8037, "Press (Alt+1) to view profiled scrip for Profile 1"},
    {8038, "Press (Alt+2) to view profiled scrip for Profile 2"},
    {8039, "Press (Alt+3) to view profiled scrip for Profile 3"},
    {8057, "Press (Alt+F) to Select various Font."},
    {8043, "Select Market Reports i.e. Top Gainers ,Top Losers, Top TurnOver,Top Volume."},
    {8044, "Select Group i.e  A,B,DF,T,E,F,G,M,MT,R,Z,PCAS"},
}};

// Red goes in the lowest byte and blue in the third: Rgb(200, 244, 253) gives 0xFDF4C8.
constexpr platform::ColorRef Rgb(int r, int g, int b) {
  return static_cast<platform::ColorRef>(r | g << 8 | b << 16);
}

}  // namespace

void DrawProfileButton(const platform::DrawItemStruct* item) {
  if (!item) return;
  const int profile = static_cast<int>(item->CtlID) - 8036;  // 1..3
  // While activeProfile is 0, as in the auction view, all three buttons are drawn raised.
  PaintProfileButton(item, profile == Watch().activeProfile, Rgb(200, 244, 253));
}

void PaintProfileButton(const platform::DrawItemStruct* item, bool pressed, platform::ColorRef pressedFill) {
  if (!item || !item->hDC) return;
  const platform::ColorRef fill = pressed ? pressedFill : Rgb(200, 200, 200);
  platform::Rect rect = item->rcItem;
  const platform::HBrush brush = platform::CreateSolidBrush(fill);
  platform::FillRect(item->hDC, &rect, brush);
  platform::DeleteObject(brush);
  platform::DrawEdge(item->hDC, &rect, pressed ? 11u : platform::EDGE_RAISED, platform::BF_RECT);
  // The text background takes the fill colour, so that no differently coloured box shows behind
  // the caption.
  platform::SetBkColor(item->hDC, fill);
  platform::SetTextColor(item->hDC, Rgb(0, 0, 0));
  std::string caption = platform::GetWindowText(item->hwndItem);
  if (caption.size() > static_cast<size_t>(kProfileButtonCaptionLength)) caption.resize(kProfileButtonCaptionLength);
  platform::Rect textRect = item->rcItem;
  platform::DrawText(item->hDC, caption, &textRect,
                     platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
  if (item->itemState & platform::ODS_FOCUS) {
    platform::Rect focus = item->rcItem;
    focus.left += 1;
    focus.top += 1;
    focus.right -= 1;
    focus.bottom -= 1;
    platform::DrawFocusRect(item->hDC, &focus);
  }
}

// The views point at string literals and stay valid for the whole run.
std::string_view TouchlineTooltipText(int controlId) {
  for (const Tip& tip : kTips)
    if (tip.id == controlId) return tip.text;
  return {};
}

platform::Hwnd AddTouchlineTooltip(platform::Hwnd control) {
  if (!control) return 0;
  return AddControlTooltip(control, TouchlineTooltipText(platform::GetDlgCtrlID(control)), Rgb(255, 183, 255));
}

void TrimTouchlineSystemMenu(platform::Hwnd window) {
  using namespace platform;
  const HMenu menu = GetSystemMenu(window, false);
  if (!menu) return;
  RemoveMenu(menu, 0, MF_BYPOSITION);
  // With Restore gone, Minimize stands at position 2; each removal brings the next entry there, so
  // the same position is removed three times. Move, Size and Close remain. A second call on the
  // same menu would also take Move.
  for (int i = 0; i < 3; ++i) RemoveMenu(menu, 2, MF_BYPOSITION);
  DrawMenuBar(window);
}
