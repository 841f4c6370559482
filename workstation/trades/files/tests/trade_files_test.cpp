// The day's trade files: golden header and records, the odd-lot split, the
// trades left out, every trade of the day after a second log-on, the failure
// boxes and the slip timer's retry question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/message_box.h"
#include "workstation/trades/files/tests/trade_files_fixture.h"
#include "workstation/trades/files/trade_files.h"

using namespace tradefilestest;

namespace {

// The shared golden trade as the day's file holds it, numbered and of the
// given kind.
std::vector<uint8_t> GoldenEquityRecord(uint32_t number, char kind, int32_t confirmationWord) {
  testexchange::TradeFields t = testexchange::GoldenDayTrade();
  t.tradeNumber = number;
  t.kind = kind;
  t.confirmationWord = confirmationWord;
  return testexchange::TradeRecordBytes(testexchange::TradeLayout::k144, t);
}

class TradeFilesOpenTest : public TradeFilesTest {
 protected:
  void SetUp() override {
    TradeFilesTest::SetUp();
    ResetTradeFiles();
    TradeFilesContext& c = TradeFiles().context;
    c.session = TestSession;
    c.normalFile = [this] { return normal_; };
    c.oddLotFile = [this] { return oddLot_; };
    c.showBox = [this](std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return answer_;
    };
    c.startSlipTimer = [this] { return timerRefusals_-- <= 0; };
    c.stopSlipTimer = [] {};
    c.log = [](std::string_view) {};
    normal_ = dir_ / "Export/Trade/Normal/Tr151226.B101";
    oddLot_ = dir_ / "Export/Trade/Odd Lot/TO151226.B101";
  }
  void TearDown() override {
    ResetTradeFiles();
    TradeFilesTest::TearDown();
  }
  std::vector<uint8_t> Concat(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  std::filesystem::path normal_, oddLot_;
  std::vector<std::string> boxes_;
  int answer_ = platform::IDCANCEL;
  int timerRefusals_ = 0;
};

TEST_F(TradeFilesOpenTest, GoldenFilesSplitOddLotsAndLeaveOutCurrencyAndUnknownScrips) {
  Book({.number = 1});
  Book({.number = 2, .kind = 'O', .confirmationWord = 77});
  Book({.scripId = "CUSDINR", .number = 3});
  Book({.scripId = "NOSUCH", .number = 4});
  ASSERT_EQ(OpenTradeFiles(), 0);
  ASSERT_EQ(WriteTradeFiles(), 0);
  ASSERT_TRUE(CloseTradeFiles());
  EXPECT_EQ(FileBytes(normal_), Concat({GoldenHeader('V', 'T'), GoldenEquityRecord(1, 'L', 0)}));
  EXPECT_EQ(FileBytes(oddLot_), Concat({GoldenHeader('V', 'T'), GoldenEquityRecord(2, 'O', 77)}));
}

TEST_F(TradeFilesOpenTest, EachLogOnRewritesTheFilesWithEveryTradeOfTheDay) {
  Book({.number = 1});
  ASSERT_EQ(OpenTradeFiles(), 0);
  Book({.number = 2});
  WriteAndCloseTradeFiles();
  // A second log-on of the run: the trades downloaded again are in the book.
  Book({.number = 3});
  ASSERT_EQ(OpenTradeFiles(), 0);
  ASSERT_EQ(WriteTradeFiles(), 0);
  Book({.number = 4});
  WriteAndCloseTradeFiles();
  const std::vector<uint8_t> bytes = FileBytes(normal_);
  ASSERT_EQ(bytes.size(), 24u + 4 * 144u);
  for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(bytes[24 + (n - 1) * 144 + 16], n);
  EXPECT_EQ(FileBytes(oddLot_), GoldenHeader('V', 'T'));
  EXPECT_FALSE(TradeFilesOpen());
}

TEST_F(TradeFilesOpenTest, AFailedWriteKeepsEveryTradeForTheNextWrite) {
  std::vector<std::string> logs;
  TradeFiles().context.log = [&](std::string_view line) { logs.emplace_back(line); };
  Book({.number = 1});
  ASSERT_EQ(OpenTradeFiles(), 0);
  ASSERT_EQ(WriteTradeFiles(), 0);
  Book({.number = 2});
  Book({.number = 3, .kind = 'O'});
  // The folder takes no new file: what a write puts beside the file first
  // cannot be made. (A folder's rights do not stop root, which tests may run as.)
  std::filesystem::create_directories(normal_.string() + ".new");
  EXPECT_EQ(WriteAndCloseTradeFiles(), -1);
  EXPECT_TRUE(TradeFilesOpen());  // still owed
  EXPECT_EQ(TradeFiles().nextToWrite, 1);
  EXPECT_EQ(FileBytes(normal_).size(), 24u + 144u);  // the last good file stays whole
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(logs.back().find("2 trades kept for the next write"), std::string::npos) << logs.back();

  std::filesystem::remove(normal_.string() + ".new");
  EXPECT_EQ(WriteAndCloseTradeFiles(), 0);
  EXPECT_FALSE(TradeFilesOpen());
  EXPECT_EQ(FileBytes(normal_).size(), 24u + 2 * 144u);
  EXPECT_EQ(FileBytes(oddLot_).size(), 24u + 144u);
  EXPECT_EQ(TradeFiles().nextToWrite, 3);
}

TEST_F(TradeFilesOpenTest, FailuresSayWhichFileAndTheTimerIsRetriedOrGivenUp) {
  normal_ = dir_ / "a-file" / "Tr151226.B101";
  testsupport::WriteFile(dir_ / "a-file", "not a folder");
  EXPECT_EQ(OpenTradeFiles(), 1);
  EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: Error opening trades file"});

  normal_ = dir_ / "Tr151226.B101";
  oddLot_ = dir_ / "a-file" / "TO151226.B101";
  boxes_.clear();
  EXPECT_EQ(OpenTradeFiles(), 1);
  EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: Error opening Odd Lot trades file"});
  EXPECT_FALSE(TradeFilesOpen());

  oddLot_ = dir_ / "TO151226.B101";
  boxes_.clear();
  timerRefusals_ = 2;
  answer_ = platform::IDRETRY;
  EXPECT_EQ(OpenTradeFiles(), 0);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0], "TRADES TIMER: Too many clocks or timers!");
  timerRefusals_ = 1;
  answer_ = platform::IDCANCEL;
  EXPECT_EQ(OpenTradeFiles(), 2);
}

}  // namespace
