/*
 * Turns a button press in a modal box into one answer number, which goes to the owner as a posted
 * message and back to the caller as the box's result. AskSubmitQuestion hands the question over by
 * address; WM_INITDIALOG copies its key into a static state and shows the text, and later commands
 * read that state. There is one state for the whole program, so it serves one box at a time.
 */
#include "workstation/limits/batches/submit_confirm_box.h"

#include <cstdio>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

// Per box: whether "Yes to &All" was pressed and what the question is about.
struct BoxState {
  SubmitKey key = SubmitKey::kTrader;
  bool yesToAll = false;
};
BoxState& B() {
  static BoxState state;
  return state;
}

// PostMessage only queues the answer, so the owner's handler does not run inside this call.
// Without an owner, the box's result alone carries the answer.
void Answer(Hwnd box, SubmitAnswer answer) {
  if (const Hwnd owner = GetWindow(box, GW_OWNER)) PostMessage(owner, kSubmitAnswerMessage, WParam(answer), 0);
  EndDialog(box, intptr_t(answer));
}

void Ask(Hwnd box, const SubmitQuestion& q) {
  char text[96];
  std::snprintf(text, sizeof text,
                q.key == SubmitKey::kScripCode ? "Do you want to set limits for ScripCode.  %ld"
                                               : "Do you want to set limits for trader no.  %ld",
                long(q.value));
  SetDlgItemText(box, kSubmitQuestion, text);
}

}  // namespace

const DialogTemplate SCRSUBMIT{
    "SCRSUBMIT",
    "Submit Scrip Wise Limits ",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    DlgRect{0, 0, 220, 62},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("", kSubmitQuestion, {8, 10, 204, 10}),
        dlg::DefPushButton("&Yes", IDYES, {8, 38, 46, 14}),
        dlg::PushButton("&No", IDNO, {60, 38, 46, 14}),
        dlg::PushButton("Yes to &All", kSubmitYesToAllButton, {112, 38, 46, 14}),
        dlg::PushButton("&Cancel", IDCANCEL, {164, 38, 46, 14}),
    }};

intptr_t ScrSubmitDlgProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* q = reinterpret_cast<const SubmitQuestion*>(lParam);
      // The state outlives the box. Without this reset, "Yes to &All" pressed for one trader would
      // turn a plain Yes for the next into kYesToAll.
      B() = BoxState{};
      if (q) {
        B().key = q->key;
        Ask(box, *q);
      }
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES: Answer(box, B().yesToAll ? SubmitAnswer::kYesToAll : SubmitAnswer::kYes); return 1;
        case IDNO: Answer(box, B().yesToAll ? SubmitAnswer::kNoAfterYesToAll : SubmitAnswer::kNo); return 1;
        case kSubmitYesToAllButton:
          // No answer is given yet: the question is reworded for the whole run, and the next Yes
          // gives kYesToAll, the next No kNoAfterYesToAll.
          B().yesToAll = true;
          ShowWindow(GetDlgItem(box, kSubmitYesToAllButton), SW_HIDE);
          ShowWindow(GetDlgItem(box, IDCANCEL), SW_HIDE);
          SetDlgItemText(box, kSubmitQuestion,
                         B().key == SubmitKey::kScripCode ? "Do you want to submit records for all Scrips"
                                                          : "Do you want to submit records for all traders");
          SetFocus(GetDlgItem(box, IDYES));
          return 1;
        case IDCANCEL: Answer(box, SubmitAnswer::kCancel); return 1;  // "&Cancel" and Esc
        default: return 0;
      }
    case WM_CLOSE: Answer(box, SubmitAnswer::kCancel); return 1;
    default: return 0;
  }
}

// The question's address stays good because the modal call returns only once the box has ended.
int AskSubmitQuestion(Hwnd owner, const SubmitQuestion& question) {
  return int(DialogBoxParam(SCRSUBMIT, owner, ScrSubmitDlgProc, reinterpret_cast<LParam>(&question)));
}
