// The Order Entry Settings window's "Single Order Limits" and "Check for
// Short Client " groups: shown from the session's switches, checked and
// stored in "OE Settings" of the per-trader file by "A&pply".
#include <cstdlib>
#include <string>

#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/admin/settings/order_entry_settings_window.h"

using namespace platform;

namespace {

OrderEntrySettingsHooks& LimitsHooks() { return OrderEntrySettingsSeams(); }
OrderEntrySettingsState& LimitsState() { return OrderEntrySettings(); }
// An indeterminate box counts as not checked here, while BoxWord keeps it apart as 'U'.
bool Checked(Hwnd w, int id) { return IsDlgButtonChecked(w, id) == BST_CHECKED; }
void EnableLimitsItem(Hwnd w, int id, bool enable) { EnableWindow(GetDlgItem(w, id), enable); }
std::string PerTraderFile() { return LimitsHooks().files ? LimitsHooks().files().perTraderFile : std::string(); }
SingleOrderLimitSwitches Live() {
  // Without the hook all switches read as off and both limits as 0.
  return LimitsHooks().readLimitSwitches ? LimitsHooks().readLimitSwitches() : SingleOrderLimitSwitches{};
}

void Status(Hwnd w, std::string_view text) { SetDlgItemText(w, kFoeStatusLine, text); }

// Returns the failure code as well as storing it in resultCode, so a check can report and leave in
// one statement. A focus of 0 leaves the keyboard focus where it is.
int Fail(Hwnd w, std::string_view text, int beeps, int focus) {
  for (int i = 0; i < beeps; ++i) MessageBeep(MB_OK);
  Status(w, text);
  if (focus != 0) SetFocus(GetDlgItem(w, focus));
  LimitsState().resultCode = kSettingsCheckFailed;
  return kSettingsCheckFailed;
}

// An amount of the group: all digits, above 0, at most 9 characters.
int CheckAmount(Hwnd w, int field, std::string_view nonNumeric, std::string_view tooLarge, int32_t& amount) {
  const std::string text = GetDlgItemText(w, field);
  // Empty text passes this digit test and is refused below as 0, with the tooLarge message. A
  // minus sign or a space fails here.
  if (text.find_first_not_of("0123456789") != std::string::npos) return Fail(w, nonNumeric, 3, field);
  // The length is tested before the conversion, so the largest accepted amount is 999999999, which
  // fits int32_t. Leading zeros count: "0000000012" has 10 characters and is refused. On failure,
  // amount keeps the caller's value.
  const long long value = text.empty() || text.size() > 9 ? 0 : std::atoll(text.c_str());
  if (value <= 0) return Fail(w, tooLarge, 1, field);
  amount = int32_t(value);
  return kSettingsCheckPassed;
}

char BoxWord(Hwnd w, int id) {
  switch (IsDlgButtonChecked(w, id)) {
    case BST_CHECKED: return 'Y';
    case BST_INDETERMINATE: return 'U';
    default: return 'N';
  }
  return 'N';
}

bool WriteNotAllowed(Hwnd w) {
  const char word[2] = {BoxWord(w, kFoeNotAllowedBox), 0};
  const bool written =
      WritePrivateProfileString(kOeSettingsSection, "CLIENT NOT ALLOWED", word, PerTraderFile().c_str());
  // The caller also gets the result: ApplyAdministratorShortClientCheck stops on false, while
  // ApplySingleOrderLimits reads the key back from the file instead.
  if (!written) MessageBox(0, "Checkbox status will not be retained", "Status Retain Error", MB_OK);
  return written;
}

// Returns true when both boxes were checked, which tells the caller to stop. Both boxes are then
// cleared, and both live switches go to 0 at once, without waiting for another apply.
bool BothShortClientBoxes(Hwnd w) {
  if (!(Checked(w, kFoeWarningBox) && Checked(w, kFoeNotAllowedBox))) return false;
  MessageBeep(MB_OK);
  Status(w, "Select only one option from 'Check for Short Client' group");
  CheckDlgButton(w, kFoeWarningBox, BST_UNCHECKED);
  CheckDlgButton(w, kFoeNotAllowedBox, BST_UNCHECKED);
  SingleOrderLimitSwitches live = Live();
  live.g_wShortClientWarning = 0;
  live.g_wShortClientNotAllowed = 0;
  if (LimitsHooks().storeLimitSwitches) LimitsHooks().storeLimitSwitches(live);
  // The cleared boxes may now equal what was shown last. The mark keeps the next apply from being
  // taken as unchanged and skipped.
  LimitsState().changedMark = true;
  LimitsState().resultCode = kSettingsCheckFailed;
  return true;
}

void BatchCautions(Hwnd w) {
  static constexpr const char* kCautions[4] = {
      "This validation will not be applicable for the existing Order batch file loaded.\n Or you may reload batch file.",
      "This validation will not be applicable for the existing Auction Offer batch file loaded.\n Or you may reload "
      "batch file.",
      "This validation will not be applicable for the existing Trade Rectification batch file loaded.\n Or you may "
      "reload batch file.",
      "This validation will not be applicable for the existing Admin Trade Rectification file loaded.\n Or you may "
      "reload batch file."};
  if (!LimitsHooks().batchListCounts) return;
  // The counts and kCautions share one order, so a new list needs its text at the same index.
  // Counts of {0, 3, 0, 0} bring up the Auction Offer caution alone.
  const std::array<int, 4> counts = LimitsHooks().batchListCounts();
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0) MessageBox(w, kCautions[i], "Caution", MB_OK | MB_ICONINFORMATION);
}

