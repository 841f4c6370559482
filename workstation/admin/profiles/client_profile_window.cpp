/*
 * Runs the client profiling dialog on top of the client store. Button handlers read the edits or
 * the selection, call the store and show the result on the reply line. The list control holds no
 * texts, only a row count, and asks for each cell as it paints, so a handler that changes the
 * number of rows must call Refresh. A file load outlasts its handler: the buttons come back only
 * when the load-errors window has posted its closing message. The default client file is read when
 * the dialog is first set up.
 */
#include "workstation/admin/profiles/client_profile_window.h"

#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/files/atomic_rewrite.h"
#include "platform/files/install_path.h"
#include "platform/files/text_file.h"
#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/client_profile_store.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr int kClientFilterKind = 17;
constexpr int kLoadErrorsListId = 440, kLoadErrorsTotalId = 441, kLoadErrorsCountId = 442, kLoadErrorsOkId = 443;
constexpr int kLoadErrorsWarningsId = 444;
// The client list loaded at start-up and written by Save Def.
constexpr const char* ClientProfileFile = "Profile\\default.ctp";

// Set while the dialog initialises and cleared when it is destroyed; 0 means there is no window.
Hwnd gClientWindow = 0;
// True from the start of a file load until the load-errors window is gone; ShowOrHideClients reads
// it to keep the dialog up.
bool gLoadErrorsOpen = false;

// Disabled together while a save, a load or an apply runs, so that a second one cannot be started
// from the dialog meanwhile.
const int kButtons[] = {kClientAddButton,    kClientChangeButton, kClientRemoveButton, kClientRemoveAllButton,
                        kClientLoadButton,   kClientSaveAsButton, kClientSaveDefButton, kClientApplyButton};
// The order matters: Initialise pairs these ids by position with its table of text limits.
const int kEdits[] = {kClientShortIdEdit, kClientCompleteIdEdit, kClientFirstNameEdit, kClientLastNameEdit};

const DialogTemplate kClientLoadErrorsTemplate{
    "LOADFILEDLG",
    "Clients - Load File Errors",
    WS_POPUP | WS_CAPTION | WS_SYSMENU,
    DlgRect{0, 0, 260, 170},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Erroneous Records List :", -1, {6, 4, 120, 8}),
        dlg::ListBox(kLoadErrorsListId, {6, 14, 248, 110}, WS_VSCROLL | WS_BORDER),
        dlg::LText("Total Records:", -1, {6, 130, 50, 8}),
        dlg::LText("", kLoadErrorsTotalId, {58, 130, 30, 8}),
        dlg::LText("Errors:", -1, {92, 130, 30, 8}),
        dlg::LText("", kLoadErrorsCountId, {124, 130, 30, 8}),
        dlg::LText("Warnings:", -1, {158, 130, 36, 8}),
        dlg::LText("", kLoadErrorsWarningsId, {196, 130, 30, 8}),
        dlg::DefPushButton("&OK", kLoadErrorsOkId, {105, 148, 50, 14}),
    }};
const LoadFileErrorsForm kClientLoadErrorsForm{&kClientLoadErrorsTemplate, kLoadErrorsListId, kLoadErrorsTotalId,
                                               kLoadErrorsCountId, kLoadErrorsWarningsId, 0};

void ClientReply(Hwnd w, std::string_view text) { SetDlgItemText(w, kClientReplyLine, text); }

void EnableButtons(Hwnd w, bool enable) {
  for (int id : kButtons) EnableWindow(GetDlgItem(w, id), enable);
}

void ClearEdits(Hwnd w) {
  for (int id : kEdits) SetDlgItemText(w, id, "");
}

ListView List(Hwnd w) { return ListView(GetDlgItem(w, kClientList)); }

// The selection is dropped first, since after a removal or a load the same index may show another
// client. The new count must reach the control before it paints, as it asks for rows by index up
// to that count.
void Refresh(Hwnd w) {
  const ListView list = List(w);
  list.Select(-1, false);
  list.SetItemCount(int(ClientProfiles().Rows().size()));
  InvalidateRect(list.Handle(), nullptr, true);
}

