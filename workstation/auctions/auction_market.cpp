/*
 * Connects the market watch with the auction windows through a set of hooks and a small shared
 * window state. Calls that act on a scrip take its auction table index and do nothing when the
 * tables aren't loaded or the index is outside them. The picture request turns that index into a
 * scrip code before its bytes are built and sent.
 */
#include "workstation/auctions/auction_market.h"

#include "workstation/auctions/auction_requests.h"
#include "workstation/auctions/auction_tables.h"

namespace {

// Both tables must match in length first; with 3 scrips, indexes 0 to 2 pass.
bool Valid(int32_t auctionIndex) {
  const AuctionTablesState& a = AuctionTables();
  return a.Loaded() && auctionIndex >= 0 && static_cast<size_t>(auctionIndex) < a.scrips.size();
}

}  // namespace

AuctionMarketHooks& AuctionMarket() {
  static AuctionMarketHooks hooks;
  return hooks;
}

AuctionWindowsState& AuctionWindows() {
  static AuctionWindowsState state;
  return state;
}

void ResetAuctionWindows() { AuctionWindows() = AuctionWindowsState{}; }

int ConnectAuctionMarket() { return AuctionMarket().startOfAuction(); }

int32_t FindAuctionScrip(int32_t scripCode) { return FindAuctionScrip(AuctionTables(), scripCode); }

bool SendAuctionMarketPictureQuery(int32_t auctionIndex) {
  if (!Valid(auctionIndex)) return false;
  const auto bytes = AuctionPictureBytes(AuctionTables().scrips[static_cast<size_t>(auctionIndex)].scripCode);
  return AuctionMarket().sendRequest(bytes.data(), bytes.size(), kAuctionPictureConversion) != -1;
}

void ShowAuctionDetails(int32_t auctionIndex) {
  if (!Valid(auctionIndex)) return;
  // Recorded before the hook runs, and kept even when no window is attached.
  AuctionTables().detailsScrip = auctionIndex;
  if (AuctionMarket().showDetails) AuctionMarket().showDetails(auctionIndex);
}

void PassScripToOfferEntry(int32_t auctionIndex) {
  if (!Valid(auctionIndex)) return;
  AuctionWindows().offerEntryScrip = auctionIndex;
  if (AuctionMarket().fillOfferEntry) AuctionMarket().fillOfferEntry(auctionIndex);
}

void CreateAuctionDetailsWindow() {
  AuctionWindows().detailsWindowMade = true;
  if (AuctionMarket().createDetailsWindow) AuctionMarket().createDetailsWindow();
}
