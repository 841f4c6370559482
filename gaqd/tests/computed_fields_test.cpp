// The NARVPlus computed fields and the description they run on: golden bytes
// written by hand from the host layouts for the session log-on, the order
// add and a fill, a table of computed items, and passwords kept out of logs.
#include "gaqd/hosts/computed_fields.h"
#include "gaqd/hosts/narvplus_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <cstring>
#include <string>
#include <vector>

#include "gaqd/hosts/converter.h"
#include "gaqd/messages/host_layouts.h"
#include "gaqd/messages/host_message_codec.h"
#include "gaqd/messages/narvplus_definitions.h"
#include "protocol/byte_reader.h"
#include "gaqd_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the machine's own byte order, so the buffers match the host's little-endian fields only
// on a little-endian machine. Nothing checks the bounds: at + 4 must not pass the buffer's size.
void Put32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(Bytes& b, size_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put64(Bytes& b, size_t at, int64_t v) { std::memcpy(b.data() + at, &v, 8); }
// Copies the characters without their closing zero. The rest of the field keeps what the buffer
// held, which is zero in the buffers built here.
void PutText(Bytes& b, size_t at, const char* s) { std::memcpy(b.data() + at, s, std::strlen(s)); }

// One trader slot, a context working on that slot, and lists that catch what the conversion logs
// or answers. GoogleTest builds a new fixture for each test, so counters and pending entries start
// afresh every time.
class NarvPlusFields : public ::testing::Test {
 protected:
  NarvPlusFields() {
    gaqdtest::LoadBuiltIn(set);
    // These two numbers give the user number in the golden bytes: 1001 x 100000 + 101 = 100100101,
    // expected at offset 28 of the log-on and offset 20 of the order add.
    slot.registeredMemberId = 1001;
    slot.traderId = 101;
    std::strcpy(slot.logonPassword, "Kdp@2026");
    context.channel = 77;
    context.log = [this](const std::string& line) { logLines.push_back(line); };
    // Keeps the channel and the error number for the tests to compare; the third argument is
    // dropped.
    context.sendErrorReply = [this](int32_t channel, int32_t error, char) { errors.push_back({channel, error}); };
  }
  // Returns a reference into the set, so it holds only while the set's definitions stay as loaded.
  const MessageDefinition& Definition(int32_t id) {
    const int i = set.FindDefinition(id);
    EXPECT_GE(i, 0) << id;
    return set.definitions[static_cast<size_t>(i)];
  }
  // A host request as the sender finishes it: length and template id, then
  // the converted fields from offset 6.
  Bytes Request(uint16_t templateId, Bytes workstation) {
    // The buffer starts at full size because the converted length is known only afterwards.
    // Offsets in the conversion count from after the six header bytes, and so does its length: for
    // the 272-byte log-on it is 266, and the resize adds the 6 back. The workstation record comes
    // in by value, since a conversion may rewrite its input, as the stop-loss case further down
    // shows.
    Bytes out(kConvertBufferSize, 0);
    // The description numbers a request as its template id plus 20000, so template 10100 is looked
    // up as 30100.
    Conversion c = RunNarvPlusListTwo(Definition(templateId + 20000), std::span(out).subspan(6), workstation, context);
    EXPECT_FALSE(c.refused) << c.reason;
    out.resize(static_cast<size_t>(c.length) + 6);
    // The length can be written only after the resize, as it counts the whole message with its own
    // four bytes.
    Put32(out, 0, static_cast<int32_t>(out.size()));
    Put16(out, 4, static_cast<int16_t>(templateId));
    return out;
  }

  DefinitionSet set;
  // Must stay declared above the context: members are built in order of declaration, and the
  // context is bound to this slot.
  TraderSlot slot;
  NarvPlusFieldContext context{slot, Segment::kEquity};
  std::vector<std::string> logLines;
  std::vector<std::pair<int32_t, int32_t>> errors;
};

TEST_F(NarvPlusFields, SessionLogonMatchesTheHandWrittenBytes) {
  // Chooses which pending entry the request fills in; the checks at the end read the same index.
  context.pendingIndex = 1;
  const Bytes built = Request(10000, gaqdtest::Body(1131, 20));

  // Starts from zeros, so comparing the whole message also proves that the padding and the tail of
  // every text field are zero.
  Bytes expected(272, 0);
  Put32(expected, 0, 272);
  Put16(expected, 4, 10000);
  Put32(expected, 16, 1);          // the first context number of the session
  Put32(expected, 20, -1);
  Put32(expected, 24, 60000);      // heartbeat interval, ms
  Put32(expected, 28, 100100101);  // member 1001 x 100000 + trader 101
  PutText(expected, 32, "1.0");
  PutText(expected, 62, "Kdp@2026");
  expected[94] = 'B';
  expected[95] = 'N';
  expected[96] = 'N';
  PutText(expected, 97, "RORADE");
  PutText(expected, 127, "RORADE 68.00");
  PutText(expected, 157, "RORADE");
  PutText(expected, 187, "RORADE");
  PutText(expected, 217, "6800");
  PutText(expected, 247, "RORADE");
  EXPECT_EQ(built, expected);
  // The key is the context number just sent at offset 16. A reply brings that number back, and by
  // it the entry is found again.
  EXPECT_EQ(slot.pendingEq[1].key, 1);
  EXPECT_EQ(slot.pendingEq[1].code, 1131);
  EXPECT_EQ(slot.pendingEq[1].channel, 77);
}

TEST_F(NarvPlusFields, UserNumbersOfAnyRegisteredMemberFitTheHostsField) {
  // Member ids come from the workstation's registration: one past the signed
  // 32-bit product still gives the low 32 bits of member x 100000 + trader.
  const struct {
    // The rows step over the limits: 21475 x 100000 = 2147500000 is past the largest signed value
    // 2147483647, 42949 x 100000 + 67295 is exactly the largest unsigned one, and 9999900999 loses
    // two times 4294967296 and leaves 1409966407.
    int32_t member, trader;
    uint32_t user;
  } cases[] = {{1001, 101, 100100101u}, {9999, 999, 999900999u}, {21475, 0, 2147500000u},
               {42949, 67295, 4294967295u}, {99999, 999, static_cast<uint32_t>(9999900999LL % 4294967296LL)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(HostUserNumber(c.member, c.trader), c.user);
    slot.registeredMemberId = c.member;
    slot.traderId = c.trader;
    context.pendingIndex = 1;
    const Bytes built = Request(10000, gaqdtest::Body(1131, 20));
    // Stops the test before the copy below reads bytes 28 to 31 of a message that may be too
    // short.
    ASSERT_GE(built.size(), 32u);
    uint32_t user = 0;
    std::memcpy(&user, built.data() + 28, 4);
    EXPECT_EQ(user, c.user);
    // The slot keeps the number signed, so the same 32 bits are compared after a cast: 4294967295
    // is held as -1.
    EXPECT_EQ(slot.sessionUserNo, static_cast<int32_t>(c.user));
  }
}

// A workstation order to buy 100 of scrip 500 at limit price 12345. The letters from 116 on are
// action A, side B and kind L, with the client type 20 at 120. The retention byte at 124 stays
// zero, which the host message shows as 3.
Bytes OrderAdd() {
  Bytes ws(128, 0);
  Put32(ws, 0, 1025);
  Put32(ws, 4, 500);
  Put32(ws, 8, (10 << 16) | 3);
  Put32(ws, 12, 100);
  Put32(ws, 20, 12345);
  Put64(ws, 56, 77);
  PutText(ws, 72, "C001");
  PutText(ws, 97, "C001");
  ws[116] = 'A';
  ws[117] = 'B';
  ws[118] = 'L';
  ws[119] = 'B';
  Put16(ws, 120, 20);
  return ws;
}

TEST_F(NarvPlusFields, OrderAddMatchesTheHandWrittenBytes) {
  // The counter is raised before it is used, so the request carries 8, at offset 16 and as the key
  // of the pending entry.
  slot.qelRequestLogNo = 7;
  context.pendingIndex = 3;
  const Bytes built = Request(10100, OrderAdd());

  // The workstation price is multiplied by a million for equity, 12345 becoming 12345000000.
  // Absent prices are the smallest 64-bit number and other absent numbers are -1, so a zero here
  // always means a real zero or padding.
  Bytes expected(144, 0);
  Put32(expected, 0, 144);
  Put16(expected, 4, 10100);
  Put32(expected, 16, 8);
  Put32(expected, 20, 100100101);
  Put64(expected, 24, 12345000000);  // price 12345 in the host's units
  Put64(expected, 32, INT64_MIN);    // no trigger price
  Put64(expected, 40, 500);          // the scrip code as the instrument
  Put64(expected, 48, INT64_MIN);    // no protection for a limit order
  Put64(expected, 56, 77);
  Put64(expected, 64, -1);
  Put32(expected, 72, 100);
  Put32(expected, 80, -1);
  Put32(expected, 84, -1);
  expected[88] = 1;  // buy
  expected[89] = 2;  // limit
  expected[90] = 3;  // retention 0: day
  expected[91] = 1;  // not an HF-Lean session
  PutText(expected, 92, "P1");
  expected[94] = 'C';
  expected[95] = 'D';
  PutText(expected, 96, "C001");
  PutText(expected, 108, "C001");
  Put32(expected, 120, (10 << 16) | 3);
  EXPECT_EQ(built, expected);

  // The entry keeps what the reply to the workstation will need and the host's fill does not bring
  // back: the message code, the order word, the letters and the channel.
  // LastFillBecomesTheOrderReply starts from such an entry.
  const PendingEntry& e = slot.pendingEq[3];
  EXPECT_EQ(e.key, 8);
  EXPECT_EQ(e.code, 1025);
  EXPECT_EQ(e.orderWord, (10 << 16) | 3);
  EXPECT_EQ(e.actionLetter, 'A');
  EXPECT_EQ(e.orderKindLetter, 'L');
  EXPECT_STREQ(e.clientId, "C001");
  EXPECT_EQ(e.channel, 77);
}

// 2024-03-15 09:15:07.250 at the exchange (UTC + 5:30).
constexpr int64_t kFillTime = (1710474307LL) * 1000000000LL + 250000000LL;

// A fill with one record. The fixed part ends at 152 and a record takes 24 bytes, price first and
// quantity 8 bytes later, which gives 176 in all. Byte 144 holds the number of records and must
// agree with that length.
Bytes HandFill() {
  Bytes host(176, 0);
  Put32(host, 0, 176);
  Put16(host, 4, 10103);
  Put32(host, 40, 8);  // the order's context number
  host[63] = 1;        // the last fill of the order
  Put64(host, 64, 9001);
  Put64(host, 88, kFillTime);
  Put32(host, 96, 0);
  Put32(host, 104, 40);  // cancelled part
  host[144] = 1;
  Put64(host, 152, 12345000000);
  Put32(host, 160, 60);
  return host;
}

// Length, template id and record count are not set as fields: the codec must work them out from
// templateId and the records. Fields left unset must come out as zero, or the bytes would differ
// from the hand-written ones.
TEST_F(NarvPlusFields, FillEncodedFromTheDescriptionMatchesTheHandWrittenBytes) {
  HostMessageValues values;
  values.templateId = 10103;
  values.fields.Set("MsgSeqNum", 8);
  values.fields.Set("LastFragment", 1);
  values.fields.Set("OrderID", 9001);
  values.fields.Set("TransactTime", kFillTime);
  values.fields.Set("CxlQty", 40);
  HostFieldValues fill;
  fill.Set("FillPx", 12345000000);
  fill.Set("FillQty", 60);
  values.records.push_back(fill);
  Bytes encoded;
  std::string error;
  ASSERT_TRUE(HostMessageCodec::Encode(values, encoded, error)) << error;
  EXPECT_EQ(encoded, HandFill());

  HostMessageValues decoded;
  // Decodes the hand-written bytes and not the encoded ones, so a mistake made alike in both
  // directions cannot cancel itself out.
  ASSERT_TRUE(HostMessageCodec::Decode(HandFill(), decoded, error)) << error;
  EXPECT_EQ(decoded.fields.Number("OrderID"), 9001);
  ASSERT_EQ(decoded.records.size(), 1u);
  EXPECT_EQ(decoded.records[0].Number("FillQty"), 60);
}

TEST_F(NarvPlusFields, LastFillBecomesTheOrderReply) {
  // Stands in for the order add sent earlier: key 8 is the context number at offset 40 of the
  // fill, and the entry's other values are what the reply must repeat.
  slot.pendingEq[3].key = 8;
  slot.pendingEq[3].code = 1025;
  slot.pendingEq[3].orderWord = (10 << 16) | 3;
  slot.pendingEq[3].channel = 77;
  slot.pendingEq[3].actionLetter = 'A';
  slot.pendingEq[3].sideLetter = 'B';
  slot.pendingEq[3].orderKindLetter = 'L';
  Bytes host = HandFill();
  Bytes out(kConvertBufferSize, 0);
  const MessageDefinition& d = Definition(30103);
  // A reply is converted from the whole host message, header included, so source offsets count
  // from its first byte, unlike the request side, where the output starts after the header.
  Conversion c = RunNarvPlusListOne(d, out, host, context);
  ASSERT_FALSE(c.refused) << c.reason;
  ASSERT_EQ(c.length, 144);
  Bytes expected(144, 0);
  Put32(expected, 0, 77);
  Put32(expected, 8, 1025);
  Put32(expected, 12, (10 << 16) | 3);
  Put32(expected, 20, 100);  // cancelled 40 + filled 60
  Put64(expected, 24, 9001);
  // Day, month, year less 1900, hour, minute and second, one byte each: 2024 is stored as 124. The
  // milliseconds follow as the text 250. The fixture sets no offset, so the context's default has
  // to be the 5:30 of kFillTime.
  const uint8_t stamp[6] = {15, 3, 124, 9, 15, 7};
  std::memcpy(expected.data() + 32, stamp, 6);
  PutText(expected, 38, "250");
  // The letters come from the pending entry, as the fill does not hold them. The action letter A
  // also picks the word Added in the text.
  expected[42] = 'A';
  expected[43] = 'B';
  expected[44] = 'L';
  PutText(expected, 48, "Order Added Successfully");
  // Cuts the buffer to the reported length so that the comparison covers the reply and nothing
  // after it.
  out.resize(144);
  EXPECT_EQ(out, expected);
  // The index of the entry that was found stays in the slot, where later items of the same reply
  // can read it.
  EXPECT_EQ(slot.matchedEq, 3);
}

TEST_F(NarvPlusFields, FillWhoseCountPassesTheMessageIsRefused) {
  Bytes host = HandFill();
  // Nine records would need 152 + 9 x 24 = 368 bytes and the message has 176. Both readers, the
  // converter and the codec, have to notice this before they read the records.
  host[144] = 9;  // nine fills announced, one sent
  Bytes out(kConvertBufferSize, 0);
  EXPECT_TRUE(RunNarvPlusListOne(Definition(30103), out, host, context).refused);
  HostMessageValues decoded;
  std::string error;
  EXPECT_FALSE(HostMessageCodec::Decode(host, decoded, error));
}

TEST_F(NarvPlusFields, HostLengthBeyondTheBytesIsRefused) {
  Bytes host = HandFill();
  // The length field claims 5000 bytes where 176 were received. The size of the buffer limits the
  // reading, not the claim.
  Put32(host, 0, 5000);
  Bytes out(kConvertBufferSize, 0);
  EXPECT_TRUE(RunNarvPlusListOne(Definition(30103), out, host, context).refused);
}

// Unused entries of a new slot also have key zero, so a plain comparison of keys would take the
// first of them for the order and answer with its empty values. Zero has to count as no match and
// lead to the error reply.
TEST_F(NarvPlusFields, ReplyWithKeyZeroMatchesNoFreeEntry) {
  Bytes host = HandFill();
  Put32(host, 40, 0);
  Bytes out(kConvertBufferSize, 0);
  RunNarvPlusListOne(Definition(30103), out, host, context);
  EXPECT_EQ(slot.matchedEq, -1);
  EXPECT_EQ(errors.size(), 1u);
}

// No entry has key 8 here. The reply then has no order to take its channel from, so the error 805
// goes to the context's own channel, 77.
TEST_F(NarvPlusFields, UnmatchedReplyIsLoggedAndAnswered805) {
  Bytes host = HandFill();
  Bytes out(kConvertBufferSize, 0);
  RunNarvPlusListOne(Definition(30103), out, host, context);
  EXPECT_EQ(slot.matchedEq, -1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], std::make_pair(77, 805));
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines[0], "Message Not Proper convertqel, TraderID: 101 MessageType: 10103 RepSeqNo: 8");
}

