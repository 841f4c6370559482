/*
 * Holds the single session state and the small operations other code runs on it: administrator
 * tests, segment flags, halting, toolbar switches and install paths. Some answers combine this
 * state with the log-on state and the host link, which keep the trader id and the segment flags.
 * Halting marks the state first and then posts the close, so code that checks the flag stops
 * before the window goes.
 */
#include "workstation/shell/session/session_state.h"

#include <memory>

#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_main_window.h"
#include "workstation/shell/ui/toolbar.h"

namespace {

constexpr uint32_t kWmClose = 0x0010;

std::unique_ptr<SessionState>& Instance() {
  // The pointer is allocated and never deleted, so the state is not destroyed at program exit and
  // stays usable by code that runs late. Its destructor runs when ResetSession replaces it.
  static auto* instance = new std::unique_ptr<SessionState>(std::make_unique<SessionState>());
  return *instance;
}

}  // namespace

// The session owns both log files; as it cannot be copied, each is closed once.
SessionState::~SessionState() {
  if (kdpLogFile) std::fclose(kdpLogFile);
  if (indexBroadcastLog) std::fclose(indexBroadcastLog);
}

SessionState& Session() { return *Instance(); }

// Destroys the previous state, so a reference taken from Session() before this call must not be
// used after it.
void ResetSession() { Instance() = std::make_unique<SessionState>(); }

void SessionLog(std::string_view line) { HostLinkLog(line); }

bool IsSessionAdministrator() { return protocol::IsAdministrator(HostLink().traderId); }

// The category starts at 0, so until it is set the trader id alone decides this test and the next.
bool IsSessionAdminTerminal() { return Session().userCategory == 0 && IsSessionAdministrator(); }

bool IsSessionCategory0Trader() { return Session().userCategory == 0 && !IsSessionAdministrator(); }

bool SegmentLoggedOn(int index) {
  // Only 0 to 2 are segments; any other index counts as not logged on.
  if (index < 0 || index > 2) return false;
  return Logon().segmentLogonFlags[static_cast<size_t>(index)] != 0;
}

void ClearSegmentLogon(int index) {
  if (index < 0 || index > 2) return;
  Logon().segmentLogonFlags[static_cast<size_t>(index)] = 0;
}

platform::Hwnd SessionMainWindow() {
  SessionState& s = Session();
  return s.mainWindow ? s.mainWindow : HostLink().mainWindow;
}

void HaltWorkstation() {
  SessionState& s = Session();
  s.halted = true;
  s.chainRunning = false;
  HostLinkState& link = HostLink();
  const platform::Hwnd main = s.mainWindow ? s.mainWindow : link.mainWindow;
  // Posted, not sent, so the caller finishes its work before the close is handled. Without a post
  // service only the flags change.
  if (link.services.postMessage) link.services.postMessage(main, kWmClose, 2, 0);
}

void HaltWithMessage(std::string_view text, std::string_view caption, uint32_t type) {
  SessionState& s = Session();
  // One chain ends once: a late answer or time-out after a halt adds no second box.
  if (s.halted) {
    SessionLog("session: already halting; not shown again: " + std::string(text));
    return;
  }
  // Set before the box is shown, so a call arriving while it is open is only logged.
  s.halted = true;
  HostLinkBox(text, caption, type, s.mainWindow);
  HaltWorkstation();
}

void EnableToolbar(int command, bool enable) { WorkstationToolbar().Enable(command, enable); }
void CheckToolbar(int command, bool check) { WorkstationToolbar().Check(command, check); }
void HideToolbar(int command, bool hide) { WorkstationToolbar().Hide(command, hide); }

std::filesystem::path SessionInstallFolder() {
  const std::filesystem::path& folder = Logon().installFolder;
  return folder.empty() ? platform::InstallationFolder() : folder;
}

std::string SessionPath(std::string_view name, bool fromOutside) {
  const platform::ResolvedPath resolved = platform::ResolveInstallPath(
      name, fromOutside ? platform::PathOrigin::kOutside : platform::PathOrigin::kSystem, SessionInstallFolder());
  // A refused name gives an empty string, which callers must check before opening a file; the
  // reason is in the log.
  if (!resolved.ok()) {
    SessionLog("session: path \"" + std::string(name) + "\" refused: " + resolved.error);
    return {};
  }
  return resolved.path.string();
}

std::string SessionUserFile() { return SessionPath(Logon().userFile.empty() ? "PROFILE\\KDP.INI" : Logon().userFile); }
