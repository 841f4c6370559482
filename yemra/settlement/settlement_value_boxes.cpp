// SETTLDRIVE, SEBOX and GRPBOX: the values the settlement actions ask for
// once and keep for the run.
#include <optional>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "yemra/settlement/box_look.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/settlement_boxes.h"
#include "yemra/settlement/settlement_checks.h"
#include "yemra/settlement/settlement_ids.h"

using namespace platform;

namespace yemra {
namespace {

const DialogTemplate SETTLDRIVE =
    SettlementBoxTemplate("SETTLDRIVE", "MS Sans Serif",
                          {dlg::LText("DRIVE ( Setl )  :"), dlg::EditText(kSetlDriveEdit, {}, ES_UPPERCASE),
                           dlg::DefPushButton("&OK", kSetlDriveOk)});

// Only the group field turns its letters into capitals; the number field takes text as typed.
const DialogTemplate SEBOX = SettlementBoxTemplate(
    "SEBOX", "MS Sans Serif",
    {dlg::LText("SETTLEMENT NO :"), dlg::EditText(kSeNumberEdit), dlg::LText("GROUP NO             :"),
     dlg::EditText(kSeGroupEdit, {}, ES_UPPERCASE), dlg::DefPushButton("OK", kSeOk)});

const DialogTemplate GRPBOX = SettlementBoxTemplate(
    "GRPBOX", "MS Sans Serif",
    {dlg::LText("GROUP NO         :"), dlg::EditText(kGrpGroupEdit, {}, ES_UPPERCASE), dlg::LText("ENTER MONTH :"),
     dlg::EditText(kGrpMonthEdit), dlg::LText("ENTER DAY       :"), dlg::EditText(kGrpDayEdit),
     dlg::DefPushButton("&OK", kGrpOk), dlg::PushButton("&CANCEL", kGrpCancel)});

// The common start of the three procedures: colours and the context.
bool CommonMessage(Hwnd box, uint32_t message, WParam wParam, LParam lParam, int firstField, intptr_t& result) {
  // A nonzero result is the answer to a colour message and must go back to the dialog unchanged.
  // Zero means the message was something else, so the checks go on.
  if ((result = SettlementBoxColour(message, wParam)) != 0) return true;
  if (message != WM_INITDIALOG) return false;
  // Must come before any button press, because the press functions fetch the context again from
  // the box alone.
  KeepBoxContext(box, lParam);
  FocusControl(box, firstField);
  // Zero in answer to WM_INITDIALOG tells the dialog manager that the focus is already set; a
  // nonzero answer would let it choose the control itself. The true below only says the message is
  // dealt with.
  result = 0;
  return true;
}

void PressSetlDriveOk(Hwnd box) {
  SettlementContext& context = BoxContext(box);
  std::string error;
  const std::optional<char> drive = CheckDriveLetter(ReadField(box, kSetlDriveEdit, kDriveChars), &error);
  if (!drive) {
    ShowBoxError(box, error);
    EmptyFields(box, {kSetlDriveEdit});
    FocusControl(box, kSetlDriveEdit);
    return;
  }
  // For drive T this is the host's folder for T with "setl" added. A refused letter returns
  // earlier, so the previous folder stays.
  context.values.setlFolder = context.host.driveFolder(*drive) / "setl";
  EndDialog(box, IDOK);
}

void PressSeOk(Hwnd box) {
  SettlementContext& context = BoxContext(box);
  const std::string number = ReadField(box, kSeNumberEdit, kBoxFieldChars);
  std::string group = ReadField(box, kSeGroupEdit, kBoxFieldChars);
  // Number and group are judged together. After 1234 with group A is refused, typing 101 over the
  // number is enough, as the group is still in its field.
  const std::string_view error = CheckSettlementNumberAndGroup(number, group);
  if (!error.empty()) {
    ShowBoxError(box, error);  // the fields keep their text
    return;
  }
  context.values.settlementNumber = number;
  context.values.settlementGroup = group;
  EndDialog(box, IDOK);
}

// One bad value clears all three fields and sends the user back to the group, unlike SEBOX. The
// stored values change only when the whole set passes.
void PressGrpOk(Hwnd box) {
  SettlementContext& context = BoxContext(box);
  std::string group = ReadField(box, kGrpGroupEdit, kBoxFieldChars);
  std::string month = ReadField(box, kGrpMonthEdit, kBoxFieldChars);
  std::string day = ReadField(box, kGrpDayEdit, kBoxFieldChars);
  const std::string_view error = CheckGroupMonthDay(group, month, day);
  if (!error.empty()) {
    ShowBoxError(box, error);
    EmptyFields(box, {kGrpGroupEdit, kGrpMonthEdit, kGrpDayEdit});
    FocusControl(box, kGrpGroupEdit);
    return;
  }
  context.values.group = group;
  context.values.month = month;
  context.values.day = day;
  EndDialog(box, IDOK);
}

// Shows a box on the window thread for an action running on another thread. The lambda holds
// references to the caller's objects, so onWindowThread must not return before the box has closed.
// The dialog's result is dropped: callers learn the outcome only from the context's values.
template <typename Proc>
void RunBox(SettlementContext& context, const DialogTemplate& dialog, Proc proc) {
  context.host.onWindowThread([&context, &dialog, proc] {
    // The context's address arrives as the lParam of WM_INITDIALOG, where CommonMessage keeps it
    // for the box.
    DialogBoxParam(dialog, context.host.owner, proc, reinterpret_cast<LParam>(&context));
  });
}

}  // namespace

const DialogTemplate& SetlDriveTemplate() { return SETTLDRIVE; }
const DialogTemplate& SeBoxTemplate() { return SEBOX; }
const DialogTemplate& GrpBoxTemplate() { return GRPBOX; }

namespace {

// SETTLDRIVE and SEBOX have no way to cancel: Escape and closing do nothing.
intptr_t OkOnlyBox(Hwnd box, uint32_t message, WParam wParam, LParam lParam, int firstField, int okButton,
                   void (*pressOk)(Hwnd)) {
  intptr_t result = 0;
  if (CommonMessage(box, message, wParam, lParam, firstField, result)) return result;
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wParam) == okButton) pressOk(box);
  // IDCANCEL is reported as handled although nothing was done, and without EndDialog the box stays
  // open. Other controls' notifications get 0.
  return LOWORD(wParam) == okButton || LOWORD(wParam) == IDCANCEL ? 1 : 0;
}

}  // namespace

intptr_t SetlDriveProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  return OkOnlyBox(box, message, wParam, lParam, kSetlDriveEdit, kSetlDriveOk, PressSetlDriveOk);
}

intptr_t SeBoxProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  return OkOnlyBox(box, message, wParam, lParam, kSeNumberEdit, kSeOk, PressSeOk);
}

intptr_t GrpBoxProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  intptr_t result = 0;
  if (CommonMessage(box, message, wParam, lParam, kGrpGroupEdit, result)) return result;
  if (message != WM_COMMAND) return 0;
  // The low word holds the control id. Notifications from the edit fields end in the default case.
  switch (LOWORD(wParam)) {
    case kGrpOk:
      PressGrpOk(box);
      return 1;
    case kGrpCancel:
    case IDCANCEL:
      EndDialog(box, IDCANCEL);
      return 1;  // the values stay as they were
    default:
      return 0;
  }
}

void RunSetlDriveBox(SettlementContext& context) { RunBox(context, SETTLDRIVE, SetlDriveProc); }
void RunSeBox(SettlementContext& context) { RunBox(context, SEBOX, SeBoxProc); }
void RunGrpBox(SettlementContext& context) { RunBox(context, GRPBOX, GrpBoxProc); }

}  // namespace yemra
