// The advanced details windows' scrip name box (320) and scrip code box
// (321): one item per scrip in scrip master order, its item data the scrip
// master index (the boxes draw the id and the code), the type-ahead search
// of scrip_type_ahead.h installed on both boxes of both windows, and the
// selection notifications that keep the two boxes on one scrip.
#include <array>
#include <cstddef>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/details/details_window.h"
#include "workstation/market/scrip_master_state.h"

using namespace platform;

namespace {

// The box procedures the type-ahead replaced, by window kind and box.
struct SubclassedBox {
  Hwnd box = 0;
  WndProc base = nullptr;
};
std::array<SubclassedBox, 4> g_boxes{};

WndProc BaseOf(Hwnd box) {
  for (const SubclassedBox& b : g_boxes)
    if (b.box == box) return b.base;
  return nullptr;
}

void Remember(Hwnd box, WndProc base) {
  for (SubclassedBox& b : g_boxes)
    if (b.box == 0 || b.box == box) {
      b = {box, base};
      return;
    }
}

void Forget(Hwnd box) {
  for (SubclassedBox& b : g_boxes)
    if (b.box == box) b = {};
}

}  // namespace

void FillDetailsScripBoxes(Hwnd window) {
  const auto count = static_cast<int32_t>(ScripMaster().scripMaster.size());
  for (const int id : {kDetailsNameBox, kDetailsCodeBox}) {
    const Hwnd box = GetDlgItem(window, id);
    if (!box) continue;
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < count; ++i) SendMessage(box, CB_ADDSTRING, 0, static_cast<LParam>(i));
    if (count > 0) SendMessage(box, CB_SETCURSEL, 0, 0);
    if (!BaseOf(box)) Remember(box, SubclassWindow(box, advanced_details::ScripComboTypeAheadProc));
  }
}

void SelectDetailsScripBoxes(Hwnd window, int32_t index) {
  if (index < 0) return;
  for (const int id : {kDetailsNameBox, kDetailsCodeBox})
    if (const Hwnd box = GetDlgItem(window, id)) SendMessage(box, CB_SETCURSEL, static_cast<WParam>(index), 0);
}

LResult advanced_details::ScripComboTypeAheadProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  const WndProc base = BaseOf(box);
  const Hwnd window = GetParent(box);
  const bool nameBox = GetDlgCtrlID(box) == kDetailsNameBox;
  DetailsWindowsState& s = DetailsWindows();
  if (message == WM_CHAR) {
    const auto typed = static_cast<char>(wParam & 0xFF);
    const bool fiveLakh = IsDlgButtonChecked(window, kDetailsFiveLakhBox) == BST_CHECKED;
    const TypeAheadStep step = ScripTypeAheadChar(s.typeAhead, nameBox ? TypeAheadBox::kName : TypeAheadBox::kCode,
                                                  typed, fiveLakh, ScripMaster().scripMaster);
    const uintptr_t timer = nameBox ? kNameTypeAheadTimer : kCodeTypeAheadTimer;
    if (step.startTimer) SetTimer(box, timer, kTypeAheadPeriodMs, nullptr);
    if (step.stopTimer) KillTimer(box, timer);
    if (step.match >= 0) {
      SelectDetailsScripBoxes(window, step.match);
      RefreshScripDetails(step.match);
    }
    return 0;  // the box's own search never runs
  }
  if (message == WM_TIMER && ScripTypeAheadTimer(s.typeAhead, static_cast<uintptr_t>(wParam))) {
    KillTimer(box, static_cast<uintptr_t>(wParam));
    if (wParam == kNameTypeAheadTimer) KillTimer(GetDlgItem(window, kDetailsCodeBox), kCodeTypeAheadTimer);
  }
  if (message == WM_DESTROY) Forget(box);
  return base ? CallWindowProc(base, box, message, wParam, lParam) : 0;
}

void DetailsScripBoxNotified(Hwnd window, int box, int notification) {
  const Hwnd from = GetDlgItem(window, box);
  const Hwnd other = GetDlgItem(window, box == kDetailsNameBox ? kDetailsCodeBox : kDetailsNameBox);
  const auto selected = static_cast<int32_t>(SendMessage(from, CB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  switch (notification) {
    case CBN_SELCHANGE:
    case CBN_SELENDCANCEL: SendMessage(other, CB_SETCURSEL, static_cast<WParam>(selected), 0); return;
    case CBN_SELENDOK:
      SendMessage(other, CB_SETCURSEL, static_cast<WParam>(selected), 0);
      RefreshScripDetails(selected);
      return;
    default: return;
  }
}
