// The scrip help's ISIN index and the type-ahead search of its four lists.
//
// The ISIN index holds, in scrip master order, every scrip whose ISIN is not
// blank; position k of the ISIN list shows scrip isinIndex[k].
//
// Type-ahead: each list keeps a typed prefix, emptied by its timer, and the
// four share one search start. The scrip id and name lists search forward
// from the search start, so a failed search stays failed for the rest of the
// prefix; the code list searches ScripCodeMap from its first entry at every
// character; the ISIN list searches the ISIN index from the search start.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"

std::vector<int32_t> BuildIsinIndex(const ScripMasterState& master);
// `index` names a record of the loaded scrip master.
bool IsScripMasterIndex(int32_t index);
// The position of scrip master index `scrip` in the ascending ISIN index, or -1.
int32_t FindIsinPosition(std::span<const int32_t> isinIndex, int32_t scrip);

enum class HelpList { kScripId = 0, kScripCode = 1, kScripName = 2, kIsin = 3 };

struct HelpListRule {
  size_t longest;        // characters of a prefix
  uintptr_t timer;       // the list's timer id
  uint32_t periodMs;
};
HelpListRule HelpListRuleOf(HelpList list);

struct HelpTypeAhead {
  std::array<std::string, 4> prefix;
  size_t searchStart = 0;
};

struct HelpTypeAheadStep {
  bool startTimer = false;  // the prefix's first character: the list's timer starts
  int32_t scrip = -1;       // the scrip found (scrip master index), -1 none
  int32_t position = -1;    // its position in the list that searched
};

HelpTypeAheadStep ScripHelpTypeAheadChar(HelpTypeAhead& state, HelpList list, char typed, bool fiveLakh,
                                         const ScripMasterState& master, std::span<const int32_t> isinIndex);
// The list's timer fired: its prefix empties and the search starts again at 0.
void ScripHelpTypeAheadTimer(HelpTypeAhead& state, HelpList list);
