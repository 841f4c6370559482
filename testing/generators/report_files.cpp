/*
 * Builds the bytes of the report printer's input files from plain field structures. The record
 * functions chain RecordBytes setters, which put little-endian numbers and text at fixed offsets
 * of one buffer, so an offset here is the file format itself. GenerateReportFile chooses header
 * letters, file name and record layout from plan.what, fills the fields from the record's index
 * and joins everything through ReportFileBytes. The MUNTO text files, the administrator's action
 * logs and the kinds left to GenerateDormantFile bring their own bytes and return before that
 * step. Values depend on the plan and the index alone, so the same plan gives the same records
 * here.
 */
#include "testing/generators/report_files.h"

#include "testing/generators/dormant_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace testexchange {

// Stores the low 32 bits, lowest byte first: 500010 (0x7A12A) becomes 2A A1 07 00, and -1 becomes
// four FF bytes. The 64-bit parameter takes signed and unsigned fields alike; higher bits are
// dropped. A write past the record's end throws, because at() checks each byte.
RecordBytes& RecordBytes::I32(size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = uint8_t(uint64_t(v) >> (8 * i));
  return *this;
}

// Stores the low 16 bits, lowest byte first: 245 becomes F5 00. Callers with signed fields cast to
// uint16_t first, which keeps the two's complement pattern.
RecordBytes& RecordBytes::U16(size_t at, uint32_t v) {
  b.at(at) = uint8_t(v);
  b.at(at + 1) = uint8_t(v >> 8);
  return *this;
}

// As I32, over eight bytes; needed for order numbers, which pass 32 bits in most layouts.
RecordBytes& RecordBytes::I64(size_t at, int64_t v) {
  for (int i = 0; i < 8; ++i) b.at(at + size_t(i)) = uint8_t(uint64_t(v) >> (8 * i));
  return *this;
}

// Copies the characters and writes no NUL, so the rest of the field keeps what the buffer held.
// Text that would pass the record's end is cut there instead of throwing; the std::min keeps the
// remaining length from wrapping round when `at` itself lies past the end. The width of the field
// is the caller's business: Field() cuts to it, and without that cut long text runs into the next
// field.
RecordBytes& RecordBytes::Text(size_t at, std::string_view text) {
  if (at + text.size() > b.size()) text = text.substr(0, b.size() - std::min(at, b.size()));
  std::memcpy(b.data() + at, text.data(), text.size());
  return *this;
}

RecordBytes& RecordBytes::Byte(size_t at, char c) {
  b.at(at) = uint8_t(c);
  return *this;
}

namespace {

// A text field of `width` bytes: at most width - 1 characters, NUL after.
std::string_view Field(std::string_view text, size_t width) { return text.substr(0, width - 1); }

}  // namespace

// The numbers are packed without alignment, so the member id starts at offset 2. The year is split
// into century and year: 2026 is written as 20 and 26. Seven 16-bit words from offset 10 fill the
// 24 bytes exactly.
std::vector<uint8_t> FileHeaderBytes(const FileHeaderFields& h) {
  return RecordBytes(24)
      .Byte(0, h.type)
      .Byte(1, h.kind)
      .I32(2, h.memberId)
      .I32(6, h.traderId)
      .U16(10, uint32_t(h.day))
      .U16(12, uint32_t(h.month))
      .U16(14, uint32_t(h.year / 100))
      .U16(16, uint32_t(h.year % 100))
      .U16(18, uint32_t(h.hour))
      .U16(20, uint32_t(h.minute))
      .U16(22, uint32_t(h.second))
      .b;
}

// The same fields in three layouts; each one leaves out what it has no place for. A layout value
// outside the enumeration gives an empty record.
std::vector<uint8_t> TradeRecordBytes(TradeLayout layout, const TradeFields& t) {
  switch (layout) {
    case TradeLayout::k132:
      return RecordBytes(132)
          .I32(0, t.scripCode)
          .Text(4, Field(t.scripId, 12))
          .I32(16, t.tradeNumber)
          .I32(20, t.rate)
          .I32(24, t.quantity)
          .I32(28, t.confirmationWord)
          .I32(32, t.secondWord)
          .Text(36, Field(t.time, 15))
          .Text(51, Field(t.date, 15))
          .Text(66, Field(t.clientId, 12))
          .Byte(78, t.side)
          .Byte(79, t.kind)
          .I64(80, t.orderNumber)
          .Text(88, Field(t.clientTypeName, 10))
          .b;
    // The lending days at offset 16 push the following fields two bytes on from their place in the
    // 132-byte form. The order number has only 32 bits here, so callers must give one that fits.
    // Settlement and year are one text that takes the last 56 bytes.
    case TradeLayout::k142:
      return RecordBytes(142)
          .I32(0, t.scripCode)
          .Text(4, Field(t.scripId, 12))
          .Byte(16, char(t.lendingDays))
          .I32(18, t.tradeNumber)
          .I32(22, t.rate)
          .I32(26, t.quantity)
          .I32(30, t.confirmationWord)
          .I32(34, t.secondWord)
          .Text(38, Field(t.time, 15))
          .Text(53, Field(t.date, 15))
          .Text(68, Field(t.clientId, 12))
          .Byte(80, t.side)
          .Byte(81, t.kind)
          .I32(82, t.orderNumber)
          .Text(86, Field(t.settlementFyear, 56))
          .b;
    // Equal to the 132-byte form up to offset 66, where a 20-byte order time is put in; client id,
    // side, kind and order number therefore stand 20 bytes later. The settlement number takes two
    // bytes at 136 and the year starts at 140, which leaves 138 and 139 unwritten.
    case TradeLayout::k144:
      return RecordBytes(144)
          .I32(0, t.scripCode)
          .Text(4, Field(t.scripId, 12))
          .I32(16, t.tradeNumber)
          .I32(20, t.rate)
          .I32(24, t.quantity)
          .I32(28, t.confirmationWord)
          .I32(32, t.secondWord)
          .Text(36, Field(t.time, 15))
          .Text(51, Field(t.date, 15))
          .Text(66, Field(t.orderTime, 20))
          .Text(86, Field(t.clientId, 12))
          .Byte(98, t.side)
          .Byte(99, t.kind)
          .I64(100, t.orderNumber)
          .Text(108, Field(t.clientTypeName, 10))
          .Text(118, Field(t.isin, 13))
          .Text(131, Field(t.group, 5))
          .U16(136, t.settlementNumber)
          .I32(140, t.financialYear)
          .b;
  }
  return {};
}

