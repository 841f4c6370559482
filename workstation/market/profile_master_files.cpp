/*
 * Fills ProfileMasterState from files under the installation folder. The text masters are cut into
 * lines, then into '|' fields, and parsed into fixed tables; the column profile and the alerts are
 * copied from binary. The alerts and the market watch lists are sized from the scrip master, and
 * the lists hold its row numbers, so the master must be loaded and in id order first.
 * CountColumnsPerWindow likewise needs LoadColumnMaster to have run. A file that cannot be read is
 * reported in a message box and its loader returns early.
 */
#include "workstation/market/profile_master_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/files/profile.h"
#include "platform/window/message_box.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/master_folder.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/sort_comparators.h"

namespace fs = std::filesystem;

namespace {

fs::path ProfileFile(const ScripMasterState& state, std::string_view name) {
  return ResolveInstallPath(state.applicationFolder, "Profile\\" + std::string(name));
}

// The leading decimal digits of a text (after blanks), 0 when there are none.
uint64_t LeadingNumber(std::string_view text) {
  // Reading stops at the first other character: "12ab" gives 12 and "-5" gives 0.
  text = TrimBlanks(text);
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + uint64_t(c - '0');
    // Capping here keeps the next multiplication by ten within 64 bits, however many digits
    // follow.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFull;
  }
  return value;
}

// Fields separated by '|' where consecutive separators count as one.
std::vector<std::string_view> Tokens(std::string_view line) {
  // Dropping empty fields moves later ones left: "3||Depth" gives "3" and "Depth". It also means
  // every token has at least one character, which the parsers rely on when they call front().
  std::vector<std::string_view> tokens;
  for (std::string_view field : SplitFields(line, '|')) {
    if (!field.empty()) tokens.push_back(field);
  }
  return tokens;
}

// Reads the lines of a small profile file, at most `maxLines`; a line longer
// than the format allows is reported, and parsed whole.
template <class Parse>
int LoadMasterLines(ScripMasterState& state, const fs::path& path, const std::string& bytes, int maxLines,
                    size_t maxLength, Parse parse) {
  int count = 0;
  auto lines = SplitLines(bytes);
  // k counts the file's lines and count the entries, so a report names the real line number while
  // the entries stay packed without gaps for blank lines.
  for (size_t k = 0; k < lines.size() && count < maxLines; ++k) {
    if (TrimBlanks(lines[k]).empty()) continue;  // a blank line offers no entry
    if (lines[k].size() > maxLength) {
      ReportLoadProblem(state, path, int(k + 1), "line longer than " + std::to_string(maxLength) + " characters");
    }
    parse(count, lines[k]);
    ++count;
  }
  return count;
}

const char* kTnsSection = "TNS";
const char* kTnsKey = "TIME & SALE";

}  // namespace

// The master pads its scrip ids with blanks and a profile may carry them
// either way: one scrip's rows compare equal with or without the padding.
int CompareAlertsInfo(const AlertsInfoRecord& left, const AlertsInfoRecord& right) {
  return CompareLocaleText(TrimRightBlanks(TextOf(left.Bytes)), TrimRightBlanks(TextOf(right.Bytes)));
}

