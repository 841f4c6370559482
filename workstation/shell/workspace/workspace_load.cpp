// LoadWorkspace: the saved windows reopened after log-on, those that open at
// once on the main thread, those that download through the restore thread.
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/private_messages.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/diagnostics.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/logon_reply.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/workspace/workspace.h"

namespace {

using platform::Hwnd;

constexpr size_t kWorkspaceFileMax = 64 * 1024;  // a hand-edited file larger than this is read only so far
// Stays in the caption until FinishWorkspaceRestore has the caption written anew.
constexpr const char* kLoadingSuffix = " Please wait...Loading Workspace";

// Held by pointer so that ResetWorkspace can replace the whole state, atomics included, which
// could not be assigned. A reference obtained before a reset must not be used after it.
std::unique_ptr<WorkspaceState>& Instance() {
  static std::unique_ptr<WorkspaceState> state = std::make_unique<WorkspaceState>();
  return state;
}

// Kept outside WorkspaceState, so the mutex is not destroyed when the state is replaced.
std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

void Log(const std::string& line) {
  platform::Diagnostic("workspace: %s", line.c_str());
  std::lock_guard lock(LogLock());
  Workspace().log.push_back(line);
}

const WorkspaceOption& Option(size_t index) { return Workspace().tables.options[index]; }
// Only 'Y' restores a choice. 'N', 'U' and the default '0' leave the control as its window made
// it.
bool Restores(size_t index) { return Option(index).state == 'Y'; }

// Sent, so a window owned by the main thread is reached on it from the restore thread too.
void Tick(Hwnd window, int box) {
  if (window != 0) platform::SendDlgItemMessage(window, box, platform::BM_SETCHECK, platform::BST_CHECKED, 0);
}
// The number comes from the file and may be no valid row, so it is mapped first: 7 selects row 0.
void Select(Hwnd window, int combo, int32_t number) {
  if (window != 0)
    platform::SendDlgItemMessage(window, combo, platform::CB_SETCURSEL,
                                 static_cast<platform::WParam>(WorkspaceClientTypeIndex(number)), 0);
}
void Enable(Hwnd window, int id, bool enabled) {
  if (window != 0) platform::EnableWindow(platform::GetDlgItem(window, id), enabled);
}
void PutText(Hwnd window, int id, const std::string& text) {
  if (window != 0) platform::SetDlgItemText(window, id, text);
}

// Sent, not posted: it returns once the main window has handled the command, which is why callers
// can look for the opened window on the next line. From the restore thread it blocks until the
// main thread handles messages.
platform::LResult Command(int command, platform::LParam lParam = 0) {
  return platform::SendMessage(Frame().mainWindow, platform::WM_COMMAND, static_cast<platform::WParam>(command),
                               lParam);
}

// Runs after 1419 has been handled. If the window was not made, `w` is 0 and the helpers do
// nothing.
void RestoreBatchLoad() {
  const Hwnd w = WorkspaceWindow("BATLOAD");
  if (Restores(kOptBatOEInstID)) {
    Tick(w, 316);
    Select(w, 215, Option(kOptBatOEInstID).number);
  }
  if (Restores(kOptBatOEMktOrd)) Tick(w, 2528);
}

void RestoreOddLotGrab() {
  const Hwnd w = WorkspaceWindow("DLGODDGRAB");
  if (Restores(kOptOLClient)) {
    Tick(w, 9115);
    PutText(w, 1053, Option(kOptOLClient).text);
  }
  if (Restores(kOptOLInstID)) {
    Tick(w, 317);
    const int row = WorkspaceClientTypeIndex(Option(kOptOLInstID).number);
    Select(w, 239, row);
    // The own-client row fixes the client: the field is locked and filled with the own-client
    // text. This must follow the kept client above, since it replaces the text put there.
    if (row == kOwnClientTypeRow) {
      Enable(w, 1053, false);
      PutText(w, 1053, std::string(kOwnClientType));
    }
  }
}

// A kept client of one segment: into the segment's kept fields, and into the
// client field (looked up) only while that segment is on show, so a segment
// never shows another's client.
void RestoreKeptClient(Hwnd entry, int segment, size_t clientOption, int clientBox, size_t typeOption,
                       int typeBox) {
  OrderEntryFieldsState& fields = OrderEntryFields();
  SavedClientFields& kept = fields.savedClients[size_t(segment)];
  // At most one of the four segments matches, so at most one of the calls in RestoreOrderEntry
  // changes the visible client fields.
  const bool onShow = fields.lastSegmentIndex == segment;
  if (Restores(clientOption)) {
    Tick(entry, clientBox);
    kept.shortClient = Option(clientOption).text.substr(0, kOrderClientTextMax);
    if (onShow) {
      PutText(entry, kOrderEntryClientIdCombo, kept.shortClient);
      // The lookup comes between writing the short client and reading the id line, as the id
      // belongs to the client just entered. For a segment not on show only the short client is
      // kept and its id is left alone.
      LookupOrderEntryClient(entry, 0);
      kept.clientId = platform::GetDlgItemText(entry, kOrderEntryClientIdLine).substr(0, kOrderClientTextMax);
    }
  }
  if (Restores(typeOption)) {
    Tick(entry, typeBox);
    // Stored already mapped to a valid row, so a 7 in the file is kept as 0.
    kept.clientTypeRow = WorkspaceClientTypeIndex(Option(typeOption).number);
    if (onShow) {
      Select(entry, kOrderEntryClientTypeCombo, kept.clientTypeRow);
      if (kept.clientTypeRow == kOwnClientTypeRow) Enable(entry, kOrderEntryClientIdCombo, false);
    }
  }
}

void RestoreOrderEntry() {
  const Hwnd entry = WorkspaceWindow("ORDERENTRY");
  // Leaving here also protects the shared saved-client fields, which RestoreKeptClient would fill
  // even without a window.
  if (entry == 0) return;
  if (Restores(kOptOE5L)) Tick(entry, 1747);
  if (Restores(kOptOERevQty)) {
    Tick(entry, 1999);
    // The field that goes with the box is enabled here, because setting a check by message does
    // not send the click that would do it.
    Enable(entry, 1598, true);
  }
  RestoreKeptClient(entry, kSegmentEquity, kOptOEClient, kOrderEntryKeepEquityClientBox, kOptOEInstID,
                    kOrderEntryKeepEquityClientTypeBox);
  RestoreKeptClient(entry, kSegmentCurrency, kOptCURROEClient, kOrderEntryKeepCurrencyClientBox, kOptCURROEInstID,
                    kOrderEntryKeepCurrencyClientTypeBox);
  RestoreKeptClient(entry, kSegmentDebt, kOptDEBTOEClient, kOrderEntryKeepDebtClientBox, kOptDEBTOEInstID,
                    kOrderEntryKeepDebtClientTypeBox);
  RestoreKeptClient(entry, kSegmentDerivative, kOptFOOEClient, kOrderEntryKeepDerivativeClientBox, kOptFOOEInstID,
                    kOrderEntryKeepDerivativeClientTypeBox);
}

// Sends both commands whatever the boxes' states, since the load leaves the number 0 for an
// unticked one. Timer 1 and format 2 send 8093 and 9030; two zeros send 8094 twice.
void RestoreTimeAndSale() {
  const Hwnd w = WorkspaceWindow("TNSALES");
  if (w == 0) return;
  for (uint32_t command : TimeAndSaleRestoreCommands(Option(kOptTnSTimer).number, Option(kOptTnSTmFmt).number))
    platform::SendMessage(w, platform::WM_SYSCOMMAND, command, 0);
}

// These commands go to the profiles window itself, not to the main window. When it does not exist
// the entry is passed over.
void SendToProfiles(int command) {
  if (const Hwnd profiles = WorkspaceWindow("PROFILES"); profiles != 0)
    platform::SendMessage(profiles, platform::WM_COMMAND, static_cast<platform::WParam>(command), 0);
}

// For windows that already exist: it shows and raises them but creates none.
void ShowDirectly(std::string_view templateName) {
  if (const Hwnd w = WorkspaceWindow(templateName); w != 0) {
    platform::ShowWindow(w, platform::SW_SHOW);
    platform::BringWindowToTop(w);
  }
}

// Reopens one window on the main thread. Where an entry has options, its command is sent first,
// because the options are set on the window that the command opens.
void ReopenEntry(size_t entry) {
  switch (entry) {
    case kWsTouchline: {
      Command(Logon().fastOrderMode ? 9111 : 1405);
      // The flag is set to the opposite of what is wanted because 8058 then toggles it: 'Y' sets
      // false and the toggle turns the grid on, any other state sets true and ends with it off.
      Workspace().hooks.setTouchlineGridFlag(Option(kOptTLGrid).state != 'Y');
      if (const Hwnd touchline = WorkspaceWindow("TOUCHLINE"); touchline != 0)
        platform::SendMessage(touchline, platform::WM_SYSCOMMAND, 8058, 0);
      return;
    }
    case kWsReturnedOrders: Command(1408); return;
    case kWsExecutedOrders: Command(1409); return;
    case kWsStopLoss: Command(1416); return;
    case kWsReturnedStopLoss: Command(1417); return;
    case kWsBatchLoad:
      Command(1419);
      RestoreBatchLoad();
      return;
    case kWsOddLotGrab:
      Command(1436);
      RestoreOddLotGrab();
      return;
    case kWsClientRegistration: Command(1739); return;
    case kWsOrderEntry:
      // The fast order window is opened by its own command and gets none of the kept order-entry
      // choices.
      if (Logon().fastOrderMode) {
        Command(1404);
      } else {
        Command(1406);
        RestoreOrderEntry();
      }
      return;
    case kWsPendingOrders:
      Command(1407);
      if (IsSessionCategory0Trader()) {
        const Hwnd w = WorkspaceWindow("PENDINGORDERS");
        if (Restores(kOptTLSel)) Tick(w, 2684);
        if (Restores(kOptPOL2M)) {
          // The box is enabled together with its tick, so that the user can clear it again.
          Enable(w, 8082, true);
          Tick(w, 8082);
        }
      }
      return;
    case kWsMarketPositions: Command(1423); return;
    case kWsClientPositions: Command(1424); return;
    case kWsProfiles: Command(1427); return;
    case kWsScripProfile:
      // Visibility is tested before ShowDirectly, which would make the window visible and the test
      // meaningless.
      if (const Hwnd w = WorkspaceWindow("NEWSCRIPPROFILE"); w != 0 && platform::IsWindowVisible(w))
        Workspace().hooks.openScripProfileMoneyness();
      ShowDirectly("NEWSCRIPPROFILE");
      return;
    case kWsColumnProfile: SendToProfiles(1577); return;
    case kWsColourProfile: SendToProfiles(1575); return;
    case kWsClientProfile: ShowDirectly("CLIENTPROFILE"); return;
    case kWsAlertsProfile: SendToProfiles(1576); return;
    case kWsOrderEntrySettings:
      if (const Hwnd w = WorkspaceWindow("FASTOECONFIG"); w != 0) platform::SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
      return;
    case kWsTimeAndSale:
      Command(8085);
      RestoreTimeAndSale();
      return;
    case kWsAdminDeliveries: Command(2221); return;
    case kWsClearingEntry: Command(2222); return;
    case kWsClearingView: Command(2223); return;
    case kWsOptionChain: Command(7225); return;
    default: return;  // the baskets and the password change are not reopened
  }
}

// How the thread reopens one entry: the command for the main window, its lParam, and whether to
// wait for the acknowledgement before going on.
struct ThreadStep {
  size_t entry;
  int command;
  platform::LParam lParam;
  bool wait;
};

// The order of rows has no effect, since the thread walks the entries and looks each one up. The
// last two do not wait, so they are never reported as silent.
constexpr ThreadStep kThreadSteps[] = {
    {kWsOpenInterest, 2963, 1, true}, {kWsNews, 1420, 0, true},        {kWsIndexDetails, 1421, 0, true},
    {kWsBrokerQuery, 1425, 0, true},  {kWsScripHelp, 1428, 0, true},   {kWsTradeLimit, 1439, 0, true},
    {kWs6A7AView, 1438, 0, true},     {kWsTrades, 1418, 0, true},      {kWsCollateral, 1444, 0, true},
    {kWsOptionCalculator, 119, 0, false}, {kWsGroupLimits, 9131, 0, false},
};

// Null for an entry without a row; the thread then goes on to the next without sending anything.
const ThreadStep* ThreadStepOf(size_t entry) {
  for (const ThreadStep& step : kThreadSteps)
    if (step.entry == entry) return &step;
  return nullptr;
}

Hwnd ThreadWindow(std::string_view templateName);

// The frame's table of child windows belongs to the main thread: the restore
// thread finds the window through the window system instead.
void ApplyThreadOptions(size_t entry) {
  // Called between the command and the wait, so it relies on the window existing as soon as the
  // command returns. If it does not, the tick is dropped.
  if (entry == kWsScripHelp && Restores(kOptSrpHlp5L)) Tick(ThreadWindow("SCRIPHELP"), 1892);
  if (entry == kWs6A7AView && Restores(kOpt6A7ABlkD)) Tick(ThreadWindow("ENTRY6A7A"), 2745);
}

bool IsDialogNamed(Hwnd window, std::string_view name) {
  // IsWindow comes first because the main thread may destroy a window while the restore thread is
  // enumerating.
  return platform::IsWindow(window) && platform::DialogTemplateName(window) == name;
}

struct WindowSearch {
  std::string_view name;
  Hwnd found = 0;
};

// Returning true continues the enumeration and false ends it at the first match. lParam points to
// the caller's local WindowSearch, which lives long enough because the enumeration finishes before
// the caller goes on.
bool MatchDialog(Hwnd window, platform::LParam lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  if (!IsDialogNamed(window, search->name)) return true;
  search->found = window;
  return false;
}

// A window of a template name among the main window's descendants, then the top-level dialogs.
Hwnd ThreadWindow(std::string_view templateName) {
  WindowSearch search{templateName};
  platform::EnumChildWindows(Frame().mainWindow, MatchDialog, reinterpret_cast<platform::LParam>(&search));
  if (search.found == 0) platform::EnumWindows(MatchDialog, reinterpret_cast<platform::LParam>(&search));
  return search.found;
}

void AppendLoadingSuffix(Hwnd main) {
  // Room for 150 characters and the terminator; a longer caption is cut before the suffix is
  // added.
  char title[151] = {};
  platform::GetWindowText(main, title, sizeof title);
  platform::SetWindowText(main, std::string(title) + kLoadingSuffix);
}

}  // namespace

