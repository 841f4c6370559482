// The MUNTO trades and broker query files: the header check, the sorts, the
// two-sided lists, the net positions by lending period and scrip, and the
// conversion lines.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/lending_sides.h"
#include "dorvik/reports/munto_report.h"
#include "dorvik/reports/munto_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

// A letter of a text line: a NUL (an all-zero record) is written as a blank.

char FmLetter(char side) {
  // The letter does not follow the lend and borrow split: 'S' and 'T' both count as lending in
  // NetPositionGroups, yet they print as F and M. A side outside these four prints as a blank.
  if (side == 'S' || side == 'V') return 'F';
  if (side == 'T' || side == 'M') return 'M';
  return ' ';
}

// A three-way order built from < alone, giving -1, 0 or 1. Two values of which neither is less
// count as equal, which lets the caller move on to its second key.
template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
int OrderText(const std::string& a, const std::string& b) {
  // string::compare promises only the sign of its result, so it is brought to -1, 0 or 1 to match
  // Order.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A rule of '|' and runs of underscores, each followed by '|'.
// The net position sums of one group.
struct GroupSums {
  // Everything starts at zero, so NetPositionGroups can clear a finished group by assigning a
  // fresh GroupSums.
  int64_t lendQty = 0, borrowQty = 0;
  double lendValue = 0, borrowValue = 0;
};

// Net value per net unit, cut (not rounded) to four decimals and given without its sign. A net 60
// units worth 65 gives 65 * 10000 / 60 = 10833.33, cut to 10833, so 1.0833. A net quantity of zero
// gives 0 instead of a division by zero, whatever the net value is.
double BreakEven(int64_t netQty, double netValue) {
  if (netQty == 0) return 0;
  const double v = std::trunc(netValue * 10000.0 / static_cast<double>(netQty));
  // truncated to 32 bits, beyond it saturated
  const double capped = std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                                   double(std::numeric_limits<int32_t>::max()));
  // The sign goes only after the cap, so the largest result is 214748.3647 for a positive quotient
  // and 214748.3648 for a negative one.
  return std::fabs(capped) / 10000.0;
}

std::vector<RowValue> GroupValues(const std::string& scripId, int8_t days, const GroupSums& g) {
  const int64_t netQty = g.lendQty - g.borrowQty;
  const double netValue = g.lendValue - g.borrowValue;
  // A group with only one side has a zero quantity on the other, so that average is set to 0
  // rather than divided.
  const double avLend = g.lendQty ? g.lendValue / static_cast<double>(g.lendQty) : 0.0;
  const double avBorrow = g.borrowQty ? g.borrowValue / static_cast<double>(g.borrowQty) : 0.0;
  return {kBar, Text(scripId), kBar, Num(days), kBar, Num(g.lendQty), kBar, avLend, kBar, Num(g.borrowQty),
          kBar, avBorrow, kBar, Num(netQty), kBar, netValue, kBar, BreakEven(netQty, netValue), kBar};
}

// Groups of consecutive entries with equal lending days and scrip id; one
// line each through `line`; the lend and borrow totals.
template <class Entry, class Line>
void NetPositionGroups(const std::vector<Entry>& entries, Line line, double* totalLend, double* totalBorrow) {
  GroupSums g;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    // Rates are held as whole ten-thousandths: a rate of 12500 on a quantity of 100 is 1.25 * 100
    // = 125.
    const double value = (e.rate / 10000.0) * e.quantity;
    if (e.side == 'T' || e.side == 'S') {
      g.lendQty += e.quantity;
      g.lendValue += value;
    } else {
      // Every side other than 'T' and 'S' lands here, so a new lending side must be added to the
      // test above or it would be summed as borrowing.
      g.borrowQty += e.quantity;
      g.borrowValue += value;
    }
    // Only the next entry is looked at, so entries must arrive ordered by days and then scrip id,
    // as MuntoSort::kDays leaves them. In another order one scrip could come out as several
    // groups. The end test stands first so that entries[i + 1] is not read past the last entry.
    const bool last = i + 1 == entries.size() || entries[i + 1].lendingDays != e.lendingDays ||
                      entries[i + 1].scripId != e.scripId;
    if (!last) continue;
    line(GroupValues(e.scripId, e.lendingDays, g));
    *totalLend += g.lendValue;
    *totalBorrow += g.borrowValue;
    // Without this the next group would start from the sums of the one just written.
    g = GroupSums{};
  }
}

