#include "workstation/auctions/auction_market.h"

#include <cstring>

#include "workstation/auctions/auction_tables.h"

namespace {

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

bool ConnectAuctionMarket() {
  AuctionWindowsState& w = AuctionWindows();
  AuctionTablesState& a = AuctionTables();
  // This version has no auction host to connect to nor auction scrips to
  // download: the request fails at once.
  a.connected = false;
  w.requested = false;
  if (w.askedByWatch) {
    w.askedByWatch = false;
    AuctionMarket().showWatchProfile();
  }
  AuctionMarket().enableMarketsCombo();
  return false;
}

int32_t FindAuctionScrip(int32_t scripCode) { return FindAuctionScrip(AuctionTables(), scripCode); }

std::array<uint8_t, 16> AuctionMarketPictureRequest(int32_t scripCode) {
  std::array<uint8_t, 16> bytes{};
  const int32_t code = kAuctionPictureCode;
  const uint16_t one = 1;
  std::memcpy(bytes.data(), &code, 4);
  std::memcpy(bytes.data() + 4, &one, 2);
  std::memcpy(bytes.data() + 12, &scripCode, 4);
  return bytes;
}

bool SendAuctionMarketPictureQuery(int32_t auctionIndex) {
  if (!Valid(auctionIndex)) return false;
  const auto bytes = AuctionMarketPictureRequest(AuctionTables().scrips[static_cast<size_t>(auctionIndex)].scripCode);
  return AuctionMarket().sendRequest(bytes.data(), bytes.size(), kAuctionPictureConversion) != -1;
}

void ShowAuctionDetails(int32_t auctionIndex) {
  if (!Valid(auctionIndex)) return;
  AuctionTablesState& a = AuctionTables();
  a.detailsScrip = auctionIndex;
  a.detailsRefreshMark = '1';
}

void FillOfferEntryFromAuctionScrip(int32_t auctionIndex) {
  if (Valid(auctionIndex)) AuctionWindows().offerEntryScrip = auctionIndex;
}

void CreateAuctionDetailsWindow() { AuctionWindows().detailsWindowMade = true; }
