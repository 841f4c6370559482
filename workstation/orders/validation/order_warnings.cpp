/*
 * Asks the trader to confirm orders that need a second look, and checks a scrip code typed in the
 * pending window. For the group warning, ShowGroupSettlementWarning fills a block with text and
 * kind, Ask shows it unless that kind is silenced, and the dialog procedure reports a refusal
 * through the shared OrderWarningsState, which the caller reads once the dialog has ended. The
 * short client check uses a plain message box instead and moves the focus to the client field when
 * it stops the order. In each of these checks 0 means stop.
 */
#include "workstation/orders/validation/order_warnings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

OrderWarningsState g_warningsState;

constexpr const char* kZMessage =
    "Please note that the Scrip is in 'Z' GROUP and Trades would be settled on\n'Trade to Trade' basis\nDo you wish "
    "to continue?";
constexpr const char* kTMessage =
    "Please note that the Scrip is in '%s' GROUP and Trades would be settled on\n'Trade to Trade' basis\nDo you wish "
    "to continue?";

// The dialog's block while it is up (one modal dialog at a time).
GroupWarningBlock* g_block = nullptr;

// The block's address travels as the dialog parameter and reaches the procedure in WM_INITDIALOG.
// The block must outlive this call, which it does as a local of ShowGroupSettlementWarning.
intptr_t RunModal(GroupWarningBlock& block, Hwnd parent) {
  return DialogBoxParam(GroupWarningTemplate(), parent, GroupWarningDialogProc, reinterpret_cast<LParam>(&block));
}

// Returns a reference so that the same helper serves for testing and setting. Any kind other than
// kGroupWarningT shares the Z flag.
bool& SilencedFlag(int32_t kind) { return kind == kGroupWarningT ? g_warningsState.silencedT : g_warningsState.silencedZ; }

void LogSilenced(int32_t kind) {
  std::FILE* log = Session().kdpLogFile;
  // Without an open log the choice still takes effect; it is just not recorded.
  if (!log) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and tm_year from 1900, hence the additions.
  std::fprintf(log, "%d/%d/%d Checked %c Group Do not show again at %d:%d:%d\n", local.tm_mday, local.tm_mon + 1,
               local.tm_year + 1900, kind == kGroupWarningT ? 'T' : 'Z', local.tm_hour, local.tm_min, local.tm_sec);
  std::fflush(log);
}

void Ask(GroupWarningBlock& block, Hwnd parent) {
  // A silenced kind returns with `refused` untouched, so the caller treats it as a yes.
  if (SilencedFlag(block.kind)) return;
  // A function set here stands in for the dialog. To refuse, it has to set `refused` itself, since
  // the dialog procedure does not run.
  if (g_warningsState.runDialog) g_warningsState.runDialog(block, parent);
  else RunModal(block, parent);
}

int AskBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  OrderEntryWindowState& w = OrderEntryWindow();
  // With no box function the answer is IDNO, so a question that cannot be shown counts as refused.
  return w.showBox ? w.showBox(owner, text, caption, type) : IDNO;
}

}  // namespace

const DialogTemplate& GroupWarningTemplate() {
  // Built at the first call and kept for the whole run, so the returned reference stays valid.
  static const DialogTemplate kTemplate{
      "TGRPWAR",
      "Warning",
      DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
      DlgRect{0, 0, 260, 92},
      DialogFont{},
      {dlg::LText("", kGroupWarningText, DlgRect{10, 8, 240, 40}),
       dlg::CheckBox("&Do not show this message for current login session.", kGroupWarningSilenceBox,
                     DlgRect{10, 52, 240, 12}),
       dlg::DefPushButton("&Yes", kGroupWarningYes, DlgRect{70, 70, 50, 14}),
       dlg::PushButton("&No", kGroupWarningNo, DlgRect{140, 70, 50, 14})}};
  return kTemplate;
}

OrderWarningsState& OrderWarnings() { return g_warningsState; }
void ResetOrderWarnings() {
  g_warningsState = OrderWarningsState{};
  g_block = nullptr;
}

int ShowGroupSettlementWarning(std::string& groupText, Hwnd parent) {
  // Changes the caller's string, so the group is in capitals both in the tests below and in the
  // message. The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : groupText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  GroupWarningBlock block{};
  // Z counts only when a blank follows it. "ZT" therefore falls to the next test, which looks for
  // a T in either of the first two places.
  if (groupText.rfind("Z ", 0) == 0) {
    OrderEntryFields().submitQuestionOpen = true;
    std::snprintf(block.text, sizeof block.text, "%s", kZMessage);
    block.kind = kGroupWarningZ;
    Ask(block, parent);
  } else if ((!groupText.empty() && groupText[0] == 'T') || (groupText.size() > 1 && groupText[1] == 'T')) {
    std::snprintf(block.text, sizeof block.text, kTMessage, groupText.c_str());
    block.kind = kGroupWarningT;
    OrderEntryFields().submitQuestionOpen = true;
    Ask(block, parent);
  } else {
    return 1;
  }
  if (g_warningsState.refused) {
    // Cleared as it is read; left standing, it would turn the next accepted or silenced warning
    // into a refusal.
    g_warningsState.refused = false;
    return 0;
  }
  return 1;
}