// Builds one item of a conversion list by hand, so a single computed field can be run without a
// whole message definition.
FieldDescriptor Item(char marker, int16_t width, char kind, int16_t offset, int16_t extra, char source) {
  FieldDescriptor f;
  f.marker = marker;
  f.width = width;
  f.kind = kind;
  f.offset = offset;
  f.extra = extra;
  f.sourceType = source;
  return f;
}

// One row of the table below: the item, the mode it runs in and the exact bytes it must write. In
// these tests mode N reads a workstation record and mode O a host message.
struct ItemCase {
  const char* what;
  FieldDescriptor item;
  char mode;
  Bytes expected;
};

TEST_F(NarvPlusFields, ComputedItemsAsTheTablesSay) {
  Bytes ws = OrderAdd();
  Bytes stop = OrderAdd();
  // A stop-loss order with both its price words, at 20 and 24, set to zero. It is used after the
  // table, for the one item that changes its input.
  stop[118] = 'P';
  Put32(stop, 20, 0);
  Put32(stop, 24, 0);
  // Numbers are expected low byte first: 0x60, 0xEA is 60000, and a lone 0x80 at the end is the
  // smallest 32-bit number, used for not set. Rows with an offset above 100 read the order built
  // above: 20 at 120 gives P1, 0 at 124 gives 3, and B at 117 gives 1.
  const std::vector<ItemCase> cases = {
      {"not set", Item('A', 4, 'D', 0, 0, 'N'), 'N', {0, 0, 0, 0x80}},
      {"byte selector", Item('B', 1, 'D', 2, 0, 'N'), 'N', {2}},
      {"byte selector other", Item('B', 1, 'D', 7, 0, 'N'), 'N', {255}},
      {"heartbeat 1000 gives 60000", Item('L', 4, 'D', 1000, 0, 'N'), 'N', {0x60, 0xEA, 0, 0}},
      {"99 gives -1", Item('L', 4, 'D', 99, 0, 'N'), 'N', {0xFF, 0xFF, 0xFF, 0xFF}},
      {"client type 30", Item('C', 2, 'T', 120, 0, 'S'), 'N', {'P', '1'}},
      {"retention 1 gives 7", Item('S', 1, 'U', 124, 0, 'S'), 'N', {3}},
      {"sell side", Item('S', 1, 'U', 117, 0, 'C'), 'N', {1}},
      {"fixed kind by extra 7", Item('S', 1, 'U', 0, 7, 'C'), 'N', {6}},
      {"blanks", Item('C', 3, 'T', 0, 0, 'C'), 'N', {' ', ' ', ' '}},
      {"none C", Item('C', 2, 'N', 0, 0, 'N'), 'N', {0, 0}},
      {"none I", Item('I', 8, 'N', 0, 0, 'N'), 'N', Bytes(8, 0xFF)},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with a value no row expects, so an item that leaves a byte of its field unwritten
    // fails. This matters most for the rows that expect zeros.
    Bytes out(c.item.width, 0xAA);
    Bytes all(64, 0);
    ASSERT_TRUE(convertqel(c.item, out, ws, all, context, c.mode));
    EXPECT_EQ(out, c.expected);
  }
  // A stop-loss order without prices goes as a market order.
  Bytes kind(1, 0), all(8, 0);
  ASSERT_TRUE(convertqel(Item('S', 1, 'U', 118, 0, 'C'), kind, stop, all, context, 'N'));
  EXPECT_EQ(kind[0], 5);
  // The item also rewrites the kind in the workstation record itself, from P to G, so whatever
  // reads that byte afterwards sees a market order too.
  EXPECT_EQ(stop[118], 'G');
}

