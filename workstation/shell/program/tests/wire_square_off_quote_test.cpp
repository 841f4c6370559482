// The square-off batch's quote in the real workstation: the touchline's
// prices, and for the post-closing base of a scrip without a close the daily
// price range file's base price (the touchline's ReferenceClose).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/shell/program/wire_client_positions.h"
#include "workstation/trades/positions/squareoff/square_off_batch_window.h"
#include "workstation/trades/positions/squareoff/square_off_values.h"

namespace {

TEST(WireSquareOffQuote, ThePostClosingBaseFallsBackToTheDailyPriceRangeFilesPrice) {
  ResetMarketDataTables();
  ResetOrderEntryWindow();
  MarketDataTablesState& tables = MarketDataTables();
  tables.createMapping = [](const std::string&, size_t size, MapFailure&) {
    return std::make_unique<MemorySharedMapView>(size);
  };
  ASSERT_EQ(CreateTouchlineMap(tables, 2), 1);
  TouchlineRecord& line = tables.Touchline()[1];
  line.Close = 0;
  line.ReferenceClose = 4850;
  line.BestBuyRate = 4900;
  MarketSessionState() = 5;
  WireClientPositions();
  struct Case {
    char loaded;
    int32_t base;  // -1: none
  };
  for (const Case& c : {Case{'1', 4850}, Case{'0', -1}}) {
    OrderEntryWindow().dailyPriceRangeLoaded = c.loaded;
    const SquareOffQuote q = SquareOffBatchWindow().services.quote(1);
    EXPECT_EQ(q.dailyRangeBase, 4850);
    EXPECT_EQ(SquareOffBasePrice(q, 'S').value_or(-1), c.base) << c.loaded;
  }
  MarketSessionState() = 0;
  ResetMarketDataTables();
  ResetOrderEntryWindow();
}

}  // namespace
