/*
 * Keeps branch, group and tolerable loss per trader in a table sorted by trader id, which is read
 * from and written to a CSV file under the install folder. Adding or updating an entry also writes
 * it into the trader's main limit row, if there is one. The choice lists are built from the info
 * table while FilterTraderLimits compares the main rows, so the two must hold the same texts. The
 * export and summary functions only turn the rows they are given into text.
 */
#include "workstation/limits/admin/trader_limits_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/files/atomic_rewrite.h"

namespace {

std::string Cut(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string OrNotAssigned(const std::string& text) { return text.empty() || text == "\n" ? kNotAssigned : text; }

// Points into the vector, so the result must not be used after AddTraderInfoEntry has inserted
// something.
TraderInfoEntry* FindEntry(int32_t trader) {
  for (TraderInfoEntry& e : TraderInfoTable())
    if (e.traderId == trader) return &e;
  return nullptr;
}

void StoreAssignment(TraderLimitRecord& row, const std::string& branch, const std::string& group) {
  // Zeroed first and filled to one byte short of the size, so a shorter text leaves no rest of the
  // old one and a NUL always remains.
  std::memset(row.branch, 0, sizeof row.branch);
  std::memset(row.traderGroup, 0, sizeof row.traderGroup);
  std::memcpy(row.branch, branch.data(), std::min(branch.size(), sizeof row.branch - 1));
  std::memcpy(row.traderGroup, group.data(), std::min(group.size(), sizeof row.traderGroup - 1));
}

// A field as the file holds it: the separator and line ends never inside.
std::string FieldText(const char* text, size_t width, char separator, int* replaced) {
  // strnlen stops at the field's width, so a field filled to its last byte is not read beyond its
  // end.
  std::string out(text, strnlen(text, width));
  // An empty field is written as one space, so the column is never empty in the output.
  if (out.empty()) out = " ";
  for (char& c : out) {
    // Comma and bar are both replaced whichever separator is in use. "A,B|C" becomes "A_B_C" and
    // adds 2 to the count.
    if (c == separator || c == '\n' || c == '\r' || c == '|' || c == ',') {
      c = '_';
      if (replaced) ++*replaced;
    }
  }
  return out;
}

}  // namespace

std::vector<TraderInfoEntry>& TraderInfoTable() {
  static std::vector<TraderInfoEntry> table;
  return table;
}

// The 15 matches the width entries are cut to, so an accepted text is stored whole. A comma would
// split the field in the CSV file. Empty text passes and is later stored as kNotAssigned.
bool IsStorableAssignment(const std::string& text) {
  if (text.size() > 15) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == ',' || c == '|' || c == 0x7F) return false;
  return true;
}

// Returns 0 for a trader without an entry, which tells the caller to add one, and 1 otherwise,
// even when no limit row exists. With keep, the loss alone changes.
int UpdateTraderInfoEntry(int32_t trader, std::string branch, std::string group, double loss, bool keep) {
  if (!keep) {
    if (branch == "\n") branch.clear();
    if (group == "\n") group.clear();
  }
  TraderInfoEntry* e = FindEntry(trader);
  if (!e) return 0;
  e->tolerableLoss = loss;
  const int row = FindTraderRow(trader, 0);
  if (row < 0) return 1;
  TraderLimitRecord& r = TraderLimitTablesState().main[row];
  if (!keep) {
    // Cut and replaced before StoreAssignment, so entry and row receive the same text. An empty
    // group becomes kNotAssigned in both and can be found by that choice.
    e->group = OrNotAssigned(Cut(group, 15));
    e->branch = OrNotAssigned(Cut(branch, 15));
    StoreAssignment(r, e->branch, e->group);
  }
  r.tolerableLoss = loss;
  return 1;
}