TEST_F(NarvPlusFields, ReplyTextsAndStatusWords) {
  slot.pendingEq[2] = PendingEntry{};
  slot.pendingEq[2].code = 1025;
  slot.pendingEq[2].actionLetter = 'U';
  // Set by hand, as no reply was matched in this test. The items called below read the entry it
  // points to.
  slot.matchedEq = 2;
  Bytes host(296, 0);
  Put32(host, 0, 296);
  // Template 10010 carries a text: its length is at offset 36 and the characters start at 40. Here
  // the length is 35, so the 50-byte field keeps zeros behind the text and can be read as a C
  // string.
  Put16(host, 4, 10010);
  const char* text = "Throttle limit exceeded for session";
  Put16(host, 36, static_cast<int16_t>(std::strlen(text)));
  PutText(host, 40, text);
  Bytes out(100, 0);
  ASSERT_TRUE(convertqel(Item('S', 2, 'D', 1, 0, 'N'), std::span(out).subspan(8, 2), host, out, context, 'O'));
  ASSERT_TRUE(convertqel(Item('C', 50, 'D', 4, 0, 'N'), std::span(out).subspan(40, 50), host, out, context, 'O'));
  EXPECT_EQ(out[8] | (out[9] << 8), 1000);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.data() + 40), text);

  Bytes updated(30, 0);
  // The pending entry's action letter U selects this wording, where the letter A of the fill test
  // gave Added.
  ASSERT_TRUE(convertqel(Item('C', 30, 'D', 1, 0, 'N'), updated, host, out, context, 'O'));
  EXPECT_STREQ(reinterpret_cast<const char*>(updated.data()), "Order Updated Successfully");

  // A cancel the host has yet to confirm (equity only).
  Bytes cancel(120, 0);
  // The byte at 108, where the layout of 10110 has its PendingFlag, stays zero, and that is the
  // state answered with -785 instead of success.
  Put32(cancel, 0, 120);
  Put16(cancel, 4, 10110);
  Bytes status(2, 0), says(40, 0);
  ASSERT_TRUE(convertqel(Item('S', 2, 'D', 0, 0, 'N'), status, cancel, out, context, 'O'));
  ASSERT_TRUE(convertqel(Item('C', 40, 'D', 3, 0, 'N'), says, cancel, out, context, 'O'));
  // The two bytes join to 64751 as an int. Only the cast to 16 bits turns that into -785.
  EXPECT_EQ(static_cast<int16_t>(status[0] | (status[1] << 8)), -785);
  EXPECT_STREQ(reinterpret_cast<const char*>(says.data()), "Req submitted, subject to confirmation");
}

