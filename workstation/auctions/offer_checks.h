// The checks an offer passes before it is added (offer entry) or changed
// (pending offers): its scrip, quantity, rate and client against the auction
// scrip, the trader's warning limits, the short client list and the price
// reasonability band. The same sequence for both, each with its own texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "workstation/auctions/auction_tables.h"

enum class OfferCheckFocus { kNone, kScripIdList, kList, kQuantity, kRate, kClient, kChange };

struct OfferCheckInput {
  bool modify = false;
  // Add: the scrip code list's and the scrip id list's auction scrips (-1 none).
  // Modify: both the selected offer's auction scrip (-2 no offer selected, -1 none).
  int32_t codeListScrip = -1;
  int32_t idListScrip = -1;
  std::string quantityText;
  std::string rateText;
  std::string clientId;
};

struct OfferWarningLimits {
  bool quantityOn = false;
  int32_t quantity = 0;
  bool valueOn = false;
  double value = 0;  // rupees
};

// What the checks ask of the windows around them.
struct OfferCheckServices {
  // A Yes/No question ("OFFER WARNING!" or "WARNING"): true for Yes.
  std::function<bool(const std::string& text, const std::string& caption)> ask;
  // The client id reader: empty when accepted, else its text.
  std::function<std::string(const std::string& client)> clientIdRefusal;
  // The short client list: true to go on, `resolved` the client code to send.
  std::function<bool(const std::string& client, std::string& resolved)> shortClient;
  // The price band: true inside (or off).
  std::function<bool(double rateRupees, int32_t auctionScrip)> reasonable;
  OfferWarningLimits limits;
};

struct OfferCheckResult {
  bool ok = false;
  std::string message;  // for the reply line (empty: none)
  OfferCheckFocus focus = OfferCheckFocus::kNone;
  int32_t quantity = 0;
  int64_t ratePaise = 0;
  std::string clientId;  // the resolved client
};

OfferCheckResult ValidateOffer(const AuctionTablesState& a, const OfferCheckInput& in, const OfferCheckServices& s);

// True when every character of `text` is one of `allowed` (an empty text is).
bool ConsistsOnlyOf(std::string_view text, std::string_view allowed);

// Control characters, '|' and '~' are refused in texts the gateway puts on its text line.
bool HasLineBreakingChars(std::string_view text);

struct OfferBandSettings {
  int32_t onFlag = 33;  // 44: off
  std::string bands[5];
};
// True when `rateRupees` is strictly inside the band around the reference
// (paise; the closing rate when 0), never narrower than one tick.
bool CheckOfferPriceReasonability(double rateRupees, int32_t referencePaise, int32_t closingRate, int16_t tick,
                                  const OfferBandSettings& settings);
