/*
 * Keeps three tables of marked contracts, one per profile, and the text files behind them. Loading
 * parses each line, checks it with ReconcileDynamicContract against the scrip master and the
 * profile's scrip list, works out its moneyness, then writes the files back so that dropped and
 * moved contracts are settled there too. Marking and removing change only the selected profile's
 * table in memory; SaveDynamicProfiles has to be called to write it. Profile numbers start at 1,
 * the arrays they index at 0.
 */
#include "workstation/marketinfo/profiling/dynamic_profiles.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "platform/files/atomic_rewrite.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/watch/corporate_actions.h"

namespace {

// Dereferences s.dynamic, so callers check it first; selected has to be 1 to 3.
DynamicProfileTable& Selected(ScripProfilingState& s) { return (*s.dynamic)[size_t(s.selected - 1)]; }

template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  // Copying at most N - 1 bytes over a zeroed field keeps it terminated; longer text is cut.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A decimal field; 0 when it is not a number or does not fit.
int32_t Number(std::string_view text) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() ? value : 0;
}

int32_t Find(const DynamicProfileTable& t, auto&& matches) {
  for (int32_t r = 0; r < t.count && size_t(r) < t.rows.size(); ++r)
    if (matches(t.rows[size_t(r)])) return r;
  return -1;
}

void KeepBackup(DynamicProfileTable& t) {
  // Only the first removal after a save takes a copy, so the backup holds the table as it stood
  // before a run of removals. SaveDynamicProfiles clears the flag.
  if (t.backupFlag) return;
  std::copy(t.rows.begin(), t.rows.begin() + t.count, t.backup.begin());
  t.backupCount = t.count;
  t.backupFlag = true;
}

std::string_view AssetNameOf(const ScripMasterState& master, int32_t assetCode) {
  for (const ScripSearchRecord& a : master.dervScripSearch)
    if (int32_t(a.AssetCode) == assetCode) return TextOf(a.Name);
  return {};
}

}  // namespace

void RemoveProfiledScrip(ScripProfilingState& s, int32_t index) {
  if (!s.dynamic) return;
  DynamicProfileTable& t = Selected(s);
  // An index of -1 empties the table; other values are matched against the stored MasterIndex. The
  // rows after a removed one move up, which keeps their order and leaves no gap below count.
  if (index == -1) {
    if (t.count == 0) return;
    KeepBackup(t);
    t.count = 0;
    return;
  }
  const int32_t row = Find(t, [index](const DynamicProfileRow& r) { return int32_t(r.MasterIndex) == index; });
  if (row < 0) return;
  KeepBackup(t);
  std::copy(t.rows.begin() + row + 1, t.rows.begin() + t.count, t.rows.begin() + row);
  --t.count;
}