// 0 means that the outcome names no field and the focus stays where it is.
int FocusId(ClientEditField field) {
  switch (field) {
    case ClientEditField::kShortId: return kClientShortIdEdit;
    case ClientEditField::kCompleteId: return kClientCompleteIdEdit;
    case ClientEditField::kFirstName: return kClientFirstNameEdit;
    case ClientEditField::kLastName: return kClientLastNameEdit;
    default: return 0;
  }
}

// The texts go to the store as typed; trimming and checking are done there.
ClientFields ReadEdits(Hwnd w) {
  return {GetDlgItemText(w, kClientShortIdEdit), GetDlgItemText(w, kClientCompleteIdEdit),
          GetDlgItemText(w, kClientFirstNameEdit), GetDlgItemText(w, kClientLastNameEdit)};
}

// A refusal beeps, says why and puts the focus on the field it names.
bool ShowClientOutcome(Hwnd w, const ClientEditOutcome& outcome) {
  if (!outcome.done) MessageBeep(MB_OK);
  ClientReply(w, outcome.reply);
  // A successful outcome can name a field too: after a change or a removal the focus goes to the
  // short id.
  if (const int id = FocusId(outcome.focus); id != 0) SetFocus(GetDlgItem(w, id));
  return outcome.done;
}

// Clicking a row or moving in the list: the one selected row's texts in the edits.
void ShowSelection(Hwnd w) {
  const std::vector<int> selected = List(w).SelectedItems();
  const auto& rows = ClientProfiles().Rows();
  // With no row or several rows selected there is no single client to show, so the edits are
  // emptied. The size is tested first because selected[0] exists only when it is 1.
  if (selected.size() != 1 || size_t(selected[0]) >= rows.size()) {
    ClearEdits(w);
    return;
  }
  const ShortClientListRow& row = rows[size_t(selected[0])];
  SetDlgItemText(w, kClientShortIdEdit, ClientField(row.ShortId));
  SetDlgItemText(w, kClientCompleteIdEdit, ClientField(row.ClientId));
  SetDlgItemText(w, kClientFirstNameEdit, ClientField(row.Name));
  SetDlgItemText(w, kClientLastNameEdit, ClientField(row.Type));
}

void AddClient(Hwnd w) {
  // A refused client leaves the edits as they are, so the user can correct the text and try again.
  if (!ShowClientOutcome(w, ClientProfiles().Add(ReadEdits(w)))) return;
  ClearEdits(w);
  Refresh(w);
  SetFocus(GetDlgItem(w, kClientList));
}

void Change(Hwnd w) {
  const std::vector<int> selected = List(w).SelectedItems();
  if (!ShowClientOutcome(w, ClientProfiles().Change(selected, ReadEdits(w)))) return;
  // Indexing is sound here because the store accepts a change only for exactly one selected row
  // within the list.
  const ShortClientListRow& row = ClientProfiles().Rows()[size_t(selected[0])];
  // The number of rows is the same after a change, so repainting this one is enough and the
  // selection is kept.
  List(w).RedrawItems(selected[0], selected[0]);
  // Shows the first name as it was stored, that is without the blanks typed around it.
  SetDlgItemText(w, kClientFirstNameEdit, ClientField(row.Name));
}

