/*
 * Decides which pending offers are listed, in what order, and how they are written as CSV. An
 * offer reaches its scrip through the index auctionScrip, checked against the table on each use.
 * The order exists twice: CompareOffers compares two offers directly, while RankOfferTexts and
 * OfferSortKey turn the same rules into keys, with texts replaced by ranks computed once. A change
 * to a column or its tie-break has to be made in both, or the two orders part.
 */
#include "workstation/auctions/pending_filters.h"

#include <cstdio>
#include <cstring>

#include "common/text_ranks.h"
#include "workstation/market/master_text.h"

namespace {

// The view points into the scrip table, so it must not outlive a change to that table. An index
// outside the table gives an empty id.
std::string_view ScripId(const AuctionTablesState& a, const OfferSlot& o) {
  if (o.auctionScrip < 0 || static_cast<size_t>(o.auctionScrip) >= a.scrips.size()) return {};
  return a.scrips[static_cast<size_t>(o.auctionScrip)].scripId;
}

// The filter's rule: "%" alone none, "X%" a prefix, else the whole text.
bool Matches(std::string_view value, std::string_view filter) {
  if (filter.empty() || filter == "%") return true;
  // A "%" counts as a wildcard only at the end: "53%" takes 530001, while "5%3" is compared as
  // plain text.
  const size_t percent = filter.find('%');
  if (percent != std::string_view::npos && percent == filter.size() - 1)
    return value.substr(0, percent) == filter.substr(0, percent);
  return value == filter;
}

// Callers widen to 64 bits before subtracting, since the difference of two int32_t values may not
// fit in 32.
int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
// strcoll follows the current locale and needs terminated strings, hence the copies.
int Text(std::string_view x, std::string_view y) { return std::strcoll(std::string(x).c_str(), std::string(y).c_str()); }
int Seconds(const OfferSlot& o) { return o.time[0] * 3600 + o.time[1] * 60 + o.time[2]; }

}  // namespace

bool OfferPassesFilters(const AuctionTablesState& a, const OfferSlot& offer, std::string_view scripFilter,
                        std::string_view clientFilter) {
  const std::string scrip(TrimBlanks(scripFilter));
  const std::string client(TrimBlanks(clientFilter));
  if (!scrip.empty()) {
    // A filter of digits and "%" alone is matched against the scrip code, any other against the
    // id. The id is trimmed because it is stored padded, so "ABC" can equal "ABC        ".
    const bool code = scrip.find_first_not_of("0123456789%") == std::string::npos;
    const std::string value = code ? std::to_string(offer.scripCode) : std::string(TrimBlanks(ScripId(a, offer)));
    if (!Matches(value, scrip)) return false;
  }
  return client.empty() || Matches(offer.clientId, client);
}

bool OfferDeviation(const AuctionTablesState& a, const OfferSlot& offer, double& deviation) {
  if (offer.auctionScrip < 0 || static_cast<size_t>(offer.auctionScrip) >= a.scrips.size()) return false;
  const int32_t closing = a.scrips[static_cast<size_t>(offer.auctionScrip)].closingRate;
  if (offer.rate == 0 || closing == 0) return false;
  // A rate of 1100 against a closing rate of 1000 gives 10. When false is returned, `deviation` is
  // left as the caller set it.
  deviation = double(float(double(offer.rate) / closing * 100 - 100));
  return true;
}

