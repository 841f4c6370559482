/*
 * Decides whether an auction offer may go out, for new offers and changed ones alike.
 * ValidateOffer runs its checks in a fixed order and stops at the first refusal, which carries the
 * reply text and the field to return to. Questions to the user and client lookups go through the
 * supplied services, so the order also decides which boxes appear. The price band test stands
 * apart: ValidateOffer reaches a band check only through the `reasonable` service.
 */
#include "workstation/auctions/offer_checks.h"

#include <cstdio>
#include <cstdlib>

#include "workstation/limits/rounding/price_rounding.h"

namespace {

// An empty message refuses silently and only moves the focus.
OfferCheckResult Refuse(std::string message, OfferCheckFocus focus) {
  OfferCheckResult r;
  r.message = std::move(message);
  r.focus = focus;
  return r;
}

}  // namespace

bool ConsistsOnlyOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool HasLineBreakingChars(std::string_view text) {
  for (const char c : text) {
    // Converted to unsigned first, since with a signed char bytes from 0x80 up would be negative
    // and count as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '|' || c == '~') return true;
  }
  return false;
}

OfferCheckResult ValidateOffer(const AuctionTablesState& a, const OfferCheckInput& in, const OfferCheckServices& s) {
  const bool m = in.modify;
  const auto valid = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < a.scrips.size(); };
  // Steps 1-3: the scrip.
  if (m) {
    if (in.idListScrip == -2) return Refuse("No Offer Selected", OfferCheckFocus::kList);
    if (!valid(in.idListScrip)) return Refuse("", OfferCheckFocus::kList);
  } else {
    if (in.codeListScrip < 0 || in.idListScrip < 0) return Refuse("", OfferCheckFocus::kNone);
    // On an add both lists must point at the same auction scrip: 4 in one and 5 in the other is
    // refused.
    if (in.codeListScrip != in.idListScrip || !valid(in.idListScrip))
      return Refuse("Please check Scrip Id and Scrip Code", OfferCheckFocus::kScripIdList);
  }
  const int32_t index = in.idListScrip;
  const AuctionScripRecord& scrip = a.scrips[static_cast<size_t>(index)];
  const OfferCheckFocus back = m ? OfferCheckFocus::kList : OfferCheckFocus::kScripIdList;
  // Steps 4-9: the quantity.
  const long long quantity = std::atoll(in.quantityText.c_str());
  // Comes before the character check, so "abc" reads as 0 and gets this text, while "12x" reads as
  // 12 and is refused as non-numeric below.
  if (quantity < 1) return Refuse(m ? "Qty should be greater than zero" : "Qty should be greater than zero ", OfferCheckFocus::kQuantity);
  // This cap also keeps the later narrowing to 32 bits lossless.
  if (quantity > 999'999'999) return Refuse(m ? "Qty Invalid or too large" : "Qty Invalid or Too Large", OfferCheckFocus::kQuantity);
  if (!ConsistsOnlyOf(in.quantityText, "0123456789 ")) return Refuse("Non-Numeric Qty", OfferCheckFocus::kQuantity);
  // Reaching the limit is enough to ask. Yes lets the remaining checks run.
  if (s.limits.quantityOn && quantity >= s.limits.quantity) {
    char text[160];
    std::snprintf(text, sizeof text, "Current Offer Qty = %ld \nWarning limit = %ld \nDo you still want to continue?",
                  long(quantity), long(s.limits.quantity));
    if (!s.ask(text, "OFFER WARNING!")) return Refuse("", back);
  }
  if (quantity > scrip.auctionQuantity)
    return Refuse(m ? "Qty should  not exceed Auction Qty" : "Qty should not exceed Auction Qty", OfferCheckFocus::kQuantity);
  // A trading unit of 0 imposes no multiple.
  if (scrip.tradingUnit > 0 && quantity % scrip.tradingUnit != 0)
    return Refuse("No Odd Lots possible", OfferCheckFocus::kQuantity);
  // Steps 10-11: the rate.
  if (!ConsistsOnlyOf(in.rateText, "0123456789.")) return Refuse("Illegal Characters in Rate", OfferCheckFocus::kRate);
  const double rate = std::atof(in.rateText.c_str());
  // An empty rate passes the character check, reads as 0 and is refused here. The upper bound
  // makes 2,140,000,000 paise, still within a signed 32-bit integer.
  if (!(rate > 0) || rate > 21'400'000) return Refuse("Invalid Offer Rate", OfferCheckFocus::kRate);
  // Steps 12-13: the client.
  if (HasLineBreakingChars(in.clientId)) return Refuse("Invalid character in Client ID", OfferCheckFocus::kClient);
  if (std::string refusal = s.clientIdRefusal(in.clientId); !refusal.empty())
    return Refuse(m ? "Valid Client ID required for Demat/Physical entry" : refusal, OfferCheckFocus::kClient);
  // Starts as the entered id, so that stays the result if the service approves without setting
  // another.
  std::string client = in.clientId;
  if (!s.shortClient(in.clientId, client)) return Refuse("", OfferCheckFocus::kClient);
  // Steps 14-15: tick and ceiling.
  const int64_t paise = RoundToNearest(rate * 100);
  // With a tick of 5, a rate of 10.05 gives 1005 paise and passes, while 10.03 gives 1003 and is
  // refused. A tick of 0 skips the check.
  if (scrip.tickSize > 0 && paise % scrip.tickSize != 0) return Refuse("Rate should be a multiple of Tick", OfferCheckFocus::kRate);
  if (paise > scrip.ceilingRate) return Refuse("Rate should not exceed Ceiling Rate", OfferCheckFocus::kRate);
  // Step 16: the value warning.
  const double value = double(std::atoll(in.quantityText.c_str())) * std::atof(in.rateText.c_str());
  if (s.limits.valueOn && value >= s.limits.value) {
    char amount[32], text[200];
    std::snprintf(amount, sizeof amount, "%10.2lf", value);
    std::snprintf(text, sizeof text, "Current Offer Value = %s \nWarning limit = %ld \nDo you still want to continue?",
                  amount, long(s.limits.value));
    if (!s.ask(text, "OFFER WARNING!")) return Refuse("", back);
  }
  // Step 17: the price band.
  if (!s.reasonable(rate, index) &&
      !s.ask("Offer Rate is out of Price Reasonability Range. \nDo you wish to continue?", "WARNING"))
    return Refuse("", OfferCheckFocus::kNone);
  OfferCheckResult r;
  r.ok = true;
  r.quantity = static_cast<int32_t>(quantity);
  r.ratePaise = paise;
  r.clientId = client;
  return r;
}

