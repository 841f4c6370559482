/*
 * Builds raw messages field by field, passes them to RequestRows, ReplyRows and UmsRows with
 * counters and a fixed time, and compares most rows as whole strings. A change to a column, a
 * space or a line end therefore shows here. Other tests cover the row formatter and what happens
 * when a message's count does not match its length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/byte_reader.h"
#include "zelm/message_rows.h"
#include "common/row_format.h"

namespace {

using zelm::RowCounters;

// A zero-filled message with its code in the first four bytes. The setters take byte offsets,
// store numbers little-endian and return the message for chaining. The field written must lie
// inside the length given, as the setters do not check it.
struct Message {
  std::vector<std::byte> bytes;
  explicit Message(size_t length, int32_t code) : bytes(length) { I32(0, code); }
  Message& I32(size_t at, int32_t v) { protocol::StoreLe32(bytes.data() + at, static_cast<uint32_t>(v)); return *this; }
  Message& I16(size_t at, int16_t v) { protocol::StoreLe16(bytes.data() + at, static_cast<uint16_t>(v)); return *this; }
  Message& I64(size_t at, int64_t v) { protocol::StoreLe64(bytes.data() + at, static_cast<uint64_t>(v)); return *this; }
  Message& C(size_t at, char c) { bytes[at] = static_cast<std::byte>(c); return *this; }
  Message& T(size_t at, const char* text) { std::memcpy(bytes.data() + at, text, std::strlen(text)); return *this; }
};

const zelm::LogTime kTime{2024, 3, 15, 9, 5, 7, 42};

TEST(ZelmRowFormat, ConversionsPrintAsTheLogsNeedThem) {
  // 1 << 40 is past 32 bits, so it shows that %I64d keeps the whole number.
  EXPECT_EQ(FormatRow("%02d|%03d|%c|%s|%I64d|%ld|%%|%04ld",
                            {int64_t{5}, int64_t{-7}, int64_t{'x'}, std::string("t"), int64_t{1} << 40,
                             int64_t{-1}, int64_t{12}}),
            "05|-07|x|t|1099511627776|-1|%|0012");
  // A NUL character field reaches the file as it is.
  EXPECT_EQ(FormatRow("[%c]", {int64_t{0}}), std::string("[\0]", 3));
  // A value from the peer is never read as a format.
  EXPECT_EQ(FormatRow("%s,%d", {std::string("%s%n%d")}), "%s%n%d,");
  // %s, two %02d, %I64d and %c make five; %% is not counted.
  EXPECT_EQ(CountConversions("%s, %02d:%02d %I64d %% %c"), 5);
}

TEST(ZelmMessageRows, EveryRowOfTheCatalogueHasAsManyValuesAsItsFormat) {
  EXPECT_TRUE(zelm::InconsistentRowShapes().empty());
}

TEST(ZelmMessageRows, RequestAndReplyRowsGolden) {
  Message order(128, 1025);
  order.I32(4, 500123).I32(8, 7).I32(12, 100).I32(16, 90).I32(20, 12345).I32(24, 0).I64(48, 987654321012)
      .C(116, 'B').C(117, 'L').C(118, 'G').I16(122, -3);
  // A request row prints sendCounter 1 and slot 2, and does not use the 9 in receiveCounter.
  EXPECT_EQ(zelm::RequestRows(order.bytes, RowCounters{1, 9, 2, 0}, kTime),
            std::vector<std::string>{"REQ, 09:05:07:042, , , 1025, 7, 1, 2, B, L, 500123, 987654321012, , , , , "
                                     "Qty:- 100, AvailableQty:- 90, Rate:- 12345, TriggeredRate:- 0, OrdType:- G, "
                                     "MktPro -3\n"});
  // The log-on request has no row of its own.
  EXPECT_EQ(zelm::RequestRows(Message(40, 1131).bytes, RowCounters{3, 0, 1, 0}, kTime),
            std::vector<std::string>{"REQ, 09:05:07:042, , , 1131, , 3, 1\n"});
  // 2507 is no stop-loss reply code: it takes the last reply row.
  EXPECT_EQ(zelm::ReplyRows(Message(64, 2507).bytes, RowCounters{0, 7, 2, 0}, kTime),
            std::vector<std::string>{"REPLY, 09:05:07:042, , , 2507, , 7, 2\n"});
  Message logon(600, 1131);
  logon.I16(4, -1);
  // The -1 comes from the two-byte field at byte 4, so its sign has to survive.
  EXPECT_EQ(zelm::ReplyRows(logon.bytes, RowCounters{0, 1, 1, 0}, kTime),
            std::vector<std::string>{"REPLY, 09:05:07:042, , , 1131, , 1, 1, , , , , ,-1 \n"});
}

TEST(ZelmMessageRows, PasswordNeverReachesTheRow) {
  // An empty password gives the same mask as a filled one, so the row does not tell whether one
  // was sent.
  for (const char* password : {"secret12", ""}) {
    Message reset(40, 1135);
    reset.I32(4, 9).T(8, password).I32(20, 55);
    const std::vector<std::string> rows = zelm::RequestRows(reset.bytes, RowCounters{1, 0, 2, 0}, kTime);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "REQ, 09:05:07:042, , , 1135, 55, 1, 2, ReqTraderid :- 9, Password:- ******** \n");
  }
}

// Two trades in 164 bytes, 82 bytes apart, so the second one's 64-bit number sits at byte 154
// where the first one's is at 72. The count is the caller's and need not be 2, which lets the
// tests promise more or fewer trades than there are.
Message TwoTrades(int32_t count) {
  Message m(164, 1521);
  m.I32(4, count);
  for (int i = 0; i < 2; ++i) {
    const size_t b = 82 * static_cast<size_t>(i);
    m.I32(8 + b, 111 + i).I32(12 + b, 222 + i).I32(16 + b, 333 + i).I32(20 + b, 44 + i);
    // Bytes 35 to 37 hold the hour, minute and second: 10, 15 and 20 become 10:15:20.
    m.C(35 + b, 10).C(36 + b, 15).C(37 + b, static_cast<char>(20 + i)).C(51 + b, i == 0 ? 'B' : 'S');
    m.T(52 + b, i == 0 ? "T0001" : "T0002").I64(72 + b, 5000000001 + i);
  }
  return m;
}

TEST(ZelmMessageRows, TradeConfirmationWritesOneRowPerTrade) {
  // The 7 and 3 are receiveCounter and queueSlot.
  EXPECT_EQ(zelm::UmsRows(TwoTrades(2).bytes, RowCounters{0, 7, 0, 3}, kTime),
            (std::vector<std::string>{
                "UMS, 09:05:07:042, T0001, 10:15:20,1521, , 7, 3, T , B, 111, 5000000001, 222,,,2, Rate :- 333, Qty :- 44 \n",
                "UMS, 09:05:07:042, T0002, 10:15:21,1521, , 7, 3, T , S, 112, 5000000002, 223,,,2, Rate :- 334, Qty :- 45 \n"}));
}

TEST(ZelmMessageRows, CountsFromThePeerAreBoundedByTheMessage) {
  // More trades promised than the message holds: the two that fit, then a note.
  std::vector<std::string> rows = zelm::UmsRows(TwoTrades(5).bytes, RowCounters{0, 7, 0, 3}, kTime);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "ERROR, 09:05:07:042, Record(s) Count beyond the message, 5, 2\n");
  // A count that could never fit.
  rows = zelm::UmsRows(TwoTrades(2'000'000'000).bytes, RowCounters{0, 7, 0, 3}, kTime);
  // Multiplied by 82, this count does not fit in 32 bits, so the bound must hold for such a
  // product too.
  EXPECT_EQ(rows.size(), 3u);
  // Negative or zero: no row at all.
  EXPECT_TRUE(zelm::UmsRows(TwoTrades(-4).bytes, RowCounters{}, kTime).empty());
  EXPECT_TRUE(zelm::UmsRows(TwoTrades(0).bytes, RowCounters{}, kTime).empty());
  // The rows that repeat one line count times stop at their bound.
  Message limitsEnd(40, 22004);
  limitsEnd.I32(4, 1'000'000).I32(8, 6);
  rows = zelm::UmsRows(limitsEnd.bytes, RowCounters{0, 2, 0, 9}, kTime);
  // The limit is 100, so 100 rows and the note make 101; the rows still print the full count.
  ASSERT_EQ(rows.size(), static_cast<size_t>(zelm::kMaxRepeatedRows) + 1);
  EXPECT_EQ(rows[0], "UMS, 09:05:07:042, , , 22004, 6, 2, 9, , , , , , , , 1000000\n");
  EXPECT_EQ(rows.back(), "ERROR, 09:05:07:042, Record(s) Count beyond the message, 1000000, 100\n");
}

TEST(ZelmMessageRows, ReturnedOrderNoticeShapeFollowsItsCount) {
  // A count of 0 gives one row starting with RET UMS instead of no row.
  EXPECT_EQ(zelm::UmsRows(Message(40, 1853).bytes, RowCounters{0, 7, 0, 3}, kTime),
            std::vector<std::string>{"RET UMS, 09:05:07:042, , , 1853, , 7, 3,,,,,,,,0\n"});
  Message three(110, 1856);
  three.I16(4, 3);
  // Entries start at byte 6 and are 34 bytes apart, so the third ends at 108 of 110.
  for (int i = 0; i < 3; ++i) three.I32(6 + 34 * i, 900 + i).I64(10 + 34 * i, 70 + i);
  const std::vector<std::string> rows = zelm::UmsRows(three.bytes, RowCounters{0, 7, 0, 3}, kTime);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1],
            "UMS, 09:05:07:042, , , 1856, ,7, 3, , , 901, 71, , , , 3, PendQty :- 0, ReplenishQty :- 0, LTId :- 0, "
            "OrderTag :- 0, CustCode :- 0, CAClass :- 0,\tMsgType:- 1856 \n");
  for (const std::string& row : rows) EXPECT_NE(row.find("MsgType:- 1856 \n"), std::string::npos);
  // An unknown code takes the last row.
  EXPECT_EQ(zelm::UmsRows(Message(8, 10522).bytes, RowCounters{0, 7, 0, 3}, kTime),
            std::vector<std::string>{"UMS, 09:05:07:042, , , 10522, , 7, 3\n"});
}

}  // namespace
