/*
 * Connects two parts of the custodial work: the authorisation window, with its requests, comment
 * codes and file choosers, and the table behind the single-entry window. Both get callbacks that
 * read the log-on, session and host link state when called. The table itself is made later, when
 * the start-up allocation reaches the hook that WireSingleEntryTable adds. WireCustodial must run
 * once, since a second call would chain that hook again and allocate the table twice.
 */
#include "workstation/shell/program/wire_custodial.h"

#include <string>

#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/message_box.h"
#include "protocol/transaction_codes.h"
#include "workstation/auctions/custodial/custodial_authorisation_window.h"
#include "workstation/auctions/custodial/entry_6a7a_table.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"

namespace {

constexpr int kCustodialFolderMode = 2;
constexpr int kEntryAddKind = 101;
constexpr int kBatchConfirmFilter = 9;

CommentCodes LogonCommentCodes() {
  const SessionState& s = Session();
  CommentCodes codes;
  // Only the rows the log-on filled.
  const size_t rows = std::min(size_t(s.errorCodeCount < 0 ? 0 : s.errorCodeCount), s.errorCodes.size());
  // The bound was clamped at both ends: with 50 rows in the table, a count of -1 copies none, 12
  // copies 12 and 60 copies 50.
  for (size_t i = 0; i < rows; ++i)
    codes.push_back({FieldText(s.errorCodes[i].code), FieldText(s.errorCodes[i].text)});
  return codes;
}

void WireAuthorisation() {
  CustodialServices& v = SixSeven().services;
  v.sendRequest = [](const void* request, int length, int kind, platform::Hwnd owner) {
    return SendHostRequest(request, length, kind, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.memberId = [] { return HostLink().memberId; };
  v.loggedOn = [] { return HostLink().sessionStarted; };
  v.commentCodes = LogonCommentCodes;
  v.toolbarButton = [](bool pressed, bool enabled) {
    CheckToolbarButton(kSixSevenToolbarButton, pressed);
    EnableToolbarButton(kSixSevenToolbarButton, enabled);
  };
  v.toMessageScreen = [](uint32_t number, const void* message, size_t length) {
    if (message) ForwardReplyToMessageScreen(int32_t(number), message, int(length));
  };
  v.workspaceStepDone = [] { HostLink().workspaceLoadAck.Set(); };
  v.chooseSaveFile = [](platform::Hwnd owner, int kind) {
    std::string path;
    // The path is returned as the chooser left it and stays empty when no name was written.
    ChooseSaveFile(owner, kind, path, kCustodialFolderMode);
    return path;
  };
  v.chooseLoadFile = [](platform::Hwnd owner) { return ChooseUserFolderLoadFile(owner, kBatchConfirmFilter); };
  v.log = [](const std::string& line) { HostLinkLog(line); };
  v.destroyed = [] { ForgetChildWindow("SIXSEVEN"); };
  // The handle is read from the SixSeven state after the create call, so creation must have stored
  // it there before it returns.
  SetChildWindowCreator("SIXSEVEN", [](platform::Hwnd mainWindow) {
    Create6A7AAuthorisationWindow(mainWindow);
    return SixSeven().window;
  });
}

void WireSingleEntryTable() {
  AllocateMemoryHooks& allocate = Frame().loading.allocateHooks;
  // The earlier hook is captured before the assignment and runs first; if it fails, the table is
  // not attempted.
  allocate.otherSubsystemStores = [earlier = allocate.otherSubsystemStores.function()](int32_t n) {
    if (earlier && !earlier(n)) return false;
    if (Alloc6A7ATable() != 1) return false;
    // The records are set up only once the table exists, so this must stay below the allocation
    // check.
    Init6A7ARecords(0);
    return true;
  };
  Entry6A7AServices& v = Entry6A7A().services;
  v.sendRequest = [](const void* request, int length, platform::Hwnd owner) {
    // This service has no kind parameter, so each request from the single-entry table goes out
    // under the one fixed kind.
    return SendHostRequest(request, length, kEntryAddKind, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  // One settlement of the day is kept for codes below 500,000 and one for the others.
  v.todaysSettlementNumber = [](int32_t scripCode) {
    const SettlementDay& d = Session().settlement;
    // Code 499,999 gets settlementNumber, and 500,000 already gets the copy.
    return scripCode < 500000 ? d.settlementNumber : d.settlementNumberCopy;
  };
  v.scripGroup = [](int32_t scripCode, std::string& group) {
    const int32_t i = FindScripByCode(scripCode);
    const auto& master = ScripMaster().scripMaster;
    // For a code without a master record the answer is false and the caller's group text is left
    // as it was.
    if (i < 0 || size_t(i) >= master.size()) return false;
    group = FieldText(master[size_t(i)].Group);
    return true;
  };
  v.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  v.beep = [](int times) {
    // The value 0xFFFFFFFF asks for the plain beep; a count of zero or less makes no sound.
    for (int i = 0; i < times; ++i) platform::MessageBeep(0xFFFFFFFF);
  };
  v.workspaceStepDone = [] { HostLink().workspaceLoadAck.Set(); };
}

}  // namespace

std::string ChooseUserFolderLoadFile(platform::Hwnd owner, int filter) {
  // Fixes the dialog to the load command, so callers choose only the filter.
  return ChooseUserFolderFile(owner, kLoadFileCommand, filter);
}

void WireCustodial() {
  WireAuthorisation();
  WireSingleEntryTable();
}