WorkspaceState& Workspace() { return *Instance(); }

void ResetWorkspace() {
  // The restore thread works on a reference to the current state, so it is stopped before that
  // state is replaced.
  StopWorkspaceRestore();
  Instance() = std::make_unique<WorkspaceState>();
}

Hwnd WorkspaceWindow(std::string_view templateName) {
  // The table may still hold the handle of a window since destroyed, hence the IsWindow test
  // before the search falls back to top-level dialogs.
  if (const Hwnd child = ChildWindow(templateName); child != 0 && platform::IsWindow(child)) return child;
  WindowSearch search{templateName};
  platform::EnumWindows(MatchDialog, reinterpret_cast<platform::LParam>(&search));
  return search.found;
}

// The end is exclusive. Entries before `first` stay closed even when marked '1', and a `first` at
// or past the end opens nothing.
void ReopenWorkspaceWindows(size_t first) {
  const WorkspaceTables& t = Workspace().tables;
  for (size_t entry = first; entry < kWorkspaceMainThreadLast; ++entry)
    if (t.windows[entry].shown == '1') ReopenEntry(entry);
}

// Opens one window at a time: clear the acknowledgement, send the command, set the options, wait.
// A silent window costs at most the timeout and a log line. The caller must have cleared
// stopRestore and filled the tables before the thread starts.
void WorkspaceRestoreThread(size_t first) {
  WorkspaceState& ws = Workspace();
  WorkspaceLoadAck& ack = HostLink().workspaceLoadAck;
  const platform::Duration timeout =
      platform::ConfiguredWait("WORKSPACE_WINDOW", std::chrono::milliseconds(60'000));
  for (size_t entry = first; entry < kWorkspaceWindowCount && !ws.stopRestore.load(); ++entry) {
    if (ws.tables.windows[entry].shown != '1') continue;
    // Tested anew for each window, since the requests of those already opened may have changed it.
    // Breaking out still reaches the end message below, so the main window is not left in its
    // loading state.
    if (HostLink().lastRequestSlot.load() < 0) {
      Log("no free request slot: the remaining windows are not reopened");
      break;
    }
    const ThreadStep* step = ThreadStepOf(entry);
    if (step == nullptr) continue;
    // Must precede the command: a window can acknowledge while its command is still being handled,
    // and clearing afterwards would lose that and wait the full time. It also drops an answer left
    // over from an earlier window that timed out.
    ack.Clear();
    Command(step->command, step->lParam);
    ApplyThreadOptions(entry);
    if (!step->wait) continue;
    // The wait also fails when a stop wakes it. The second test keeps that from being logged as a
    // window that did not answer.
    if (!ack.WaitSet(timeout, ws.stopRestore) && !ws.stopRestore.load()) {
      // A name from the file, "[COLLADDITION]", is logged as COLLADDITION; a default name has no
      // brackets and passes unchanged.
      std::string name = ws.tables.windows[entry].name;  // as the file's line had it, "[NAME]"
      if (!name.empty() && name.front() == '[') name.erase(0, 1);
      if (!name.empty() && name.back() == ']') name.pop_back();
      Log(name + " did not acknowledge in " +
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count()) +
          " ms: going on without it");
    }
  }
  // Cleared before the post, so the main thread finds it false when it handles the end. After a
  // stop nothing is posted, as the session that would receive it is ending.
  ws.restoreRunning.store(false);
  if (!ws.stopRestore.load())
    platform::PostMessage(Frame().mainWindow, ipc::kMainWorkspaceRestoreEnded, 0, 0);
}

// Undoes the loading state that LoadWorkspace set up. It also runs when there was no file or no
// thread, because those paths post the same message.
void FinishWorkspaceRestore() {
  const Hwnd main = Frame().mainWindow;
  UpdateMarketStatusCaption();
  if (main != 0)
    platform::EnableMenuItem(platform::GetSystemMenu(main, false), kSaveWorkspaceCommand,
                             platform::MF_BYCOMMAND | platform::MF_ENABLED);
  MainToolbarEnable(kSaveWorkspaceButton, true);
  MainToolbarCheck(kSaveWorkspaceButton, false);
}

// Runs on the main thread: reads the file into the tables, reopens the immediate windows before
// returning, then hands the rest to the thread. Each way out leads to the end message, unless a
// stop comes first; without it the save button disabled here would stay so.
void LoadWorkspace() {
  WorkspaceState& ws = Workspace();
  WorkspaceTables& t = ws.tables;
  const Hwnd main = Frame().mainWindow;
  const HostLinkState& link = HostLink();
  // An earlier restore reads the same tables, so it is stopped before they are overwritten.
  StopWorkspaceRestore();
  const std::filesystem::path path = WorkspaceFilePath(Frame().installFolder, link.memberId, link.traderId);
  std::error_code ec;
  // A failure is ignored: without the folder the open below fails too and counts as having no
  // saved workspace.
  std::filesystem::create_directories(path.parent_path(), ec);
  MainToolbarEnable(kSaveWorkspaceButton, false);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // Posted, so the finish runs from the message loop after this function has returned.
    platform::PostMessage(main, ipc::kMainWorkspaceRestoreEnded, 0, 0);
    return;
  }
  std::string text(kWorkspaceFileMax, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends in eof and fail bits, which is normal; gcount gives the
  // length really read. Only bad() means a read error, and the load then goes on with what was
  // read.
  text.resize(static_cast<size_t>(file.gcount()));
  if (file.bad())
    platform::MessageBox(main, "Cannot Open Profiled Workspace", "Profile Load Warning", platform::MB_ICONWARNING);
  file.close();
  ReadWorkspaceWindows(text, t);
  // Has to follow ReadWorkspaceWindows, whose result it tests. Other users need the options only
  // for the scrip help, whose "5L" box is restored for them too.
  if (IsSessionCategory0Trader() || t.windows[kWsScripHelp].shown == '1') ReadWorkspaceOptions(text, t);
  AppendLoadingSuffix(main);
  ReopenWorkspaceWindows(WorkspaceFirstEntry(Session().userCategory));
  // StopWorkspaceRestore leaves the flag set, and the new thread would end at once if it were not
  // cleared.
  ws.stopRestore.store(false);
  // Set before the start: a thread with nothing to open may finish immediately, and setting it
  // afterwards would overwrite the thread's own false.
  ws.restoreRunning.store(true);
  ws.restoreThread = platform::Thread::Start("WorkspaceLoad", [] { WorkspaceRestoreThread(kWorkspaceThreadFirst); });
  if (!ws.restoreThread.IsStarted()) {
    // No thread will clear the flag or post the end, so both are done here.
    ws.restoreRunning.store(false);
    platform::MessageBox(main, "Thread Creation Failure.\n\nCannot Load the profiled Windows.", "Thread Error",
                         platform::MB_OK);
    platform::PostMessage(main, ipc::kMainWorkspaceRestoreEnded, 0, 0);
  }
}

void StopWorkspaceRestore() {
  WorkspaceState& ws = *Instance();
  if (!ws.restoreThread.IsStarted()) return;
  // The flag goes first, so that the thread finds it set when Wake ends its wait.
  ws.stopRestore.store(true);
  HostLink().workspaceLoadAck.Wake();
  if (!ws.restoreThread.Join(platform::ConfiguredWait("WORKSPACE_STOP", std::chrono::milliseconds(2'000))))
    platform::Diagnostic("workspace: the restore thread did not stop in time; left to end with the program");
  // An empty handle makes IsStarted false, so a second stop returns early and the next load can
  // assign a new thread.
  ws.restoreThread = platform::Thread{};
}
