/*
 * Holds the batch order window's single state and gives the batch routines one way to reach its
 * controls. Each control accessor works on the real control while a window handle is set, and
 * otherwise on maps keyed by control id, so callers need not know which applies. Nothing here
 * copies values between the two when the window comes or goes. The remaining functions pass on
 * session, host link and log-on settings, read afresh on each call.
 */
#include "workstation/orderkinds/batch/batch_window_state.h"

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "workstation/market/client_types.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace {
BatchOrderWindowState g_window;
}

BatchOrderWindowState& BatchOrderWindow() { return g_window; }
// Assigns in place, so references handed out earlier stay valid. Hooks and handles return to their
// defaults too; no window is destroyed.
void ResetBatchOrderWindow() { g_window = BatchOrderWindowState{}; }

std::string BatchControlText(int id) {
  if (g_window.window) return platform::GetDlgItemText(g_window.window, id);
  const auto it = g_window.detachedTexts.find(id);
  // A control not written yet reads as empty, and find() keeps the lookup from adding an entry.
  return it == g_window.detachedTexts.end() ? std::string() : it->second;
}

void SetBatchControlText(int id, std::string_view text) {
  if (g_window.window) platform::SetDlgItemText(g_window.window, id, text);
  else g_window.detachedTexts[id] = std::string(text);
}

void SetBatchReply(std::string_view text) { SetBatchControlText(kBatchReplyLine, text); }

bool BatchChecked(int id) {
  // Only the checked state counts; an indeterminate box reads as false.
  if (g_window.window) return platform::IsDlgButtonChecked(g_window.window, id) == platform::BST_CHECKED;
  const auto it = g_window.detachedChecks.find(id);
  return it != g_window.detachedChecks.end() && it->second;
}

void SetBatchChecked(int id, bool checked) {
  if (g_window.window) platform::CheckDlgButton(g_window.window, id, checked ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  else g_window.detachedChecks[id] = checked;
}

int BatchComboRow(int id) {
  if (g_window.window) return platform::ComboBox(platform::GetDlgItem(g_window.window, id)).CurSel();
  const auto it = g_window.detachedRows.find(id);
  // Row 0 is a real choice, so "nothing selected" has to be -1.
  return it == g_window.detachedRows.end() ? -1 : it->second;
}

void SetBatchComboRow(int id, int row) {
  if (g_window.window) platform::ComboBox(platform::GetDlgItem(g_window.window, id)).SetCurSel(row);
  else g_window.detachedRows[id] = row;
}

std::string BatchComboText(int id) {
  if (g_window.window) return platform::GetDlgItemText(g_window.window, id);
  // Without a window the text comes from the stored row, not from detachedTexts. The range tests
  // keep -1 and rows past the tables from indexing them.
  const int row = BatchComboRow(id);
  if (id == kBatchFastClientType || id == kBatchFormClientType)
    return row >= 0 && row < 4 ? std::string(ClientTypeTable[static_cast<size_t>(row)].Name) : std::string();
  static constexpr const char* kRetentions[] = {"EOTODY", "EOSESS", "IOC"};
  // Every id other than the two client type lists is treated as a retention list: row 2 gives
  // "IOC", row 3 an empty text.
  return row >= 0 && row < 3 ? kRetentions[row] : std::string();
}

void BatchBeep(int times, bool asterisk) {
  for (int i = 0; i < times; ++i) platform::MessageBeep(asterisk ? platform::MB_ICONASTERISK : platform::MB_OK);
}

bool BatchLoggedOnHost() { return HostLink().sessionStarted; }

// An unknown kind falls through to segment 0 instead of being refused.
bool BatchSegmentLoggedIn(char kind) {
  if (kind == 'X') return SegmentLoggedOn(2);
  if (kind == 'C' || kind == 'P' || kind == 'F') return SegmentLoggedOn(1);
  return SegmentLoggedOn(0);
}

bool BatchOddLotMarketOff() { return Session().OddLotMarketOff != 0; }

bool BatchWarningLimitSwitchedOn() {
  const OrderEntryWarnings w = Session().orderEntryWarnings;
  return w.singleOrderQuantityOn || w.singleOrderValueOn;
}

// This is the configured default; the percentage in effect is BatchOrderWindow().marketProtection
// and may differ.
float BatchDefaultProtection() { return Logon().marketProtection.value; }
std::string BatchDefaultProtectionText() { return Logon().marketProtection.valueText; }
