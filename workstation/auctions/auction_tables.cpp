#include "workstation/auctions/auction_tables.h"

#include <memory>

namespace {
std::unique_ptr<AuctionTablesState>& Instance() {
  static std::unique_ptr<AuctionTablesState> state = std::make_unique<AuctionTablesState>();
  return state;
}
}  // namespace

AuctionTablesState& AuctionTables() { return *Instance(); }
void ResetAuctionTables() { Instance() = std::make_unique<AuctionTablesState>(); }

void AuctionTablesState::Index() {
  byCode.clear();
  for (size_t i = 0; i < scrips.size(); ++i) byCode.emplace(scrips[i].scripCode, static_cast<int32_t>(i));
}

int32_t FindAuctionScrip(const AuctionTablesState& state, int32_t scripCode) {
  const auto it = state.byCode.find(scripCode);
  return it == state.byCode.end() ? -1 : it->second;
}
