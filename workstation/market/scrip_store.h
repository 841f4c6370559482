// The scrip master store: sized from the master counts, appended to by the
// loaders, and grown when a loader brings more records than were counted.
#pragma once

#include <cstdint>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

// Sizes the store for `count` records (no records yet).
void AllocateScripStore(ScripMasterState& state, int32_t count);

// Appends one zero-filled record and returns its index. Past the counted size
// the store grows (and says so once) rather than writing beyond it.
int32_t AppendScripRecord(ScripMasterState& state);

// `DisplayName` from `ScripName` when the segment's setting is 2, else from `ScripId`.
void SetDisplayName(ScripMasterState& state, ScripMasterRecord& record);

// Puts a four-character name marker ("--ND", "--EX") over the last four
// characters of `ScripName`; a shorter name becomes the marker.
void ApplyNameMarker(ScripMasterRecord& record, std::string_view marker);
