// The auction market as the market watch and the broadcast intake use it:
// the start of the auction (the auction windows' StartOfAuction, through a
// hook), the auction scrip look-up, the auction market picture request of
// the details window, and the scrip a touchline row hands the offer entry
// and the auction details window.
#pragma once

#include <array>
#include <cstdint>

#include "common/named_hook.h"

// What the auction side asks of the market watch and the host link, and
// what the watch asks of the auction windows.
struct AuctionMarketHooks {
  // The market watch after a failed connection it asked for: brought to the
  // top and enabled, MW # 1 shown (its command 8037), "- Markets -" selected.
  NamedHook<void()> showWatchProfile{"AuctionMarketHooks::showWatchProfile"};
  // The market watch's markets combo enabled again.
  NamedHook<void()> enableMarketsCombo{"AuctionMarketHooks::enableMarketsCombo"};
  // Sends a request to the host for the auction details window; -1 refused.
  NamedHook<int(const uint8_t* bytes, size_t length, int conversion)> sendRequest{"AuctionMarketHooks::sendRequest"};
  // The offer entry's single-order warning tests of an offer's quantity and
  // value (rupees): 0 none, 1 quantity, 2 value, 3 both reached. The lot form
  // counts a currency contract's quantity times its multiplier.
  NamedHook<int(int32_t quantity, double value)> checkOfferWarningLimits{"AuctionMarketHooks::checkOfferWarningLimits"};
  NamedHook<int(int32_t quantity, double value, int32_t scripIndex)> checkLotOfferWarningLimits{
      "AuctionMarketHooks::checkLotOfferWarningLimits"};
  // The auction windows' start of the auction: 1 available (or on its way), 0 not now.
  NamedHook<int()> startOfAuction{"AuctionMarketHooks::startOfAuction"};
  // The offer entry window shows auction scrip `auctionIndex`.
  NamedHook<void(int32_t auctionIndex)> fillOfferEntry{"AuctionMarketHooks::fillOfferEntry"};
  // The auction details window: made (when it is not yet), and showing a scrip.
  NamedHook<void()> createDetailsWindow{"AuctionMarketHooks::createDetailsWindow"};
  NamedHook<void(int32_t auctionIndex)> showDetails{"AuctionMarketHooks::showDetails"};
};
AuctionMarketHooks& AuctionMarket();

struct AuctionWindowsState {
  bool askedByWatch = false;   // the market watch's ask flag
  bool requested = false;      // `AuctionViewRequested`: the touchline waits for the auction market
  int32_t offerEntryScrip = -1;  // the scrip a touchline row last handed the offer entry
  bool detailsWindowMade = false;
};
AuctionWindowsState& AuctionWindows();
void ResetAuctionWindows();

// The market watch asks for the auction market: StartOfAuction.
int ConnectAuctionMarket();
// The auction table index of the scrip with that code, or -1.
int32_t FindAuctionScrip(int32_t scripCode);
// Request 2222 for auction scrip `auctionIndex` (false when there is none or the host link refused).
inline constexpr int32_t kAuctionPictureCode = 2222;
inline constexpr int kAuctionPictureConversion = 91;
bool SendAuctionMarketPictureQuery(int32_t auctionIndex);
// The auction details window shows auction scrip `auctionIndex`.
void ShowAuctionDetails(int32_t auctionIndex);
// A touchline row hands the offer entry auction scrip `auctionIndex`.
void PassScripToOfferEntry(int32_t auctionIndex);
void CreateAuctionDetailsWindow();
