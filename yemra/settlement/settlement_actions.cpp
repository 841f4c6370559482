/*
 * Carries out the settlement actions of the menu: a log-in through the password server, then
 * downloads of files, lists and submenus over the FTP session it opens. RunSettlementAction picks
 * a handler by code; the handlers ask for missing values in boxes, check file names, create the
 * target folder and only then fetch. SettlementValues carries state from one action to the next,
 * so the log-in comes first: it supplies the broker number and the member and settlement folders.
 * A handler that moves to the setl folder returns to the member folder after its fetch. False
 * means failure, with its text in failureText, which may be empty when the program is closing.
 */
#include "yemra/settlement/settlement_actions.h"

#include <cstdio>

#include "yemra/settlement/settlement_boxes.h"
#include "yemra/shell/safe_names.h"

namespace fs = std::filesystem;

namespace yemra {
namespace {

constexpr char kFileDownloadFailed[] = "File Download Failed : %s";
constexpr char kFailedToDownloadFile[] = "Failed To Download File : %s ";
constexpr char kInvalidFileName[] = "Invalid File Name : Download Refused";

// Returns false so that a handler can set the text and leave in one statement.
bool Fail(SettlementContext& context, std::string text) {
  context.failureText = std::move(text);
  return false;
}

// `format` must hold exactly one %s. Text beyond 159 characters is cut by snprintf, which shortens
// the message but not the name used elsewhere.
bool FailWithName(SettlementContext& context, const char* format, std::string_view name) {
  char text[160];
  std::snprintf(text, sizeof text, format, std::string(name).c_str());
  return Fail(context, text);
}

// The program is closing: the box it ended answered nothing, so the action
// goes no further.
bool Stopping(const SettlementContext& context) { return context.link.stop && context.link.stop->load(); }

// "Back to the member folder": once more when the first change fails.
void BackToMemberFolder(SettlementContext& context) {
  // The second result is dropped: callers go on with their own outcome either way.
  if (!context.host.changeFolder(context.values.memberFolder)) context.host.changeFolder(context.values.memberFolder);
}

bool ChangeToSetl(SettlementContext& context) { return context.host.changeFolder(kSetlHostFolder); }

// The names an action is about to use: a name that could leave its folder
// (from the host's menu, or built from typed values) fails the action, with
// the text the other menu actions give such a name.
bool NamesSafe(SettlementContext& context, std::string_view remote, std::string_view local) {
  if (IsPlainFileName(remote) && IsPlainFileName(local)) return true;
  // Records the name that was refused: the remote one when the local name passes, otherwise the
  // local one, also when both are bad.
  context.host.recordFailedFile(IsPlainFileName(local) ? remote : local);
  return Fail(context, kInvalidFileName);
}

bool CreateFolderOrFail(SettlementContext& context, const fs::path& folder) {
  // An empty path means no drive has been chosen, and it is refused without calling createFolder.
  if (!folder.empty() && context.host.createFolder(folder)) return true;
  return Fail(context, folder.string() + kPathDoesNotExist);
}

// Actions 4, 5, 7 and 8 put files into the setl folder; before any action 6
// has asked for its drive there is none, so they ask first rather than write
// into the program's current folder.
void EnsureSetlFolder(SettlementContext& context) {
  // The box may be left without a choice; the folder is then still empty, and CreateFolderOrFail
  // turns that into a failure.
  if (context.values.setlFolder.empty()) RunSetlDriveBox(context);
}

std::string PasswordServerFor(SettlementContext& context, std::string_view entryAddress) {
  // With settlementDownload on, the private host takes the place of the address in the menu entry.
  return context.host.settlementDownload() ? context.host.privateHost() : std::string(entryAddress);
}

// Action 3: SETTLBOX, the password check, the settlement FTP log-in and the
// settlement menu.
bool LogIn(std::string& remote, const std::string& address, SettlementContext& context) {
  SettlementHost& host = context.host;
  SettlementValues& values = context.values;
  // From here on the main host counts as left; cancelling SETTLBOX sets the flag again.
  host.setMainHostConnected(false);
  host.status("");
  // Set before the box opens, because its Change Password button already connects to this server.
  values.passwordServer = PasswordServerFor(context, address);
  RunSettlBox(context);
  if (Stopping(context)) return Fail(context, "");
  if (!CreateFolderOrFail(context, values.settlementFolder)) return false;
  // A cancelled box is no failure: the action ends with true and no server is contacted.
  if (!values.loginConfirmed) return true;

  host.status("Connecting To Password Server...Please Wait..");
  // Broker number "123" gives the login "mbr123", and the member folder is that name below
  // kMemberHostFolders.
  values.memberLogin = MemberLogin(values.brokerNumber);
  values.memberFolder = MemberFolder(values.brokerNumber);
  SettlementLink& link = context.link;
  link.mainWindow = host.owner;
  // The callback refers to the context whose link stores it, so the context must not move or end
  // while the link is in use.
  link.expiredPassword = [&context](SettlementLink&) { RunExpiredPasswordBox(context); };
  const bool prepared = PrepareSettlementRequest(link, values.memberLogin, values.settlementPassword);
  // The typed password is of no more use once it is scrambled into the request.
  WipeSecretText(values.settlementPassword);
  if (!prepared) return Fail(context, kSettlementConnectionFailed);
  if (!ConnectPasswordServer(link, values.passwordServer)) return Fail(context, link.failureText);

  host.status("Verifying Settlement Password.. Please Wait.");
  const std::optional<int32_t> status = SendSettlementLogin(link);
  // Closed before the result is looked at, so that each of the outcomes below leaves the
  // connection closed.
  ClosePasswordServer(link);
  // No value means the exchange gave no status. Each exit from here on has to wipe the link's
  // secrets first.
  if (!status || Stopping(context)) {
    WipeSettlementSecrets(link);
    return Fail(context, link.failureText);
  }
  // Only this status counts as a wrong password here; other values go on to the FTP log-in.
  if (*status == protocol::kSettlementCheckFailed) {
    WipeSettlementSecrets(link);
    host.status(kPasswordVerificationFailed);
    return Fail(context, kPasswordVerificationFailed);
  }

  host.status("Connecting to Settlement Host ...Please Wait.");
  std::string ftpFailure;
  const bool connected = host.connectSettlementFtp(address, values.memberLogin, link.settlementFtpPassword, ftpFailure);
  // The FTP password has done its work: it is not kept for the rest of the run.
  WipeSettlementSecrets(link);
  if (!connected) return Fail(context, ftpFailure);

  host.status(kDownloadingFiles);
  // The remote name is given twice because it also names the local file: the entry's second field
  // holds the host address in this action.
  if (!NamesSafe(context, remote, remote)) return false;
  const fs::path menuFile = values.settlementFolder / remote;
  // The || skips the fetch when the folder change fails, so the menu is never fetched from another
  // folder.
  if (!ChangeToSetl(context) || !host.fetch(platform::FtpMode::kText, remote, menuFile, remote)) {
    BackToMemberFolder(context);
    return FailWithName(context, kFailedToDownloadFile, remote);
  }
  std::string menuFailure;
  const bool opened = host.openSubmenu(menuFile, menuFailure);
  // Done before `opened` is tested, so success and failure both leave the session in the member
  // folder.
  BackToMemberFolder(context);
  if (!opened) return Fail(context, menuFailure);
  // Makes the next action 6 ask for its drive again, even if a folder is left from an earlier
  // log-in.
  values.setlDriveRequest = true;
  host.status(kDoubleClickToDownload);
  return true;
}

// Action 4: the settlement-number file.
bool SettlementNumberFile(std::string& remote, std::string& local, SettlementContext& context) {
  SettlementValues& values = context.values;
  context.host.status(kDownloadingFiles);
  // Asked only while the group is empty; later uses of the action take the values entered before.
  if (values.settlementGroup.empty()) RunSeBox(context);
  EnsureSetlFolder(context);
  if (Stopping(context)) return Fail(context, "");
  // Number "2024001", group "N" and broker "123" give "2024001N.123", which is added to both
  // names. The strings are the caller's own, so it sees the longer names afterwards.
  const std::string suffix = values.settlementNumber + values.settlementGroup + "." + values.brokerNumber;
  remote += suffix;
  local += suffix;
  // The names are checked after the suffix is added, so that the typed parts are covered as well.
  if (!NamesSafe(context, remote, local) || !CreateFolderOrFail(context, values.setlFolder)) return false;
  const fs::path path = values.setlFolder / local;
  if (!context.host.fetchWithProgress(platform::FtpMode::kText, remote, path, local)) {
    return FailWithName(context, kFileDownloadFailed, local);
  }
  context.host.recordDownloadedFile(local, path);
  // The file is downloaded to the setl folder and expanded under the same name into the settlement
  // folder.
  context.host.expandFile(path, values.settlementFolder / local);
  context.host.status(kDoubleClickToDownload);
  return true;
}

// Actions 5 and 10: a list from "/usr1/setl" whose files lie in a folder below
// it.
bool SettlementList(const std::string& listFolder, const fs::path& destination, std::string& remote,
                    const std::string& local, SettlementContext& context) {
  if (!NamesSafe(context, remote, local) || !CreateFolderOrFail(context, destination)) return false;
  // The list itself goes to the settlement folder, while the files it names go to `destination`.
  const fs::path path = context.values.settlementFolder / local;
  if (!ChangeToSetl(context) || !context.host.fetch(platform::FtpMode::kText, remote, path, local)) {
    BackToMemberFolder(context);
    return FailWithName(context, kFileDownloadFailed, local);
  }
  // A list folder that cannot be entered does not end the action: the list is then run from the
  // member folder.
  if (!context.host.changeFolder(listFolder)) {
    BackToMemberFolder(context);
  }
  context.host.runSettlementList(path, destination);
  BackToMemberFolder(context);
  return true;
}

// Action 6: the settlement submenu into the setl folder.
bool SetlSubmenu(std::string& remote, const std::string& local, SettlementContext& context) {
  SettlementValues& values = context.values;
  context.host.status(kDownloadingFiles);
  // Asks after each new log-in and whenever no folder is known; otherwise the earlier choice is
  // used again.
  if (values.setlDriveRequest || values.setlFolder.empty()) RunSetlDriveBox(context);
  if (Stopping(context)) return Fail(context, "");
  if (!CreateFolderOrFail(context, values.setlFolder)) return false;
  if (!NamesSafe(context, remote, local)) return false;
  const fs::path path = values.setlFolder / local;
  if (!ChangeToSetl(context) || !context.host.fetch(platform::FtpMode::kText, remote, path, local)) {
    BackToMemberFolder(context);
    return FailWithName(context, kFileDownloadFailed, local);
  }
  std::string menuFailure;
  const bool opened = context.host.openSubmenu(path, menuFailure);
  BackToMemberFolder(context);
  if (!opened) return Fail(context, menuFailure);
  // Cleared only once the submenu is open, so a failed attempt asks for the drive again.
  values.setlDriveRequest = false;
  return true;
}

// Action 7: the dated group file, from the current (member) folder.
bool DatedGroupFile(std::string& remote, std::string& local, SettlementContext& context) {
  SettlementValues& values = context.values;
  context.host.status(kDownloadingFiles);
  // One missing value is enough to open the box, since the file names need all of the date.
  if (values.group.empty() || values.month.empty() || values.day.empty()) RunGrpBox(context);
  EnsureSetlFolder(context);
  if (Stopping(context)) return Fail(context, "");
  // Changes both names in place, so the check and the fetch below work on the finished names.
  DatedGroupNames(remote, local, values);
  if (!NamesSafe(context, remote, local) || !CreateFolderOrFail(context, values.setlFolder)) return false;
  const fs::path path = values.setlFolder / local;
  if (!context.host.fetchWithProgress(platform::FtpMode::kText, remote, path, local)) {
    context.host.recordFailedFile(local);
    return FailWithName(context, kFileDownloadFailed, local);
  }
  context.host.recordDownloadedFile(local, path);
  context.host.expandFile(path, values.settlementFolder / local);
  context.host.status(kDoubleClickToDownload);
  return true;
}

// Action 8: the member list; its files come from the member folder.
bool MemberList(std::string& remote, const std::string& local, SettlementContext& context) {
  SettlementValues& values = context.values;
  context.host.status(kDownloadingFiles);
  EnsureSetlFolder(context);
  if (Stopping(context)) return Fail(context, "");
  if (!NamesSafe(context, remote, local) || !CreateFolderOrFail(context, values.setlFolder)) return false;
  const fs::path path = values.setlFolder / local;
  // The folder did not change, so there is nothing to go back from.
  if (!ChangeToSetl(context)) return FailWithName(context, kFileDownloadFailed, local);
  if (!context.host.fetch(platform::FtpMode::kText, remote, path, local)) {
    BackToMemberFolder(context);
    return FailWithName(context, kFileDownloadFailed, local);
  }
  // Must come before runMemberList, because the files named in the list are fetched from the
  // member folder.
  BackToMemberFolder(context);
  context.host.runMemberList(path, values.setlFolder, values.brokerNumber);
  return true;
}

}  // namespace

// True for 3 to 8 and for 10, but not for 9. It has to agree with the cases in
// RunSettlementAction.
bool IsSettlementAction(int code) { return (code >= 3 && code <= 8) || code == 10; }

std::string MemberLogin(std::string_view brokerNumber) { return "mbr" + std::string(brokerNumber); }

std::string MemberFolder(std::string_view brokerNumber) {
  return std::string(kMemberHostFolders) + MemberLogin(brokerNumber);
}

void DatedGroupNames(std::string& remote, std::string& local, const SettlementValues& values) {
  // Tested before anything is added to `remote`, as the comparison needs the bare "VA". With day
  // "05", month "03", group "A" and broker "123", "VA" becomes "VA0503.123" and "GR" becomes
  // "GR0503A.123". The local name gets no group in either case.
  const bool valuation = remote == "VA";
  remote += values.day + values.month;
  if (!valuation) remote += values.group;
  remote += "." + values.brokerNumber;
  local += values.day + values.month + "." + values.brokerNumber;
}

bool RunSettlementAction(int code, std::string& remote, std::string& local, SettlementContext& context) {
  // Cleared first, so that a text from an earlier action is not taken for this one's.
  context.failureText.clear();
  switch (code) {
    case 3:
      return LogIn(remote, local, context);
    case 4:
      return SettlementNumberFile(remote, local, context);
    case 5:
      context.host.status(kDownloadingFiles);
      // Must run before the call below, which passes setlFolder as the destination. Action 10
      // writes to the settlement folder and needs no such question.
      EnsureSetlFolder(context);
      if (Stopping(context)) return Fail(context, "");
      return SettlementList(kOthdataHostFolder, context.values.setlFolder, remote, local, context);
    case 6:
      return SetlSubmenu(remote, local, context);
    case 7:
      return DatedGroupFile(remote, local, context);
    case 8:
      return MemberList(remote, local, context);
    case 10:
      context.host.status("Downloading Settlement Files....Please Wait.");
      return SettlementList(kSetlrelsHostFolder, context.values.settlementFolder, remote, local, context);
    default:
      return Fail(context, "");
  }
}

// LogIn wipes these secrets on its own way through; this covers what is left, such as a password
// confirmed in SETTLBOX when the program stopped before the request was prepared.
void WipeSettlementContext(SettlementContext& context) {
  WipeSecretText(context.values.settlementPassword);
  WipeSettlementSecrets(context.link);
  ClosePasswordServer(context.link);
}

}  // namespace yemra
