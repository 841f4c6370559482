// The records of downloaded pages, byte for byte: a broker query entry into
// its 160-byte record, an order log entry into its 142-byte record, and the
// page counts bounded by the page's room and its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "workstation/trades/download/download_files.h"
#include "workstation/trades/files/tests/trade_files_fixture.h"

using tradefilestest::Bytes;

namespace {

// Starts from an all-zero record and copies the texts without a terminator, so the bytes not set
// here are zero and the expected records can be exact to the byte.
ScripMasterRecord Master() {
  ScripMasterRecord r{};
  r.ScripCode = 500010;
  std::memcpy(r.ScripId, "RELIANCEINDUSTRIES", 18);
  std::memcpy(r.Isin, "INE002A01018", 12);
  return r;
}

// The lookup knows just the one record passed in, and a null scrip makes each lookup miss. The
// lambdas hold bare pointers, so the scrip and the missing list must outlive the context. Without
// a list the missing codes are dropped.
DownloadRecordContext Context(const ScripMasterRecord* scrip, std::vector<int32_t>* missing = nullptr) {
  DownloadRecordContext c;
  c.settlementNumber = 245;
  c.financialYear = 2026;
  c.scrip = [scrip](int32_t code) { return scrip && scrip->ScripCode == code ? scrip : nullptr; };
  c.missingScrip = [missing](int32_t code) {
    if (missing) missing->push_back(code);
  };
  return c;
}

TEST(DownloadedRecords, BrokerQueryGoldenBytes) {
  protocol::BrokerQueryDownloadEntry e{};
  e.firstWord = 11;
  e.secondWord = 22;
  e.scripCode = 500010;
  e.tradeNumber = 7001;
  e.rate = 245050;
  e.quantity = 25;
  e.confirmationWord = -1;
  e.secondConfirmationWord = 99;
  e.day = 12;
  e.month = 12;
  // Years count from 1900 in the entries, so 126 stands for 2026.
  e.year = 126;
  e.hour = 9;
  e.minute = 15;
  e.second = 7;
  std::memcpy(e.clientId, "CLIENT000001", 12);  // all twelve bytes used
  e.kind = 'L';
  e.side = 'S';
  std::memcpy(e.group, "A  ", 3);
  // Nineteen characters of date and time followed by two X: the byte comparison below also fixes
  // what becomes of the two extra characters.
  std::memcpy(e.orderTime, "2026-12-12:09:14:59XX", 21);
  // Larger than 32 bits can hold, so a record that cut the order number to an int32 would fail the
  // comparison.
  e.orderNumber = 1234000000055;
  e.clientType = 30;
  const ScripMasterRecord master = Master();
  const protocol::BrokerQueryFileRecord r = DownloadedBrokerQueryRecord(e, Context(&master));
  const std::vector<uint8_t> golden =
      testexchange::BrokerQueryRecordBytes(testexchange::BrokerQueryLayout::k160, testexchange::GoldenBrokerQuery());
  // Compares the raw 160 bytes of the struct, so padding, field offsets and the tails of short
  // texts count as much as the values.
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + 160),
            golden);
}

// A null scrip makes the lookup fail for code 777. The test shows that the record is still built,
// with a blank name, and that the miss is reported through the hook.
TEST(DownloadedRecords, OrderLogGoldenBytesAndAMissingScrip) {
  protocol::OrderLogDownloadEntry e{};
  e.firstWord = 1;
  e.secondWord = 2;
  e.scripCode = 777;
  e.quantity = 100;
  e.revealedQuantity = 10;
  e.limitRate = 5000;
  e.triggerRate = 4900;
  e.furtherRate = 3;
  e.orderNumber = 99;
  e.retention = 3;
  e.clientType = 30;
  e.eventCode = 4;
  std::memcpy(e.clientId, "C9", 2);
  e.kind = 'S';
  e.side = 'B';
  e.day = 5;
  e.month = 1;
  e.year = 126;
  e.hour = 14;
  e.minute = 2;
  e.second = 1;
  std::memset(e.hostMessage, 'M', sizeof e.hostMessage);  // no end: copied bounded
  std::vector<int32_t> missing;
  const protocol::OrderLogFileRecord r = DownloadedOrderLogRecord(e, Context(nullptr, &missing));
  // Each call places one value at its byte offset, which pins the layout. The name at 12 is a
  // single blank because the scrip is missing, and day 5, month 1, year 126 become "05/01/2026".
  // The 39 letters from offset 102 end at 140, so the last byte, 141, is not part of the message
  // text.
  const std::vector<uint8_t> golden = Bytes(142)
                                          .I32(0, 1)
                                          .I32(4, 2)
                                          .I32(8, 777)
                                          .Text(12, " ")
                                          .I32(24, 100)
                                          .I32(28, 10)
                                          .I32(32, 5000)
                                          .I32(36, 4900)
                                          .I32(40, 3)
                                          .I64(44, 99)
                                          .U16(52, 3)
                                          .U16(54, 30)
                                          .U16(56, 4)
                                          .Text(58, "C9")
                                          .Byte(70, 'S')
                                          .Byte(71, 'B')
                                          .Text(72, "05/01/2026")
                                          .Text(87, "14:02:01")
                                          .Text(102, std::string(39, 'M'))
                                          .b;
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + 142),
            golden);
  // One entry, one report: a second call of the hook would make the list longer and fail here.
  EXPECT_EQ(missing, std::vector<int32_t>{777});
}

TEST(DownloadedPages, EntryCountsStayWithinTheRoomAndTheBytes) {
  // A full page is 8 + 10 * 88 = 888 bytes. A claim of 11 is cut to the room of 10, and -4 becomes
  // 0. With 189 bytes, (189 - 8) / 88 leaves 2 whole entries, and 4 bytes do not even hold the
  // head.
  const struct {
    int32_t claimed;
    size_t length;
    int32_t expected;
  } cases[] = {{3, 888, 3}, {11, 888, 10}, {-4, 888, 0}, {10, 8 + 88 * 2 + 5, 2}, {1, 4, 0}};
  for (const auto& c : cases) {
    // The buffer has at least 8 bytes even when the tested length is 4, because the claimed count
    // is written at offset 4.
    std::vector<uint8_t> page(std::max<size_t>(c.length, 8), 0);
    std::memcpy(page.data() + 4, &c.claimed, 4);
    EXPECT_EQ(DownloadPageEntryCount(page.data(), c.length, 88, 10), c.expected) << c.claimed << " " << c.length;
  }
}

TEST(DownloadFileNames, ByKindWithTheTwoDigitYear) {
  // Day 3, month 11, year 114 since 1900: the names take "031114", and the trades names end in the
  // trader id 101.
  const DownloadDateRow row{3, 11, 114, 20};
  EXPECT_EQ(BuildDownloadFileNames('T', row, 101),
            (std::vector<std::string>{"Trade\\Normal\\Tr031114.B101", "Trade\\Odd Lot\\To031114.B101"}));
  EXPECT_EQ(BuildDownloadFileNames('B', row, 101), std::vector<std::string>{"Br031114.BIN"});
  EXPECT_EQ(BuildDownloadFileNames('O', row, 101), std::vector<std::string>{"Bo031114.BIN"});
  EXPECT_TRUE(BuildDownloadFileNames('Q', row, 101).empty());
}

}  // namespace
