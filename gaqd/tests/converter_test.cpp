// The table-driven converter: each kind and marker over descriptor rows, the
// repeating groups of both directions, and messages that do not fit their
// definitions refused without a byte read or written out of range.
#include "gaqd/hosts/converter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the members in the order a definition line gives them: marker, width, kind, offset, extra,
// source type. The name can stay "f" in most tests because just one of them depends on it, the one
// that passes "msgtag".
FieldDescriptor Row(char marker, int16_t width, char kind, int16_t offset, int16_t extra, char source,
                    const char* name = "f") {
  FieldDescriptor f;
  f.marker = marker;
  f.width = width;
  f.kind = kind;
  f.offset = offset;
  f.extra = extra;
  f.sourceType = source;
  std::strncpy(f.name, name, kMaxFieldNameLength);
  return f;
}

using Bytes = std::vector<uint8_t>;

// The text is cut at the width and padded with zeros up to it, so Text("258", 5) is '2', '5', '8',
// 0, 0. A text as long as the width ends without a zero, just as a full field does.
Bytes Text(const char* s, size_t width) {
  Bytes b(width, 0);
  std::memcpy(b.data(), s, std::min(width, std::strlen(s)));
  return b;
}

// The mark tells how the source bytes are ordered: 'P' is the workstation, least significant byte
// first, and 'O' is a host, most significant byte first. Numbers from 'P' are written for a host
// and numbers from 'O' for this machine, which is why the two directions expect mirrored bytes.
struct FieldCase {
  const char* what;
  FieldDescriptor field;
  char mark;      // direction mark of the receive path
  Bytes source;
  Bytes expected; // the output field; empty with refused
  bool refused = false;
};

// The context points at the slot and the state, so a test steers the converter by writing to
// either of them, even after the constructor has run. Google Test builds a new fixture for each
// test, which keeps such changes from reaching the next one.
class ConvertFieldTest : public ::testing::Test {
 protected:
  ConvertFieldTest() {
    // The context rows of the table depend on these numbers: 1001 is 0x03E9, key 3 plus 64 gives
    // the byte 67, and port 6001 is 0x1771.
    slot.memberId = 1001;
    slot.traderId = 101;
    slot.zubKey = 3;
    // The table's mode-7 row needs this state. With 0 the same field writes nothing, as a later
    // test shows.
    slot.logonState = 7;
    context.slot = &slot;
    context.state = &state;
    context.configuredMemberId = 77;
    context.hostIpText = "127.0.0.1";
    context.portNo1 = 6001;
  }
  TraderSlot slot;
  ConverterState state;
  ConverterContext context;
};