TEST_F(NarvPlusFields, ErrorTextLengthIsBoundedByTheMessage) {
  slot.matchedEq = -1;
  Bytes host(48, 0);
  // Only 8 bytes follow offset 40 in a 48-byte message, so the copy must stop there. The output
  // starts as 0xAA, so the comparison also needs a zero written right after the eighth character.
  Put16(host, 36, 30000);  // the host claims far more text than it sent
  PutText(host, 40, "abcdefgh");
  Bytes out(40, 0xAA);
  Bytes all(64, 0);
  ASSERT_TRUE(convertqel(Item('C', 40, 'D', 4, 0, 'N'), out, host, all, context, 'O'));
  EXPECT_STREQ(reinterpret_cast<const char*>(out.data()), "abcdefgh");
}

TEST_F(NarvPlusFields, HostTimesUseTheConfiguredOffset) {
  // 19800 seconds is 5 hours 30 minutes. The same instant is 03:45 in UTC, which is why an offset
  // of zero gives hour 3.
  const ExchangeDateTime t = HostTimeToExchange(kFillTime, 19800);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 15);
  EXPECT_EQ(t.millisecond, 250);
  EXPECT_EQ(HostTimeToExchange(kFillTime, 0).hour, 3);
}

// Outside equity the host's price scale and instrument number come from the contract found by
// scrip code. With precision code 4 the price is multiplied by 10000, so 12345 gives 123450000,
// where equity would give a hundred times more. The instrument id is chosen too large for 32 bits,
// to show that all eight bytes are written.
TEST_F(NarvPlusFields, DerivativePricesGoThroughTheContract) {
  SegmentContracts contracts;
  ContractRecord currency;
  currency.scripCode = 500;
  currency.instrumentId = 123456789012LL;
  currency.kind = 'S';
  currency.precisionCode = 4;
  contracts.byCode.push_back(currency);
  NarvPlusFieldContext der(slot, Segment::kCurrency);
  // The context keeps only a pointer, so the table has to outlive it.
  der.contracts = &contracts;
  Bytes ws = OrderAdd();
  Bytes price(8, 0), id(8, 0), all(8, 0);
  ASSERT_TRUE(convertqel(Item('P', 8, 'T', 20, 0, 'L'), price, ws, all, der, 'N'));
  ASSERT_TRUE(convertqel(Item('Z', 8, 'D', 4, 0, 'L'), id, ws, all, der, 'N'));
  int64_t p = 0, i = 0;
  std::memcpy(&p, price.data(), 8);
  std::memcpy(&i, id.data(), 8);
  EXPECT_EQ(p, 123450000);
  EXPECT_EQ(i, 123456789012LL);
}