// --- The trades list ---

void TradesPageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, bool lendingFile, int page) {
  // CheckMuntoHeader lets only file types 'C' and 'B' through, so the (W) title below stands for
  // 'B'.
  out.Row("%79s%39s%2d\n", {Text(std::string(OrganisationName(lendingFile))), Text("Page:"), Num(page)});
  out.Row("%79s%10s\n", {Text(h.fileType == 'C' ? "REPORT OF MUNTO (R) TRADES EXECUTED ON:"
                                                : "REPORT OF MUNTO (W) TRADES EXECUTED ON:"),
                         Text(HeaderDateText(h))});
  out.Row("%10s%7ld\n", {Text("Broker Id. :"), Num(h.memberId)});
  out.Row("%10s%7ld\n", {Text("Trader Id. :"), Num(h.traderId)});
  out.Row("%131s\n", {U(131)});
  out.Row("%1c%16s%9c%10s%2c%10s%1c%11s%1c%6s%1c%4s%1c%18s%9c%5s%1c%3s%1c%8s%1c%12s%1c\n",
          {kBar, Text("Lend To"), kBar, Text("ClientId"), kBar, Text("TrnId"), kBar, Text("ScripId"), kBar,
           Text("ScrpCd"), kBar, Text("Days"), kBar, Text("Borrowed From"), kBar, Text("TrdId"), kBar, Text("F/M"),
           kBar, Text("Time"), kBar, Text("Sett/Fyear"), kBar});
  // The underscores span the three columns under each party: 7 + 7 + 8 and two bars make 24 on the
  // lending side, and a rate two wider makes 26 on the borrowing side.
  out.Row("%1c%24s%1c%11s%1c%10s%1c%11s%1c%6s%1c%4s%1c%26s%1c%6c%4c%9c%13c\n",
          {kBar, U(24), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar,
           U(26), kBar, kBar, kBar, kBar, kBar});
  // A bar given a width above one is padded on its left, which closes a column wider than its
  // heading: "Qty" in 4 and a bar in 4 fill the 7-wide quantity column and its bar. Changing a
  // column means changing heading, rule and TradesLine together.
  out.Row("%1c%7s%1c%4s%4c%6s%3c%10s%2c%10s%1c%11s%1c%6s%1c%4s%1c",
          {kBar, Text("Br/TrId"), kBar, Text("Qty"), kBar, Text("Rate"), kBar, kBlank, kBar, kBlank, kBar, kBlank,
           kBar, kBlank, kBar, kBlank, kBar});
  out.Row("%7s%1c%4s%4c%8s%3c%6c%4c%9c%13c\n",
          {Text("Br/TrId"), kBar, Text("Qty"), kBar, Text("Rate"), kBar, kBar, kBar, kBar, kBar});
  // The rule comes in two pieces that form one line, the first without a line end. Its widths are
  // the field widths of TradesLine, for example 4 + 1 + 2 = 7 for broker, slash and trader.
  out.Raw(RuleLine({7, 7, 8, 11, 10, 11, 6, 4}, false));
  out.Raw(RuleBar(7) + RuleBar(7) + RuleBar(10) + RuleBar(5) + RuleBar(3) + RuleBar(8) + Rule(12) + "|\n");
}

// The rule that closes a page (its last field 13 wide) and the list (12).
std::string TradesClosingRule(int lastWidth) {
  return RuleLine({7, 7, 8, 11, 10, 11, 6, 4}, false) + RuleBar(7) + RuleBar(7) + RuleBar(10) + RuleBar(5) + RuleBar(3) +
         RuleBar(8) + Rule(lastWidth) + "|\n";
}

