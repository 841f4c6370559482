// The rows of the deeper market view: from the five entries of a reply, up
// to ten buy and ten sell rows of rate and quantity. A price point row keeps
// its own quantity and is shaded; a level row shows the side's cumulative
// level quantity. Buy rows are sorted highest rate first, sell rows lowest
// first (equal rates: larger quantity first), and a rate met twice on a side
// keeps its first row, unshaded, the later one removed and a blank row left
// at the end of the count.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/deeper_market.h"

struct DeeperDepthRow {
  int32_t rate = 0;
  int64_t quantity = 0;  // shown whole
  int32_t pricePoint = 0;  // 1: a price point row, shaded
};

struct DeeperMarketSide {
  std::array<DeeperDepthRow, 10> rows{};
  int count = 0;
  int64_t cumulative = 0;
};

struct DeeperMarketRows {
  DeeperMarketSide buy, sell;
  int64_t totalBuy = 0, totalSell = 0;
};

// Rows of the reply's entries (a decoded reply); both sides reset first.
void BuildDeeperMarketRows(DeeperMarketRows& rows, const protocol::DeeperMarketReply& reply);

// A row's texts: the quantity ("%lld", " " for 0) and the rate ("% 6.2f" of
// hundredths, "% 6.4f" of ten-thousandths for a currency contract, trimmed;
// " " for a quantity of 0 and, except for a spread contract, a negative rate).
std::string DeeperQuantityText(const DeeperDepthRow& row);
std::string DeeperRateText(const DeeperDepthRow& row, bool currency, bool spread);
// A total box: the signed decimal, empty for 0.
std::string DeeperTotalText(int64_t total);
