/*
 * Sets which controls of the details window can be used, and gathers the error lines of a limits
 * batch. Callers lock the window before a request and unlock it afterwards; unlocking reads the
 * tick boxes again, so the panel's state follows the boxes and not a remembered one. The batch
 * functions work in turn: lines are added to a hidden errors box, which is created at the first
 * line, and the box is shown with its totals at the end.
 */
#include "workstation/limits/admin/trader_limit_controls.h"

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/limits/admin/trader_admin_helpers.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limits_file_view.h"

using namespace platform;

namespace {

// Trader and the two net quantities are left out, because EnableLimitEditControls treats them by
// rules of their own.
constexpr int kValueEdits[] = {kPanelName,      kPanelBranch,    kPanelGroup,       kPanelGrossBuy,
                               kPanelGrossSell, kPanelNetValue,  kPanelTolerableLoss, kPanelSingleQty,
                               kPanelSingleValue};
// The single rights that "Unrestricted Trading Rights" covers: while that box is ticked, these are
// disabled.
constexpr int kElevenRights[] = {kRightsOddLotBox,    kRightsBasketBox,    kRightsAvmBox,       kRightsBlockDealBox,
                                 kRightsMemberQueryBox, kRights6A7ABox,    kRightsClientRegBox, kRightsAuctionBox,
                                 kRightsStopLossBox,  kRightsClientRectifyBox, kRightsExerciseBox};
constexpr int kFileButtons[] = {kDetailsLoadFileButton, kDetailsModifyButton, kDetailsSubmitFileButton,
                                kDetailsDeleteButton};

void Enable(Hwnd w, int id, bool enable) { EnableWindow(GetDlgItem(w, id), enable); }
// Both states are set together because the template creates the panel's edits disabled and some of
// them read-only as well; lifting one alone would still refuse typing.
void Editable(Hwnd w, int id, bool editable) {
  const Hwnd edit = GetDlgItem(w, id);
  EnableWindow(edit, editable);
  SendMessage(edit, EM_SETREADONLY, editable ? 0 : 1, 0);
}

}  // namespace

void DisableLimitEditControls(Hwnd w) {
  for (int id : {kPanelTrader, kPanelName, kRightsUnrestrictedBox, kRightsScripMasterBox, kPanelNetValue})
    Enable(w, id, false);
  // Without unrestricted rights the AVM and client registration boxes keep the state they have.
  const bool all = BoxTicked(w, kRightsUnrestrictedBox);
  for (int id : kElevenRights)
    if (all || (id != kRightsAvmBox && id != kRightsClientRegBox)) Enable(w, id, false);
}

void EnableLimitEditControls(Hwnd w) {
  Editable(w, kPanelTrader, false);
  for (int id : kValueEdits) Editable(w, id, true);
  // A ticked box stands for no net quantity limit, so both quantity edits are locked while it is
  // ticked.
  const bool unrestrictedQty = BoxTicked(w, kPanelUnrestrictedQty);
  Editable(w, kPanelNetBuyQty, !unrestrictedQty);
  Editable(w, kPanelNetSellQty, !unrestrictedQty);
  for (int id : {kPanelUnrestrictedQty, kPanelUnrestrictedGroup, kRightsUnrestrictedBox, kRightsScripMasterBox,
                 kRightsSlbBox}) {
    // The template creates the rights boxes hidden, so enabling them would not be enough.
    ShowWindow(GetDlgItem(w, id), SW_SHOW);
    Enable(w, id, true);
  }
  const bool all = BoxTicked(w, kRightsUnrestrictedBox);
  for (int id : kElevenRights) {
    ShowWindow(GetDlgItem(w, id), SW_SHOW);
    // The AVM box stays disabled in either case.
    Enable(w, id, !all && id != kRightsAvmBox);
  }
}