// One trade makes one line, with the counterparty, quantity and rate in the left block for a lend
// and in the right block for a borrow; the other block stays blank. A side that is neither writes
// nothing, although the caller still counts it as a line.
void TradesLine(ReportWriter& out, const Trade& t) {
  const int64_t trnId = MuntoTransactionNumber(t);
  if (IsLend(t.side)) {
    out.Row("%1c%4ld%1c%2ld%1c%7ld%1c%8.4f%1c%11s%1c%9ld%1c%1c%11s%1c%6ld%1c%4ld%1c%7s%1c%7s%1c%10s%1c%5ld%1c%3c%1c%8s"
            "%1c%12s%1c\n",
            {kBar, Num(t.counterBrokerId), kSlash, Num(t.counterTraderId), kBar, Num(t.quantity), kBar,
             t.rate / 10000.0, kBar, Text(t.clientId), kBar, Num(trnId), Letter(t.orderType), kBar, Text(t.scripId),
             kBar, Num(t.scripCode), kBar, Num(t.lendingDays), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar,
             Num(t.tradeId), kBar, Letter(FmLetter(t.side)), kBar, Text(t.tradeTime), kBar, Text(t.settlementFyear),
             kBar});
  } else if (IsBorrow(t.side)) {
    // The borrow line is written in two calls, so this first format must not end the line. The
    // transaction number takes 9 places and the order type 1, which together fill the 10-wide
    // TrnId column.
    out.Row("%1c%7s%1c%7s%1c%8s%1c%11s%1c%9ld%1c%1c",
            {kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, Text(t.clientId), kBar, Num(trnId), Letter(t.orderType),
             kBar});
    out.Row("%11s%1c%6ld%1c%4ld%1c%4ld%1c%2ld%1c%7ld%1c%10.4f%1c%5ld%1c%3c%1c%8s%1c%12s%1c\n",
            {Text(t.scripId), kBar, Num(t.scripCode), kBar, Num(t.lendingDays), kBar, Num(t.counterBrokerId), kSlash,
             Num(t.counterTraderId), kBar, Num(t.quantity), kBar, t.rate / 10000.0, kBar, Num(t.tradeId), kBar,
             Letter(FmLetter(t.side)), kBar, Text(t.tradeTime), kBar, Text(t.settlementFyear), kBar});
  }
}

// --- The broker query list ---

void QueryPageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, bool lendingFile, int page) {
  // Unlike TradesPageHeader this one does not draw the closing rule; PrintMuntoQueryList writes
  // QueryRule after it.
  const std::string date = HeaderDateText(h);
  out.Row("%73s%48s%2d\n", {Text(std::string(OrganisationName(lendingFile))), Text("Page:"), Num(page)});
  out.Row("%10s%6d%94s%12s\n", {Text("BROKER ID :"), Num(h.memberId), Text("Date :"), Text(date)});
  out.Row("%82s%15s\n", {Text(h.fileType == 'C' ? "LIST OF MUNTO (R) BROKER QUERY EXECUTED ON : "
                                                : "LIST OF MUNTO (W) BROKER QUERY EXECUTED ON : "),
                         Text(date)});
  out.Row("%123s\n", {Text(" " + Rule(126))});
  out.Row("%1c%2s%1c%15s%10c%8s%4c%5s%1c%7s%5c%5s%2c%19s%6c%5s%3c%3s%1c%4s%5c%14s%1c\n",
          {kBar, Text("Tr"), kBar, Text("Lend To"), kBar, Text("ClientId"), kBar, Text(" Day "), kBar,
           Text("ScripId"), kBar, Text("Scrip"), kBar, Text("Borrowed From"), kBar, Text("TrdId"), kBar, Text("F/M"),
           kBar, Text("Time"), kBar, Text("Sett/Fyear"), kBar});
  out.Row("%1c%2s%1c%24s%1c%12c%6c%12c%4s%3c%22s%1c%8c%4c%9c%15c\n",
          {kBar, Text("dr"), kBar, U(24), kBar, kBar, kBar, kBar, Text("Code"), kBar, U(24), kBar, kBar,
           kBar, kBar, kBar});
  out.Row("%1c%3c%5s%3c%3s%5c%4s%5c%12c%6c%12c%7c",
          {kBar, kBar, Text("Brk /"), kBar, Text("Qty"), kBar, Text("Rate"), kBar, kBar, kBar, kBar, kBar});
  out.Row("%5s%3c%3s%5c%4s%5c%8c%4c%9c%15c\n",
          {Text("Brk /"), kBar, Text("Qty"), kBar, Text("Rate"), kBar, kBar, kBar, kBar, kBar});
  out.Row("%1c%2s%1c%5s%3c%8c%9c%12c%6c%12c%7c%5s%3c%8c%9c%8c%4c%9c%15c\n",
          {kBar, kBlank, kBar, Text("TrdId"), kBar, kBar, kBar, kBar, kBar, kBar, kBar, Text("TrdId"), kBar, kBar,
           kBar, kBar, kBar, kBar, kBar});
}

