/*
 * Carries out the profile commands on the shared profiling state, where s.profiled holds scrip
 * master indexes in display order. The commands that add or remove rows change s.profiled and then
 * call WorkingListFromProfiled, so the working list follows the rows. ApplyProfile copies the rows
 * to the selected profile's index list, while SwitchProfile goes the other way and refills the
 * rows from a profile.
 */
#include "workstation/marketinfo/profiling/profile_editing.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "workstation/marketinfo/profiling/dynamic_profiles.h"

namespace {

// The flag is cleared after the copy, so a second call does nothing until a new backup has been
// taken.
void RestoreBackup(DynamicProfileTable& t) {
  if (!t.backupFlag) return;
  std::copy(t.backup.begin(), t.backup.begin() + t.backupCount, t.rows.begin());
  t.count = t.backupCount;
  t.backupFlag = false;
}

}  // namespace

AddOutcome AddScrips(ScripProfilingState& s, const std::vector<int>& availableRows, const std::vector<int>& profiledRows) {
  AddOutcome out;
  // The working list is rewritten only after the loop, so FindInWorkingList cannot see an id this
  // command has already taken; the set catches that repeat.
  std::unordered_set<std::string> taken;  // ids added by this command
  std::vector<int32_t> adding;
  for (int row : availableRows) {
    if (row < 0 || size_t(row) >= s.available.size()) continue;
    const int32_t index = s.available[size_t(row)];
    const std::string id(ScripIdOf(s, index));
    if (FindInWorkingList(s, id) >= 0 || !taken.insert(id).second) {
      ++out.alreadyPresent;
      continue;
    }
    adding.push_back(index);
  }
  // The min keeps the unsigned subtraction from wrapping when the rows already exceed the total.
  // With 5000 scrips and 4998 rows the room is 2, and the scrips beyond it are left out.
  const size_t room = size_t(TotalScrips(s)) - std::min(s.profiled.size(), size_t(TotalScrips(s)));
  if (adding.size() > room) adding.resize(room);
  out.added = int(adding.size());
  if (profiledRows.size() == 1 && size_t(profiledRows[0]) < s.profiled.size()) {
    const int at = profiledRows[0];
    s.profiled.insert(s.profiled.begin() + at, adding.begin(), adding.end());
    // The insertion pushes the selected scrip down: row 4 with 3 added becomes row 7.
    out.selectedRow = at + out.added;
  } else {
    s.profiled.insert(s.profiled.end(), adding.begin(), adding.end());
  }
  WorkingListFromProfiled(s);
  if (out.added > 0) s.profiledSort = ListSortState{};
  char text[96];
  if (out.alreadyPresent > 0)
    std::snprintf(text, sizeof text, "%d Scrip/s Added , %d Already Present ", out.added, out.alreadyPresent);
  else
    std::snprintf(text, sizeof text, "%d Scrip/s Added ", out.added);
  out.status = text;
  return out;
}

int RemoveAllScrips(ScripProfilingState& s) {
  const int n = int(s.profiled.size());
  s.profiled.clear();
  RemoveProfiledScrip(s, -1);
  s.profiledSort = ListSortState{};
  WorkingListFromProfiled(s);
  return n;
}

int RemoveScrips(ScripProfilingState& s, const std::vector<int>& profiledRows) {
  if (!profiledRows.empty() && profiledRows.size() == s.profiled.size()) return RemoveAllScrips(s);
  // Rows are marked first and compacted later, because the row numbers refer to the list before
  // removal: rows 1 and 3 out of A B C D E leave A C E.
  std::vector<bool> going(s.profiled.size(), false);
  int removed = 0;
  for (int row : profiledRows) {
    if (row < 0 || size_t(row) >= going.size() || going[size_t(row)]) continue;
    going[size_t(row)] = true;
    RemoveProfiledScrip(s, s.profiled[size_t(row)]);
    ++removed;
  }
  size_t keep = 0;
  for (size_t r = 0; r < s.profiled.size(); ++r)
    if (!going[r]) s.profiled[keep++] = s.profiled[r];
  s.profiled.resize(keep);
  if (removed > 0) s.profiledSort = ListSortState{};
  WorkingListFromProfiled(s);
  return removed;
}

int ApplyProfile(ScripProfilingState& s, bool shown, const std::vector<int32_t>& ranked) {
  const int32_t total = TotalScrips(s);
  if (s.profiled.empty()) return 0;
  std::vector<int32_t>& list = ProfileIndexList(s, s.selected);
  // Filling with -1 first leaves no old entry behind a shorter list.
  list.assign(size_t(total), -1);
  auto& master = s.master->scripMaster;
  if (shown)
    for (ScripMasterRecord& r : master) r.InMarketWatch = 0;
  std::vector<int32_t> entries(s.profiled.begin(), s.profiled.end());
  std::unordered_set<int32_t> present(entries.begin(), entries.end());
  if (s.selected == 1) {
    std::vector<int32_t> top;
    if (ranked.empty()) {
      for (int32_t i = 0; i < total && s.pinnedScripCode != 0; ++i) {
        if (int32_t(master[size_t(i)].ScripCode) != s.pinnedScripCode) continue;
        if (!present.count(i)) top.push_back(i);
        break;
      }
    } else {
      for (int32_t index : ranked) {
        if (index == -1) break;
        // The insert fails for a scrip already profiled or ranked twice, which keeps its place:
        // rows 7, 3 with ranking 3, 9 give 9, 7, 3.
        if (index < 0 || index >= total || !present.insert(index).second) continue;
        top.push_back(index);
      }
    }
    entries.insert(entries.begin(), top.begin(), top.end());
  }
  if (entries.size() > size_t(total)) entries.resize(size_t(total));
  std::copy(entries.begin(), entries.end(), list.begin());
  if (shown)
    for (int32_t index : entries) master[size_t(index)].InMarketWatch = 1;
  return int(entries.size());
}

bool AddAllScrips(ScripProfilingState& s) {
  if (s.available.empty()) return false;
  s.profiled = s.available;
  if (s.profiled.size() > size_t(TotalScrips(s))) s.profiled.resize(size_t(TotalScrips(s)));
  WorkingListFromProfiled(s);
  return true;
}

bool SwitchProfile(ScripProfilingState& s, int n) {
  if (n < 1 || n > 3 || LoadedProfile() == n) return false;
  s.selected = n;
  s.pendingName = false;
  s.pendingNames = s.committedNames;
  LoadWorkingListFromProfile(s);
  s.profiledSort = ListSortState{};
  if (s.dynamic) {
    for (int p = 1; p <= 3; ++p)
      if (p != n) RestoreBackup((*s.dynamic)[size_t(p - 1)]);
    // Profile n keeps its own unsaved changes unless the watch was reloaded, so the flag has to be
    // read here before it is cleared below.
    if (WatchReloaded()) RestoreBackup((*s.dynamic)[size_t(n - 1)]);
  }
  WatchReloaded() = false;
  FillProfiledFromProfile(s, n);
  LoadedProfile() = n;
  return true;
}
