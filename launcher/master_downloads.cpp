/*
 * Decides which master kinds are due and fetches them. RunMasterKind picks a kind's server file
 * and hands it to DownloadByMode, which places a single file or fetches a list. FilterDownloadList
 * cuts such a list down to narvfile.dat, and GetNarvFiles works through that, calling
 * DownloadByMode again for mode 13. Whole files land in newrels first and CopyExpandFile puts them
 * in place. The steps share Launcher(): the tick boxes, the file count, the menus and the last
 * dates. An incremental update needs a menu loaded by DisplayMenu beforehand, as its date file is
 * named there.
 */
#include "launcher/master_downloads.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/masterfiles/download_list.h"
#include "common/masterfiles/incremental_update.h"
#include "common/upper_text.h"
#include "launcher/download_info.h"
#include "launcher/launcher_dialog.h"
#include "launcher/launcher_link.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_state.h"
#include "launcher/launcher_text.h"
#include "launcher/list_reading.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// "\name" or "name" below a folder of the installation; empty when unsafe.
fs::path Below(std::string_view folder, std::string local) {
  while (!local.empty() && (local.front() == '\\' || local.front() == '/')) local.erase(0, 1);
  return InstallEntryPath(std::string(folder), local);
}

// Maps a server list's local name into newrels, "\EQMAS.DAT" to newrels/EQMAS.DAT. Leading slashes
// must go first, because joining a path that starts at the root would discard the newrels part. An
// empty result means refused, and callers must test for it.
fs::path InNewrels(std::string local) {
  while (!local.empty() && (local.front() == '\\' || local.front() == '/')) local.erase(0, 1);
  if (!masterfiles::IsSafeRelativeName(local)) {
    WriteLauncherLog("Refused a file name that leaves the installation: " + local);
    return {};
  }
  // Where the system does not treat a backslash as a separator, "a\b" would otherwise be one file
  // name instead of a folder and a file.
  for (char& c : local)
    if (c == '\\') c = '/';
  return Launcher().newrels / local;
}

// Whether a file can be made at `file` (a probe that leaves nothing behind).
bool CanCreate(const fs::path& file) {
  std::error_code ec;
  const bool existed = fs::exists(file, ec);
  {
    // Append mode creates a missing file but leaves the content of an existing one alone. The
    // inner block closes the probe before the file is removed.
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe) return false;
  }
  if (!existed) fs::remove(file, ec);
  return true;
}

// Raises the run's total before the status call, so the status is shown with this file already
// counted.
void CountOne(int kind) {
  ++Launcher().fetchedCount;
  ShowDownloadStatus(1, kind);
}

// The update's transfers and texts, the launcher's way.
class LauncherTransfer final : public masterfiles::MasterTransfer {
 public:
  bool FetchText(const std::string& remote, const fs::path& local) override {
    return FtpGetToFile(1, remote, local) == 1;
  }
  bool FetchBinary(const std::string& remote, const fs::path& local) override {
    return FtpGetToFile(0, remote, local) == 1;
  }
};

class LogReporter final : public masterfiles::UpdateReporter {
 public:
  void Report(const masterfiles::UpdateMessage& message) override { WriteLauncherLog(message.text); }
};

// Runs an incremental update of one master under "Master files", with newrels as its work folder,
// and returns 1 or 0. entryIndex picks an entry of the newest menu; when it is out of range,
// dateFileLocal stays empty.
int RunUpdate(masterfiles::MasterKind kind, const char* masterName, int entryIndex, const std::string& remote) {
  LauncherState& s = Launcher();
  masterfiles::IncrementalUpdateRequest request;
  request.kind = kind;
  request.flavour = masterfiles::UpdateFlavour::kLauncher;
  request.master = InstallPath(std::string(".\\Master files\\") + masterName);
  request.workFolder = s.newrels;
  request.dateFileRemote = UpperText(remote);
  // The date file is named by the entry of the menu loaded last; with no menu
  // there is no name and the update fails.
  if (!s.menus.empty() && entryIndex >= 0 && static_cast<size_t>(entryIndex) < s.menus.back().size())
    request.dateFileLocal = InstallPath(s.menus.back()[static_cast<size_t>(entryIndex)].localPath);
  LauncherTransfer transfer;
  LogReporter reporter;
  const masterfiles::UpdateResult result = masterfiles::RunIncrementalUpdate(request, transfer, reporter);
  return result.ok() ? 1 : 0;
}

