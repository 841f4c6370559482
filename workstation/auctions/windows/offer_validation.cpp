/*
 * Runs the shared offer checks on behalf of a window. RunOfferChecks fills a table of callbacks
 * and limits, hands it to ValidateOffer with the auction tables, and puts a refusal on the
 * window's reply line. AuctionRateReasonable is one of those callbacks and can also be called on
 * its own.
 */
#include "workstation/auctions/windows/offer_validation.h"

#include "platform/window/message_box.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/field_checks.h"

using namespace platform;

// An index outside the scrip table counts as not reasonable, so a rate without a scrip is refused.
bool AuctionRateReasonable(double rateRupees, int32_t auctionScrip) {
  const AuctionTablesState& a = AuctionTables();
  if (auctionScrip < 0 || static_cast<size_t>(auctionScrip) >= a.scrips.size()) return false;
  const AuctionScripRecord& s = a.scrips[static_cast<size_t>(auctionScrip)];
  const PriceReasonabilitySettings read = ReadPriceReasonabilitySettings();
  OfferBandSettings settings;
  settings.onFlag = read.onFlag;
  for (int i = 0; i < 5; ++i) settings.bands[i] = read.bands[i];
  return CheckOfferPriceReasonability(rateRupees, GetReferencePrice(s.scripCode), s.closingRate, s.tickSize, settings);
}

OfferCheckResult RunOfferChecks(Hwnd window, const OfferCheckInput& input, int replyControl) {
  OfferCheckServices s;
  s.ask = [window](const std::string& text, const std::string& caption) {
    const uint32_t icon = caption == "WARNING" ? MB_ICONEXCLAMATION : MB_ICONQUESTION;
    // No is the default button, so a bare Enter does not accept the question.
    return MessageBox(window, text, caption, MB_YESNO | MB_DEFBUTTON2 | icon) == IDYES;
  };
  s.clientIdRefusal = [](const std::string& client) { return std::string(CheckClientId(client)); };
  s.shortClient = [window, &input, replyControl](const std::string& client, std::string& resolved) {
    if (CheckShortClientList(window, client, input.modify ? 20 : 19, "CLIENT", replyControl) != 0) return false;
    const std::string& id = ShortClientCheck().ResolvedClientId;
    // An empty resolved id means the typed client stands as it is.
    resolved = id.empty() ? client : id;
    return true;
  };
  s.reasonable = AuctionRateReasonable;
  const OrderEntryWarnings& w = Session().orderEntryWarnings;
  s.limits = {w.singleOrderQuantityOn, w.singleOrderQuantity, w.singleOrderValueOn, w.singleOrderValue};
  const OfferCheckResult r = ValidateOffer(AuctionTables(), input, s);
  // A refusal without text leaves the reply line untouched.
  if (!r.ok && !r.message.empty()) SetDlgItemText(window, replyControl, r.message);
  return r;
}
