/*
 * Fetches the list files a server offers into the newrels folder, turns them into tables in the
 * shared launcher state and drives further transfers from those tables. CheckFilesForDownload has
 * to come first: it connects, calls the three list readers and fills the counts, the row texts and
 * the version combo. The version functions then work on the download information, the member
 * functions on the two member lists. Local paths for member files pass through InstallEntryPath,
 * because their names come from outside. The check returns 1 for success, whereas the readers and
 * transfers return 0.
 */
#include "launcher/download_info.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/exchange_clock.h"
#include "common/masterfiles/download_list.h"
#include "common/masterfiles/master_formats.h"
#include "launcher/launcher_dialog.h"
#include "launcher/launcher_link.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_state.h"
#include "launcher/list_reading.h"
#include "launcher/master_downloads.h"
#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace launcher {
namespace {

constexpr const char* kInfoFailedText =
    "'Download information' file download failed. Please download required KDP version manually from YEMRA";
constexpr const char* kInfoReadFailedText =
    "'Download information' file read failed. Please download required KDP version manually from YEMRA";

// A folder column holding a single space counts as no folder, so the entry then lies directly in
// the installation folder.
bool Blank(const std::string& folder) { return folder.empty() || folder == " "; }

// Stands in for the counts when DWNDINFO gives none. With a count of 0 RefreshRowStatus would show
// a ticked row as "Masters Updated"; with 2 it offers files to download.
void SetListedCountsToTwo() {
  LauncherState& s = Launcher();
  s.listedCount[kEquityKind] = 2;
  s.listedCount[kDerivativesKind] = 2;
  s.listedCount[kCurrencyKind] = 2;
}

// Member ids become parts of file names and section names: digits only.
bool IdsUsable() {
  // An empty trader id is let through, since the names of both list files are built from the
  // member id alone.
  const LauncherState& s = Launcher();
  return IsDigits(s.memberId) && (s.traderId.empty() || IsDigits(s.traderId));
}

// An entry with -1 is meant for each trader of the member. Other ids compare as numbers, so trader
// "007" matches 7, and an empty trader id counts as 0.
bool TraderMatches(int32_t traderId) {
  return traderId == -1 || traderId == std::atoi(Launcher().traderId.c_str());
}

}  // namespace

// Joins folder and name, for example "Reports" and "a.csv" to "Reports\a.csv", and resolves the
// result against the installation folder. Callers must test the returned path with empty() before
// they open or send anything.
std::filesystem::path InstallEntryPath(const std::string& folder, const std::string& name) {
  const std::string relative = Blank(folder) ? name : folder + "\\" + name;
  const platform::ResolvedPath path =
      platform::ResolveInstallPath(relative, platform::PathOrigin::kOutside, Launcher().installFolder);
  // The joined text has to resolve, and name and folder must also pass on their own. An empty name
  // is refused because the path would otherwise be the folder itself.
  if (!path.ok() || name.empty() || !masterfiles::IsSafeRelativeName(name) ||
      (!Blank(folder) && !masterfiles::IsSafeRelativeName(folder))) {
    WriteLauncherLog("Refused a file name that leaves the installation: " + relative);
    return {};
  }
  return path.path;
}

