/*
 * Turns a request, a reply or an unsolicited message into finished text rows. Tables pair message
 * codes with a format and a field list; Select picks the shape for the code at byte 0, and a
 * RowMaker reads the fields, puts type and time in front and fills the format. A shape gives one
 * row, one per entry, or the same row repeated, as its count says. The tables are built on first
 * use and then only read, while a RowMaker belongs to a single call. Conversions and values must
 * agree in number and order, but InconsistentRowShapes compares only the numbers.
 */
#include "zelm/message_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/row_format.h"
#include "protocol/byte_reader.h"

namespace zelm {
namespace {

// Says where a value comes from: the message (Code, I16, I32, I64, Chr, Txt), the caller's
// RowCounters (the two counters and two slots), the count that Rows has read, or a constant (Zero,
// Mask). A new kind needs a case in Number, and one in FieldSize if it can be read per entry,
// because the default of 0 bytes there would let EntryFits accept an entry that is cut off.
enum class Kind : uint8_t { Code, SendCounter, RecvCounter, Slot, QueueSlot, Count, Zero, Mask, I16, I32, I64, Chr, Txt };

// A value is read at offset + stride * entry, and offset counts from the start of the message, not
// of the entry. I32(8, 74) therefore reads at 8 for entry 0, at 82 for entry 1 and at 156 for
// entry 2.
struct Field {
  Kind kind;
  uint16_t offset = 0;
  uint16_t stride = 0;  // per entry; 0 for a field at a fixed place
  uint16_t width = 0;   // text fields
};

constexpr Field Code() { return {Kind::Code}; }
constexpr Field SendCounter() { return {Kind::SendCounter}; }
constexpr Field RecvCounter() { return {Kind::RecvCounter}; }
constexpr Field Slot() { return {Kind::Slot}; }
constexpr Field QueueSlot() { return {Kind::QueueSlot}; }
constexpr Field Count() { return {Kind::Count}; }
constexpr Field Zero() { return {Kind::Zero}; }
constexpr Field Mask() { return {Kind::Mask}; }
constexpr Field I16(uint16_t offset, uint16_t stride) { return {Kind::I16, offset, stride}; }
constexpr Field I32(uint16_t offset, uint16_t stride) { return {Kind::I32, offset, stride}; }
constexpr Field I64(uint16_t offset, uint16_t stride) { return {Kind::I64, offset, stride}; }
constexpr Field Chr(uint16_t offset, uint16_t stride) { return {Kind::Chr, offset, stride}; }
// The arguments run offset, width, stride, but the struct holds stride before width, so the
// initializer swaps the two. Txt(52, 20, 82) is 20 bytes at 52 for entry 0 and at 134 for entry 1.
constexpr Field Txt(uint16_t offset, uint16_t width, uint16_t stride) { return {Kind::Txt, offset, stride, width}; }

// PerEntry moves the strided fields along with each row. Repeated prints entry 0 every time, so it
// suits shapes whose fields all sit at fixed places, as those of 22004 and 22016 do.
enum class Repeat : uint8_t { One, PerEntry, Repeated };
struct Rows {
  Repeat repeat;
  Field count;
};
// The count is never read for a One shape; Zero() merely fills the member.
constexpr Rows One() { return {Repeat::One, Zero()}; }
constexpr Rows PerEntry(Field count) { return {Repeat::PerEntry, count}; }
constexpr Rows Repeated(Field count) { return {Repeat::Repeated, count}; }

// The values reach the format as type, hour, minute, second, millisecond and then the fields in
// list order, so the list follows the conversions and not the layout of the message. The type and
// format pointers are not owned and must outlive the shape, as the string literals in the tables
// do.
struct RowShape {
  RowShape(std::vector<int32_t> codes, const char* type, Rows rows, const char* format, std::vector<Field> fields)
      : codes(std::move(codes)), type(type), rows(rows), format(format), fields(std::move(fields)), compiled(format) {}
  std::vector<int32_t> codes;  // empty: every code no other row names
  const char* type;
  Rows rows;
  const char* format;
  std::vector<Field> fields;
  RowFormat compiled;  // the format, read once
};

// ---- Requests, as sent ----------------------------------------------------------
const std::vector<RowShape>& RequestTable() {
  // Codes share a row only when text and offsets both match: 2501 and 2503 have the same format,
  // yet the 64-bit value lies at 28 in one and at 12 in the other. Every shape here is One, so a
  // request gives exactly one row. The row with no codes must stay last, since Select falls back
  // on the last element.
  static const std::vector<RowShape> table = {
    {{1025}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, %c, %c, %ld, %I64d, , , , , Qty:- %ld, AvailableQty:- %ld, Rate:- %ld, TriggeredRate:- %ld, OrdType:- %c, MktPro %d\n",
     {Code(), I32(8, 0), SendCounter(), Slot(), Chr(116, 0), Chr(117, 0), I32(4, 0), I64(48, 0), I32(12, 0), I32(16, 0), I32(20, 0), I32(24, 0), Chr(118, 0), I16(122, 0)}},
    {{1092, 1095, 1097, 1170, 1173}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d,,, %ld, %ld, %ld, %ld, , , , , , %d\n",
     {Code(), I32(6, 0), SendCounter(), Slot(), I16(4, 0)}},
    {{1135}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, ReqTraderid :- %ld, Password:- %s \n",
     {Code(), I32(20, 0), SendCounter(), Slot(), I32(4, 0), Mask()}},
    {{1311}, "ADMIN Pending Order REQ", One(),
     "%s, %02d:%02d:%02d:%03d,,, %ld, %ld, %ld, %ld, , %ld, , , , ,YemraTrdrId :- %ld\n",
     {Code(), I32(12, 0), SendCounter(), Slot(), I32(8, 0), I32(4, 0)}},
    {{1312, 1313, 1314}, "ADMIN REQ", One(),
     "%s, %02d:%02d:%02d:%03d,,, %ld, %ld, %ld, %ld, ,%c, %ld, %I64d, , , , ,YemraTrdrId :- %ld\n",
     {Code(), I32(8, 0), SendCounter(), Slot(), Chr(24, 0), I32(4, 0), I64(16, 0), I32(12, 0)}},
    {{2501, 2502, 2504, 2505}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , %ld, %I64d\n",
     {Code(), I32(8, 0), SendCounter(), Slot(), I32(4, 0), I64(28, 0)}},
    {{2503, 2506, 2509, 2511}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , %ld, %I64d\n",
     {Code(), I32(8, 0), SendCounter(), Slot(), I32(4, 0), I64(12, 0)}},
    {{2508, 2510}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld, , , %ld, %I64d\n",
     {Code(), SendCounter(), Slot(), I32(4, 0), I64(24, 0)}},
    {{22001}, "LIMITS REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , TgtTraderId:- %ld, NXActionId:- %ld, BXActionId:- %ld, GrossLimitBuy:- %ld, GrossLimitSell:- %ld, NetValue:- %ld,DefaultBuy:- %ld,DefaultSell:- %ld,MaxQuantity:- %ld,MaxValue:- %ld\n",
     {Code(), I32(16, 0), SendCounter(), Slot(), I32(20, 0), I32(24, 0), I32(28, 0), I32(32, 0), I32(36, 0), I32(40, 0), I32(44, 0), I32(48, 0), I32(52, 0), I32(56, 0)}},
    {{22003, 22005, 22012}, "LIMIT REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , , , TgtTraderId:- %ld \n",
     {Code(), I32(4, 0), SendCounter(), Slot(), I32(8, 0)}},
    {{22006}, "LIMITS REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, %c, , %ld, ScrpBuyLimit:- %ld, ScrpSellLimit:- %ld \n",
     {Code(), I32(4, 0), SendCounter(), Slot(), Chr(24, 0), I32(12, 0), I32(16, 0), I32(20, 0)}},
    {{22007}, "LIMIT REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld\n",
     {Code(), I32(4, 0), SendCounter(), Slot()}},
    {{22009}, "PASSWRD REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld\n",
     {Code(), I32(20, 0), SendCounter()}},
    {{22013}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , GroupName :- %s, TgtTraderId :- %ld, MaxBuyValue:- %I64d, MaxSellValue:- %I64d  \n",
     {Code(), I32(4, 0), SendCounter(), Slot(), Txt(12, 4, 0), I32(8, 0), I64(16, 0), I64(24, 0)}},
    {{22014}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, SourceTrader :- %ld, TgtTrader :- %ld\n",
     {Code(), I32(4, 0), SendCounter(), Slot(), I32(8, 0), I32(12, 0)}},
    {{22018}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, TgtTraderId :- %ld\n",
     {Code(), I32(12, 0), SendCounter(), Slot(), I32(4, 0)}},
    {{50004}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld\n",
     {Code(), I32(4, 0), SendCounter(), Slot()}},
    {{}, "REQ", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld\n",
     {Code(), SendCounter(), Slot()}},
  };
  return table;
}

// ---- Replies, as received on channels 1 to 5 ------------------------------------
const std::vector<RowShape>& ReplyTable() {
  // These rows print the receive counter where requests print the send counter. Field order again
  // follows the format: 1025 starts with bytes 27, 28 and 29 for the second time column and only
  // then prints the code from byte 0. The row without codes has to stay last here too.
  static const std::vector<RowShape> table = {
    {{1025}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, %02d:%02d:%02d, , %ld, %ld, %ld, %ld, %c, %c, ,%I64d, ,%d, , , PendingQty:- %ld \n",
     {Chr(27, 0), Chr(28, 0), Chr(29, 0), Code(), I32(4, 0), RecvCounter(), Slot(), Chr(34, 0), Chr(35, 0), I64(16, 0), I16(8, 0), I32(124, 0)}},
    {{1092, 1095, 1097, 1170, 1173}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d,,, %ld, %ld, %ld, %ld, , , , , , %d\n",
     {Code(), I32(6, 0), RecvCounter(), Slot(), I16(4, 0)}},
    {{1131}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld, , , , , ,%d \n",
     {Code(), RecvCounter(), Slot(), I16(4, 0)}},
    {{1135}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d,,, %ld, %ld, %ld, %ld,,,,,,%d\n",
     {Code(), I32(48, 0), RecvCounter(), Slot(), I16(4, 0)}},
    {{1311}, "ADMIN Pending Order REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , %d, , ,FillerA_s :- %d \n",
     {Code(), I32(8, 0), RecvCounter(), Slot(), I16(4, 0), I16(6, 0)}},
    {{1312, 1313, 1314}, "ADMIN REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , %I64d, , , %d, , ,RateDiff :- %d \n",
     {Code(), I32(4, 0), RecvCounter(), Slot(), I64(12, 0), I16(8, 0), I16(10, 0)}},
    {{2501, 2502, 2504, 2505}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , ,%I64d, ,%d\n",
     {Code(), I32(4, 0), RecvCounter(), Slot(), I64(12, 0), I16(8, 0)}},
    {{2503, 2506, 2508, 2509, 2510, 2511}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , %I64d, ,%d\n",
     {Code(), I32(4, 0), RecvCounter(), Slot(), I64(12, 0), I16(8, 0)}},
    {{22001, 22003, 22006, 22009}, "LIMITS/ PASSWRD REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld,,,,,,%d\n",
     {Code(), I32(6, 0), RecvCounter(), Slot(), I16(4, 0)}},
    {{22005, 22013, 22014}, "LIMIT REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld,,,,,,%d\n",
     {Code(), I32(6, 0), RecvCounter(), Slot(), I16(4, 0)}},
    {{22007}, "LIMIT REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , %d, , , CAAvailable:- %s, CACurrent :- %s, GEAvailable :- %s, GECurrent :- %s\n",
     {Code(), I32(8, 0), RecvCounter(), Slot(), I16(4, 0), Txt(12, 12, 0), Txt(24, 12, 0), Txt(36, 12, 0), Txt(48, 12, 0)}},
    {{22018, 50004}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld,,,,,,%d\n",
     {Code(), I32(8, 0), RecvCounter(), Slot(), I16(4, 0)}},
    {{}, "REPLY", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld\n",
     {Code(), RecvCounter(), Slot()}},
  };
  return table;
}

// ---- Unsolicited messages, as stored --------------------------------------------
const std::vector<RowShape>& UmsTable() {
  // Here the queue slot takes the place of the request slot, and a non-zero stride marks what
  // changes from entry to entry. The width of the count matters: 1169 has a 16-bit count at 4 and
  // its first entry at 6, so an I32 count would swallow two bytes of that entry. A PerEntry shape
  // needs at least one strided field, or EntryFits would accept every entry and only the count
  // would end the loop.
  static const std::vector<RowShape> table = {
    {{1092}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , %c, %ld, %I64d,,,,%ld, Rate:- %ld,OriginalQty:- %ld,PendQty:- %ld,MinQty:- %ld\n",
     {Code(), RecvCounter(), QueueSlot(), Chr(45, 74), I32(8, 74), I64(12, 74), Count(), I32(20, 74), I32(24, 74), I32(28, 74), I32(70, 74)}},
    {{1095}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , %c, %ld, %I64d, %ld,,,%ld\n",
     {Code(), RecvCounter(), QueueSlot(), Chr(51, 82), I32(8, 82), I64(72, 82), I32(12, 82), Count()}},
    {{1097, 1173}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, %c, , %ld, %I64d, , , , %ld\n",
     {Code(), RecvCounter(), QueueSlot(), Chr(45, 70), I32(8, 70), I64(12, 70), Count()}},
    {{1169}, "RET UMS", PerEntry(I16(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld, , , %ld, , , , , %ld\n",
     {Code(), RecvCounter(), QueueSlot(), I32(6, 4), Count()}},
    {{1170}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , %c, %ld, %I64d, , , , %ld, Rate:- %ld, OriginalQty:- %ld, PendQty:- %ld,\tReason Code:- %ld\n",
     {Code(), RecvCounter(), QueueSlot(), Chr(45, 74), I32(8, 74), I64(12, 74), Count(), I32(20, 74), I32(24, 74), I32(28, 74), I32(70, 74)}},
    {{1194}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , %c, %ld, %I64d, %ld, , , %ld, NewClientId :- %s, NewCAClass :- %d \n",
     {Code(), RecvCounter(), QueueSlot(), Chr(32, 40), I32(12, 40), I64(36, 40), I32(16, 40), Count(), Txt(20, 12, 40), I16(44, 40)}},
    {{1311}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld,NoOfRecs_l:- %ld,ScripCode_l %ld,Rate_l %ld,TriggerRate_l %ld,OriginalQty_l %ld,PendQty_l %ld,Retention_l %ld,OrderTag_l %ld,LTId_l %ld,TraderId_l %ld,LocationId_ll %I64d, Type_c %d, BuyOrSell_c %d\n",
     {Code(), RecvCounter(), QueueSlot(), Count(), I32(12, 84), I32(24, 84), I32(28, 84), I32(32, 84), I32(36, 84), I32(40, 84), I32(44, 84), I32(48, 84), I32(92, 84), I64(84, 84), Chr(52, 84), Chr(53, 84)}},
    {{1520}, "EOD UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , , %ld\n",
     {Code(), I32(8, 0), RecvCounter(), QueueSlot(), I32(4, 0)}},
    {{1521}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, %s, %02d:%02d:%02d,%ld, , %ld, %d, T , %c, %ld, %I64d, %ld,,,%ld, Rate :- %ld, Qty :- %ld \n",
     {Txt(52, 20, 82), Chr(35, 82), Chr(36, 82), Chr(37, 82), Code(), RecvCounter(), QueueSlot(), Chr(51, 82), I32(8, 82), I64(72, 82), I32(12, 82), Count(), I32(16, 82), I32(20, 82)}},
    {{1524}, "SUSPN UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld\n",
     {Code(), RecvCounter(), QueueSlot()}},
    {{1528}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld, , , , , , , , , TraderId:- %ld\n",
     {Code(), RecvCounter(), QueueSlot(), I32(88, 8)}},
    {{1530}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , , , %I64d, , , , , CnvtdRate :- %ld\n",
     {Code(), RecvCounter(), QueueSlot(), I64(8, 0), I32(20, 0)}},
    {{1531}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , , , %I64d, , , , , KilledQty :- %ld,LTId :- %ld,ScripCode :-%ld \n",
     {Code(), RecvCounter(), QueueSlot(), I64(8, 0), I32(16, 0), I32(20, 0), I32(4, 0)}},
    {{1854, 1855}, "RET UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld\n",
     {Code(), RecvCounter(), QueueSlot()}},
    {{1920}, "RRM UMS", PerEntry(I16(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , , %ld, %I64d, , ,%ld,%ld, Rate :- %ld,Qty :- %ld, AvailableQty :- %ld, Value :- %I64d, ValueUtilized :- %I64d, RRMValue :- %I64d, Errorcode :- %d\n",
     {Code(), RecvCounter(), QueueSlot(), I32(8, 160), I64(48, 160), I16(40, 160), Count(), I32(12, 160), I32(16, 160), I32(20, 160), I64(56, 160), I64(64, 160), I64(72, 160), I16(42, 160)}},
    {{2507}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , %c, %ld, %I64d, , , , , Rate:- %ld, Qty:- %ld, AvailableQty:- %ld\n",
     {Code(), RecvCounter(), QueueSlot(), Chr(33, 0), I32(4, 0), I64(8, 0), I32(16, 0), I32(20, 0), I32(24, 0)}},
    {{3233}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, %02d:%02d:%02d, , %ld, %ld, %ld, %ld, , , , %I64d, , , , %ld, Reason:- %ld \n",
     {Chr(51, 64), Chr(52, 64), Chr(53, 64), Code(), I32(12, 64), RecvCounter(), QueueSlot(), I64(40, 64), Count(), I32(20, 64)}},
    {{9051}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld, HftUmsPtr->Filler1_s :- %d, TransLimit_l :- %ld, MaxSlots_l :- %ld\n",
     {Code(), RecvCounter(), QueueSlot(), I16(16, 0), I32(4, 0), I32(12, 0)}},
    {{10521}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , %02d:%02d:%02d, %ld, %ld, %ld, %ld, T, , %ld, %ld, , , , %ld \n",
     {Chr(43, 64), Chr(44, 64), Chr(45, 64), Code(), I32(8, 0), RecvCounter(), QueueSlot(), I32(16, 64), I32(20, 64), Count()}},
    {{22001}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , , , GrossLimitBuy:- %ld, GrossLimitSell:- %ld, NetValue:- %ld, DefaultBuy:- %ld, DefaultSell:- %ld, MaxQuantity:- %ld, MaxValue:- %ld\n",
     {Code(), I32(4, 0), RecvCounter(), QueueSlot(), I32(28, 0), I32(32, 0), I32(36, 0), I32(40, 0), I32(44, 0), I32(48, 0), I32(52, 0)}},
    {{22003}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , , %ld, GrossLimitBuy:- %ld, GrossLimitSell:- %ld, NetValue:- %ld, DefaultBuy:- %ld, DefaultSell:- %ld, MaxQuantity:- %ld, MaxValue:- %ld\n",
     {Code(), I32(8, 0), RecvCounter(), QueueSlot(), Count(), I32(36, 52), I32(40, 52), I32(44, 52), I32(48, 52), I32(52, 52), I32(56, 52), I32(60, 52)}},
    {{22004}, "UMS", Repeated(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , , %ld\n",
     {Code(), I32(8, 0), RecvCounter(), QueueSlot(), Count()}},
    {{22005}, "UMS", PerEntry(I32(8, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , %ld, , , , , %ld, ScrpBuyLimit:- %ld, ScrpSellLimit:- %ld\n",
     {Code(), I32(4, 0), RecvCounter(), QueueSlot(), I32(12, 12), Count(), I32(16, 12), I32(20, 12)}},
    {{22015}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , , %ld\n",
     {Code(), I32(8, 0), RecvCounter(), QueueSlot(), I32(4, 0)}},
    {{22016}, "LIMIT UMS", Repeated(I32(8, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, , , , , , , , %ld\n",
     {Code(), I32(4, 0), RecvCounter(), QueueSlot(), Count()}},
    {{22017}, "LIMIT UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %ld, %c, , %ld\n",
     {Code(), I32(4, 0), RecvCounter(), QueueSlot(), Chr(20, 0), I32(8, 0)}},
    {{24001, 24002, 24003, 24004}, "CAPWARN/SUSPN UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld\n",
     {Code(), RecvCounter(), QueueSlot()}},
    {{50004, 50010}, "UMS", PerEntry(I32(4, 0)),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d, , %c, %ld, %I64d, %ld,,,%ld, Rate:- %ld, Qty:- %ld \n",
     {Code(), RecvCounter(), QueueSlot(), Chr(100, 120), I32(20, 120), I64(104, 120), I32(24, 120), Count(), I32(28, 120), I32(32, 120)}},
    {{50005}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, %ld, %ld, %d,,,,,,,,%ld\n",
     {Code(), I32(8, 0), RecvCounter(), QueueSlot(), I32(4, 0)}},
    {{}, "UMS", One(),
     "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %ld\n",
     {Code(), RecvCounter(), QueueSlot()}},
  };
  return table;
}

// The returned-order notice has two shapes, chosen by its count.
const RowShape& ReturnedOrderNoticeNone() {
  // Used when the count is 0, where a PerEntry shape would give no row at all. Zero() prints that
  // count in the last column.
  static const RowShape shape{{1853, 1856}, "RET UMS", One(),
      "%s, %02d:%02d:%02d:%03d, , , %ld, , %ld, %d,,,,,,,,%ld\n",
      {Code(), RecvCounter(), QueueSlot(), Zero()}};
  return shape;
}
const RowShape& ReturnedOrderNoticeEntries() {
  // The fields of entry 0 run from byte 6, right behind the 16-bit count, to byte 40, and those of
  // entry 1 from 40 to 74. The closing Code() has stride 0, so each row repeats the message's own
  // code from byte 0 in its MsgType column.
  static const RowShape shape{{1853, 1856}, "UMS", PerEntry(I16(4, 0)),
      "%s, %02d:%02d:%02d:%03d, , , %ld, ,%ld, %d, , , %ld, %I64d, , , , %ld, PendQty :- %ld, ReplenishQty :- %ld, LTId :- %ld, OrderTag :- %ld, CustCode :- %ld, CAClass :- %d,\tMsgType:- %ld \n",
      {Code(), RecvCounter(), QueueSlot(), I32(6, 34), I64(10, 34), Count(), I32(18, 34), I32(22, 34),
       I32(26, 34), I32(30, 34), I32(34, 34), I16(38, 34), Code()}};
  return shape;
}

// The first shape that names the code wins, so a code listed twice in a table would only ever use
// the earlier row. The fallback has an empty code list and can't match in the loop. The table must
// not be empty, because back() needs an element.
const RowShape& Select(const std::vector<RowShape>& table, int32_t code) {
  for (const RowShape& shape : table) {
    for (int32_t c : shape.codes)
      if (c == code) return shape;
  }
  return table.back();  // the row for any other code
}

// Formats the rows of one message. It only views the message bytes, which must stay valid while it
// is in use, but the strings it returns are their own copies. Inside the class, Code and Rows mean
// the methods, not the field builder and the struct of the same names outside.
class RowMaker {
 public:
  RowMaker(std::span<const std::byte> message, const RowCounters& counters, const LogTime& t)
      : message_(message), reader_(message), counters_(counters), t_(t) {}

  // Integers are read unsigned and then cast to the signed type of the same width, so they widen
  // with their sign: two bytes of FF come out as -1, not 65535. A read that yields no value counts
  // as 0, which lets a short message still produce a row.
  int64_t Number(const Field& f, int64_t entry, int64_t count) const {
    const size_t at = f.offset + static_cast<size_t>(f.stride) * static_cast<size_t>(entry);
    switch (f.kind) {
      case Kind::Code: return static_cast<int32_t>(reader_.At<uint32_t>(0).value_or(0));
      case Kind::SendCounter: return counters_.sendCounter;
      case Kind::RecvCounter: return counters_.receiveCounter;
      case Kind::Slot: return counters_.slot;
      case Kind::QueueSlot: return counters_.queueSlot;
      // Hands back the caller's argument. One shapes are given 0, so Count() is useful only in
      // PerEntry and Repeated shapes.
      case Kind::Count: return count;
      case Kind::Zero: return 0;
      case Kind::I16: return static_cast<int16_t>(reader_.At<uint16_t>(at).value_or(0));
      case Kind::I32: return static_cast<int32_t>(reader_.At<uint32_t>(at).value_or(0));
      case Kind::I64: return static_cast<int64_t>(reader_.At<uint64_t>(at).value_or(0));
      case Kind::Chr: return static_cast<int8_t>(reader_.At<uint8_t>(at).value_or(0));
      // Value deals with both text kinds before it calls Number, so these cases only complete the
      // switch.
      case Kind::Mask:
      case Kind::Txt: return 0;
    }
    return 0;
  }

  // Gives the value for one conversion, as text for Mask and Txt and as a number for the other
  // kinds.
  RowValue Value(const Field& f, int64_t entry, int64_t count) const {
    // The message is not touched here: what the sender put in the password field never reaches the
    // row, not even its length or position.
    if (f.kind == Kind::Mask) return std::string(kPasswordMask);
    if (f.kind == Kind::Txt) {
      const size_t at = f.offset + static_cast<size_t>(f.stride) * static_cast<size_t>(entry);
      // Must come before the subtraction below, which would wrap around to a huge size_t if the
      // field began past the end. A field that begins inside but runs over is cut: 12 bytes wanted
      // at 48 of a 54-byte message become 6.
      if (at >= message_.size()) return std::string();
      const size_t width = std::min<size_t>(f.width, message_.size() - at);
      return reader_.TextAt(at, width).value_or("");
    }
    return Number(f, entry, count);
  }

  // Bytes a field takes up in the message, used by EntryFits to find where it ends. The kinds
  // under default have stride 0 in the tables, and EntryFits skips them before it asks.
  static size_t FieldSize(const Field& f) {
    switch (f.kind) {
      case Kind::I16: return 2;
      case Kind::I32: return 4;
      case Kind::I64: return 8;
      case Kind::Chr: return 1;
      case Kind::Txt: return f.width;
      default: return 0;
    }
  }

  // Whether every field of entry `entry` lies inside the message.
  bool EntryFits(const RowShape& shape, int64_t entry) const {
    for (const Field& f : shape.fields) {
      // Fixed fields are the same for all entries and say nothing about whether this one is there.
      if (f.stride == 0) continue;
      // For 1092 the furthest field is I32(70, 74), which ends at 74 for entry 0 and at 148 for
      // entry 1. A message of 147 bytes therefore holds one printable entry, and one of 148 bytes
      // holds two.
      const size_t end = f.offset + static_cast<size_t>(f.stride) * static_cast<size_t>(entry) + FieldSize(f);
      if (end > message_.size()) return false;
    }
    return true;
  }

  // Builds one finished line. The method is const but refills values_, so two threads must not
  // share a RowMaker.
  std::string Row(const RowShape& shape, int64_t entry, int64_t count) const {
    // One block of values for every row of the message.
    values_.clear();
    values_.reserve(5 + shape.fields.size());
    // These five values match the "%s, %02d:%02d:%02d:%03d" that opens every format. Changing
    // their number means changing the 5 in the reserve above, the 5 in ValueCount and all the
    // formats.
    values_.insert(values_.end(), {std::string(shape.type), int64_t{t_.hour}, int64_t{t_.minute},
                                   int64_t{t_.second}, int64_t{t_.millisecond}});
    for (const Field& f : shape.fields) values_.push_back(Value(f, entry, count));
    std::string row;
    row.reserve(std::strlen(shape.format) + 64);
    shape.compiled.Append(row, values_);
    return row;
  }

  // The row that closes a message whose count was not fully printed. It gives the promised number
  // first and the written number second.
  std::string CutNote(int64_t promised, int64_t written) const {
    return FormatRow("%s, %02d:%02d:%02d:%03d, %s, %ld, %ld\n",
                     {std::string("ERROR"), int64_t{t_.hour}, int64_t{t_.minute}, int64_t{t_.second},
                      int64_t{t_.millisecond}, std::string("Record(s) Count beyond the message"), promised,
                      written});
  }

  // Decides how many rows a message gets. The count comes from the message itself, so it is not
  // relied on alone: PerEntry is also bounded by the message length and Repeated by
  // kMaxRepeatedRows.
  std::vector<std::string> Rows(const RowShape& shape) const {
    std::vector<std::string> out;
    if (shape.rows.repeat == Repeat::One) {
      // There is no length check on this path. Numbers beyond the end print as 0 and text as empty
      // or cut.
      out.push_back(Row(shape, 0, 0));
      return out;
    }
    const int64_t count = Number(shape.rows.count, 0, 0);  // read once, before the first row
    // The count is signed, so a negative one ends here as well, with no rows and no cut note.
    if (count <= 0) return out;
    int64_t written = 0;
    if (shape.rows.repeat == Repeat::PerEntry) {
      // Stops at the first entry that does not fit whole, so no row of made-up zeros is printed.
      // With the 1853 entry shape, a count of 3 in an 80-byte message gives two rows, since the
      // entries end at 40, 74 and 108; the cut note then shows 3 and 2.
      while (written < count && EntryFits(shape, written)) {
        out.push_back(Row(shape, written, count));
        ++written;
      }
    } else {
      // Nothing in the message limits these rows because they all show entry 0, so the fixed cap
      // is what keeps a huge count from filling memory.
      while (written < count && written < kMaxRepeatedRows) {
        out.push_back(Row(shape, 0, count));
        ++written;
      }
    }
    // Also reached when the cap stopped a repeated shape, not only when the message was too short.
    if (written < count) out.push_back(CutNote(count, written));
    return out;
  }

  // A message too short to hold a code yields 0, which no table names, so it gets the fallback
  // row.
  int32_t Code() const { return static_cast<int32_t>(reader_.At<uint32_t>(0).value_or(0)); }
  int16_t I16At(size_t at) const { return static_cast<int16_t>(reader_.At<uint16_t>(at).value_or(0)); }

 private:
  std::span<const std::byte> message_;
  protocol::ByteReader reader_;
  RowCounters counters_;
  LogTime t_;
  // Kept as a member so that clear() leaves its capacity for the next row; a message with many
  // entries then allocates this block once.
  mutable std::vector<RowValue> values_;
};

// How many conversions the format must have: the five leading values plus one for each field. The
// fallback request shape has 3 fields and so needs 8.
int ValueCount(const RowShape& shape) { return 5 + static_cast<int>(shape.fields.size()); }

}  // namespace

// Sent and received forms of a code can differ: 1135 has its 32-bit value at 20 in a request and
// at 48 in a reply. A message passed to the wrong function still gives a row, but with values from
// the wrong places.
std::vector<std::string> RequestRows(std::span<const std::byte> request, const RowCounters& counters,
                                     const LogTime& t) {
  RowMaker maker(request, counters, t);
  return maker.Rows(Select(RequestTable(), maker.Code()));
}

std::vector<std::string> ReplyRows(std::span<const std::byte> reply, const RowCounters& counters,
                                   const LogTime& t) {
  RowMaker maker(reply, counters, t);
  return maker.Rows(Select(ReplyTable(), maker.Code()));
}

// Unlike the other two functions, this one may return several rows, or none when an entry count is
// zero or negative.
std::vector<std::string> UmsRows(std::span<const std::byte> message, const RowCounters& counters,
                                 const LogTime& t) {
  RowMaker maker(message, counters, t);
  const int32_t code = maker.Code();
  // Both codes are caught before the lookup because UmsTable doesn't name them, and Select would
  // give them the fallback row.
  if (code == 1853 || code == 1856) {
    // Only an exact 0 picks the single row. A negative count goes on to the entry shape, where
    // Rows returns nothing.
    if (maker.I16At(4) == 0) return maker.Rows(ReturnedOrderNoticeNone());
    return maker.Rows(ReturnedOrderNoticeEntries());
  }
  return maker.Rows(Select(UmsTable(), code));
}

// A self-check for edits to the tables; an empty result means that every format has as many
// conversions as values. Two swapped fields, or a number where text belongs, still pass, because
// order and kind are not compared.
std::vector<std::string> InconsistentRowShapes() {
  std::vector<std::string> bad;
  auto check = [&](const char* table, const RowShape& shape) {
    // A shape is reported by its table and first code only, so a mismatch in the row for 1092,
    // 1095, 1097, 1170 and 1173 appears as "request 1092". A fallback row is reported as "other".
    if (shape.compiled.Conversions() != ValueCount(shape))
      bad.push_back(std::string(table) + " " + (shape.codes.empty() ? "other" : std::to_string(shape.codes[0])));
  };
  for (const RowShape& s : RequestTable()) check("request", s);
  for (const RowShape& s : ReplyTable()) check("reply", s);
  for (const RowShape& s : UmsTable()) check("ums", s);
  // The two notice shapes are outside UmsTable, so the loop above misses them. Both would be
  // reported as "ums 1853".
  check("ums", ReturnedOrderNoticeNone());
  check("ums", ReturnedOrderNoticeEntries());
  return bad;
}

}  // namespace zelm