// Each layout starts with a word, the trader and the scrip, unlike the trade records. Kind comes
// before side here, while TradeRecordBytes has side before kind; swapping them would still give a
// record of the right length.
std::vector<uint8_t> BrokerQueryRecordBytes(BrokerQueryLayout layout, const BrokerQueryFields& q) {
  switch (layout) {
    // Offsets 32 to 39, which hold the confirmation words in the two longer layouts, are left
    // unwritten.
    case BrokerQueryLayout::k132:
      return RecordBytes(132)
          .I32(0, q.firstWord)
          .I32(4, q.traderId)
          .I32(8, q.scripCode)
          .Text(12, Field(q.scripId, 12))
          .I32(24, q.rate)
          .I32(28, q.quantity)
          .Text(40, Field(q.time, 9))
          .Text(49, Field(q.date, 11))
          .Text(60, Field(q.clientId, 12))
          .I64(72, q.orderNumber)
          .Byte(80, q.kind)
          .Byte(81, q.side)
          .I32(82, q.tradeNumber)
          .Text(86, Field(q.clientTypeName, 11))
          .b;
    // Has no place for the order number, the kind or the client type; the trade number and the
    // lending days follow the side directly.
    case BrokerQueryLayout::k142:
      return RecordBytes(142)
          .I32(0, q.firstWord)
          .I32(4, q.traderId)
          .I32(8, q.scripCode)
          .Text(12, Field(q.scripId, 12))
          .I32(24, q.rate)
          .I32(28, q.quantity)
          .I32(32, q.confirmationWord)
          .I32(36, q.secondConfirmationWord)
          .Text(40, Field(q.time, 9))
          .Text(49, Field(q.date, 11))
          .Text(60, Field(q.clientId, 12))
          .Byte(72, q.side)
          .I32(74, q.tradeNumber)
          .Byte(78, char(q.lendingDays))
          .Text(79, Field(q.settlementFyear, 63))
          .b;
    // The order time at offset 60 moves the client id to 80, 20 bytes on from the other two
    // layouts.
    case BrokerQueryLayout::k160:
      return RecordBytes(160)
          .I32(0, q.firstWord)
          .I32(4, q.traderId)
          .I32(8, q.scripCode)
          .Text(12, Field(q.scripId, 12))
          .I32(24, q.rate)
          .I32(28, q.quantity)
          .I32(32, q.confirmationWord)
          .I32(36, q.secondConfirmationWord)
          .Text(40, Field(q.time, 9))
          .Text(49, Field(q.date, 11))
          .Text(60, Field(q.orderTime, 20))
          .Text(80, Field(q.clientId, 12))
          .I64(92, q.orderNumber)
          .Byte(100, q.kind)
          .Byte(101, q.side)
          .I32(102, q.tradeNumber)
          .Text(106, Field(q.clientTypeName, 11))
          .Text(117, Field(q.isin, 15))
          .Text(132, Field(q.group, 4))
          .U16(152, q.settlementNumber)
          .I32(156, q.financialYear)
          .b;
  }
  return {};
}

// One trade with fixed values, independent of any plan. It leaves the lending days, the settlement
// text and the confirmation words at their defaults, so a 142-byte record made from it carries
// those defaults.
TradeFields GoldenDayTrade() {
  TradeFields t;
  t.scripCode = 500010;
  t.scripId = "AEQ";
  t.tradeNumber = 1;
  t.rate = 10000;
  t.quantity = 10;
  t.time = "10:11:12";
  t.date = "2026/12/15";
  t.orderTime = "2026-12-15:09:30:05";
  t.clientId = "C1";
  t.side = 'B';
  t.kind = 'L';
  t.orderNumber = 1000000001;
  t.clientTypeName = "CLIENT";
  t.isin = "INE000A01011";
  t.group = "A ";
  t.settlementNumber = 245;
  t.financialYear = 2026;
  return t;
}

// Fixed values that go to the edge of their fields: scrip id and client id have 11 characters, the
// most a 12-byte field takes with its NUL, and the group fills three of its four bytes. The order
// number 1234000000055 does not fit 32 bits, so a reader that takes only half of it gets another
// number.
BrokerQueryFields GoldenBrokerQuery() {
  BrokerQueryFields q;
  q.firstWord = 11;
  q.traderId = 22;
  q.scripCode = 500010;
  q.scripId = "RELIANCEIND";
  q.rate = 245050;
  q.quantity = 25;
  q.confirmationWord = 0;  // the entry's -1
  q.secondConfirmationWord = 0;
  q.time = "09:15:07";
  q.date = "2026/12/12";
  q.orderTime = "2026-12-12:09:14:59";
  q.clientId = "CLIENT00000";
  q.orderNumber = 1234000000055;
  q.kind = 'L';
  q.side = 'S';
  q.tradeNumber = 7001;
  q.clientTypeName = "CLIENT";
  q.isin = "INE002A01018";
  q.group = "A  ";
  q.settlementNumber = 245;
  q.financialYear = 2026;
  return q;
}

// Its date, 15 December 2026, is that of GoldenDayTrade; GoldenBrokerQuery is dated three days
// earlier.
FileHeaderFields GoldenHeader(char type, char kind) {
  FileHeaderFields h;
  h.type = type, h.kind = kind;
  h.memberId = 1001, h.traderId = 101;
  h.day = 15, h.month = 12, h.year = 2026;
  h.hour = 10, h.minute = 20, h.second = 30;
  return h;
}