// Fails only when there is no connection. Missing lists are logged or shown, yet the result is
// still 1 and ready stays set, so the sequence can carry on with what it has. Callers set running
// around the call.
int CheckFilesForDownload(platform::Hwnd dialog) {
  LauncherState& s = Launcher();
  // 1.
  if (!GetConnectToHost()) {
    const std::string text = "Auto download of masters failed, Please download master files from YEMRA and paste in " +
                             s.installFolder.string() + "\\Master files folder";
    WriteLauncherLog(text);
    platform::MessageBox(dialog, text, "CONNECTION ERROR", platform::MB_OK | platform::MB_ICONERROR);
    platform::SetForegroundWindow(dialog);
    s.ready = false;
    return 0;
  }
  // 2.
  s.ready = true;
  OpenLauncherLog();
  // ReadDownloadInfo sets a count just for the modes it meets. Zeroing first makes a kind that is
  // absent from the new list read 0 instead of the count of an earlier check.
  s.listedCount[kEquityKind] = s.listedCount[kDerivativesKind] = s.listedCount[kCurrencyKind] = 0;
  EnsureFolder(s.newrels);
  const bool idsUsable = IdsUsable();
  if (!idsUsable) WriteLauncherLog("Member or trader id is not digits; the member files are passed over");
  // 3.
  if (idsUsable) {
    if (DownloadByMode(3, "UI_" + s.memberId, "\\UI_" + s.memberId, 0, kInformationKind)) ReadMemberUploadList();
    else WriteLauncherLog("UPLOADINFO_Mem file download failed");
  }
  // 4.
  if (!DownloadByMode(3, "DWNDINFO", "\\DWNDINFO", 0, kInformationKind)) {
    // Unlike a missing member list, this failure is also shown to the user, but the check
    // continues with the substitute counts.
    WriteLauncherLog(kInfoFailedText);
    platform::MessageBox(dialog, kInfoFailedText, "ERROR", platform::MB_OK | platform::MB_ICONERROR);
    SetListedCountsToTwo();
  } else if (ReadDownloadInfo() == 1) {
    WriteLauncherLog(kInfoReadFailedText);
    platform::MessageBox(dialog, kInfoReadFailedText, "ERROR", platform::MB_OK | platform::MB_ICONERROR);
    SetListedCountsToTwo();
  }
  // 5.
  if (idsUsable) {
    if (DownloadByMode(3, "DI_" + s.memberId, "\\DI_" + s.memberId, 0, kInformationKind)) ReadMemberDownloadList();
    else WriteLauncherLog("DWNLDINFO_Mem file download failed");
  }
  // 6.-8.
  ShowLocalMasterDates(dialog);
  // Must follow the reading of the lists, since the row texts show the counts. A row qualifies by
  // the stored choice or by the box as it is ticked now.
  for (const MasterRow& row : kMasterRows)
    if (s.choices.download[row.kind] ||
        platform::IsDlgButtonChecked(dialog, row.downloadBox) == platform::BST_CHECKED)
      RefreshRowStatus(row.kind);
  FillVersionList(dialog);
  s.fetchedCount = 0;
  // 9.
  const std::string member = platform::GetDlgItemText(dialog, kMemberIdEdit);
  const std::string trader = platform::GetDlgItemText(dialog, kTraderIdEdit);
  if (!member.empty() && !trader.empty()) platform::SetFocus(platform::GetDlgItem(dialog, kPasswordEdit));
  else if (member.empty()) platform::SetFocus(platform::GetDlgItem(dialog, kMemberIdEdit));
  else platform::SetFocus(platform::GetDlgItem(dialog, kTraderIdEdit));
  return 1;
}

// The table is emptied before the file is opened, so after a failed read FindCompulsoryVersion
// finds nothing and answers 2.
int ReadDownloadInfo() {
  LauncherState& s = Launcher();
  s.downloadInfo.clear();
  ListReadLimits limits;
  // Bounds the length of each field, so that a remote name stays within the capacity the fuzz
  // input checks for.
  limits.maxFieldLength = kRemoteNameCapacity;
  const auto rows = ReadListFile(s.newrels / "DWNDINFO", limits, "DWNDINFO");
  if (!rows) return 1;
  for (const auto& f : *rows) {
    DownloadInfoEntry e;
    e.remoteName = FieldText(f, 0);
    e.localName = FieldText(f, 1);
    e.text = FieldText(f, 2);
    // Only the first character of a flag column counts; an empty column becomes 0, which matches
    // no flag letter.
    e.flag4 = FieldText(f, 3).empty() ? 0 : FieldText(f, 3)[0];
    e.fileCount = FieldInt(f, 4);
    e.mode = FieldInt(f, 5);
    e.flag = FieldText(f, 6).empty() ? 0 : FieldText(f, 6)[0];
    e.version = FieldInt(f, 7);
    e.baseVersion = FieldInt(f, 8);
    // The mode decides which kind the file count belongs to. Three modes share the equity count
    // and the last line wins: mode 1000 with 3 files followed by mode 6000 with 5 leaves 5. Other
    // modes change no count, but their entries are kept all the same.
    switch (e.mode) {
      case 1000: case 6000: case 7000: s.listedCount[kEquityKind] = e.fileCount; break;
      case 2000: s.listedCount[kDerivativesKind] = e.fileCount; break;
      case 5000: s.listedCount[kCurrencyKind] = e.fileCount; break;
      case 3000: s.listedCount[kBasketKind] = e.fileCount; break;
      case 4000: s.listedCount[kSprKind] = e.fileCount; break;
      default: break;
    }
    s.downloadInfo.push_back(std::move(e));
  }
  return 0;
}

