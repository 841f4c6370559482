/*
 * Shows the release notes panel and records the wish not to see it again. WM_INITDIALOG fills the
 * text from the notes file, and both the button and Esc end in Continue, which stores the check
 * box and destroys the panel. The handle is held from WM_INITDIALOG to WM_DESTROY.
 */
#include "workstation/admin/profiles/release_notes_window.h"

#include <fstream>

#include "common/ini_file.h"
#include "platform/files/install_path.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/profiles_state.h"

using namespace platform;

namespace {

Hwnd gReleaseNotesWindow = 0;

void Continue(Hwnd w) {
  // Only a checked box writes; an unchecked one leaves the stored value untouched. Without a
  // userFile hook the choice is dropped and the panel still closes.
  if (IsDlgButtonChecked(w, kReleaseNotesNoMore) == BST_CHECKED && Profiles().userFile) {
    const std::string file = Profiles().userFile();
    WriteIniValue("Login Settings", "DNTSHWRELNOTE", "1", file.c_str());
  }
  ShowWindow(w, SW_HIDE);
  DestroyWindow(w);
}

intptr_t ReleaseDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: {
      gReleaseNotesWindow = w;
      const ResolvedPath notes = ResolveInstallPath("\\Sub Systems\\RELNOTE");
      SetDlgItemText(w, kReleaseNotesText, notes.ok() ? ReadReleaseNotes(notes.path) : std::string());
      SetFocus(GetDlgItem(w, kReleaseNotesContinue));
      // Returning 0 tells the dialog manager that the focus has been set here, so it does not move
      // it to its own default control.
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kReleaseNotesContinue: Continue(w); return 1;
        case IDCANCEL:
          // The focus moves on while the panel still exists, since its place in the Z order is
          // what finds the next window. Esc stores the check box just as the button does.
          FocusNextVisibleWindow(w);
          Continue(w);
          return 1;
        default: return 0;
      }
    case WM_DESTROY:
      if (gReleaseNotesWindow == w) gReleaseNotesWindow = 0;
      if (Profiles().forgetChildWindow) Profiles().forgetChildWindow("RELEASE");
      return 1;
    default: return 0;
  }
}

}  // namespace

std::string ReadReleaseNotes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (!in) return text;
  // The buffer is sized to the limit and then cut to what was read. A file of 100 bytes ends the
  // read early with gcount() 100, so the text is 100 long; a longer file stops at 5999. Binary
  // mode keeps the line ends as they are in the file.
  text.resize(kReleaseNotesMax);
  in.read(text.data(), std::streamsize(kReleaseNotesMax));
  text.resize(size_t(in.gcount()));
  return text;
}

const DialogTemplate RELEASE{
    "RELEASE",
    "",
    WS_CHILD | WS_VISIBLE | WS_BORDER,
    DlgRect{20, 20, 300, 190},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::Icon("RELEASE", -1, {6, 6, 20, 20}),
        dlg::Icon("RELEASE", -1, {140, 6, 20, 20}),
        dlg::Icon("RELEASE", -1, {274, 6, 20, 20}),
        dlg::EditText(kReleaseNotesText, {6, 30, 288, 124}, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
        dlg::CheckBox("", kReleaseNotesNoMore, {6, 162, 10, 10}),
        dlg::LText("Do not display this message in future", -1, {18, 163, 160, 8}),
        dlg::DefPushButton("&Continue", kReleaseNotesContinue, {234, 160, 60, 14}),
    }};

Hwnd ReleaseNoteWindow() { return gReleaseNotesWindow; }

// RELEASE has WS_VISIBLE, so the panel appears without a ShowWindow call.
int CreateReleaseNoteWindow(Hwnd mainWindow) {
  const Hwnd w = CreateDialog(RELEASE, mainWindow, ReleaseDlgProc);
  if (w == 0) MessageBox(mainWindow, "Relnote box creation failed", "ERROR", MB_OK);
  return 1;
}
