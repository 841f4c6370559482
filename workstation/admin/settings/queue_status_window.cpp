/*
 * Shows eight queue counters in a small dialog and refreshes them from a timer for as long as the
 * window exists, hidden or not. Each tick takes one snapshot from the positions hook, lets
 * QueueStatusValues pick eight numbers from it and writes them to the fields by index. Closing the
 * window hides it instead of destroying it, so the timer and gQueueWindow stay in use until
 * WM_DESTROY. CreateQueueStatusWindow returns a window that is still alive instead of making a
 * second one.
 */
#include "workstation/admin/settings/queue_status_window.h"

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

Hwnd gQueueWindow = 0;

void ShowValues(Hwnd w) {
  // With no hook set, a default snapshot is used and the fields show zeros.
  const QueuePositions positions = QueueStatus().positions ? QueueStatus().positions() : QueuePositions{};
  const std::array<int32_t, 8> values = QueueStatusValues(positions);
  // Value i goes to field i, so the order in QueueStatusValues must match kQueueStatusFields.
  // Numbers are shown signed: a position of 4294967295 appears as -1.
  for (size_t i = 0; i < values.size(); ++i)
    SetDlgItemInt(w, kQueueStatusFields[i], static_cast<uint32_t>(values[i]), true);
}

void ShowOrHideQueueStatus(Hwnd w) {
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    return;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  SetFocus(w);
}

DialogItem Value(int id, int16_t y) { return dlg::EditText(id, {150, y, 60, 12}, ES_READONLY | ES_RIGHT); }

}  // namespace

std::array<int32_t, 8> QueueStatusValues(const QueuePositions& p) {
  const bool admin = p.administrator;
  // With tradeRead 7 and paintRead 5, the fifth field shows 7 and the eighth 5. Once administrator
  // is set, the fifth shows adminViewRecords, the eighth shows 7, and paintRead and tradeToPaint
  // are not shown.
  return {int32_t(p.zelmWrite),
          int32_t(p.collectorRead),
          int32_t(p.collectorToOther),
          int32_t(p.collectorToTrades),
          int32_t(admin ? p.adminViewRecords : p.tradeRead),
          int32_t(admin ? p.adminQueued : p.tradeToPaint),
          int32_t(p.otherRead),
          int32_t(admin ? p.tradeRead : p.paintRead)};
}

QueueStatusHooks& QueueStatus() {
  static QueueStatusHooks hooks;
  return hooks;
}

intptr_t QueueStatusDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      gQueueWindow = w;
      ShowValues(w);
      SetTimer(w, kQueueStatusTimer, kQueueStatusPeriodMs, nullptr);
      return 1;
    case WM_TIMER: ShowValues(w); return 1;
    case WM_CLOSE: ShowOrHideQueueStatus(w); return 1;
    case WM_COMMAND:
      // The visibility test matters because WM_CLOSE toggles: a cancel sent to the hidden window
      // would otherwise show it.
      if (LOWORD(wParam) == IDCANCEL && IsWindowVisible(w)) {
        // Focus moves to the next visible window in Z-order before this one hides, so the keyboard
        // is not left on a hidden window.
        Hwnd next = GetWindow(w, GW_HWNDNEXT);
        while (next != 0 && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
        if (next != 0) SetFocus(next);
        SendMessage(w, WM_CLOSE, 0, 0);
        return 1;
      }
      return 0;
    case WM_DESTROY:
      KillTimer(w, kQueueStatusTimer);
      // Clears the handle only if it is still this window's, so a late destroy cannot wipe the
      // handle of a newer one.
      if (gQueueWindow == w) gQueueWindow = 0;
      return 1;
    default:
      if (message == ipc::AM_SHOW_HIDE) {
        ShowOrHideQueueStatus(w);
        return 1;
      }
      return 0;
  }
}

const DialogTemplate STATSTIC{
    "STATSTIC",
    "Queue Status",
    WS_POPUP | WS_CAPTION | WS_SYSMENU,
    DlgRect{0, 0, 220, 214},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::GroupBox("Zelm32", -1, {4, 2, 212, 26}),
        dlg::LText("Zelm (Write in SHM)", -1, {10, 14, 138, 8}),
        Value(kQueueStatusFields[0], 12),
        dlg::GroupBox("Collector Thread", -1, {4, 30, 212, 52}),
        dlg::LText("Collector (Read From SHM)", -1, {10, 42, 138, 8}),
        Value(kQueueStatusFields[1], 40),
        dlg::LText("Collector (Write To Other UMS Que)", -1, {10, 56, 138, 8}),
        Value(kQueueStatusFields[2], 54),
        dlg::LText("Collector (Write To Trade Que)", -1, {10, 70, 138, 8}),
        Value(kQueueStatusFields[3], 68),
        dlg::GroupBox("Trade Thread", -1, {4, 84, 212, 52}),
        dlg::LText("Trade (Read From Trade Que) / Memory Exp View (Admin)", -1, {10, 94, 138, 16}),
        Value(kQueueStatusFields[4], 96),
        dlg::LText("Trade (Write To Paint Que) /       NP Record Count (Admin)", -1, {10, 114, 138, 16}),
        Value(kQueueStatusFields[5], 116),
        dlg::GroupBox("KDP ", -1, {4, 138, 212, 40}),
        dlg::LText("KDP (Read From Other UMS Que)", -1, {10, 150, 138, 8}),
        Value(kQueueStatusFields[6], 148),
        dlg::LText("KDP (Read From Trade Que)", -1, {10, 164, 138, 8}),
        Value(kQueueStatusFields[7], 162),
        dlg::Hidden(dlg::DefPushButton("OK", IDOK, {50, 190, 50, 14})),
        dlg::Hidden(dlg::PushButton("Cancel", IDCANCEL, {120, 190, 50, 14})),
    }};

Hwnd QueueStatusWindow() { return gQueueWindow; }

Hwnd CreateQueueStatusWindow(Hwnd mainWindow) {
  // IsWindow guards against a stored handle whose window is already gone; in that case a new
  // dialog is made, and WM_INITDIALOG stores its handle.
  if (gQueueWindow != 0 && IsWindow(gQueueWindow)) return gQueueWindow;
  return CreateDialog(STATSTIC, mainWindow, QueueStatusDlgProc);
}