void RemoveClients(Hwnd w, bool all) {
  // The question is asked only when there is something to remove; for an empty list the store
  // gives its own refusal.
  if (all && !ClientProfiles().Rows().empty() &&
      MessageBox(w, "Confirm ?", "Remove All Clients -- ", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const ClientEditOutcome outcome = all ? ClientProfiles().RemoveAll() : ClientProfiles().Remove(List(w).SelectedItems());
  if (!ShowClientOutcome(w, outcome)) return;
  ClearEdits(w);
  Refresh(w);
}

void Apply(Hwnd w) {
  EnableButtons(w, false);
  ClientReply(w, ClientProfiles().Apply());
  // Called after the store has applied the list, so the receiver finds the new clients in force.
  // The buttons stay disabled until it returns.
  if (Profiles().clientsApplied) Profiles().clientsApplied();
  EnableButtons(w, true);
}

// Written aside and renamed: a save that fails keeps the file that was there.
bool WriteClientFile(const std::filesystem::path& path) {
  return ReplaceFileContents(path, ClientProfiles().SaveText()) == ReplaceOutcome::kReplaced;
}

void SaveClientsAs(Hwnd w) {
  EnableButtons(w, false);
  ClientReply(w, "");
  // The file dialog runs its own message loop, so a close or show/hide message can reach this
  // window meanwhile. The flag makes ShowOrHideClients keep the window up, and it must be cleared
  // on return whether or not a file was chosen.
  ProfileFileDialogOpen() = true;
  const std::optional<std::string> path = ChooseSaveFileByFilter(w, kClientFilterKind);
  ProfileFileDialogOpen() = false;
  // A cancelled dialog writes nothing and leaves the reply line empty.
  if (path && !path->empty()) {
    if (!WriteClientFile(*path)) {
      MessageBox(w, "Failure finding specified file", "Client Profile", MB_OK);
    } else {
      char text[400];
      // A long path is cut to fit the buffer; only the message is shortened, not the file name
      // used.
      std::snprintf(text, sizeof text, "%ld %s %s", long(ClientProfiles().Rows().size()), "Client(s) stored in file: ",
                    path->c_str());
      ClientReply(w, text);
    }
  }
  InvalidateRect(List(w).Handle(), nullptr, true);
  EnableButtons(w, true);
}

// Writes the file that is read at start-up, where clients with a short id come into force at once.
// Changes saved here without Apply therefore take effect at the next start.
void SaveClientsDef(Hwnd w) {
  EnableButtons(w, false);
  const ResolvedPath path = ResolveInstallPath(ClientProfileFile);
  if (!path.ok() || !WriteClientFile(path.path))
    MessageBox(w, "Failure finding specified file", "Client Profile", MB_OK);
  else
    ClientReply(w, "Client profile saved to default.ctp");
  InvalidateRect(List(w).Handle(), nullptr, true);
  EnableButtons(w, true);
}

// Ends a load that read no file: the load-errors window was created beforehand and has to be taken
// down, and the buttons are enabled here because the user never gets to close that window.
void EndLoad(Hwnd w) {
  DestroyWindow(LoadFileErrorsBox());
  gLoadErrorsOpen = false;
  EnableButtons(w, true);
  SetFocus(w);
}

// "L&oad": a chosen client file, its refused lines in the load-errors window.
void LoadClientFile(Hwnd w) {
  EnableButtons(w, false);
  ClientReply(w, "");
  gLoadErrorsOpen = true;
  // Created before the file is chosen and shown only once the lines are read. Closing it posts a
  // message instead of calling back into the dialog, so the buttons are restored later from the
  // message loop.
  CreateLoadFileErrorsBox(w, [w] { PostMessage(w, kClientLoadErrorsClosed, 0, 0); }, kClientLoadErrorsForm);
  ProfileFileDialogOpen() = true;
  const std::optional<std::string> path = ChooseLoadFile(w, kClientFilterKind);
  ProfileFileDialogOpen() = false;
  if (!path || path->empty()) {
    EndLoad(w);
    return;
  }
  const std::optional<std::string> contents = ReadWholeFile(*path);
  if (!contents) {
    MessageBox(w, "Failure finding specified file", "Batch Uplaod", MB_OK);
    EndLoad(w);
    return;
  }
  const HCursor before = SetCursor(LoadCursor(0, IDC_WAIT));
  // The lines taken are added to the list already there; the clients listed before stay.
  const ClientFileLoad load = ClientProfiles().LoadFile(*contents);
  for (const std::string& line : load.lines) AddLoadFileError(line);
  SetLoadFileTotals(load.total, load.errors, load.warnings);
  SetCursor(before);
  // Shown after each file that could be read, even one without refused lines, as it also gives the
  // totals. The buttons are still disabled when this function returns; the kClientLoadErrorsClosed
  // message enables them.
  ShowWindow(LoadFileErrorsBox(), SW_SHOW);
  BringWindowToTop(LoadFileErrorsBox());
  char text[64];
  std::snprintf(text, sizeof text, "%d Client(s) loaded from file", load.loaded);
  ClientReply(w, text);
  Refresh(w);
}

// 1165 and WM_CLOSE: show a hidden window; hide a visible one unless a file
// dialog or the load errors are up.
void ShowOrHideClients(Hwnd w) {
  // Either flag means that another window still depends on this one; an empty text tells the
  // callee that nothing stands in the way of hiding.
  const bool busy = ProfileFileDialogOpen() || gLoadErrorsOpen;
  ShowOrHideProfileEditor(w, busy ? "Load/Save File or Error window open.Cannot close window." : "");
}

// Answers the list's request for the text of one cell. The row is looked up by its place in the
// store's list at that moment, so after a sort a repaint is enough to show the new order.
intptr_t CellText(LParam lParam) {
  auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
  if (!WantsItemText(info->item)) return 1;
  const auto& rows = ClientProfiles().Rows();
  const int at = info->item.iItem;
  // The control's count can differ from the store's until Refresh has run, so an index outside the
  // rows gets no text.
  if (at < 0 || size_t(at) >= rows.size()) return 1;
  const ShortClientListRow& row = rows[size_t(at)];
  // The sub-item numbers follow the columns inserted in Initialise. Dragging a header changes only
  // where a column is shown, not its number.
  switch (info->item.iSubItem) {
    case 0: SetCallbackText(info->item, ClientField(row.ShortId)); break;
    case 1: SetCallbackText(info->item, ClientField(row.ClientId)); break;
    case 2: SetCallbackText(info->item, ClientField(row.Name)); break;
    default: SetCallbackText(info->item, ClientField(row.Type)); break;
  }
  return 1;
}

void Initialise(Hwnd w) {
  gClientWindow = w;
  // The store is filled once a run: the list in force lives from start-up to exit.
  static bool loaded = false;
  if (!loaded) {
    // Set before the load, so a file that is missing or fails to load is not tried again when the
    // window is created anew.
    loaded = true;
    LoadDefaultClientProfile();
  }
  TrimSystemMenu(w);
  RestoreWindowPosition("ClientProfile", w);
  const int limits[] = {int(kShortIdMax), int(kCompleteIdMax), int(kFirstNameMax), int(kLastNameMax)};
  // The limit holds for typing and pasting only; the store still checks the lengths itself.
  for (size_t i = 0; i < 4; ++i) SendDlgItemMessage(w, kEdits[i], EM_LIMITTEXT, WParam(limits[i]), 0);
  const ListView list = List(w);
  const uint32_t extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP;
  list.SetExtendedStyle(extended, extended);
  list.InsertColumn(0, "Short Client", 125);
  list.InsertColumn(1, "Complete Client", 125);
  list.InsertColumn(2, "First Name", 190);
  list.InsertColumn(3, "Last Name", 190);
  // A window created again finds the store already filled, so the count is set here and not only
  // after an edit.
  list.SetItemCount(int(ClientProfiles().Rows().size()));
}

// Returns 1 for messages dealt with here and 0 to leave them to the dialog's default handling.
intptr_t ClientProfileDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialise(w); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kClientAddButton: AddClient(w); return 1;
        case kClientChangeButton: Change(w); return 1;
        case kClientRemoveButton: RemoveClients(w, false); return 1;
        case kClientRemoveAllButton: RemoveClients(w, true); return 1;
        case kClientLoadButton: LoadClientFile(w); return 1;
        case kClientSaveAsButton: SaveClientsAs(w); return 1;
        case kClientSaveDefButton: SaveClientsDef(w); return 1;
        case kClientApplyButton: Apply(w); return 1;
        case kClientReplyLine:
          // Entering the reply line empties it, which clears an old message.
          if (HIWORD(wParam) == EN_SETFOCUS) ClientReply(w, "");
          return 1;
        case IDCANCEL: EscapeProfileWindow(w); return 1;
        default: return 0;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      if (!header || header->idFrom != kClientList) return 0;
      if (header->code == LVN_GETDISPINFO) return CellText(lParam);
      // A click alone would miss moves with the arrow keys, which arrive as LVN_ITEMCHANGED.
      if (header->code == NM_CLICK || header->code == LVN_ITEMCHANGED) ShowSelection(w);
      if (header->code == LVN_COLUMNCLICK) {
        ClientProfiles().Sort(reinterpret_cast<const NmListView*>(lParam)->iSubItem);
        InvalidateRect(List(w).Handle(), nullptr, true);
      }
      return 0;
    }
    case WM_CLOSE: ShowOrHideClients(w); return 1;
    case WM_DESTROY:
      SaveWindowPosition("ClientProfile", w);
      // The handle is cleared only if it is still this window's, so a newer window would keep its
      // own.
      if (gClientWindow == w) gClientWindow = 0;
      return 1;
    default:
      if (message == ipc::AM_SHOW_HIDE) {
        ShowOrHideClients(w);
        return 1;
      }
      // The second half of LoadClientFile: the user has closed the load-errors window, so hiding
      // is allowed again and the buttons come back.
      if (message == kClientLoadErrorsClosed) {
        gLoadErrorsOpen = false;
        EnableButtons(w, true);
        SetFocus(GetDlgItem(w, kClientList));
        return 1;
      }
      return 0;
  }
}

}  // namespace

