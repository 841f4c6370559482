/*
 * Saves and restores the risk monitor's row flags and its few view settings. Flags are turned into
 * one complete text and written in a single atomic step; loading parses the whole file once and
 * looks up each row by name. Settings go key by key through the profile functions into a different
 * file. Both sides of the flags format live here and must build the same section and key names. At
 * closing, the flags have to be saved before the group and branch rows are freed, because the text
 * is made from those rows.
 */
#include "workstation/limits/riskmonitor/risk_flags.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/ini_entry.h"
#include "platform/files/profile.h"
#include "platform/files/text_file.h"
#include "platform/window/message_box.h"
#include "workstation/limits/riskmonitor/risk_tables.h"
#include "workstation/limits/riskmonitor/risk_views.h"

namespace {

constexpr const char* kSettingsSection = "RM Settings";

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// A number as the profile functions read one: a sign and the digits after it.
int32_t Number(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) break;
  }
  return int32_t(negative ? -std::min<int64_t>(v, INT32_MAX) : std::min<int64_t>(v, INT32_MAX));
}

// Only 0, 1 and 2 are flags; a missing key, or a number such as 3, reads as 0.
int32_t FlagValue(std::optional<std::string> text) {
  if (!text) return 0;
  const int32_t v = Number(*text);
  return v >= 0 && v <= 2 ? v : 0;
}

// The flags file read once: section -> key -> value, names without regard to case.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

Sections ParseProfile(const std::string& text) {
  Sections sections;
  // Points into the map, whose nodes stay in place when further sections are added. Lines before
  // the first section header have nowhere to go and are skipped.
  std::map<std::string, std::string>* current = nullptr;
  for (const std::string& raw : platform::SplitTextLines(text)) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // A section that appears twice continues its first entry, and a header without its closing
      // bracket takes the rest of the line as the name.
      current = &sections[Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)))];
      continue;
    }
    const auto eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    // emplace leaves an existing key alone, so the first of several equal keys counts.
    current->emplace(Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
  }
  return sections;
}

std::optional<std::string> Value(const Sections& s, std::string_view section, std::string_view key) {
  const auto sec = s.find(Lower(section));
  if (sec == s.end()) return std::nullopt;
  // The key gets the same trimming and lower-casing as in ParseProfile; a change to one must be
  // made to the other.
  const auto k = sec->second.find(Lower(Trim(key)));
  if (k == sec->second.end()) return std::nullopt;
  return k->second;
}

void Show(std::string_view text, std::string_view caption) {
  if (RiskFlagsHooks().showBox) RiskFlagsHooks().showBox(text, caption);
}

// One section's lines; a key met twice keeps its first line and its last value,
// as repeated profile writes leave it.
struct SectionWriter {
  explicit SectionWriter(std::string sectionName) : name(std::move(sectionName)) {}
  std::string name;
  std::vector<std::pair<std::string, std::string>> lines;
  std::map<std::string, size_t> at;
  // A name the format cannot hold is left out and noted in refused, so one bad row does not stop
  // the others from being saved.
  void Put(const std::string& key, const std::string& value, std::string* refused) {
    const std::string problem = platform::IniEntryProblem(name.c_str(), key.c_str(), value.c_str());
    if (!problem.empty() || Trim(key).empty()) {
      if (refused) *refused += name + " \"" + key + "\": " + (problem.empty() ? "blank key" : problem) + "\n";
      return;
    }
    const std::string k = Lower(Trim(key));
    if (const auto found = at.find(k); found != at.end()) {
      lines[found->second].second = value;
      return;
    }
    // The position is recorded before the line is appended, when the size is still the new line's
    // index.
    at.emplace(k, lines.size());
    lines.emplace_back(key, value);
  }
  void AppendTo(std::string& text) const {
    text += "[" + name + "]\n";
    for (const auto& [k, v] : lines) text += k + "=" + v + "\n";
  }
};

// Returns at most four characters, and an empty text for a missing key, which the caller turns
// into 0.
std::string SettingText(const char* key) {
  char value[5] = {};
  platform::GetPrivateProfileString(kSettingsSection, key, "", value, sizeof value, RiskFiles().settingsFile().c_str());
  return value;
}

}  // namespace

// Holds functions rather than fixed paths: they are called at each use, so a file name set later
// applies from the next read or write.
RiskFileSettings& RiskFiles() {
  static RiskFileSettings files{[] { return std::string("PROFILE/BGT0000"); },
                                [] { return std::string("PROFILE/KDPPRO0000000.ini"); }};
  return files;
}

RiskFlagsServices& RiskFlagsHooks() {
  static RiskFlagsServices hooks{[] {}, [](std::string_view text, std::string_view caption) {
                                   platform::MessageBox(0, text, caption, platform::MB_OK);
                                 }};
  return hooks;
}

std::string RiskFlagsFileName(const std::string& installFolder, int32_t memberId) {
  // The number is padded to four digits, not cut to them: member 7 gives "BGT0007".
  char name[32];
  std::snprintf(name, sizeof name, "BGT%04d", memberId);
  return installFolder + "/PROFILE/" + name;
}

std::string RiskSettingsFileName(const std::string& installFolder, int32_t memberId, int32_t traderId) {
  // Member 7 and trader 12 give "KDPPRO0007012.ini".
  char name[40];
  std::snprintf(name, sizeof name, "KDPPRO%04d%03d.ini", memberId, traderId);
  return installFolder + "/PROFILE/" + name;
}

