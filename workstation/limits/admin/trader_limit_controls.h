// The fixed control states of "Trader Limit Details" its commands need: the
// detail panel's edits, the action and file buttons, the command groups of
// other windows while a request is in flight, and the batch errors window
// (the LOADFILEDLG form, captioned by the batch).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/message.h"

// Buttons of the details window besides those of trader_admin_windows.h.
inline constexpr int kDetailsApplyButton = 373, kDetailsSuspendButton = 1741, kDetailsActivateButton = 1746;
inline constexpr int kDetailsSubmitFileButton = 2503, kDetailsScripWiseButton = 2512;
// The detail panel.
inline constexpr int kPanelTrader = 328, kPanelName = 468, kPanelBranch = 9302, kPanelGroup = 9303;
inline constexpr int kPanelGrossBuy = 366, kPanelGrossSell = 368, kPanelNetValue = 2281, kPanelTolerableLoss = 9301;
inline constexpr int kPanelSingleQty = 2590, kPanelSingleValue = 2591, kPanelNetBuyQty = 2588, kPanelNetSellQty = 2589;
inline constexpr int kPanelUnrestrictedQty = 365, kPanelUnrestrictedGroup = 367;
// Window messages of the limits batches.
inline constexpr uint32_t kLimitsSetReply = 1659, kSuspensionReply = 2054;

// Disables Trader, Name, the rights boxes and Net Value while a request is
// in flight; EnableLimitEditControls gives the host view its editable panel
// back (Trader stays read-only; the net quantities follow "Unrestricted Net
// Qty Limit").
void DisableLimitEditControls(platform::Hwnd details);
void EnableLimitEditControls(platform::Hwnd details);
// "&ResetPassWd", "Exp&ort to CSV/TRD", "&Apply", "Suspe&nd" and
// "Acti&vate" to `enable`; the four file buttons always disabled.
void EnableTraderActionButtons(platform::Hwnd details, bool enable);
// Empties every panel field and the reply line, unticks every box.
void ClearTraderLimitFields(platform::Hwnd details);
// The tab control, "&Load File", "&Modify ", "&Delete" and the scrip-wise
// limits button.
void EnableFileControls(platform::Hwnd details, bool enable);
// The commands a file load locks: the four file buttons, "&Close", the tabs,
// toolbar button 1439 and the scrip-wise limits button.
void EnableTraderLimitButtons(platform::Hwnd details, bool enable);
// The order windows', the trade limits window's and this window's commands
// while a limits or suspension request is in flight.
void EnableDetailsCommandGroups(platform::Hwnd details, bool enable);

// The batch errors window: made with `caption` when there is none, the line
// added (the window stays hidden until the batch shows it).
void AddBatchError(platform::Hwnd details, std::string_view caption, const std::string& line);
// Sets "Errors:" and "Total Records:" and shows the window (when there is one).
void ShowBatchErrors(int errors, int total);

// A batch whose next request could not be queued: lists the traders of
// `batch` from `from` on as not sent and answers how many.
int ListTradersNotSent(platform::Hwnd details, std::string_view caption, const std::vector<int32_t>& batch, size_t from);
// The reply line of such a batch.
std::string BatchStalledText(int notSent);
