/*
 * Runs the exit's saving of the order log against a test folder and compares the log, the order
 * file and the CSV with expected bytes and text. Each run resets the log count, appends events and
 * calls SaveOrderFiles, so entries from an earlier run can come back only from the log on disk.
 * The cases cover file names, merging with an earlier log, ids that write nothing, and a log that
 * cannot be replaced.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/xor_checksum.h"
#include "workstation/orders/orderlog/tests/orderlog_fixture.h"

namespace orderlogtest {
namespace {

class OrderFilesTest : public OrderLogTest {
 protected:
  // The log's name holds the two ids but no date, unlike the other two names, so runs on different
  // days meet in the same log file.
  std::filesystem::path LogPath() const { return folder_ / "LogFiles" / "OrdLog1001.101"; }
  std::filesystem::path OrderPath() const { return folder_ / "Export" / "Order" / "Or1512261001.101"; }
  std::filesystem::path CsvPath() const { return folder_ / "Export" / "Order" / "Or1512261001101.csv"; }

  // A run: a fresh log with these orders' adds, then the exit.
  int Run(std::initializer_list<int32_t> orders) {
    ResetOrderLogCount();
    for (int32_t order : orders) AppendOrderLog(order, kLogEventAddAccepted, 0, "Order Added");
    return SaveOrderFiles();
  }

  static std::string Header(char day) {
    Golden h;
    // Two letters, two 32-bit ids and seven 16-bit date and time values make 24 bytes, the header
    // length used throughout these tests.
    h.u8('N').u8('O').i32(1001).i32(101).u16(uint16_t(day)).u16(12).u16(20).u16(26).u16(10).u16(30).u16(5);
    return h.bytes;
  }

  // The 28 bytes are four ahead of the header plus the 24 of the header: a log of 520 bytes gives
  // 492 / 164 = 3. The log must be at least 28 bytes long, or the unsigned subtraction wraps.
  static size_t EntriesIn(const std::string& log) { return (log.size() - 28) / 164; }
};

TEST_F(OrderFilesTest, FileNamesCarryIdsOfAtLeastThreeDigits) {
  EXPECT_EQ(OrderLogFileName(12, 5), "LogFiles\\OrdLog012.005");
  EXPECT_EQ(OrderLogFileName(1001, 1234), "LogFiles\\OrdLog1001.1234");
  // The date runs day, month, year with two digits each, so 5, 1 and 7 give 050107. The CSV name
  // below puts the two ids together without a point.
  EXPECT_EQ(OrderFileName(5, 1, 7, 12, 5), "Export\\Order\\Or050107012.005");
  EXPECT_EQ(OrderCsvFileName(15, 12, 26, 1001, 101), "Export\\Order\\Or1512261001101.csv");
}

TEST_F(OrderFilesTest, ExitWritesTheChecksummedLogTheOrderFileAndTheCsv) {
  const int32_t equity = Order('B', 'L', 100, 12345, "C1", 1234567890123);
  const int32_t currency = Order('S', 'L', 5, 651234, "C2", 77, 1);
  const int32_t oddLot = Order('S', 'O', 3, 990, "C3", 1234567890123);
  ASSERT_EQ(Run({equity, currency, oddLot}), 1);

  const std::string log = ReadFile(LogPath());
  ASSERT_EQ(log.size(), 28u + 3 * 164u);
  // The header starts at byte 4 in the log but at byte 0 in the order file.
  EXPECT_EQ(log.substr(4, 24), Header(15));
  EXPECT_EQ(log.substr(28), std::string(reinterpret_cast<const char*>(OrderLogEntries().data()), 3 * 164));
  FILE* f = std::fopen(LogPath().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(VerifyXorChecksum(f), 1);
  std::fclose(f);

  // The currency contract's event is not in the order file.
  Golden record;
  // The fields add up to the 136 bytes of one order file record, with the client id at 24 + 8 + 4
  // + 8 + 4 = 48.
  record.i32(kEquityCode).i32(100).i32(100).i32(12345).i32(0).i32(0).i64(1234567890123);
  record.u16(2).u16(30).u8('L').u8('B').u8(9).u8(5).u8(3).u8(15).u8(12).u8(26).u16(1).u16(0);
  record.text("C1", 12).text("ALPHA      ", 12).text("Order Added", 40).i32(0).text("", 12).u8('N').text("", 3);
  record.u16(0).u16(0);
  const std::string file = ReadFile(OrderPath());
  ASSERT_EQ(file.size(), 24u + 2 * 136u);
  EXPECT_EQ(file.substr(0, 24), Header(15));
  EXPECT_EQ(file.substr(24, 136), record.bytes);

  const std::string pad = Padded("USDINR");
  // All three events appear here, though the order file holds two. The currency rate 651234 reads
  // 6512.34, and the odd-lot row shows only the last nine digits of order 1234567890123.
  EXPECT_EQ(ReadFile(CsvPath()),
            "B/S,Scrip Id,Qty,RevQty,Limit Rate,Trig Rate,Time,OrderId,Order Type,ClientId,Client Type, Retaintion "
            "Status,C,Reply\n"
            "B," + Padded("ALPHA") + ",100,100,12345,-,09:05:03,1234567890123,L,C1,CLIENT,EOTODY,A,Order Added\n"
            "S," + pad + ",5,5,6512.34,-,09:05:03,77,L,C2,CLIENT,EOTODY,A,Order Added\n"
            "S," + Padded("ALPHA") + ",3,3,990,-,09:05:03,567890123,O,C3,CLIENT,EOTODY,A,Order Added\n");
}

TEST_F(OrderFilesTest, CsvShowsStopLossRatesAndLeavesOutRectifications) {
  // The reply is expected to stop at the line end, so "second line" does not appear in the CSV.
  AppendOrderLog(0, kLogEventStopLossAdd, 0, "SL Added\nsecond line");
  AppendOrderLog(0, kLogEventClientIdRectified, 0, "Rectified");
  // A limit rate of 0 is expected as "-", while the trigger rate is still shown. Event 11 gives
  // the letter D where the add gives A.
  stopLoss_.limitRate = 0;
  AppendOrderLog(0, 11, 0, "SL Deleted");
  EXPECT_EQ(OrderCsvText(OrderLogEntries()),
            "B/S,Scrip Id,Qty,RevQty,Limit Rate,Trig Rate,Time,OrderId,Order Type,ClientId,Client Type, Retaintion "
            "Status,C,Reply\n"
            "S," + Padded("ALPHA") + ",50,50,12100,12000,09:16:00,777,P,SL1,CLIENT,EOTODY,A,SL Added\n"
            "S," + Padded("ALPHA") + ",50,50,-,12000,09:16:00,777,P,SL1,CLIENT,EOTODY,D,SL Deleted\n");
}

TEST_F(OrderFilesTest, ASecondRunTheSameDayMergesTheFirstRunsEntriesFirst) {
  const int32_t first = Order('B', 'L', 100, 12345, "FIRST", 11);
  const int32_t second = Order('S', 'L', 200, 12000, "SECOND", 22);
  ASSERT_EQ(Run({first, first}), 1);
  // The count was reset before this run, so the two FIRST entries can only have been read back
  // from the log file.
  ASSERT_EQ(Run({second}), 1);
  const std::string log = ReadFile(LogPath());
  ASSERT_EQ(EntriesIn(log), 3u);
  // 28 bytes lead to the first entry, each entry takes 164, and the client id lies 48 bytes into
  // it.
  EXPECT_STREQ(log.data() + 28 + 48, "FIRST");
  EXPECT_STREQ(log.data() + 28 + 164 + 48, "FIRST");
  EXPECT_STREQ(log.data() + 28 + 2 * 164 + 48, "SECOND");
  const std::string file = ReadFile(OrderPath());
  ASSERT_EQ(file.size(), 24u + 3 * 136u);
  EXPECT_STREQ(file.data() + 24 + 2 * 136 + 48, "SECOND");
}

TEST_F(OrderFilesTest, YesterdaysLogIsReplacedNotMerged) {
  const int32_t order = Order('B', 'L', 100, 12345, "C1", 11);
  // The first run is dated the 14th. The second finds that log under the same name, and the day in
  // its header is what sets it apart.
  clock_.day = 14;
  ASSERT_EQ(Run({order, order}), 1);
  clock_.day = 15;
  ASSERT_EQ(Run({order}), 1);
  const std::string log = ReadFile(LogPath());
  EXPECT_EQ(EntriesIn(log), 1u);
  EXPECT_EQ(log.substr(4, 24), Header(15));
}

TEST_F(OrderFilesTest, AnEarlierLogThatDoesNotHoldMergesNothing) {
  const int32_t order = Order('B', 'L', 100, 12345, "C1", 11);
  ASSERT_EQ(Run({order, order}), 1);
  const std::string good = ReadFile(LogPath());
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string badSum = good;
  // Byte 40 lies 12 bytes into the first entry, so the header itself stays as written.
  badSum[40] ^= 1;
  std::string otherTrader = good;
  // After the four leading bytes come two letters and the four-byte member id, so this is the low
  // byte of the trader id, changed from 101 to 102.
  otherTrader[4 + 6] = 102;
  const Case cases[] = {
      {"shorter than its header", good.substr(0, 20)},
      {"checksum does not hold", badSum},
      {"another trader's header", otherTrader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each run replaces the log, so the damaged bytes are laid down afresh for every case. A merge
    // would give three entries instead of one.
    std::ofstream(LogPath(), std::ios::binary | std::ios::trunc) << c.bytes;
    ASSERT_EQ(Run({order}), 1);
    EXPECT_EQ(EntriesIn(ReadFile(LogPath())), 1u);
  }
}

TEST_F(OrderFilesTest, AdministratorAndMissingIdsWriteNothing) {
  const int32_t order = Order('B', 'L', 100, 12345, "C1", 11);
  struct Case {
    int32_t member, trader;
  };
  for (const Case c : {Case{1001, 200}, Case{0, 101}, Case{1001, 0}}) {
    memberId_ = c.member;
    traderId_ = c.trader;
    EXPECT_EQ(Run({order}), 0);
    // These checks rely on no successful run having come before in this test, since such a run
    // creates both folders.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "LogFiles"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Export"));
  }
  memberId_ = 1001;
  traderId_ = 101;
  // With valid ids again, an empty log alone is enough for the result 0.
  EXPECT_EQ(Run({}), 0);
}

TEST_F(OrderFilesTest, ALogThatCannotBeWrittenLeavesTheEarlierOneAndTheOtherFilesAreWritten) {
  const int32_t order = Order('B', 'L', 100, 12345, "C1", 11);
  ASSERT_EQ(Run({order}), 1);
  const std::string earlier = ReadFile(LogPath());
  // Removed so that finding it after the second run proves that run wrote it, even though the log
  // failed.
  std::filesystem::remove(OrderPath());
  // The file beside the log cannot be created: a folder holds its name.
  const std::filesystem::path aside = LogPath().string() + ".new";
  std::filesystem::create_directory(aside);
  EXPECT_EQ(Run({order}), -1);
  EXPECT_EQ(ReadFile(LogPath()), earlier);
  EXPECT_TRUE(std::filesystem::exists(OrderPath()));
  // The folder in the way must survive: the failed save may not clear away something it did not
  // create.
  EXPECT_TRUE(std::filesystem::is_directory(aside));
}

}  // namespace
}  // namespace orderlogtest