TEST_F(NarvPlusFields, PasswordsNeverReachALogInClear) {
  context.pendingIndex = 1;
  const Bytes logon = Request(10000, gaqdtest::Body(1131, 20));
  const Bytes masked = MaskHostPasswords(logon);
  // Built from both ends of the buffer and not as a C string, so the search goes past the zero
  // bytes and covers the whole message.
  const std::string asText(masked.begin(), masked.end());
  EXPECT_EQ(asText.find("Kdp@2026"), std::string::npos);
  // The password field of the log-on starts at 62. The message keeps its size, so the offsets in a
  // logged message still hold.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(masked.data() + 62)), "********");
  EXPECT_EQ(masked.size(), logon.size());

  Bytes reset(96, 0);
  Put32(reset, 0, 96);
  // A message of template 10044 holds two passwords, at 32 and 64, and both have to go, the old
  // one as well as the new.
  Put16(reset, 4, 10044);
  PutText(reset, 32, "PriorWord");
  PutText(reset, 64, "NewWord1");
  const Bytes maskedReset = MaskHostPasswords(reset);
  const std::string resetText(maskedReset.begin(), maskedReset.end());
  EXPECT_EQ(resetText.find("PriorWord"), std::string::npos);
  EXPECT_EQ(resetText.find("NewWord1"), std::string::npos);
  // The conversion above could also write to the log by itself, so the lines caught by the fixture
  // are searched too.
  for (const std::string& line : logLines) EXPECT_EQ(line.find("Kdp@2026"), std::string::npos);
}