// Joins the header, the records in the order given and a tail of 'x' bytes. For the tail to stand
// for a cut record, partialBytes must stay below the record length: 150 bytes after 142-byte
// records would read as one more whole record and 8 bytes over.
std::vector<uint8_t> ReportFileBytes(const FileHeaderFields& header, const std::vector<std::vector<uint8_t>>& records,
                                     size_t partialBytes) {
  std::vector<uint8_t> bytes = FileHeaderBytes(header);
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  bytes.insert(bytes.end(), partialBytes, uint8_t('x'));
  return bytes;
}

// Replaces an existing file. A failed open leaves the stream in its failed state, so the write
// does nothing and the result is false.
bool WriteReportFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closed before the state is read, because buffered bytes may reach the disk only now, and a
  // failure of that last write must count too.
  out.close();
  return bool(out);
}

// The reply is cut to 40 characters without Field(), so a full one ends at the record's last byte
// with no NUL after it; a reader has to stop at the width. The other texts keep their NUL.
std::vector<uint8_t> QuoteLogRecordBytes(const QuoteLogFields& q) {
  return RecordBytes(126)
      .I32(0, q.scripCode)
      .I32(4, q.bidQuantity)
      .I32(8, q.bidRevealedQty)
      .I32(12, q.bidRate)
      .I32(16, q.offerQuantity)
      .I32(20, q.offerRevealedQty)
      .I32(24, q.offerRate)
      .I64(28, q.quoteId)
      .U16(36, uint16_t(q.bidClientType))
      .U16(38, uint16_t(q.offerClientType))
      .Byte(40, char(q.hour))
      .Byte(41, char(q.minute))
      .Byte(42, char(q.second))
      .U16(46, uint16_t(q.actionCode))
      .Text(50, Field(q.bidClientId, 12))
      .Text(62, Field(q.offerClientId, 12))
      .Text(74, Field(q.scripId, 12))
      .Text(86, std::string_view(q.replyMessage).substr(0, 40))
      .b;
}

// Both layouts share the first 112 bytes; the newer one adds 24 bytes for rectifications. Date and
// time are single bytes, so the year must come as two digits.
std::vector<uint8_t> OrderLogRecordBytes(const OrderLogFields& o, bool oldLayout) {
  RecordBytes r(oldLayout ? 112 : 136);
  r.I32(0, o.scripCode)
      .I32(4, o.quantity)
      .I32(8, o.revealedQty)
      .I32(12, o.limitRate)
      .I32(16, o.triggerRate)
      .I32(20, o.stopLossLimitRate)
      .I64(24, o.orderNumber)
      .U16(32, uint16_t(o.retention))
      .U16(34, uint16_t(o.clientType))
      .Byte(36, o.orderType)
      .Byte(37, o.side)
      .Byte(38, char(o.hour))
      .Byte(39, char(o.minute))
      .Byte(40, char(o.second))
      .Byte(41, char(o.day))
      .Byte(42, char(o.month))
      .Byte(43, char(o.year))
      .U16(44, uint16_t(o.eventCode))
      .Text(48, Field(o.clientId, 12))
      .Text(60, Field(o.scripId, 12))
      .Text(72, Field(o.message, 40));
  // Must stay conditional: offset 112 is already past the end of the old record, and I32 would
  // throw there.
  if (!oldLayout)
    r.I32(112, o.tradeId).Text(116, Field(o.newClientId, 12)).Byte(128, o.recordKind).U16(132, uint16_t(o.newClientType));
  return r.b;
}

// Takes the same fields as the order log, but adds the trader, since one file holds several, and
// gives date and time as text instead of single bytes. The first four bytes are left unwritten.
std::vector<uint8_t> ConsolidatedOrderRecordBytes(const OrderLogFields& o) {
  return RecordBytes(142)
      .I32(4, o.traderId)
      .I32(8, o.scripCode)
      .Text(12, Field(o.scripId, 12))
      .I32(24, o.quantity)
      .I32(28, o.revealedQty)
      .I32(32, o.limitRate)
      .I32(36, o.triggerRate)
      .I32(40, o.stopLossLimitRate)
      .I64(44, o.orderNumber)
      .U16(52, uint16_t(o.retention))
      .U16(54, uint16_t(o.clientType))
      .U16(56, uint16_t(o.eventCode))
      .Text(58, Field(o.clientId, 12))
      .Byte(70, o.orderType)
      .Byte(71, o.side)
      .Text(72, Field(o.dateText, 15))
      .Text(87, Field(o.timeText, 15))
      .Text(102, Field(o.message, 40))
      .b;
}

// The three layouts agree up to offset 74. From there the longer two put in a 20-byte order time
// stamp, which moves the client id from 74 to 94 and the order number from 88 to 108. The 176-byte
// form is the 168-byte one with a 64-bit value at its end.
std::vector<uint8_t> AdminTradeRecordBytes(AdminTradeLayout layout, const AdminTradeFields& a) {
  const size_t size = layout == AdminTradeLayout::k144 ? 144 : layout == AdminTradeLayout::k168 ? 168 : 176;
  RecordBytes r(size);
  r.I32(0, a.memberId).I32(4, a.traderId).I32(8, a.scripCode).Text(12, Field(a.scripId, 12)).I32(24, a.tradeId)
      .I32(28, a.rate).I32(32, a.quantity).I32(36, a.counterBrokerId).I32(40, a.counterTraderId)
      .Text(44, Field(a.time, 9)).Text(59, Field(a.date, 11));
  if (layout == AdminTradeLayout::k144) {
    r.Text(74, Field(a.clientId, 12)).Byte(86, a.side).Byte(87, a.orderType).I64(88, a.orderNumber)
        .Text(96, Field(a.instId, 10)).Text(106, Field(a.scripText, 14)).I32(120, a.value120);
    return r.b;
  }
  r.Text(74, Field(a.orderTimeStamp, 20)).Text(94, Field(a.clientId, 12)).Byte(106, a.side).Byte(107, a.orderType)
      .I64(108, a.orderNumber).Text(116, Field(a.instId, 10)).Text(126, Field(a.scripText, 14))
      .I32(140, a.settlementType).I32(144, a.settlementNumber).Text(148, Field(a.scripGroup, 20));
  if (layout == AdminTradeLayout::k176) r.I64(168, a.adminRowValue);
  return r.b;
}

