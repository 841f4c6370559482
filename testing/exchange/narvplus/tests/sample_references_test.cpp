// The counterparty's reference prices come from the sample market's feed.
#include <gtest/gtest.h>

#include <set>

#include "testing/exchange/narvplus/sample_references.h"

namespace sample_references {
namespace {

using testexchange::HostSegment;

// Generates a market for a fixed date and checks its reference prices against the market's own
// lists, segment by segment.
TEST(SampleReferences, EveryInstrumentOfTheMarketHasItsPreviousClose) {
  testexchange::MarketPlan plan;
  plan.date = {2024, 3, 15};
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  const auto references = testexchange::SampleReferences(market, plan.seed);
  std::set<int64_t> equities, derivatives, currency;
  // Whatever is neither equity nor derivatives lands in the currency set, so a price filed under a
  // wrong segment fails the comparisons below.
  for (const auto& r : references) {
    EXPECT_GT(r.price, 0);
    EXPECT_GT(r.tick, 0);
    (r.segment == HostSegment::kEquity ? equities : r.segment == HostSegment::kDerivatives ? derivatives : currency)
        .insert(r.instrument);
  }
  // Comparing whole sets catches a missing instrument as well as one the market does not have,
  // whatever order the references come in.
  std::set<int64_t> wantEquities, wantDerivatives, wantCurrency;
  for (const auto& e : market.equities) wantEquities.insert(e.code);
  for (const auto& c : market.derivativeContracts) wantDerivatives.insert(c.code);
  for (const auto& c : market.currencyContracts) wantCurrency.insert(c.code);
  EXPECT_EQ(equities, wantEquities);
  EXPECT_EQ(derivatives, wantDerivatives);
  EXPECT_EQ(currency, wantCurrency);
  // The same market and seed give the same prices.
  const auto again = testexchange::SampleReferences(market, plan.seed);
  // Fatal, because the loop indexes both lists by the same number.
  ASSERT_EQ(again.size(), references.size());
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].price, references[i].price);
}

}  // namespace
}  // namespace sample_references
