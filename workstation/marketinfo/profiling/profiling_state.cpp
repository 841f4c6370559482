/*
 * Keeps a profile's scrips in parallel forms: the market watch's index lists, rows of ids and
 * codes for each profile, and a working list with a lookup by id. Data mostly flows from the index
 * lists into the rows through one fill routine, which can copy them on to the working list. The
 * master and profile pointers must be set and AllocateProfileLists called first, because the fills
 * write only into rows that exist. Whatever rewrites the working list must rebuild its lookup
 * afterwards.
 */
#include "workstation/marketinfo/profiling/profiling_state.h"

#include <algorithm>
#include <cstring>

#include "workstation/market/master_text.h"
#include "workstation/market/watch/watch_profiles.h"

namespace {

void SetRow(ProfileScripRow& row, std::string_view id, int32_t code) {
  // Clearing first and copying at most 39 characters keeps the id terminated and leaves nothing of
  // a longer former id behind.
  std::memset(row.ScripId, 0, sizeof row.ScripId);
  std::memcpy(row.ScripId, id.data(), std::min(id.size(), sizeof row.ScripId - 1));
  row.ScripCode = code;
}

std::string_view RowId(const ProfileScripRow& row) { return {row.ScripId, strnlen(row.ScripId, sizeof row.ScripId)}; }

void IndexWorkingList(WorkingScripList& w) {
  w.rowOfId.clear();
  w.rowOfId.reserve(size_t(w.count));
  // emplace does not replace an existing key, so for an id in rows 2 and 5 the lookup gives 2.
  for (int32_t r = 0; r < w.count; ++r) w.rowOfId.emplace(std::string(RowId(w.rows[size_t(r)])), r);
}

// Rows 0..n-1 of a profile list and the working list from a market watch list.
int32_t FillFromIndexList(ScripProfilingState& s, const std::vector<int32_t>& list, ProfileScripList& into,
                          bool withCodes, WorkingScripList* working) {
  const int32_t total = std::min<int32_t>(TotalScrips(s), int32_t(into.rows.size()));
  int32_t n = 0;
  for (; n < total && size_t(n) < list.size(); ++n) {
    const int32_t index = list[size_t(n)];
    // The first index outside the master ends the list and is not skipped: {4, 7, -1, 9} gives two
    // rows.
    if (index < 0 || index >= TotalScrips(s)) break;
    ProfileScripRow& row = into.rows[size_t(n)];
    // Without codes the row keeps the code it already had.
    SetRow(row, ScripIdOf(s, index), withCodes ? int32_t(s.master->scripMaster[size_t(index)].ScripCode) : row.ScripCode);
    if (working && size_t(n) < working->rows.size()) working->rows[size_t(n)] = row;
  }
  // Rows from n on keep their old contents; only the count marks them as unused.
  into.count = n;
  if (working) {
    working->count = n;
    IndexWorkingList(*working);
  }
  return n;
}

}  // namespace

ScripProfilingState& ScripProfiling() {
  static ScripProfilingState state;
  return state;
}
// Also drops the master and profile pointers and the allocated rows, so both have to be set up
// again. The two values held in ProfilingWindow() are not touched.
void ResetScripProfiling() { ScripProfiling() = ScripProfilingState{}; }

int& LoadedProfile() { return ProfilingWindow().editState; }
bool& WatchReloaded() { return ProfilingWindow().profileReloaded; }
void ForgetLoadedProfile() { LoadedProfile() = 0; }
void MarkMarketWatchReloaded() { WatchReloaded() = true; }

// Gives 0 without a master, which makes the range checks here reject every index.
int32_t TotalScrips(const ScripProfilingState& s) { return s.master ? int32_t(s.master->scripMaster.size()) : 0; }

std::vector<int32_t>& ProfileIndexList(ScripProfilingState& s, int n) { return s.profiles->scripLists[size_t(n)]; }
std::vector<int32_t>& ActiveWatchList(ScripProfilingState& s) { return s.profiles->scripLists[0]; }

bool AllocateProfileLists(ScripProfilingState& s) {
  const size_t total = size_t(TotalScrips(s));
  try {
    // If memory runs out part way, the lists already assigned keep their new size and the others
    // their former one.
    s.working.rows.assign(total, ProfileScripRow{});
    s.working.count = 0;
    s.working.rowOfId.clear();
    for (ProfileScripList& list : s.profileLists) {
      list.rows.assign(total, ProfileScripRow{});
      list.count = 0;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string_view ScripIdOf(const ScripProfilingState& s, int32_t index) {
  if (!s.master || index < 0 || index >= TotalScrips(s)) return {};
  return TextOf(s.master->scripMaster[size_t(index)].ScripId);
}

int32_t FindInWorkingList(const ScripProfilingState& s, std::string_view scripId) {
  const auto found = s.working.rowOfId.find(std::string(scripId));
  return found == s.working.rowOfId.end() ? -1 : found->second;
}

void WorkingListFromProfiled(ScripProfilingState& s) {
  WorkingScripList& w = s.working;
  const int32_t n = std::min<int32_t>(int32_t(s.profiled.size()), int32_t(w.rows.size()));
  for (int32_t r = 0; r < n; ++r) SetRow(w.rows[size_t(r)], ScripIdOf(s, s.profiled[size_t(r)]), w.rows[size_t(r)].ScripCode);
  w.count = n;
  IndexWorkingList(w);
}

void RebuildAllProfileLists(ScripProfilingState& s) {
  // Profile n is scripLists[n] but profileLists[n - 1], because slot 0 of the former is the list
  // on show. The working list is left alone.
  for (int n = 1; n <= 3; ++n) FillFromIndexList(s, ProfileIndexList(s, n), s.profileLists[size_t(n - 1)], true, nullptr);
}

void RebuildSelectedProfileList(ScripProfilingState& s) {
  FillFromIndexList(s, ProfileIndexList(s, s.selected), s.profileLists[size_t(s.selected - 1)], false, &s.working);
}

void LoadWorkingListFromProfile(ScripProfilingState& s) {
  const ProfileScripList& from = s.profileLists[size_t(s.selected - 1)];
  s.working.rows = from.rows;
  s.working.count = from.count;
  // The copied rows do not bring a lookup with them, so it is built anew.
  IndexWorkingList(s.working);
}

void SetProfileIndexEntry(ScripProfilingState& s, int32_t position, int32_t index) {
  std::vector<int32_t>& list = ProfileIndexList(s, s.selected);
  // A position outside the list is ignored. The index is stored unchecked; a -1 would end the list
  // there at the next fill.
  if (position >= 0 && size_t(position) < list.size()) list[size_t(position)] = index;
}

void ReloadActiveWatchList(ScripProfilingState& s, int shownProfile) {
  if (shownProfile < 1 || shownProfile > 3) return;
  ActiveWatchList(s) = ProfileIndexList(s, shownProfile);
}

void FillProfiledFromProfile(ScripProfilingState& s, int n) {
  const std::vector<int32_t>& list = ProfileIndexList(s, n);
  s.profiled.clear();
  for (int32_t index : list) {
    if (index < 0 || index >= TotalScrips(s)) break;
    s.profiled.push_back(index);
  }
  FillFromIndexList(s, list, s.profileLists[size_t(n - 1)], false, &s.working);
  // The fill can stop earlier when fewer rows were allocated. Trimming keeps the profiled list and
  // the working list matched row for row.
  s.profiled.resize(size_t(s.working.count));
}