TEST_F(ConvertFieldTest, EveryKindAndMarkerAsTheTableSays) {
  // Some rows need arithmetic. The text number takes its length from extra: 3 characters of "1234"
  // give 123. Dates count years from 1900, so 124 is 2024. FE FF from the workstation is -2 and
  // widens to FF FF FF FE. The compressed rows add a 16-bit delta to a 32-bit base, 100 + 5 = 105,
  // while 7F FF announces a full 32-bit value instead, here 00 00 01 00, or 256. The last such row
  // stops right after 7F FF and must be refused.
  const std::vector<FieldCase> cases = {
      {"context -1", Row('L', 4, 'C', -1, 0, 'N'), 'P', {}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"context member id, big-endian", Row('L', 4, 'C', 1, 0, 'N'), 'P', {}, {0, 0, 0x03, 0xE9}},
      {"context configured member", Row('L', 4, 'C', 7, 0, 'N'), 'P', {}, {0, 0, 0, 77}},
      {"context key byte + 64", Row('C', 1, 'C', 6, 0, 'N'), 'P', {}, {67}},
      {"context host ip text", Row('C', 16, 'C', 9, 0, 'N'), 'P', {}, Text("127.0.0.1", 16)},
      {"context first port", Row('S', 2, 'C', 13, 0, 'N'), 'P', {}, {0x17, 0x71}},
      {"context Z blank zero", Row('C', 3, 'C', 17, 0, 'N'), 'P', {}, {'Z', ' ', 0}},
      {"context unknown writes nothing", Row('L', 4, 'C', 4, 0, 'N'), 'P', {}, {0, 0, 0, 0}},
      {"trader id replaces the message's", Row('L', 4, 'D', 0, 0, 'L'), 'P', {9, 0, 0, 0}, {0, 0, 0x00, 0x65}},
      {"mode-7 field, 16-bit swapped", Row('S', 2, 'E', 0, 0, 'S'), 'P', {1, 2}, {2, 1}},
      {"text copy zero-fills after the first zero", Row('C', 6, 'B', 0, 0, 'C'), 'P', {'a', 'b', 0, 'x', 'y', 'z'},
       {'a', 'b', 0, 0, 0, 0}},
      {"text without a zero is copied whole", Row('C', 3, 'B', 1, 0, 'C'), 'P', {0, 'a', 'b', 'c'}, {'a', 'b', 'c'}},
      {"fixed copy keeps every byte", Row('C', 3, 'B', 0, 0, 'F'), 'P', {'a', 0, 'c'}, {'a', 0, 'c'}},
      {"16-bit as text, host order", Row('C', 5, 'B', 0, 0, 'S'), 'O', {0x01, 0x02}, Text("258", 5)},
      {"32-bit as text, workstation order", Row('C', 6, 'B', 0, 0, 'L'), 'P', {0x39, 0x30, 0, 0}, Text("12345", 6)},
      {"signed byte right-aligned", Row('C', 4, 'B', 0, 1, 'S'), 'P', {0xFF}, Text("  -1", 4)},
      {"date as dd-mm-yyyy", Row('C', 10, 'B', 0, 0, 'd'), 'P', {124, 3, 15, 9, 30, 0}, Text("15-03-2024", 10)},
      {"date day first when the third byte is above 60", Row('C', 10, 'B', 0, 0, 'd'), 'P', {15, 3, 124, 0, 0, 0},
       Text("15-03-2024", 10)},
      {"text number to 32-bit for a host", Row('L', 4, 'B', 0, 3, 'C'), 'P', {'1', '2', '3', '4'}, {0, 0, 0, 123}},
      {"32-bit swapped", Row('L', 4, 'B', 0, 0, 'L'), 'P', {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"16-bit widened with its sign, for a host", Row('L', 4, 'B', 0, 0, 'S'), 'P', {0xFE, 0xFF},
       {0xFF, 0xFF, 0xFF, 0xFE}},
      {"16-bit widened from a host, machine order", Row('L', 4, 'B', 0, 0, 'S'), 'O', {0xFF, 0xFE},
       {0xFE, 0xFF, 0xFF, 0xFF}},
      {"filler 32-bit is zero", Row('L', 4, 'B', 0, 0, 'F'), 'P', {9, 9, 9, 9}, {0, 0, 0, 0}},
      {"low 16 bits of a 32-bit host number", Row('S', 2, 'B', 0, 0, 'L'), 'O', {0, 1, 0x02, 0x03}, {0x03, 0x02}},
      {"64-bit swapped", Row('I', 8, 'B', 0, 0, 'I'), 'P', {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"time text to three bytes", Row('d', 3, 'B', 0, 8, 'C'), 'P', Text("09:15:07", 8), {9, 15, 7}},
      {"date text to bytes", Row('d', 3, 'B', 0, 10, 'C'), 'P', Text("15-03-2024", 10), {124, 3, 15}},
      {"compressed delta on the value at the offset", Row('L', 4, 'B', 0, 4, 'a'), 'O', {0, 0, 0, 100, 0, 5},
       {105, 0, 0, 0}},
      {"compressed escape gives the full value", Row('L', 4, 'B', 0, 4, 'a'), 'O',
       {0, 0, 0, 100, 0x7F, 0xFF, 0, 0, 1, 0}, {0, 1, 0, 0}},
      {"marker F writes nothing", Row('F', 4, 'B', 0, 0, 'L'), 'P', {1, 2, 3, 4}, {0, 0, 0, 0}},
      // Bounds: nothing is read past the source.
      {"text past the source", Row('C', 8, 'B', 2, 0, 'C'), 'P', {'a', 'b', 'c'}, {}, true},
      {"32-bit past the source", Row('L', 4, 'B', 1, 0, 'L'), 'P', {1, 2, 3, 4}, {}, true},
      {"64-bit at a negative offset", Row('I', 8, 'B', -4, 0, 'I'), 'P', Bytes(16, 0), {}, true},
      {"text number past the source", Row('L', 4, 'B', 0, 9, 'C'), 'P', {'1'}, {}, true},
      {"compressed delta past the source", Row('L', 4, 'B', 0, 4, 'a'), 'O', {0, 0, 0, 100, 0x7F, 0xFF}, {}, true},
      {"date past the source", Row('C', 10, 'B', 0, 0, 'd'), 'P', {1, 2, 3}, {}, true},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The state carries a read position and depth tables from one conversion to the next, so
    // without a reset a row could depend on the row before it. The mark is set afterwards so that
    // the reset cannot undo it.
    state.Reset();
    state.directionMark = c.mark;
    // The converter may turn host numbers round inside its source, so it gets a copy and the table
    // row stays as written.
    Bytes source = c.source;
    // 32 bytes is twice the widest field in the table, which leaves room for a write past the
    // field to show up.
    Bytes out(32, 0);
    Conversion result = ConvertField(c.field, out, source, context, c.mark == 'P' ? 'P' : 'O');
    EXPECT_EQ(result.refused, c.refused) << result.reason;
    if (!c.refused) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.expected.size())), c.expected);
    }
    // Runs for refused rows too: a refusal may not leave bytes beyond the field's width either.
    // The lower limit of 0 keeps a negative width from moving the start before the buffer.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(std::max<int16_t>(c.field.width, 0)), out.end(),
                            [](uint8_t b) { return b == 0; }))
        << "wrote past the field";
  }
}

