#include "workstation/marketinfo/scriphelp/deeper_market_rows.h"

#include <algorithm>
#include <cstdio>

#include "workstation/market/sort_comparators.h"

namespace {

void Append(DeeperMarketSide& side, DeeperDepthRow row) {
  if (side.count < static_cast<int>(side.rows.size())) side.rows[static_cast<size_t>(side.count++)] = row;
}

// One entry's rows of one side: its price point when it differs from its
// level and has a quantity, then its level at the cumulative quantity.
void AddDepthRows(DeeperMarketSide& side, int32_t pointRate, int64_t pointQty, int32_t levelRate, int32_t levelQty) {
  side.cumulative += levelQty;
  if (levelRate != pointRate) {
    if (pointQty != 0) Append(side, {pointRate, pointQty, 1});
    Append(side, {levelRate, side.cumulative, 0});
    return;
  }
  Append(side, {levelRate, pointQty != 0 ? pointQty : side.cumulative, 0});
}

void AddBuyDepthRows(DeeperMarketSide& buy, const protocol::DeeperMarketEntry& e) {
  AddDepthRows(buy, e.buyPointRate, e.buyPointQty, e.buyLevelRate, e.buyLevelQty);
}

void AddSellDepthRows(DeeperMarketSide& sell, const protocol::DeeperMarketEntry& e) {
  AddDepthRows(sell, e.sellPointRate, e.sellPointQty, e.sellLevelRate, e.sellLevelQty);
}

DepthRow Key(const DeeperDepthRow& row) {
  // The comparators' second key orders equal rates by quantity; a quantity
  // beyond 32 bits is held at the limit for the comparison only.
  const int64_t q = std::clamp<int64_t>(row.quantity, INT32_MIN, INT32_MAX);
  return DepthRow{row.rate, static_cast<int32_t>(q), row.pricePoint};
}

void Sort(DeeperMarketSide& side, bool highestFirst) {
  auto begin = side.rows.begin(), end = side.rows.begin() + side.count;
  std::stable_sort(begin, end, [highestFirst](const DeeperDepthRow& a, const DeeperDepthRow& b) {
    return (highestFirst ? CompareDepthRowDesc(Key(a), Key(b)) : CompareDepthRowAsc(Key(a), Key(b))) < 0;
  });
}

void RemoveDuplicateRates(DeeperMarketSide& side) {
  const int n = side.count;
  for (int k = 0; k < n; ++k) {
    for (int j = k + 1; j < n;) {
      if (side.rows[static_cast<size_t>(j)].rate != side.rows[static_cast<size_t>(k)].rate) {
        ++j;
        continue;
      }
      side.rows[static_cast<size_t>(k)].pricePoint = 0;
      for (int m = j; m + 1 < n; ++m) side.rows[static_cast<size_t>(m)] = side.rows[static_cast<size_t>(m + 1)];
      side.rows[static_cast<size_t>(n - 1)] = DeeperDepthRow{};
      // The place of the removed row is compared again; a zeroed row at the
      // end matches only a zero rate, and removing it changes nothing shown.
      if (side.rows[static_cast<size_t>(j)].rate == 0 && side.rows[static_cast<size_t>(j)].quantity == 0) break;
    }
  }
}

}  // namespace

void BuildDeeperMarketRows(DeeperMarketRows& rows, const protocol::DeeperMarketReply& reply) {
  rows = DeeperMarketRows{};
  for (const protocol::DeeperMarketEntry& e : reply.entries) {
    const protocol::DeeperMarketEntry entry = e;  // packed: read by value
    if (entry.buyLevelQty != 0) AddBuyDepthRows(rows.buy, entry);
    if (entry.sellLevelQty != 0) AddSellDepthRows(rows.sell, entry);
  }
  rows.totalBuy = reply.totalBuyQty;
  rows.totalSell = reply.totalSellQty;
  Sort(rows.buy, true);
  Sort(rows.sell, false);
  RemoveDuplicateRates(rows.buy);
  RemoveDuplicateRates(rows.sell);
}

std::string DeeperQuantityText(const DeeperDepthRow& row) {
  if (row.quantity == 0) return " ";
  return std::to_string(row.quantity);
}

std::string DeeperRateText(const DeeperDepthRow& row, bool currency, bool spread) {
  if (row.quantity == 0 || (!spread && row.rate < 0)) return " ";
  char text[40];
  if (currency)
    std::snprintf(text, sizeof text, "% 6.4f", static_cast<double>(row.rate) / 10000.0);
  else
    std::snprintf(text, sizeof text, "% 6.2f", static_cast<double>(row.rate) / 100.0);
  std::string s(text);
  const size_t first = s.find_first_not_of(' ');
  const size_t last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::string DeeperTotalText(int64_t total) { return total == 0 ? std::string() : std::to_string(total); }