// The fifteen widths follow the fields of QueryLine: 2 for the trader, then 5 + 1 + 1 = 7 for
// broker, slash and trader of the other party, and so on. The same rule opens and closes a page.
std::string QueryRule() { return RuleLine({2, 7, 7, 8, 11, 5, 11, 6, 7, 7, 8, 7, 3, 8, 14}); }

// Works like TradesLine, with both sides split over two calls that together make one line. The
// first call ends after the scrip code and leaves the line open.
void QueryLine(ReportWriter& out, const BrokerQueryEntry& e) {
  if (IsLend(e.side)) {
    out.Row("%1c%2ld%1c%5ld%1c%1ld%1c%7ld%1c%8.4f%1c%11s%1c%5ld%1c%11s%1c%6ld%1c",
            {kBar, Num(e.traderId), kBar, Num(e.counterBrokerId), kSlash, Num(e.counterTraderId), kBar,
             Num(e.quantity), kBar, e.rate / 10000.0, kBar, Text(e.clientId), kBar, Num(e.lendingDays), kBar,
             Text(e.scripId), kBar, Num(e.scripCode), kBar});
    out.Row("%7s%1c%7s%1c%8s%1c%7ld%1c%3c%1c%8s%1c%14s%1c\n",
            {kBlank, kBar, kBlank, kBar, kBlank, kBar, Num(e.tradeId), kBar, Letter(FmLetter(e.side)), kBar,
             Text(e.tradeTime), kBar, Text(e.settlementFyear), kBar});
  } else if (IsBorrow(e.side)) {
    out.Row("%1c%2ld%1c%7s%1c%7s%1c%8s%1c%11s%1c%5ld%1c%11s%1c%6ld%1c",
            {kBar, Num(e.traderId), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, Text(e.clientId), kBar,
             Num(e.lendingDays), kBar, Text(e.scripId), kBar, Num(e.scripCode), kBar});
    out.Row("%5ld%1c%1ld%1c%7ld%1c%8.4f%1c%7ld%1c%3c%1c%8s%1c%14s%1c\n",
            {Num(e.counterBrokerId), kSlash, Num(e.counterTraderId), kBar, Num(e.quantity), kBar, e.rate / 10000.0,
             kBar, Num(e.tradeId), kBar, Letter(FmLetter(e.side)), kBar, Text(e.tradeTime), kBar,
             Text(e.settlementFyear), kBar});
  }
}

}  // namespace

// For order type 'O' the printed number is the order number less 10,000,000, so 10000123 prints as
// 123. Only the printed list uses this; ConvertMuntoTrades writes the order number as stored.
int64_t MuntoTransactionNumber(const Trade& trade) {
  return trade.orderType == 'O' ? trade.orderNumber - 10000000 : trade.orderNumber;
}

namespace {

// The sort keys and their second keys, for both records (the trader only
// for the broker query's).
template <class Entry>
int CompareMuntoEntries(const Entry& a, const Entry& b, MuntoSort key) {
  // A tie on the chosen key falls to a second key, and a result of 0 after that leaves the pair in
  // the order it had, since the sorts below are stable.
  int c = 0;
  switch (key) {
    case MuntoSort::kTime:
      // Times are compared as text, so they follow the clock only when the hours have a fixed
      // number of digits.
      c = OrderText(a.tradeTime, b.tradeTime);
      return c ? c : OrderText(a.clientId, b.clientId);
    case MuntoSort::kScripCode:
      c = Order(a.scripCode, b.scripCode);
      return c ? c : OrderText(a.clientId, b.clientId);
    case MuntoSort::kScripId:
      c = OrderText(a.scripId, b.scripId);
      return c ? c : OrderText(a.clientId, b.clientId);
    case MuntoSort::kClientId:
      c = OrderText(a.clientId, b.clientId);
      return c ? c : OrderText(a.scripId, b.scripId);
    case MuntoSort::kTrader:
      // The test is made at compile time, so a record type without a traderId still compiles. For
      // such a type this key calls all records equal and the sort leaves their order alone.
      if constexpr (requires { a.traderId; }) {
        c = Order(a.traderId, b.traderId);
        return c ? c : OrderText(a.scripId, b.scripId);
      }
      return 0;
    // This is the order NetPositionGroups depends on, as both of its group fields are compared
    // here.
    case MuntoSort::kDays:
      c = Order(a.lendingDays, b.lendingDays);
      return c ? c : OrderText(a.scripId, b.scripId);
    case MuntoSort::kNone: return 0;
  }
  return 0;
}

}  // namespace

