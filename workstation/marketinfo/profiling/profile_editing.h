// The profile commands of the scrip profiling window, on its rows and lists:
// "&Add", "&Remove", "Re&move All", "A&pply", "Add All" and the switch to
// another profile. The window shows what they return.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workstation/marketinfo/profiling/profiling_state.h"

struct AddOutcome {
  int added = 0;
  int alreadyPresent = 0;
  int selectedRow = -1;  // the profiled row kept selected, -1 none
  std::string status;
};
// The selected available rows (ascending) into the profile edited: before the
// one selected profiled row, else at the end; scrips already in it are
// counted, not added. The working list is rewritten once.
AddOutcome AddScrips(ScripProfilingState& s, const std::vector<int>& availableRows, const std::vector<int>& profiledRows);

// The selected profiled rows (ascending) out, in one pass, with their
// dynamic rows; every row selected empties the profile as "Re&move All".
// The number of rows removed.
int RemoveScrips(ScripProfilingState& s, const std::vector<int>& profiledRows);
int RemoveAllScrips(ScripProfilingState& s);

// "A&pply": the profiled rows become the selected profile's list; profile 1
// takes the ranked scrips (best first) or, without them, the pinned scrip at
// its top. `shown`: the market watch shows this profile, so the scrips'
// market watch marks follow. The number of entries written; 0 writes nothing.
int ApplyProfile(ScripProfilingState& s, bool shown, const std::vector<int32_t>& ranked);

// "Add All": the available rows replace the profiled ones; false when there are none.
bool AddAllScrips(ScripProfilingState& s);

// A switch to profile n: false when n is already loaded. Reverts the other
// profiles' unsaved dynamic changes (and n's after the market watch reloaded
// it) and fills the profiled rows from the market watch's list of n.
bool SwitchProfile(ScripProfilingState& s, int n);
