// DRIVEBOX: the drive the downloads go to and the kind of download.
#include <cctype>

#include "common/ini_file.h"
#include "platform/files/install_path.h"
#include "platform/window/controls/basic.h"
#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/shell/yemra_windows.h"

using namespace platform;

namespace yemra {
namespace {

// One brush serves the colour messages of the open dialog. WM_INITDIALOG creates it, the
// WM_CTLCOLOR messages return it, and WM_DESTROY deletes it and puts back 0, so the next opening
// creates a new one.
HBrush& DriveBrush() {
  static HBrush brush = 0;
  return brush;
}

std::string YemraIni() {
  return ResolveInstallPath(".\\YEMRA32.ini", PathOrigin::kSystem, Yemra().workingFolder).path.string();
}

// The SHOWMESSAGE key remembers the answer between runs. A missing key reads as "0" and shows the
// notice; a number other than 0 skips it. OK leaves the ini alone, so the notice comes back at the
// next opening, while Cancel writes "1".
void ShowNoticeOnce(Hwnd dialog) {
  const std::string ini = YemraIni();
  char value[16] = {};
  ReadIniValue("RSC", "SHOWMESSAGE", "0", value, sizeof value, ini.c_str());
  if (std::atoi(value) != 0) return;
  const int answer = MessageBox(dialog, "Please Use New KDP.\nTo Avoid this message in future click cancel.",
                                "YEMRA", MB_OKCANCEL | MB_ICONEXCLAMATION);
  if (answer != IDOK) UpdateIniValue("RSC", "SHOWMESSAGE", "1", ini.c_str());
}

// The dialog stays open after a refusal, with the field emptied and focused for the next try.
void RefuseDrive(Hwnd dialog, const std::string& text) {
  MessageBox(dialog, text, "ERROR", MB_OK | MB_ICONEXCLAMATION);
  SetDlgItemText(dialog, kDriveEdit, "");
  SetFocus(GetDlgItem(dialog, kDriveEdit));
}

}  // namespace

const DialogTemplate DRIVEBOX{"DRIVEBOX",
                              "",
                              DS_MODALFRAME | DS_CENTER | WS_POPUP,
                              DlgRect{0, 0, 200, 110},
                              DialogFont{"Arial", 14},
                              {
                                  dlg::LText("ENTER DRIVE FOR ZADEVUVIR :", kDriveLabel, {10, 12, 120, 10}),
                                  dlg::EditText(kDriveEdit, {136, 10, 30, 12}, ES_UPPERCASE),
                                  dlg::GroupBox("SELECT TYPE OF DOWNLOAD ", -1, {10, 30, 180, 40}),
                                  dlg::RadioButton("GENERAL", kGeneralRadio, {20, 44, 70, 12}, WS_GROUP | WS_TABSTOP),
                                  dlg::RadioButton("SETTLEMENT", kSettlementRadio, {100, 44, 80, 12}),
                                  dlg::DefPushButton("&OK", kDriveOk, {40, 82, 50, 14}),
                                  dlg::PushButton("&Cancel", kDriveCancel, {110, 82, 50, 14}),
                              }};

// An empty return means the letter was accepted, and only then is the output written; a null
// pointer just checks the text. "d" gives 'D', "C:" and an empty field fail the length test, "7"
// fails the letter test. The cut to 9 characters cannot turn a long text into a valid one.
std::string CheckDriveText(std::string_view typed, char* letter) {
  std::string text(typed.substr(0, 9));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (text.size() != 1) return "Error : Only One Letter Accepted.....Try Again ";
  if (text[0] < 'A' || text[0] > 'Z') return "Error : Invalid Characters in Drive Name";
  if (letter) *letter = text[0];
  return {};
}

intptr_t DriveBoxProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Yemra().downloaded.clear();
      // CheckRadioButton clears the whole id range from the first to the second id before it
      // checks the third, so the two radio ids must stay next to each other.
      CheckRadioButton(dialog, kGeneralRadio, kSettlementRadio, kGeneralRadio);
      if (!DriveBrush()) DriveBrush() = CreateSolidBrush(kYemraBackground);
      ShowNoticeOnce(dialog);
      SetFocus(GetDlgItem(dialog, kDriveEdit));
      // A zero return tells the dialog manager to keep the focus set above; a nonzero one would
      // move it to the default control.
      return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The text background has to match the brush, or the labels would stand in boxes of another
      // colour.
      SetBkColor(reinterpret_cast<Hdc>(wParam), kYemraBackground);
      return static_cast<intptr_t>(DriveBrush());
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDriveOk:
        case IDOK: {
          char letter = 0;
          const std::string error = CheckDriveText(GetDlgItemText(dialog, kDriveEdit), &letter);
          if (!error.empty()) {
            RefuseDrive(dialog, error);
            return 1;
          }
          // The state is written only after the letter has passed, so Cancel or a refused entry
          // leaves the former drive and type in place.
          Yemra().driveLetter = letter;
          Yemra().downloadType = IsDlgButtonChecked(dialog, kSettlementRadio) == BST_CHECKED
                                     ? DownloadType::kSettlement
                                     : DownloadType::kGeneral;
          EndDialog(dialog, 1);
          return 1;
        }
        case kDriveCancel:
        // The Escape key arrives as IDCANCEL, not as the button's own id, so both end the dialog
        // with 0; an accepted drive ends it with 1.
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    case WM_DESTROY:
      if (DriveBrush()) DeleteObject(DriveBrush());
      DriveBrush() = 0;
      return 0;
    default:
      (void)lParam;
      return 0;
  }
}

}  // namespace yemra