// LVS_OWNERDATA makes the list ask for its texts through LVN_GETDISPINFO, which CellText answers.
// ES_UPPERCASE turns typed letters into capitals, so a typed "own" meets the store's test for
// "OWN"; texts from a file do not pass through these edits.
const DialogTemplate CLIENTPROFILE{
    "CLIENTPROFILE",
    "Client Profiling",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
    DlgRect{0, 0, 340, 250},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Short Client", -1, {6, 6, 60, 8}),
        dlg::EditText(kClientShortIdEdit, {6, 16, 70, 12}, ES_UPPERCASE | ES_AUTOHSCROLL),
        dlg::LText("Complete Client", -1, {82, 6, 60, 8}),
        dlg::EditText(kClientCompleteIdEdit, {82, 16, 70, 12}, ES_UPPERCASE | ES_AUTOHSCROLL),
        dlg::LText("First Name", -1, {158, 6, 60, 8}),
        dlg::EditText(kClientFirstNameEdit, {158, 16, 86, 12}, ES_UPPERCASE | ES_AUTOHSCROLL),
        dlg::LText("Last Name", -1, {250, 6, 60, 8}),
        dlg::EditText(kClientLastNameEdit, {250, 16, 84, 12}, ES_UPPERCASE | ES_AUTOHSCROLL),
        dlg::ListView(kClientList, {6, 34, 328, 150},
                      LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::DefPushButton("&Add", kClientAddButton, {6, 190, 50, 14}),
        dlg::PushButton("&Change", kClientChangeButton, {62, 190, 50, 14}),
        dlg::PushButton("&Remove", kClientRemoveButton, {118, 190, 50, 14}),
        dlg::PushButton("Re&move All", kClientRemoveAllButton, {174, 190, 50, 14}),
        dlg::PushButton("L&oad", kClientLoadButton, {6, 208, 50, 14}),
        dlg::PushButton("&Save As", kClientSaveAsButton, {62, 208, 50, 14}),
        dlg::PushButton("Save &Def", kClientSaveDefButton, {118, 208, 50, 14}),
        dlg::PushButton("A&pply", kClientApplyButton, {174, 208, 50, 14}),
        dlg::LText("Reply", -1, {6, 230, 24, 8}),
        dlg::EditText(kClientReplyLine, {32, 228, 302, 12}, ES_READONLY | ES_AUTOHSCROLL),
    }};

Hwnd ClientProfilingWindow() { return gClientWindow; }

void LoadDefaultClientProfile() {
  ClientProfileStore& store = ClientProfiles();
  // Set before the allocation, which may already have a failure to report. The box has no owner
  // window, so it does not depend on the dialog being there.
  store.memoryFailure = [](std::string_view text) { MessageBox(0, text, "Error", MB_OK | MB_ICONERROR); };
  if (!store.AllocateStore()) return;
  const ResolvedPath path = ResolveInstallPath(ClientProfileFile);
  // A path that cannot be resolved leaves the list empty as well, with the store ready for clients
  // added by hand.
  if (!path.ok()) return;
  // A missing file leaves the list empty without a word.
  if (const std::optional<std::string> contents = ReadWholeFile(path.path)) ClientProfiles().LoadDefault(*contents);
}

Hwnd CreateClientProfilingWindow(Hwnd mainWindow) {
  // Keeps to one window at a time. IsWindow guards against a handle whose window is already gone;
  // in that case a new dialog is made and Initialise stores its handle.
  if (gClientWindow != 0 && IsWindow(gClientWindow)) return gClientWindow;
  return CreateDialog(CLIENTPROFILE, mainWindow, ClientProfileDlgProc);
}
