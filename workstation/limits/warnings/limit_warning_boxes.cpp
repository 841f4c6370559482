/*
 * Keeps one modeless warning box for the buy limit and one for the sell limit, and delivers
 * warning texts to them. The boxes are created once and then shown or hidden. SendLimitWarning
 * picks the box and sends it the text, and the shared procedure WarningBoxProc displays it.
 * Pressing OK stores the silence choice in the state returned by LimitWarnings, which the caller
 * of SendLimitWarning is expected to consult, since nothing here checks it before showing a box.
 */
#include "workstation/limits/warnings/limit_warning_boxes.h"

#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

std::unique_ptr<LimitWarningBoxes>& WarningBoxesPointer() {
  static std::unique_ptr<LimitWarningBoxes> state = std::make_unique<LimitWarningBoxes>();
  return state;
}

std::vector<DialogItem> BoxItems(int textControl) {
  return {dlg::EditText(textControl, {6, 6, 188, 28}, ES_MULTILINE | ES_READONLY | WS_BORDER),
          dlg::CheckBox("Do not show this message again", kWarningSilenceBox, {6, 40, 140, 12}, WS_TABSTOP),
          dlg::DefPushButton("OK", IDOK, {150, 38, 44, 14}, WS_TABSTOP)};
}

// WS_VISIBLE is absent, so a new box stays hidden until a warning shows it.
constexpr uint32_t kBoxStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;

// The side, text control and silence flag of a box.
struct BoxSide {
  WParam side;
  int textControl;
  Hwnd LimitWarningBoxes::*handle;
  int32_t LimitWarningBoxes::*silenced;
};
// Namespace-scope constants, because WarningBoxProc takes them as template arguments by reference.
constexpr BoxSide kBuy{kBuyWarningSide, kBuyWarningText, &LimitWarningBoxes::buyBox, &LimitWarningBoxes::buySilenced};
constexpr BoxSide kSell{kSellWarningSide, kSellWarningText, &LimitWarningBoxes::sellBox,
                        &LimitWarningBoxes::sellSilenced};

// Each side gets its own instance, so the procedure knows its state fields without data attached
// to the window.
template <const BoxSide& Side>
intptr_t WarningBoxProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  LimitWarningBoxes& s = LimitWarnings();
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case ipc::AM_LIMIT_WARNING: {
      if (wParam == Side.side) {
        const char* text = reinterpret_cast<const char*>(lParam);
        // A null text empties the control, which makes the check below hide the box.
        SetDlgItemText(box, Side.textControl, text ? text : "");
      }
      // A message for the other box shows this one only while it has a text.
      ShowWindow(box, SW_SHOW);
      BringWindowToTop(box);
      if (GetDlgItemText(box, Side.textControl).empty()) ShowWindow(box, SW_HIDE);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && IsWindowVisible(box)) {
        s.*Side.silenced = IsDlgButtonChecked(box, kWarningSilenceBox) == BST_CHECKED ? 1 : 0;
        // A box has just one of these two controls; setting the other has no effect. The emptied
        // text keeps the box hidden if a message for the other side arrives.
        SetDlgItemText(box, kSellWarningText, "");
        SetDlgItemText(box, kBuyWarningText, "");
        ShowWindow(box, SW_HIDE);
        return 1;
      }
      return 0;
    case WM_CLOSE:  // the box is kept for the run: closing only hides it
      // Unlike OK, this leaves the text in place and does not read the check box.
      ShowWindow(box, SW_HIDE);
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(box);
      SetFocus(box);
      return 0;
    case WM_DESTROY:
      // Clearing the handle stops further sends and lets CreateBox build the box again.
      s.*Side.handle = 0;
      return 0;
    default:
      return 0;
  }
}

// A second call returns the existing box. If creation fails the handle stays 0, and the next call
// tries again.
Hwnd CreateBox(const DialogTemplate& dialog, DlgProc proc, Hwnd mainWindow, Hwnd LimitWarningBoxes::*handle) {
  LimitWarningBoxes& s = LimitWarnings();
  if (!(s.*handle)) s.*handle = CreateDialog(dialog, mainWindow, proc);
  return s.*handle;
}

}  // namespace

const DialogTemplate WARNING{"WARNING", "Warning!", kBoxStyle, DlgRect{0, 0, 200, 58}, DialogFont{},
                             BoxItems(kBuyWarningText)};
const DialogTemplate WARNINGSELL{"WARNINGSELL", "Warning!", kBoxStyle, DlgRect{0, 0, 200, 58}, DialogFont{},
                                 BoxItems(kSellWarningText)};

LimitWarningBoxes& LimitWarnings() { return *WarningBoxesPointer(); }
void ResetLimitWarnings() { WarningBoxesPointer() = std::make_unique<LimitWarningBoxes>(); }

Hwnd CreateBuyLimitWarningBox(Hwnd mainWindow) {
  return CreateBox(WARNING, WarningBoxProc<kBuy>, mainWindow, &LimitWarningBoxes::buyBox);
}
Hwnd CreateSellLimitWarningBox(Hwnd mainWindow) {
  return CreateBox(WARNINGSELL, WarningBoxProc<kSell>, mainWindow, &LimitWarningBoxes::sellBox);
}

// Any side other than buy goes to the sell box, and without a box the warning is dropped.
// SendMessage returns after the text has been handled, so the caller's buffer need not outlive the
// call.
void SendLimitWarning(WParam side, const char* text) {
  const LimitWarningBoxes& s = LimitWarnings();
  const Hwnd box = side == kBuyWarningSide ? s.buyBox : s.sellBox;
  if (box) SendMessage(box, ipc::AM_LIMIT_WARNING, side, reinterpret_cast<LParam>(text));
}
