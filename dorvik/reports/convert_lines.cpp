// The fifteen line formats of the conversion, one per record family, and the
// order-number rule. Every value is copied out of its packed record first.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/framework/report_rules.h"
#include "dorvik/records/admin_trade_records.h"
#include "dorvik/records/order_log_records.h"
#include "dorvik/records/quote_log_records.h"
#include "dorvik/records/record_values.h"
#include "dorvik/records/trade_records.h"
#include "dorvik/reports/convert_report.h"
#include "dorvik/reports/order_log_report.h"
#include "dorvik/reports/quote_log_report.h"
#include "protocol/trade_rect_log_record.h"

namespace dorvik {

// kdp's trade rectification log record, as the conversion names it.
using TradeRectRecord = ::TradeRectLogRecord;

namespace {

// Reads four bytes at a fixed offset with memcpy, because the offset into a packed record need not
// be aligned for an int32_t. A record too short to hold the whole value gives 0 and nothing is
// read past its end.
int32_t I32At(std::span<const uint8_t> bytes, size_t at) {
  int32_t v = 0;
  if (bytes.size() >= at + sizeof v) std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

// Appends one line; a format ending in a bare "\n" gets the carriage return
// before its line feed.
void Line(std::string& out, std::string_view format, std::initializer_list<RowValue> values) {
  // The length before the append is kept because `out` already holds earlier lines. The check
  // below must judge just the text added by this call.
  const size_t start = out.size();
  AppendRow(out, format, std::span<const RowValue>(values.begin(), values.size()));
  // The size test comes before the look at the previous character, so a line made of "\n" alone
  // does not take its '\r' test from the last character of the line before it.
  const bool bareLineFeed = out.size() > start && out.back() == '\n' &&
                            (out.size() - start < 2 || out[out.size() - 2] != '\r');
  // Inserts before the final line feed, so "abc\n" becomes "abc\r\n". Formats that already end in
  // "\r\n" fail the test and stay as they are.
  if (bareLineFeed) out.insert(out.size() - 1, 1, '\r');
}

// Cuts a message at its first line feed, so that its text cannot split one record over two lines.
// "OK\nmore" gives "OK"; a text without a line feed comes back whole.
std::string UpToNewline(std::string text) {
  const size_t at = text.find('\n');
  if (at != std::string::npos) text.resize(at);
  return text;
}

// In a lending-scheme file a sell is 'L'.
char SideLetter(char side, bool lendingFile) { return lendingFile && (side == 'L' || side == 'S') ? 'L' : side; }

// The lending scheme's lend ('S', 'T') and borrow ('M', 'V') sides as buy
// and sell; any other letter as it is.
char MuntoSideLetter(char side) {
  // The MUNTO lines use this mapping in place of SideLetter, and the two disagree: 'S' becomes 'B'
  // here, while SideLetter turns it into 'L' for a lending file. They must not be swapped.
  switch (side) {
    case 'S': case 'T': return 'B';
    case 'M': case 'V': return 'S';
    default: return side;
  }
}

// The result takes the sign of `v`, as C++ division truncates toward zero: -1234 by 1000 gives
// -234. `by` must not be zero; the callers in this file pass constants.
int64_t Remainder(int64_t v, int64_t by) { return v % by; }

// The full number where the layout has it, else the derived one.
bool FullOrderNumber(const ConvertLayout& l, char orderType) { return !l.oldFile && !l.lendingFile && orderType != 'O'; }

// Joins two numbers with a slash into one text, so the pair fills a single '|' column: 12 and 2009
// give "12/2009".
std::string SettlementText(int64_t type, int64_t number) {
  return FormatRow("%d/%ld", {type, number});
}

// Zero stands for no rate and is shown as "-". Other values, negative ones included, are written
// as plain integers without scaling.
std::string RateOrDash(int32_t rate) { return rate == 0 ? std::string("-") : std::to_string(rate); }

// The short layout derives its order number for every record, without asking FullOrderNumber. The
// trader id comes from the file header, not from the record, so one file uses the same id
// throughout.
void TradeLine132(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<TradeFileRecordN>(bytes);
  const int64_t order = DerivedTradeOrderNumber(r.orderNumber, l.header.traderId);
  Line(out, "%ld|%s|%ld|%ld|%ld|%ld|%ld|%s|%s|%s|%c|%c|%I64d|%s|%s|\r\n",
       {Num(r.scripCode), BoundedText(r.scripId), Num(r.tradeId), Num(r.rate), Num(r.quantity), Num(r.counterBrokerId),
        Num(r.counterTraderId), BoundedText(r.tradeTime), BoundedText(r.tradeDate), BoundedText(r.clientId),
        Letter(SideLetter(r.side, l.lendingFile)), Letter(r.orderType), order, BoundedText(r.instId),
        BoundedText(r.text98)});
}

// Works like TradeLine132 for the longer record, but can show the stored order number and adds the
// order time as the last column. The scrip group and settlement columns appear only when the
// layout asks for them.
void TradeLine144(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<protocol::TradeFile>(bytes);
  const int64_t orderId = r.orderId;
  // The stored number is kept unless the file is old, is a lending file, or the record's kind is
  // 'O'. In those cases 5000000123 with header trader 45 is shown as 123045.
  const int64_t order = FullOrderNumber(l, r.kind) ? orderId : DerivedTradeOrderNumber(orderId, l.header.traderId);
  const std::string stamp = BoundedText(r.orderTime);
  const std::string scripText118 = BoundedText(r.isin);
  // The first fourteen columns are the same in both formats, so they are built once. Their
  // positions 0 to 13 must follow the conversions of the two format strings below.
  const RowValue first[] = {Num(r.scripCode), BoundedText(r.scripId), Num(static_cast<int32_t>(r.tradeNumber)),
                            Num(r.rate), Num(r.quantity), Num(r.confirmationWord), Num(r.secondWord),
                            BoundedText(r.tradeTime), BoundedText(r.tradeDate), BoundedText(r.clientId),
                            Letter(SideLetter(r.side, l.lendingFile)), Letter(r.kind), order, BoundedText(r.clientTypeName)};
  // With the group, two columns are put in between the `isin` text and the order time. Each format
  // and its value list must change together, since values are matched to conversions by position.
  if (l.scripGroup)
    Line(out, "%ld|%s|%ld|%ld|%ld|%ld|%ld|%s|%s|%s|%c|%c|%I64d|%s|%s|%s|%s|%s|\r\n",
         {first[0], first[1], first[2], first[3], first[4], first[5], first[6], first[7], first[8], first[9], first[10],
          first[11], first[12], first[13], scripText118, BoundedText(r.group),
          SettlementText(r.settlementNumber, r.financialYear), OrderTimeText(stamp)});
  else
    Line(out, "%ld|%s|%ld|%ld|%ld|%ld|%ld|%s|%s|%s|%c|%c|%I64d|%s|%s|%s|\r\n",
         {first[0], first[1], first[2], first[3], first[4], first[5], first[6], first[7], first[8], first[9], first[10],
          first[11], first[12], first[13], scripText118, OrderTimeText(stamp)});
}

// Unlike the trade lines, this one takes the trader id from the record itself, both for its own
// column and for the derived order number. The order number also comes before the two letters, and
// the order type before the side.
void BrokerQueryLine132(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<BrokerQueryRecordN>(bytes);
  const int32_t trader = r.traderId;
  Line(out, "%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%I64d|%c|%c|%ld|%s|%s|\r\n",
       {Num(r.entryWord0), Num(trader), Num(r.scripCode), BoundedText(r.scripId), Num(r.rate), Num(r.quantity),
        Num(I32At(bytes, 32)), Num(I32At(bytes, 36)), BoundedText(r.tradeTime), BoundedText(r.tradeDate),
        BoundedText(r.clientId), DerivedTradeOrderNumber(r.orderNumber, trader), Letter(r.orderType),
        Letter(SideLetter(r.side, l.lendingFile)), Num(r.tradeId), BoundedText(r.instId), BoundedText(r.text97)});
}

// The longer broker query record follows the column order of BrokerQueryLine132, with the order
// time added at the end. As in TradeLine144, FullOrderNumber chooses between the stored and the
// derived number, but here the derivation uses the record's own trader id.
void BrokerQueryLine160(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<protocol::BrokerQueryFileRecord>(bytes);
  const int32_t trader = static_cast<int32_t>(r.secondWord);
  const int64_t orderNumber = r.orderNumber;
  const int64_t order = FullOrderNumber(l, r.kind) ? orderNumber : DerivedTradeOrderNumber(orderNumber, trader);
  const std::string time = OrderTimeText(BoundedText(r.orderTime));
  // The two words at +32, one 64-bit field, written as its low and high halves.
  const uint64_t entryWord32 = static_cast<uint32_t>(r.confirmationWord) |
                               (uint64_t{static_cast<uint32_t>(r.secondConfirmationWord)} << 32);
  // The halves go back through int32_t, so they print as signed numbers: low word 7 and high word
  // 3 give "7|3", and a half of 0xFFFFFFFF prints as -1. The unsigned casts above keep a negative
  // low word from filling the high half with ones.
  const RowValue first[] = {Num(static_cast<int32_t>(r.firstWord)), Num(trader), Num(r.scripCode),
                            BoundedText(r.scripId), Num(r.rate), Num(r.quantity),
                            Num(static_cast<int32_t>(entryWord32 & 0xFFFFFFFFu)),
                            Num(static_cast<int32_t>(entryWord32 >> 32)), BoundedText(r.time), BoundedText(r.date),
                            BoundedText(r.clientId), order, Letter(r.kind), Letter(SideLetter(r.side, l.lendingFile)),
                            Num(static_cast<int32_t>(r.tradeNumber)), BoundedText(r.clientTypeName), BoundedText(r.isin)};
  // Positions 0 to 16 are common to both formats. The group and settlement again go before the
  // time, which stays the last column in either case.
  if (l.scripGroup)
    Line(out, "%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%I64d|%c|%c|%ld|%s|%s|%s|%s|%s|\r\n",
         {first[0], first[1], first[2], first[3], first[4], first[5], first[6], first[7], first[8], first[9], first[10],
          first[11], first[12], first[13], first[14], first[15], first[16], BoundedText(r.group),
          SettlementText(r.settlementNumber, r.financialYear), time});
  else
    Line(out, "%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%I64d|%c|%c|%ld|%s|%s|%s|\r\n",
         {first[0], first[1], first[2], first[3], first[4], first[5], first[6], first[7], first[8], first[9], first[10],
          first[11], first[12], first[13], first[14], first[15], first[16], time});
}

// Rates are divided by 100 in whole numbers, so the remainder is dropped: 12345 is written as 123.
// The order number is printed as stored, and no layout is needed because nothing in this line
// depends on the file's flags.
void MuntoTradeLine(std::string& out, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<TradeFileRecordB>(bytes);
  Line(out, "%ld|%s|%ld|%ld|%ld|%ld|%ld|%s|%s|%s|%c|%c|%ld|\r\n",
       {Num(r.scripCode), BoundedText(r.scripId), Num(r.tradeId), Num(r.rate / 100), Num(r.quantity),
        Num(r.counterBrokerId), Num(r.counterTraderId), BoundedText(r.tradeTime), BoundedText(r.tradeDate),
        BoundedText(r.clientId), Letter(MuntoSideLetter(r.side)), Letter(r.orderType), Num(r.orderNumber)});
}

// Uses the same rate division and side mapping as MuntoTradeLine. This line has neither an order
// number nor an order type; the side is followed directly by the trade id.
void MuntoBrokerQueryLine(std::string& out, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<BrokerQueryRecordB>(bytes);
  Line(out, "%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%c|%ld|\r\n",
       {Num(r.entryWord0), Num(r.traderId), Num(r.scripCode), BoundedText(r.scripId), Num(r.rate / 100),
        Num(r.quantity), Num(r.counterBrokerId), Num(r.counterTraderId), BoundedText(r.tradeTime),
        BoundedText(r.tradeDate), BoundedText(r.clientId), Letter(MuntoSideLetter(r.side)), Num(r.tradeId)});
}

// The values every admin trade layout's two formats begin with.
struct AdminLineStart {
  // The two formats pick from these in different orders. The normal one leaves out the member id
  // and trade id and shows the trader id after the scrip id; the broker query one uses all eleven.
  RowValue memberId, traderId, scripCode, scripId, tradeId, rate, quantity, counterBroker, counterTrader, time, date;
};
// The braces fill AdminLineStart by position, so this order must match its field order. Every
// field is a RowValue, so a swapped pair would still compile and would put values in the wrong
// columns. The time and date are limited to 8 and 10 characters.
AdminLineStart AdminStart(const AdminTradeRecordStart& s) {
  return {Num(s.memberId),       Num(s.traderId),        Num(s.scripCode),          BoundedText(s.scripId),
          Num(s.tradeId),        Num(s.rate),            Num(s.quantity),           Num(s.counterBrokerId),
          Num(s.counterTraderId), BoundedText(s.tradeTime, 8), BoundedText(s.tradeDate, 10)};
}

// This layout derives the order number for every record, and takes the trader part from the order
// number itself rather than from a trader id field.
void AdminTradeOldLine(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<AdminTradeFileRecordOld>(bytes);
  const AdminLineStart s = AdminStart(r.start);
  const int64_t order = DerivedAdminOrderNumber(r.orderNumber);
  const RowValue side = Letter(SideLetter(r.side, l.lendingFile));
  // Only the normal format ends with `value120`. The broker query format ends with the scrip text,
  // and shows the member id and trade id instead.
  if (l.adminFormat == AdminTradeFormat::kNormal)
    Line(out, "%ld|%s|%ld|%ld|%ld|%ld|%ld|%8s|%10s|%s|%c|%c|%I64d|%s|%s|%ld|\r\n",
         {s.scripCode, s.scripId, s.traderId, s.rate, s.quantity, s.counterBroker, s.counterTrader, s.time, s.date,
          BoundedText(r.clientId), side, Letter(r.orderType), order, BoundedText(r.instId), BoundedText(r.scripText),
          Num(r.value120)});
  else
    Line(out, "%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%I64d|%c|%c|%ld|%s|%s|\r\n",
         {s.memberId, s.traderId, s.scripCode, s.scripId, s.rate, s.quantity, s.counterBroker, s.counterTrader, s.time,
          s.date, BoundedText(r.clientId), order, Letter(r.orderType), side, s.tradeId, BoundedText(r.instId),
          BoundedText(r.scripText)});
}

// One record type serves two record sizes, and two formats are chosen for each, which makes four
// line shapes. The size decides whether the last column exists; `adminFormat` decides the order of
// the others.
void AdminTradeLine(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<AdminTradeFileRecord>(bytes);  // a 168-byte record leaves the last field zero
  const AdminLineStart s = AdminStart(r.start);
  const int64_t orderNumber = r.orderNumber;
  const int64_t order = FullOrderNumber(l, r.orderType) ? orderNumber : DerivedAdminOrderNumber(orderNumber);
  const RowValue side = Letter(SideLetter(r.side, l.lendingFile));
  const std::string group = BoundedText(r.scripGroup);
  const std::string settlement = FormatRow("%ld/%ld", {Num(r.settlementType), Num(r.settlementNumber)});
  const std::string time = OrderTimeText(BoundedText(r.orderTimeStamp));
  // The last value belongs to the row only when the file's records have the full size. For the
  // shorter record the copied field is just zero fill, so the shorter format string has no column
  // for it.
  const bool wide = l.recordSize == kAdminTradeRecordSize;
  const int64_t rowValue = r.adminRowValue;
  if (l.adminFormat == AdminTradeFormat::kNormal) {
    // A list declared like this keeps its array alive until the end of the block, so both calls
    // below may use it. It must not be returned or stored, because it does not own its values.
    const std::initializer_list<RowValue> values = {
        s.scripCode, s.scripId, s.traderId, s.rate, s.quantity, s.counterBroker, s.counterTrader, s.time, s.date,
        BoundedText(r.clientId), side, Letter(r.orderType), order, BoundedText(r.instId), BoundedText(r.scripText),
        group, settlement, time, rowValue};
    if (wide) Line(out, "%ld|%s|%ld|%ld|%ld|%ld|%ld|%8s|%10s|%s|%c|%c|%I64d|%s|%s|%s|%s|%s|%I64d|\r\n", values);
    else Line(out, "%ld|%s|%ld|%ld|%ld|%ld|%ld|%8s|%10s|%s|%c|%c|%I64d|%s|%s|%s|%s|%s|\r\n", values);
  } else {
    // The order number here comes before the type and side letters, and the type before the side,
    // as in the broker query files. `rowValue` stays last, so that the shorter format can stop one
    // column earlier.
    const std::initializer_list<RowValue> values = {
        s.memberId, s.traderId, s.scripCode, s.scripId, s.rate, s.quantity, s.counterBroker, s.counterTrader, s.time,
        s.date, BoundedText(r.clientId), order, Letter(r.orderType), side, s.tradeId, BoundedText(r.instId),
        BoundedText(r.scripText), group, settlement, time, rowValue};
    if (wide) Line(out, "%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%I64d|%c|%c|%ld|%s|%s|%s|%s|%s|%I64d|\r\n", values);
    else Line(out, "%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%I64d|%c|%c|%ld|%s|%s|%s|%s|%s|\r\n", values);
  }
}

// Event codes 9 to 14, both ends included, show "-" whatever the rate holds. Code 12 gives "-",
// while code 8 with 2500 gives "2500". A zero rate outside that range is written as "0", unlike in
// RateOrDash.
std::string LimitRateText(int16_t eventCode, int32_t limitRate) {
  return eventCode >= 9 && eventCode <= 14 ? std::string("-") : std::to_string(limitRate);
}

void OrderLogLine(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  OrderEvent e = DecodeOrderLogRecord(bytes, l.recordSize);
  // Records of the current size carry a kind, and those of another kind add no line. RunConvert
  // counts with the same test, so the count it shows agrees with the lines written. Records of the
  // old size are not filtered.
  if (l.recordSize == kOrderLogRecordSize && e.recordKind != l.orderRecordKind) return;
  const protocol::ExportFileHeader& h = l.header;
  const RowValue side = Letter(SideLetter(e.side, l.lendingFile));
  // The time of day comes from the record, but the date below comes from the file header, so every
  // line of a file carries the same date. Century and year are printed side by side: 20 and 9
  // become "2009".
  const RowValue hour = int64_t{e.hour}, minute = int64_t{e.minute}, second = int64_t{e.second};
  const RowValue day = int64_t{h.day}, month = int64_t{h.month}, century = int64_t{h.century}, year = int64_t{h.year};
  const std::string message = UpToNewline(e.message);
  switch (l.orderRecordKind) {
    case 'Y':
      // A client rectification shows the old and the new client id with one client category. The
      // limit rate is written as a number even where LimitRateText would give a dash.
      Line(out, "%c|%ld|%s|%ld|%s|%02d:%02d:%02d|%02d/%02d/%02d%02d|%I64d|%c|%8ld|%s|%s|%s|%c|%s|\n",
           {side, Num(e.scripCode), e.scripId, Num(e.quantity), std::to_string(e.limitRate), hour, minute, second, day,
            month, century, year, e.orderNumber, Letter(e.orderType), Num(e.tradeId), ClientCategoryName(e.clientType),
            e.clientId, e.newClientId, Letter(OrderActionLetter(e.eventCode, OrderReport::kClientRectification)),
            message});
      return;
    case 'I':
      // An institution rectification is the reverse of the client one: two client categories, old
      // then new, and a single client id.
      Line(out, "%c|%ld|%s|%ld|%s|%02d:%02d:%02d|%02d/%02d/%02d%02d|%I64d|%c|%8ld|%s|%s|%s|%c|%s|\n",
           {side, Num(e.scripCode), e.scripId, Num(e.quantity), std::to_string(e.limitRate), hour, minute, second, day,
            month, century, year, e.orderNumber, Letter(e.orderType), Num(e.tradeId), ClientCategoryName(e.clientType),
            ClientCategoryName(e.newClientType), e.clientId,
            Letter(OrderActionLetter(e.eventCode, OrderReport::kInstRectification)), message});
      return;
    default:
      // Any letter other than 'Y' and 'I' gets the order event line. It adds the revealed
      // quantity, trigger and stop loss rates and the retention, and leaves out the trade id.
      Line(out, "%c|%ld|%s|%ld|%ld|%s|%s|%s|%02d:%02d:%02d|%02d/%02d/%02d%02d|%I64d|%c|%s|%s|%s|%c|%s|\n",
           {side, Num(e.scripCode), e.scripId, Num(e.quantity), Num(e.revealedQty), LimitRateText(e.eventCode, e.limitRate),
            RateOrDash(e.triggerRate), RateOrDash(e.stopLossLimitRate), hour, minute, second, day, month, century, year,
            e.orderNumber, Letter(e.orderType), e.clientId, ClientCategoryName(e.clientType), RetentionText(e.retention),
            Letter(OrderActionLetter(e.eventCode, OrderReport::kOrders)), message});
  }
}

// One quote gives one line with the bid columns first and then the matching offer columns. As in
// the order log, the time is the record's and the date is the header's.
void QuoteLogLine(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const Quote q = DecodeQuote(bytes);
  const protocol::ExportFileHeader& h = l.header;
  Line(out, "%ld|%s|%ld|%ld|%s|%s|%s|%ld|%ld|%s|%s|%s|%02d:%02d:%02d|%02d/%02d/%02d%02d|%I64d|%c|%s|\n",
       {Num(q.scripCode), q.scripId, Num(q.bidQuantity), Num(q.bidRevealedQty), RateOrDash(q.bidRate), q.bidClientId,
        ClientCategoryName(q.bidClientType), Num(q.offerQuantity), Num(q.offerRevealedQty), RateOrDash(q.offerRate),
        q.offerClientId, ClientCategoryName(q.offerClientType), int64_t{q.hour}, int64_t{q.minute}, int64_t{q.second},
        int64_t{h.day}, int64_t{h.month}, int64_t{h.century}, int64_t{h.year}, q.quoteId,
        Letter(QuoteActionLetter(q.actionCode)), UpToNewline(q.replyMessage)});
}

// Here both time and date are texts in the record, so the header is not used. The layout serves
// only for the side letter.
void ConsolidatedOrderLine(std::string& out, const ConvertLayout& l, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<protocol::OrderLogFileRecord>(bytes);
  // Held once as a signed 16-bit value because two columns depend on it: whether the limit rate
  // shows a dash, and the action letter.
  const auto eventCode = static_cast<int16_t>(r.eventCode);
  Line(out, "%c|%ld|%s|%ld|%ld|%s|%s|%s|%s|%s|%I64d|%c|%s|%s|%s|%c|%40s|%ld|\n",
       {Letter(SideLetter(r.side, l.lendingFile)), Num(r.scripCode), BoundedText(r.scripId), Num(r.quantity),
        Num(r.revealedQuantity), LimitRateText(eventCode, r.limitRate), RateOrDash(r.triggerRate),
        RateOrDash(r.furtherRate), BoundedText(r.time), BoundedText(r.date), Num(r.orderNumber), Letter(r.kind),
        BoundedText(r.clientId), ClientCategoryName(static_cast<int16_t>(r.clientType)),
        RetentionText(static_cast<int16_t>(r.retention)),
        Letter(OrderActionLetter(eventCode, OrderReport::kConsolidated)), UpToNewline(BoundedText(r.hostMessage)),
        Num(static_cast<int32_t>(r.secondWord))});
}

// The side is written as stored, since no layout and so no lending flag reaches this line. The
// time is built as its own text first, to fill one column: 9, 5 and 7 give "09:05:07".
void AdminDeletionLine(std::string& out, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<AdminDeletionLogEntry>(bytes);
  Line(out, "%d|%c|%c|%ld|%s|%ld|%ld|%ld|%ld|%I64d|%s|%s|%s|%I64d|%s|%s|\r\n",
       {Num(r.rowValue110), Letter(r.side), Letter(r.orderType), Num(r.scripCode), BoundedText(r.scripId),
        Num(r.orderValues[0]), Num(r.orderValues[1]), Num(r.orderValues[2]), Num(r.orderValues[3]),
        Num(r.orderNumber), RetentionText(r.retention), ClientCategoryName(r.clientType), BoundedText(r.clientId),
        Num(r.rowValue134), FormatRow("%02d:%02d:%02d", {int64_t{r.hour}, int64_t{r.minute}, int64_t{r.second}}),
        BoundedText(r.text)});
}

// The time column has four parts, the last being a text from the record: 9, 5, 7 and "123" give
// "09:05:07:123". Old values come before new ones, first for the categories and then for the
// client ids.
void TradeRectificationLine(std::string& out, std::span<const uint8_t> bytes) {
  const auto r = CopyRecordValue<TradeRectRecord>(bytes);
  const std::string timeSuffix = BoundedText(r.shortText);
  Line(out, "%ld|%c|%ld|%ld|%ld|%I64d|%ld|%s|%s|%s|%s|%02d:%02d:%02d:%s|%s|\n",
       {Num(r.traderId), Letter(r.side), Num(r.quantity), Num(r.scripCode), Num(r.rate), Num(r.orderNumber),
        Num(r.tradeNumber), ClientCategoryName(static_cast<int16_t>(r.oldClientType)),
        ClientCategoryName(static_cast<int16_t>(r.newClientType)), BoundedText(r.oldClientId),
        BoundedText(r.newClientId), int64_t{r.replyHour}, int64_t{r.replyMinute}, int64_t{r.replySecond},
        timeSuffix, BoundedText(r.hostMessage)});
}

}  // namespace

// Keeps the last nine digits of the order number, moves them up three places and adds the trader
// id: 5000000123 with trader 45 gives 123 * 1000 + 45 = 123045. The trader id is added, so it
// fills exactly the last three digits only while it lies between 0 and 999.
int64_t DerivedTradeOrderNumber(int64_t orderNumber, int32_t traderId) {
  return WrapAdd(WrapMul(Remainder(orderNumber, 1000000000), 1000), traderId);
}

// Takes the last nine digits as above, but fills the low three places from the order number's own
// digits above the eleventh: 45612000000789 gives 789 * 1000 + 456 = 789456. The two digits
// between those groups, here 12, are dropped.
int64_t DerivedAdminOrderNumber(int64_t orderNumber) {
  return WrapAdd(WrapMul(Remainder(orderNumber, 1000000000), 1000), Remainder(orderNumber / 100000000000LL, 1000));
}

// `record` must be one whole record of the type that `format` names, as the line functions copy it
// straight into that type. Lines are added to the end of `out`, so the caller can collect many
// before writing.
void AppendConvertLine(std::string& out, const ConvertLayout& layout, std::span<const uint8_t> record) {
  switch (layout.format) {
    case ConvertFormat::kTrade132: return TradeLine132(out, layout, record);
    case ConvertFormat::kTrade144: return TradeLine144(out, layout, record);
    case ConvertFormat::kBrokerQuery132: return BrokerQueryLine132(out, layout, record);
    case ConvertFormat::kBrokerQuery160: return BrokerQueryLine160(out, layout, record);
    case ConvertFormat::kMuntoTrade: return MuntoTradeLine(out, record);
    case ConvertFormat::kMuntoBrokerQuery: return MuntoBrokerQueryLine(out, record);
    case ConvertFormat::kAdminTradeOld: return AdminTradeOldLine(out, layout, record);
    case ConvertFormat::kAdminTrade: return AdminTradeLine(out, layout, record);
    case ConvertFormat::kOrderLog: return OrderLogLine(out, layout, record);
    case ConvertFormat::kQuoteLog: return QuoteLogLine(out, layout, record);
    case ConvertFormat::kConsolidatedOrders: return ConsolidatedOrderLine(out, layout, record);
    case ConvertFormat::kAdminDeletionLog: return AdminDeletionLine(out, record);
    case ConvertFormat::kTradeRectification: return TradeRectificationLine(out, record);
    // A layout left at its default adds nothing. RunConvert refuses such a layout before it reads
    // any record.
    case ConvertFormat::kNone: return;
  }
}

}  // namespace dorvik
