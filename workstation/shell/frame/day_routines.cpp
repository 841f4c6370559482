/*
 * Holds the routines around log-on and the start of the day: checking the host's version, showing
 * the welcome text, opening the broadcast summary, and tidying logs, master files and release
 * documents. The routines do not call one another in sequence; they share the frame's main window
 * for their boxes and MatchesFilePattern for choosing files. File housekeeping uses error codes
 * instead of exceptions, so a missing folder ends a routine quietly.
 */
#include "workstation/shell/frame/day_routines.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <system_error>
#include <vector>

#include "platform/files/profile.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/shell/frame/frame_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWelcomeControl = 160;

// The reply's text fields have a fixed width and may fill it without a terminator, so the length
// is bounded by the width: a five-byte field holding "ABC" and two zeros gives "ABC", and a full
// one gives all five characters.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Brings different spellings of one path to the same form, so that paths can be compared as set
// members. If resolving fails, the path is used as given.
fs::path Canonical(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path : canonical;
}

}  // namespace

// Matches the whole name, ignoring case, with '*' for any run of characters and '?' for exactly
// one. It compares the first character and recurses on the rest, so "SCRIP_*.MAS" accepts
// "scrip_01.mas" but refuses "SCRIPDET_01.MAS", where '_' meets 'D'.
bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    // The bound includes name.size(), so '*' can also take the whole rest of the name; without it
    // "A*" would not match "A".
    for (size_t skip = 0; skip <= name.size(); ++skip)
      if (MatchesFilePattern(pattern.substr(1), name.substr(skip))) return true;
    return false;
  }
  if (name.empty()) return false;
  const bool same = pattern[0] == '?' || std::tolower(static_cast<unsigned char>(pattern[0])) ==
                                             std::tolower(static_cast<unsigned char>(name[0]));
  return same && MatchesFilePattern(pattern.substr(1), name.substr(1));
}

// Returns 1 when the log-on may go on and 0 when it must stop. A wrong version always stops it; a
// positive hostRelease leaves the choice to the user, and any answer but Yes stops it. The
// trailers are changed only after both tests have passed.
int CheckHostVersion(const protocol::TraderLogonReply& reply, ScripMasterState& scrips) {
  const platform::Hwnd main = Frame().mainWindow;
  if (reply.hostVersion != 68) {
    platform::MessageBox(main, "KDP Version Mismatch.\nPlease DownLoad New Version.", "! Error !",
                         platform::MB_OK | platform::MB_ICONSTOP);
    return 0;
  }
  if (reply.hostRelease > 0 &&
      platform::MessageBox(main, "KDP Release Mismatch.\nPlease DownLoad New Release.\n\nContinue ?", "! Warning !",
                           platform::MB_YESNO | platform::MB_ICONINFORMATION) != platform::IDYES)
    return 0;
  char today[12];
  // The year is counted from 1900, as the summary log's file name shows, and % 100 cuts it to two
  // digits: day 5, month 3, year 124 gives "05-03-24".
  std::snprintf(today, sizeof today, "%02d-%02d-%02d", reply.day % 100, reply.month % 100, reply.year % 100);
  const uint8_t masterVersion = reply.unused471[0];
  const uint8_t masterRelease = reply.unused471[1];
  // Each trailer is judged by itself: one whose version and release equal the host's two bytes is
  // stamped with today's date, and the other keeps its old LastUpdate.
  for (MasterTrailer* trailer : {&scrips.scripTrailer, &scrips.detailTrailer}) {
    if (trailer->Version == masterVersion && trailer->Release == masterRelease) {
      std::memset(trailer->LastUpdate, 0, sizeof trailer->LastUpdate);
      // Copies at most one byte less than the field holds, so the zeros set just before always
      // leave a terminator.
      std::memcpy(trailer->LastUpdate, today, std::min(sizeof trailer->LastUpdate - 1, std::strlen(today)));
    }
  }
  return 1;
}