bool SameAsShown(Hwnd w, int32_t value, int32_t quantity) {
  const OrderEntrySettingsState& s = LimitsState();
  const SingleOrderLimitSwitches& shown = s.shown;
  // A limit is compared only while its switch is on. With the value switch off both now and
  // before, a different number in value still counts as unchanged.
  return !s.changedMark && s.stagedValueSwitch == shown.g_wCheckOrderValue &&
         s.stagedQtySwitch == shown.g_wCheckOrderQty && (s.stagedValueSwitch == 0 || value == shown.g_lOrderValueLimit) &&
         (s.stagedQtySwitch == 0 || quantity == shown.g_lOrderQtyLimit) &&
         Checked(w, kFoeWarningBox) == s.shownWarningBox && Checked(w, kFoeNotAllowedBox) == s.shownNotAllowedBox;
}

// Makes the current entries the new basis for SameAsShown, so it must run after that comparison;
// run earlier, every apply would look unchanged.
void TakeShown(Hwnd w, int32_t value, int32_t quantity) {
  OrderEntrySettingsState& s = LimitsState();
  s.shown.g_wCheckOrderValue = s.stagedValueSwitch;
  s.shown.g_wCheckOrderQty = s.stagedQtySwitch;
  s.shown.g_lOrderValueLimit = value;
  s.shown.g_lOrderQtyLimit = quantity;
  s.shownWarningBox = Checked(w, kFoeWarningBox);
  s.shownNotAllowedBox = Checked(w, kFoeNotAllowedBox);
}

// Warn Value / Warn Qty: the entered text, or "-1" when switched off and the key holds a value.
bool WriteLimit(Hwnd w, const char* key, bool on, int field) {
  const std::string file = PerTraderFile();
  // The text is stored as typed, so "0500" is written with its zero although CheckAmount made it
  // 500.
  if (on) return WritePrivateProfileString(kOeSettingsSection, key, GetDlgItemText(w, field).c_str(), file.c_str());
  char stored[16] = {};
  GetPrivateProfileString(kOeSettingsSection, key, "", stored, sizeof stored, file.c_str());
  // A missing or empty key is left alone and counts as success. A stored "500" becomes "-1" when
  // the limit is switched off.
  return stored[0] == '\0' || WritePrivateProfileString(kOeSettingsSection, key, "-1", file.c_str());
}

bool ReadNotAllowedBack() {
  char word[4] = {};
  GetPrivateProfileString(kOeSettingsSection, "CLIENT NOT ALLOWED", "", word, sizeof word, PerTraderFile().c_str());
  // Only a leading 'Y' counts as set; 'N', 'U' and a missing key all give false.
  return word[0] == 'Y';
}

bool WriteWarning(Hwnd w) {
  const std::string value = std::to_string(Checked(w, kFoeWarningBox) ? 1 : 0);
  return WritePrivateProfileString(kOeSettingsSection, "CLWarning", value.c_str(), PerTraderFile().c_str());
}

}  // namespace