// A full master fetched whole into newrels and put into "Master files".
bool FullMaster(const char* remote, const char* local, int kind) {
  const fs::path fetched = Launcher().newrels / local;
  if (!FtpGetToFile(0, remote, fetched)) return false;
  CountOne(kind);
  return CopyExpandFile(fetched, InstallPath(std::string(".\\Master files\\") + local), remote);
}

}  // namespace

// Modes other than 0 and 1 ask for no transfer and count as success. The "member_" prefix keeps
// the temporary file apart from master files of the same name in newrels. If it cannot be placed,
// the temporary file stays there.
bool FetchMemberFile(int mode, const std::string& remote, const fs::path& destination) {
  if (mode != 0 && mode != 1) return true;
  const fs::path fetched = Launcher().newrels / ("member_" + destination.filename().string());
  if (!FtpGetToFile(mode, remote, fetched)) return false;
  // A member's own files arrive as they were sent; a program among them is verified.
  const bool placed = CopyExpandFile(fetched, destination, remote, false);
  std::error_code ec;
  if (placed) fs::remove(fetched, ec);
  return placed;
}

// Returns 1 when the whole step succeeded and 0 otherwise, also for an unknown mode. Mode 0
// fetches and places one file, 1 works through a list, 2 loads a menu, 3 leaves a text file in
// newrels, and 13 and 15 update the scrip and detail masters without using local.
int DownloadByMode(int mode, const std::string& remote, const std::string& local, int entryIndex, int kind) {
  LauncherState& s = Launcher();
  switch (mode) {
    case 0: {
      const fs::path fetched = InNewrels(local);
      if (fetched.empty() || !FtpReadToFile(0, remote, fetched)) return 0;
      ShowDownloadStatus(1, kind);
      bool placed = CopyExpandFile(fetched, Below("Master files", local), UpperText(remote));
      // The copy stands before "&& placed", so the Profile copy is tried even when the one in
      // "Master files" failed; both must succeed.
      if (kind == kSprKind) placed = CopyExpandFile(fetched, Below("Profile", local), UpperText(remote)) && placed;
      return placed ? 1 : 0;
    }
    case 1: {
      const fs::path list = InNewrels(local);
      if (list.empty() || !FtpGetToFile(1, remote, list)) return 0;
      // For these two kinds the list file itself counts as a fetched file; for the others only the
      // files it names do.
      if (kind == kDerivativesKind || kind == kCurrencyKind) CountOne(kind);
      FilterDownloadList(list);
      // A listed file the host lacks is skipped; one fetched and not placed
      // fails the kind, so its date stays and the next run fetches it again.
      return GetNarvFiles(s.newrels / "narvfile.dat", kind) ? 1 : 0;
    }
    case 2: {
      const fs::path file = InNewrels(local);
      if (file.empty() || !FtpGetToFile(1, remote, file)) return 0;
      ShowDownloadStatus(1, kind);
      DisplayMenu(file);
      return 1;
    }
    case 3: {
      const fs::path file = InNewrels(local);
      if (file.empty() || !FtpGetToFile(1, remote, file)) return 0;
      ShowDownloadStatus(1, kind);
      return 1;
    }
    case 13:
    case 15: {
      const bool scrip = mode == 13;
      // A ticked equity clear box skips the incremental update and goes straight to the full
      // master. Unticked, the full master is the fallback when the update fails.
      if (!s.choices.clear[kEquityKind] &&
          (scrip ? DownloadIncrScripMaster(entryIndex, remote) : DownloadIncrDetailMaster(entryIndex, remote)))
        return 1;
      const bool ok = scrip ? FullMaster("SCRIPMAS", "SCRIP.MAS", kEquityKind)
                            : FullMaster("SCRMAS2", "SCRIPDET.MAS", kEquityKind);
      return ok ? 1 : 0;
    }
    default:
      return 0;
  }
}

// One file is counted, but the status is refreshed for three kinds, because equity, detail and DP
// share one listed count.
int DownloadIncrScripMaster(int entryIndex, const std::string& remote) {
  if (!RunUpdate(masterfiles::MasterKind::kScrip, "scrip.mas", entryIndex, remote)) return 0;
  ++Launcher().fetchedCount;
  for (int kind : {kEquityKind, kEquityDetailKind, kDpFileKind}) ShowDownloadStatus(1, kind);
  return 1;
}

int DownloadIncrDetailMaster(int entryIndex, const std::string& remote) {
  if (!RunUpdate(masterfiles::MasterKind::kDetail, "scripdet.mas", entryIndex, remote)) return 0;
  CountOne(kEquityKind);
  return 1;
}

