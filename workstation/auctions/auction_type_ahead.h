// The typing aids of the auction scrip lists: characters typed into a scrip
// id or scrip code list gather into a prefix (emptied by the list's 2-second
// timer) and the first auction scrip it begins is chosen. With "5L:" a code
// typed short of six digits is read as 500,000 more.
#pragma once

#include <cstdint>
#include <string>

#include "workstation/auctions/auction_tables.h"

inline constexpr size_t kScripIdTypeAheadMax = 11, kScripCodeTypeAheadMax = 7;
inline constexpr uint32_t kAuctionTypeAheadMs = 2000;

struct AuctionTypeAhead {
  std::string typed;
  int32_t searchFrom = 0;  // where the scrip id search begins (the last match)
  // The prefix emptied and the search back at the start (the timer fired).
  void Reset() {
    typed.clear();
    searchFrom = 0;
  }
};

// One character typed into a scrip id list: upper-cased and added while fewer
// than 11 are typed. `first` tells that it began the prefix (the timer then
// starts). The auction table index of the first scrip from the search
// position on whose id begins with the prefix, or -1.
int32_t TypeIntoScripIdList(const AuctionTablesState& tables, AuctionTypeAhead& ahead, char c, bool& first);

// One character typed into a scrip code list: added while fewer than 7 are
// typed. With `fiveLakh` the digits, read as a number below 100,000, have
// 500,000 added. The auction table index of the first scrip of the code map
// whose code in decimal begins with the prefix, or -1.
int32_t TypeIntoScripCodeList(const AuctionTablesState& tables, AuctionTypeAhead& ahead, char c, bool fiveLakh,
                              bool& first);

// The prefix the code search looks for: the typed digits, or with `fiveLakh`
// their number plus 500,000 when below 100,000.
std::string ScripCodePrefix(const std::string& typed, bool fiveLakh);