// The row is the one the table converts in state 7. In another state it is skipped, not refused,
// so the message around it still goes through.
TEST_F(ConvertFieldTest, ModeSevenFieldsWriteNothingOutsideModeSeven) {
  slot.logonState = 0;
  Bytes source = {1, 2};
  Bytes out(2, 0);
  EXPECT_FALSE(ConvertField(Row('S', 2, 'E', 0, 0, 'S'), out, source, context, 'P').refused);
  EXPECT_EQ(out, (Bytes{0, 0}));
}

// With trader id 200 the message's own number is passed on, byte-swapped, where the table's row
// for trader 101 has its id replaced by the slot's.
TEST_F(ConvertFieldTest, AdministratorTraderPassesTheMessagesOwnId) {
  slot.traderId = 200;
  Bytes source = {0, 0, 0, 9};
  Bytes out(4, 0);
  ConvertField(Row('L', 4, 'D', 0, 0, 'L'), out, source, context, 'P');
  EXPECT_EQ(out, (Bytes{9, 0, 0, 0}));
}

// This is the table's plain 32-bit row except for its name, so the name alone makes the converter
// store the value in the slot. 2A 00 00 00 is 42 with the least significant byte first.
TEST_F(ConvertFieldTest, MessageTagIsKeptFromTheWorkstation) {
  Bytes source = {0x2A, 0, 0, 0};
  Bytes out(4, 0);
  ConvertField(Row('L', 4, 'B', 0, 0, 'L', "msgtag"), out, source, context, 'P');
  EXPECT_EQ(slot.messageTag, 42);
}

// Converting to text also reverses the four source bytes in place. Code that looks at the same
// bytes again after such a field finds machine order, no longer the host's.
TEST_F(ConvertFieldTest, HostNumbersAreLeftInTheMachinesOrder) {
  state.directionMark = 'O';
  Bytes source = {0, 0, 0x01, 0x02};
  Bytes out(8, 0);
  ConvertField(Row('C', 8, 'B', 0, 0, 'L'), out, source, context, 'O');
  EXPECT_EQ(source, (Bytes{0x02, 0x01, 0, 0}));
}

