/*
 * Runs the small Retry/Cancel dialog through which the trader answers for an order that is under
 * process. ShowPrompt picks the order to name from the queue state in Pending(), and Answer hides
 * the dialog and hands the choice back to that queue, whose mode decides how both behave. The
 * dialog procedure routes window messages to these two. One window handle is kept here, set on
 * creation and cleared on destruction, and the queue's memory is allocated and freed at the same
 * two points.
 */
#include "workstation/orders/pending/oup_window.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// The one prompt handle of the process. It is returned by reference so that creation and
// WM_DESTROY can write it; 0 means there is no prompt.
Hwnd& PromptHandle() {
  static Hwnd handle = 0;
  return handle;
}

// The record's text fields may fill their array without a terminating NUL, so the length is
// bounded by the array size before trailing blanks are cut.
std::string_view Trimmed(const char* text, size_t size) {
  std::string_view t(text, strnlen(text, size));
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::string LineOf(const OrderRecord& o) {
  std::string_view scrip;
  const auto& master = ScripMaster().scripMaster;
  // An order without a valid scrip index still gets its line, with the scrip id left empty.
  if (o.ScripIndex >= 0 && size_t(o.ScripIndex) < master.size()) {
    const ScripMasterRecord& r = master[size_t(o.ScripIndex)];
    scrip = Trimmed(r.ScripId, sizeof r.ScripId);
  }
  return OupOrderLine(o.Side, o.ExchangeOrderId, scrip, Trimmed(o.ClientId, sizeof o.ClientId));
}

// Shows the prompt for an entry (mode 'D') or for the order under
// modification (mode 'U'). A prompt already up for an entry still waiting
// stays on that entry: the trader answers the queue in order.
void ShowPrompt(Hwnd dialog, int entry) {
  PendingState& p = Pending();
  OupQueue& q = p.oup;
  std::string line;
  // In modify mode the entry number is ignored: the line comes from the copy PendingChange saved,
  // which still has the values from before the change.
  if (q.mode == kOupModeModify) {
    line = LineOf(p.savedCopy);
  } else {
    if (entry < 0 || entry >= q.count) return;
    if (IsWindowVisible(dialog) && q.current >= 0 && q.current < q.count && q.current != entry &&
        q.entries[size_t(q.current)].status == kOupWaiting)
      return;
    const OrderRecord* o = OrderAt(q.entries[size_t(entry)].orderIndex);
    if (!o) return;
    // The current entry moves only once its order has been found, so a failed lookup leaves the
    // queue on the entry it had.
    q.current = entry;
    line = LineOf(*o);
  }
  SetDlgItemText(dialog, kOupOrderLine, line);
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  SetFocus(GetDlgItem(dialog, kOupRetryButton));
}

// The trader's answer: the prompt goes away first, so that the next
// question (or the same one, for a stray command) comes up afresh.
void Answer(Hwnd dialog, int id) {
  OupQueue& q = Pending().oup;
  ShowWindow(dialog, SW_HIDE);
  if (q.mode == kOupModeModify) {
    q.AnswerModify(id == kOupRetryButton);
    return;
  }
  if (q.mode != kOupModeDelete) return;
  // Closing the dialog counts as a cancel; a command that is neither button leaves the entry
  // waiting.
  if (id == kOupRetryButton) q.Answer(kOupRetry);
  else if (id == kOupCancelButton || id == IDCANCEL) q.Answer(kOupCancelled);
  else q.Answer(kOupWaiting);
}

std::vector<DialogItem> PromptItems() {
  return {
      dlg::CText("", kOupOrderLine, {6, 8, 208, 10}),
      dlg::CText("is under process. Please Retry", kOupPromptText, {6, 22, 208, 10}),
      dlg::DefPushButton("&Retry", kOupRetryButton, {58, 40, 46, 14}),
      dlg::PushButton("&Cancel", kOupCancelButton, {116, 40, 46, 14}),
  };
}

}  // namespace

const DialogTemplate OrderUnderProcessMsg{"ORDERUNDERPROCESSMSG",
                                          "Message",
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                          DlgRect{0, 0, 220, 62},
                                          DialogFont{"Arial", 8},
                                          PromptItems()};

std::string OupOrderLine(char side, int64_t exchangeOrderId, std::string_view scripId, std::string_view clientId) {
  char text[160];
  // The ids are views without a guaranteed NUL, hence the explicit lengths. Any side other than
  // 'B' or 'b' reads SELL, and a line over 159 characters is cut.
  std::snprintf(text, sizeof text, "%s ORDER: %" PRId64 " for %.*s && %.*s",
                (side == 'B' || side == 'b') ? "BUY" : "SELL", exchangeOrderId, int(scripId.size()),
                scripId.data(), int(clientId.size()), clientId.data());
  return text;
}

Hwnd OrderUnderProcessWindow() { return PromptHandle(); }

void ShowOupPrompt(int entry) {
  if (const Hwnd prompt = PromptHandle()) ShowPrompt(prompt, entry);
}

Hwnd CreateOrderUnderProcessWindow(Hwnd pendingWindow) {
  const Hwnd w = CreateDialog(OrderUnderProcessMsg, pendingWindow, OrderUnderProcessDlgProc);
  if (w == 0) {
    MessageBox(pendingWindow, "Order Under Process Dialog Creation Failed", "", MB_OK | MB_ICONHAND);
    return 0;
  }
  // A queue whose memory failed has said so; a deletion refused 286 then tries it again.
  Pending().oup.AllocOupQueue();
  // Stored only after creation succeeded, so ShowOupPrompt does nothing until the dialog is fully
  // set up.
  PromptHandle() = w;
  return w;
}

intptr_t OrderUnderProcessDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      RestoreWindowPosition("OUP", dialog);
      return 1;
    case ipc::AM_SHOW_HIDE:
      // The message toggles: a visible prompt is hidden without answering its entry, a hidden one
      // is shown for the entry in lParam.
      if (IsWindowVisible(dialog)) ShowWindow(dialog, SW_HIDE);
      else ShowPrompt(dialog, int(lParam));
      return 1;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0) Answer(dialog, LOWORD(wParam));
      return 1;
    case WM_CLOSE:
      Answer(dialog, kOupCancelButton);
      return 1;
    case WM_DESTROY:
      SaveWindowPosition("OUP", dialog);
      // Only the registered prompt takes the queue down with it; the handle is cleared first, so
      // ShowOupPrompt no longer reaches the dying window.
      if (PromptHandle() == dialog) {
        PromptHandle() = 0;
        Pending().oup.FreeOupQueue();
      }
      return 0;
    default:
      return 0;
  }
}