// Does not look for an existing entry: try UpdateTraderInfoEntry or FindEntry first, or the trader
// gets a second one.
void AddTraderInfoEntry(int32_t trader, std::string branch, std::string group, double loss, bool keep) {
  TraderInfoEntry e;
  e.traderId = trader;
  if (!keep) {
    e.branch = OrNotAssigned(Cut(branch, 15));
    e.group = OrNotAssigned(Cut(group, 15));
  }
  e.tolerableLoss = loss;
  std::vector<TraderInfoEntry>& table = TraderInfoTable();
  // The search relies on the table being sorted and keeps it so: 5 added to 3 and 7 goes between
  // them.
  table.insert(std::upper_bound(table.begin(), table.end(), e,
                                [](const TraderInfoEntry& a, const TraderInfoEntry& b) { return a.traderId < b.traderId; }),
               e);
  const int row = FindTraderRow(trader, 0);
  if (row < 0) return;
  TraderLimitRecord& r = TraderLimitTablesState().main[row];
  if (!keep) StoreAssignment(r, e.branch, e.group);
  r.tolerableLoss = loss;
}

// Replaces the whole table and returns the number of refused lines; blank lines are not counted.
// The columns are trader, group, branch, loss, with the group ahead of the branch.
int LoadTraderInfoText(const std::string& text) {
  TraderInfoTable().clear();
  int skipped = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so a line ending in CR LF still has its CR here.
    line = TrimRight(line);
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::string field;
    std::istringstream parts(line);
    while (std::getline(parts, field, ',')) fields.push_back(field);
    char* end = nullptr;
    const long trader = fields.empty() ? 0 : std::strtol(fields[0].c_str(), &end, 10);
    // The whole field must be a number from 1 to 99999. "12a" stops short of the end, "abc" does
    // not move end at all, and 0 and 100000 are out of range. The range is tested on the long,
    // before it is narrowed.
    if (fields.empty() || end == fields[0].c_str() || *end != 0 || trader <= 0 || trader > 99999) {
      ++skipped;
      continue;
    }
    // Trailing columns may be missing: "12,G1" gives group G1, an unassigned branch and a loss of
    // 0.
    const std::string group = fields.size() > 1 ? Cut(fields[1], 15) : "";
    const std::string branch = fields.size() > 2 ? TrimRight(Cut(fields[2], 15)) : "";
    const double loss = fields.size() > 3 ? std::strtod(fields[3].c_str(), nullptr) : 0;
    // A trader listed twice keeps the values of the later line.
    if (!UpdateTraderInfoEntry(int32_t(trader), branch, group, loss, false))
      AddTraderInfoEntry(int32_t(trader), branch, group, loss, false);
  }
  const TraderLimitTables& t = TraderLimitTablesState();
  for (int i = 0; i < t.nextRow && i < static_cast<int>(t.main.size()); ++i) {
    const TraderLimitRecord& r = t.main[i];
    // Gives each downloaded trader the file did not name an entry made from its own row. The call
    // writes back to that same row, which works because branch and group are passed as string
    // copies.
    if (r.traderId > 0 && !FindEntry(r.traderId)) AddTraderInfoEntry(r.traderId, r.branch, r.traderGroup, r.tolerableLoss, false);
  }
  return skipped;
}

std::string TraderInfoText() {
  std::string out;
  char line[128];
  for (const TraderInfoEntry& e : TraderInfoTable()) {
    // The column order must match the one LoadTraderInfoText reads, or group and branch would
    // change places on the next load.
    std::snprintf(line, sizeof line, "%ld,%s,%s,%f\n", static_cast<long>(e.traderId), OrNotAssigned(e.group).c_str(),
                  OrNotAssigned(e.branch).c_str(), e.tolerableLoss);
    out += line;
  }
  return out;
}

std::filesystem::path TraderInfoPath(const std::filesystem::path& installFolder) {
  return installFolder / "Sub Systems" / "TRADERINFO.CSV";
}

void LoadTraderInfoFile(const std::filesystem::path& installFolder) {
  std::ifstream in(TraderInfoPath(installFolder), std::ios::binary);
  std::stringstream text;
  // A file that cannot be opened leaves the text empty. The load still runs, so the old table is
  // cleared and rebuilt from the limit rows.
  if (in) text << in.rdbuf();
  LoadTraderInfoText(text.str());
}

