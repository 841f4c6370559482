/*
 * Runs the strip of profile buttons and the show/hide toggle that its editors share. A click
 * reaches ProfilesDlgProc, which either messages a child window looked up by template name or
 * opens a page owned by the main window. The strip's handle is set in WM_INITDIALOG and cleared in
 * WM_DESTROY, and the other functions go by it. Hiding the strip also takes down its pages and
 * hides its editors, then destroys the strip itself.
 */
#include "workstation/admin/profiles/profiles_window.h"

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/alerts_profile_window.h"
#include "workstation/admin/profiles/colour_profile_window.h"
#include "workstation/admin/profiles/column_profile_window.h"
#include "workstation/admin/profiles/profiles_state.h"

using namespace platform;

namespace {

Hwnd gProfilesWindow = 0;

// The order button is left out, so EnableProfilesButtons never changes the state that
// WM_INITDIALOG gave it.
const int kPageButtons[] = {kProfilesScripsButton, kProfilesColumnsButton, kProfilesColoursButton,
                            kProfilesAlertsButton, kProfilesClientsButton, kProfilesSettingsButton};

// An unset hook counts as a missing window, so callers need only test for 0.
Hwnd Child(std::string_view name) { return Profiles().childWindow ? Profiles().childWindow(name) : Hwnd{0}; }

void Toolbar(bool checked) {
  if (Profiles().checkToolbarButton) Profiles().checkToolbarButton(kProfilesToolbarButton, checked);
}

// Sends 1165 to an editor made at start-up and shows it.
void OpenEditor(std::string_view name) {
  const Hwnd editor = Child(name);
  if (editor == 0) return;
  // SendMessage returns only after the editor has handled the toggle, so the ShowWindow after it
  // has the last word and leaves the editor visible whichever way the toggle went.
  SendMessage(editor, ipc::AM_SHOW_HIDE, 0, 0);
  ShowWindow(editor, SW_SHOW);
}

void Scrips() {
  const Hwnd scrips = Child("NEWSCRIPPROFILE");
  if (scrips == 0) return;
  SendMessage(scrips, ipc::AM_SHOW_HIDE, 0, 0);
  ShowWindow(scrips, SW_SHOW);
  // The three fields are emptied on each opening, so no text from an earlier use remains in them.
  for (int id : {1828, 1884, 388}) SetDlgItemText(scrips, id, "");
}

// Pages are destroyed, while the named editors are only hidden and can be shown again later. The
// strip goes last: its WM_DESTROY clears gProfilesWindow and has the main window forget the child.
void Hide(Hwnd w) {
  ShowWindow(w, SW_HIDE);
  Toolbar(false);
  if (const Hwnd colours = ColourProfilePage(); colours != 0) DestroyWindow(colours);
  if (const Hwnd columns = ColumnProfilePage(); columns != 0) DestroyWindow(columns);
  if (const Hwnd alerts = AlertsProfilePage(); alerts != 0) DestroyWindow(alerts);
  for (std::string_view name : {"NEWSCRIPPROFILE", "CLIENTPROFILE", "CONFIGURATIONSETTINGS"})
    if (const Hwnd editor = Child(name); editor != 0 && IsWindowVisible(editor)) ShowWindow(editor, SW_HIDE);
  DestroyWindow(w);
}

// Visibility alone decides the direction. PROFILES has no WS_VISIBLE style, so a newly created
// strip is hidden and the first toggle shows it.
void ShowOrHideProfiles(Hwnd w) {
  if (IsWindowVisible(w)) {
    Hide(w);
    return;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  SetFocus(GetDlgItem(w, kProfilesScripsButton));
  Toolbar(true);
}

intptr_t ProfilesDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Stored here and not after CreateDialog, so ProfilesWindow() already works while the dialog
      // is still being created.
      gProfilesWindow = w;
      const Hwnd orderSettings = Child("FASTOECONFIG");
      // With the order settings already on screen, the strip starts with its order button
      // disabled.
      if (orderSettings != 0 && IsWindowVisible(orderSettings)) EnableWindow(GetDlgItem(w, kProfilesOrderButton), false);
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kProfilesScripsButton: Scrips(); return 1;
        case kProfilesClientsButton: OpenEditor("CLIENTPROFILE"); return 1;
        case kProfilesOrderButton:
          if (const Hwnd settings = Child("FASTOECONFIG"); settings != 0) SendMessage(settings, ipc::AM_SHOW_HIDE, 0, 0);
          return 1;
        // The pages get the strip's owner, the main window, as their parent and not the strip
        // itself.
        case kProfilesColumnsButton: OpenColumnProfilePage(GetWindow(w, GW_OWNER)); return 1;
        case kProfilesColoursButton: OpenColourProfilePage(GetWindow(w, GW_OWNER)); return 1;
        case kProfilesAlertsButton: OpenAlertsProfilePage(GetWindow(w, GW_OWNER)); return 1;
        case kProfilesSettingsButton:
          if (Profiles().openConfigurationSettings) Profiles().openConfigurationSettings();
          return 1;
        // Moves the focus on first; the posted WM_CLOSE then finds the strip visible, so
        // ShowOrHideProfiles hides and destroys it.
        case IDCANCEL: EscapeProfileWindow(w); return 1;
        default: return 0;
      }
    case WM_CLOSE: ShowOrHideProfiles(w); return 1;
    case WM_DESTROY:
      // The comparison keeps the destruction of one strip from clearing the handle of another
      // created since.
      if (gProfilesWindow == w) gProfilesWindow = 0;
      if (Profiles().forgetChildWindow) Profiles().forgetChildWindow("PROFILES");
      return 1;
    default:
      if (message == ipc::AM_SHOW_HIDE) {
        ShowOrHideProfiles(w);
        return 1;
      }
      return 0;
  }
}

}  // namespace

