// The offer checks as the windows run them: the questions as boxes, the
// client id reader, the short client list, the trader's warning limits and
// the price reasonability settings; the refusal goes to the reply line.
#pragma once

#include "platform/window/window.h"
#include "workstation/auctions/offer_checks.h"

OfferCheckResult RunOfferChecks(platform::Hwnd window, const OfferCheckInput& input, int replyControl);
// The add's checks (the offer entry's fields) and the change's (the pending offers').
inline OfferCheckResult ValidateOfferAdd(platform::Hwnd window, const OfferCheckInput& input, int replyControl) {
  return RunOfferChecks(window, input, replyControl);
}
inline OfferCheckResult ValidateOfferModify(platform::Hwnd window, const OfferCheckInput& input, int replyControl) {
  return RunOfferChecks(window, input, replyControl);
}
// The price band of the settings for a rate (rupees) of auction scrip `auctionScrip`.
bool AuctionRateReasonable(double rateRupees, int32_t auctionScrip);
