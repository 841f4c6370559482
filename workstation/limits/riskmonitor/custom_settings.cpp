/*
 * Runs the dialog in which three rising percentages are viewed and edited, and passes them to the
 * risk monitor's colouring. Setting up loads the thresholds from the settings file, mending bad
 * ones, and fills the edits. The dialog then switches between viewing and editing: applying checks
 * all three texts before storing them, and cancelling puts back the last accepted texts. One
 * static state holds the window, the brushes, the mode and those accepted thresholds. Closing only
 * hides the window, so this state lasts until the window is destroyed.
 */
#include "workstation/limits/riskmonitor/custom_settings.h"

#include <cstdlib>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/riskmonitor/risk_flags.h"
#include "workstation/limits/riskmonitor/risk_views.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr const char* kSection = "RM Settings";
constexpr const char* kKeys[3] = {"Cust.Threshold 1", "Cust.Threshold 2", "Cust.Threshold 3"};
// Kept as text because they go into both the file and the edits. They are used without a further
// check, so they must be digits of at most four places in rising order.
constexpr const char* kDefaults[3] = {"80", "90", "100"};
constexpr ColorRef kSwatchColours[3] = {RGB(255, 255, 100), RGB(255, 165, 0), RGB(255, 70, 71)};

// window is 0 while no dialog exists. The brushes belong to the dialog, from its setup to its
// destruction, and thresholds is the last accepted set, not what is being typed.
struct CustomSettingsState {
  Hwnd window = 0;
  Hwnd swatches[3] = {0, 0, 0};
  HBrush brushes[3] = {0, 0, 0};
  bool editing = false;
  CustomThresholds thresholds;
};

CustomSettingsState& State() {
  static CustomSettingsState state;
  return state;
}

// Keeps two copies in step: the state's, from which Cancel restores, and the view's, which the
// colouring uses. It does not repaint; Apply asks for that itself.
void UseThresholds(const CustomThresholds& t) {
  State().thresholds = t;
  for (int i = 0; i < 3; ++i) RiskView().colourThresholds[i] = t.values[size_t(i)];
}

// Switches mode and captions but leaves the edits' texts alone, so callers put the wanted texts in
// first.
void ShowViewing(Hwnd dialog) {
  State().editing = false;
  for (int id : kThresholdEdits) EnableWindow(GetDlgItem(dialog, id), false);
  SetDlgItemText(dialog, kModifyButton, "&Modify");
  SetDlgItemText(dialog, kCloseButton, "&Close");
}

void Cancel(Hwnd dialog) {
  for (int i = 0; i < 3; ++i) SetDlgItemText(dialog, kThresholdEdits[i], State().thresholds.savedTexts[size_t(i)]);
  ShowViewing(dialog);
  SetFocus(GetDlgItem(dialog, kModifyButton));
}

void Apply(Hwnd dialog) {
  std::array<std::string, 3> typed;
  for (int i = 0; i < 3; ++i) typed[size_t(i)] = GetDlgItemText(dialog, kThresholdEdits[i]).substr(0, 4);
  // All three are checked before anything is written. A fault thus leaves file, colouring and
  // accepted texts as they were, and the dialog stays in editing with the focus on the faulty
  // edit.
  const ThresholdCheck check = ValidateCustomThresholds(typed);
  if (!check.valid) {
    if (check.beep) MessageBeep(0);
    MessageBox(dialog, check.message, "Error", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, kThresholdEdits[check.fault]));
    return;
  }
  CustomThresholds t;
  const std::string path = RiskFiles().settingsFile();
  for (int i = 0; i < 3; ++i) {
    t.savedTexts[size_t(i)] = check.texts[size_t(i)];
    t.values[size_t(i)] = std::atoi(check.texts[size_t(i)].c_str());
    WritePrivateProfileString(kSection, kKeys[i], check.texts[size_t(i)].c_str(), path.c_str());
    // The edit gets the trimmed text back, so it shows exactly what was stored: " 80 " becomes
    // "80".
    SetDlgItemText(dialog, kThresholdEdits[i], check.texts[size_t(i)]);
  }
  UseThresholds(t);
  // Comes after UseThresholds, so that a repaint finds the new numbers. The hook may be unset.
  if (RiskView().repaintList) RiskView().repaintList();
  ShowViewing(dialog);
  // The box waits for the user, so the dialog has already left editing when it appears.
  MessageBox(dialog, "Profile Setting Applied Successfully.", "Info", MB_OK | MB_ICONINFORMATION);
  SetFocus(GetDlgItem(dialog, kModifyButton));
}

void Toggle(Hwnd dialog) {
  if (!IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    SetFocus(dialog);
    return;
  }
  // Editing is dropped before hiding, so the dialog never comes back with half-typed values.
  if (State().editing) Cancel(dialog);
  ShowWindow(dialog, SW_HIDE);
}

