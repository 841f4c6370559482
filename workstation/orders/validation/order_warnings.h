// The questions before an order of the order entry window is sent: scrips
// settled trade for trade (the 'Z' group, and groups with a 'T' in their
// first two characters) ask in the modal "Warning" dialog TGRPWAR, whose box
// "&Do not show this message for current login session." silences that kind
// for the rest of the run; a client missing from the short client list is
// refused or asked about by the "Check for Short Client" setting. The pending
// orders window's typed scrip code is checked here too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

// Controls of TGRPWAR.
inline constexpr int kGroupWarningYes = 9532;
inline constexpr int kGroupWarningNo = 2;
inline constexpr int kGroupWarningText = 9533;
inline constexpr int kGroupWarningSilenceBox = 9534;
inline constexpr std::string_view kGroupWarningPosition = "TGRPWARNING";

// What the dialog is handed: the message and its kind.
inline constexpr int32_t kGroupWarningZ = 1;
inline constexpr int32_t kGroupWarningT = 2;
struct GroupWarningBlock {
  char text[200];
  int32_t kind;
};
static_assert(sizeof(GroupWarningBlock) == 204);

const platform::DialogTemplate& GroupWarningTemplate();

// The flags of the run (never reset at log-on) and how the dialog is run.
struct OrderWarningsState {
  bool silencedZ = false;  // "Do not show again" of the 'Z' warning
  bool silencedT = false;  // and of the 'T' warning
  bool refused = false;    // the trader answered No; read and cleared by the warning
  // Runs TGRPWAR with GroupWarningDialogProc over the block.
  DefaultingHook<intptr_t(GroupWarningBlock& block, platform::Hwnd parent)> runDialog;  // empty: the modal dialog

};

OrderWarningsState& OrderWarnings();
void ResetOrderWarnings();

// 1 go on, 0 refused. Upper-cases the group text in place.
int ShowGroupSettlementWarning(std::string& groupText, platform::Hwnd parent);
intptr_t GroupWarningDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
// 1 go on, 0 refused (the focus back on the client field).
int CheckOrderEntryShortClient();
// The scrip code of a text of digits and blanks (read up to the first blank),
// or 0 after "Scrip Code : Non-Numeric" / "Invalid Scrip" in the pending
// orders window's status line (77) and three beeps.
int32_t CheckPendingScripCode(std::string_view text, platform::Hwnd pendingWindow);