TEST(NarvPlusFieldContextOfASlot, TakesTheExchangeOffsetAndTheSegmentsContracts) {
  auto gateway = std::make_unique<Gateway>();
  NarvPlusFieldContext equity = MakeNarvPlusFieldContext(gateway->slots[1], Segment::kEquity, 3600);
  // Contexts for two segments of one slot differ in their contracts: equity has none, and currency
  // points into the gateway's own table. The gateway must therefore outlive its contexts.
  NarvPlusFieldContext currency = MakeNarvPlusFieldContext(gateway->slots[1], Segment::kCurrency, 3600);
  EXPECT_EQ(equity.utcOffsetSeconds, 3600);
  EXPECT_EQ(equity.contracts, nullptr);
  EXPECT_EQ(currency.contracts, &gateway->contracts.currency);
  EXPECT_EQ(currency.tradeLastSequence, &gateway->slots[1].downloadLastSeq);
}

// The host links read the exchange's offset once, and hand it to every context.
TEST(NarvPlusFieldContextOfASlot, TheHostLinksReadTheExchangeOffsetWhenMade) {
  const char* previous = std::getenv("KDP_EXCHANGE_UTC_OFFSET");
  // Copied at once, because the setenv below may change or free the text that getenv returned.
  const std::string saved = previous ? previous : "";
  ::setenv("KDP_EXCHANGE_UTC_OFFSET", "3600", 1);
  // Made while the variable is 3600 and asked only after it has been put back, so the last check
  // passes only if the offset was stored at construction. Putting it back also keeps later tests
  // in this process unaffected.
  const NarvPlusHostLinks links;
  if (previous) ::setenv("KDP_EXCHANGE_UTC_OFFSET", saved.c_str(), 1);
  else ::unsetenv("KDP_EXCHANGE_UTC_OFFSET");
  EXPECT_EQ(links.UtcOffset(), 3600);
}

TEST(NarvPlusDescription, EveryRequestListFallsOnItsHostLayout) {
  int checked = 0;
  for (const CatalogMessage& m : BuiltInMessageCatalog().messages) {
    // The older host's records (no host id, e.g. 99999) are not NARVPlus requests.
    if (m.listTwo.empty() || m.code < 30000 || m.hostMessageId == 0) continue;
    // An empty text means the list agrees with its layout; anything else describes the difference
    // and is printed with the message code.
    EXPECT_EQ(CheckListTwoAgainstLayout(m, static_cast<uint16_t>(m.hostMessageId)), "") << m.code;
    ++checked;
  }
  // Guards the loop itself: if the conditions above skipped nearly every message, the test would
  // otherwise pass without checking much.
  EXPECT_GE(checked, 12);
}

TEST(NarvPlusDescription, LayoutsTileTheirMessagesWithUniqueNames) {
  for (const HostMessageLayout& layout : NarvPlusLayouts()) {
    SCOPED_TRACE(std::string(layout.name));
    // Walks the fields in order and expects each to start where the one before ended, so there is
    // neither a gap nor an overlap. A message whose first field takes bytes 0 to 3 must have its
    // second at 4. Record fields count from the start of their record, so the same walk serves
    // both.
    auto tiles = [](const std::vector<HostField>& fields, int length) {
      int at = 0;
      std::set<std::string_view> names;
      for (const HostField& f : fields) {
        EXPECT_EQ(f.offset, at) << f.name;
        EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name;
        if (f.type != HostFieldType::kText) {
          // Numbers have the width of their type, 1, 2, 4 or 8 bytes. Only text fields may have
          // any width.
          const int natural = f.type == HostFieldType::kI8 ? 1 : f.type == HostFieldType::kI16 ? 2
                              : f.type == HostFieldType::kI32 ? 4 : 8;
          EXPECT_EQ(f.width, natural) << f.name;
        }
        at = f.offset + f.width;
      }
      EXPECT_EQ(at, length);
    };
    tiles(layout.fields, layout.fixedLength);
    if (layout.hasGroup) {
      tiles(layout.group.fields, layout.group.stride);
      // Records follow the fixed part directly. In the fill that is at 152, and the codec finds
      // each next record one stride further on.
      EXPECT_EQ(layout.group.start, layout.fixedLength);
      const HostField* count = layout.Field(layout.group.countField);
      // Checked with an assertion that stops the test, as the next line reads through the pointer.
      ASSERT_NE(count, nullptr);
      EXPECT_NE(count->type, HostFieldType::kText);
    }
    EXPECT_EQ(layout.Field("BodyLen")->offset, 0);
    EXPECT_EQ(layout.Field("TemplateID")->offset, 4);
  }
}