// The four values take offsets 4 to 19, the order number starts at 24, and the last 64-bit value
// ends exactly at byte 142.
std::vector<uint8_t> AdminDeletionRecordBytes(const AdminDeletionFields& d) {
  RecordBytes r(142);
  r.I32(0, d.scripCode);
  for (int i = 0; i < 4; ++i) r.I32(size_t(4 + 4 * i), d.values[i]);
  r.I64(24, d.orderNumber).U16(32, uint16_t(d.retention)).U16(34, uint16_t(d.clientType)).Byte(36, d.orderType)
      .Byte(37, d.side).Byte(38, char(d.hour)).Byte(39, char(d.minute)).Byte(40, char(d.second))
      .Text(46, Field(d.clientId, 12)).Text(58, Field(d.scripId, 12)).Text(70, Field(d.text, 40))
      .I32(110, d.rowValue110).I64(134, d.rowValue134);
  return r.b;
}

// One 122-byte entry of the action log's first section.
std::vector<uint8_t> TraderLimitsLogEntry(int32_t traderId, int hour, int minute, int second, int16_t actionCode,
                                          std::string_view alias, std::string_view reply) {
  RecordBytes r(122);
  r.I32(0, traderId).Text(4, Field(alias, 12));
  static const char kFlags[] = "YNYNNYYNYNYNNYNYN";
  // Seventeen flags without a NUL fill offsets 16 to 32, right up to the hour at 33; one more
  // character would be overwritten by it.
  r.Text(16, std::string_view(kFlags, 17));
  r.Byte(33, char(hour)).Byte(34, char(minute)).Byte(35, char(second)).U16(42, uint16_t(actionCode));
  // Seven different numbers that also depend on the trader, so a mixed-up column or entry shows:
  // trader 3 gets 13, 23 and so on up to 73.
  for (int i = 0; i < 7; ++i) r.I32(size_t(46 + 4 * i), 10 * (i + 1) + traderId);
  r.Text(74, Field(reply, 48));
  return r.b;
}

// One 100-byte entry of the action log's last section. The two password fields take 11 bytes each,
// so at most ten characters of each are kept.
std::vector<uint8_t> GeneralActivityLogEntry(int32_t traderId, std::string_view operation, std::string_view oldPassword,
                                             std::string_view newPassword, int hour, int minute, int second,
                                             std::string_view reply) {
  RecordBytes r(100);
  r.I32(0, traderId).Text(4, Field(operation, 20)).Text(24, Field(oldPassword, 11)).Text(35, Field(newPassword, 11));
  r.Byte(46, char(hour)).Byte(47, char(minute)).Byte(48, char(second)).Text(52, Field(reply, 48));
  return r.b;
}

// Writes a 36-byte header and then four sections of entries of 122, 88, 84 and 100 bytes. Nothing
// in the file separates the sections, so a reader finds them by the counts in the header, and
// their order must match that of the counts. With two entries in each section the file has 36 + 2
// x 394 = 824 bytes.
std::vector<uint8_t> AdminLogPlan::Bytes() const {
  RecordBytes h(36);
  h.I32(0, memberId);
  for (int i = 0; i < 4; ++i) h.I32(size_t(4 + 4 * i), counts[size_t(i)]);
  const int date[7] = {day, month, year / 100, year % 100, hour, minute, second};
  for (int i = 0; i < 7; ++i) h.U16(size_t(20 + 2 * i), uint32_t(date[i]));
  std::vector<uint8_t> out = h.b;
  auto append = [&](const std::vector<uint8_t>& e) { out.insert(out.end(), e.begin(), e.end()); };
  // Used by turns in the first three sections; the last one has no action code.
  static const int16_t kCodes[] = {1, 9, 11, 16, 19, 2};
  // Hours run 9, 10, 11 and then 9 again, so the entries are not in time order. The alias
  // "ABCDEFGHIJK" fills its 12-byte field up to the NUL.
  for (int n = 0; n < counts[0]; ++n)
    append(TraderLimitsLogEntry(n % 3 == 1 ? 1 : 3, 9 + n % 3, 5 * n % 60, n % 60, kCodes[n % 6],
                                n % 2 ? "-" : "ABCDEFGHIJK", "TRADER LIMITS SET FOR THE TRADER AT ONCE"));
  // Scrip limits, 88 bytes each. Every second reply contains a line feed.
  for (int n = 0; n < counts[1]; ++n) {
    RecordBytes r(88);
    r.I32(0, 101 + n % 2).I32(4, 500010 + n).I32(8, 1000 * (n + 1)).I32(12, 500 * (n + 1)).Text(16, "SCRIP")
        .Byte(28, char(10)).Byte(29, char(n % 60)).Byte(30, char(0)).U16(36, uint16_t(kCodes[n % 6]))
        .Text(40, Field(n % 2 ? "SCRIP LIMIT\nSECOND LINE" : "SCRIP LIMIT SET", 48));
    append(r.b);
  }
  // Group limits, 84 bytes each, whose two amounts are floating-point numbers.
  for (int n = 0; n < counts[2]; ++n) {
    RecordBytes r(84);
    r.I32(0, 101 + n % 2);
    const double buy = 12.5 + n, sell = 7.4 + n;
    uint64_t bits;
    // RecordBytes takes only integers, so the double's bits are copied into one unchanged; a cast
    // would lose the fraction. 12.5 is 0x4029000000000000 and stands in the file as six zero
    // bytes, 29 and 40.
    std::memcpy(&bits, &buy, 8);
    r.I64(4, int64_t(bits));
    std::memcpy(&bits, &sell, 8);
    r.I64(12, int64_t(bits));
    r.Byte(20, char(11)).Byte(21, char(n % 60)).Text(26, n % 2 ? "B" : "A").Text(29, "GROUP LIMIT SET")
        .U16(80, uint16_t(kCodes[n % 6]));
    append(r.b);
  }
  struct General {
    int32_t trader;
    const char *operation, *oldPassword, *newPassword;
  };
  // Includes trader 0 and trader -1, and passwords given as "-" as well as empty, so that a reader
  // meets these special rows from four entries on.
  static const General kGeneral[] = {{101, "SUSPEND", "-", "-"},
                                     {0, "CHANGE PASSWORD", "oldpw1", "newpw1"},
                                     {200, "RESET PASSWORD", "-", "newpw2"},
                                     {-1, "ACTIVATE ALL", "", ""}};
  for (int n = 0; n < counts[3]; ++n) {
    const General& g = kGeneral[n % 4];
    append(GeneralActivityLogEntry(g.trader, g.operation, g.oldPassword, g.newPassword, 12, n % 60, 0,
                                   "DONE BY THE ADMINISTRATOR"));
  }
  return out;
}

