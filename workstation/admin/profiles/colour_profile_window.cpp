/*
 * Runs the colour page: two combo boxes pick a cell of the working table, the sample shows it, and
 * the buttons change, load or store the table. The table, the sample's brush and its text colour
 * are globals, so the code serves one page at a time. A change of window, element or colour ends
 * in ShowSample, which remakes the brush that the control colour messages then hand out. The table
 * is copied in through a hook when the dialog is made and goes back through another hook only
 * after the default file has been written.
 */
#include "workstation/admin/profiles/colour_profile_window.h"

#include <optional>
#include <string>

#include "common/ini_file.h"
#include "platform/files/atomic_rewrite.h"
#include "platform/files/install_path.h"
#include "platform/files/text_file.h"
#include "platform/window/canvas.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr const char* kSampleText = "ACC  1000.25  200";
constexpr const char* kColourFilter = "Colour Files(*.cpr)|*.cpr|";

Hwnd gColourWindow = 0;
ColourTable gColourWorking{};
// Owned here: ShowSample replaces it and WM_DESTROY frees it. Zero means there is none.
HBrush gSampleBrush = 0;
uint32_t gSampleText = 0;

int CurrentWindow(Hwnd w) { return ComboBox(GetDlgItem(w, kColourWindowsList)).CurSel(); }
int CurrentElement(Hwnd w) { return ComboBox(GetDlgItem(w, kColourElementsList)).CurSel(); }

// Works out the pair of colours for the current selections and keeps them for the WM_CTLCOLOR
// messages; nothing is painted here. The old brush is deleted first, since each call makes a new
// one.
void ShowSample(Hwnd w) {
  const auto [background, text] = ColourSample(gColourWorking, CurrentWindow(w), CurrentElement(w));
  if (gSampleBrush) DeleteObject(gSampleBrush);
  gSampleBrush = CreateSolidBrush(background);
  gSampleText = text;
  SetDlgItemText(w, kColourSample, kSampleText);
  // The repaint makes the control ask for its colours again, which is when the new brush and text
  // colour are used.
  InvalidateRect(GetDlgItem(w, kColourSample), nullptr, true);
}

void ChooseWindow(Hwnd w, int window) {
  const std::vector<ColourWindow>& windows = ColourWindows();
  // CurSel gives -1 when nothing is selected; the element list and the sample then stay as they
  // are.
  if (window < 0 || size_t(window) >= windows.size()) return;
  ComboBox elements(GetDlgItem(w, kColourElementsList));
  elements.Reset();
  for (std::string_view e : windows[size_t(window)].elements) elements.AddString(e);
  // A selection set by code sends no CBN_SELCHANGE, so the sample has to be refreshed by a direct
  // call.
  elements.SetCurSel(0);
  ShowSample(w);
}

void SelectColour(Hwnd w) {
  const int window = CurrentWindow(w), element = CurrentElement(w);
  if (window < 0 || element < 0) return;
  ColorRef custom[16];
  // The custom colour slots start white each time; the array is local, so colours put there last
  // only for this dialog.
  for (ColorRef& c : custom) c = 0xFFFFFF;
  ChooseColorInfo info;
  info.hwndOwner = w;
  info.lpCustColors = custom;
  info.Flags = CC_FULLOPEN;
  // Only a confirmed dialog changes the cell. With Trades (place 2) and element 1 the colour goes
  // to gColourWorking[3][1].
  if (ChooseColor(&info))
    gColourWorking[size_t(ColourWindows()[size_t(window)].row)][size_t(element)] = info.rgbResult;
  ShowSample(w);
}


// Loads a chosen file over the working table only; the colours in force are not touched. The path
// has one exit, so the buttons turned off for the file dialog come on again after a cancel or a
// failed read too.
void LoadColours(Hwnd w) {
  EnableProfilePageButtons(w, false, 2);
  const std::optional<std::string> path = ChooseProfilePageFile(w, kColourFilter, "LoadString For Colours Profile Failed");
  if (!path) {
    // The dialog said why.
  } else if (const std::optional<std::string> contents = ReadWholeFile(*path)) {
    ReadColourProfile(*contents, gColourWorking);
    // Refills the elements for the same window, which also puts the selection back on the first
    // element and redraws the sample with the loaded colours.
    ChooseWindow(w, CurrentWindow(w));
  } else {
    MessageBox(w, "File cannot be opened", "", MB_OK);
  }
  EnableProfilePageButtons(w, true, 2);
}

// Written aside and renamed: a failed save keeps the file in force.
bool WriteColourTable(const std::string& path) {
  return ReplaceFileContents(path, ColourProfileText(gColourWorking)) == ReplaceOutcome::kReplaced;
}

