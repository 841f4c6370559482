// Golden bytes written by hand from the message tables, so that a layout and
// its reader cannot agree on a mistake.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/downloads.h"
#include "protocol/link_frame.h"
#include "protocol/logon.h"
#include "protocol/main_window_messages.h"
#include "protocol/notices.h"
#include "protocol/order_cancel.h"
#include "protocol/trade_confirm.h"
#include "protocol/transaction_codes.h"
#include "testing/support/packed_value.h"

namespace protocol {
namespace {

using testsupport::Value;

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

// Copies the record's whole memory, so a comparison covers its size and its unset bytes as well as
// the fields a test names.
template <class T>
std::vector<std::byte> BytesVector(const T& record) {
  auto span = BytesOf(record);
  return std::vector<std::byte>(span.begin(), span.end());
}

TEST(ProtocolLinkFrame, HeaderAndRegistrationHaveTheirWireBytes) {
  // A request on channel 3 with a 20-byte body.
  LinkFrameHeader header{3, 20};
  EXPECT_EQ(BytesVector(header), Bytes({3, 0, 0, 0, 20, 0, 0, 0}));
  // The registration of terminal 12,034: {7, -1, 12, 34} behind {-1, 16}.
  TerminalRegistrationMsg reg{kRegistrationCode, -1, 12'034 / 1'000, 12'034 % 1'000};
  EXPECT_EQ(BytesVector(reg), Bytes({7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 12, 0, 0, 0, 34, 0, 0, 0}));
  std::vector<std::byte> wire(8);
  ASSERT_TRUE(WriteLinkFrameHeader(wire, LinkFrameHeader{kChannelControl, sizeof(reg)}));
  EXPECT_EQ(wire, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 16, 0, 0, 0}));

  auto read = ReadLinkFrameHeader(Bytes({0, 0, 0, 0, 4, 0, 0, 0}));
  ASSERT_TRUE(read);
  EXPECT_EQ(Value(read->channel), kChannelUnsolicited);
  EXPECT_EQ(Value(read->length), 4);
  // One byte short of the 8-byte header gives no header at all.
  EXPECT_FALSE(ReadLinkFrameHeader(Bytes({0, 0, 0, 0, 4, 0, 0})));
}

TEST(ProtocolLinkFrame, ControlMessageNamesSlotErrorAndText) {
  // The head fills 16 bytes of integers and 13 of text; the zeroes left in the 96 bytes end the
  // text.
  std::vector<std::byte> body(96);
  const auto head = Bytes({200, 0, 0, 0,  // gateway error
                           3, 0, 0, 0,    // slot 3
                           9, 0, 0, 0,    // trader 9
                           200, 0, 0, 0,  // error number repeats the code
                           'S', 'l', 'o', 't', ' ', 'N', 'o', 't', ' ', 'F', 'r', 'e', 'e'});
  std::memcpy(body.data(), head.data(), head.size());
  auto m = ReadLinkControlMessage(body);
  ASSERT_TRUE(m);
  EXPECT_EQ(Value(m->code), kLinkGatewayError);
  EXPECT_EQ(Value(m->record.slot), 3);
  EXPECT_EQ(Value(m->record.errorNumber), 200);
  EXPECT_EQ(FixedText(m->record.text), "Slot Not Free");
  // The text ends long before byte 95, yet the message is refused: its full length is required,
  // not just the used part.
  EXPECT_FALSE(ReadLinkControlMessage(std::span(body).first(95)));

  // Both ends of the accepted range, 0 and 1000, are tried along with their outer neighbours, -1
  // and 1001.
  EXPECT_TRUE(IsLinkControlCode(0));
  EXPECT_TRUE(IsLinkControlCode(1000));
  EXPECT_FALSE(IsLinkControlCode(1001));
  EXPECT_FALSE(IsLinkControlCode(kEcastQueryRateReached));
  EXPECT_FALSE(IsLinkControlCode(-1));
  // A body must have at least one byte and at most 1028; the length is signed, so a negative one
  // has to be refused before it can be used as a size.
  EXPECT_FALSE(IsAcceptableBodyLength(0, kMaxReceiveBody));
  EXPECT_FALSE(IsAcceptableBodyLength(-5, kMaxReceiveBody));
  EXPECT_FALSE(IsAcceptableBodyLength(1029, kMaxReceiveBody));
  EXPECT_TRUE(IsAcceptableBodyLength(1028, kMaxReceiveBody));
}