namespace {

// Day, month and year have two digits each: "CT", 15 December 2026 and ".B01" give "CT151226.B01".
// The remainders keep each part to two digits even if a larger number comes in.
std::string DatedName(const char* prefix, const FileHeaderFields& h, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%02d%02d%02d%s", prefix, h.day % 100, h.month % 100, h.year % 100, suffix);
  return name;
}

// Year first with slashes, "2026/12/15", the form of the date fields inside the records.
std::string Date(const FileHeaderFields& h) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", h.year % 10000, h.month % 100, h.day % 100);
  return text;
}

// Lend and borrow alternate (first 'S', then 'M'; 'L' then 'B' in 144-byte
// records); the others buy and sell by turns.
char SideOf(const std::string& what, int n) {
  if (what == "lending") return n % 2 ? 'M' : 'S';
  if (what == "lending-144") return n % 2 ? 'B' : 'L';
  return n % 2 ? 'S' : 'B';
}

// Every name other than the first three ends in ".tsl", so the caller must pass only the four
// MUNTO text kinds.
std::string MuntoTextName(const std::string& what, const FileHeaderFields& h) {
  if (what == "munto-cft") return DatedName("CTL", h, ".CFT");
  if (what == "munto-breakup") return DatedName("CBrkUp", h, ".DAT");
  return DatedName("CTrdLim", h, what == "munto-trader-limits" ? ".trd" : ".tsl");
}

// The lending program's '|'-separated text files, CR LF lines: touchlines
// (a "BC" scrip, zero columns, a lending period above 127), the "(R)"
// break-up (76 numbers a scrip, tabs before some, codes out of order, a
// negative net position), the trader-wise limits (the rights words of
// every column) and the scrip-wise limits.
std::string MuntoText(const ReportFilePlan& plan, const FileHeaderFields& h) {
  // Day first here, "15/12/2026", unlike Date().
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", h.day % 100, h.month % 100, h.year % 10000);
  std::string text;
  auto line = [&](const std::string& l) { text += l + "\r\n"; };
  const std::string member = std::to_string(h.memberId), trader = std::to_string(h.traderId);
  if (plan.what == "munto-cft") {
    line(std::string("MUNTO TOUCHLINES|") + date + "|15:31:02|");
    for (int n = 0; n < plan.records; ++n) {
      // Codes fall as the lines go on: three records from 500010 give 500019, 500016 and 500013,
      // so a reader cannot rely on rising codes.
      const int code = plan.scripCode + (plan.records - n) * 3;
      // The "BC" and zero lines repeat every four lines and the lending period every three, so
      // within twelve lines each kind of line meets each period of 7, 14 and 200 days.
      const bool bc = n % 4 == 1, empty = n % 4 == 2;
      line("SCRIP" + std::to_string(n + 1) + "|" + std::to_string(code) + "|" + std::to_string(empty ? 0 : 12000 + n) +
           "|" + std::to_string(100 * n) + "|" + std::to_string(empty ? 0 : 850 + n) + "|" + std::to_string(12500 + n) +
           "|" + std::to_string(50 * n) + "|" + std::to_string(900) + "|" + std::to_string(empty ? 0 : 123456) + "|" +
           std::to_string(121234 + n) + "|" + std::to_string(empty ? 0 : 1000 * (n + 1)) + "|" +
           (bc ? "BC" : "OK") + "|" + std::to_string(n % 3 == 2 ? 200 : 7 * (n % 3 + 1)) + "|");
    }
  } else if (plan.what == "munto-breakup") {
    for (int n = 0; n < plan.records; ++n) {
      // The offsets run 0, 22, 44, 11, 33 and then start again, so the codes are out of order and
      // from the sixth line on they repeat.
      std::string l = std::to_string(plan.scripCode + ((n * 7) % 5) * 11) + "|";
      // Five groups of 13 numbers (three, then two times five) with the code before them and ten
      // totals after them make the 76 numbers of a line.
      for (int g = 0; g < 5; ++g) {
        // Odd lines have a tab before the first number of each group; a reader must skip it before
        // it converts the number.
        const char* gap = n % 2 ? "\t" : "";
        l += std::string(gap) + std::to_string(7 * (g + 1)) + "|0|0|";
        for (int c = 0; c < 2; ++c)
          l += std::to_string(c + 2) + "|" + std::to_string(10 * (g + 1) + n) + "|" + std::to_string(5 * g) + "|" +
               std::to_string(c * 3) + "|" + std::to_string(n) + "|";
      }
      for (int t = 0; t < 10; ++t) l += std::to_string(t == 6 ? -500 : 100 * (t + 1) + n) + "|";
      line(l);
    }
  } else if (plan.what == "munto-trader-limits") {
    line("Binary Limits|" + member + "|" + date + "|" + trader + "|");
    // Written in decimal, by turns. The third word is the second without bit 0x8000, and the fifth
    // is that bit alone, so a column that depends on it shows both ways.
    static const int32_t kRights[] = {0, 0x1FFFFFFF, 0x1FFF7FFF, 0x600000C0, 0x8000};
    for (int n = 0; n < plan.records; ++n)
      line(std::to_string(h.traderId + n) + "|TRADER " + std::to_string(n + 1) + "|" + std::to_string(kRights[n % 5]) +
           "|" + std::to_string(500000 + n) + "|" + std::to_string(400000 + n) + "|");
  } else {
    line("Scripwise Limits|" + member + "|" + date + "|" + trader + "|");
    for (int n = 0; n < plan.records; ++n)
      line("SCRIP" + std::to_string(n + 1) + "|" + std::to_string(plan.scripCode + n) + "|" +
           std::to_string(1000 * (n + 1)) + "|" + std::to_string(2000 * (n + 1)) + "|");
  }
  return text;
}

}  // namespace