// The flag decides whether row 4 gets the time-and-sale defaults: "N" keeps what the file holds,
// "Y" resets it, and anything else, a missing key included, is first written as "Y" and then
// resets too.
void OpenColourProfile(ScripMasterState& state, ProfileMasterState& profiles) {
  std::string bytes;
  if (!ReadWholeFile(ProfileFile(state, ColourProfileFile), bytes)) {
    ShowBox(state, "Error in opening default.cpr", "Error", platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  std::string ini = ResolveInstallPath(state.applicationFolder, "PROFILE\\KDP.INI").string();
  char flag[8] = {};
  platform::GetPrivateProfileString(kTnsSection, kTnsKey, "", flag, sizeof flag, ini.c_str());
  bool reset = true;
  if (std::strcmp(flag, "N") == 0) {
    reset = false;
  } else if (std::strcmp(flag, "Y") != 0) {
    platform::WritePrivateProfileString(kTnsSection, kTnsKey, "Y", ini.c_str());
  }
  auto lines = SplitLines(bytes);
  for (size_t i = 0; i < lines.size() && i < 100; ++i) {
    uint32_t value = uint32_t(LeadingNumber(lines[i]));
    // The values run row by row, one a line: the line at index 37 fills row 3, column 7.
    size_t row = i / 10, column = i % 10;
    uint32_t& cell = profiles.colourTable[row][column];
    cell = value;
    // Zero, which is also what a line without a leading number gives, stands for "not set" in
    // these cells and takes a default colour; other cells keep the zero.
    if (value == 0) {
      if (row == 0 && column == 5) cell = 0xFF0000;
      if (row == 0 && column == 6) cell = 0x0000FF;
      if (row == 1 && column == 5) cell = 0x404080;
      if (row == 1 && column == 6) cell = 0x8000FF;
      if (row == 3 && (column == 3 || column == 4)) cell = 0xFFFFFF;
      if (row == 3 && column == 5) cell = 0x5F5F5F;
    }
    // Runs after the value is stored, so during a reset these six cells lose whatever the file
    // gave them.
    if (reset && row == 4) {
      if (column == 0 || column == 3) cell = 0xFFFFFF;
      if (column == 1 || column == 4) cell = 0x008000;
      if (column == 2 || column == 5) cell = 0x000080;
    }
  }
  // "N" is written only once the save reports success; otherwise the flag stays as it is and the
  // next start applies the reset again.
  if (reset && SaveDefaultColourProfile(state, profiles)) {
    platform::WritePrivateProfileString(kTnsSection, kTnsKey, "N", ini.c_str());
  }
}

bool SaveDefaultColourProfile(ScripMasterState& state, const ProfileMasterState& profiles) {
  fs::path path = ProfileFile(state, ColourProfileFile);
  // Opening for both reading and writing does not create a file, so a missing one is made empty
  // first. That mode does not truncate either: old text beyond the new 100 lines stays, and
  // OpenColourProfile stops reading before it.
  if (!fs::exists(path)) std::ofstream(path, std::ios::binary).close();
  std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!out) {
    ShowBox(state, "File cannot be opened", "", platform::MB_OK);
    return false;
  }
  for (const auto& row : profiles.colourTable) {
    for (uint32_t cell : row) out << cell << "\r\n";
  }
  return bool(out);
}

// Fields the line lacks keep the value the entry already had. "2|Depth|Y|N" gives Id 2, the name
// and both flags; "2|Depth" leaves the flags alone.
void ParseWindowMasterLine(WindowMasterEntry& entry, std::string_view line) {
  auto t = Tokens(line);
  if (t.size() > 0) entry.Id = uint16_t(LeadingNumber(t[0]));
  if (t.size() > 1) SetText(entry.Name, t[1]);
  if (t.size() > 2) entry.Flag1 = t[2].front();
  if (t.size() > 3) entry.Flag2 = t[3].front();
}

// "7|1|Last|60" gives Id 7, Kind 1, the caption "Last" and Width 60; a shorter line leaves the
// remaining fields unchanged.
void ParseColumnMasterLine(ColumnMasterEntry& entry, std::string_view line) {
  auto t = Tokens(line);
  if (t.size() > 0) entry.Id = uint16_t(LeadingNumber(t[0]));
  if (t.size() > 1) entry.Kind = uint16_t(LeadingNumber(t[1]));
  if (t.size() > 2) SetText(entry.Caption, t[2]);
  if (t.size() > 3) entry.Width = uint16_t(LeadingNumber(t[3]));
}

void LoadWindowMaster(ScripMasterState& state, ProfileMasterState& profiles) {
  fs::path path = ProfileFile(state, "WINDOW.MAS");
  std::string bytes;
  // Cleared before the read, so after a failure no row counts as loaded, whatever the table still
  // holds.
  profiles.windowMasterCount = 0;
  if (!ReadWholeFile(path, bytes)) {
    ShowBox(state, "Opening Window Master File Failed", "Error", platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  // The row limit passed here is the table's size, which keeps index i inside it; further lines
  // are ignored.
  profiles.windowMasterCount = int16_t(LoadMasterLines(state, path, bytes, kWindowMasterRows, 80, [&](int i, std::string_view line) {
    ParseWindowMasterLine(profiles.windowMaster[size_t(i)], line);
  }));
}

void LoadColumnMaster(ScripMasterState& state, ProfileMasterState& profiles) {
  fs::path path = ProfileFile(state, "COLUMN.MAS");
  std::string bytes;
  profiles.columnMasterCount = 0;
  if (!ReadWholeFile(path, bytes)) {
    ShowBox(state, "Opening Column Master File Failed", "Error", platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  profiles.columnMasterCount = int16_t(LoadMasterLines(state, path, bytes, kColumnMasterRows, 80, [&](int i, std::string_view line) {
    ParseColumnMasterLine(profiles.columnMaster[size_t(i)], line);
  }));
}

void CountColumnsPerWindow(ProfileMasterState& profiles) {
  // Adds to the running total without clearing it, so it is meant to run once for each fresh
  // state.
  for (int i = 0; i < profiles.columnMasterCount; ++i) {
    if (profiles.columnMaster[size_t(i)].Kind == 1) ++profiles.touchlineColumnCount;
  }
}

void LoadColumnProfile(ScripMasterState& state, ProfileMasterState& profiles, std::string_view name) {
  std::string bytes;
  if (!ReadWholeFile(ProfileFile(state, name), bytes)) {
    ShowBox(state, "Opening Column Profile File Failed", "Error", platform::MB_OK);
    return;
  }
  // Two bytes make one id, low byte first: 2C 01 gives 300. An odd last byte is ignored, slots
  // past the end of the file keep their values, and an end mark is stored like any other id.
  for (size_t i = 0; i < profiles.touchlineColumns.size() && 2 * i + 1 < bytes.size(); ++i) {
    profiles.touchlineColumns[i] =
        uint16_t(uint8_t(bytes[2 * i]) | (uint16_t(uint8_t(bytes[2 * i + 1])) << 8));
  }
}

bool LoadAlertsProfile(ScripMasterState& state, ProfileMasterState& profiles, std::string_view name) {
  std::string bytes;
  if (!OpenFileAndGetSize(state, ResolveInstallPath(state.applicationFolder, name), bytes)) {
    ShowBox(state, "Error Creating File", "!Error!", platform::MB_OK);
    return false;
  }
  auto& rows = profiles.alertsInfo;
  // The table only grows, and added records are all zero, so scrips the file does not cover still
  // have a row.
  if (rows.size() < state.scripMaster.size()) rows.resize(state.scripMaster.size(), AlertsInfoRecord{});
  // Only whole records count: 250 bytes hold two of 114, and the last 22 are dropped.
  size_t whole = bytes.size() / sizeof(AlertsInfoRecord);
  for (size_t i = 0; i < rows.size() && i < whole; ++i) {
    std::memcpy(rows[i].Bytes, bytes.data() + i * sizeof(AlertsInfoRecord), sizeof(AlertsInfoRecord));
  }
  SortRows(rows, CompareAlertsInfo);
  return true;
}

int32_t FindProfileLineScrip(const ScripMasterState& state, std::string_view line) {
  line = line.substr(0, line.find('\n'));
  char key[40];
  // Brought to the master's blank-padded width of 39, so that a short id in the file can match its
  // padded row; the fortieth byte is not part of the key.
  CopyPadded(key, sizeof key, line.substr(0, 39), 39);
  return FindScripById(state, std::string_view(key, 39));
}

bool AddScripProfileLine(ScripMasterState& state, std::vector<int32_t>& list, size_t& fill, std::string_view line) {
  const int32_t index = FindProfileLineScrip(state, line);
  // fill moves only when a scrip is listed, so unknown ids leave no gap and a full list is never
  // overrun. A scrip named twice is listed twice.
  if (index < 0 || fill >= list.size()) return false;
  state.scripMaster[size_t(index)].InMarketWatch = 1;
  list[fill++] = index;
  return true;
}

std::vector<std::string> ScripProfileLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    // Tested before the character is added, so exactly 80 characters and a line feed make one
    // line, while 81 make one of 80 and one of 1.
    if (line.size() == kScripProfileLineMax) {
      lines.push_back(std::move(line));
      line.clear();
    }
    line.push_back(c);
    open = true;
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

void LoadScripProfile(ScripMasterState& state, ProfileMasterState& profiles, const fs::path& path) {
  // Each list holds one entry per scrip master record, sized from the master as loaded.
  for (auto& list : profiles.scripLists) list.assign(state.scripMaster.size(), -1);
  // The list on show doubles as the work area: each file is read into it, copied to its own list,
  // and cleared.
  auto& onShow = profiles.scripLists[0];
  auto readList = [&](const std::string& bytes) {
    size_t fill = 0;
    for (const std::string& line : ScripProfileLines(bytes)) {
      if (fill >= state.scripMaster.size()) break;
      AddScripProfileLine(state, onShow, fill, line);
    }
  };
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    fs::path fallback = ProfileFile(state, "default.spr");
    std::error_code ec;
    // The default profile is copied over the wanted path and read back from there, so later starts
    // find a file of their own. If any step fails, all four lists stay at -1 and the other two
    // watches are not read.
    if (!ReadWholeFile(fallback, bytes) || !fs::copy_file(fallback, path, fs::copy_options::overwrite_existing, ec) ||
        !ReadWholeFile(path, bytes)) {
      ShowBox(state, "Error Reading Scrip Profile File", "!Error!", platform::MB_OK);
      return;
    }
  }
  readList(bytes);
  profiles.scripLists[1] = onShow;
  // Each read fills from the front, so without this a shorter watch would keep the tail of the one
  // before.
  std::fill(onShow.begin(), onShow.end(), -1);
  const char* others[] = {"MarketWatch2.spr", "MarketWatch3.spr"};
  for (int n = 0; n < 2; ++n) {
    fs::path file = path.parent_path() / others[n];
    file = ResolveInstallPath(path.parent_path(), others[n]);
    if (ReadWholeFile(file, bytes)) {
      readList(bytes);
    } else {
      // An empty file is left in place for next time, and this watch's list is all -1.
      std::ofstream(file, std::ios::binary).close();
    }
    profiles.scripLists[size_t(2 + n)] = onShow;
    std::fill(onShow.begin(), onShow.end(), -1);
  }
  // The work area is blank by now; market watch 1 is put back as the list on show.
  onShow = profiles.scripLists[1];
}