// The order matters: the file is written first, and a failure returns before the user's flag or
// the colours in force are touched, so the file and the screen do not part.
void SaveColoursDef(Hwnd w) {
  if (MessageBox(w, "Do you want to save this as Default", "WARNING!!!", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const ResolvedPath path = ResolveInstallPath("Profile\\" + std::string(ColourProfileFile));
  if (!path.ok() || !WriteColourTable(path.path.string())) {
    MessageBox(w, "File cannot be opened", "", MB_OK);
    return;
  }
  if (Profiles().userFile) {
    const std::string user = Profiles().userFile();
    char flag[8] = {};
    ReadIniValue("TNS", "TIME & SALE", "", flag, sizeof flag, user.c_str());
    // Only an exact "Y" is turned to "N"; a missing entry or another value is left as it stands.
    if (std::string_view(flag) == "Y") WriteIniValue("TNS", "TIME & SALE", "N", user.c_str());
  }
  if (ColourProfileSeams().putColoursInForce) ColourProfileSeams().putColoursInForce(gColourWorking);
}

// Writes the working table to a file of the user's choice without putting it in force. An empty
// path means no file was chosen, and nothing more is said.
void SaveColoursAs(Hwnd w) {
  EnableProfilePageButtons(w, false, 2);
  if (MessageBox(w, "Do you want to save this ", "WARNING!!!", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    std::string path;
    ChooseSaveFile(w, 16, path, 3);
    if (!path.empty()) {
      if (!WriteColourTable(path)) {
        MessageBox(w, "File cannot be opened", "", MB_OK);
      } else {
        MessageBox(w, "ColourProfiling saved in file : " + path, "Colour Profiling", MB_OK);
      }
    }
  }
  EnableProfilePageButtons(w, true, 2);
}


// Returns 1 for messages it has dealt with and 0 for the rest, which leaves them to the dialog's
// default handling.
intptr_t ColourProfileDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      gColourWindow = w;
      // The copy is taken afresh for each new dialog, so edits that were not saved as default are
      // dropped. Without the hook the table keeps its earlier contents.
      if (ColourProfileSeams().coloursInForce) gColourWorking = ColourProfileSeams().coloursInForce();
      ComboBox windows(GetDlgItem(w, kColourWindowsList));
      for (const ColourWindow& c : ColourWindows()) windows.AddString(c.name);
      windows.SetCurSel(0);
      ChooseWindow(w, 0);
      TrimSystemMenu(w);
      RestoreWindowPosition("COLOURPROFILE", w);
      SetFocus(GetDlgItem(w, kColourWindowsList));
      // Zero because the focus was set by hand; a nonzero answer would let the dialog manager move
      // it to its own first control.
      return 0;
    }
    case WM_CTLCOLOREDIT:
    // A read-only edit asks for its colours with the static message, an ordinary one with the edit
    // message, so both come here. Other controls get 0 and keep their default colours.
    case WM_CTLCOLORSTATIC:
      if (static_cast<Hwnd>(lParam) == GetDlgItem(w, kColourSample) && gSampleBrush) {
        const Hdc dc = reinterpret_cast<Hdc>(wParam);
        SetTextColor(dc, gSampleText);
        // The brush fills the control and this colour fills the space behind the letters; both
        // come from the same sample, or the text would stand in a box of another colour.
        SetBkColor(dc, ColourSample(gColourWorking, CurrentWindow(w), CurrentElement(w)).first);
        return static_cast<intptr_t>(gSampleBrush);
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kColourWindowsList:
          // The combo box sends other notifications as well; only a changed selection may refill
          // the elements, as that resets the element chosen.
          if (HIWORD(wParam) == CBN_SELCHANGE) ChooseWindow(w, CurrentWindow(w));
          return 1;
        case kColourElementsList:
          if (HIWORD(wParam) == CBN_SELCHANGE) ShowSample(w);
          return 1;
        case kColourSelectButton: SelectColour(w); return 1;
        case kColourLoadButton: LoadColours(w); return 1;
        case kColourSaveDefButton: SaveColoursDef(w); return 1;
        case kColourSaveAsButton: SaveColoursAs(w); return 1;
        case IDCANCEL: EscapeProfileWindow(w); return 1;
        default: return 0;
      }
    case WM_CLOSE: CloseProfilePage(w); return 1;
    case WM_DESTROY:
      SaveWindowPosition("COLOURPROFILE", w);
      if (gSampleBrush) DeleteObject(gSampleBrush);
      // Cleared so that the next page's first ShowSample does not delete the same brush again.
      gSampleBrush = 0;
      if (gColourWindow == w) gColourWindow = 0;
      return 1;
    default: return 0;
  }
}

}  // namespace

// The hooks are made on the first call, so code that sets them during start-up does not depend on
// the order in which files are initialised.
ColourProfileHooks& ColourProfileSeams() {
  static ColourProfileHooks hooks;
  return hooks;
}

const DialogTemplate COLOURPROFILE{
    "COLOURPROFILE",
    "Colour Profiling",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    DlgRect{0, 0, 250, 120},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Windows Available", -1, {6, 6, 110, 8}),
        dlg::ComboBox(kColourWindowsList, {6, 16, 110, 80}),
        dlg::LText("Screen Elements", -1, {130, 6, 110, 8}),
        dlg::ComboBox(kColourElementsList, {130, 16, 114, 80}),
        dlg::PushButton("Select &Colour ", kColourSelectButton, {6, 36, 110, 14}),
        dlg::LText("Sample Window", -1, {130, 36, 110, 8}),
        dlg::EditText(kColourSample, {130, 46, 114, 20}, ES_READONLY),
        dlg::PushButton("&Load", kColourLoadButton, {6, 96, 70, 14}),
        dlg::PushButton("&Save Def", kColourSaveDefButton, {90, 96, 70, 14}),
        dlg::PushButton("S&ave As", kColourSaveAsButton, {174, 96, 70, 14}),
    }};

Hwnd ColourProfilePage() { return gColourWindow; }
const ColourTable& ColourWorkingTable() { return gColourWorking; }

Hwnd OpenColourProfilePage(Hwnd owner) {
  // WM_INITDIALOG stores the handle while CreateDialog runs, so the result is not needed here. An
  // open page is only shown again, with its working table as it was.
  if (gColourWindow == 0 || !IsWindow(gColourWindow)) CreateDialog(COLOURPROFILE, owner, ColourProfileDlgProc);
  ShowProfilePage(gColourWindow);
  return gColourWindow;
}