TEST(NarvPlusDescription, EveryMessageOfTheLinksHasALayoutAndItsContextWhereTheReceiverLooks) {
  // These templates only need a layout. The two lists after it also fix where the context number
  // is, because the receiver reads it at one constant offset per family before it knows the
  // message any better.
  for (uint16_t id : {10000, 10002, 10008, 10011, 10018, 10020, 10025, 10035, 10044, 10046, 10100, 10106, 10109,
                      10113, 10114, 10123, 10999, 10012, 10023, 10033, 10048, 10049, 10050, 10051, 10052, 10104,
                      10112, 10116, 10117, 10122, 10308, 10500}) {
    EXPECT_NE(FindHostLayout(id), nullptr) << id;
  }
  for (uint16_t id : {10001, 10003, 10005, 10009, 10010, 10019, 10021, 10024, 10036, 10045, 10047}) {
    const HostMessageLayout* layout = FindHostLayout(id);
    ASSERT_NE(layout, nullptr) << id;
    EXPECT_EQ(layout->Field("MsgSeqNum")->offset, kSessionReplyContextOffset) << id;
  }
  // Order replies all have their context number in the same place, offset 40 in the hand-written
  // fill. A layout that moved it would make replies miss their pending entries.
  for (uint16_t id : {10101, 10102, 10103, 10107, 10108, 10110, 10111, 10998}) {
    const HostMessageLayout* layout = FindHostLayout(id);
    ASSERT_NE(layout, nullptr) << id;
    EXPECT_EQ(layout->Field("MsgSeqNum")->offset, kOrderReplyContextOffset) << id;
  }
  // The offsets the reply path reads by number.
  EXPECT_EQ(FindHostLayout(10021)->Field("SessionMode")->offset, 48);
  EXPECT_EQ(FindHostLayout(10001)->Field("ThrottleNoMsgs")->offset, 40);
  EXPECT_EQ(FindHostLayout(10101)->Field("TransactionStatus")->offset, 122);
  EXPECT_EQ(FindHostLayout(10107)->Field("TransactionStatus")->offset, 134);
  EXPECT_EQ(FindHostLayout(10108)->Field("TransactionStatus")->offset, 110);
  EXPECT_EQ(FindHostLayout(10102)->Field("TransactionStatus")->offset, 90);
  EXPECT_EQ(FindHostLayout(10110)->Field("PendingFlag")->offset, 108);
  EXPECT_EQ(FindHostLayout(10111)->Field("PendingFlag")->offset, 92);
  EXPECT_EQ(FindHostLayout(10103)->Field("NoFills")->offset, 144);
  // The quantity of the first fill: the records start at 152 and the quantity is 8 bytes into the
  // record.
  EXPECT_EQ(FindHostLayout(10103)->group.start + FindHostLayout(10103)->group.fields[1].offset, 160);
  EXPECT_EQ(FindHostLayout(10500)->Field("OrdType")->offset, 251);
  EXPECT_EQ(FindHostLayout(10998)->Field("DownloadKind")->offset, 50);
  EXPECT_EQ(FindHostLayout(10117)->Field("TransactionStatus")->offset, 194);
}

TEST(NarvPlusDescription, AValueSetAgainReplacesItsFieldAndSurvivesTheRoundTrip) {
  HostMessageValues v;
  v.templateId = 10000;
  // Setting a name twice must leave one value, the later one. The second password is shorter than
  // the first, so a leftover of the old text would show in the decoded field.
  v.fields.Set("MsgSeqNum", 7);
  v.fields.SetText("Password", "first");
  v.fields.Set("MsgSeqNum", 8);
  v.fields.SetText("Password", "pw");
  EXPECT_EQ(v.fields.numbers.size(), 1u);
  EXPECT_EQ(v.fields.texts.size(), 1u);
  Bytes out;
  std::string error;
  ASSERT_TRUE(HostMessageCodec::Encode(v, out, error)) << error;
  HostMessageValues back;
  ASSERT_TRUE(HostMessageCodec::Decode(out, back, error)) << error;
  EXPECT_EQ(back.fields.Number("MsgSeqNum"), 8);
  EXPECT_EQ(back.fields.Text("Password"), "pw");
  // Decoded, every field of the layout is there once; changing one and
  // encoding again gives the same bytes but that field.
  back.fields.Set("MsgSeqNum", 9);
  Bytes again;
  ASSERT_TRUE(HostMessageCodec::Encode(back, again, error)) << error;
  ASSERT_EQ(again.size(), out.size());
  EXPECT_EQ(protocol::LoadLe32(again.data() + kRequestContextOffset), 9u);
  // Puts the old context number back, after which the two messages must be equal. That proves the
  // change touched these four bytes and no others.
  std::memcpy(again.data() + kRequestContextOffset, out.data() + kRequestContextOffset, 4);
  EXPECT_EQ(again, out);
}

