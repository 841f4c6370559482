// D_ConfigSettings: the settings dialog of "gaq.ini". It opens in a view mode
// with every field disabled; "&Change" enables the common fields and the mode
// buttons, the mode buttons enable their host side, "&Save" writes every key
// and tells when the gateway must be started again for a change to count.
#include <vector>

#include "gaqd/app/gateway_settings.h"
#include "gaqd/windows/gaqd_app.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

constexpr int kChange = 1002;
constexpr int kSave = 1003;
constexpr int kCancel = 1010;
constexpr int kClose = 1014;
// The three mode ids must stay consecutive and in this order, since CheckRadioButton is given the
// range from kNarvPlusMode to kBothMode.
constexpr int kNarvPlusMode = 1039;
constexpr int kNarvMode = 1040;
constexpr int kBothMode = 1041;

// State shared by the dialog's handlers for one run. Both value lists run parallel to
// GaqIniKeys(), and the last entry holds the host mode, which has no edit field.
struct ConfigDialogState {
  GaqIniValues members;
  GaqIniValues saved;
  // 1 selects NARVPlus, 256 NARV and 257 both, so 257 is the sum of the two single modes.
  int hostModeWord = 1;
};

bool IsAddressKey(const GaqIniKey& k) { return k.room == 19; }

// Builds the template on the first call and returns the same object afterwards. Field positions
// follow the order of GaqIniKeys(), so a new key there moves the fields after it in its group.
const DialogTemplate& ConfigTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.name = "D_ConfigSettings";
    d.caption = "Configuration Setting";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.rect = {20, 20, 420, 244};
    const std::vector<GaqIniKey>& keys = GaqIniKeys();
    d.items.push_back(dlg::GroupBox("NARV Host Side (Interactive and Broadcast)", -1, {5, 5, 202, 144}));
    d.items.push_back(dlg::GroupBox("NARVPlus Host Side (Interactive and Broadcast )", -1, {212, 5, 203, 144}));
    d.items.push_back(dlg::GroupBox("DOZ Side / Current Settings", -1, {5, 154, 300, 62}));
    d.items.push_back(dlg::GroupBox("Mode", -1, {310, 154, 105, 62}));
    int narvRow = 0, plusRow = 0, commonSlot = 0;
    for (const GaqIniKey& k : keys) {
      const std::string_view group = k.group;
      // The mode is shown by the radio buttons, so its key gets no label or edit field.
      if (group == "state") continue;
      int x = 0, y = 0, labelWidth = 95, editWidth = 90;
      if (group == "NARV") {
        x = 10, y = 17 + 16 * narvRow++;
      } else if (group == "NARVPlus") {
        x = 217, y = 17 + 16 * plusRow++;
      } else {
        // Common keys fill two columns, left to right. Slot 3, for example, lands at x = 10 + 148
        // * 1 = 158 and y = 166 + 16 * 1 = 182.
        x = 10 + 148 * (commonSlot % 2), y = 166 + 16 * (commonSlot / 2), labelWidth = 60, editWidth = 80;
        ++commonSlot;
      }
      d.items.push_back(dlg::LText(k.label, -1, {x, y + 2, labelWidth, 10}));
      d.items.push_back(dlg::Disabled(dlg::EditText(k.control, {x + labelWidth + 5, y, editWidth, 12})));
    }
    d.items.push_back(dlg::Disabled(dlg::RadioButton("NARVPlus", kNarvPlusMode, {318, 166, 90, 12}, WS_GROUP)));
    d.items.push_back(dlg::Disabled(dlg::RadioButton("NARV", kNarvMode, {318, 182, 90, 12})));
    d.items.push_back(dlg::Disabled(dlg::RadioButton("BOTH", kBothMode, {318, 198, 90, 12})));
    d.items.push_back(dlg::DefPushButton("&Change", kChange, {120, 224, 50, 14}));
    d.items.push_back(dlg::Disabled(dlg::PushButton("&Save", kSave, {175, 224, 50, 14})));
    d.items.push_back(dlg::Disabled(dlg::PushButton("Ca&ncel", kCancel, {230, 224, 50, 14})));
    d.items.push_back(dlg::PushButton("Cl&ose", kClose, {285, 224, 50, 14}));
    return d;
  }();
  return t;
}

