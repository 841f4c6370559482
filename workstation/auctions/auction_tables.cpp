/*
 * Owns the one set of auction tables and finds scrips by code. The code map holds positions in the
 * scrip table, so Index() must run again after records are added or reordered.
 */
#include "workstation/auctions/auction_tables.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<AuctionTablesState>& Instance() {
  static std::unique_ptr<AuctionTablesState> state = std::make_unique<AuctionTablesState>();
  return state;
}
}  // namespace

AuctionTablesState& AuctionTables() { return *Instance(); }
// Replaces the whole object, so references obtained earlier from AuctionTables() become invalid.
void ResetAuctionTables() { Instance() = std::make_unique<AuctionTablesState>(); }

void AuctionTablesState::Index() {
  codeMap.clear();
  codeMap.reserve(scrips.size());
  for (size_t i = 0; i < scrips.size(); ++i) codeMap.emplace_back(scrips[i].scripCode, static_cast<int32_t>(i));
  // Orders by code, then by index for equal codes.
  std::sort(codeMap.begin(), codeMap.end());
}

int32_t FindAuctionScrip(const AuctionTablesState& state, int32_t scripCode) {
  const auto& map = state.codeMap;
  int64_t low = 0, high = static_cast<int64_t>(map.size()) - 1;
  while (low <= high) {
    const int64_t middle = (low + high + 1) / 2;
    const int32_t code = map[static_cast<size_t>(middle)].first;
    if (code == scripCode) return map[static_cast<size_t>(middle)].second;
    if (scripCode > code) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}