std::string RiskFlagsText(std::string* refused) {
  const RiskMonitorState& s = RiskMonitor();
  SectionWriter counts("COUNTS"), traders("TRADER"), groups("GROUP"), branches("BRANCH");
  // Held while the rows are read, so counts and flags belong to the same moment. It is released on
  // return, before the caller touches the disk or shows a box.
  RiskTablesLock lock;
  counts.Put("Trader", std::to_string(s.traderCount), refused);
  counts.Put("Group", std::to_string(s.groupCount), refused);
  counts.Put("Branch", std::to_string(s.branchCount), refused);
  for (int32_t i = 0; i < s.traderCount && size_t(i) < s.traders.size(); ++i)
    traders.Put(std::to_string(s.traders[size_t(i)].traderId), std::to_string(s.traders[size_t(i)].flag), refused);
  for (int32_t i = 0; i < s.groupCount; ++i) {
    const RiskBranchGroupRow& g = s.groups[size_t(i)];
    // Branch and group are joined without a separator, so "NORTH" and "A1" become "NORTHA1".
    // LoadRiskMonitorFlags builds the key in the same way.
    groups.Put(std::string(g.branch) + g.group, std::to_string(g.flag), refused);
  }
  for (int32_t i = 0; i < s.branchCount; ++i)
    branches.Put(s.branches[size_t(i)].branch, std::to_string(s.branches[size_t(i)].flag), refused);
  std::string text;
  for (const SectionWriter* w : {&counts, &traders, &groups, &branches}) w->AppendTo(text);
  return text;
}

int LoadRiskMonitorFlags() {
  RiskMonitorState& s = RiskMonitor();
  // The counts are cleared before the file is tried. Without a file the result is 0 and the counts
  // stay at zero, but the rows' own flags are not touched.
  s.flagged = RiskFlaggedCounts{};
  const std::optional<std::string> text = platform::ReadWholeFile(RiskFiles().flagsFile());
  if (!text) return 0;
  const Sections file = ParseProfile(*text);
  // The stored counts act only as switches: 0 skips the whole table and leaves its flags alone,
  // and another number is not compared with the current row count.
  const int32_t traderSwitch = Number(Value(file, "COUNTS", "Trader").value_or("0"));
  const int32_t groupSwitch = Number(Value(file, "COUNTS", "Group").value_or("0"));
  const int32_t branchSwitch = Number(Value(file, "COUNTS", "Branch").value_or("0"));
  // Taken after reading and parsing, so the slow file work does not hold up other users of the
  // tables.
  RiskTablesLock lock;
  if (traderSwitch != 0)
    for (int32_t i = 0; i < s.traderCount && size_t(i) < s.traders.size(); ++i) {
      RiskTraderRow& t = s.traders[size_t(i)];
      // A row missing from the file gets 0, which also clears a flag it had before.
      t.flag = FlagValue(Value(file, "TRADER", std::to_string(t.traderId)));
      if (t.flag != 0) ++s.flagged.trader;
    }
  if (groupSwitch != 0)
    for (int32_t i = 0; i < s.groupCount; ++i) {
      RiskBranchGroupRow& g = s.groups[size_t(i)];
      g.flag = FlagValue(Value(file, "GROUP", std::string(g.branch) + g.group));
      if (g.flag != 0) ++s.flagged.group;
    }
  if (branchSwitch != 0)
    for (int32_t i = 0; i < s.branchCount; ++i) {
      RiskBranchRow& b = s.branches[size_t(i)];
      b.flag = FlagValue(Value(file, "BRANCH", b.branch));
      if (b.flag != 0) ++s.flagged.branch;
    }
  return 1;
}

int SaveRiskMonitorFlags() {
  const std::string path = RiskFiles().flagsFile();
  std::string refused;
  const std::string text = RiskFlagsText(&refused);
  // The text is complete before the file is replaced, so a failed write should not leave half a
  // set of flags.
  if (!platform::WriteFileAtomically(path, text)) {
    Show(path + "\nFile Open Failed", "! WRITE Error !");
    return 0;
  }
  // Names left out do not make the save fail: the others are already stored, the user is told, and
  // the result is still 1.
  if (!refused.empty()) Show("Risk Monitor - flags not kept for these names:\n" + refused, "! WRITE Error !");
  return 1;
}

void SaveRiskMonitorSettings() {
  const RiskViewState& view = RiskView();
  const std::string path = RiskFiles().settingsFile();
  platform::WritePrivateProfileString(kSettingsSection, "RiskPercentDD", std::to_string(view.riskChoice).c_str(), path.c_str());
  platform::WritePrivateProfileString(kSettingsSection, "PLPercentDD", std::to_string(view.lossChoice).c_str(), path.c_str());
  platform::WritePrivateProfileString(kSettingsSection, "FlagOnTop", std::to_string(view.flaggedOnTop).c_str(), path.c_str());
}

void LoadRiskMonitorSettings() {
  RiskViewState& view = RiskView();
  const std::string risk = SettingText("RiskPercentDD");
  const std::string loss = SettingText("PLPercentDD");
  const std::string top = SettingText("FlagOnTop");
  // The choices go through the setters rather than straight into the fields; a missing setting
  // selects 0.
  SetRiskChoice(view, risk.empty() ? 0 : Number(risk));
  SetLossChoice(view, loss.empty() ? 0 : Number(loss));
  const int32_t onTop = top.empty() ? 0 : Number(top);
  // Only 1 turns it on; a stored 2 or -1 counts as off.
  view.flaggedOnTop = onTop == 1 ? 1 : 0;
}

// Saving comes first because RiskFlagsText reads the group and branch rows freed below. It takes
// the tables' lock itself, so the lock here covers just the freeing and is let go before the timer
// hook runs.
void CloseRiskMonitorData() {
  SaveRiskMonitorSettings();
  SaveRiskMonitorFlags();
  {
    RiskTablesLock lock;
    FreeRiskMonitorGroups();
    FreeRiskMonitorBranches();
  }
  RiskFlagsHooks().stopTimer();
}