// The binary kinds set the header letters and the name, fill `records` and meet at the
// ReportFileBytes call at the end. The other kinds return from their own branch, and there
// plan.partialBytes has no effect in this function.
GeneratedReportFile GenerateReportFile(const ReportFilePlan& plan) {
  GeneratedReportFile out;
  // A copy, because each binary branch puts its own type and kind in it; those letters in the
  // plan's header are not used by such a branch.
  FileHeaderFields h = plan.header;
  char trader[16];
  // The trade files' suffix holds the trader's last two digits: trader 101 gives ".B01", the same
  // as trader 1.
  std::snprintf(trader, sizeof trader, ".B%02d", h.traderId % 100);
  std::vector<std::vector<uint8_t>> records;
  // The fields that the trade files have in common. Scrip id and rate keep their defaults unless
  // the branch sets them, and the layout decides which of the fields reach the file.
  auto trade = [&](int n) {
    TradeFields t;
    t.scripCode = plan.scripCode;
    t.tradeNumber = uint32_t(501 + n);
    t.quantity = 10 * (n + 1);
    t.date = Date(h);
    const char side = SideOf(plan.what, n);
    // Gives "LENDER1", "BORROWER2" and so on. The record keeps 11 characters, so "BORROWER1000" is
    // written as "BORROWER100".
    if (plan.what == "lending" || plan.what == "lending-144")
      t.clientId = (side == 'S' || side == 'L' ? "LENDER" : "BORROWER") + std::to_string(n + 1);
    t.side = side;
    // The member's own order numbers: member x 10^14 + n in 132- and
    // 144-byte records, member x 100000 + n in the lending scheme's 32 bits.
    t.orderNumber = int64_t(h.memberId) * (plan.what == "lending" ? 100000 : 100000000000000LL) + n + 1;
    t.lendingDays = 7;
    t.settlementFyear = "245/2026";
    return t;
  };
  // The fields that the broker query files have in common; the lending days and the settlement
  // text reach only the 142-byte layout.
  auto query = [&](int n) {
    BrokerQueryFields q;
    q.traderId = h.traderId;
    q.scripCode = plan.scripCode;
    q.tradeNumber = uint32_t(8001 + n);
    q.date = Date(h);
    q.side = SideOf(plan.what, n);
    q.orderNumber = 2000000001LL + n;
    q.lendingDays = 7;
    q.settlementFyear = "245/2026";
    return q;
  };
  if (plan.what == "lending") {
    h.type = 'B', h.kind = 'T';
    out.name = DatedName("STR", h, trader);
    for (int n = 0; n < plan.records; ++n) {
      TradeFields t = trade(n);
      t.rate = 150000;  // 15.00 in ten-thousandths
      records.push_back(TradeRecordBytes(TradeLayout::k142, t));
    }
  } else if (plan.what == "munto-ct" || plan.what == "munto-bt") {
    // A MUNTO trade file: lend and borrow sides, every fourth record of an
    // excluded kind ('O', 'D', 'X'), the scrip lent for 7 and for 14 days,
    // and client ids that differ only in letter case.
    static const char kSides[] = {'S', 'M', 'T', 'V'};
    static const char kExcluded[] = {'O', 'D', 'X'};
    h.type = plan.what == "munto-ct" ? 'C' : 'B', h.kind = 'T';
    out.name = DatedName(plan.what == "munto-ct" ? "CT" : "BT", h, trader);
    for (int n = 0; n < plan.records; ++n) {
      // Every fourth record always has side 'V', since side and excluded kind both follow n % 4:
      // record 3 is of kind 'O', 7 of 'D' and 11 of 'X'.
      TradeFields t = trade(n);
      t.side = kSides[n % 4];
      t.kind = n % 4 == 3 ? kExcluded[(n / 4) % 3] : 'L';
      // The number repeats every five records and the case every three, so the same number comes
      // in both: record 2 is "munto3" and record 7 "MUNTO3".
      t.clientId = (n % 3 == 2 ? "munto" : "MUNTO") + std::to_string(n % 5 + 1);
      t.lendingDays = int8_t(n % 2 ? 14 : 7);
      t.rate = 150000 + 2500 * (n % 7);  // 15.00 and up in ten-thousandths
      // Replaces the number from trade(), which is member x 10^14 here because only "lending" gets
      // the short form there. The 142-byte layout would keep just its low 32 bits.
      t.orderNumber = int64_t(h.memberId) * 100000 + n + 1;
      records.push_back(TradeRecordBytes(TradeLayout::k142, t));
    }
  } else if (plan.what == "lending-144") {
    // The name is the same as that of "lending", so for one date and trader the two files replace
    // each other in a folder; the header type and the record length tell them apart.
    h.type = 'N', h.kind = 'T';
    out.name = DatedName("STR", h, trader);
    for (int n = 0; n < plan.records; ++n) records.push_back(TradeRecordBytes(TradeLayout::k144, trade(n)));
  } else if (plan.what == "old-trades") {
    h.type = 'N', h.kind = 'T';
    out.name = DatedName("Tr", h, trader);
    for (int n = 0; n < plan.records; ++n) records.push_back(TradeRecordBytes(TradeLayout::k132, trade(n)));
  } else if (plan.what == "broker-query-132" || plan.what == "broker-query-142" || plan.what == "broker-query-160") {
    const BrokerQueryLayout layout = plan.what == "broker-query-132"   ? BrokerQueryLayout::k132
                                     : plan.what == "broker-query-142" ? BrokerQueryLayout::k142
                                                                       : BrokerQueryLayout::k160;
    // The 132- and 160-byte files share the name "Br....BIN", so a reader has to choose the record
    // length by this letter.
    h.type = layout == BrokerQueryLayout::k132 ? 'N' : layout == BrokerQueryLayout::k142 ? 'B' : 'V';
    h.kind = 'B';
    out.name = DatedName(layout == BrokerQueryLayout::k142 ? "SBr" : "Br", h, ".BIN");
    for (int n = 0; n < plan.records; ++n) records.push_back(BrokerQueryRecordBytes(layout, query(n)));
  } else if (plan.what == "broker-query-sbin") {
    // The lending scheme's broker query under an "SBIN" name with header
    // type 'N': its records are kdp's 160-byte ones.
    h.type = 'N', h.kind = 'B';
    out.name = DatedName("Br", h, ".SBIN");
    for (int n = 0; n < plan.records; ++n) records.push_back(BrokerQueryRecordBytes(BrokerQueryLayout::k160, query(n)));
  } else if (plan.what == "quote-log") {
    // Two scrips by turns, times running back and forth (and equal), every
    // action code and one outside them, a zero rate on either side, replies
    // short, cut by a line feed and filling all 40 bytes, the categories of
    // "BANK" (51) and an unknown code.
    h.type = 'N', h.kind = 'Q';
    char name[48];
    std::snprintf(name, sizeof name, "Qo%02d%02d%02d%03d.%03d", h.day % 100, h.month % 100, h.year % 100, int(h.memberId),
                  int(h.traderId));
    out.name = name;
    static const char* kReplies[] = {"QUOTE ACCEPTED", "QUOTE REJECTED BY THE EXCHANGE: RATE OUT",
                                     "MODIFIED\nSECOND LINE"};
    for (int n = 0; n < plan.records; ++n) {
      QuoteLogFields q;
      q.scripCode = plan.scripCode + (n % 2) * 7;
      q.scripId = n % 2 ? "OTHER" : "SCRIP";
      // Ids run 0, 7, 3, 10 and so on above the base, out of order, and repeat after eleven
      // quotes.
      q.quoteId = 3000000001LL + (n * 7) % 11;
      q.hour = 9 + (n % 3), q.minute = 15, q.second = 30 - (n % 4);
      q.actionCode = int16_t(n % 7 + 1);
      // The bid is zero where n % 5 is 4 and the offer where it is 2, so at least one side of each
      // quote has a rate.
      q.bidRate = n % 5 == 4 ? 0 : 12345 + n;
      q.offerRate = n % 5 == 2 ? 0 : 12400 + n;
      q.bidClientType = n % 3 == 0 ? 51 : 999;
      q.offerClientType = 0;
      q.bidClientId = "C" + std::to_string(1001 + n % 4);
      q.offerClientId = "C" + std::to_string(1010 - n % 3);
      q.replyMessage = kReplies[n % 3];
      records.push_back(QuoteLogRecordBytes(q));
    }
  } else if (plan.what == "order-log" || plan.what == "consolidated-orders") {
    // Order events by turns (add, modify, cancel, odd lot, stop loss 9 to
    // 14), a client and an institution rectification every fifth and
    // seventh record; messages short and long (one cut by a line feed). A
    // consolidated file holds the events of two traders. Files dated before
    // 22 November 2003 take the 112-byte records.
    const bool consolidated = plan.what == "consolidated-orders";
    h.type = 'N', h.kind = consolidated ? 'L' : 'O';
    // True up to and including 21 November 2003. A consolidated file has one layout whatever its
    // date.
    const bool old = !consolidated && (h.year < 2003 || (h.year == 2003 && (h.month < 11 || (h.month == 11 && h.day < 22))));
    char name[48];
    if (consolidated)
      std::snprintf(name, sizeof name, "Bo%02d%02d%02d.BIN", h.day % 100, h.month % 100, h.year % 100);
    else
      std::snprintf(name, sizeof name, "Or%02d%02d%02d%03d.%03d", h.day % 100, h.month % 100, h.year % 100,
                    int(h.memberId), int(h.traderId));
    out.name = name;
    static const int16_t kEvents[] = {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 7, 16};
    static const char* kMessages[] = {"ORDER ACCEPTED", "ORDER MODIFIED BY THE TRADER AT ONCE",
                                      "CANCELLED\nBY HOST"};
    for (int n = 0; n < plan.records; ++n) {
      OrderLogFields o;
      // Reaches the file only in consolidated records; the order log's record has no trader field.
      o.traderId = n % 2 ? 102 : h.traderId;
      o.scripCode = plan.scripCode + (n % 3) * 7;
      o.scripId = n % 3 ? "OTHER" : "SCRIP";
      o.quantity = 100 * (n % 4 + 1);
      o.revealedQty = n % 4 ? 0 : 50;
      o.eventCode = kEvents[n % 12];
      // Events 9 to 14 are stop-loss orders of type 'P': these get a trigger rate and no limit
      // rate, and only the odd records among them a stop-loss limit rate as well.
      o.orderType = o.eventCode >= 9 && o.eventCode <= 14 ? 'P' : n % 12 == 3 ? 'O' : 'L';
      o.limitRate = o.orderType == 'P' ? 0 : 12345 + n;
      o.triggerRate = o.orderType == 'P' ? 12000 + n : 0;
      o.stopLossLimitRate = o.orderType == 'P' && n % 2 ? 12100 + n : 0;
      // The ends of the numbers run 1000, 1005, 1010, 1002, so they are not in file order, and
      // they repeat after 13 records.
      o.orderNumber = int64_t(h.memberId) * 100000000000000LL + 1000 + (n * 5) % 13;
      o.retention = int16_t(n % 5);
      o.clientType = n % 3 == 0 ? 51 : 0;
      o.side = n % 2 ? 'S' : 'B';
      o.hour = 9 + n % 3, o.minute = 30, o.second = 59 - n % 4;
      o.day = h.day, o.month = h.month, o.year = h.year % 100;
      char clock[16];
      std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", o.hour, o.minute, o.second);
      o.timeText = clock;
      o.clientId = "C" + std::to_string(1001 + n % 4);
      o.message = kMessages[n % 3];
      // Comes after the ordinary event was chosen and replaces it: record 4 becomes event 19 and
      // record 9 event 20. It is tested before the institution case, so record 34, which meets
      // both conditions, is a client rectification. The trade id, the new client and the record
      // kind are written only in the 136-byte layout.
      if (!consolidated && n % 5 == 4) {
        o.eventCode = int16_t(n % 2 ? 20 : 19), o.recordKind = 'Y';
        o.tradeId = 7001 + n, o.newClientId = "NEW" + std::to_string(n), o.orderType = 'L';
      } else if (!consolidated && n % 7 == 6) {
        o.eventCode = int16_t(n % 2 ? 22 : 21), o.recordKind = 'I';
        o.tradeId = 7001 + n, o.newClientType = 20, o.clientId = "OWN", o.orderType = 'L';
      }
      records.push_back(consolidated ? ConsolidatedOrderRecordBytes(o) : OrderLogRecordBytes(o, old));
    }
  } else if (plan.what == "munto-cb" || plan.what == "munto-bb") {
    // The MUNTO broker query files "CB..." and "BB...": the lending
    // scheme's 142-byte layout, header type 'B'.
    h.type = 'B', h.kind = 'B';
    out.name = DatedName(plan.what == "munto-cb" ? "CB" : "BB", h, ".BIN");
    for (int n = 0; n < plan.records; ++n) records.push_back(BrokerQueryRecordBytes(BrokerQueryLayout::k142, query(n)));
  } else if (plan.what == "admin-trades") {
    // The administrator's trade save: buy and sell by turns, an odd lot
    // every third trade, trader 101 and 102.
    const auto before = [&](int y, int m, int d) {
      // Compares the first part that differs, year before month before day; an equal date is not
      // before.
      return h.year != y ? h.year < y : h.month != m ? h.month < m : h.day < d;
    };
    // The date decides the layout: 21 May 2009 still gives 144 bytes, 22 May 2009 gives 168, and
    // from 24 July 2010 on it is 176. The header type separates only the first from the other two.
    const AdminTradeLayout layout = before(2009, 5, 22)   ? AdminTradeLayout::k144
                                    : before(2010, 7, 24) ? AdminTradeLayout::k168
                                                          : AdminTradeLayout::k176;
    h.type = layout == AdminTradeLayout::k144 ? 'N' : 'V', h.kind = 'A';
    out.name = DatedName("Admin", h, ".ADM");
    for (int n = 0; n < plan.records; ++n) {
      AdminTradeFields a;
      a.memberId = h.memberId;
      a.traderId = n % 2 ? 102 : h.traderId;
      a.scripCode = plan.scripCode;
      a.tradeId = 9001 + n;
      a.quantity = 10 * (n + 1);
      a.date = Date(h);
      a.side = n % 2 ? 'S' : 'B';
      a.orderType = n % 3 == 2 ? 'O' : 'L';
      // Member, trader and a running number in one value: member 1001, trader 101 and the first
      // record give 100110100000000040. This needs the 64-bit factors, as an int product would
      // overflow.
      a.orderNumber = int64_t(h.memberId) * 100000000000000LL + int64_t(a.traderId) * 100000000000LL + 40 + n;
      records.push_back(AdminTradeRecordBytes(layout, a));
    }
  } else if (plan.what == "admin-log" || plan.what == "lending-admin-log") {
    // No ExportFileHeader: the action log's own.
    AdminLogPlan log;
    log.memberId = h.memberId;
    // In the order of the log's sections; the lending log has no group limits, so its third count
    // is zero and that section is empty.
    log.counts = {plan.records, plan.records, plan.what == "admin-log" ? plan.records : 0, plan.records};
    log.day = h.day, log.month = h.month, log.year = h.year;
    char name[48];
    std::snprintf(name, sizeof name, "%sAd%02d%02d%02d%03d.adl", plan.what == "admin-log" ? "" : "S", h.day % 100,
                  h.month % 100, h.year % 100, int(h.traderId));
    out.name = name;
    out.bytes = log.Bytes();
    return out;
  } else if (plan.what == "munto-cft" || plan.what == "munto-breakup" || plan.what == "munto-trader-limits" ||
             plan.what == "munto-scrip-limits") {
    out.name = MuntoTextName(plan.what, h);
    const std::string text = MuntoText(plan, h);
    out.bytes.assign(text.begin(), text.end());
    return out;
  } else if (plan.what == "admin-deletion-log") {
    h.type = 'J', h.kind = 'J';
    char name[48];
    std::snprintf(name, sizeof name, "Adel%02d%02d%02d%03d.adl", h.day % 100, h.month % 100, h.year % 100,
                  int(h.traderId));
    out.name = name;
    for (int n = 0; n < plan.records; ++n) {
      AdminDeletionFields d;
      d.scripCode = plan.scripCode;
      d.orderNumber = int64_t(h.memberId) * 100000000000000LL + 7 + n;
      d.side = n % 2 ? 'S' : 'B';
      d.retention = int16_t(n % 5);
      records.push_back(AdminDeletionRecordBytes(d));
    }
  } else {
    // Takes every word not matched above. It gets the plan itself and not the copy `h`, and fills
    // `out` alone; the kdp-gen-files program treats empty bytes as a wrong WHAT.
    GenerateDormantFile(plan, &out);
    return out;
  }
  out.bytes = ReportFileBytes(h, records, plan.partialBytes);
  return out;
}

}  // namespace testexchange