int DownloadIncrSeriesMaster(int entryIndex, const std::string& remote) {
  if (!RunUpdate(masterfiles::MasterKind::kSeries, "Series_D.mas", entryIndex, remote)) return 0;
  CountOne(kDerivativesKind);
  return 1;
}

// Writes to narvfile.dat the lines whose file is missing from "Master files" or differs in size;
// the content is not compared. The output stream closes on return, so GetNarvFiles can then read
// the finished file.
void FilterDownloadList(const fs::path& list) {
  LauncherState& s = Launcher();
  std::ifstream in(list, std::ios::binary);
  std::ofstream out(s.newrels / "narvfile.dat", std::ios::binary | std::ios::trunc);
  if (!in || !out) return;
  std::stringstream text;
  text << in.rdbuf();
  const masterfiles::DownloadListParse parse = masterfiles::ParseDownloadList(text.str());
  for (const std::string& problem : parse.problems) WriteLauncherLog(list.filename().string() + ": " + problem);
  for (const masterfiles::DownloadListLine& line : parse.lines) {
    const fs::path local = Below("Master files", line.local);
    std::error_code ec;
    // On an error file_size gives the largest unsigned value, which becomes -1 after the cast and
    // could match a listed size of -1; the last test of ec rules that out.
    const bool current = !local.empty() && fs::is_regular_file(local, ec) &&
                         static_cast<int64_t>(fs::file_size(local, ec)) == line.size && !ec;
    if (current) continue;
    // The folder code goes with the line: in the shorter list a carried
    // code would come from another line.
    std::string raw = line.rawLine;
    // A line of four fields with folder code 2 gains "|2" as its fifth; a line that already has
    // five is written unchanged.
    if (SplitFields(raw).size() < 5) raw += "|" + std::to_string(line.folderCode);
    out << raw << '\n';
    if (!out) return;
  }
}

// Fetches and places each line of the shortened list. A file that cannot be placed makes the
// result false but the remaining lines still run, whereas a failed master update or an uncreatable
// temporary file ends the list at once.
bool GetNarvFiles(const fs::path& list, int kind) {
  LauncherState& s = Launcher();
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    platform::MessageBox(s.dialog, "OPEN FILE FAILED", "", platform::MB_OK);
    WriteLauncherLog("OPEN FILE FAILED in GetNarvFiles()");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const masterfiles::DownloadListParse parse = masterfiles::ParseDownloadList(text.str());
  for (const std::string& problem : parse.problems) WriteLauncherLog("narvfile.dat: " + problem);
  bool allPlaced = true;
  for (const masterfiles::DownloadListLine& line : parse.lines) {
    const std::string remote = UpperText(line.remote);
    switch (line.mode) {
      case 0:
      case 1: {
        const fs::path temp = InNewrels(line.local);
        // InNewrels has already logged the refusal. The line is passed over without failing the
        // kind.
        if (temp.empty()) continue;
        if (!FtpReadToFile(line.mode, remote, temp)) {
          // Tells the two causes of a failed read apart: if the temporary file can be made here,
          // the fault is taken to be the host's and only this line is lost.
          if (CanCreate(temp)) continue;  // the host lacks it: skipped
          // No temporary file: the rest of the list cannot land either.
          WriteLauncherLog("Could not create " + temp.filename().string() + " in newrels; the rest of the list is left");
          return false;
        }
        CountOne(kind);
        const std::string folder = masterfiles::FolderForCode(line.folderCode);
        if (!CopyExpandFile(temp, Below(folder, line.local), remote)) {
          allPlaced = false;
          continue;
        }
        // Reached only once the file is in place, so the notes are not announced when the copy
        // failed.
        if (IsReleaseNotes(line.local)) WriteLoginKey("DNTSHWRELNOTE", "0");
        if (kind == kSprKind && !CopyExpandFile(temp, Below("Profile", line.local), remote)) allPlaced = false;
        break;
      }
      case 13:
        // The nested call cannot recurse further, as mode 13 never reads a list. Entry 0 of the
        // newest menu names the date file.
        if (!DownloadByMode(13, line.remote, "\\" + line.local, 0, kind)) return false;
        break;
      case 19:
        // A ticked derivatives clear box short-circuits the incremental update, so the full series
        // master is fetched. Otherwise the full fetch happens only if the update fails.
        if (s.choices.clear[kDerivativesKind] || !DownloadIncrSeriesMaster(0, line.remote))
          if (!FullMaster("SERIES", "SERIES_D.MAS", kDerivativesKind)) return false;
        break;
      default:
        break;
    }
  }
  return allPlaced;
}

