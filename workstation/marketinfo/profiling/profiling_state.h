// What the scrip profiling window keeps: the profile it edits, the profile
// whose rows its profiled list shows, the names, the sort state of its two
// lists, the rows of both lists (scrip master indexes), the working list and
// the three profile lists of scrip ids, and the dynamic tables of the three
// profiles. The market watch's profile lists are ProfileMasterState::scripLists
// (0 the list on show, 1..3 the profiles); this state reaches them through
// `profiles`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"

// One row of a profile list: the scrip id as the scrip master holds it
// (blank padded to 39), and its code where the lists were built from the
// market watch.
struct ProfileScripRow {
  char ScripId[40];
  int32_t ScripCode;
};

// The ids of a profile, row for row, with a count. The working list is the
// profiled list's mirror and finds a row by id through its index.
struct ProfileScripList {
  std::vector<ProfileScripRow> rows;
  int32_t count = 0;
};
struct WorkingScripList : ProfileScripList {
  std::unordered_map<std::string, int32_t> rowOfId;  // first row of each id
};

struct ListSortState {
  int column = -1;
  bool descendingNext = true;  // the direction flag: 1 makes the next sort ascending
};

struct ScripProfilingState {
  ScripMasterState* master = nullptr;
  ProfileMasterState* profiles = nullptr;

  int selected = 1;       // 1..3, the profile edited
  std::array<std::string, 3> committedNames{"MW # 1", "MW # 2", "MW # 3"};
  std::array<std::string, 3> pendingNames{"MW # 1", "MW # 2", "MW # 3"};
  bool pendingName = false;
  bool resorted = false;
  bool loading = false;

  std::vector<int32_t> available;  // rows of the available list
  std::vector<int32_t> profiled;   // rows of the profiled list
  ListSortState availableSort, profiledSort;
  int lastSortedList = 1;  // 1 available, 2 profiled

  WorkingScripList working;
  std::array<ProfileScripList, 3> profileLists;
  // The dynamic tables of the three profiles, made with the scrip master's
  // per-segment lists.
  std::array<DynamicProfileTable, 3>* dynamic = nullptr;
  std::array<bool, 3> dynamicSelection{};  // the profiles SaveDynamicProfiles writes

  int32_t pinnedScripCode = 0;  // from the log-on download's end reply
};

ScripProfilingState& ScripProfiling();
// Kept where the market watch writes them (ProfilingWindowState): the
// profile the profiled list shows (1..3, 0 none, so that the next switch
// reloads), and whether the market watch read the profile it shows from its
// file again since the last switch.
int& LoadedProfile();
bool& WatchReloaded();
// The next switch reloads even the profile shown; the next switch also
// reverts that profile's unsaved dynamic changes.
void ForgetLoadedProfile();
void MarkMarketWatchReloaded();
void ResetScripProfiling();

int32_t TotalScrips(const ScripProfilingState& s);
// The market watch's list of profile n (1..3), and its list on show.
std::vector<int32_t>& ProfileIndexList(ScripProfilingState& s, int n);
std::vector<int32_t>& ActiveWatchList(ScripProfilingState& s);

// The four profile list blocks, room for every scrip; false when one cannot be had.
bool AllocateProfileLists(ScripProfilingState& s);
// The id of scrip master record `index` as the lists hold it.
std::string_view ScripIdOf(const ScripProfilingState& s, int32_t index);

// The working list's first row with exactly this id, or -1.
int32_t FindInWorkingList(const ScripProfilingState& s, std::string_view scripId);
// The working list rewritten from the profiled list's rows in order.
void WorkingListFromProfiled(ScripProfilingState& s);
// Every profile list rebuilt from its market watch list (ids and codes).
void RebuildAllProfileLists(ScripProfilingState& s);
// The selected profile's list and the working list from its market watch list.
void RebuildSelectedProfileList(ScripProfilingState& s);
// The working list from the selected profile's list.
void LoadWorkingListFromProfile(ScripProfilingState& s);
void SetProfileIndexEntry(ScripProfilingState& s, int32_t position, int32_t index);
// The market watch's list on show from the profile it shows.
void ReloadActiveWatchList(ScripProfilingState& s, int shownProfile);
// The profiled rows from the market watch's list of profile n, up to its
// first -1, and the profile list and working list with them.
void FillProfiledFromProfile(ScripProfilingState& s, int n);