TEST(ProtocolLogon, RequestBytesAndSegmentLetters) {
  TraderLogonRequest req{};
  req.code = code::kTraderLogon;
  // Seven characters in an 11-byte field leave four zero bytes, which puts the segment letter at
  // 15 and the trader id at 16. The id 258 is 0x0102, so its first two bytes differ and show the
  // byte order.
  ASSERT_TRUE(SetFixedText(req.password, "secret1"));
  req.segment = LogonSegmentLetter(true, false, true);
  req.traderId = 258;
  EXPECT_EQ(BytesVector(req), Bytes({0x6B, 0x04, 0, 0, 's', 'e', 'c', 'r', 'e', 't', '1', 0, 0, 0, 0,
                                     'G', 0x02, 0x01, 0, 0}));
  EXPECT_FALSE(SetFixedText(req.password, "elevenchars")) << "at most 10 characters";

  struct Case { bool e, d, c; char letter; };
  // All eight combinations of the three flags, in the order e, d, c. With no flag set the result
  // is a NUL rather than a letter.
  const Case cases[] = {{1, 1, 1, 'A'}, {1, 0, 1, 'G'}, {0, 1, 1, 'H'}, {1, 1, 0, 'F'},
                        {0, 0, 1, 'C'}, {0, 1, 0, 'D'}, {1, 0, 0, 'E'}, {0, 0, 0, '\0'}};
  for (const Case& c : cases) EXPECT_EQ(LogonSegmentLetter(c.e, c.d, c.c), Value(c.letter));
}

TEST(ProtocolLogon, ReplyCarriesUserCategoryAt486) {
  // Starts zeroed and sets only the fields checked below, by absolute offset, so a field that has
  // shifted in the layout reads as a wrong value.
  std::vector<std::byte> body(552);
  StoreLe32(body.data(), 1131);
  StoreLe16(body.data() + 4, 218);          // status
  body[458] = std::byte{3};                 // month
  body[459] = std::byte{5};                 // day
  // Seven bytes: the six letters and their terminator.
  std::memcpy(body.data() + 473, "MORVAL", 7);
  StoreLe16(body.data() + 486, 15);         // user category
  StoreLe16(body.data() + 540, 218);        // password expired
  auto reply = ReadTraderLogonReply(body);
  ASSERT_TRUE(reply);
  EXPECT_EQ(Value(reply->status), kLogonPasswordExpired);
  EXPECT_EQ(Value(reply->month), 3);
  EXPECT_EQ(Value(reply->day), 5);
  EXPECT_EQ(FixedText(reply->indexShortName), "MORVAL");
  EXPECT_EQ(Value(reply->userCategory), kUserCategory15);
  EXPECT_EQ(Value(reply->oddLotStatus), 218);
  // The reply is read only when whole; 551 of its 552 bytes are refused, although the last field
  // checked here lies at 540.
  EXPECT_FALSE(ReadTraderLogonReply(std::span(body).first(551)));
}

// Fields not set here stay zero, which lets tests build entries that differ only in scrip code and
// order id.
TradeConfirmEntry Fill(int32_t scrip, int64_t orderId) {
  TradeConfirmEntry e{};
  e.scripCode = scrip;
  e.quantity = 100;
  e.side = 'B';
  e.exchangeOrderId = orderId;
  return e;
}