// Appends the file's entries as a new menu, which then becomes the one RunUpdate reads. A menu
// whose entries were all refused is still appended and takes one of the 20 places.
void DisplayMenu(const fs::path& file) {
  LauncherState& s = Launcher();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    platform::MessageBox(0, "file open fails", "", platform::MB_OK);
    WriteLauncherLog("file open fails in DisplayMenu()");
    return;
  }
  if (s.menus.size() >= kMenuCount) {
    WriteLauncherLog("More than 20 menus; " + file.filename().string() + " is ignored");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  ListReadLimits limits;
  limits.maxLineLength = 499;
  limits.maxLines = kMenuEntryCount;
  limits.maxFieldLength = 128;
  limits.skipHeader = false;
  std::vector<MenuEntry> menu;
  for (const auto& f : ParseListText(text.str(), limits, file.filename().string())) {
    const std::string local = FieldText(f, 1);
    // The caption needs its own check, since the reader's limit of 128 applies to every field and
    // a caption may have only 54 characters.
    if (FieldText(f, 3).size() > 54 || !masterfiles::IsSafeRelativeName(local)) {
      WriteLauncherLog(file.filename().string() + ": a menu entry with an unusable name or caption is refused");
      continue;
    }
    menu.push_back({FieldText(f, 0), "\\Master files\\" + local, FieldInt(f, 2), FieldText(f, 3)});
  }
  s.menus.push_back(std::move(menu));
}

// Here kind 3 means the detail master and any other value the scrip master; these are not the
// MasterKind numbers of the launcher state. When no dated master is found the folder itself is
// returned, so the path is never empty.
fs::path FindNewestExchangeMaster(int kind) {
  const masterfiles::MasterKind master = kind == 3 ? masterfiles::MasterKind::kDetail : masterfiles::MasterKind::kScrip;
  const fs::path folder = InstallPath(".\\Master files");
  if (std::optional<fs::path> newest = masterfiles::FindNewestDatedMaster(folder, master)) return *newest;
  // Each message box appears once per process. The flags are outside LauncherState, so
  // ResetLauncher does not clear them.
  static bool shown[2] = {false, false};
  bool& once = shown[kind == 3 ? 1 : 0];
  if (!once) {
    once = true;
    platform::MessageBox(0, kind == 3 ? "Equity SCRIPDET.MAS File not found" : "Equity Master File not found",
                         "! File Error !", platform::MB_OK);
  }
  return folder;
}

std::optional<masterfiles::MasterTrailerInfo> GetYEMRAVerAndRelNo() {
  const fs::path path = FindNewestExchangeMaster(2);
  std::optional<masterfiles::MasterTrailerInfo> info =
      masterfiles::ReadTrailerFile(path, masterfiles::LayoutOf(masterfiles::MasterKind::kScrip).recordSize);
  if (!info) WriteLauncherLog("Error : Could not open File Scrip.mas in GetYEMRAVerAndRelNo()");
  return info;
}

std::optional<masterfiles::MasterTrailerInfo> GetSCRIPDETYEMRAVerAndRelNo() {
  const fs::path path = FindNewestExchangeMaster(3);
  std::optional<masterfiles::MasterTrailerInfo> info =
      masterfiles::ReadTrailerFile(path, masterfiles::LayoutOf(masterfiles::MasterKind::kDetail).recordSize);
  if (!info) WriteLauncherLog("Error : Could not open File ScripDet.mas in GetSCRIPDETYEMRAVerAndRelNo()");
  return info;
}

// Schedule 0 is off; 1, 2 and 3 need at least 1, 7 and 30 days. With schedule 2, 6 days is not due
// and 7 is. Negative days, an unusable or future date, are due under any schedule but 0.
bool ScheduleDue(int schedule, int days) {
  if (schedule == 0) return false;
  if (days < 0) return true;
  return (schedule == 1 && days >= 1) || (schedule == 2 && days >= 7) || (schedule == 3 && days >= 30);
}

// The kind indexes the choice arrays, so it must lie between 0 and kKindCount - 1.
bool IsKindDue(int kind) {
  const LauncherState& s = Launcher();
  const DialogChoices& c = s.choices;
  const int days = DaysSinceDownload(kind);
  switch (kind) {
    case kBasketKind: return c.basketNow || ScheduleDue(c.basketSchedule, days);
    case kSprKind: return c.sprNow || ScheduleDue(c.sprSchedule, days);
    // A clear box alone makes the kind due, even on the day of its last download. A download box
    // alone does so unless days is 0, so a never fetched kind, at -1, is due.
    default: return (days != 0 || c.clear[kind]) && (c.download[kind] || c.clear[kind]);
  }
}