int CompareOffers(const AuctionTablesState& a, const OfferSlot& x, const OfferSlot& y, int column) {
  int c = 0;
  switch (column) {
    case 0: c = Text(ScripId(a, x), ScripId(a, y)); return c ? c : Sign(int64_t(x.offerId) - y.offerId);
    case 1: return Sign(int64_t(x.rate) - y.rate);
    case 2: return Sign(int64_t(x.quantity) - y.quantity);
    case 3: return Sign(int64_t(x.executedQuantity) - y.executedQuantity);
    case 4: {
      // Descending at flag 0; an offer without a deviation goes last.
      double dx = 0, dy = 0;
      const bool hx = OfferDeviation(a, x, dx), hy = OfferDeviation(a, y, dy);
      if (hx != hy) return hx ? -1 : 1;
      return dx > dy ? -1 : dx < dy ? 1 : 0;
    }
    case 5: c = Text(x.clientId, y.clientId); break;
    case 6: c = Sign(Seconds(x) - Seconds(y)); break;
    case 7: return Sign(int64_t(x.offerId) - y.offerId);
    default: return 0;
  }
  // Equal clients or times fall back to scrip id, then offer id. The numeric columns return 0 on a
  // tie and leave the order to a stable sort.
  if (!c) c = Text(ScripId(a, x), ScripId(a, y));
  return c ? c : Sign(int64_t(x.offerId) - y.offerId);
}

std::string PendingOffersCsvHeader() { return "ScripId,Rate,Off.Qty,Exe.Qty,% Deviation,Client,Time,Id,Filler\n"; }

std::string PendingOfferCsvLine(const AuctionTablesState& a, const OfferSlot& offer) {
  char deviation[32] = "";
  double d = 0;
  if (OfferDeviation(a, offer, d)) std::snprintf(deviation, sizeof deviation, "%.2f", d);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", offer.time[0], offer.time[1], offer.time[2]);
  char line[160];
  std::snprintf(line, sizeof line, "%s,%ld,%ld,%ld,%s,%s,%s,%ld,%s\n", std::string(ScripId(a, offer)).c_str(),
                long(offer.rate), long(offer.quantity), long(offer.executedQuantity), deviation, offer.clientId.c_str(),
                time, long(offer.offerId), "C");
  return line;
}

OfferTextRanks RankOfferTexts(const AuctionTablesState& a, std::span<const OfferSlot> offers, int column) {
  OfferTextRanks ranks;
  std::vector<std::string_view> texts(offers.size());
  // The excluded columns do not compare scrip ids in CompareOffers, so ranking them would be
  // wasted work.
  if (column != 1 && column != 2 && column != 3 && column != 4 && column != 7) {
    for (size_t i = 0; i < offers.size(); ++i) texts[i] = ScripId(a, offers[i]);
    ranks.scrip = RankTexts(texts, Text);
  }
  if (column == 5) {
    for (size_t i = 0; i < offers.size(); ++i) texts[i] = offers[i].clientId;
    ranks.client = RankTexts(texts, Text);
  }
  return ranks;
}

platform::LvSortKey OfferSortKey(const AuctionTablesState& a, const OfferSlot& offer, const OfferTextRanks& ranks,
                                 size_t place, int column) {
  auto rankOf = [place](const std::vector<uint32_t>& list) { return place < list.size() ? list[place] : 0u; };
  platform::LvSortKeyWriter key;
  switch (column) {
    case 0: break;
    case 1: return key.Signed(offer.rate, 32).Key();
    case 2: return key.Signed(offer.quantity, 32).Key();
    case 3: return key.Signed(offer.executedQuantity, 32).Key();
    case 4: {
      double deviation = 0;
      const bool has = OfferDeviation(a, offer, deviation);
      // The flag leads the key, so offers with a deviation come before those without; the latter
      // all carry 0 and tie.
      return key.Flag(!has).Real(deviation, true).Key();
    }
    case 5: key.Unsigned(rankOf(ranks.client), 32); break;
    // Three bytes give at most 255*3600 + 255*60 + 255 = 933555, which fits in 20 bits (1048575).
    case 6: key.Unsigned(uint32_t(Seconds(offer)), 20); break;
    case 7: return key.Signed(offer.offerId, 32).Key();
    default: return {};
  }
  // The same tie-break as at the end of CompareOffers; for column 0 it is the whole key.
  return key.Unsigned(rankOf(ranks.scrip), 32).Signed(offer.offerId, 32).Key();
}