void ShowLogonWelcome(const protocol::TraderLogonReply& reply) {
  const platform::Hwnd details = Frame().logonDetailsWindow;
  if (details == 0) return;
  platform::SetDlgItemText(details, kWelcomeControl, Text(reply.welcomeText, sizeof reply.welcomeText));
  platform::ShowWindow(details, platform::SW_SHOW);
  platform::SetFocus(details);
}

// The caller owns the stream: an open one passed in is used as it is, and one opened here stays
// open for later writes. After a failed open, summary is still null and the log-on line is not
// written.
void OpenBroadcastSummaryLog(const protocol::TraderLogonReply& reply, const fs::path& installFolder,
                             std::FILE*& summary) {
  const fs::path folder = installFolder / "LogFiles" / "Broadcast";
  std::error_code error;
  fs::create_directories(folder, error);
  auto file = [&](int yearSince1900) {
    char name[32];
    std::snprintf(name, sizeof name, "BroSum%04d.CSV", 1900 + yearSince1900);
    return folder / name;
  };
  // With previousYear 123 and year 124, BroSum2023.CSV is removed and BroSum2024.CSV is used.
  // Equal years must skip this, or the current file would be deleted.
  if (reply.previousYear != reply.year) fs::remove(file(reply.previousYear), error);
  const fs::path current = file(reply.year);
  // Existence is tested before opening because "a+" creates the file. Only a file created here
  // gets the column headings; an existing one is continued.
  if (fs::exists(current)) {
    if (!summary) summary = std::fopen(current.c_str(), "a+");
    if (!summary) {
      platform::MessageBox(Frame().mainWindow,
                           "Broadcast Summary Logging Failed, Please Close BroSum CSV File If Open.\nKDP will continue "
                           "without logging Broadcast Summary.",
                           "Broadcast Logging", platform::MB_OK | platform::MB_ICONSTOP);
      return;
    }
  } else if (!summary) {
    summary = std::fopen(current.c_str(), "a+");
    if (!summary) {
      platform::MessageBox(Frame().mainWindow, "Summary log File Creation Error", "Broadcast Logging",
                           platform::MB_OK | platform::MB_ICONSTOP);
      return;
    }
    std::fprintf(summary, " %s , %s , %s , %s , %s\n", "Date", "Time", "MsgType", "Message Type Description", "Count");
  }
  char time[16];
  std::snprintf(time, sizeof time, "%02d : %02d : %02d", reply.hour % 100, reply.minute % 100, reply.second % 100);
  std::fprintf(summary, " %s , %s\n", "User Logged In", time);
  // The stream stays open, so the line is flushed now instead of waiting in the buffer.
  std::fflush(summary);
}

// Keeps one earlier generation: the old P files are deleted and the C files become the new P
// files. The C files are collected first and renamed after the scan, since a file renamed during
// it could turn up again as a P file and be deleted.
void RotateBroadcastLogs(const fs::path& installFolder) {
  const fs::path folder = installFolder / "LogFiles" / "Broadcast";
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  std::vector<fs::path> current;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (MatchesFilePattern("BroadLogP*.CSV", name)) fs::remove(entry.path(), error);
    else if (MatchesFilePattern("BroadLogC*.CSV", name)) current.push_back(entry.path());
  }
  for (const fs::path& path : current) {
    std::string name = path.filename().string();
    // Index 8 is the letter after "BroadLog": BroadLogC01.CSV becomes BroadLogP01.CSV.
    name[8] = 'P';
    fs::rename(path, folder / name, error);
  }
}

