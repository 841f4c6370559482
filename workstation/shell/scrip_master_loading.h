// Sizing and loading of the scrip master in the workstation's order: the
// master file discovery sizes the stores, AllocateMemory makes them, LoadScrips
// fills the scrip master from the masters, sorts it, builds the code index and
// its shared copy for the broadcast receiver and links equity scrips with
// their derivatives. The allocators of the other subsystems' stores run at
// their places through hooks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "common/named_hook.h"
#include "workstation/market/derived_table_records.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"

// Where AllocateMemory hands over to the allocators of other subsystems, with
// the scrip count N. A false result ends AllocateMemory with 0, as a failed
// store does.
struct AllocateMemoryHooks {
  // shared objects, request and message screen slots
  NamedHook<void()> sharedObjects{"AllocateMemoryHooks::sharedObjects"};
  NamedHook<bool(int32_t n)> hawalaRates{"AllocateMemoryHooks::hawalaRates"};  // the hawala rate table
  // net positions .. the 6A7A table
  NamedHook<bool(int32_t n)> otherSubsystemStores{"AllocateMemoryHooks::otherSubsystemStores"};
  // self scrip-wise limits .. group and scrip limits
  NamedHook<bool(int32_t n)> laterStores{"AllocateMemoryHooks::laterStores"};
  // The order table's first block (AllocOrderTable and its records).
  NamedHook<bool()> orderTable{"AllocateMemoryHooks::orderTable"};
};

// Steps of LoadScrips that belong to other subsystems' tables.
struct LoadScripsHooks {
  NamedHook<void(int32_t index, const ScripMasterRecord& record)>
      selfScripWiseLimitRow{"LoadScripsHooks::selfScripWiseLimitRow"};
  // LoadOptionExpiryDate, CollectOptionExpiryDates
  NamedHook<void()> optionExpiryDates{"LoadScripsHooks::optionExpiryDates"};
};

// The per-segment lists of the market-watch profiling.
struct SegmentLists {
  std::vector<int32_t> equity;
  std::vector<DerivativeListEntry> indexFutures;
  std::vector<DerivativeListEntry> indexOptions;
  std::vector<DerivativeListEntry> stockFutures;
  std::vector<DerivativeListEntry> stockOptions;
  // The dynamic contracts of the three market watch profiles.
  std::array<DynamicProfileTable, 3> dynamicProfiles;
};

// What the scrip master loading keeps beside the scrip master itself.
struct ScripLoadingState {
  std::vector<uint8_t> detailBroadcastFlags;  // MVDetailBCastFlag, one per scrip
  SegmentLists segmentLists;
  ProfileMasterState profiles;
  AllocateMemoryHooks allocateHooks;
  LoadScripsHooks loadHooks;
};

// The scrip count N = equity + derivative total + currency contracts + currency spreads.
int32_t TotalScripCount(const ScripMasterState& state);

// Makes the stores the counts size; 1, or 0 after the first that failed.
int AllocateMemory(ScripMasterState& state, ScripLoadingState& loading);
void InitIsinMaster(ScripMasterState& state);
// The currency underlying table and the two tables beside it.
int AllocateCurrIndexMem(ScripMasterState& state);
void AllocateSegmentLists(ScripMasterState& state, ScripLoadingState& loading);
void BuildSegmentLists(ScripMasterState& state, ScripLoadingState& loading);
// Fills the scrip master and everything derived from it. `afterNames` runs
// on the calling thread once the search rows are named and sorted, beside
// the derivative series marks where the store is large: it may read the
// store, the code map and the search rows' names, and not the option chain,
// the future rows or the search rows' series marks.
void LoadScrips(ScripMasterState& state, ScripLoadingState& loading, const std::function<void()>& afterNames = {});

// The display settings EQTSCR, DEVSCR and CURSCR of "Login Settings" in the user INI.
void ReadDisplayNameSettings(ScripMasterState& state);

// The main window creation's master steps, in order: discovery and counting,
// AllocateMemory, the display settings, LoadScrips and, once it has named the
// search rows, the corporate actions (text master only), the spread map index
// and the segment lists. False when a missing master ends the workstation.
bool LoadMasterFilesAtStartup(ScripMasterState& state, ScripLoadingState& loading);

// Reloads the equity records of "Master files\scrip.mas" after an incremental
// update; 1 when it holds records.
int ReloadScripMaster(ScripMasterState& state, ScripLoadingState& loading);