// Values in the layout's order (as decoded), in the reverse order and
// shuffled all encode to the same bytes.
TEST(NarvPlusDescription, FieldsSetInAnyOrderEncodeAlike) {
  HostMessageValues decoded;
  std::string error;
  ASSERT_TRUE(HostMessageCodec::Decode(HandFill(), decoded, error)) << error;
  auto reordered = [&decoded](auto order) {
    HostMessageValues v;
    v.templateId = decoded.templateId;
    // The records are copied as they are; only the fields of the fixed part are set in a different
    // order.
    v.records = decoded.records;
    std::vector<std::pair<std::string, int64_t>> numbers(decoded.fields.numbers.begin(), decoded.fields.numbers.end());
    std::vector<std::pair<std::string, std::string>> texts(decoded.fields.texts.begin(), decoded.fields.texts.end());
    order(numbers);
    order(texts);
    for (const auto& [name, value] : numbers) v.fields.Set(name, value);
    for (const auto& [name, value] : texts) v.fields.SetText(name, value);
    return v;
  };
  auto same = [](auto&) {};
  auto reversed = [](auto& list) { std::reverse(list.begin(), list.end()); };
  // Every third field, then every third from the second and from the third.
  auto strided = [](auto& list) {
    // The copy is needed because the list is emptied and refilled. Seven entries come out as 0, 3,
    // 6, 1, 4, 2, 5.
    const auto all = list;
    list.clear();
    for (size_t start = 0; start < 3; ++start) {
      for (size_t i = start; i < all.size(); i += 3) list.push_back(all[i]);
    }
  };
  for (const HostMessageValues& v : {reordered(same), reordered(reversed), reordered(strided)}) {
    Bytes out;
    ASSERT_TRUE(HostMessageCodec::Encode(v, out, error)) << error;
    EXPECT_EQ(out, HandFill());
  }
}

// A reader of a few fields gets them as the whole decode gives them (a
// name the layout lacks left out) and is refused whatever the whole decode
// refuses.
TEST(NarvPlusDescription, NamedDecodeGivesTheWholeDecodesFieldsAndRefusals) {
  // Four of these six are found. NoSuchField is in no layout, and FillQty belongs to the records,
  // which a decode by name leaves out.
  const std::string_view names[] = {"OrderID", "CxlQty", "TransactionStatus", "Pad8", "NoSuchField", "FillQty"};
  Bytes tooManyFills = HandFill();
  tooManyFills[144] = 9;
  Bytes longerThanSent = HandFill();
  Put32(longerThanSent, 0, 5000);
  Bytes unknownTemplate = HandFill();
  Put16(unknownTemplate, 4, 4);
  struct Case {
    const char* name;
    Bytes message;
    bool decodes;
  };
  const Case cases[] = {
      {"a fill", HandFill(), true},
      {"more fills announced than sent", tooManyFills, false},
      {"a length beyond the bytes", longerThanSent, false},
      {"an unknown template", unknownTemplate, false},
      {"shorter than the header", Bytes{1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostMessageValues whole, named;
    std::string wholeError, namedError;
    ASSERT_EQ(HostMessageCodec::Decode(c.message, whole, wholeError), c.decodes);
    ASSERT_EQ(HostMessageCodec::DecodeNamed(c.message, names, named, namedError), c.decodes);
    // A refusal must give the same reason either way, and after a success both texts are equal as
    // well.
    EXPECT_EQ(namedError, wholeError);
    if (!c.decodes) continue;
    EXPECT_EQ(named.templateId, whole.templateId);
    EXPECT_TRUE(named.records.empty());
    EXPECT_EQ(named.fields.numbers.size() + named.fields.texts.size(), 4u);
    for (std::string_view name : names) {
      EXPECT_EQ(named.fields.Has(name), whole.fields.Has(name)) << name;
      EXPECT_EQ(named.fields.Number(name), whole.fields.Number(name)) << name;
      EXPECT_EQ(named.fields.Text(name), whole.fields.Text(name)) << name;
    }
  }
}

TEST(NarvPlusDescription, CodecRefusesWhatItCannotWrite) {
  HostMessageValues v;
  v.templateId = 10000;
  // The password field runs from 62 to the next field at 94, so 40 characters cannot fit. The
  // codec refuses the message instead of cutting the text.
  v.fields.SetText("Password", std::string(40, 'x'));
  Bytes out;
  std::string error;
  EXPECT_FALSE(HostMessageCodec::Encode(v, out, error));
  // Clears the long password, so that the next refusal can come only from the unknown name.
  v.fields = HostFieldValues{};
  v.fields.Set("NoSuchField", 1);
  EXPECT_FALSE(HostMessageCodec::Encode(v, out, error));
  v.templateId = 4;
  EXPECT_FALSE(HostMessageCodec::Encode(v, out, error));
  // Three bytes do not even cover the six bytes of length and template id.
  EXPECT_FALSE(HostMessageCodec::Decode(Bytes{1, 2, 3}, v, error));
}

}  // namespace