// Works from what the scrip state records as in use: for each kind the newest, previous and source
// paths are kept, and other files of the same pattern are deleted.
void DeleteSupersededMasters(const ScripMasterState& scrips, const fs::path& installFolder) {
  struct Family {
    const char* pattern;
    std::vector<int> kinds;
    bool when;
  };
  const bool text = scrips.textScripMasterFlag == '1';
  // The text flag chooses between the TXT and MAS scrip masters, so files of the format not in use
  // are left alone. Contracts and spreads share one pattern and must stand in one family; apart,
  // each would delete the other's files.
  const Family families[] = {
      {"VFX_*.csv", {kCurrencyContracts, kCurrencySpreads}, true},
      {"EQD_*.csv", {kEquityDerivativeContracts, kEquityDerivativeSpreads}, true},
      {"SCRIP_*.TXT", {kScripMasterText}, text},
      {"CORPACT_*.TXT", {kCorporateActions}, text && scrips.corpActFlag == '1'},
      {"SCRIP_*.MAS", {kScripMasterRecords}, !text},
      {"SCRIPDET_*.MAS", {kScripDetail}, !text},
      {"SETLMAS_*.TXT", {kSettlementMaster}, scrips.settlementMasterFlag == '1'},
  };
  const fs::path folder = installFolder / "Master files";
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  for (const Family& family : families) {
    if (!family.when) continue;
    std::set<fs::path> kept;
    for (int kind : family.kinds) {
      for (const fs::path& path : {scrips.newestPath[static_cast<size_t>(kind)],
                                   scrips.previousPath[static_cast<size_t>(kind)],
                                   scrips.sources[static_cast<size_t>(kind)].path})
        if (!path.empty()) kept.insert(Canonical(path));
    }
    // Nothing recorded as in use: deleting would take the masters the next start needs.
    if (kept.empty()) continue;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (!entry.is_regular_file() || !MatchesFilePattern(family.pattern, entry.path().filename().string())) continue;
      if (kept.count(Canonical(entry.path()))) continue;
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
      // Logged only when remove reports that a file was really deleted.
      if (fs::remove(entry.path(), error)) FrameLog("superseded master deleted: " + entry.path().filename().string());
    }
  }
}

// Reads the number after the second underscore: "NARVPDF_0101_3.pdf" gives 3, as atoi stops at the
// dot. A name with fewer than two underscores gives 0, which means the document is not shown.
int ReadDocumentShowLimit(std::string_view fileName) {
  size_t first = fileName.find('_');
  if (first == std::string_view::npos) return 0;
  size_t second = fileName.find('_', first + 1);
  if (second == std::string_view::npos) return 0;
  return std::atoi(std::string(fileName.substr(second + 1)).c_str());
}

void ShowVersionDocument(const fs::path& installFolder, const fs::path& userFile) {
  // Room for four characters and the terminator.
  char version[5] = {};
  platform::GetPrivateProfileString("Download Settings", "CURRENTVERSION", "", version, sizeof version,
                                    userFile.c_str());
  const std::string pattern = std::string("NARVPDF_") + version + "_*.pdf";
  std::error_code error;
  const fs::path folder = installFolder / "Sub Systems";
  if (!fs::is_directory(folder, error)) return;
  std::vector<fs::path> matches;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (MatchesFilePattern(pattern, entry.path().filename().string())) matches.push_back(entry.path());
  if (matches.empty()) return;
  // Directory order is not fixed, so sorting makes the same document come first on every run.
  std::sort(matches.begin(), matches.end());
  const int limit = ReadDocumentShowLimit(matches.front().filename().string());
  const int count = platform::GetPrivateProfileInt("Download Settings", "NARVPDFREADCOUNT", 0, userFile.c_str());
  // With a limit of 3 the box appears at counts 0, 1 and 2. The count is raised after the box and
  // kept in the user's file, so it carries over to later runs.
  if (count >= limit) return;
  platform::MessageBox(Frame().mainWindow, "Release document: " + matches.front().string(), "NARV",
                       platform::MB_OK | platform::MB_ICONINFORMATION);
  platform::WritePrivateProfileString("Download Settings", "NARVPDFREADCOUNT", std::to_string(count + 1).c_str(),
                                      userFile.c_str());
}