bool SaveTraderInfoFile(const std::filesystem::path& installFolder) {
  const std::filesystem::path path = TraderInfoPath(installFolder);
  std::error_code error;
  // A failure here is not tested; the result depends on the replacement alone.
  std::filesystem::create_directories(path.parent_path(), error);
  return platform::ReplaceFileContents(path, TraderInfoText()) == platform::ReplaceOutcome::kReplaced;
}

std::vector<std::string> BranchChoices() {
  // The search for duplicates includes these two, so entries stored as kNotAssigned do not list it
  // again.
  std::vector<std::string> out = {kAllChoice, kNotAssigned};
  for (const TraderInfoEntry& e : TraderInfoTable())
    if (!e.branch.empty() && std::find(out.begin(), out.end(), e.branch) == out.end()) out.push_back(e.branch);
  return out;
}

// Offers just the groups that occur in the given branch, or in any branch for kAllChoice. An empty
// branch gives the two fixed choices.
std::vector<std::string> GroupChoices(const std::string& branch) {
  std::vector<std::string> out = {kAllChoice, kNotAssigned};
  if (branch.empty()) return out;
  for (const TraderInfoEntry& e : TraderInfoTable())
    if (!e.group.empty() && (branch == kAllChoice || e.branch == branch) &&
        std::find(out.begin(), out.end(), e.group) == out.end())
      out.push_back(e.group);
  return out;
}

std::vector<std::string> TraderChoices(const std::string& branch, const std::string& group) {
  std::vector<std::string> out = {kAllChoice};
  if (branch.empty() || group.empty()) return out;
  const bool allBranches = branch == kAllChoice, allGroups = group == kAllChoice;
  for (const TraderInfoEntry& e : TraderInfoTable()) {
    // The ids come out in ascending order because the table is sorted by them.
    if ((allBranches || e.branch == branch) && (allGroups || e.group == group)) out.push_back(std::to_string(e.traderId));
  }
  return out;
}

// Takes the group before the branch, unlike the choice functions. A trader other than -1 decides
// alone, and group and branch are then ignored.
int FilterTraderLimits(const std::string& group, const std::string& branch, int32_t trader) {
  TraderLimitTables& t = TraderLimitTablesState();
  t.searchCount = 0;
  for (int i = 0; i < t.nextRow && i < static_cast<int>(t.main.size()); ++i) {
    const TraderLimitRecord& r = t.main[i];
    bool match;
    if (trader != -1) {
      match = r.traderId == trader;
    } else {
      const bool groupOk = group == kAllChoice || group == r.traderGroup;
      const bool branchOk = branch == kAllChoice || branch == r.branch;
      match = groupOk && branchOk;
    }
    // Matches beyond the size of the search table are dropped, so the result can be smaller than
    // the number of matches.
    if (!match || t.searchCount >= static_cast<int>(t.search.size())) continue;
    t.search[t.searchCount] = r;
    // Remembers where the copy came from, so ApplyLimitsToRow can carry an edit back. Matches in
    // main rows 2 and 5 give entry 0 the value 2 and entry 1 the value 5.
    t.searchMainIndex[t.searchCount] = i;
    ++t.searchCount;
  }
  return t.searchCount;
}