namespace {

// What to ask for per kind. Mode 1 names a list of further files, mode 0 the master itself;
// failure is the text both logged and shown.
struct KindList {
  int kind;
  const char* remote;
  const char* local;
  int mode;
  const char* failure;
};
constexpr KindList kKindLists[] = {
    {kEquityKind, "EQMAS", "\\EQMAS.DAT", 1, "Could not download Equity Master Files"},
    {kEquityDetailKind, "EQMASDET", "\\EQMASDET.DAT", 1, "Could not download Equity Detail Master Files"},
    {kDpFileKind, "EQMASDP", "\\EQMASDP.DAT", 1, "Could not download DP File"},
    {kDerivativesKind, "DERVMAS", "\\DERVMAS.DAT", 1, "Could not download Derivative Master Files"},
    {kCurrencyKind, "CURRMAS", "\\CURRMAS.DAT", 1, "Could not download Currency Master Files"},
    {kBasketKind, "SYSBMAS", "\\SYSBAS.MAS", 0, "Could not download basket master"},
};

struct SprFile {
  const char* remote;
  const char* local;
  int mode;
  const char* failure;
};
constexpr SprFile kSprFiles[] = {
    {"AGRPDMATDAT", "\\AGRPDMAT.DAT", 1, "Could not download A Grp-Rolling Scrips"},
    {"GSCRIPDAT", "\\GSCRIP.DAT", 1, "Could not download G-Group Securities"},
    {"ETFGOLD", "\\ETFGOLD.SPR", 0, "Could not download Gold ETF Scrip Profile"},
    {"PRESPR", "\\PREOPEN.SPR", 0, "Could not download PREOPEN Profile"},
    {"ROLMRLVDAT", "\\ROLMRLV.DAT", 1, "Could not download MORVAL 30 PROFILE"},
    {"CFSSPR", "\\CFS.DAT", 1, "Could not download CFS PROFILE"},
    {"SOLVARIMDAT", "\\SOLVARIM.DAT", 1, "Could not download SOLVARIM SCRIPS"},
};

void Failed(const char* text) {
  WriteLauncherLog(text);
  platform::MessageBox(Launcher().dialog, text, "ERROR", platform::MB_OK | platform::MB_ICONERROR);
}

}  // namespace

// Runs one kind from first status to last date and returns whether it succeeded. The date moves
// only on success, so a failed kind is not recorded as fetched today. Status 0 marks the start, 2
// success and 3 failure.
bool RunMasterKind(int kind) {
  LauncherState& s = Launcher();
  const std::string today = TodayText();
  if (kind == kSprKind) {
    bool failed = false;
    // A failed file does not stop the loop: each remaining file is still tried and each failure
    // gets its own message, but one failure is enough to keep the old date.
    for (const SprFile& f : kSprFiles) {
      if (!DownloadByMode(f.mode, f.remote, f.local, 0, kSprKind)) {
        failed = true;
        Failed(f.failure);
      }
    }
    ShowDownloadStatus(failed ? 3 : 2, kSprKind);
    if (!failed) s.lastDate[kSprKind] = today;
    return !failed;
  }
  const KindList* list = nullptr;
  for (const KindList& k : kKindLists)
    if (k.kind == kind) list = &k;
  // A kind without a row, such as kVersionKind, fails quietly, with no status or message.
  if (!list) return false;
  if (kind != kBasketKind) ShowDownloadStatus(0, kind);
  if (!DownloadByMode(list->mode, list->remote, list->local, 0, kind)) {
    ShowDownloadStatus(3, kind);
    Failed(list->failure);
    return false;
  }
  ShowDownloadStatus(2, kind);
  s.lastDate[kind] = today;
  switch (kind) {
    case kEquityKind:
      if (std::optional<masterfiles::MasterTrailerInfo> info = GetYEMRAVerAndRelNo())
        platform::SetDlgItemText(s.dialog, 1016, info->displayText);
      break;
    case kEquityDetailKind:
      // The result is not used; the call matters for the log line and message box it gives when
      // the detail master cannot be found or read.
      GetSCRIPDETYEMRAVerAndRelNo();
      platform::SetDlgItemText(s.dialog, 1025, "Not Applicable");
      break;
    case kDpFileKind: platform::SetDlgItemText(s.dialog, 1057, "Not Applicable"); break;
    case kDerivativesKind: platform::SetDlgItemText(s.dialog, 1018, Dashed(today)); break;
    case kCurrencyKind: platform::SetDlgItemText(s.dialog, 1019, Dashed(today)); break;
    default: break;
  }
  return true;
}

}  // namespace launcher
