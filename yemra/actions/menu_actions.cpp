/*
 * Carries out one menu item. DispatchMenuAction clears the failure text and picks a handler by
 * action code; the handlers fetch a file over the current FTP connection, into the newrels folder
 * or for DazFile the install root, and then expand it, load it as a menu, run it as a list or just
 * record it. Names are checked before they are joined to a folder. A handler that gives up returns
 * false, through Fail where it has a text to leave, while the two list handlers return true once
 * their list has been fetched, whatever happens to its files.
 */
#include "yemra/actions/menu_actions.h"

#include "yemra/actions/master_updates.h"
#include "yemra/hosts/download_hosts.h"
#include "yemra/lists/download_lists.h"
#include "yemra/menu/menu_file.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/safe_names.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/transfers/ftp_transfers.h"

namespace fs = std::filesystem;

namespace yemra {
namespace {

bool Fail(const std::string& text) {
  Yemra().failureText = text;
  return false;
}

bool DownloadFailed(const std::string& name) { return Fail("File Download Failed : " + name); }

// Names from the menu become files below the working folder.
bool CheckName(const std::string& name) {
  if (IsPlainFileName(name)) return true;
  RecordFailedFile(name.substr(0, kLocalNameChars));
  return Fail("Invalid File Name : Download Refused");
}

// Fetches the item's file into "newrels" under its local name; on failure
// the name is in FAILBOX and `FailureText` says so.
bool FetchToNewrels(bool withProgress, int type, std::string& remote, const std::string& local, fs::path& fetched) {
  // The path in fetched is assigned only after the name has passed, so callers may use it only on
  // true. CheckName has already recorded a refused name, which is why this return adds nothing.
  if (!CheckName(local)) return false;
  fetched = Yemra().newrelsFolder / local;
  const bool ok = withProgress ? FtpFetchWithProgress(type, remote, fetched, local)
                               : FtpFetchFile(type, remote, fetched, local);
  if (ok) return true;
  RecordFailedFile(local);
  return DownloadFailed(local);
}

bool OneFile(std::string& remote, std::string& local) {
  fs::path fetched;
  if (!FetchToNewrels(true, kBinaryTransfer, remote, local, fetched)) return false;
  // Not placed (refused, corrupt, not written): FAILBOX has it, the old file stays.
  if (!ExpandFile(fetched, Yemra().workingFolder / local, remote)) return DownloadFailed(local);
  // The path recorded is the fetched copy in newrels, not the expanded file in the working folder.
  RecordDownloadedFile(local, fetched);
  return true;
}

bool MainHostList(std::string& remote, std::string& local) {
  fs::path fetched;
  if (!FetchToNewrels(false, kTextTransfer, remote, local, fetched)) return false;
  // Has to run first: it writes the narvfile.dat that the next call reads, leaving out files
  // already present at the listed size.
  WriteChangedFileList(fetched);
  RunDownloadList(Yemra().newrelsFolder / "narvfile.dat");
  return true;
}

// The next menu from a fetched menu file, shown.
bool OpenFetchedSubmenu(const fs::path& fetched) {
  // LoadMenuFile runs only once OpenSubmenu has agreed; on a refusal nothing is loaded or shown
  // and no text is set here.
  if (!OpenSubmenu()) return false;
  LoadMenuFile(fetched);
  ShowCurrentMenu();
  return true;
}

bool Submenu(std::string& remote, std::string& local) {
  fs::path fetched;
  return FetchToNewrels(false, kTextTransfer, remote, local, fetched) && OpenFetchedSubmenu(fetched);
}

bool BdcSubmenu(std::string& remote, const std::string& address) {
  YemraState& s = Yemra();
  SetStatusLine("Connecting to BDC Host At " + address + " ..Please Wait..");
  if (!ConnectBdcHost(address)) return Fail("Connection To BDC Host At " + address + " Failed !!");
  // Here the item's local field holds the host address, so the remote name doubles as the file
  // name in newrels and is the one to check.
  if (!CheckName(remote)) return false;
  const fs::path fetched = s.newrelsFolder / remote;
  if (!FtpFetchFile(kTextTransfer, remote, fetched, remote)) return DownloadFailed(remote);
  if (!OpenFetchedSubmenu(fetched)) return false;
  SetStatusLine("DOUBLECLICK FILES TO DOWNLOAD");
  return true;
}

bool BdcList(std::string& remote, std::string& local) {
  YemraState& s = Yemra();
  SetStatusLine("Downloading BDC Files..Please Wait.");
  if (!CheckName(local)) return false;
  const fs::path fetched = s.newrelsFolder / local;
  if (!FtpFetchFile(kTextTransfer, remote, fetched, local)) return DownloadFailed(remote);
  RunDownloadList(fetched);
  ExpandFile(fetched, s.workingFolder / local, remote);
  return true;
}

bool DazFile(std::string& remote, std::string& local) {
  YemraState& s = Yemra();
  const fs::path folder = s.installRoot / "ZOZORUD";
  // The texts name the folder as the user knows it: the drive's.
  const std::string shown = std::string(1, s.driveLetter) + ":\\ZOZORUD\\";
  SetStatusLine("Downloading DAZ Files To LocalPath : " + shown);
  if (!CreateFolder(folder)) return Fail(shown + " : Path Does Not Exist ! Download Failed");
  if (!CheckName(local)) return false;
  const fs::path target = s.installRoot / local;
  if (!FtpFetchWithProgress(kBinaryTransfer, remote, target, local)) return DownloadFailed(local);
  RecordDownloadedFile(local, target);
  return true;
}

}  // namespace

bool DispatchMenuAction(int code, std::string& remote, std::string& local, int entryIndex) {
  YemraState& s = Yemra();
  // Without this a text left by an earlier item could be taken for this one's; the default case
  // below returns false and leaves the text empty.
  s.failureText.clear();
  SetStatusLine("Downloading Files....Please Wait.");
  switch (code) {
    case 0: return OneFile(remote, local);
    case 1: return MainHostList(remote, local);
    case 2: return Submenu(remote, local);
    case 9: return BdcSubmenu(remote, local);
    case 11: return BdcList(remote, local);
    case 13:
    case 15:
      // Code 13 updates the scrip master and 15 the detail master; the series master has no code
      // here and is reached through mode 19 of a download list.
      return UpdateOrFetchMaster(code == 13 ? masterfiles::MasterKind::kScrip : masterfiles::MasterKind::kDetail,
                                 entryIndex);
    case 14: return DazFile(remote, local);
    case 3: case 4: case 5: case 6: case 7: case 8: case 10:
      if (!s.hooks.settlementAction.Available()) return Fail("Settlement Downloads Not Available");
      return s.hooks.settlementAction(code, remote, local, entryIndex);
    default:
      return false;
  }
}

}  // namespace yemra
