/*
 * Checks the order request that BuildStopLossRequest makes from a stop-loss record, by its bytes
 * rather than by its field names. Pending puts a record in the table and gives its index; the test
 * completes the record, builds the request and reads it back. One test compares the whole image,
 * another picks values by offset for each action and side, and the last covers refused arguments.
 * A field moved within the request therefore fails here even if the code still compiles.
 */
#include "workstation/orderkinds/stoploss/stop_loss_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "workstation/orderkinds/stoploss/tests/stop_loss_fixture.h"

namespace {

using StopLossRequestTest = StopLossFixture;

// Bytes come out in memory order, high digit first, so a little-endian int32_t of 25 reads
// "19000000".
std::string Hex(const void* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = static_cast<const uint8_t*>(data)[i];
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Reads through memcpy because the offset need not suit T's alignment. The offset counts bytes
// from the start of the request and is not checked against its size.
template <class T>
T At(const protocol::OrderRequest& q, size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&q) + offset, sizeof v);
  return v;
}

// The third word, "00002800", is action code 40 in the upper half and record index 0 in the lower,
// so the record must land in slot 0 for the image to match.
TEST_F(StopLossRequestTest, NewBuyOrderGoesOutByteForByte) {
  const int32_t i = Pending(500010, 0, 'B', 10150, 10100, 25);
  StopLossRecord& r = *StopLossAt(i);
  r.state = SlAddSent;
  r.revealedQty = 5;
  std::strcpy(r.clientId, "C42");
  r.locationId = 1234567890123456;
  r.clientType = 30;
  r.marketProtection = -100;
  r.retention = 2;
  protocol::OrderRequest q;
  ASSERT_TRUE(BuildStopLossRequest(i, 'A', 0, q));
  EXPECT_EQ(Hex(&q, sizeof q),
            "01040000"  "2aa10700"  "00002800"  "19000000"  "05000000"  "a6270000"  "74270000"  "09030000"
            "ffffffff"  "00000000"  "00000000"  "00000000"  "0000000000000000"  "c0ba8a3cd5620400"
            "00000000"  "0000"  "0100"  "433432000000000000000000"  "43343200000000000000000000"
            "433432000000000000000000000000"  "00000000"  "41"  "42"  "50"  "42"  "1e00"  "9cff"  "0200"  "0000");
}

// Every action and side: the action code, the letter, the quantities at 12
// and 36, the rates, the instrument word.
TEST_F(StopLossRequestTest, ActionsSidesAndKindsFillTheirFields) {
  struct Case {
    const char* name;
    int32_t code;
    char side, action;
    // For a modification qty is the signed change: -5 with newTotal 20 takes five off and leaves
    // 20.
    int32_t limit, trigger, qty, newTotal;
    uint16_t actionCode, instrument;
  } cases[] = {
      {"add buy", 500010, 'B', 'A', 10150, 10100, 10, 0, 40, 1},
      {"add sell", 500010, 'S', 'A', 9900, 9950, 10, 0, 41, 1},
      {"modify buy: +12 the change, +36 the total", 500010, 'B', 'U', 10150, 10100, 15, 40, 42, 1},
      {"modify sell", 500010, 'S', 'U', 9900, 9950, -5, 20, 43, 1},
      {"delete buy", 500010, 'B', 'D', 10150, 10100, 10, 0, 44, 1},
      {"delete sell", 500010, 'S', 'D', 9900, 9950, 10, 0, 45, 1},
      {"SL-Market sell", 500010, 'S', 'A', 0, 9950, 10, 0, 41, 1},
      {"R-Limit modify", 500010, 'B', 'U', 10150, 0, 0, 10, 42, 1},
      {"R-Market modify", 500010, 'B', 'U', 0, 0, 0, 10, 42, 1},
      {"currency", 800001, 'B', 'A', 825000, 824000, 2, 0, 40, 3},
      {"unknown scrip", 999999, 'B', 'A', 100, 100, 1, 0, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t i = Pending(c.code, 77, c.side, c.limit, c.trigger, c.qty);
    protocol::OrderRequest q;
    std::memset(&q, 0xAB, sizeof q);  // what a former request left
    ASSERT_TRUE(BuildStopLossRequest(i, c.action, c.newTotal, q));
    // Code 41 with index 1 gives 0x00290001; the index shares the word with the action code, so it
    // has to fit in 16 bits.
    EXPECT_EQ(At<uint32_t>(q, 8), (uint32_t(c.actionCode) << 16) | uint32_t(i));
    EXPECT_EQ(At<int32_t>(q, 12), c.qty);
    EXPECT_EQ(At<int32_t>(q, 20), c.limit);
    EXPECT_EQ(At<int32_t>(q, 24), c.trigger);
    EXPECT_EQ(At<int32_t>(q, 36), c.newTotal);  // zero, not the last request's, but for a modification
    EXPECT_EQ(At<int64_t>(q, 48), 77);
    EXPECT_EQ(At<uint16_t>(q, 70), c.instrument);
    EXPECT_EQ(At<char>(q, 116), c.action);
    EXPECT_EQ(At<char>(q, 117), c.side);
    EXPECT_EQ(At<char>(q, 118), 'P');
    EXPECT_EQ(At<char>(q, 119), c.side);
    EXPECT_EQ(At<uint32_t>(q, 40), 0u);
    EXPECT_EQ(At<uint32_t>(q, 64), 0u);
  }
}

// Index 0 goes with 'X' so that the range check cannot be what refuses it.
TEST_F(StopLossRequestTest, RefusesAnIndexOutsideTheTableAndUnknownActions) {
  protocol::OrderRequest q;
  EXPECT_FALSE(BuildStopLossRequest(-1, 'A', 0, q));
  EXPECT_FALSE(BuildStopLossRequest(1000, 'A', 0, q));
  EXPECT_FALSE(BuildStopLossRequest(0, 'X', 0, q));
}

}  // namespace
