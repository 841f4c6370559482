/*
 * Obtains the terminal's 16-digit location id from the user or from an INI key made of the member
 * and trader ids. The dialog procedure passes typed text to TakeTypedId, which checks it, puts its
 * number into the session and writes its text to the user file. Reading and writing build the key
 * from the ids held in the host link, so those must be set first. The stored text is returned
 * unchecked, and the caller has to put it through IsUsableLocationId.
 */
#include "workstation/shell/session/location_id.h"

#include <cstdio>
#include <string>

#include "common/ini_file.h"
#include "platform/files/install_path.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

using namespace platform;

constexpr size_t kLocationIdDigits = 16;
constexpr std::string_view kLoginSettings = "Login Settings";

DialogTemplate MakeLocationIdTemplate() {
  return DialogTemplate(
      "LOCATIONID", "Location Id Info", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
      DlgRect{0, 0, 220, 86}, DialogFont{},
      {dlg::LText("Please enter Location ID :", -1, {7, 10, 90, 10}),
       dlg::EditText(kLocationIdEdit, {100, 8, 110, 12}, ES_NUMBER | ES_AUTOHSCROLL),
       dlg::LText("Note: You can get Location ID from your Admin/UCC system.", -1, {7, 28, 206, 10}),
       dlg::DefPushButton("OK", kLocationIdOk, {50, 60, 50, 14}),
       dlg::PushButton("CLOSE", kLocationIdClose, {120, 60, 50, 14})});
}

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Takes a typed id: kept as the 16 digits typed, leading zeros included.
bool TakeTypedId(const std::string& text) {
  // The length check comes before the conversion: 16 digits give at most 9999999999999999, which
  // fits the 64-bit session value, so std::stoll can neither throw nor overflow here. A failed
  // write is only logged, and the id still holds for this session.
  if (!IsUsableLocationId(text)) return false;
  Session().locationId = std::stoll(text);
  if (!WriteStoredLocationId(text)) SessionLog("location id: not written into the user file");
  return true;
}

}  // namespace

// Built on first use and never freed, so the returned reference stays good for the life of the
// process.
const DialogTemplate& LocationIdTemplate() {
  static const DialogTemplate* t = new DialogTemplate(MakeLocationIdTemplate());
  return *t;
}

// The widths are minimums with zero padding: member 123 and trader 7 give "LOCID0123007". Changing
// the format would orphan the ids already stored under the old keys.
std::string LocationIdKey(int32_t memberId, int32_t traderId) {
  char key[40];
  std::snprintf(key, sizeof key, "LOCID%04d%03d", static_cast<int>(memberId), static_cast<int>(traderId));
  return key;
}

bool IsUsableLocationId(std::string_view text) {
  return text.size() == kLocationIdDigits && AllDigits(text) && text != "0";
}

// Restores the zeros that the numeric session value has lost: 42 becomes "0000000000000042", which
// IsUsableLocationId accepts again.
std::string FormatLocationId(int64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "%016lld", static_cast<long long>(id));
  return text;
}

// Empty when there is no user file or no stored value. Both fail the length check of
// IsUsableLocationId, so a caller needs no separate test for them.
std::string ReadStoredLocationId() {
  const std::string path = SessionUserFile();
  if (path.empty()) return {};
  const HostLinkState& link = HostLink();
  // Read with room past 16 characters, so a longer value is seen and refused
  // rather than cut to 16 digits that look usable.
  char value[64] = {};
  ReadIniValue(std::string(kLoginSettings).c_str(), LocationIdKey(link.memberId, link.traderId).c_str(), "", value,
               sizeof value, path.c_str());
  return value;
}

// Writes whatever it is given, so the digits must have been checked before. False covers both a
// missing user file and a failed update.
bool WriteStoredLocationId(std::string_view digits) {
  const std::string path = SessionUserFile();
  if (path.empty()) return false;
  const HostLinkState& link = HostLink();
  return UpdateIniValue(std::string(kLoginSettings).c_str(), LocationIdKey(link.memberId, link.traderId).c_str(),
                        std::string(digits).c_str(), path.c_str()) == 1;
}

intptr_t LocationIdDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The edit control stops typing at 16 characters and ES_NUMBER admits digits only, but a
      // short entry is still possible and is caught by TakeTypedId.
      SendDlgItemMessage(hwnd, kLocationIdEdit, EM_LIMITTEXT, kLocationIdDigits, 0);
      const int64_t current = Session().locationId;
      SetDlgItemText(hwnd, kLocationIdEdit, current == 0 ? std::string("0") : FormatLocationId(current));
      // CLOSE starts disabled and is enabled only after OK has refused an entry, so the user has
      // to try an id once before leaving without one.
      EnableWindow(GetDlgItem(hwnd, kLocationIdClose), false);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      if (id == kLocationIdOk) {
        EnableWindow(GetDlgItem(hwnd, kLocationIdOk), false);
        EnableWindow(GetDlgItem(hwnd, kLocationIdClose), false);
        const std::string text = GetDlgItemText(hwnd, kLocationIdEdit);
        if (!TakeTypedId(text)) {
          MessageBox(hwnd, "Location ID is not valid.", "Warning", MB_OK);
          EnableWindow(GetDlgItem(hwnd, kLocationIdOk), true);
          EnableWindow(GetDlgItem(hwnd, kLocationIdClose), true);
          return 1;
        }
        EndDialog(hwnd, 0);
        return 1;
      }
      // Escape stands for CLOSE once CLOSE may be used.
      if (id == kLocationIdClose || (id == IDCANCEL && IsWindowEnabled(GetDlgItem(hwnd, kLocationIdClose)))) {
        // CLOSE still takes a usable entry: the box then ends with 0 just as OK does, and with 1
        // only when the text is refused.
        const std::string text = GetDlgItemText(hwnd, kLocationIdEdit);
        EndDialog(hwnd, TakeTypedId(text) ? 0 : 1);
        return 1;
      }
      return id == IDCANCEL ? 1 : 0;
    }
    // Reported as handled without ending the box, so the caption's close button cannot get round
    // the disabled CLOSE.
    case WM_CLOSE:
      return 1;
    default:
      return 0;
  }
}

intptr_t RunLocationIdBox(Hwnd owner) {
  SessionState& s = Session();
  // An installed hook replaces the dialog entirely, and its result is passed on as it is, without
  // the reduction to 0 or 1 below.
  if (s.hooks.runLocationIdBox) return s.hooks.runLocationIdBox(owner);
  const intptr_t result = DialogBox(LocationIdTemplate(), owner, LocationIdDlgProc);
  // A box that could not be made leaves the workstation without an id: closed.
  return result == 0 ? 0 : 1;
}