// The source holds the full 8 bytes, so the refusal can come only from the 4-byte output.
TEST_F(ConvertFieldTest, FieldWiderThanTheOutputIsRefused) {
  Bytes source(8, 1);
  Bytes out(4, 0);
  EXPECT_TRUE(ConvertField(Row('C', 8, 'B', 0, 0, 'F'), out, source, context, 'P').refused);
}

// ---- Whole messages: repeating groups and their bounds ----

UmsFormat Format(std::vector<FieldDescriptor> list) {
  UmsFormat f;
  // DecodeRefusesACountBeyondTheMessage looks for this id in the logged line.
  f.id = 4242;
  f.listOne = std::move(list);
  return f;
}

// The width of the 'r' row, 1, says how many of the next fields are converted once before the
// records begin. The record's two extras add up to its stride, 2 + 2 = 4, so the second record is
// read at 12 and 14.
TEST_F(ConvertFieldTest, DecodeRepeatsTheRecordByTheHostsCount) {
  // Host: 16-bit code, 16-bit count, then records of {16-bit a, 16-bit b}.
  const UmsFormat format = Format({Row('S', 2, 'B', 0, 0, 'S'), Row('r', 1, 'B', 2, 0, 'S'),
                                   Row('L', 4, 'B', 0, 0, 'L'), Row('S', 2, 'B', 8, 2, 'S'),
                                   Row('S', 2, 'B', 10, 2, 'S')});
  // The once-converted field after the count reads a 32-bit word at 0.
  Bytes source = {0x07, 0xE4, 0x00, 0x02, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04};
  state.directionMark = 'O';
  // Filled with 0xAA so that a byte the decoder skips does not pass for a written zero.
  Bytes out(kConvertBufferSize, 0xAA);
  Conversion c = DecodeMessage(format, out, source, context, 'O');
  ASSERT_FALSE(c.refused) << c.reason;
  EXPECT_EQ(c.length, 2 + 2 + 4 + 2 * 4);
  // The count goes out as 16 bits in machine order. Bytes 4 to 7 are left out of the checks: they
  // hold the once-converted field, which reads over the code and count that were converted before
  // it.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0xE4, 0x07, 2, 0}));
  EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 16), (Bytes{1, 0, 2, 0, 3, 0, 4, 0}));
  EXPECT_EQ(format.listOne[3].offset, 8) << "the definition keeps its offsets";
}

// The record field is in the list and its source bytes are present, yet a count of 0 converts no
// record. With no once-converted fields either, the length is the 2 bytes of the count.
TEST_F(ConvertFieldTest, DecodeCountZeroWritesTheCountAndOnceFieldsOnly) {
  const UmsFormat format = Format({Row('r', 0, 'B', 0, 0, 'S'), Row('S', 2, 'B', 2, 2, 'S')});
  Bytes source = {0, 0, 0, 9};
  state.directionMark = 'O';
  Bytes out(64, 0);
  Conversion c = DecodeMessage(format, out, source, context, 'O');
  ASSERT_FALSE(c.refused);
  EXPECT_EQ(c.length, 2);
}

TEST_F(ConvertFieldTest, DecodeRefusesACountBeyondTheMessage) {
  const UmsFormat format = Format({Row('r', 0, 'B', 0, 0, 'S'), Row('L', 4, 'B', 2, 4, 'L')});
  Bytes source = {0x7F, 0xFF, 0, 0, 0, 1};  // 32767 records announced, one present
  state.directionMark = 'O';
  std::string logged;
  context.log = [&](const std::string& line) { logged = line; };
  Bytes out(kConvertBufferSize, 0);
  Conversion c = DecodeMessage(format, out, source, context, 'O');
  EXPECT_TRUE(c.refused);
  // The first record would fit, but a refused message reports length 0 and not the part that was
  // converted.
  EXPECT_EQ(c.length, 0);
  EXPECT_NE(logged.find("4242"), std::string::npos);
}