void EnableTraderActionButtons(Hwnd w, bool enable) {
  for (int id : {kDetailsResetPassWdButton, kDetailsExportButton, kDetailsApplyButton, kDetailsSuspendButton,
                 kDetailsActivateButton})
    Enable(w, id, enable);
  // These belong to the file view, so they stay off even when `enable` is true.
  for (int id : kFileButtons) Enable(w, id, false);
}

void ClearTraderLimitFields(Hwnd w) {
  for (int id : kValueEdits) SetDlgItemText(w, id, "");
  for (int id : {kPanelTrader, kPanelNetBuyQty, kPanelNetSellQty, kDetailsReplyLine}) SetDlgItemText(w, id, "");
  for (int id : {kRightsUnrestrictedBox, kRightsScripMasterBox, kRightsSlbBox, kPanelUnrestrictedQty,
                 kPanelUnrestrictedGroup})
    CheckDlgButton(w, id, BST_UNCHECKED);
  for (int id : kElevenRights) CheckDlgButton(w, id, BST_UNCHECKED);
}

// "&Submit File" is not among these controls; EnableTraderLimitButtons covers it.
void EnableFileControls(Hwnd w, bool enable) {
  for (int id : {kDetailsTabs, kDetailsLoadFileButton, kDetailsModifyButton, kDetailsDeleteButton,
                 kDetailsScripWiseButton})
    Enable(w, id, enable);
}

void EnableTraderLimitButtons(Hwnd w, bool enable) {
  for (int id : kFileButtons) Enable(w, id, enable);
  Enable(w, kDetailsCloseButton, enable);
  Enable(w, kDetailsTabs, enable);
  Enable(w, kDetailsScripWiseButton, enable);
  if (TraderAdminServiceHooks().enableToolbar) TraderAdminServiceHooks().enableToolbar(1439, enable);
}

void EnableDetailsCommandGroups(Hwnd w, bool enable) {
  if (TraderAdminServiceHooks().enableOrderWindowButtons) TraderAdminServiceHooks().enableOrderWindowButtons(enable);
  if (TraderAdminServiceHooks().enableTradeLimitsButtons) TraderAdminServiceHooks().enableTradeLimitsButtons(enable);
  EnableTraderActionButtons(w, enable);
  // A reply must find the view its request was sent from.
  Enable(w, kDetailsTabs, enable);
  if (enable) EnableLimitEditControls(w);
  else DisableLimitEditControls(w);
}

void AddBatchError(Hwnd w, std::string_view caption, const std::string& line) {
  Hwnd box = LoadFileErrorsBox();
  // IsWindow catches a handle whose window has since been destroyed. The caption is set only on a
  // new box, so lines added to an open one stay under its first caption. When no box can be made,
  // the line is dropped.
  if (box == 0 || !IsWindow(box)) {
    box = CreateLoadFileErrorsBox(w, nullptr);
    if (box == 0) return;
    SetWindowText(box, caption);
  }
  ListBox(GetDlgItem(box, kLoadErrorsList)).AddString(line);
}

void ShowBatchErrors(int errors, int total) {
  const Hwnd box = LoadFileErrorsBox();
  // No box means that no line was added, so there is nothing to show.
  if (box == 0) return;
  SetDlgItemText(box, kLoadErrorsCount, std::to_string(errors));
  SetDlgItemText(box, kLoadErrorsTotal, std::to_string(total));
  ShowWindow(box, SW_SHOW);
  BringWindowToTop(box);
}

// With a batch of 5 and `from` 3, the traders at positions 3 and 4 are listed and 2 is returned;
// `from` at or past the end gives 0.
int ListTradersNotSent(Hwnd w, std::string_view caption, const std::vector<int32_t>& batch, size_t from) {
  int notSent = 0;
  for (size_t i = from; i < batch.size(); ++i, ++notSent)
    AddBatchError(w, caption, "Not sent for trader id: " + std::to_string(batch[i]));
  return notSent;
}

std::string BatchStalledText(int notSent) {
  return "Batch stopped: no free slot for the next request, " + std::to_string(notSent) + " trader(s) not sent";
}