TEST(ProtocolTradeConfirm, ReadsTheEntriesItsCountAnnounces) {
  // Two entries by hand: code, count, then each entry's scrip code at +0, side
  // at +43 and order id at +64.
  std::vector<std::byte> body(1028);
  StoreLe32(body.data(), 1521);
  StoreLe32(body.data() + 4, 2);
  StoreLe32(body.data() + 8, 500325);
  body[8 + 43] = std::byte{'S'};
  // Has bits set at both ends of the 64-bit value, so a read that kept only 32 bits, or went
  // through a double, would not give it back.
  StoreLe64(body.data() + 8 + 64, 0x1000000000000001ull);
  // Entries are 82 bytes after an 8-byte head, so the second starts at 90 and the third at 172.
  StoreLe32(body.data() + 90, 532540);
  StoreLe64(body.data() + 90 + 64, 42);
  StoreLe32(body.data() + 172, 999);  // third entry's bytes, beyond the count
  auto m = ReadTradeConfirmMessage(body);
  ASSERT_TRUE(m);
  EXPECT_EQ(Value(m->code), code::kTradeConfirmation);
  EXPECT_EQ(Value(m->count), 2);
  EXPECT_EQ(Value(m->entries[0].scripCode), 500325);
  EXPECT_EQ(Value(m->entries[0].side), 'S');
  EXPECT_EQ(Value(m->entries[0].exchangeOrderId), 0x1000000000000001);
  EXPECT_EQ(Value(m->entries[1].scripCode), 532540);
  EXPECT_EQ(Value(m->entries[1].exchangeOrderId), 42);
  EXPECT_EQ(Value(m->entries[2].scripCode), 0) << "bytes past the count are not taken";
}

TEST(ProtocolTradeConfirm, RefusesCountsTheMessageCannotHold) {
  auto built = MakeTradeConfirmMessage(code::kTradeConfirmation,
                                       std::vector<TradeConfirmEntry>{Fill(1, 1), Fill(2, 2), Fill(3, 3)});
  ASSERT_TRUE(built);
  std::vector<std::byte> body = BytesVector(*built);
  // Three entries end at 8 + 246 = 254. A message cut exactly there is accepted, so the unused
  // room for further entries need not arrive; 253 bytes are refused rather than read as two
  // entries.
  EXPECT_TRUE(ReadTradeConfirmMessage(std::span(body).first(8 + 3 * 82)));
  EXPECT_FALSE(ReadTradeConfirmMessage(std::span(body).first(8 + 3 * 82 - 1)))
      << "third entry cut short";
  StoreLe32(body.data() + 4, 11);
  EXPECT_FALSE(ReadTradeConfirmMessage(body)) << "more than ten entries";
  // Stored as 0xFFFFFFFF; the count must be read as signed, and no length can make it valid.
  StoreLe32(body.data() + 4, static_cast<uint32_t>(-1));
  EXPECT_FALSE(ReadTradeConfirmMessage(body)) << "negative count";
  EXPECT_FALSE(ReadTradeConfirmMessage(std::span(body).first(7)));
  // The builder keeps the same limit of ten as the reader and gives nothing instead of dropping
  // the eleventh entry.
  EXPECT_FALSE(MakeTradeConfirmMessage(code::kTradeConfirmation, std::vector<TradeConfirmEntry>(11)));
}

TEST(ProtocolDownloads, RequestAndEndNoticeBytes) {
  DownloadRequest req{code::kTradeDownloadRecord, 9, 15, 0, kLetterDerivative, kSegmentDerivative};
  EXPECT_EQ(BytesVector(req), Bytes({0x47, 0x04, 0, 0, 9, 15, 0, 'D', 0x5A, 0x02, 0, 0}));
  // Only the low 16 bits of the id survive, moved to the upper half: 0x12345 becomes 0x2345 there
  // and the leading 1 is lost.
  EXPECT_EQ(SubTraderWord(0x12345), 0x23450000u);

  auto notice = ReadDownloadOverNotice(Bytes({0xF0, 0x05, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0x59, 0x02, 0, 0}));
  ASSERT_TRUE(notice);
  EXPECT_EQ(Value(notice->code), code::kDownloadOverNotice);
  EXPECT_EQ(Value(notice->count), -3);
  EXPECT_EQ(Value(notice->segment), kSegmentEquity);
  // The status is a signed 16-bit value at offset 4, so a reply needs six bytes before it has one;
  // five give nothing, which stays distinct from a status of -1.
  EXPECT_EQ(ReplyStatus(Bytes({0x47, 0x04, 0, 0, 0xFF, 0xFF})), -1);
  EXPECT_EQ(ReplyStatus(Bytes({0x47, 0x04, 0, 0, 0xFF})), std::nullopt);
}