void SetUpCustomSettings(Hwnd dialog) {
  CustomSettingsState& s = State();
  s.window = dialog;
  for (int i = 0; i < 3; ++i) {
    s.swatches[i] = GetDlgItem(dialog, kSwatchEdits[i]);
    // Four characters match the buffer in LoadCustomThresholds and keep a value at 9999 or below.
    SendDlgItemMessage(dialog, kThresholdEdits[i], EM_LIMITTEXT, 4, 0);
  }
  const CustomThresholds t = LoadCustomThresholds();
  for (int i = 0; i < 3; ++i) SetDlgItemText(dialog, kThresholdEdits[i], t.savedTexts[size_t(i)]);
  UseThresholds(t);
  for (int i = 0; i < 3; ++i) {
    s.brushes[i] = CreateSolidBrush(kSwatchColours[i]);
    // Text in the swatch's own colour: it shows as the colour alone.
    SetWindowText(s.swatches[i], "Colour");
  }
  ShowViewing(dialog);
  RestoreWindowPosition(kCustomSettingsPositionName, dialog);
}

void CustomSettingsDestroyed(Hwnd dialog) {
  CustomSettingsState& s = State();
  // The handles are zeroed after deletion, so a dialog created later starts from empty slots and
  // the colour messages skip a missing brush.
  for (HBrush& b : s.brushes) {
    if (b) DeleteObject(b);
    b = 0;
  }
  SaveWindowPosition(kCustomSettingsPositionName, dialog);
  // Cleared only when it is this dialog, so the end of another window cannot lose the handle in
  // use.
  if (s.window == dialog) s.window = 0;
}

}  // namespace

// Blanks at the ends are accepted, blanks inside are not: " 80 " gives "80", while "8 0", "-5" and
// "80.5" are illegal. trimmed is written only for a valid text.
ThresholdText CheckThresholdText(std::string_view text, std::string* trimmed) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return ThresholdText::kBlank;
  const auto last = text.find_last_not_of(" \t\r\n");
  const std::string_view core = text.substr(first, last - first + 1);
  for (char c : core)
    if (c < '0' || c > '9') return ThresholdText::kIllegal;
  if (trimmed) *trimmed = std::string(core);
  return ThresholdText::kValid;
}

ThresholdCheck ValidateCustomThresholds(const std::array<std::string, 3>& typed) {
  ThresholdCheck check;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Threshold " + std::to_string(i + 1) + " Percent";
    std::string text;
    const ThresholdText kind = CheckThresholdText(typed[size_t(i)], &text);
    if (kind != ThresholdText::kValid) {
      check.valid = false;
      check.fault = i;
      check.beep = true;
      check.message = name + (kind == ThresholdText::kBlank ? " : can not be blank" : " : Illegal characters");
      return check;
    }
    check.texts[size_t(i)] = text.substr(0, 4);
    // Each value must be strictly above the one before it, so 80, 80, 100 faults the second edit
    // (fault 1). The comparison can rely on the earlier text, which passed in the previous turn.
    // An order fault leaves beep off, unlike a blank or illegal text.
    if (i > 0 && std::atoi(check.texts[size_t(i)].c_str()) <= std::atoi(check.texts[size_t(i) - 1].c_str())) {
      check.valid = false;
      check.fault = i;
      check.message = name + " should be greater than Threshold " + std::to_string(i) + " Percent.";
      // i is the zero-based place of this edit and so also the one-based number of the threshold
      // before it, as used in the message.
      return check;
    }
  }
  return check;
}

CustomThresholds LoadCustomThresholds() {
  CustomThresholds t;
  const std::string path = RiskFiles().settingsFile();
  for (int i = 0; i < 3; ++i) {
    // Room for four characters and the terminator; a stored "12345" is read as "1234".
    char value[5] = {};
    GetPrivateProfileString(kSection, kKeys[i], "", value, sizeof value, path.c_str());
    std::string text;
    if (CheckThresholdText(value, &text) != ThresholdText::kValid) text = kDefaults[i];
    t.savedTexts[size_t(i)] = text;
    WritePrivateProfileString(kSection, kKeys[i], text.c_str(), path.c_str());
    t.values[size_t(i)] = std::atoi(text.c_str());
  }
  // Replacing a single key can itself break the order: 95, blank, 100 becomes 95, 90, 100. All
  // three then return to the defaults, since no one value can be singled out. Equal values pass
  // this test.
  if (t.values[0] > t.values[1] || t.values[0] > t.values[2] || t.values[1] > t.values[2]) {
    for (int i = 0; i < 3; ++i) {
      t.savedTexts[size_t(i)] = kDefaults[i];
      t.values[size_t(i)] = std::atoi(kDefaults[i]);
      WritePrivateProfileString(kSection, kKeys[i], kDefaults[i], path.c_str());
    }
  }
  return t;
}

