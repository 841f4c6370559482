/*
 * Runs the column page: the dialog procedure passes each button to a function that edits the
 * working ColumnProfile, shows its reply and rebuilds the Selected list from it. Fill sets up that
 * profile from the hooks, and it has to run before any button is handled, which WM_INITDIALOG sees
 * to. The list boxes are only a view: their row numbers go to the profile as positions, so they
 * must stay in step with it. Edits, loads and Save As stay in the working list or a chosen file;
 * Save Def stores the list and then reads everything again.
 */
#include "workstation/admin/profiles/column_profile_window.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/install_path.h"
#include "platform/files/text_file.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/column_profile.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr const char* kColumnFilter = "Column Files(*.clp)|*.clp|";

Hwnd gColumnWindow = 0;
// Made anew by each Fill and not freed when the page closes. The button handlers use it without a
// check because WM_INITDIALOG has already run Fill.
std::unique_ptr<ColumnProfile> gProfile;

ColumnProfileHooks& ColumnHooks() { return ColumnProfileSeams(); }

void ColumnReply(Hwnd w, std::string_view text) { SetDlgItemText(w, kColumnReplyLine, text); }

// Beeps as often as the outcome says, shows its reply (an empty one clears the line) and returns
// whether the list changed, so that callers rebuild the Selected list only then.
bool ShowColumnOutcome(Hwnd w, const ColumnEditOutcome& outcome) {
  for (int i = 0; i < outcome.beeps; ++i) MessageBeep(MB_OK);
  ColumnReply(w, outcome.reply);
  return outcome.done;
}

// FillColumnProfileList for the touchline: the Selected list from the working list.
void FillColumnProfileList(Hwnd w) {
  ListBox selected(GetDlgItem(w, kColumnSelectedList));
  while (selected.Count() > 0) selected.DeleteString(0);
  // Captions go in by list order, so a row's number is its position in the working list; Remove
  // depends on that.
  for (const std::string& caption : gProfile->SelectedCaptions()) selected.AddString(caption);
}

// As on opening: the masters read again, the active list copied, the lists filled.
void Fill(Hwnd w) {
  // A new profile drops unsaved edits. It needs the captions first, since Take leaves out numbers
  // that have none; without the hook there are no captions and both lists stay empty.
  gProfile = std::make_unique<ColumnProfile>(ColumnHooks().touchlineCaptions ? ColumnHooks().touchlineCaptions()
                                                                              : std::vector<std::string>{});
  const std::vector<uint16_t> active =
      ColumnHooks().activeColumns ? ColumnHooks().activeColumns() : std::vector<uint16_t>{};
  gProfile->Take(active.data(), active.size());
  ComboBox windows(GetDlgItem(w, kColumnWindowList));
  windows.Reset();
  for (const std::string& name : ColumnHooks().windowNames ? ColumnHooks().windowNames() : std::vector<std::string>{})
    windows.AddString(name);
  // A selection set by code sends no CBN_SELCHANGE, so the Fill started by that notification does
  // not start another.
  windows.SetCurSel(0);
  ListBox available(GetDlgItem(w, kColumnAvailableList));
  while (available.Count() > 0) available.DeleteString(0);
  // The rows must follow column number order: AddColumn passes the selected row on as the column
  // number.
  for (const std::string& caption : gProfile->Captions()) available.AddString(caption);
  FillColumnProfileList(w);
}

void AddColumn(Hwnd w) {
  ListBox available(GetDlgItem(w, kColumnAvailableList));
  const ColumnEditOutcome outcome = gProfile->Add(available.CurSel());
  if (ShowColumnOutcome(w, outcome)) FillColumnProfileList(w);
  // Cleared after a refusal too, so pressing Add again without a new choice is answered with the
  // request to select a column.
  available.SetCurSel(-1);
}

void RemoveColumn(Hwnd w) {
  // The row is the position to erase, which also tells apart two rows with the same caption.
  if (ShowColumnOutcome(w, gProfile->Remove(ListBox(GetDlgItem(w, kColumnSelectedList)).CurSel())))
    FillColumnProfileList(w);
}