int FindCompulsoryVersion() {
  const LauncherState& s = Launcher();
  for (const DownloadInfoEntry& e : s.downloadInfo)
    if (e.flag == 'C' && e.version > s.currentVersion) return e.version;
  // DownloadVersionFiles treats 2 as nothing to do, so callers can pass this result on without
  // testing it.
  return 2;
}

// Fetches the matching entries in file order and stops at the first failure; files fetched before
// it stay in place. The result is also 0 when no entry matched.
int DownloadVersionFiles(int version) {
  LauncherState& s = Launcher();
  if (version == 1) return 1;
  if (version == s.currentVersion || version == 2) return 2;
  for (size_t i = 0; i < s.downloadInfo.size(); ++i) {
    // The entry is copied and the loop goes by index, so a change to the table during the transfer
    // leaves no dangling reference.
    const DownloadInfoEntry e = s.downloadInfo[i];
    if (e.version != version) continue;
    // With current version 10, an entry based on -1 fits under any flag, one based on 10 needs
    // flag 'C', and one based on 9 is passed over.
    if (!(e.baseVersion == -1 || (e.baseVersion == s.currentVersion && e.flag == 'C'))) continue;
    if (!DownloadByMode(e.mode, e.remoteName, "\\" + e.localName, 0, kVersionKind)) return 1;
    if (IsReleaseNotes(e.localName)) WriteLoginKey("DNTSHWRELNOTE", "0");
  }
  return 0;
}

// Entries with version 0 or below and the current version are left out. Older versions are listed
// too, but only a newer one shows the bitmap.
void FillVersionList(platform::Hwnd dialog) {
  const LauncherState& s = Launcher();
  for (const DownloadInfoEntry& e : s.downloadInfo) {
    if (e.version <= 0 || e.version == s.currentVersion) continue;
    if (e.version > s.currentVersion) platform::ShowWindow(platform::GetDlgItem(dialog, kNewVersionBitmap), platform::SW_SHOW);
    const std::string text = VersionListText(e.version);
    // Several files can belong to one version, and the check can run again, so a text is added
    // only if the search over the whole list, started at -1, returns a negative index.
    if (platform::SendDlgItemMessage(dialog, kVersionList, platform::CB_FINDSTRINGEXACT, static_cast<platform::WParam>(-1),
                                     reinterpret_cast<platform::LParam>(text.c_str())) < 0)
      platform::SendDlgItemMessage(dialog, kVersionList, platform::CB_ADDSTRING, 0,
                                   reinterpret_cast<platform::LParam>(text.c_str()));
  }
}

void ShowLocalMasterDates(platform::Hwnd dialog) {
  const LauncherState& s = Launcher();
  std::string text = "Not Available";
  if (std::optional<masterfiles::MasterTrailerInfo> info = GetYEMRAVerAndRelNo()) text = info->displayText;
  platform::SetDlgItemText(dialog, 1016, text);
  for (const auto& [kind, field] : {std::pair{kDerivativesKind, 1018}, std::pair{kCurrencyKind, 1019}}) {
    std::string date = s.lastDate[kind];
    // The slashes are replaced in a copy; the stored date keeps its form.
    for (char& c : date)
      if (c == '/') c = '-';
    platform::SetDlgItemText(dialog, field, date);
  }
}

int ReadMemberUploadList() {
  LauncherState& s = Launcher();
  s.uploads.clear();
  const auto rows = ReadListFile(s.newrels / ("UI_" + s.memberId), {}, "UI_" + s.memberId);
  if (!rows) {
    WriteLauncherLog("Opening UPLOAD_mem file failed");
    return 1;
  }
  // Braces fill the entry by position, so the eight columns and the member order of
  // MemberUploadEntry have to change together.
  for (const auto& f : *rows)
    s.uploads.push_back({FieldInt(f, 0), FieldText(f, 1), FieldText(f, 2), FieldText(f, 3), FieldInt(f, 4),
                         FieldInt(f, 5), FieldInt(f, 6), FieldInt(f, 7)});
  return 0;
}

