// The pending offers list's filters (scrip code or id, client; "%" ends a
// prefix) and its sort keys.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/controls/listview.h"

#include "workstation/auctions/auction_tables.h"
#include "workstation/auctions/offers_table.h"
#include "workstation/market/master_text.h"  // TrimBlanks

bool OfferPassesFilters(const AuctionTablesState& a, const OfferSlot& offer, std::string_view scripFilter,
                        std::string_view clientFilter);
// The "% Deviation" of an offer from its scrip's closing rate; false when it has none.
bool OfferDeviation(const AuctionTablesState& a, const OfferSlot& offer, double& deviation);
// Negative, 0 or positive: `x` before `y` by column `column` ascending (flag 0; % Deviation descending).
int CompareOffers(const AuctionTablesState& a, const OfferSlot& x, const OfferSlot& y, int column);

// The texts a sort by `column` compares (scrip ids; client ids for column
// 5), ranked once over `offers` in CompareOffers's text order.
struct OfferTextRanks {
  std::vector<uint32_t> scrip, client;
};
OfferTextRanks RankOfferTexts(const AuctionTablesState& a, std::span<const OfferSlot> offers, int column);
// The sort key of the offer at `place` in the ranked offers: sorted by it
// (stable; reversed for a set flag) the offers come in CompareOffers's order.
platform::LvSortKey OfferSortKey(const AuctionTablesState& a, const OfferSlot& offer, const OfferTextRanks& ranks,
                                 size_t place, int column);

// The pending offers' CSV: its header and one offer's line (the scrip id as
// stored, the rate in paise, the deviation empty when there is none).
std::string PendingOffersCsvHeader();
std::string PendingOfferCsvLine(const AuctionTablesState& a, const OfferSlot& offer);