int CompareMuntoTrades(const Trade& a, const Trade& b, MuntoSort key) { return CompareMuntoEntries(a, b, key); }

int CompareMuntoQuery(const BrokerQueryEntry& a, const BrokerQueryEntry& b, MuntoSort key) {
  return CompareMuntoEntries(a, b, key);
}

void SortMuntoTrades(std::vector<Trade>& trades, MuntoSort key) {
  if (key == MuntoSort::kNone) return;
  // A stable sort keeps trades that tie on both keys in their earlier order, so the same input
  // gives the same list each time.
  std::stable_sort(trades.begin(), trades.end(),
                   [key](const Trade& a, const Trade& b) { return CompareMuntoTrades(a, b, key) < 0; });
}

void SortMuntoQuery(std::vector<BrokerQueryEntry>& entries, MuntoSort key) {
  if (key == MuntoSort::kNone) return;
  std::stable_sort(entries.begin(), entries.end(), [key](const BrokerQueryEntry& a, const BrokerQueryEntry& b) {
    return CompareMuntoQuery(a, b, key) < 0;
  });
}

// Decides whether the opened file suits the job and asks the user to confirm it. False means stop,
// with the reason already shown. A convert code in reportCode is replaced early on, so it may have
// changed even when the answer is false.
bool CheckMuntoHeader(MuntoJob& job, int* reportCode, ReportUi& ui) {
  using platform::IDNO;
  const protocol::ExportFileHeader& h = job.file.header;
  // A file shorter than the header is refused before its fields are tested, because they would not
  // all have come from the file.
  const bool whole = job.file.size >= sizeof(protocol::ExportFileHeader);
  if (!whole || (h.fileType != 'C' && h.fileType != 'B') || (h.fileKind != 'T' && h.fileKind != 'B')) {
    ui.Reply(kNotAMuntoFile);
    return false;
  }
  const bool trades = h.fileKind == 'T';
  // Converting accepts either kind, so the code is settled here from the file itself. Printing
  // names its kind beforehand, and a file of the other kind is refused.
  if (*reportCode == kMuntoConvertCode) *reportCode = trades ? kMuntoTradesCode : kMuntoQueryCode;
  else if (*reportCode == kMuntoTradesCode && !trades) {
    ui.Reply(kNotMuntoTrades);
    return false;
  } else if (*reportCode == kMuntoQueryCode && trades) {
    ui.Reply(kNotMuntoQuery);
    return false;
  }
  // Counted before the question is put, since the box shows the number of records. Both file kinds
  // use the same 142.
  if (CountRecords(job.file.size, 142, &job.recordCount) == CountResult::kSizeError) {
    ui.Reply(kMuntoCountError);
    return false;
  }
  // Most inner rows carry their own line end and the outer format adds another, which leaves blank
  // lines between them. Century 20, year 4, month 3 and day 7 show as 2004/03/07.
  const std::string text = FormatRow(
      "%s\n%s\n%s\n%s\n%s\n%s\n\n%s\n",
      {Text(trades ? kMuntoTradesFileType : kMuntoQueryFileType), FormatRow("MemberId : %ld\n", {Num(h.memberId)}),
       FormatRow("TraderId : %ld\n", {Num(h.traderId)}),
       FormatRow("Time      :   %02d : %02d : %02d\n", {Num(h.hour), Num(h.minute), Num(h.second)}),
       FormatRow("Date      :  %02d%02d/%02d/%02d\n", {Num(h.century), Num(h.year), Num(h.month), Num(h.day)}),
       FormatRow("Records in the File=%ld\n", {Num(static_cast<int64_t>(job.recordCount))}), Text("Is it Correct?")});
  // Only an answer of No stops the job. The closing message then depends on both the file kind and
  // whether this was a conversion or a printing.
  if (ui.Box(text, job.fileName + " Information", platform::MB_YESNO | platform::MB_ICONINFORMATION, true) == IDNO) {
    const char* quit = job.convert ? (trades ? kQuitTradesConversion : kQuitQueryConversion)
                                   : (trades ? kQuitTradesPrinting : kQuitQueryPrinting);
    ui.Box(quit, "DORVIK32", platform::MB_ICONEXCLAMATION, false);
    return false;
  }
  return true;
}

