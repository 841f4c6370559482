// The page layouts of the broker query report: the 132-byte list, the four
// layouts of the 160-byte list, the lending scheme's 142-byte list, their
// paging, and the two net positions.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/broker_query_report.h"

namespace dorvik {
namespace {

using Values = std::vector<RowValue>;

// The form feed character as a number, since it goes through Row as a %c value.
constexpr char kFormFeed = 12;

RowValue S(const char* text) { return std::string(text); }
RowValue I(int64_t n) { return n; }

// Runs of underscores, each followed by a bar; a bar in front when
// `leadingBar`, none after the last run unless `closingBar`.
Values Runs(std::initializer_list<int> runs, bool leadingBar = true, bool closingBar = true) {
  // With both bars, n runs give 2n + 1 values, and the format must have as many conversions:
  // Runs({2, 7}) is bar, 2 underscores, bar, 7 underscores, bar. Each bar left out takes one value
  // away.
  Values v;
  if (leadingBar) v.push_back(kBar);
  size_t i = 0;
  for (int n : runs) {
    v.push_back(U(n));
    // The count is raised for every run, and the last one gets its bar only through `closingBar`.
    if (++i < runs.size() || closingBar) v.push_back(kBar);
  }
  return v;
}

// `a` is taken by value, so the caller's list stays as it was.
Values Join(Values a, const Values& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Closes a header line whose remaining cells are empty. The blanks come from the format: a bar
// printed with %12c is an 11 column empty cell and its right edge.
Values Bars(Values v, int n) {
  for (int i = 0; i < n; ++i) v.push_back(kBar);
  return v;
}

void FormFeed(ReportWriter& out) { out.Row("%c", {int64_t{kFormFeed}}); }

// Three lines open each page. The lending list has its own column widths and title; `lendingFile`
// picks the organisation name separately from that.
void FirstHeaderLines(ReportWriter& out, const protocol::ExportFileHeader& h, bool lendingList, bool lendingFile,
                      int page) {
  const RowValue org = std::string(OrganisationName(lendingFile)), date = HeaderDateText(h);
  if (lendingList) {
    out.Row("%79s%39s%2d\n", {org, S("Page:"), I(page)});
    out.Row("%10s%7ld%100s%10s\n", {S("Broker Id. :"), I(h.memberId), S("Date :"), date});
    out.Row("%79s%15s\n", {S("List of trades executed on"), date});
  } else {
    out.Row("%72s%49s%2d\n", {org, S("Page:"), I(page)});
    out.Row("%10s%7ld%95s%10s\n", {S("Broker Id. :"), I(h.memberId), S("Date :"), date});
    out.Row("%72s%10s\n", {S("List of trades executed on:"), date});
  }
}

// ---- 132-byte records ----------------------------------------------------------

void Header132(ReportWriter& out) {
  // Many lines here are built by two Row calls, the first without '\n'. The second then starts
  // without a leading bar, because the first has already printed it.
  out.Row("%127s\n", {" " + Rule(127)});
  out.Row("%1c%2s%1c%21s%8c%19c%19s%10c%11s%1c%12s%1c%6s%1c%9s%1c%6s%1c\n",
          {kBar, S("Tr"), kBar, S("Bought from"), kBar, kBar, S("Sold to  "), kBar, S("ClientId"), kBar, S("TrnId"),
           kBar, S("TrdId"), kBar, S("Time"), kBar, S("InstId"), kBar});
  out.Row("%1c%2s%1c%28s%1c%18s%1c%28s%1c%12c%13c%7c%10c%7c\n",
          Bars({kBar, S("dr"), kBar, U(28), kBar, U(18), kBar, U(27)}, 6));
  out.Row("%1c%3c%7s%1c%6s%4c%6s%5c%11s%1c%6s%1c",
          {kBar, kBar, S("Br/TrId"), kBar, S("Qty"), kBar, S("Rate"), kBar, S("ScripId"), kBar, S("ScrpCd"), kBar});
  out.Row("%7s%1c%6s%4c%8s%3c%12c%13c%7c%10c%7c\n", Bars({S("Br/TrId"), kBar, S("Qty"), kBar, S("Rate")}, 6));
  out.Row("%1c%2s%1c%7s%1c%9s%1c%10s%1c%11s%1c%6s%1c", Runs({2, 7, 9, 10, 11, 6}));
  out.Row("%7s%1c%9s%1c%10s%1c%11s%1c%12s%1c%6s%1c%9s%1c%6s%1c\n", Runs({7, 9, 10, 11, 12, 6, 9, 6}, false));
  out.Row("%1c%15s%1c%112s%1c\n", {kBar, S(" OrderTimeStamp"), kBar, kBlank, kBar});
  out.Row("%1c%15s%1c%112s%1c\n", Runs({15, 111}));
}

// The buyer's and the seller's halves share one line. A 'B' entry fills the left half and an 'S'
// entry the right, and an entry with another side prints nothing. Trade numbers, time and InstId
// follow in both cases.
void Record132(ReportWriter& out, const BrokerQueryEntry& e, int64_t trn) {
  // Rates are held in hundredths here: 12550 prints as 125.50.
  const RowValue rate = e.rate / 100.0;
  if (e.side == 'B') {
    // The three kSpace values fill the "Br/TrId" cell, 4 + 1 + 2 = 7 columns. The four bars after
    // the scrip code close that cell and the three empty ones of the seller's half. `orderType`
    // goes through %1c, so it prints as the character with that code, directly behind the
    // transaction number: 76 gives L.
    out.Row("%1c%2ld%1c%4lc%1c%2lc%1c%9ld%1c%8.2f%1c%11s%1c%6ld%1c%8c%10c%11c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n",
            {kBar, I(e.traderId), kBar, kSpace, kSpace, kSpace, kBar, I(e.quantity), kBar, rate, kBar, e.scripId, kBar,
             I(e.scripCode), kBar, kBar, kBar, kBar, e.clientId, kBar, trn, I(e.orderType), kBar, e.tradeId, kBar,
             e.tradeTime, kBar, e.instId, kBar});
  } else if (e.side == 'S') {
    // The buyer's cells stay blank, and the next Row completes this line.
    out.Row("%1c%2ld%1c%7s%1c%9s%1c%8s%1c", {kBar, I(e.traderId), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar});
    out.Row("%11s%1c%6ld%1c%4lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n",
            {e.scripId, kBar, I(e.scripCode), kBar, kSpace, kSpace, kSpace, kBar, I(e.quantity), kBar, rate, kBar, e.clientId,
             kBar, trn, I(e.orderType), kBar, e.tradeId, kBar, e.tradeTime, kBar, e.instId, kBar});
  }
}

// The rule at the end of the list differs from the one at a page break, with runs of 9 against 7
// under the two quantities. A %s width is only a minimum, so a run longer than its width still
// prints whole.
void Closing132(ReportWriter& out, bool last) {
  if (last) {
    out.Row("%1c%2s%1c%7s%1c%9s%1c%8s%1c%11s%1c%6s%1c", Runs({2, 7, 9, 8, 11, 6}));
    out.Row("%5s%1c%9s%1c%10s%1c%11s%1c%12s%1c%6s%1c%9s%1c%6s%1c\n", Runs({7, 9, 10, 11, 12, 6, 9, 6}, false));
  } else {
    out.Row("%1c%2s%1c%7s%1c%7s%1c%8s%1c%11s%1c%6s%1c", Runs({2, 7, 7, 8, 11, 6}));
    out.Row("%7s%1c%7s%1c%10s%1c%11s%1c%12s%1c%6s%1c%9s%1c%6s%1c\n", Runs({7, 7, 10, 11, 12, 6, 9, 6}, false));
  }
}

// ---- 160-byte records -----------------------------------------------------------

void Header160(ReportWriter& out, int layout, bool lendingFile) {
  const bool inLine = layout == 2 || layout == 4;  // "InstId" at the end of the trade line
  if (layout == 4) out.Row("%129s\n", {U(130)});
  else out.Row("%128s\n", {U(127)});
  if (layout == 4) {
    out.Row("%1c%4s%1c%21s%8c%19c%19s%10c%11s%1c%12s%1c%6s%1c%9s%1c%6s%1c\n",
            {kBar, S("Tr"), kBar, S("Bought from"), kBar, kBar, S("Sold to  "), kBar, S("ClientId"), kBar, S("TrnId"),
             kBar, S("TrdId"), kBar, S("Time"), kBar, S("InstId"), kBar});
    out.Row("%1c%4s%1c%28s%1c%18s%1c%28s%1c%12c%13c%7c%10c%7c\n",
            Bars({kBar, S("dr"), kBar, U(28), kBar, U(18), kBar, U(27)}, 6));
    out.Row("%1c%5c%7s%1c%6s%4c%6s%5c%11s%1c%6s%1c",
            {kBar, kBar, S("Br/TrId"), kBar, S("Qty"), kBar, S("Rate"), kBar, S("ScripId"), kBar, S("ScrpCd"), kBar});
    out.Row("%7s%1c%6s%4c%8s%3c%12c%13c%7c%10c%7c\n", Bars({S("Br/TrId"), kBar, S("Qty"), kBar, S("Rate")}, 6));
    out.Row("%1c%4s%1c%7s%1c%9s%1c%10s%1c%11s%1c%6s%1c", Runs({4, 7, 9, 10, 11, 6}));
    out.Row("%7s%1c%9s%1c%10s%1c%11s%1c%12s%1c%6s%1c%9s%1c%6s%1c\n", Runs({7, 9, 10, 11, 12, 6, 9, 6}, false));
    out.Row("%1c%15s%1c%114s%1c\n", {kBar, S(" OrderTimeStamp"), kBar, kBlank, kBar});
    out.Row("%1c%15s%1c%114s%1c\n", Runs({15, 113}));
    // Layout 4 has wider broker and time cells and is finished here; the code below serves layouts
    // 1 to 3.
    return;
  }
  // BrokerQueryLayout gives every lending file layout 2, so the lending words are needed in that
  // layout alone.
  const bool lendingWords = layout == 2 && lendingFile;
  if (inLine) {
    out.Row("%1c%4s%1c%20s%8c%19c%16s%12c%11s%1c%12s%1c%6s%1c%8s%1c%6s%1c\n",
            {kBar, S("Tr"), kBar, S(lendingWords ? "Borrow from" : "Bought from"), kBar, kBar,
             S(lendingWords ? "Lend to" : "Sold to"), kBar, S("ClientId"), kBar, S("TrnId"), kBar, S("TrdId"), kBar,
             S("Time"), kBar, S("InstId"), kBar});
    out.Row("%1c%4s%1c%27s%1c%18s%1c%27s%1c%12c%13c%7c%9c%7c\n",
            Bars({kBar, S("dr"), kBar, U(27), kBar, U(18), kBar, U(27)}, 6));
  } else {
    out.Row("%1c%4s%1c%20s%8c%19c%16s%12c%11s%1c%18s%1c%6s%1c%8s%1c\n",
            {kBar, S("Tr"), kBar, S("Bought from"), kBar, kBar, S("Sold to"), kBar, S("ClientId"), kBar, S("TrnId"),
             kBar, S("TrdId"), kBar, S("Time"), kBar});
    out.Row("%1c%4s%1c%27s%1c%18s%1c%27s%1c%12c%19c%7c%9c\n",
            Bars({kBar, S("dr"), kBar, U(27), kBar, U(18), kBar, U(27)}, 5));
  }
  out.Row("%1c%5c%6s%1c%6s%4c%6s%5c%11s%1c%6s%1c",
          {kBar, kBar, S("Br/Trd"), kBar, S("Qty"), kBar, S("Rate"), kBar, S("ScripId"), kBar, S("ScrpCd"), kBar});
  // The five values are common to both forms. The number of bars differs, 6 with InstId on this
  // line and 5 without, and must match the %c conversions that close the cells.
  const Values right = {S("Br/Trd"), kBar, S("Qty"), kBar, S("Rate")};
  // %13c is the empty 12 column transaction cell with its bar, and %19c the same for 18 columns.
  if (inLine) out.Row("%6s%1c%6s%4c%6s%5c%12c%13c%7c%9c%7c\n", Bars(right, 6));
  else out.Row("%6s%1c%6s%4c%6s%5c%12c%19c%7c%9c\n", Bars(right, 5));
  out.Row("%1c%4s%1c%6s%1c%9s%1c%10s%1c%11s%1c%6s%1c", Runs({4, 6, 9, 10, 11, 6}));
  if (inLine) out.Row("%6s%1c%9s%1c%10s%1c%11s%1c%12s%1c%6s%1c%8s%1c%6s%1c%\n", Runs({6, 9, 10, 11, 12, 6, 8, 6}, false));
  else out.Row("%6s%1c%9s%1c%10s%1c%11s%1c%18s%1c%6s%1c%8s%1c\n", Runs({6, 9, 10, 11, 18, 6, 8}, false));
  // The heading of the second line of each record: layouts 1 and 2 name group, settlement and
  // order time, layout 3 only order time and InstId.
  if (layout == 1) {
    out.Row("%1c%4s%1c%16s%1c%15s%1c%6s%1c%81s%1c\n",
            {kBar, S("Sc"), kBar, S("  SettlementNo  "), kBar, S(" OrderTimeStamp"), kBar, S("InstId"), kBar, kBlank,
             kBar});
    out.Row("%1c%4s%1c%16s%1c%15s%1c%6s%1c%81s%1c\n",
            {kBar, S("Gr"), kBar, kBlank, kBar, S("  "), kBar, kBlank, kBar, kBlank, kBar});
    out.Row("%1c%4s%1c%16s%1c%15s%1c%6s%1c%80s%1c\n", Runs({4, 16, 15, 6, 81}));
  } else if (layout == 2) {
    out.Row("%1c%4s%1c%16s%1c%15s%1c%89s%1c\n",
            {kBar, S("Sc"), kBar, S("  SettlementNo  "), kBar, S(" OrderTimeStamp"), kBar, kBlank, kBar});
    out.Row("%1c%4s%1c%16s%1c%15s%1c%89s%1c\n", {kBar, S("Gr"), kBar, kBlank, kBar, S("  "), kBar, kBlank, kBar});
    out.Row("%1c%4s%1c%16s%1c%15s%1c%88s%1c\n", Runs({4, 16, 15, 89}));
  } else {
    out.Row("%1c%15s%1c%6s%1c%103s%1c%\n", {kBar, S(" OrderTimeStamp"), kBar, S("InstId"), kBar, kBlank, kBar});
    out.Row("%1c%15s%1c%6s%1c%103s%1c%\n", Runs({15, 6, 103}));
  }
}

// Prints four lines for an entry: the trade, a rule, the second line with the order's data, and
// another rule.
void Record160(ReportWriter& out, const BrokerQueryEntry& e, int64_t trn, int layout) {
  // Without this test an entry of another side would be printed as a sale by the else branch
  // below.
  if (e.side != 'B' && e.side != 'S') return;
  const RowValue rate = e.rate / 100.0;
  const bool wide = layout == 4;       // the older layout without scrip group
  const bool inLine = layout == 2 || layout == 4;
  // The end of the trade line is the same for both sides. InstId is added only where the layout's
  // format has the two conversions for it.
  Values tail = {kBar, trn, I(e.orderType), kBar, e.tradeId, kBar, e.tradeTime, kBar};
  if (inLine) tail = Join(tail, {e.instId, kBar});
  if (e.side == 'B') {
    // The formats differ in the broker cell (%4lc for 7 columns in layout 4, %3lc for 6
    // otherwise), in the transaction number (17 digits and the order type make 18 columns, or 11
    // and the order type make 12) and in the InstId at the end.
    const char* format =
        layout == 4 ? "%1c%4ld%1c%4lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%6ld%1c%8c%10c%11c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n"
        : layout == 2 ? "%1c%4ld%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%6ld%1c%7c%10c%11c%11s%1c%11I64d%1c%1c%6ld%1c%8s%1c%-6s%1c\n"
                      : "%1c%4ld%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%6ld%1c%7c%10c%11c%11s%1c%17I64d%1c%1c%6ld%1c%8s%1c\n";
    out.Row(format, Join({kBar, I(e.traderId), kBar, kSpace, kSpace, kSpace, kBar, I(e.quantity), kBar, rate, kBar, e.scripId,
                          kBar, I(e.scripCode), kBar, kBar, kBar, kBar, e.clientId},
                         tail));
  } else {
    // The buyer's half is blank. The broker cell again takes 7 columns in layout 4 and 6 in the
    // others, so that the seller's half starts under its heading.
    out.Row(wide ? "%1c%4ld%1c%7s%1c%9s%1c%10s%1c" : "%1c%4ld%1c%6s%1c%9s%1c%10s%1c",
            {kBar, I(e.traderId), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar});
    const char* format =
        layout == 4 ? "%11s%1c%6ld%1c%4lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n"
        : layout == 2 ? "%11s%1c%6ld%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%11I64d%1c%1c%6ld%1c%8s%1c%-6s%1c\n"
                      : "%11s%1c%6ld%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%17I64d%1c%1c%6ld%1c%8s%1c\n";
    out.Row(format, Join({e.scripId, kBar, I(e.scripCode), kBar, kSpace, kSpace, kSpace, kBar, I(e.quantity), kBar, rate, kBar,
                          e.clientId},
                         tail));
  }
  const RowValue stamp = OrderTimeText(e.orderTimeStamp);
  // Type and number share one cell: type 1 with number 42 gives "1/42".
  const RowValue settlement = FormatRow("%d/%ld", {int64_t{e.settlementType}, int64_t{e.settlementNumber}});
  switch (layout) {
    case 1:
      out.Row("%1c%4s%1c%6s%1c%9s%1c%10s%1c%11s%1c%6s%1c%6s%1c%9s%1c%10s%1c%11s%1c%18s%1c%6s%1c%8s%1c\n",
              Runs({4, 6, 9, 10, 11, 6, 6, 9, 10, 11, 18, 6, 8}));
      out.Row("%1c%4s%1c%16s%1c%15s%1c%-6s%1c\n", {kBar, e.scripGroup, kBar, settlement, kBar, stamp, kBar, e.instId, kBar});
      // The last run has no closing bar, so five runs give 10 values for the 10 conversions.
      out.Row("%1c%4s%1c%16s%1c%15s%1c%-6s%1c%80s\n", Runs({4, 16, 15, 6, 82}, true, false));
      break;
    case 2:
      out.Row("%1c%4s%1c%6s%1c%9s%1c%10s%1c%11s%1c%6s%1c%6s%1c%9s%1c%10s%1c%11s%1c%12s%1c%6s%1c%8s%1c%-6s%1c\n",
              Runs({4, 6, 9, 10, 11, 6, 6, 9, 10, 11, 12, 6, 8, 6}));
      // Here InstId already stands on the trade line, so the second line ends after the order
      // time.
      out.Row("%1c%4s%1c%16s%1c%15s%1c\n", {kBar, e.scripGroup, kBar, settlement, kBar, stamp, kBar});
      out.Row("%1c%4s%1c%16s%1c%15s%1c%89s\n", Runs({4, 16, 15, 89}, true, false));
      break;
    case 3:
      out.Row("%1c%4s%1c%6s%1c%9s%1c%10s%1c%11s%1c%6s%1c%6s%1c%9s%1c%10s%1c%10s%1c%17s%1c%6s%1c%8s%1c\n",
              Runs({3, 6, 9, 10, 11, 6, 6, 9, 10, 11, 18, 6, 8}));
      out.Row("%1c%15s%1c%-6s%1c%103s%1c\n", {kBar, stamp, kBar, e.instId, kBar, kBlank, kBar});
      out.Row("%1c%15s%1c%-6s%1c%103s%1c\n", Runs({15, 6, 103}));
      break;
    default:
      out.Row("%1c%4s%1c%7s%1c%9s%1c%10s%1c%11s%1c%6s%1c%7s%1c%9s%1c%10s%1c%11s%1c%12s%1c%6s%1c%9s%1c%-6s%1c\n",
              Runs({4, 7, 9, 10, 11, 6, 7, 9, 10, 11, 12, 6, 9, 6}));
      out.Row("%1c%15s%1c\n", {kBar, stamp, kBar});
      out.Row("%1c%15s%1c%114s\n", Runs({15, 114}, true, false));
      break;
  }
}

// Ends a page or the list below the last record's own rule.
void Closing160(ReportWriter& out, int layout, bool last) {
  switch (layout) {
    case 1:
    case 2: out.Row("%1c%4s%1c%16s%1c%15s%1c%89s%1c\n", Runs({last ? 4 : 2, 16, 15, 89})); break;
    case 3:
      // The closing bar is printed at the end of the list only. Format and value list both follow
      // `last`, 5 conversions with the bar and 4 without, and must be changed together.
      out.Row(last ? "%1c%15s%1c%110s%1c\n" : "%1c%15s%1c%110s\n", Runs({15, 110}, true, last));
      break;
    default:
      if (last) out.Row("%1c%15s%1c%114s%1c\n", Runs({15, 114}));
      else out.Row("%1c%15s%1c%116s\n", Runs({15, 116}, true, false));
      break;
  }
}

// ---- 142-byte lending records ---------------------------------------------------

void Header142(ReportWriter& out) {
  out.Row("%112s\n", {U(111)});
  out.Row("%1c%2s%1c%22s%14c%19c%26s%11c%5s%3c%4s%5c\n",
          {kBar, S("Tr"), kBar, S("Lend To"), kBar, kBar, S("Borrowed From"), kBar, S("TrdId"), kBar, S("Time"), kBar});
  out.Row("%1c%2s%1c%33s%1c%15s%1c%34s%1c%8c%9c\n",
          Bars({kBar, S("dr"), kBar, U(35), kBar, U(18), kBar, U(36)}, 3));
  out.Row("%1c%3c%5s%3c%3s%5c%4s%5c%8s%3c%7s%5c%5s%2c",
          {kBar, kBar, S("Brk /"), kBar, S("Qty"), kBar, S("Rate"), kBar, S("ClientId"), kBar, S("ScripId"), kBar,
           S("Scrip"), kBar});
  out.Row("%5s%3c%3s%5c%4s%5c%8s%4c%8c%9c\n",
          Bars({S("Brk /"), kBar, S("Qty"), kBar, S("Rate"), kBar, S("ClientId")}, 3));
  // The inner Bars closes the cells up to the scrip cell, the outer one the cells of the right
  // half; "Code" stands under "Scrip" and completes its heading.
  out.Row("%1c%2s%1c%5s%3c%8c%9c%11c%12c%4s%3c%5s%3c%8c%9c%12c%8c%9c\n",
          Bars(Join(Bars({kBar, kBlank, kBar, S("TrdId")}, 5), {S("Code"), kBar, S("TrdId")}), 6));
}

void Closing142(ReportWriter& out) {
  out.Row("%1c%2s%1c%7s%1c%7s%1c%8s%1c%10s%1c%11s%1c%6s%1c", Runs({2, 7, 7, 8, 10, 11, 6}));
  out.Row("%7s%1c%7s%1c%8s%1c%11s%1c%7s%1c%8s%1c\n", Runs({7, 7, 8, 11, 7, 8}, false));
}

// Sides 'S' and 'T' fill the left half, 'M' and 'V' the right one, and other sides print nothing.
// Unlike in the other lists, the counterparty is shown as broker/trader.
void Record142(ReportWriter& out, const BrokerQueryEntry& e) {
  // Lending rates have four decimals in the file's number, but two are printed: 125000 gives
  // 12.50.
  const RowValue rate = e.rate / 10000.0;
  if (e.side == 'S' || e.side == 'T') {
    out.Row("%1c%2ld%1c%5ld%1c%1ld%1c%7ld%1c%8.2f%1c%10s%1c%11s%1c%6ld%1c",
            {kBar, I(e.traderId), kBar, I(e.counterBrokerId), kSlash, I(e.counterTraderId), kBar, I(e.quantity), kBar,
             rate, kBar, e.clientId, kBar, e.scripId, kBar, I(e.scripCode), kBar});
    // The borrower's cells are blank, yet trade number and time still close the line.
    out.Row("%7s%1c%7s%1c%8s%1c%11s%1c%7ld%1c%8s%1c\n",
            {kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, e.tradeId, kBar, e.tradeTime, kBar});
  } else if (e.side == 'M' || e.side == 'V') {
    out.Row("%1c%2ld%1c%7s%1c%7s%1c%8s%1c%10s%1c%11s%1c%6ld%1c",
            {kBar, I(e.traderId), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, e.scripId, kBar,
             I(e.scripCode), kBar});
    out.Row("%5ld%1c%1ld%1c%7ld%1c%8.2f%1c%11s%1c%7ld%1c%8s%1c\n",
            {I(e.counterBrokerId), kSlash, I(e.counterTraderId), kBar, I(e.quantity), kBar, rate, kBar, e.clientId,
             kBar, e.tradeId, kBar, e.tradeTime, kBar});
  }
}

}  // namespace

// A lending file takes layout 2 whatever the other two arguments are. Otherwise a
// `scripGroupPrint` of 0 chooses the layouts with the scrip group, and an old file date those with
// InstId on the trade line.
int BrokerQueryLayout(int scripGroupPrint, bool oldFileDate, bool lendingFile) {
  if (lendingFile) return 2;
  if (scripGroupPrint == 0) return oldFileDate ? 2 : 1;
  return oldFileDate ? 4 : 3;
}

// Prints the whole list with a header and a closing rule on each page. `recordSize` must be 132,
// 160 or 142, as the header, record and closing choices each treat unlisted sizes in their own
// way. An empty list still gives one page with header and closing rule.
void WriteBrokerQueryList(ReportWriter& out, const protocol::ExportFileHeader& header,
                          const std::vector<BrokerQueryEntry>& entries, const BrokerQueryListLayout& l, int* page) {
  const bool lendingList = l.recordSize == 142;
  const bool currentFile = !l.oldFileDate && !l.lendingFile;
  auto pageHeader = [&] {
    FirstHeaderLines(out, header, lendingList, l.lendingFile, *page);
    if (l.recordSize == 132) Header132(out);
    else if (l.recordSize == 160) Header160(out, l.layout, l.lendingFile);
    else Header142(out);
    // The caller's number is raised after each header, so it comes back as the number of the next
    // page.
    ++*page;
  };
  auto closing = [&](bool last) {
    if (l.recordSize == 132) Closing132(out, last);
    else if (l.recordSize == 160) Closing160(out, l.layout, last);
    else Closing142(out);
  };
  pageHeader();
  // Counts entries and not printed lines. A 160-byte record takes four lines, so 50 entries can
  // fill 200. An entry whose side prints nothing is counted too.
  int line = 1;
  for (const BrokerQueryEntry& e : entries) {
    // Tested before an entry is printed, so the break comes only when another one follows: at 50 a
    // page, 100 entries make two pages and no empty third.
    if (line > l.linesPerPage) {
      closing(false);
      FormFeed(out);
      pageHeader();
      line = 1;
    }
    if (l.recordSize == 142) {
      Record142(out, e);
    } else {
      // Needed for the 132 and 160 layouts only, as the 142-byte list has no transaction number
      // column.
      const int64_t trn = BrokerQueryTransactionNumber(e, header.memberId, l.recordSize, currentFile);
      if (l.recordSize == 132) Record132(out, e, trn);
      else Record160(out, e, trn, l.layout);
    }
    ++line;
  }
  closing(true);
  FormFeed(out);
}

// One line for each run of equal `scripId`, then the total. The entries must already be grouped by
// scrip, as SortBrokerQuery with kScripId leaves them; a scrip found in two places would get two
// lines. All goes on one page, numbered 1.
void WriteBrokerQueryNetPosition(ReportWriter& out, const protocol::ExportFileHeader& header,
                                 const std::vector<BrokerQueryEntry>& entries, int recordSize, bool lendingFile) {
  const bool lendingList = recordSize == 142;
  const RowValue date = HeaderDateText(header);
  out.Row("%79s%39s%2d\n", {std::string(OrganisationName(lendingFile)), S("Page:"), I(1)});
  out.Row("%10s%7ld%100s%10s\n", {S("Broker Id. :"), I(header.memberId), S("Date :"), date});
  out.Row("%79s%15s\n", {S("NetPosition of trades executed on"), date});
  // A lending file outside the 142-byte list gets six columns, without NetQty and B E Price. The
  // rule, heading and rows must all use the same choice.
  const bool sixColumns = !lendingList && lendingFile;
  const char* ruleFormat = sixColumns ? "%1c%15s%1c%15s%1c%15s%1c%15s%1c%15s%1c%15s%1c\n"
                                      : "%1c%15s%1c%15s%1c%15s%1c%15s%1c%15s%1c%15s%1c%15s%1c%15s%1c\n";
  // Six runs give 13 values and eight give 17, one for each conversion of `ruleFormat`.
  const Values rule = sixColumns ? Runs({15, 15, 15, 15, 15, 15}) : Runs({15, 15, 15, 15, 15, 15, 15, 15});
  if (lendingList) {
    out.Row("%127s\n", {" " + Rule(127)});
    // Each cell is 15 columns and a bar, split between text and bar: %10s with %6c, %14s with %2c
    // and %12s with %4c all make 16.
    out.Row("%1c%10s%6c%14s%2c%15s%1c%14s%2c%15s%1c%12s%4c%12s%4c%12s%4c\n",
            {kBar, S("ScripId"), kBar, S("TotalLendQty"), kBar, S("AverageLendRate"), kBar, S("TotalBorrowQty"), kBar,
             S("AverageBorrRate"), kBar, S("NetQty"), kBar, S("Net Value"), kBar, S("B E Price"), kBar});
  } else if (lendingFile) {
    out.Row("%97s\n", {U(97)});
    out.Row("%1c%10s%6c%12s%4c%11s%4c%12s%4c%12s%4c%12s%4c\n",
            {kBar, S("ScripId"), kBar, S("TotBQty"), kBar, S("AvBorrowRate"), kBar, S("TotLendQty"), kBar,
             S("AvLendRate"), kBar, S("Net Value"), kBar});
  } else {
    out.Row("%129s\n", {U(129)});
    out.Row("%1c%10s%6c%12s%4c%12s%4c%12s%4c%12s%4c%12s%4c%12s%4c%12s%4c\n",
            {kBar, S("ScripId"), kBar, S("TotBuyQty"), kBar, S("AvBuyRate"), kBar, S("TotSellQty"), kBar,
             S("AvSellRate"), kBar, S("NetQty"), kBar, S("Net Value"), kBar, S("B E Price"), kBar});
  }
  out.Row(ruleFormat, rule);
  // The scale of the rates, the same as in Record142 and in the other records.
  const double unit = lendingList ? 10000.0 : 100.0;
  double firstTotal = 0, secondTotal = 0;
  size_t i = 0;
  while (i < entries.size()) {
    // One scrip's run; sums in 64 bits, so a large file cannot overflow them.
    int64_t firstQty = 0, secondQty = 0;
    double firstValue = 0, secondValue = 0;
    // Refers into `entries`, which is not changed here, so it stays valid while `i` moves on.
    const std::string& scrip = entries[i].scripId;
    for (; i < entries.size() && entries[i].scripId == scrip; ++i) {
      const BrokerQueryEntry& e = entries[i];
      const double value = (e.rate / unit) * e.quantity;
      // The first pair of columns is lending in the 142-byte list and buying in the others.
      // Whatever is not matched here counts to the second pair, also an entry that the list itself
      // would not print.
      const bool first = lendingList ? (e.side == 'T' || e.side == 'S') : e.side == 'B';
      if (first) firstQty += e.quantity, firstValue += value;
      else secondQty += e.quantity, secondValue += value;
    }
    // A scrip traded on one side only has no quantity on the other, and its average is shown as 0
    // instead of dividing by zero.
    const double firstAverage = firstQty == 0 ? 0 : firstValue / static_cast<double>(firstQty);
    const double secondAverage = secondQty == 0 ? 0 : secondValue / static_cast<double>(secondQty);
    const int64_t netQty = firstQty - secondQty;
    const double netValue = firstValue - secondValue;
    double breakEven = 0;
    // Net value over net quantity. Bought 100 at 125.50 and sold 40 at 130.00: 12550 - 5200 = 7350
    // over 60 gives 122.50. Equal quantities leave it at 0.
    if (netQty != 0) {
      const double perUnit = netValue * 100 / static_cast<double>(netQty);
      // The lending list shows whole hundredths without a sign, held within 32 bits; widening to
      // 64 bits first lets even the smallest 32-bit value be made positive. The other lists keep
      // the sign.
      breakEven = lendingList ? static_cast<double>(std::llabs(int64_t{SaturateToInt32(perUnit)})) / 100 : perUnit / 100;
    }
    if (sixColumns) {
      out.Row("%1c%15s%1c%15ld%1c%15.2lf%1c%15ld%1c%15.2lf%1c%15.2lf%1c\n",
              {kBar, scrip, kBar, firstQty, kBar, firstAverage, kBar, secondQty, kBar, secondAverage, kBar, netValue,
               kBar});
    } else {
      out.Row("%1c%15s%1c%15ld%1c%15.2lf%1c%15ld%1c%15.2lf%1c%15ld%1c%15.2lf%1c%15.2lf%1c\n",
              {kBar, scrip, kBar, firstQty, kBar, firstAverage, kBar, secondQty, kBar, secondAverage, kBar, netQty, kBar,
               netValue, kBar, breakEven, kBar});
    }
    // The totals gather unrounded values, so the last line can differ slightly from the sum of the
    // printed ones.
    firstTotal += firstValue;
    secondTotal += secondValue;
  }
  out.Row(ruleFormat, rule);
  out.Row("%69s%15.2lf\n", {S("Total Net Value ="), firstTotal - secondTotal});
  FormFeed(out);
}

// Sorts on a key and then on a second field; entries equal in both keep their order, because the
// sort is stable.
void SortBrokerQuery(std::vector<BrokerQueryEntry>& entries, BrokerQuerySort sort) {
  auto by = [&](auto key, auto tie) {
    std::stable_sort(entries.begin(), entries.end(), [&](const BrokerQueryEntry& a, const BrokerQueryEntry& b) {
      const auto ka = key(a), kb = key(b);
      if (ka != kb) return ka < kb;
      return tie(a) < tie(b);
    });
  };
  // Times are compared as text, which follows the clock only when all have the same width:
  // "9:05:00" would come after "10:00:00".
  auto time = [](const BrokerQueryEntry& e) -> const std::string& { return e.tradeTime; };
  auto client = [](const BrokerQueryEntry& e) -> const std::string& { return e.clientId; };
  auto scripId = [](const BrokerQueryEntry& e) -> const std::string& { return e.scripId; };
  auto scripCode = [](const BrokerQueryEntry& e) { return e.scripCode; };
  auto trader = [](const BrokerQueryEntry& e) { return e.traderId; };
  switch (sort) {
    case BrokerQuerySort::kTime: by(time, client); break;
    case BrokerQuerySort::kScripCode: by(scripCode, client); break;
    // The order WriteBrokerQueryNetPosition relies on, since it brings all entries of a `scripId`
    // together.
    case BrokerQuerySort::kScripId: by(scripId, client); break;
    case BrokerQuerySort::kClientId: by(client, scripId); break;
    case BrokerQuerySort::kTrader: by(trader, scripId); break;
  }
}

}  // namespace dorvik