// Loads a chosen file into the working list only. The buttons are off while the file dialog is up,
// and the single exit turns them on again after a cancel or a failure as well.
void LoadColumns(Hwnd w) {
  ColumnReply(w, "");
  EnableProfilePageButtons(w, false, 1);
  const std::optional<std::string> path = ChooseProfilePageFile(w, kColumnFilter, "LoadString For Column Profile Failed");
  if (!path) {
    // The dialog said why.
  } else if (const std::optional<std::string> bytes = ReadWholeFile(*path)) {
    // When the last value is cut short the ones before it have been taken, so the Selected list is
    // rebuilt after the message in either case.
    if (!gProfile->Load(*bytes)) MessageBox(w, "File read Failed", "Error", MB_OK);
    FillColumnProfileList(w);
  } else {
    MessageBox(w, "Error Creating File", "!Error!", MB_OK | MB_ICONSTOP);
  }
  EnableProfilePageButtons(w, true, 1);
}

// Written aside and renamed: a failed save keeps the file in force.
bool Write(const std::filesystem::path& path) {
  return ReplaceFileContents(path, gProfile->FileBytes()) == ReplaceOutcome::kReplaced;
}

// Refuses an empty list before touching the file. Then the order is file, active list, saved
// widths and refill; a failed write returns before the list in force changes.
void SaveColumnsDef(Hwnd w) {
  if (MessageBox(w, "Do you want to save as default ", "WARNING!!!", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  ColumnReply(w, "");
  if (gProfile->Columns().empty()) {
    MessageBox(w, "Columns not Selected -> check selected columns list", "WARNING", MB_OK);
    SetFocus(w);
    return;
  }
  const ResolvedPath path = ResolveInstallPath("Profile\\" + std::string(ColumnProfileFile));
  if (!path.ok() || !Write(path.path)) {
    MessageBox(w, "Error Creating File", "!Error!", MB_OK | MB_ICONSTOP);
    return;
  }
  // Passes all 125 slots, the unused ones filled with end marks.
  if (ColumnHooks().storeColumns) ColumnHooks().storeColumns(gProfile->Slots());
  // The touchline's saved widths belong to the old columns.
  if (const ResolvedPath widths = ResolveInstallPath("Profile\\Column.rsp"); widths.ok()) {
    std::error_code ignored;
    // The overload with an error code does not throw, and a widths file that is not there is no
    // reason to stop.
    std::filesystem::remove(widths.path, ignored);
  }
  // Shows what is in force now, with the masters read again, instead of trusting the working list.
  Fill(w);
}

// Writes the working list to a chosen file and leaves the active list and the widths alone. Each
// refusal or cancel falls through to the last line, which turns the buttons on again.
void SaveColumnsAs(Hwnd w) {
  EnableProfilePageButtons(w, false, 1);
  if (MessageBox(w, "Do you want to save this ", "WARNING!!!", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    ColumnReply(w, "");
    if (gProfile->Columns().empty()) {
      MessageBox(w, "Columns not Selected -> Check selected columns list", "WARNING", MB_OK);
    } else {
      std::string path;
      ChooseSaveFile(w, 17, path, 3);
      if (!path.empty()) {
        if (!Write(path)) {
          MessageBox(w, "Error Creating File", "!Error!", MB_OK | MB_ICONSTOP);
        } else {
          ColumnReply(w, "ColumnProfiling saved in file : " + path);
        }
      }
    }
  }
  EnableProfilePageButtons(w, true, 1);
}


intptr_t ColumnProfileDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      gColumnWindow = w;
      Fill(w);
      TrimSystemMenu(w);
      RestoreWindowPosition("COLUMNPROFILE", w);
      SetFocus(GetDlgItem(w, kColumnWindowList));
      // Zero keeps the focus just set; a nonzero answer would let the dialog manager choose the
      // control.
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kColumnWindowList:
          // Only the touchline has a column profile: every window shows its lists.
          if (HIWORD(wParam) == CBN_SELCHANGE) Fill(w);
          return 1;
        case kColumnAddButton: AddColumn(w); return 1;
        case kColumnRemoveButton: RemoveColumn(w); return 1;
        case kColumnAddAllButton:
          // AddAll does not refuse, so its outcome is shown but not tested before the list is
          // rebuilt.
          ShowColumnOutcome(w, gProfile->AddAll());
          FillColumnProfileList(w);
          return 1;
        case kColumnLoadButton: LoadColumns(w); return 1;
        case kColumnSaveDefButton: SaveColumnsDef(w); return 1;
        case kColumnSaveAsButton: SaveColumnsAs(w); return 1;
        case IDCANCEL: EscapeProfileWindow(w); return 1;
        default: return 0;
      }
    case WM_CLOSE: CloseProfilePage(w); return 1;
    case WM_DESTROY:
      SaveWindowPosition("COLUMNPROFILE", w);
      // Cleared so that RefreshColumnProfilePage does nothing once the page is gone, though the
      // profile is still there.
      if (gColumnWindow == w) gColumnWindow = 0;
      return 1;
    default: return 0;
  }
}

}  // namespace

