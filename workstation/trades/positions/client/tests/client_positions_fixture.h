// A small scrip master (two equity scrips and a currency contract of
// multiplier 1000), a trade book filled record by record, fixed last traded
// prices, and the log-on kind of the test (trader 101 or administrator 200).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/client/client_position_stores.h"

namespace positionstest {

inline constexpr int32_t kAeq = 0;   // "AEQ", display name "  Aeq Ltd "
inline constexpr int32_t kBeq = 1;   // "BEQ"
inline constexpr int32_t kCusd = 2;  // "CUSD", currency, multiplier 1000

struct BookTrade {
  int32_t scrip = kAeq;
  char side = 'B';
  int32_t quantity = 10;
  int32_t rate = 10000;
  const char* client = "1001";
  uint16_t clientType = 30;
  char kind = 'L';
  int16_t dma = -1;
  uint32_t flags = 0;
};

class ClientPositionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    ScripMasterState& master = ScripMaster();
    const struct {
      const char* id;
      const char* name;
      char segment;
      int32_t multiplier;
    } scrips[] = {{"AEQ", "  Aeq Ltd ", 'E', 1}, {"BEQ", "Beq", 'E', 1}, {"CUSD", "CUSD", 'X', 1000}};
    for (const auto& s : scrips) {
      ScripMasterRecord r{};
      std::strncpy(r.ScripId, s.id, sizeof r.ScripId - 1);
      std::strncpy(r.DisplayName, s.name, sizeof r.DisplayName - 1);
      r.Segment = s.segment;
      r.LotMultiplier = s.multiplier;
      master.scripMaster.push_back(r);
    }
    FreshBook();
  }
  // An empty book and fresh client-wise stores; the prices and boxes of the test.
  void FreshBook() {
    ResetTrades();
    Trades().services.isAdministrator = [this] { return administrator_; };
    Trades().hooks.expandClientTradeData = ExpandClientTradeData;
    ASSERT_EQ(AllocTradeBook(), 1);
    Trades().lastTradeIndex = InitTradeRecords(0);
    ResetClientPositions();
    ClientPositions().failureBox = [this](std::string_view text) { boxes_ += std::string(text) + "\n"; };
    ClientPositions().lastTradedPrice = [this](int32_t scrip) {
      const auto it = prices_.find(scrip);
      return it == prices_.end() ? 0 : it->second;
    };
    ASSERT_EQ(AllocClientTradeData(), 1);
  }
  void TearDown() override {
    ResetClientPositions();
    ResetTrades();
    ResetScripMaster();
  }

  static TradeRecord RecordOf(const BookTrade& t, uint32_t number) {
    TradeRecord r = FreeTradeRecord();
    SetTradeText(r.ScripId, TradeText(ScripMaster().scripMaster[size_t(t.scrip)].ScripId));
    r.TradeNumber = number;
    r.Rate = t.rate;
    r.Quantity = t.quantity;
    r.Side = t.side;
    r.Kind = t.kind;
    SetTradeText(r.ClientId, t.client);
    r.ClientType = t.clientType;
    r.DmaMarker = t.dma;
    r.TradeFlags = t.flags;
    return r;
  }
  // Books the trade as the trade thread does; `feed` first hands it to the client-wise feed.
  int32_t Book(const BookTrade& t, bool feed = false) {
    TradeRecord* slot = TradeBeingBooked();
    EXPECT_NE(slot, nullptr);
    *slot = RecordOf(t, ++number_);
    int32_t row = -3;
    if (feed) row = AddTradeToClientPositions(*slot);
    CommitBookedTrade();
    return row;
  }
  void SelectClient(const char* id, uint16_t type = 30) { ClientPositions().selected = {id, type, -1}; }

  bool administrator_ = false;
  std::map<int32_t, int32_t> prices_;
  std::string boxes_;
  uint32_t number_ = 0;
};

}  // namespace positionstest