std::optional<DynamicProfileRow> ParseDynamicLine(std::string_view line) {
  if (line.size() > kDynamicLineMax) line = line.substr(0, kDynamicLineMax);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::vector<std::string_view> fields;
  for (size_t from = 0;;) {
    const size_t comma = line.find(',', from);
    fields.push_back(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  // Missing fields become empty views, so the eight reads below stay in bounds; fields after the
  // eighth are ignored.
  fields.resize(std::max<size_t>(fields.size(), 8));
  DynamicProfileRow row{};
  row.ScripCode = Number(fields[0]);
  // A blank or unreadable code reads as 0, and the line is dropped, since the code is what
  // identifies the contract.
  if (row.ScripCode == 0) return std::nullopt;
  row.Period = fields[1].empty() ? ' ' : fields[1][0];
  row.Kind = fields[2].empty() ? ' ' : fields[2][0];
  Put(row.ExpiryDate, fields[3]);
  Put(row.AssetName, fields[4]);
  row.MasterIndex = Number(fields[5]);
  row.StrikePrice = Number(fields[6]);
  Put(row.Moneyness, fields[7]);
  return row;
}

// Writes the eight fields in the order in which ParseDynamicLine reads them, so the two must
// change together. snprintf cuts the result at 159 characters.
std::string FormatDynamicLine(const DynamicProfileRow& row) {
  char line[160];
  std::snprintf(line, sizeof line, "%ld,%c,%c,%s,%s,%ld,%ld,%s\n", long(row.ScripCode), row.Period, row.Kind,
                std::string(TextOf(row.ExpiryDate)).c_str(), std::string(TextOf(row.AssetName)).c_str(),
                long(row.MasterIndex), long(row.StrikePrice), std::string(TextOf(row.Moneyness)).c_str());
  return line;
}

Reconciled ReconcileDynamicContract(const ScripProfilingState& s, int32_t scripCode, int32_t storedIndex, int profile,
                                    int32_t& newIndex) {
  // The contract is found by its code, as its position in the master may differ from the stored
  // one. newIndex is set once the code is found, even when the answer is kNotInProfile, and is
  // left alone for kExpired.
  const int32_t found = FindScripByCode(*s.master, scripCode);
  if (found < 0) return Reconciled::kExpired;
  newIndex = found;
  const ProfileScripList& list = s.profileLists[size_t(profile - 1)];
  bool inProfile = false;
  for (int32_t r = 0; r < list.count && !inProfile; ++r) inProfile = int32_t(list.rows[size_t(r)].ScripCode) == scripCode;
  if (!inProfile) return Reconciled::kNotInProfile;
  return found != storedIndex ? Reconciled::kMoved : Reconciled::kKept;
}

// Leaves the row's moneyness as it was when its index is out of range or there is no price.
void ComputeDynamicMoneyness(const ScripProfilingState& s, DynamicProfileRow& row, const ReferencePriceOf& price) {
  const int32_t index = row.MasterIndex;
  if (index < 0 || index >= TotalScrips(s)) return;
  const ScripMasterRecord& r = s.master->scripMaster[size_t(index)];
  const int64_t p = price ? price(r.UnderlyingScripCode) : 0;
  if (p == 0) return;
  // The strikes of the contract's own series, in order.
  std::set<int32_t> strikes;
  const int32_t asset = r.UnderlyingCode;
  for (const ScripMasterRecord& k : s.master->scripMaster)
    if (int32_t(k.UnderlyingCode) == asset && k.Segment == r.Segment && TextOf(k.RecordDate) == TextOf(r.RecordDate))
      strikes.insert(int32_t(k.StrikePrice));
  // The price stands in for the at-the-money strike if the walk reaches the last strike without a
  // choice.
  int64_t atm = p;
  for (auto k = strikes.begin(); k != strikes.end(); ++k) {
    const auto next = std::next(k);
    if (next == strikes.end()) break;
    const int64_t step = int64_t(*next) - *k, d = p - *k;
    if (d >= step) continue;
    // A tie goes to the upper strike: with 100, 110, 120 and p = 106, 100 is 6 away, not under
    // half of 10, so the walk goes on and takes 110, which lies above p.
    if (d < step / 2 || *k > p) {
      atm = *k;
      break;
    }
  }
  Put(row.Moneyness, MoneynessOf(row.Kind, row.StrikePrice, atm));
}

std::filesystem::path DynamicProfileFile(const std::filesystem::path& profileFolder, int profile) {
  return profileFolder / kDynamicFileNames[profile - 1];
}

DynamicPassOutcome LoadDynamicProfiles(ScripProfilingState& s, const std::filesystem::path& profileFolder,
                                       const ReferencePriceOf& price) {
  DynamicPassOutcome out;
  if (!s.dynamic) return out;
  for (DynamicProfileTable& t : *s.dynamic) t.count = 0;
  for (int profile = 1; profile <= 3; ++profile) {
    DynamicProfileTable& t = (*s.dynamic)[size_t(profile - 1)];
    std::ifstream in(DynamicProfileFile(profileFolder, profile), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
      if (size_t(t.count) >= t.rows.size()) break;
      const std::optional<DynamicProfileRow> read = ParseDynamicLine(line);
      if (!read) continue;
      DynamicProfileRow row = *read;
      int32_t index = -1;
      // The continue statements go on to the next line and so drop the contract; only an expired
      // one is reported to the caller. A moved one is kept with its new index.
      switch (ReconcileDynamicContract(s, row.ScripCode, row.MasterIndex, profile, index)) {
        case Reconciled::kExpired: out.expired[size_t(profile - 1)] = true; continue;
        case Reconciled::kNotInProfile: continue;
        case Reconciled::kMoved: row.MasterIndex = index; break;
        case Reconciled::kKept: break;
      }
      ComputeDynamicMoneyness(s, row, price);
      t.rows[size_t(t.count++)] = row;
    }
  }
  // SaveDynamicProfiles writes only the profiles marked here, so all three are marked for the
  // write-back and just the selected one afterwards.
  s.dynamicSelection = {true, true, true};
  const std::array<bool, 3> written = SaveDynamicProfiles(s, profileFolder);
  for (size_t p = 0; p < 3; ++p) out.saveFailed[p] = !written[p];
  s.dynamicSelection = {s.selected == 1, s.selected == 2, s.selected == 3};
  return out;
}

std::array<bool, 3> SaveDynamicProfiles(ScripProfilingState& s, const std::filesystem::path& profileFolder) {
  // A profile that is not marked for saving stays true, so true means no failure rather than a
  // completed write.
  std::array<bool, 3> written{true, true, true};
  // Cleared through the returned reference before the table check, so it happens on each call,
  // even without tables.
  WatchReloaded() = false;
  if (!s.dynamic) return written;
  for (int profile = 1; profile <= 3; ++profile) {
    if (!s.dynamicSelection[size_t(profile - 1)]) continue;
    DynamicProfileTable& t = (*s.dynamic)[size_t(profile - 1)];
    t.backupFlag = false;
    std::string text;
    for (int32_t r = 0; r < t.count; ++r) text += FormatDynamicLine(t.rows[size_t(r)]);
    written[size_t(profile - 1)] =
        platform::ReplaceFileContents(DynamicProfileFile(profileFolder, profile), text) == platform::ReplaceOutcome::kReplaced;
  }
  return written;
}

// Marks the contract in the selected profile, or unmarks it if its code is already there. Text
// comes back only when the price is missing; a bad index or a full table changes nothing and
// returns an empty string.
std::string ToggleDynamicContract(ScripProfilingState& s, int32_t index, const ReferencePriceOf& price) {
  if (!s.dynamic || index < 0 || index >= TotalScrips(s)) return "";
  const ScripMasterRecord& r = s.master->scripMaster[size_t(index)];
  DynamicProfileTable& t = Selected(s);
  const int32_t code = r.ScripCode;
  const int32_t row = Find(t, [code](const DynamicProfileRow& d) { return int32_t(d.ScripCode) == code; });
  const int32_t p = price ? price(r.UnderlyingScripCode) : 0;
  // Tested before the removal as well, so without a price the table stays unchanged in both
  // directions.
  if (p == 0) {
    char text[64];
    std::snprintf(text, sizeof text, "LTP / Close Price not present for %d Asset", int(code));
    return text;
  }
  if (row >= 0) {
    std::copy(t.rows.begin() + row + 1, t.rows.begin() + t.count, t.rows.begin() + row);
    --t.count;
    return "";
  }
  if (size_t(t.count) >= t.rows.size()) return "";
  DynamicProfileRow d{};
  d.ScripCode = code;
  d.MasterIndex = index;
  d.StrikePrice = r.StrikePrice;
  Put(d.AssetName, AssetNameOf(*s.master, r.UnderlyingCode));
  Put(d.ExpiryDate, ReverseDateParts(TextOf(r.RecordDate)));
  d.Kind = r.Segment;
  d.Period = r.ExpiryCycle;
  Put(d.Moneyness, MoneynessOf(r.Segment, r.StrikePrice, p));
  t.rows[size_t(t.count++)] = d;
  return "";
}

// Searches by scrip code, as ToggleDynamicContract does, so the caption tells which way a toggle
// would go. The button is enabled only for segments 'C' and 'P', and stays disabled without tables
// or a valid index.
std::string DynamicButtonCaption(const ScripProfilingState& s, int32_t index, bool& enabled) {
  enabled = false;
  if (!s.dynamic || index < 0 || index >= TotalScrips(s)) return "Mark Dynamic";
  const ScripMasterRecord& r = s.master->scripMaster[size_t(index)];
  enabled = r.Segment == 'C' || r.Segment == 'P';
  const DynamicProfileTable& t = (*s.dynamic)[size_t(s.selected - 1)];
  const int32_t code = r.ScripCode;
  return Find(t, [code](const DynamicProfileRow& d) { return int32_t(d.ScripCode) == code; }) >= 0 ? "Unmark Dynamic"
                                                                                                    : "Mark Dynamic";
}