// For a reference of 10000 paise and a band text of "20", the width is 20 rupees and the limits
// are 8000 and 12000 paise. Both limits are refused, so 8001 to 11999 pass.
bool CheckOfferPriceReasonability(double rateRupees, int32_t referencePaise, int32_t closingRate, int16_t tick,
                                  const OfferBandSettings& settings) {
  if (settings.onFlag == 44) return true;
  const double ref = (referencePaise != 0 ? referencePaise : closingRate) / 100.0;
  // A boundary belongs to the higher band: a reference of exactly 5 rupees uses band 1, and 50
  // uses band 2.
  const int band = ref < 5 ? 0 : ref < 50 ? 1 : ref < 500 ? 2 : ref < 5000 ? 3 : 4;
  const double p = std::atof(settings.bands[band].c_str());
  double w = p * ref / 100;
  // The tick is in paise and the width in rupees. At a reference of 1 rupee and 2 percent the
  // width is 0.02, which a tick of 5 raises to 0.05.
  if (tick / 100.0 > w) w = tick / 100.0;
  const auto upper = static_cast<int64_t>(ref * 100 + w * 100);
  const auto lower = static_cast<int64_t>(ref * 100 - w * 100);
  // The small nudge guards the truncation: 1.15 * 100 comes out just below 115 in floating point
  // and would otherwise become 114.
  const auto r = static_cast<int64_t>(rateRupees * 100 + (rateRupees < 0 ? -0.000001 : 0.000001));
  return lower < r && r < upper;
}
