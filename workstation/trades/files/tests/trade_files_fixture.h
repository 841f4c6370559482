// A small trade book over the trades tests' scrip master, and readers of the
// files the trade files, saves and downloads write.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/generators/report_files.h"
#include "testing/support/file_text.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/files/trade_file_records.h"

namespace tradefilestest {

using tradestest::kCall;
using tradestest::kCurrency;
using tradestest::kEquity;
using tradestest::kFuture;
using tradestest::kUnknown;

// Sets up one known trading day, 15-12-2026, for the trade file tests. A test names only the
// fields it cares about in a BookedTrade, and Book turns it into a record in the global trade
// book; the code under test then writes its files into the fixture's own folder, and FileBytes
// reads them back to compare with golden bytes. TestSession and GoldenHeader describe the same
// member, trader and time, so they must change together.
struct BookedTrade {
  const char* scripId = "AEQ";
  uint32_t number = 1;
  char side = 'B';
  char kind = 'L';
  int32_t quantity = 10;
  int32_t rate = 10000;
  int64_t orderId = 1000000001;
  int32_t confirmationWord = -1;
  const char* client = "C1";
  const char* orderTime = "2026-12-15:09:30:05";
};

// Fills the slot from a free record field by field and commits last. The ASSERT leaves only this
// helper, not the calling test. Date and time are the same for every trade.
inline void Book(const BookedTrade& b) {
  TradeRecord* t = TradeBeingBooked();
  ASSERT_NE(t, nullptr);
  *t = FreeTradeRecord();
  SetTradeText(t->ScripId, b.scripId);
  SetTradeText(t->ClientId, b.client);
  SetTradeText(t->OrderTime, b.orderTime);
  t->TradeNumber = b.number;
  t->Side = b.side;
  t->Kind = b.kind;
  t->Quantity = b.quantity;
  t->Rate = b.rate;
  t->OrderId = b.orderId;
  t->ConfirmationWord = b.confirmationWord;
  t->DealCode = 7;
  t->ClientType = 30;
  // With month 12 and day 15 this is 2026 counted from 1900, the same day as the default
  // orderTime.
  t->TradeDate[0] = 126;
  t->TradeDate[1] = 12;
  t->TradeDate[2] = 15;
  t->TradeTime[0] = 10;
  t->TradeTime[1] = 11;
  t->TradeTime[2] = 12;
  CommitBookedTrade();
}

// A file that cannot be opened reads as empty, so check the size before looking at offsets.
inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
using testsupport::ReadFile;

// Golden bytes built field by field at their offsets, apart from the structs,
// shared with the report printer's readers.
using Bytes = testexchange::RecordBytes;

// The header of member 1001, trader 101, 15-12-2026 at 10:20:30.
inline std::vector<uint8_t> GoldenHeader(char type, char kind, int year = 26, int day = 15, int month = 12) {
  testexchange::FileHeaderFields h = testexchange::GoldenHeader(type, kind);
  // The year is given in two digits: 26 becomes 2026.
  h.year = 2000 + year, h.day = day, h.month = month;
  return testexchange::FileHeaderBytes(h);
}

inline TradeFileSession TestSession() {
  TradeFileSession s;
  s.memberId = 1001;
  s.traderId = 101;
  s.day = 15;
  s.month = 12;
  s.century = 20;
  s.year = 26;
  s.hour = 10;
  s.minute = 20;
  s.second = 30;
  s.settlementNumber = 245;
  s.financialYear = 2026;
  return s;
}

class TradeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tradestest::LoadTestScripMaster();
    // The equity scrip's ISIN and group, as the report printer reads them.
    ScripMasterRecord& equity = ScripMaster().scripMaster[0];
    // Exactly 12 and 2 characters are copied, with no closing zero.
    std::memcpy(equity.Isin, "INE000A01011", 12);
    std::memcpy(equity.Group, "A ", 2);
    tradestest::AllocateTestTradeStores();
    // Process id and test name keep runs side by side out of each other's folder; leftovers are
    // removed before use.
    dir_ = std::filesystem::temp_directory_path() /
           ("tradefiles_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ResetTrades();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

}  // namespace tradefilestest