// Counts of pages and notices are believed only as far as the bytes go.
TEST(ProtocolDownloads, PageCountsAreBoundedByTheirLength) {
  std::vector<std::byte> group(554);
  // The count sits at offset 50 here. 25 is accepted with all 554 bytes; one byte fewer, or one
  // entry more, is refused.
  StoreLe32(group.data() + 50, 25);
  EXPECT_EQ(GroupLimitsEntryCount(group), 25u);
  EXPECT_EQ(GroupLimitsEntryCount(std::span(group).first(553)), std::nullopt);
  StoreLe32(group.data() + 50, 26);
  EXPECT_EQ(GroupLimitsEntryCount(group), std::nullopt);

  std::vector<std::byte> page(1028);
  StoreLe32(page.data() + 4, 85);
  EXPECT_EQ(CircuitFilterEntryCount(page), 85u);
  StoreLe32(page.data() + 4, 86);
  EXPECT_EQ(CircuitFilterEntryCount(page), std::nullopt);

  std::vector<std::byte> rrm(168);
  // This count is 16 bits wide, and two entries do not fit in 168 bytes.
  StoreLe16(rrm.data() + 4, 2);
  EXPECT_EQ(RrmNoticeEntryCount(rrm), std::nullopt);
  std::vector<std::byte> limits(612);
  StoreLe32(limits.data() + 8, static_cast<uint32_t>(-1));
  EXPECT_EQ(ScripLimitsPageCount(limits), std::nullopt) << "-1 ends the page; it is no count";
  StoreLe32(limits.data() + 8, 50);
  EXPECT_EQ(ScripLimitsPageCount(limits), 50u);
}

TEST(ProtocolOrderCancel, CodeByTableKindAndSide) {
  // A code of 0 means there is no cancel request for that combination, as with side 'X' or an
  // unset side.
  struct Case { int32_t table; char kind; char side; TransactionCode code; };
  const Case cases[] = {
      {kOrderTableKind, 'O', 'B', 20005}, {kOrderTableKind, 'O', 'S', 20006},
      {kOrderTableKind, 'P', 'B', 2509},  {kOrderTableKind, 'P', 'S', 2511},
      {kOrderTableKind, 'K', 'B', 1075},  {kOrderTableKind, 'K', 'S', 1076},
      {kOrderTableKind, 'L', 'B', 1013},  {kOrderTableKind, 'M', 'S', 1033},
      {kStopLossTableKind, 'L', 'B', 2503}, {kStopLossTableKind, 0, 'S', 2506},
      {kOrderTableKind, 'L', 'X', 0},     {kStopLossTableKind, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.table << " " << c.kind << " " << c.side);
    EXPECT_EQ(OrderCancelCode(c.table, c.kind, c.side), Value(c.code));
  }
  // The row word packs 7 into its low 16 bits and 3 into its high 16 bits, which reads as 7, 0, 3,
  // 0 on the wire; the 8-byte order id follows directly at offset 12.
  OrderCancelRequest20 req{1013, 500325, CancelRowWord(7, 3), 0x0102030405060708};
  EXPECT_EQ(BytesVector(req), Bytes({0xF5, 0x03, 0, 0, 0x65, 0xA2, 0x07, 0, 7, 0, 3, 0,
                                     8, 7, 6, 5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace protocol
