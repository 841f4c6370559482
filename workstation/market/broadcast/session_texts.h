// The texts of the session changes: the main window's caption after a market
// or PCAS session change and the auction windows' session status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The main window's title after a market or PCAS session change: the one
// market status title (MarketStatusCaption) for the session `code`.
std::string SessionChangeTitle(int32_t code);
// The status of auction session 41..45 for the current auction number text.
std::string AuctionSessionStatus(int32_t code, std::string_view auctionText);

// The captions of the four auction windows for a session status.
struct AuctionWindowCaptions {
  std::string offerEntry;
  std::string pendingOffers;
  std::string batchOfferEntry;
  std::string reportsDownload;
  bool operator==(const AuctionWindowCaptions&) const = default;
};
AuctionWindowCaptions AuctionCaptionsFor(std::string_view status);

inline constexpr std::string_view kReturnedPcasOrderText =
    "You may resubmit Returned  PCAS order/s from Return Order Window";