// The caller's page number is raised after each header, so on return it holds the next free page,
// ready for the net position. With 100 trades at 50 lines starting from page 1, pages 1 and 2 are
// written and page ends as 3.
void PrintMuntoTradesList(ReportWriter& out, const protocol::ExportFileHeader& header,
                          const std::vector<Trade>& trades, bool lendingFile, int linesPerPage, int* page) {
  TradesPageHeader(out, header, lendingFile, (*page)++);
  int lines = 0;
  for (const Trade& t : trades) {
    // Tested before a trade is written, so a list that exactly fills its last page gets no empty
    // page after it. The test is for equality, so linesPerPage must be at least 1.
    if (lines == linesPerPage) {
      out.Raw(TradesClosingRule(13));
      out.Raw("\f");
      TradesPageHeader(out, header, lendingFile, (*page)++);
      lines = 0;
    }
    TradesLine(out, t);
    ++lines;
  }
  // No form feed follows, because PrintMuntoTradesNetPosition begins with its own.
  out.Raw(TradesClosingRule(12));
}

// The trades must already be sorted by MuntoSort::kDays, since the groups are formed from
// neighbours and nothing is sorted here. There is no page break within the groups.
void PrintMuntoTradesNetPosition(ReportWriter& out, const protocol::ExportFileHeader& h,
                                 const std::vector<Trade>& trades, bool lendingFile, int page) {
  out.Raw("\f");
  out.Row("%79s%39s%2d\n", {Text(std::string(OrganisationName(lendingFile))), Text("Page:"), Num(page)});
  out.Row("%10s%7ld\n", {Text("Broker Id. :"), Num(h.memberId)});
  out.Row("%10s%7ld\n", {Text("Trader Id. :"), Num(h.traderId)});
  out.Row("%79s%10s\n", {Text(h.fileType == 'C' ? "NETPOSITION FOR MUNTO (R) TRADES EXECUTED ON:"
                                                : "NETPOSITION FOR MUNTO (W) TRADES EXECUTED ON:"),
                         Text(HeaderDateText(h))});
  out.Row("%132s\n", {U(131)});
  out.Row("%1c%10s%6c%3s%1c%12s%4c%12s%4c%12s%3c%12s%3c%12s%4c%12s%4c%12s%4c\n",
          {kBar, Text("ScripId"), kBar, Text("Day"), kBar, Text("TotLendQty"), kBar, Text("AvLendRate"), kBar,
           Text(" TotBorrowQty"), kBar, Text(" AvBorrowRate"), kBar, Text("NetQty"), kBar, Text("Net Value"), kBar,
           Text("B E Price"), kBar});
  // These widths are the field widths of the row format below and have to change with it.
  const std::string rule = RuleLine({15, 3, 15, 15, 15, 15, 15, 15, 15});
  out.Raw(rule);
  double lend = 0, borrow = 0;
  NetPositionGroups(
      trades,
      [&](const std::vector<RowValue>& v) {
        out.Row("%1c%15s%1c%3ld%1c%15ld%1c%15.4lf%1c%15ld%1c%15.4lf%1c%15ld%1c%15.4lf%1c%15.4lf%1c\n", v);
      },
      &lend, &borrow);
  out.Raw(rule);
  // The sum of the Net Value column: each group adds its lend value to one total and its borrow
  // value to the other. A negative figure means more was borrowed than lent by value.
  out.Row("%69s%15.4lf\n", {Text("Total Net Value ="), lend - borrow});
}

void PrintMuntoQueryList(ReportWriter& out, const protocol::ExportFileHeader& header,
                         const std::vector<BrokerQueryEntry>& entries, bool lendingFile, int linesPerPage,
                         int* page) {
  QueryPageHeader(out, header, lendingFile, (*page)++);
  out.Raw(QueryRule());
  // Counting starts at 1 and breaks above the limit, which allows the same number of lines as the
  // trades list: at 50, entry 51 finds lines at 51 and opens a new page.
  int lines = 1;
  for (const BrokerQueryEntry& e : entries) {
    if (lines > linesPerPage) {
      out.Raw(QueryRule());
      out.Raw("\f");
      QueryPageHeader(out, header, lendingFile, (*page)++);
      out.Raw(QueryRule());
      lines = 1;
    }
    QueryLine(out, e);
    ++lines;
  }
  out.Raw(QueryRule());
  // The list ends its own page here, so PrintMuntoQueryNetPosition starts without a form feed, the
  // reverse of the trades pair. Moving one feed without the other would give a blank page or run
  // two reports together.
  out.Raw("\f");
}