intptr_t GroupWarningDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      RestoreWindowPosition(kGroupWarningPosition, dialog);
      SetFocus(GetDlgItem(dialog, kGroupWarningSilenceBox));
      // Kept for WM_COMMAND, whose parameters do not carry the block.
      g_block = reinterpret_cast<GroupWarningBlock*>(lParam);
      SetWindowText(dialog, "Warning");
      if (g_block) {
        // strnlen stops at the end of the array, so the text is not read past it even without a
        // terminator.
        SetDlgItemText(dialog, kGroupWarningText,
                       std::string_view(g_block->text, strnlen(g_block->text, sizeof g_block->text)));
      }
      ShowWindow(dialog, SW_SHOW);
      // By the Win32 convention 0 tells the dialog manager to keep the focus set above instead of
      // moving it to the first control.
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      const int32_t kind = g_block ? g_block->kind : kGroupWarningZ;
      const bool checked = IsDlgButtonChecked(dialog, kGroupWarningSilenceBox) != 0;
      if (id == kGroupWarningNo) {
        SaveWindowPosition(kGroupWarningPosition, dialog);
        EndDialog(dialog, kGroupWarningNo);
        // The one place where the procedure records a refusal; ShowGroupSettlementWarning picks it
        // up after the dialog ends.
        g_warningsState.refused = true;
        if (checked) {
          SilencedFlag(kind) = true;
          LogSilenced(kind);
        }
      } else if (id == kGroupWarningYes) {
        SilencedFlag(kind) = false;
        if (checked) {
          SilencedFlag(kind) = true;
          LogSilenced(kind);
        }
        RestoreWindowPosition(kGroupWarningPosition, dialog);
        EndDialog(dialog, kGroupWarningYes);
      }
      SaveWindowPosition(kGroupWarningPosition, dialog);
      return 1;
    }
    case WM_CLOSE:
      SaveWindowPosition(kGroupWarningPosition, dialog);
      DestroyWindow(dialog);
      return 1;
    default:
      return 0;
  }
}

int CheckOrderEntryShortClient() {
  OrderEntryWindowState& w = OrderEntryWindow();
  OrderEntryFieldsState& f = OrderEntryFields();
  std::string type = GetDlgItemText(w.window, kOrderEntryClientTypeCombo);
  if (type.size() > 7) type.resize(7);
  // Own orders need no client entry, and a client already found in the list needs no question.
  if (TrimBlanks(type) == "OWN" || f.clientFound) return 1;
  const OrderEntryWarnings& setting = Session().orderEntryWarnings;
  char text[200];
  // The looked-up id is preferred; the text typed in the window is used when there is none.
  const std::string client = f.orderClientId.empty() ? w.texts.ClientIdText : f.orderClientId;
  // Refusal is tested first, so when both settings are on the order stops without a question.
  if (setting.shortClientRefused) {
    std::snprintf(text, sizeof text,
                  "Client Code: \"%s\" is not present in Short Client List.\nPlease Add Client ID through Client Profiling.",
                  client.c_str());
    AskBox(w.window, text, "ERROR!", MB_OK | MB_ICONERROR);
    SetFocus(GetDlgItem(w.window, kOrderEntryClientIdCombo));
    return 0;
  }
  if (setting.shortClientWarning == 0) return 1;
  f.submitQuestionOpen = true;
  std::snprintf(text, sizeof text, "Client Code: \"%s\" is not present in Short Client List.\nDo you wish to continue?",
                client.c_str());
  // The second button is the default, so pressing Enter answers No.
  const int answer = AskBox(w.window, text, "WARNING", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer == IDYES) return 1;
  SetFocus(GetDlgItem(w.window, kOrderEntryClientIdCombo));
  return 0;
}

int32_t CheckPendingScripCode(std::string_view text, Hwnd pendingWindow) {
  // Returns 0, which cannot be mistaken for a code because a code of 0 is refused as well.
  auto refuse = [pendingWindow](std::string_view status) {
    for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
    SetDlgItemText(pendingWindow, 77, status);
    return 0;
  };
  if (text.find_first_not_of("0123456789 ") != std::string_view::npos) return refuse("Scrip Code : Non-Numeric");
  // Read as a number up to the first blank after the digits (leading blanks skipped).
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // 64 bits leave room for one digit too many: the loop stops once the value passes INT32_MAX, so
  // it reaches at most 21,474,836,479. An empty or blank text leaves 0 and is refused below.
  int64_t code = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && code <= INT32_MAX) code = code * 10 + (text[i++] - '0');
  if (code > INT32_MAX || code == 0 || FindScripByCode(static_cast<int32_t>(code)) < 0) return refuse("Invalid Scrip");
  return static_cast<int32_t>(code);
}
