/*
 * Checks the rectification log from appended records to the files on disk: byte layout, merging of
 * runs, CSV text and growth. The fixture gives the log a temporary folder, a fixed clock and a
 * small scrip lookup through its context hooks. A test appends answers, saves the CSV and the
 * binary logs, then reads the files back. Run resets the log in memory but leaves the folder
 * alone, so calling it twice in one test stands for restarting the workstation.
 */
#include "workstation/trades/rectlog/trade_rect_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "common/xor_checksum.h"

namespace {

namespace fs = std::filesystem;

ExchangeDateTime Day(int day) {
  ExchangeDateTime d;
  d.year = 2026;
  d.month = 12;
  d.day = day;
  d.hour = 15;
  d.minute = 30;
  d.second = 5;
  return d;
}

// The fixed values come back in the expected bytes and CSV lines, so a change here breaks those
// tests. Client types 90 and 30, for example, appear in the CSV as INST and CLIENT.
TradeLogEntry Answer(int32_t tradeNumber, int32_t scrip = 500, const char* message = "Accepted") {
  TradeLogEntry e = BlankTradeLogEntry();
  e.traderId = 101;
  e.scripCode = scrip;
  e.side = 'B';
  e.rate = 4512;
  e.quantity = 10;
  e.tradeNumber = tradeNumber;
  e.orderNumber = 1234567890123;
  SetEntryText(e.clientId, "CL1");
  SetEntryText(e.newClientId, "CL2");
  e.clientType = 90;
  e.newClientType = 30;
  e.tradeIndex = 7;
  SetEntryText(e.hostMessage, message);
  e.replyHour = 9;
  e.replyMinute = 8;
  e.replySecond = 7;
  SetEntryText(e.shortText, "AM");
  return e;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TradeRectLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart. The folder is also removed first, in case
    // an earlier run left one behind.
    folder = fs::temp_directory_path() / ("rectlog-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    Run(1);
  }
  void TearDown() override {
    ResetTradeRectLog();
    fs::remove_all(folder);
  }
  // A fresh workstation run on that day.
  void Run(int day) {
    ResetTradeRectLog();
    TradeRectLogContext& c = TradeRectLog().context;
    c.memberId = [] { return 1001; };
    c.traderId = [] { return 101; };
    c.installFolder = [this] { return folder; };
    c.now = [day] { return Day(day); };
    // Three cases for the CSV: 500 has its rate printed unchanged, 600 with two decimals, and
    // other codes are unknown.
    c.findScrip = [](int32_t code) -> std::optional<TradeRectLogScrip> {
      if (code == 500) return TradeRectLogScrip{'E'};
      if (code == 600) return TradeRectLogScrip{'X'};
      return std::nullopt;
    };
    c.box = [this](std::string_view text, std::string_view) { boxes.emplace_back(text); };
    ASSERT_EQ(AllocTradeRectLog(), 1);
  }
  // Saves the CSV before the binary logs, the same order as in CloseTradesRectification.
  void WriteRun(int day, std::initializer_list<int32_t> trades) {
    Run(day);
    for (int32_t t : trades) ASSERT_TRUE(AppendTradeRectLog(Answer(t)));
    EXPECT_EQ(SaveTradeRectCsv(), 1);
    EXPECT_EQ(WriteTradeRectLogs(), 1);
  }
  fs::path DayLog() const { return folder / "LogFiles/TrdRect1001.101"; }
  // The name carries day, month, two-digit year and member id, so 1 December 2026 and member 1001
  // give 0112261001. DayLog has no date in its name, so runs of different days meet in the same
  // file.
  fs::path Copy() const { return folder / "Export/TrdRect0112261001.101"; }
  fs::path Csv() const { return folder / "Export/TrdRect0112261001101.CSV"; }
  // Walks the 156-byte records and picks the trade number at offset 18 of each. head is the size
  // of what comes first: 28 bytes in the day log, 24 in the export copy. An incomplete record at
  // the end is ignored.
  std::vector<int32_t> TradesIn(const std::string& bytes, size_t head) const {
    std::vector<int32_t> trades;
    for (size_t at = head; at + 156 <= bytes.size(); at += 156) {
      int32_t t;
      std::memcpy(&t, bytes.data() + at + 18, 4);
      trades.push_back(t);
    }
    return trades;
  }
  fs::path folder;
  std::vector<std::string> boxes;
};

TEST_F(TradeRectLogTest, RecordAndHeaderBytesAreFixed) {
  ASSERT_TRUE(AppendTradeRectLog(Answer(31)));
  const TradeRectLogRecord& r = TradeRectLogRecords()[0];
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(b[8], 'B');
  EXPECT_EQ(b[9], 0);
  int32_t v;
  // Copied out with memcpy because fields such as the one at offset 10 are not aligned for an
  // int32_t.
  std::memcpy(&v, b + 10, 4);
  EXPECT_EQ(v, 4512);
  std::memcpy(&v, b + 18, 4);
  EXPECT_EQ(v, 31);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 30), "CL1");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 42), "CL2");
  std::memcpy(&v, b + 58, 4);
  EXPECT_EQ(v, 7);
  for (int i = 62; i < 108; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 108), "Accepted");
  EXPECT_EQ(b[148], 9);
  EXPECT_EQ(b[150], 7);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 151), "AM");

  const auto bytes = TradeRectDayLogBytes(TradeRectHeader('N', 'O', 1001, 101, Day(1)), TradeRectLogRecords());
  ASSERT_EQ(bytes.size(), 28u + 156u);
  // Numbers are little-endian: 1001 is 0x03E9, stored as E9 03 00 00. The year 2026 is split into
  // 20 and 26, two bytes each.
  const uint8_t header[24] = {'N', 'O', 0xE9, 0x03, 0, 0, 101, 0, 0, 0, 1, 0, 12, 0, 20, 0, 26, 0, 15, 0, 30, 0, 5, 0};
  EXPECT_EQ(std::memcmp(bytes.data() + 4, header, 24), 0);
  uint32_t sum;
  std::memcpy(&sum, bytes.data(), 4);
  EXPECT_EQ(sum, XorChecksum({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
  const auto copy = TradeRectExportBytes(TradeRectHeader('S', 'S', 1001, 101, Day(1)), TradeRectLogRecords());
  ASSERT_EQ(copy.size(), 24u + 156u);
  EXPECT_EQ(copy[0], 'S');
  // The day log is a 4-byte checksum, a 24-byte header and the records; the copy has no checksum.
  // Skipping the two tag letters in both lines up copy offset 2 with log offset 6, and the
  // remaining 22 header bytes and the record must agree.
  EXPECT_EQ(std::memcmp(copy.data() + 2, bytes.data() + 6, 22 + 156), 0);
}

TEST_F(TradeRectLogTest, TwoRunsOfADayMergeIntoFiveRecordsUnderOneCsvHeader) {
  WriteRun(1, {1, 2});
  WriteRun(1, {3, 4, 5});
  const std::string log = Read(DayLog());
  ASSERT_EQ(log.size(), 28u + 5 * 156u);
  EXPECT_EQ(TradesIn(log, 28), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(ReadTradeRectDayLog(std::vector<char>(log.begin(), log.end()), 1001, 101, Day(1)));
  const std::string copy = Read(Copy());
  ASSERT_EQ(copy.size(), 24u + 5 * 156u);
  EXPECT_EQ(copy.substr(24), log.substr(28));
  const std::string csv = Read(Csv());
  const std::string line = ",B,10,500,4512,1234567890123,";
  // The second run adds its lines below the first run's, and the column header is not repeated.
  EXPECT_EQ(csv, TradeRectCsvHeader() + "101" + line + "1,INST,CLIENT,CL1,CL2,09:08:07:AM,Accepted\n" + "101" + line +
                     "2,INST,CLIENT,CL1,CL2,09:08:07:AM,Accepted\n" + "101" + line +
                     "3,INST,CLIENT,CL1,CL2,09:08:07:AM,Accepted\n" + "101" + line +
                     "4,INST,CLIENT,CL1,CL2,09:08:07:AM,Accepted\n" + "101" + line +
                     "5,INST,CLIENT,CL1,CL2,09:08:07:AM,Accepted\n");
  EXPECT_EQ(TradeRectCsvHeader(),
            "TraderId,B/s,Qty,ScripCode,Rate,TransactionId,Trade Id,Old Client Type,New Client Type,Old ClientId,"
            "New ClientId,Time,Message\n");
}

TEST_F(TradeRectLogTest, ALogOfAnotherDayOrWithABadChecksumIsNotMerged) {
  // Both cases use the same folder. The second pass starts on the log that day 2 left, and its
  // first WriteRun replaces that log because the day differs.
  for (const char* why : {"another day", "bad checksum"}) {
    WriteRun(1, {1, 2});
    if (std::string(why) == "bad checksum") {
      {
        std::fstream f(DayLog(), std::ios::in | std::ios::out | std::ios::binary);
        // Offset 40 is byte 12 of the first record, after the 28 leading bytes. It lies inside the
        // rate 4512, where the byte was 0, so the content really changes. The inner block closes
        // the file before the next run reads it.
        f.seekp(40);
        f.put('\x55');
      }
      WriteRun(1, {3});
    } else {
      WriteRun(2, {3});
    }
    EXPECT_EQ(TradesIn(Read(DayLog()), 28), (std::vector<int32_t>{3})) << why;
  }
}

TEST_F(TradeRectLogTest, ARunWithoutRectificationsLeavesTheFilesAlone) {
  WriteRun(1, {1});
  const std::string before = Read(DayLog());
  Run(1);
  // With nothing appended both writers return 0, and the day log of the earlier run keeps its
  // bytes.
  EXPECT_EQ(SaveTradeRectCsv(), 0);
  EXPECT_EQ(WriteTradeRectLogs(), 0);
  EXPECT_EQ(Read(DayLog()), before);
}

TEST_F(TradeRectLogTest, CsvRatesByScripAndUnknownScripsKeptInTheBinaryFilesOnly) {
  ASSERT_TRUE(AppendTradeRectLog(Answer(1, 600)));
  ASSERT_TRUE(AppendTradeRectLog(Answer(2, 999)));
  // Rate 4512 becomes 45.12 for scrip 600, and scrip 999 gets no line. The binary log below still
  // holds both trades, as it needs no lookup.
  EXPECT_EQ(TradeRectCsvLines(TradeRectLogRecords(), TradeRectLog().context.findScrip.function()),
            "101,B,10,600,45.12,1234567890123,1,INST,CLIENT,CL1,CL2,09:08:07:AM,Accepted\n");
  EXPECT_EQ(WriteTradeRectLogs(), 1);
  EXPECT_EQ(TradesIn(Read(DayLog()), 28), (std::vector<int32_t>{1, 2}));
}

TEST_F(TradeRectLogTest, TheLogGrowsPastItsFirstBlockAndKeepsEveryRecord) {
  // 1005 records are more than the 1001 that fit before the first growth, as the next test shows.
  for (int32_t t = 1; t <= 1005; ++t) ASSERT_TRUE(AppendTradeRectLog(Answer(t)));
  EXPECT_EQ(TradeRectLog().count, 1005);
  EXPECT_EQ(WriteTradeRectLogs(), 1);
  EXPECT_EQ(Read(DayLog()).size(), 28u + 1005u * 156u);
}

TEST_F(TradeRectLogTest, AFailedGrowthKeepsWhatFitsAndSaysSo) {
  // A limit of one block makes the first growth fail. Of 1003 appends 1001 succeed, and the last
  // two return false without disturbing what is stored.
  TradeRectLog().memoryLimitRecords = kTradeRectLogBlock;
  int kept = 0;
  for (int32_t t = 1; t <= 1003; ++t) kept += AppendTradeRectLog(Answer(t)) ? 1 : 0;
  EXPECT_EQ(kept, 1001);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "TradeLog Data : Memory Expansion Failure");
}

TEST(TradeRectLogNames, TraderExtensionIsThreeDigits) {
  EXPECT_EQ(TraderExtension(7), "007");
  EXPECT_EQ(TraderExtension(101), "101");
  // Longer ids are cut to their first three digits, not their last.
  EXPECT_EQ(TraderExtension(1234), "123");
  EXPECT_EQ(TradeRectDayLogName(1001, 7), "LogFiles/TrdRect1001.007");
}

}  // namespace