// `refusal` matters only when the editor is visible; a hidden one is shown whatever the text says.
// The result is true only when this call has shown the editor, so both a refusal and a successful
// hide give false.
bool ShowOrHideProfileEditor(Hwnd editor, std::string_view refusal) {
  if (!IsWindowVisible(editor)) {
    ShowWindow(editor, SW_SHOW);
    BringWindowToTop(editor);
    EnableProfilesButtons(false);
    return true;
  }
  if (!refusal.empty()) {
    MessageBox(editor, refusal, "Error", MB_OK | MB_ICONSTOP);
    return false;
  }
  ShowWindow(editor, SW_HIDE);
  EnableProfilesButtons(true);
  if (const Hwnd profiles = ProfilesWindow(); profiles != 0 && IsWindowVisible(profiles)) SetFocus(profiles);
  return false;
}

const DialogTemplate PROFILES{
    "PROFILES",
    "",
    WS_POPUP | WS_BORDER | WS_SYSMENU,
    DlgRect{0, 0, 330, 20},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::DefPushButton("&Scrips", kProfilesScripsButton, {3, 3, 44, 14}),
        dlg::PushButton("C&olumns", kProfilesColumnsButton, {49, 3, 44, 14}),
        dlg::PushButton("&Colours", kProfilesColoursButton, {95, 3, 44, 14}),
        dlg::PushButton("&Alerts", kProfilesAlertsButton, {141, 3, 44, 14}),
        dlg::PushButton("C&lients", kProfilesClientsButton, {187, 3, 44, 14}),
        dlg::PushButton("S&ettings", kProfilesSettingsButton, {233, 3, 44, 14}),
        dlg::PushButton("O&rder", kProfilesOrderButton, {279, 3, 46, 14}),
    }};

Hwnd ProfilesWindow() { return gProfilesWindow; }

Hwnd CreateProfilesWindow(Hwnd mainWindow) {
  // IsWindow guards against a handle whose window has gone; a live strip is returned as it is, so
  // there is never a second one.
  if (gProfilesWindow != 0 && IsWindow(gProfilesWindow)) return gProfilesWindow;
  const Hwnd w = CreateDialog(PROFILES, mainWindow, ProfilesDlgProc);
  if (w == 0) MessageBox(mainWindow, " CREATION OF PROFILES DIALOG BOX FAILED", "", MB_OK);
  return w;
}

void EnableProfilesButtons(bool enable) {
  // Pages and editors may call this with no strip on screen; then there is nothing to change.
  if (gProfilesWindow == 0) return;
  for (int id : kPageButtons) EnableWindow(GetDlgItem(gProfilesWindow, id), enable);
}