// The threshold edits start disabled, as viewing requires. The two hidden buttons give Enter and
// Escape their usual commands: IDOK is swallowed by the procedure, so Enter applies nothing, and
// IDCANCEL hides the dialog.
const DialogTemplate CUSTOMSETTINGS{
    "CUSTOMSETTINGS",
    "Custom Settings for Risk Monitor",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    DlgRect{0, 0, 170, 92},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::LText("Threshold 1 >=", -1, {8, 10, 52, 8}),
        dlg::Disabled(dlg::EditText(kThresholdEdits[0], {62, 8, 28, 12}, ES_NUMBER | WS_TABSTOP)),
        dlg::LText("%", -1, {92, 10, 8, 8}),
        dlg::EditText(kSwatchEdits[0], {104, 8, 56, 12}, ES_READONLY),
        dlg::LText("Threshold 2 >=", -1, {8, 28, 52, 8}),
        dlg::Disabled(dlg::EditText(kThresholdEdits[1], {62, 26, 28, 12}, ES_NUMBER | WS_TABSTOP)),
        dlg::LText("%", -1, {92, 28, 8, 8}),
        dlg::EditText(kSwatchEdits[1], {104, 26, 56, 12}, ES_READONLY),
        dlg::LText("Threshold 3 >=", -1, {8, 46, 52, 8}),
        dlg::Disabled(dlg::EditText(kThresholdEdits[2], {62, 44, 28, 12}, ES_NUMBER | WS_TABSTOP)),
        dlg::LText("%", -1, {92, 46, 8, 8}),
        dlg::EditText(kSwatchEdits[2], {104, 44, 56, 12}, ES_READONLY),
        dlg::PushButton("&Modify", kModifyButton, {30, 68, 50, 14}),
        dlg::PushButton("&Close", kCloseButton, {90, 68, 50, 14}),
        dlg::Hidden(dlg::DefPushButton("OK", IDOK, {0, 0, 1, 1})),
        dlg::Hidden(dlg::PushButton("Cancel", IDCANCEL, {0, 0, 1, 1}))}};

Hwnd CreateCustomSettingsWindow(Hwnd owner) {
  // A living dialog is reused, which keeps one window for the one shared state. IsWindow guards
  // against a handle whose window is gone.
  if (State().window != 0 && IsWindow(State().window)) return State().window;
  return CreateDialog(CUSTOMSETTINGS, owner, CustomSettingsProc);
}

Hwnd CustomSettingsWindow() { return State().window; }

void ResetCustomSettingsView() {
  if (State().window && State().editing) Cancel(State().window);
}

intptr_t CustomSettingsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: SetUpCustomSettings(dialog); return 1;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // Both messages are handled because a read-only or disabled edit asks for its colours
      // through WM_CTLCOLORSTATIC. The returned brush paints the background; other controls get 0
      // and keep their default colours.
      for (int i = 0; i < 3; ++i)
        if (Hwnd(lParam) == State().swatches[i] && State().brushes[i]) {
          const Hdc hdc = reinterpret_cast<Hdc>(wParam);
          SetTextColor(hdc, kSwatchColours[i]);
          SetBkMode(hdc, TRANSPARENT);
          return intptr_t(State().brushes[i]);
        }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kModifyButton:
          // The same button means Modify or Apply, and its neighbour Close or Cancel; the editing
          // flag decides, not the caption.
          if (State().editing) {
            Apply(dialog);
          } else {
            State().editing = true;
            for (int id : kThresholdEdits) EnableWindow(GetDlgItem(dialog, id), true);
            SetDlgItemText(dialog, kModifyButton, "&Apply");
            SetDlgItemText(dialog, kCloseButton, "&Cancel");
            SetFocus(GetDlgItem(dialog, kThresholdEdits[0]));
          }
          return 1;
        case kCloseButton:
          if (State().editing)
            Cancel(dialog);
          else
            ShowWindow(dialog, SW_HIDE);
          return 1;
        case IDOK: return 1;
        case IDCANCEL:
          if (IsWindowVisible(dialog)) {
            // Called while the dialog is still visible, before it is hidden below.
            FocusVisibleWindowBelow(dialog);
            if (State().editing) Cancel(dialog);
            ShowWindow(dialog, SW_HIDE);
          }
          return 1;
        default: return 0;
      }
    case WM_CLOSE:
    // Returning 1 marks the message as handled, so WM_CLOSE hides the dialog instead of destroying
    // it.
    case ipc::AM_SHOW_TOGGLE:
      Toggle(dialog);
      return 1;
    case WM_DESTROY: CustomSettingsDestroyed(dialog); return 0;
    default: return 0;
  }
}