int ReadMemberDownloadList() {
  LauncherState& s = Launcher();
  s.memberDownloads.clear();
  const auto rows = ReadListFile(s.newrels / ("DI_" + s.memberId), {}, "DI_" + s.memberId);
  if (!rows) {
    WriteLauncherLog("Opening DWNLDINFO_mem file failed");
    return 1;
  }
  // Filled by position as well, here from six columns.
  for (const auto& f : *rows)
    s.memberDownloads.push_back(
        {FieldInt(f, 0), FieldText(f, 1), FieldText(f, 2), FieldText(f, 3), FieldInt(f, 4), FieldInt(f, 5)});
  return 0;
}

// The widths pad with blanks and do not cut: "TRD", member "123", trader "7", day 5 and month 3
// give "Month03\TRD 123  7_0503.CSV". Kind 3 with year 2024 gives "TRD_2024.CSV"; other kinds take
// the month form.
std::string DatedUploadName(const std::string& localName, int namingKind, const std::string& memberId,
                            const std::string& traderId, int day, int month, int year) {
  char name[1200];
  if (namingKind == 3)
    std::snprintf(name, sizeof name, "%s_%d.CSV", localName.c_str(), year);
  else
    std::snprintf(name, sizeof name, "Month%02d\\%s%4s%3s_%02d%02d.CSV", month, localName.c_str(), memberId.c_str(),
                  traderId.c_str(), day, month);
  return name;
}

// Unusable ids mean nothing to do and give 0. A failed entry sets the result to 1, but the
// remaining ones are still tried.
int UploadMemberFiles() {
  const LauncherState& s = Launcher();
  if (!IdsUsable()) return 0;
  int result = 0;
  // One clock reading serves all names, so a run across midnight does not mix two dates.
  const ExchangeDateTime now = ExchangeNow();
  for (const MemberUploadEntry& e : s.uploads) {
    if (!TraderMatches(e.traderId)) continue;
    const std::string name = e.datedName != 0 ? DatedUploadName(e.localName, e.namingKind, s.memberId, s.traderId,
                                                                now.day, now.month, now.year)
                                              : e.localName;
    const std::filesystem::path local = InstallEntryPath(e.folder, name);
    if (local.empty() || !FtpPutMemberFile(e.mode, local, e.remoteName)) {
      WriteLauncherLog("Uploading member wise file failes");
      result = 1;
    }
  }
  return result;
}

// Fetches an entry when its stamp differs from the one kept in the settings file under its remote
// name. One failure does not stop the others.
int DownloadMemberFiles() {
  const LauncherState& s = Launcher();
  if (!IdsUsable()) return 0;
  char section[64];
  std::snprintf(section, sizeof section, "Download Settings_%4s%3s", s.memberId.c_str(), s.traderId.c_str());
  const std::string settings = UserSettingsFile();
  int result = 0;
  for (const MemberDownloadEntry& e : s.memberDownloads) {
    if (!TraderMatches(e.traderId)) continue;
    // The remote name becomes a key in an INI file, where these characters would end the key, open
    // a section or start a new line.
    if (e.remoteName.empty() || e.remoteName.find_first_of("=[]\r\n") != std::string::npos) {
      WriteLauncherLog("Refused a member file name that cannot be a settings key: " + e.remoteName);
      result = 1;
      continue;
    }
    // A key not yet written reads as 0. Any difference leads to a fetch, whether the listed stamp
    // is higher or lower.
    if (platform::GetPrivateProfileInt(section, e.remoteName.c_str(), 0, settings.c_str()) == e.stamp) continue;
    const std::filesystem::path local = InstallEntryPath(e.folder, e.localName);
    if (local.empty() || !FetchMemberFile(e.mode, e.remoteName, local)) {
      WriteLauncherLog("Downloading member wise file failed");
      result = 1;
      continue;
    }
    // The stamp is stored after the fetch has succeeded, so a failed file is tried again in the
    // next run.
    platform::WritePrivateProfileString(section, e.remoteName.c_str(), std::to_string(e.stamp).c_str(),
                                        settings.c_str());
    if (IsReleaseNotes(e.localName)) WriteLoginKey("DNTSHWRELNOTE", "0");
  }
  return result;
}

}  // namespace launcher