void ShowSingleOrderLimitSettings(Hwnd w) {
  if (w == 0) return;
  OrderEntrySettingsState& s = LimitsState();
  const SingleOrderLimitSwitches live = Live();
  auto show = [w](int box, int field, bool on, int32_t amount) {
    CheckDlgButton(w, box, on ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(w, field, on ? std::to_string(amount) : std::string());
    // The box must itself be enabled, so showing the settings while the controls are locked does
    // not open the amount field for typing.
    EnableLimitsItem(w, field, on && IsWindowEnabled(GetDlgItem(w, box)));
  };
  show(kFoeValueBox, kFoeValueEdit, live.g_wCheckOrderValue == 1, live.g_lOrderValueLimit);
  show(kFoeQtyBox, kFoeQtyEdit, live.g_wCheckOrderQty == 1, live.g_lOrderQtyLimit);
  CheckDlgButton(w, kFoeWarningBox, live.g_wShortClientWarning == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(w, kFoeNotAllowedBox, live.g_wShortClientNotAllowed == 1 ? BST_CHECKED : BST_UNCHECKED);
  // A live switch other than 1 is taken as off. A live 2 gives staged 0, and shown gets the same 0
  // below, so the normalising itself is not seen as a change by SameAsShown.
  s.stagedValueSwitch = live.g_wCheckOrderValue == 1 ? 1 : 0;
  s.stagedQtySwitch = live.g_wCheckOrderQty == 1 ? 1 : 0;
  s.shown = live;
  s.shown.g_wCheckOrderValue = s.stagedValueSwitch;
  s.shown.g_wCheckOrderQty = s.stagedQtySwitch;
  s.shownWarningBox = live.g_wShortClientWarning == 1;
  s.shownNotAllowedBox = live.g_wShortClientNotAllowed == 1;
}

void EnableSingleOrderLimitControls(Hwnd w, bool enable) {
  const uint32_t trader = LimitsHooks().traderId ? LimitsHooks().traderId() : 0;
  // Trader ids 0 and 200 cannot edit the value and quantity limits even when enable is true. The
  // short-client boxes and the apply button follow enable alone.
  const bool limits = enable && trader != 0 && trader != 200;
  EnableLimitsItem(w, kFoeValueBox, limits);
  EnableLimitsItem(w, kFoeQtyBox, limits);
  EnableLimitsItem(w, kFoeValueEdit, limits && Checked(w, kFoeValueBox));
  EnableLimitsItem(w, kFoeQtyEdit, limits && Checked(w, kFoeQtyBox));
  EnableLimitsItem(w, kFoeWarningBox, enable);
  EnableLimitsItem(w, kFoeNotAllowedBox, enable);
  EnableLimitsItem(w, kFoeLimitsApplyButton, enable);
}

void OnSingleOrderLimitBox(Hwnd w, int box) {
  OrderEntrySettingsState& s = LimitsState();
  if (box == kFoeValueBox || box == kFoeQtyBox) {
    const int field = box == kFoeValueBox ? kFoeValueEdit : kFoeQtyEdit;
    // The reference picks the staged switch that belongs to the box. Live switches are not touched
    // here; they change when the group is applied.
    int16_t& staged = box == kFoeValueBox ? s.stagedValueSwitch : s.stagedQtySwitch;
    if (Checked(w, box)) {
      EnableLimitsItem(w, field, true);
      Status(w, "  ");
      staged = 1;
    } else {
      EnableLimitsItem(w, field, false);
      SetDlgItemText(w, field, "");
      staged = 0;
    }
    return;
  }
  // The two short-client boxes exclude each other: checking one clears the other. Both may still
  // be unchecked.
  const int other = box == kFoeWarningBox ? kFoeNotAllowedBox : kFoeWarningBox;
  if (Checked(w, box)) CheckDlgButton(w, other, BST_UNCHECKED);
}

int ApplySingleOrderLimits(Hwnd w) {
  OrderEntrySettingsState& s = LimitsState();
  const bool loggedOn = LimitsHooks().loggedOn && LimitsHooks().loggedOn();
  const int16_t category = LimitsHooks().userCategory ? LimitsHooks().userCategory() : 0;
  const uint32_t trader = LimitsHooks().traderId ? LimitsHooks().traderId() : 0;
  // Leaves with the passed code before anything is checked or written, and resultCode keeps its
  // earlier value.
  if (!loggedOn || (category == 5 && trader == 0)) return kSettingsCheckPassed;
  if (BothShortClientBoxes(w)) return kSettingsCheckFailed;
  SingleOrderLimitSwitches live = Live();
  // Starting from the live limits gives a switched-off limit a defined number, since CheckAmount
  // runs only for staged switches.
  int32_t value = live.g_lOrderValueLimit, quantity = live.g_lOrderQtyLimit;
  if (s.stagedValueSwitch == 1 &&
      CheckAmount(w, kFoeValueEdit, "Value : Non-Numeric", "Value Invalid or Too Large", value) != kSettingsCheckPassed)
    return kSettingsCheckFailed;
  if (s.stagedQtySwitch == 1 &&
      CheckAmount(w, kFoeQtyEdit, "Quantity : Non-Numeric", "Qty Invalid or Too Large", quantity) != kSettingsCheckPassed)
    return kSettingsCheckFailed;
  // Must come before ReadNotAllowedBack, which takes the live switch from this key. It also runs
  // when the comparison below finds nothing changed.
  WriteNotAllowed(w);
  if (SameAsShown(w, value, quantity)) {
    s.resultCode = kSettingsCheckPassed;
    return kSettingsCheckPassed;
  }
  s.changedMark = false;
  TakeShown(w, value, quantity);
  if (Checked(w, kFoeWarningBox) || Checked(w, kFoeNotAllowedBox)) BatchCautions(w);
  // Both buttons are off during the cautions' aftermath and the writes. Only kFoeModifyButton is
  // turned on again here; the apply button stays off until EnableSingleOrderLimitControls or
  // another caller enables it.
  EnableLimitsItem(w, kFoeLimitsApplyButton, false);
  EnableLimitsItem(w, kFoeModifyButton, false);
  bool written = WriteLimit(w, "Warn Value", s.stagedValueSwitch == 1, kFoeValueEdit);
  // WriteLimit stands before "&& written" so that the quantity is still written when the value
  // failed. The same order is used for WriteWarning below.
  written = WriteLimit(w, "Warn Qty", s.stagedQtySwitch == 1, kFoeQtyEdit) && written;
  live.g_wCheckOrderValue = s.stagedValueSwitch;
  live.g_wCheckOrderQty = s.stagedQtySwitch;
  // A limit that is switched off keeps its old live number: with 500 in force, clearing the box
  // leaves 500 with the check at 0.
  if (s.stagedValueSwitch == 1) live.g_lOrderValueLimit = value;
  if (s.stagedQtySwitch == 1) live.g_lOrderQtyLimit = quantity;
  // Taken from the file, not from the box, so the switch in force follows what was really stored.
  live.g_wShortClientNotAllowed = ReadNotAllowedBack() ? 1 : 0;
  live.g_wShortClientWarning = Checked(w, kFoeWarningBox) ? 1 : 0;
  written = WriteWarning(w) && written;
  if (LimitsHooks().storeLimitSwitches) LimitsHooks().storeLimitSwitches(live);
  EnableLimitsItem(w, kFoeModifyButton, true);
  if (!written) return Fail(w, "Single Order Limits could not be written", 1, 0);
  s.resultCode = kSettingsCheckPassed;
  return kSettingsCheckPassed;
}

bool ApplyAdministratorShortClientCheck(Hwnd w) {
  OrderEntrySettingsState& s = LimitsState();
  if (BothShortClientBoxes(w)) return false;
  // The && skips WriteWarning when the first write failed.
  const bool written = WriteNotAllowed(w) && WriteWarning(w);
  if (!s.changedMark && Checked(w, kFoeWarningBox) == s.shownWarningBox &&
      Checked(w, kFoeNotAllowedBox) == s.shownNotAllowedBox) {
    s.resultCode = kSettingsCheckPassed;
    // False with a passed resultCode means nothing had changed; the other false returns leave the
    // failed code.
    return false;
  }
  // Leaving before changedMark and the shown boxes are updated means a retry with the same boxes
  // still counts as a change.
  if (!written) {
    Fail(w, "Single Order Limits could not be written", 1, 0);
    return false;
  }
  s.changedMark = false;
  s.shownWarningBox = Checked(w, kFoeWarningBox);
  s.shownNotAllowedBox = Checked(w, kFoeNotAllowedBox);
  // Reads the live record afresh and changes two switches in it, so the value and quantity limits
  // go back as they were.
  SingleOrderLimitSwitches live = Live();
  live.g_wShortClientWarning = s.shownWarningBox ? 1 : 0;
  live.g_wShortClientNotAllowed = s.shownNotAllowedBox ? 1 : 0;
  if (LimitsHooks().storeLimitSwitches) LimitsHooks().storeLimitSwitches(live);
  if (s.shownWarningBox || s.shownNotAllowedBox) BatchCautions(w);
  s.resultCode = kSettingsCheckPassed;
  return true;
}
