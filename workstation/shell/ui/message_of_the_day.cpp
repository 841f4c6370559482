/*
 * Reads one message from the profile file and shows it in a modal box. ShowMessageOfTheDay puts
 * the text in the shared UI state, where the dialog procedure picks it up on WM_INITDIALOG, so it
 * has to be stored before the box starts. Every way of closing the box goes through the same
 * WM_COMMAND branch.
 */
#include "workstation/shell/ui/message_of_the_day.h"

#include <fstream>
#include <vector>

#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/ui_paths.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

const DialogTemplate MSGOFTHEDAY{
    "MSGOFTHEDAY", "!! Message !!", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
    DlgRect{0, 0, 240, 130}, DialogFont{},
    {dlg::EditText(kMessageOfTheDayText, DlgRect{7, 7, 226, 94}, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
     dlg::DefPushButton("OK", kMessageOfTheDayOk, DlgRect{95, 108, 50, 14})}};

namespace {

std::filesystem::path MotdFile(const std::filesystem::path& installationFolder) {
  return EntryIgnoringCase(EntryIgnoringCase(installationFolder, "Profile"), "MOTD");
}

void FocusNextVisibleWindow(Hwnd hwnd) {
  // Walks down the window order from the box; if no visible window follows, the focus is left
  // alone.
  for (Hwnd next = GetWindow(hwnd, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
    if (IsWindowVisible(next)) {
      SetFocus(next);
      return;
    }
  }
}

}  // namespace

std::string ReadMessageOfTheDay(int kind) { return ReadMessageOfTheDay(kind, InstallationFolder()); }

std::string ReadMessageOfTheDay(int kind, const std::filesystem::path& installationFolder) {
  std::filesystem::path file = MotdFile(installationFolder);
  // Opened at its end, so that tellg below gives the file's size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  // No value can be longer than the file it stands in, so the whole text fits.
  auto size = static_cast<std::streamoff>(in.tellg());
  // A failed tellg gives -1, which counts as 0. The extra byte holds the closing NUL: a 120-byte
  // file gets 121 characters.
  std::vector<char> text(static_cast<size_t>(std::max<std::streamoff>(size, 0)) + 1);
  // Any kind other than 0 reads the log-on key.
  GetPrivateProfileString("MOTD", kind == 0 ? "OEMessage" : "LOGONMessage", "", text.data(),
                          static_cast<uint32_t>(text.size()), file.string().c_str());
  return text.data();
}

void ShowMessageOfTheDay(int kind) {
  WorkstationUiState& ui = WorkstationUi();
  ui.messageOfTheDay = ReadMessageOfTheDay(kind);
  if (ui.messageOfTheDay.empty()) return;
  DialogBoxParam(MSGOFTHEDAY, HostLink().mainWindow, MessageOfTheDayDlgProc, 0);
  // The modal box has ended by now; the window check guards against a clock box destroyed in the
  // meantime.
  if (kind == 1 && ui.clockBox && IsWindow(ui.clockBox)) BringWindowToTop(ui.clockBox);
}

intptr_t MessageOfTheDayDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      BringWindowToTop(hwnd);
      SetDlgItemText(hwnd, kMessageOfTheDayText, WorkstationUi().messageOfTheDay);
      return 1;
    case WM_CLOSE:
      // Sent on as the OK command, so closing by the caption also moves the focus.
      SendMessage(hwnd, WM_COMMAND, kMessageOfTheDayOk, 0);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kMessageOfTheDayOk || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        // Done before EndDialog, as the walk needs this window's place in the order.
        FocusNextVisibleWindow(hwnd);
        EndDialog(hwnd, kMessageOfTheDayOk);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}