// Writes one line for each row given, also for trader id 0, which the summary leaves out. replaced
// may be null; otherwise the characters changed in names, groups and branches are added to it.
std::string TraderLimitsExportText(std::span<const TraderLimitRecord> rows, bool trd, int32_t member,
                                   const ExportDate& date, int* replaced) {
  const char s = trd ? '|' : ',';
  std::string out;
  char line[1024];
  std::snprintf(line, sizeof line, "TraderWise Limits%c%ld%c%d-%d-%d%c\n", s, static_cast<long>(member), s, date.day,
                date.month, date.year, s);
  out += line;
  // The TRD form spreads its 29 column names over two lines, while the data of a row stays on one
  // line in both forms.
  if (trd) {
    out += "Trader|Name|Unrest. Rights|ScripMasDnload|ReserveFld|ActiveStatus|Oddlot|Basket|ReserveFld|Stoploss|6A7A|"
           "MemQuery|ReserveFld|Auction|ClientRectify|ReserveFld|BlockDeal\n";
    out += "Unrest.QtyLmt|Unrest.GroupLmt|GrossBuy|GrossSell|NetVal|NetBuyQty|NetSellQty|SingleOrdQty|SingleOrdVal|"
           "TolerableLoss(Rs)|TraderGroup|Branch|\n";
  } else {
    out += "Trader,Name,Unrest. Rights,ScripMasDnload,ReserveFld,ActiveStatus,Oddlot,Basket,ReserveFld,Stoploss,6A7A,"
           "MemQuery,ReserveFld,Auction,ClientRectify,ReserveFld,BlockDeal,Unrest.QtyLmt,Unrest.GroupLmt,GrossBuy,"
           "GrossSell,NetVal,NetBuyQty,NetSellQty,SingleOrdQty,SingleOrdVal,TolerableLoss(Rs),TraderGroup,Branch,\n";
  }
  for (const TraderLimitRecord& r : rows) {
    const std::string alias = FieldText(r.alias, sizeof r.alias, s, replaced);
    const std::string group = FieldText(r.traderGroup, sizeof r.traderGroup, s, replaced);
    const std::string branch = FieldText(r.branch, sizeof r.branch, s, replaced);
    // The values must follow the order of the headings. The four ReserveFld columns carry slb,
    // avmScrips, clientRegistration and exercise, in that order. Flags are written as raw
    // characters, so each must be set: a zero byte would end the line early when it is appended.
    std::snprintf(line, sizeof line,
                  "%ld%c%s%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%ld%c%ld%c%ld%c%ld%c%ld%c%"
                  "ld%c%ld%c%.2f%c%s%c%s%c\n",
                  static_cast<long>(r.traderId), s, alias.c_str(), s, r.unrestrictedRights, s, r.scripMasterDownload, s,
                  r.slb, s, r.active, s, r.oddLot, s, r.basket, s, r.avmScrips, s, r.stopLoss, s, r.sixA7A, s,
                  r.memberQuery, s, r.clientRegistration, s, r.auction, s, r.clientRectify, s, r.exercise, s,
                  r.blockDeal, s, r.unrestrictedNetQty, s, r.unrestrictedGroup, s, static_cast<long>(r.grossBuy), s,
                  static_cast<long>(r.grossSell), s, static_cast<long>(r.netValue), s, static_cast<long>(r.netBuyQty), s,
                  static_cast<long>(r.netSellQty), s, static_cast<long>(r.singleOrderQty), s,
                  static_cast<long>(r.singleOrderValue), s, r.tolerableLoss, s, group.c_str(), s, branch.c_str(), s);
    out += line;
  }
  return out;
}

std::string TraderLimitsSummaryText(std::span<const TraderLimitRecord> rows, int32_t member, const ExportDate& date) {
  std::string out;
  char line[512];
  // Day, month and year have two digits here, so day 5 is written 05, where the export writes 5.
  std::snprintf(line, sizeof line, "TraderWise Limits|%ld|%02d-%02d-%02d|\n", static_cast<long>(member), date.day,
                date.month, date.year % 100);
  out += line;
  out += "Trdr|Alias|UScripQtyLmt|UGroupLmt|GLBuy|GLSell|NetVal|DefBuy|DefSell|MaxQty|MaxVal\n";
  for (const TraderLimitRecord& r : rows) {
    // Rows with trader id 0 are left out.
    if (r.traderId == 0) continue;
    const std::string alias = FieldText(r.alias, sizeof r.alias, '|', nullptr);
    std::snprintf(line, sizeof line, "%ld|%s|%c|%c|%ld|%ld|%ld|%ld|%ld|%ld|%ld|\n", static_cast<long>(r.traderId),
                  alias.c_str(), r.unrestrictedNetQty, r.unrestrictedGroup, static_cast<long>(r.grossBuy),
                  static_cast<long>(r.grossSell), static_cast<long>(r.netValue), static_cast<long>(r.netBuyQty),
                  static_cast<long>(r.netSellQty), static_cast<long>(r.singleOrderQty),
                  static_cast<long>(r.singleOrderValue));
    out += line;
  }
  return out;
}
