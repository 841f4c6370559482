// A scrip master of three scrips (equity 500010, currency 800001 lot 1000 "CURUSD",
// spread 870001) and a fresh stop-loss table and book whose hooks record
// what reaches the limits, the message screen and the pending-order book.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/notices/stop_loss_replies.h"

// Gives each test a fresh scrip master, table and book. SetUp may be called again between the
// cases of one test, but it does not empty the recording vectors or counters, so such a test
// clears those it checks.
class StopLossFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    ResetStopLossTable();
    ResetStopLossBook();
    ResetStopLoss();
    AddScrip(500010, "ACME", 'E', 1);
    AddScrip(800001, "CURUSD", 'X', 1000);
    AddScrip(870001, "SPRD", 'F', 50, 'S');
    ASSERT_EQ(AllocStopLossTable(), 1);
    // Has to follow the allocation; with highIndex still at -1 no record would be found by key.
    StopLossTable().highIndex = InitStopLossRecords(0);
    // Points at the vector object, not at its elements, so it survives growth; a table reset
    // replaces the vector, so the pointer is set again here.
    StopLoss().table = &StopLossTable().records;
    StopLossHooks& h = StopLossBook().hooks;
    // Bookings are kept as text with six decimals, such as "500010 -1000.000000 B", so a test can
    // compare the amount, sign and side in one string.
    h.updateGroupLimitUsage = [this](int32_t code, double value, char side) {
      groupBookings.push_back(std::to_string(code) + " " + std::to_string(value) + " " + side);
    };
    // Records only the quantity and answers with spreadAnswer, which a test sets to 0 to have the
    // spread refused.
    h.applySpreadOrderLimits = [this](int32_t, int32_t quantity, char) { spreadCalls.push_back(quantity); return spreadAnswer; };
    // Kept as "kind/length", for example "68/778"; the bytes themselves are not recorded.
    h.forwardToMessageScreen = [this](int32_t kind, const void*, int length) {
      screen.push_back(std::to_string(kind) + "/" + std::to_string(length));
    };
    h.triggerToPendingOrders = [this](int32_t index, const uint8_t*) { triggered.push_back(index); };
    h.marketSession = [this] { return session; };
    h.recalculateLimits = [this] { ++recalculations; };
    h.updateLimitCaptions = [] {};
    h.box = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes.emplace_back(text);
      return boxAnswer;
    };
    h.beep = [this](int times) { beeps += times; };
  }

  void AddScrip(int32_t code, const char* id, char segment, int32_t lot, char spread = 0) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    // The id is padded with spaces and copied without its NUL, so it must fit in 39 characters.
    std::memset(r.ScripId, ' ', 39);
    std::memcpy(r.ScripId, id, std::strlen(id));
    r.Segment = segment;
    r.MarketLot = lot;
    r.SpreadColumn28 = spread;
    std::memcpy(r.Group, "A ", 2);
    ScripMasterState& m = ScripMaster();
    // The map entry goes in before the record, so the vector's present size is the index the
    // record is about to get.
    m.scripCodeMap.push_back({code, int32_t(m.scripMaster.size())});
    m.scripMaster.push_back(r);
  }

  // A pending record of the book.
  int32_t Pending(int32_t code, int64_t orderId, char side, int32_t limit, int32_t trigger, int32_t qty) {
    // Only the table gets the record. A test that needs it as a list row also calls
    // AddStopLossItem.
    const int32_t i = TakeStopLossRecord();
    SetStopLossKey(i, code, orderId);
    StopLossRecord& r = *StopLossAt(i);
    r.scripIndex = FindScripByCodeForTest(code);
    r.side = side;
    r.limitRate = limit;
    r.triggerRate = trigger;
    r.totalQty = qty;
    r.revealedQty = qty;
    // Takes the record out of the free ones; a second Pending call would otherwise overwrite it.
    r.state = SlPending;
    return i;
  }
  static int32_t FindScripByCodeForTest(int32_t code) {
    for (const ScripCodeMapEntry& e : ScripMaster().scripCodeMap)
      if (e.ScripCode == code) return e.MasterIndex;
    // The same -1 that a fresh record holds in scripIndex for an unknown scrip.
    return -1;
  }

  std::vector<std::string> groupBookings, screen, boxes;
  std::vector<int32_t> spreadCalls, triggered;
  int spreadAnswer = 1;
  // What the marketSession hook reports; a test changes it to act out a session change.
  int session = 2;
  int recalculations = 0;
  int boxAnswer = 6;  // IDYES
  int beeps = 0;
};