ConfigDialogState* StateOf(Hwnd dialog) { return reinterpret_cast<ConfigDialogState*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// Overwrites the field texts from members, which drops unsaved typing. The loop stops before the
// last key, so the "state" key has to stay last in GaqIniKeys().
void ShowMembers(Hwnd dialog, const ConfigDialogState& s) {
  const std::vector<GaqIniKey>& keys = GaqIniKeys();
  for (size_t i = 0; i + 1 < keys.size(); ++i) SetDlgItemText(dialog, keys[i].control, s.members[i]);
}

void EnableGroup(Hwnd dialog, std::string_view group, bool enable) {
  for (const GaqIniKey& k : GaqIniKeys()) {
    if (group == k.group) EnableWindow(GetDlgItem(dialog, k.control), enable);
  }
}

// Takes the mode from the radio buttons, records its word for saving and enables the matching host
// side. With neither NARV nor BOTH checked it falls back to NARVPlus.
void ApplyMode(Hwnd dialog, ConfigDialogState& s) {
  if (IsDlgButtonChecked(dialog, kNarvMode)) {
    s.hostModeWord = 256;
    EnableGroup(dialog, "NARVPlus", false);
    EnableGroup(dialog, "NARV", true);
  } else if (IsDlgButtonChecked(dialog, kBothMode)) {
    s.hostModeWord = 257;
    EnableGroup(dialog, "NARVPlus", true);
    EnableGroup(dialog, "NARV", true);
  } else {
    s.hostModeWord = 1;
    EnableGroup(dialog, "NARVPlus", true);
    EnableGroup(dialog, "NARV", false);
  }
}

void ViewMode(Hwnd dialog) {
  for (const GaqIniKey& k : GaqIniKeys()) {
    if (std::string_view(k.group) != "state") EnableWindow(GetDlgItem(dialog, k.control), false);
  }
  for (int id : {kNarvPlusMode, kNarvMode, kBothMode, kSave, kCancel}) EnableWindow(GetDlgItem(dialog, id), false);
  EnableWindow(GetDlgItem(dialog, kChange), true);
  // Enter must trigger an enabled button, so the default goes back to "&Change".
  SendMessage(dialog, DM_SETDEFID, kChange, 0);
}

intptr_t ConfigProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Stores the pointer passed to DialogBoxParam, which StateOf hands to later commands.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      ConfigDialogState& s = *reinterpret_cast<ConfigDialogState*>(lParam);
      for (const GaqIniKey& k : GaqIniKeys()) {
        if (std::string_view(k.group) == "state") continue;
        // The limit holds for typing only; text set by ShowMembers is not cut.
        SendDlgItemMessage(dialog, k.control, EM_LIMITTEXT, IsAddressKey(k) ? 20 : 6, 0);
      }
      ShowMembers(dialog, s);
      const int word = HostModeWordFromState(s.members.back());
      // Any word other than 256 or 257 checks NARVPlus.
      CheckRadioButton(dialog, kNarvPlusMode, kBothMode,
                       word == 256 ? kNarvMode : (word == 257 ? kBothMode : kNarvPlusMode));
      s.hostModeWord = word;
      ViewMode(dialog);
      return 1;
    }
    case WM_COMMAND: {
      ConfigDialogState* s = StateOf(dialog);
      // A command arriving before WM_INITDIALOG has stored the pointer finds null and is left
      // unhandled.
      if (!s) return 0;
      switch (LOWORD(wParam)) {
        case kChange:
          // Reads the file again as editing starts, so that SaveGaqIni gets the values of that
          // moment beside the edited ones.
          s->saved = ReadGaqIni();
          EnableGroup(dialog, "common", true);
          for (int id : {kNarvPlusMode, kNarvMode, kBothMode}) EnableWindow(GetDlgItem(dialog, id), true);
          ApplyMode(dialog, *s);
          EnableWindow(GetDlgItem(dialog, kChange), false);
          EnableWindow(GetDlgItem(dialog, kSave), true);
          EnableWindow(GetDlgItem(dialog, kCancel), true);
          SendMessage(dialog, DM_SETDEFID, kSave, 0);
          return 1;
        case kNarvPlusMode:
        case kNarvMode:
        case kBothMode:
          ApplyMode(dialog, *s);
          return 1;
        case kCancel:
          ShowMembers(dialog, *s);
          ViewMode(dialog);
          return 1;
        case kClose:
        // Esc and the caption's close box arrive as IDCANCEL and end the dialog without saving.
        case IDCANCEL:
          ShowMembers(dialog, *s);
          EndDialog(dialog, 0);
          return 1;
        case kSave: {
          const std::vector<GaqIniKey>& keys = GaqIniKeys();
          // Disabled fields are read too, so the host side not in use keeps its values when
          // saving.
          for (size_t i = 0; i + 1 < keys.size(); ++i) s->members[i] = GetDlgItemText(dialog, keys[i].control);
          if (SaveGaqIni(s->members, s->saved, s->hostModeWord)) {
            MessageBox(dialog, kGaqIniChangedText, "Configuration Setting", MB_OK | MB_ICONINFORMATION);
          }
          ViewMode(dialog);
          EndDialog(dialog, 1);
          return 1;
        }
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

}  // namespace

// The state lives on this stack frame. That works because DialogBoxParam is modal and returns only
// after the dialog has ended.
void ShowConfigSettings(Hwnd owner) {
  ConfigDialogState state;
  state.members = ReadGaqIni();
  state.saved = state.members;
  DialogBoxParam(ConfigTemplate(), owner, ConfigProc, reinterpret_cast<LParam>(&state));
}