// Needs entries sorted by MuntoSort::kDays, as the trades version does. The columns are narrower
// here, 11 for the scrip id and 13 for quantities, so the two formats cannot be exchanged.
void PrintMuntoQueryNetPosition(ReportWriter& out, const protocol::ExportFileHeader& h,
                                const std::vector<BrokerQueryEntry>& entries, bool lendingFile, int page) {
  const std::string date = HeaderDateText(h);
  out.Row("%79s%41s%2d\n", {Text(std::string(OrganisationName(lendingFile))), Text("Page:"), Num(page)});
  out.Row("%10s%7ld%94s%10s\n", {Text("Broker Id. :"), Num(h.memberId), Text("Date :"), Text(date)});
  out.Row("%83s%15s\n", {Text(h.fileType == 'C' ? "NETPOSITION FOR MUNTO (R) TRADES EXECUTED ON:"
                                                : "NETPOSITION FOR MUNTO (W) TRADES EXECUTED ON:"),
                         Text(date)});
  out.Row("%122s\n", {U(121)});
  out.Row("%1c%7s%5c%3s%1c%11s%3c%12s%4c%12s%2c%12s%4c%12s%2c%12s%4c%12s%4c\n",
          {kBar, Text("ScripId"), kBar, Text("Day"), kBar, Text("TotLendQty"), kBar, Text("AvLendRate"), kBar,
           Text("TotBorrowQty"), kBar, Text("AvBorrowRate"), kBar, Text("NetQty"), kBar, Text("Net Value"), kBar,
           Text("B E Price"), kBar});
  const std::string rule = RuleLine({11, 3, 13, 15, 13, 15, 13, 15, 15});
  out.Raw(rule);
  double lend = 0, borrow = 0;
  NetPositionGroups(
      entries,
      [&](const std::vector<RowValue>& v) {
        out.Row("%1c%11s%1c%3ld%1c%13ld%1c%15.4lf%1c%13ld%1c%15.4lf%1c%13ld%1c%15.4lf%1c%15.4lf%1c\n", v);
      },
      &lend, &borrow);
  out.Raw(rule);
  out.Row("%61s%15.4lf\n", {Text("Total Net Value ="), lend - borrow});
  out.Raw("\f");
}

// One line for each trade, with a bar after every field, the last included. Rates stay in whole
// ten-thousandths, so 1.25 is written as 12500.
void ConvertMuntoTrades(ReportWriter& out, const std::vector<Trade>& trades) {
  for (const Trade& t : trades)
    out.Row("%ld|%s|%ld|%ld|%ld|%ld|%ld|%s|%s|%s|%c|%c|%ld|%ld|%s|\n",
            {Num(t.scripCode), Text(t.scripId), Num(t.tradeId), Num(t.rate), Num(t.quantity),
             Num(t.counterBrokerId), Num(t.counterTraderId), Text(t.tradeTime), Text(t.tradeDate), Text(t.clientId),
             LineLetter(t.side), LineLetter(t.orderType), Num(t.orderNumber), Num(t.lendingDays),
             Text(t.settlementFyear)});
}

// Also fifteen fields, but in another order from the trades lines: entryWord0 and the trader come
// first, and the trade id follows the side. A reader cannot tell the two kinds apart by counting
// fields.
void ConvertMuntoQuery(ReportWriter& out, const std::vector<BrokerQueryEntry>& entries) {
  for (const BrokerQueryEntry& e : entries)
    out.Row("%ld|%ld|%ld|%s|%ld|%ld|%ld|%ld|%s|%s|%s|%c|%ld|%ld|%s|\n",
            {Num(e.entryWord0), Num(e.traderId), Num(e.scripCode), Text(e.scripId), Num(e.rate), Num(e.quantity),
             Num(e.counterBrokerId), Num(e.counterTraderId), Text(e.tradeTime), Text(e.tradeDate),
             Text(e.clientId), LineLetter(e.side), Num(e.tradeId), Num(e.lendingDays), Text(e.settlementFyear)});
}

}  // namespace dorvik
