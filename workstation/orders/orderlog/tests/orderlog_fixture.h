// A small scrip master (an equity scrip and a currency contract), a fresh
// order table and order log with fixed sources (the session's clock, the
// modify copy, one stop-loss record, one trade), member 1001 and trader 101
// writing into a temporary installation folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <optional>
#include <vector>

#include <unistd.h>

#include "testing/support/file_text.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/orderlog/order_files.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/orders/orderlog/order_saves.h"

namespace orderlogtest {

inline constexpr int32_t kEquityCode = 500010;
inline constexpr int32_t kCurrencyCode = 900001;

// Little-endian bytes written field by field as a file's table lists them.
struct Golden {
  std::string bytes;
  Golden& u8(uint8_t v) { bytes.push_back(char(v)); return *this; }
  // The low byte goes first: i32(500010), hex 0007A12A, appends 2A A1 07 00.
  Golden& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  // Going through uint32_t makes the shift work on unsigned bits, so a negative value gives its
  // two's complement bytes.
  Golden& i32(int32_t v) { return u16(uint16_t(uint32_t(v))).u16(uint16_t(uint32_t(v) >> 16)); }
  Golden& i64(int64_t v) { return i32(int32_t(uint64_t(v))).i32(int32_t(uint64_t(v) >> 32)); }
  // Cuts or zero-fills to exactly width bytes: C1 in a width of 12 adds two letters and ten zeros.
  // A text as long as the field gets no terminating zero.
  Golden& text(std::string_view t, size_t width) {
    std::string field(t.substr(0, width));
    field.resize(width, '\0');
    bytes += field;
    return *this;
  }
};

// Fills with blanks to 39 characters, the form AddScrip stores: ALPHA gets 34 of them. A longer id
// is cut.
inline std::string Padded(std::string_view id) {
  std::string text(id);
  text.resize(39, ' ');
  return text;
}

using testsupport::ReadFile;

// The sources are lambdas over the test's members, so a test can change snapshot_ or
// modifyQuantity_ after SetUp and the next append sees the new value. A derived fixture with its
// own SetUp has to call this one.
class OrderLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's folder;
    // remove_all then clears leftovers under the same name.
    folder_ = std::filesystem::temp_directory_path() /
              ("orderlog_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ResetScripMaster();
    ScripMasterState& master = ScripMaster();
    // The order of these two calls fixes the scrip indexes: ALPHA becomes 0 and USDINR 1, which
    // Order relies on.
    AddScrip(master, kEquityCode, "ALPHA", 'E');
    AddScrip(master, kCurrencyCode, "USDINR", 'X');
    ResetOrderTable();
    ASSERT_EQ(AllocOrderTable(), 1);
    ResetOrderLog();
    OrderLogSources& s = OrderLog().sources;
    s.errorBox = [this](std::string_view text) { boxes_.emplace_back(text); };
    s.clock = [this] { return clock_; };
    s.modifySnapshot = [this]() -> std::optional<OrderRecord> { return snapshot_; };
    s.modifyQuantity = [this] { return modifyQuantity_; };
    s.stopLoss = [this](int32_t index) -> std::optional<OrderLogStopLoss> {
      // There is one record, at index 0; any other index gives none. The trade source below
      // follows the same rule.
      if (index != 0) return std::nullopt;
      return stopLoss_;
    };
    s.trade = [this](int32_t index) -> std::optional<OrderLogTrade> {
      if (index != 0) return std::nullopt;
      return trade_;
    };
    ASSERT_EQ(AllocOrderLog(), 1);
    ResetOrderFiles();
    OrderFilesContext& f = OrderFiles();
    f.memberId = [this] { return memberId_; };
    f.traderId = [this] { return traderId_; };
    f.installFolder = [this] { return folder_; };
    stopLoss_.scripCode = kEquityCode;
    stopLoss_.scripIndex = 0;
    stopLoss_.retention = 2;
    stopLoss_.limitRate = 12100;
    stopLoss_.triggerRate = 12000;
    stopLoss_.totalQty = 50;
    stopLoss_.revealedQty = 50;
    stopLoss_.clientId = "SL1";
    stopLoss_.exchangeOrderId = 777;
    stopLoss_.side = 'S';
    stopLoss_.clientType = 30;
    const uint8_t time[3] = {9, 16, 0}, date[3] = {15, 12, 126};
    std::memcpy(stopLoss_.time, time, 3);
    std::memcpy(stopLoss_.date, date, 3);
    trade_.scripId = Padded("ALPHA");
    trade_.quantity = 10;
    trade_.rate = 12345;
    trade_.exchangeOrderId = 4242;
    trade_.tradeNumber = 99;
    trade_.clientType = 30;
    trade_.side = 'B';
    trade_.orderType = 'L';
    trade_.clientId = "C1";
    trade_.newClientId = "C2";
    trade_.rectifiedClientType = 20;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static void AddScrip(ScripMasterState& master, int32_t code, std::string_view id, char segment) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = segment;
    // The size before push_back is the position the record will take, so it must be read before
    // the append.
    r.MasterIndex = int32_t(master.scripMaster.size());
    const std::string padded = Padded(id);
    // Copies 39 characters without a terminating zero; the record starts zeroed, so the rest of it
    // is unaffected.
    std::memcpy(r.ScripId, padded.data(), padded.size());
    master.scripCodeMap.push_back({code, r.MasterIndex});
    master.scripMaster.push_back(r);
  }

  // An accepted order in the table; its index.
  int32_t Order(char side, char type, int32_t qty, int32_t rate, std::string_view client, int64_t id,
                int32_t scripIndex = 0) {
    // Indexes run up from 0, so a test that rebuilds the order table must also set next_ back to
    // 0.
    const int32_t index = next_++;
    OrderRecord& r = *OrderAt(index);
    r.Side = side;
    r.OrderType = type;
    r.TotalQty = qty;
    r.PendingQty = qty;
    r.RevealedQty = qty;
    r.Rate = rate;
    // Zeroing first and copying at most size - 1 characters keeps a zero at the end, even when the
    // client text is too long.
    std::memset(r.ClientId, 0, sizeof r.ClientId);
    std::memcpy(r.ClientId, client.data(), std::min(client.size(), sizeof r.ClientId - 1));
    r.Retention = 2;
    r.ClientType = 30;
    r.ScripIndex = scripIndex;
    r.State = kOrderPending;
    r.KindTag = 1;
    SetOrderStamp(r, 9, 5, 3, 15, 12, 126);
    // Only index 1 takes the currency code. An order given index -1 to make its scrip unknown
    // still carries the equity code.
    SetOrderKey(index, scripIndex == 1 ? kCurrencyCode : kEquityCode, id);
    return index;
  }

  std::filesystem::path folder_;
  std::vector<std::string> boxes_;
  OrderLogClock clock_{15, 12, 20, 26, 10, 30, 5};
  // Empty until a test sets it; refused modify events take their rate from it.
  std::optional<OrderRecord> snapshot_;
  int32_t modifyQuantity_ = 0;
  OrderLogStopLoss stopLoss_;
  OrderLogTrade trade_;
  int32_t memberId_ = 1001;
  int32_t traderId_ = 101;
  int32_t next_ = 0;
};

}  // namespace orderlogtest