// Made on the first call, so the hooks can be set during start-up whatever the order of
// initialisation.
ColumnProfileHooks& ColumnProfileSeams() {
  static ColumnProfileHooks hooks;
  return hooks;
}

const DialogTemplate COLUMNPROFILE{
    "COLUMNPROFILE",
    "Column Profiling",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    DlgRect{0, 0, 280, 210},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Window", -1, {6, 6, 30, 8}),
        dlg::LText("Name", -1, {40, 6, 30, 8}),
        dlg::ComboBox(kColumnWindowList, {74, 4, 120, 80}),
        dlg::LText("Available  Columns", -1, {6, 24, 110, 8}),
        dlg::ListBox(kColumnAvailableList, {6, 34, 110, 130}),
        dlg::LText(" Selected  Columns", -1, {164, 24, 110, 8}),
        dlg::ListBox(kColumnSelectedList, {164, 34, 110, 130}),
        dlg::PushButton("&Add ->", kColumnAddButton, {120, 50, 40, 14}),
        dlg::PushButton("&Remove ->", kColumnRemoveButton, {120, 70, 40, 14}),
        dlg::PushButton("A&dd All", kColumnAddAllButton, {120, 90, 40, 14}),
        dlg::PushButton("&Load", kColumnLoadButton, {6, 170, 60, 14}),
        dlg::PushButton("&Save Def", kColumnSaveDefButton, {110, 170, 60, 14}),
        dlg::PushButton("Sa&ve as", kColumnSaveAsButton, {214, 170, 60, 14}),
        dlg::EditText(kColumnReplyLine, {6, 190, 268, 12}, ES_READONLY),
    }};

Hwnd ColumnProfilePage() { return gColumnWindow; }

// Takes the active list over the working one, so unsaved edits on an open page are lost. The
// captions are not read again as in Fill: an active column beyond those held is left out.
void RefreshColumnProfilePage() {
  if (gColumnWindow == 0 || !gProfile) return;
  const std::vector<uint16_t> active =
      ColumnHooks().activeColumns ? ColumnHooks().activeColumns() : std::vector<uint16_t>{};
  gProfile->Take(active.data(), active.size());
  FillColumnProfileList(gColumnWindow);
}

Hwnd OpenColumnProfilePage(Hwnd owner) {
  // The handle is stored by WM_INITDIALOG during CreateDialog. A page that is already open keeps
  // its working list and is only shown.
  if (gColumnWindow == 0 || !IsWindow(gColumnWindow)) CreateDialog(COLUMNPROFILE, owner, ColumnProfileDlgProc);
  ShowProfilePage(gColumnWindow);
  return gColumnWindow;
}
