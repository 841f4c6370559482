/*
 * Keeps one modeless progress box whose handles live in Logon(). CreateConnectionStatusBox
 * destroys any older box, and the dialog procedure stores the new handles while the box is being
 * created. ShowConnectionStatus then turns a status and attempt number into list lines through
 * AddConnectionStatusLine. Both check the handles first, so a report that arrives without a box is
 * dropped. The same status call destroys the box once the pulled flags say the link is up.
 */
#include "workstation/shell/logon/connection_status_box.h"

#include <cstdio>
#include <string>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/shell/logon/logon_state.h"

using namespace platform;

namespace {

const DialogTemplate CONNECTIONSTATUS{
    "CONNECTIONSTATUS",
    "Please Wait...",
    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION,
    DlgRect{0, 0, 220, 90},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::ListBox(kConnectionStatusList, {7, 7, 206, 76}, LBS_NOSEL),
    }};

// snprintf ends the line within 128 bytes, so an overlong address shortens the text and cannot
// overrun the buffer.
std::string Format(const char* format, const std::string& address, int32_t port) {
  char line[128];
  std::snprintf(line, sizeof line, format, address.c_str(), port);
  return line;
}

std::string Format(const char* format, const std::string& address, int32_t port, int32_t attempt) {
  char line[128];
  std::snprintf(line, sizeof line, format, address.c_str(), port, attempt);
  return line;
}

}  // namespace

const DialogTemplate& ConnectionStatusTemplate() { return CONNECTIONSTATUS; }

int CreateConnectionStatusBox() {
  LogonState& s = Logon();
  // One box per log-on attempt: a box left from an earlier attempt is replaced.
  if (s.connectionStatusBox && IsWindow(s.connectionStatusBox)) DestroyWindow(s.connectionStatusBox);
  s.connectionStatusBox = 0;
  s.connectionStatusList = 0;
  // The returned handle is not needed here, as WM_INITDIALOG has stored it. If creation fails, the
  // zeros set above stay and later status lines are dropped.
  CreateDialog(CONNECTIONSTATUS, s.mainWindow, ConnectionStatusDlgProc);
  return 1;
}

intptr_t ConnectionStatusDlgProc(Hwnd box, uint32_t message, WParam, LParam) {
  LogonState& s = Logon();
  switch (message) {
    case WM_INITDIALOG:
      s.connectionStatusBox = box;
      s.connectionStatusList = GetDlgItem(box, kConnectionStatusList);
      ShowWindow(box, SW_SHOW);
      BringWindowToTop(box);
      SetForegroundWindow(box);
      ListBox(s.connectionStatusList).InsertString(0, "Establishing Connection..");
      return 1;
    case WM_DESTROY:
      // Only the current box may clear the handles; the end of another one must not cut off its
      // successor.
      if (s.connectionStatusBox == box) {
        s.connectionStatusBox = 0;
        s.connectionStatusList = 0;
      }
      return 1;
    default: return 0;
  }
}

void AddConnectionStatusLine(std::string_view text) {
  LogonState& s = Logon();
  if (!s.connectionStatusBox || !IsWindow(s.connectionStatusList)) return;
  ListBox(s.connectionStatusList).InsertString(0, text);
}

void ShowConnectionStatus(int32_t status, int32_t attempt) {
  LogonState& s = Logon();
  if (!s.connectionStatusBox || !IsWindow(s.connectionStatusBox)) return;
  const std::string p1 = Format("Connecting to GAQ %s on Port %d ", s.primaryGatewayAddress, s.primaryGatewayPort);
  const std::string a1 = Format("Connecting to GAQ %s on Port %d ", s.alternateGatewayAddress, s.alternateGatewayPort);
  const std::string pn = Format("Connecting to GAQ %s on Port %d (Attempt %d) ", s.primaryGatewayAddress,
                                s.primaryGatewayPort, attempt);
  const std::string an = Format("Connecting to GAQ %s on Port %d (Attempt %d) ", s.alternateGatewayAddress,
                                s.alternateGatewayPort, attempt);
  constexpr std::string_view kFailed = "Connection Request failed";
  switch (status) {
    case 301: AddConnectionStatusLine("Invalid PortNo"); break;
    case 401: AddConnectionStatusLine("Invalid IP Address"); break;
    case 31:
      // Each line goes in at the top, so the failure is added before the new try. (31, 1) adds one
      // "Connecting" line; (31, 2) adds "Connection Request failed" and above it the same address
      // with "(Attempt 2)".
      if (attempt < 2) {
        AddConnectionStatusLine(p1);
      } else {
        AddConnectionStatusLine(kFailed);
        AddConnectionStatusLine(pn);
      }
      break;
    case 32:
      AddConnectionStatusLine(kFailed);
      AddConnectionStatusLine(attempt < 2 ? a1 : an);
      break;
    default: AddConnectionStatusLine("Trying To Establish Connection To Host"); break;
  }
  // The main window sets its connected flag before it reports (1, 0).
  if (s.hooks.pullFlags) s.hooks.pullFlags(s);
  // Status 1 has first taken the default case and added its line. DestroyWindow then leads to
  // WM_DESTROY, which zeroes both handles.
  if (s.connectedFlag && s.connectionStatusBox) DestroyWindow(s.connectionStatusBox);
}
