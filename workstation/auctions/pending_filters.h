// The pending offers list's filters (scrip code or id, client; "%" ends a
// prefix) and its sort keys.
#pragma once

#include <string>
#include <string_view>

#include "workstation/auctions/auction_tables.h"
#include "workstation/auctions/offers_table.h"
#include "workstation/market/master_text.h"  // TrimBlanks

bool OfferPassesFilters(const AuctionTablesState& a, const OfferSlot& offer, std::string_view scripFilter,
                        std::string_view clientFilter);
// The "% Deviation" of an offer from its scrip's closing rate; false when it has none.
bool OfferDeviation(const AuctionTablesState& a, const OfferSlot& offer, double& deviation);
// Negative, 0 or positive: `x` before `y` by column `column` ascending (flag 0; % Deviation descending).
int CompareOffers(const AuctionTablesState& a, const OfferSlot& x, const OfferSlot& y, int column);

// The pending offers' CSV: its header and one offer's line (the scrip id as
// stored, the rate in paise, the deviation empty when there is none).
std::string PendingOffersCsvHeader();
std::string PendingOfferCsvLine(const AuctionTablesState& a, const OfferSlot& offer);
