/*
 * Writes a scrip's two margin percentages into the order entry or the scrip help window.
 * ShowReceivedMargins finds the selected scrip of each open window, ShowMarginsOf blanks the two
 * lines and picks the source, and ShowPair formats the values and sets the controls. The
 * percentages are read from the global scrip master at the moment of display, so a broadcast has
 * to store them before it asks for this refresh.
 */
#include "workstation/market/broadcast/margin_display.h"

#include <cstdio>
#include <string_view>

#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/hostlink/reply_routing.h"

namespace {

constexpr std::string_view kOrderEntryReceiver = "ORDERENTRY";

platform::Hwnd TargetWindow(char target) {
  return ReceiverWindow(target == 'O' ? kOrderEntryReceiver : kScripHelpReceiver);
}

void ShowPair(char target, int32_t first, int32_t second) {
  const platform::Hwnd window = TargetWindow(target);
  if (!window) return;
  const bool entry = target == 'O';
  // A -1 leaves the control alone: after ShowMarginsOf the line stays blank, while a direct call
  // of the public functions keeps the earlier text.
  if (first != -1)
    platform::SetDlgItemText(window, entry ? kOrderEntryFirstMarginControl : kScripHelpFirstMarginControl,
                             MarginPercentText(first));
  if (second != -1)
    platform::SetDlgItemText(window, entry ? kOrderEntrySecondMarginControl : kScripHelpSecondMarginControl,
                             MarginPercentText(second));
}

// Clears a window's two lines and shows the margins of scrip `index` there.
void ShowMarginsOf(char target, int32_t index) {
  const platform::Hwnd window = TargetWindow(target);
  const bool entry = target == 'O';
  platform::SetDlgItemText(window, entry ? kOrderEntryFirstMarginControl : kScripHelpFirstMarginControl, " ");
  platform::SetDlgItemText(window, entry ? kOrderEntrySecondMarginControl : kScripHelpSecondMarginControl, " ");
  const ScripMasterState& master = ScripMaster();
  if (index < 0 || static_cast<size_t>(index) >= master.scripMaster.size()) return;
  const ScripMasterRecord& r = master.scripMaster[static_cast<size_t>(index)];
  if (r.Segment == 'E') {
    ShowScripMarginPercent(index, target);
    return;
  }
  // A derivative takes its percentages from the search row of its underlying, so contracts with
  // the same UnderlyingCode show the same pair.
  const int32_t row = FindUnderlyingIndex(master, r.UnderlyingCode);
  if (row >= 0) ShowDerivativeMarginPercent(row, target);
}

bool Open(platform::Hwnd window) { return window && platform::IsWindowVisible(window); }

}  // namespace

std::string MarginPercentText(int32_t hundredths) {
  if (hundredths == -1) return {};
  char text[32];
  // The space flag puts a blank where a minus sign would go: 50 gives " 0.50" and -50 gives
  // "-0.50".
  std::snprintf(text, sizeof text, "% .2f", static_cast<double>(hundredths) / 100.0);
  return text;
}

void ShowScripMarginPercent(int32_t index, char target) {
  const ScripMasterState& master = ScripMaster();
  if (index < 0 || static_cast<size_t>(index) >= master.scripMaster.size()) return;
  const ScripMasterRecord& r = master.scripMaster[static_cast<size_t>(index)];
  ShowPair(target, r.VarMarginPercent, r.ExtremeLossMarginPercent);
}

void ShowDerivativeMarginPercent(int32_t searchRow, char target) {
  const ScripMasterState& master = ScripMaster();
  if (searchRow < 0 || static_cast<size_t>(searchRow) >= master.dervScripSearch.size()) return;
  const ScripSearchRecord& row = master.dervScripSearch[static_cast<size_t>(searchRow)];
  ShowPair(target, row.MarginPercent[0], row.MarginPercent[1]);
}

void ShowReceivedMargins() {
  const platform::Hwnd help = TargetWindow('S');
  if (Open(help)) {
    const platform::ComboBox combo(platform::GetDlgItem(help, kScripHelpScripCombo));
    const int selected = combo.CurSel();
    // With nothing selected, -1 makes ShowMarginsOf blank the lines and stop.
    ShowMarginsOf('S', selected >= 0 ? static_cast<int32_t>(combo.ItemData(selected)) : -1);
  }
  const platform::Hwnd entry = TargetWindow('O');
  if (Open(entry)) {
    // Stays -1 if the window writes no index, which blanks the lines as well.
    int32_t shown = -1;
    platform::SendMessage(entry, ipc::AM_GET_ENTRY_SCRIP, 0, reinterpret_cast<platform::LParam>(&shown));
    ShowMarginsOf('O', shown);
  }
}