TEST_F(ConvertFieldTest, DecodeRefusesAnOutputOverrun) {
  const UmsFormat format = Format({Row('C', 40, 'B', 0, 0, 'F')});
  Bytes source(40, 'x');
  Bytes out(16, 0);
  EXPECT_TRUE(DecodeMessage(format, out, source, context, 'O').refused);
}

// The count is one byte in the request but takes four in the host's message, most significant byte
// first: 2 becomes 00 00 00 02. With the 4-byte field before it and two 4-byte records after it,
// the length is 16.
TEST_F(ConvertFieldTest, EncodeRepeatsByTheWorkstationsCountByte) {
  MessageDefinition definition;
  definition.id = 1234;
  // Count byte at 4; records of 32-bit numbers from 8, stride 4.
  definition.listTwo = {Row('L', 4, 'B', 0, 0, 'L'), Row('R', 0, 'B', 4, 0, 'N'), Row('L', 4, 'B', 8, 4, 'L')};
  Bytes source = {1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0};
  state.directionMark = 'P';
  Bytes out(kConvertBufferSize, 0);
  Conversion c = EncodeMessage(definition, out, source, context);
  ASSERT_FALSE(c.refused) << c.reason;
  EXPECT_EQ(c.length, 4 + 4 + 8);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), (Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 6}));
}

TEST_F(ConvertFieldTest, EncodeRefusesRecordsBeyondTheRequest) {
  MessageDefinition definition;
  definition.listTwo = {Row('R', 0, 'B', 0, 0, 'N'), Row('L', 4, 'B', 4, 4, 'L')};
  // The records would reach to 4 + 200 * 4 = 804 bytes in a request of 8.
  Bytes source = {200, 0, 0, 0, 1, 0, 0, 0};  // 200 records announced, one present
  Bytes out(kConvertBufferSize, 0);
  EXPECT_TRUE(EncodeMessage(definition, out, source, context).refused);
}

// The 'b' field must be converted first: it works through the deltas and fills the tables in the
// state that the 'Y' and 'Z' fields then copy from. The price is 100 + 1 = 101, the quantity 10 +
// 2 = 12, and the other side's price 100 + 5 = 105.
TEST_F(ConvertFieldTest, MarketDepthFillsTheTablesThatLaterFieldsCopy) {
  // Base price 100 and quantity 10 at 0 and 4; from 8 the deltas: first side
  // one level (+1, +2) then its end mark, second side one level (+5, +0) then its end mark.
  Bytes source = {0, 0, 0, 100, 0, 0, 0, 10, 0, 1, 0, 2, 0x7F, 0xFE, 0, 5, 0, 0, 0x80, 0x02};
  state.directionMark = 'B';
  state.readPosition = 8;
  Bytes first(4, 0), quantity(8, 0), otherSide(4, 0);
  ASSERT_FALSE(ConvertField(Row('L', 4, 'B', 0, 4, 'b'), first, source, context, 'O').refused);
  ASSERT_FALSE(ConvertField(Row('L', 8, 'B', 1, 0, 'Y'), quantity, source, context, 'O').refused);
  ASSERT_FALSE(ConvertField(Row('L', 4, 'B', 0, 0, 'Z'), otherSide, source, context, 'O').refused);
  EXPECT_EQ(first, (Bytes{101, 0, 0, 0}));
  EXPECT_EQ(quantity, (Bytes{12, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(otherSide, (Bytes{105, 0, 0, 0}));
  // Six 16-bit words from position 8, end marks included, bring the position to 20, the end of the
  // source.
  EXPECT_EQ(state.readPosition, 20);
  // Depth announced past the bytes received is refused.
  state.readPosition = 16;
  Bytes again(4, 0);
  source.resize(17);
  EXPECT_TRUE(ConvertField(Row('L', 4, 'B', 0, 4, 'b'), again, source, context, 'O').refused);
}

TEST(ByteOrder, SwapsReverseEveryByte) {
  EXPECT_EQ(Swap16(0x0102), 0x0201);
  EXPECT_EQ(Swap32(0x01020304u), 0x04030201u);
  EXPECT_EQ(Swap64(0x0102030405060708ull), 0x0807060504030201ull);
}

}  // namespace
