// The order log report's order and pages: the sort keys and tie rules, the
// column values, the four reports' page headers, record lines and rules in
// the narrow and the wide layout, and paging by records.
#include <algorithm>
#include <cstdio>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/records/trade_records.h"
#include "dorvik/reports/order_log_report.h"
#include "dorvik/reports/order_log_texts.h"

namespace dorvik {
namespace {

// Widths count the characters between two bars, without the bars. Rules and headings are built
// from them, but the record lines in RecordLines carry their own widths in format strings, so both
// have to change together.
struct Column {
  const char* heading;
  int narrow, wide;  // 0: not in that layout
};

// The columns of each report; the last of reports 1 to 4 is the wide
// layout's message.
const std::vector<Column>& ColumnsOf(OrderReport report) {
  // OrderId covers two printed values, the number and the order type letter: 19 is "%18I64d%c" in
  // the narrow layout and 12 is "%11I64d%c" in the wide one.
  static const std::vector<Column> orders = {
      {"Tx", 2, 2},          {"Scrip Id", 11, 11}, {"Qty", 9, 9},      {"RevQty", 9, 9},  {"Limit Rate", 10, 10},
      {"Trig Rate", 10, 10}, {"Time", 8, 8},       {"OrderId", 19, 12}, {"ClientId", 11, 11}, {"Inst Id", 7, 7},
      {" Retain", 7, 7},     {"C", 1, 1},          {"Message", 0, 23}};
  static const std::vector<Column> client = {
      {"Tx", 2, 2},           {"Scrip Id", 11, 11},     {"Qty", 9, 9},          {"Rate", 9, 9},
      {"Time", 8, 8},         {"OrderId", 19, 12},      {"TradeId", 8, 8},      {"InstId", 6, 6},
      {"Old ClientId", 12, 12}, {"New ClientId", 12, 12}, {"C", 1, 1},          {"Message", 0, 31}};
  static const std::vector<Column> inst = {
      {"Tx", 2, 2},          {"Scrip Id", 11, 11},    {"Qty", 9, 9},           {"Rate", 9, 9},
      {"Time", 8, 8},        {"OrderId", 19, 12},     {"TradeId", 8, 8},       {"Old InstId", 10, 10},
      {"New InstId", 10, 10}, {"  ClientId  ", 12, 12}, {"C", 1, 1},           {"Message", 0, 31}};
  static const std::vector<Column> consolidated = {
      {"Trd", 3, 3},          {"Tx", 2, 2},        {"Scrip Id", 11, 11}, {"Qty", 9, 9},       {"RevQty", 9, 9},
      {"Limit Rate", 10, 10}, {"Trig Rate", 10, 10}, {"Time", 8, 8},     {"OrderId", 18, 12}, {"ClientId", 11, 11},
      {"InstId", 6, 6},       {"Retain", 6, 6},    {"C", 1, 1},          {"Message", 0, 23}};
  switch (report) {
    case OrderReport::kOrders: return orders;
    case OrderReport::kClientRectification: return client;
    case OrderReport::kInstRectification: return inst;
    case OrderReport::kConsolidated: return consolidated;
  }
  return orders;
}

int WidthOf(const Column& c, bool wide) { return wide ? c.wide : c.narrow; }

// A text padded to `width` on the left (right-aligned) or on the right; a
// wider one whole.
std::string Right(const std::string& text, int width) {
  // A width must not be negative: the cast to size_t would turn it into a huge count of blanks.
  // Right("Qty", 9) gives six blanks and then "Qty".
  return text.size() >= size_t(width) ? text : std::string(size_t(width) - text.size(), ' ') + text;
}
std::string Left(const std::string& text, int width) {
  return text.size() >= size_t(width) ? text : text + std::string(size_t(width) - text.size(), ' ');
}

// '|' and each column's underscores and '|'; the wide layout's message column
// holds `overflow` instead when given.
std::string ColumnRule(OrderReport report, bool wide, const std::string* overflow = nullptr,
                       const char* firstColumn = nullptr) {
  std::string line = "|";
  const std::vector<Column>& columns = ColumnsOf(report);
  for (size_t i = 0; i < columns.size(); ++i) {
    const int width = WidthOf(columns[i], wide);
    // Drops the message column in the narrow layout together with its bar.
    if (width == 0) continue;
    // The test is for the last column of the table, so Message has to stay last in each report.
    if (overflow && i + 1 == columns.size()) line += Left(*overflow, width);
    else if (i == 0 && firstColumn) line += Right(firstColumn, width);
    else line += Rule(width);
    line += '|';
  }
  return line + "\n";
}

std::string HeadingLine(OrderReport report, bool wide) {
  std::string line = "|";
  for (const Column& c : ColumnsOf(report)) {
    const int width = WidthOf(c, wide);
    if (width == 0) continue;
    // Headings are right-aligned, which is why some carry blanks of their own, such as "  ClientId
    // ", which fills its 12 characters and so appears centred.
    line += Right(c.heading, width) + "|";
  }
  return line + "\n";
}

struct ReportForm {
  const char* title;
  // The rule is right-aligned in its field: 116 underscores in a field of 117 start one blank in.
  // A field no wider than the rule adds nothing.
  int narrowRuleField, narrowRule, wideRuleField, wideRule;
  // Together with three bars these should span the narrow columns. For the list of orders the
  // columns add up to 104 and their 13 bars make 117, and 45 + 69 + 3 is 117 too. Widening a
  // narrow column means widening one of these.
  int messageLeft, messageRight;  // the narrow layout's message line
  const char* messageHeading;
  size_t wideMessage;  // characters of the message in the wide record line
};

ReportForm FormOf(OrderReport report) {
  switch (report) {
    case OrderReport::kOrders: return {kListOfOrders, 117, 116, 135, 135, 45, 69, "               Message", 23};
    case OrderReport::kClientRectification:
      return {kListOfClientRectification, 109, 109, 133, 133, 43, 63, "          Message", 31};
    case OrderReport::kInstRectification:
      return {kListOfInstRectification, 108, 110, 133, 135, 43, 65, "          Message", 31};
    case OrderReport::kConsolidated:
      return {kListOfConsolidatedOrders, 117, 117, 135, 135, 45, 70, "          Message", 23};
  }
  // Reached only by a value outside the enumeration; the title and the message heading are then
  // null.
  return {};
}

// The narrow layout's message line ("|%-45s|%69s%1c" with the text, a blank
// and '|', by the report's widths) and its rule.
std::string MessageLine(const ReportForm& form, const std::string& text) {
  // The second cell is left blank. Left does not cut, so a message longer than messageLeft is
  // printed whole and pushes the bars to the right.
  return "|" + Left(text, form.messageLeft) + "|" + Right(" ", form.messageRight) + "|\n";
}
std::string MessageRule(const ReportForm& form) {
  return "|" + Rule(form.messageLeft) + "|" + Rule(form.messageRight) + "|\n";
}

void PageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, OrderReport report, bool wide,
                bool lendingFile, int page) {
  const ReportForm form = FormOf(report);
  const bool consolidated = report == OrderReport::kConsolidated;
  // The second width places "Page:", ending it at column 127 in the wide or lending form, 107 for
  // the narrow consolidated report and 105 for the other narrow ones.
  const char* nameLine = lendingFile || wide ? "%85s%42s%2d\n" : consolidated ? "%85s%22s%2d\n" : "%85s%20s%2d\n";
  out.Row(nameLine, {std::string(OrganisationName(lendingFile)), std::string("Page:"), int64_t{page}});
  out.Row("%10s%7ld\n", {std::string("Broker Id. :"), int64_t{h.memberId}});
  // Left out of the consolidated report, whose records each print a trader id in their first
  // column.
  if (!consolidated) out.Row("%10s%7ld\n", {std::string("Trader Id. :"), int64_t{h.traderId}});
  out.Row("%82s%10s\n", {std::string(form.title), HeaderDateText(h)});
  out.Raw(Right(Rule(wide ? form.wideRule : form.narrowRule), wide ? form.wideRuleField : form.narrowRuleField) + "\n");
  out.Raw(HeadingLine(report, wide));
  // Puts "_Id" under the heading "Trd", so the first column of the consolidated report has its
  // heading over two lines.
  out.Raw(ColumnRule(report, wide, nullptr, consolidated ? "_Id" : nullptr));
  // The wide layout already has its message heading as the last column.
  if (!wide) {
    out.Raw(MessageLine(form, form.messageHeading));
    out.Raw(MessageRule(form));
  }
}

bool IsStopLossEvent(int16_t code) { return code >= 9 && code <= 14; }

// A positive stop loss limit wins whatever the event code. Without one, codes 9 to 14 give "-" and
// other codes give the plain limit rate: code 10 prints "-", while code 2 with a limit rate of
// 1500 prints "1500".
std::string LimitRateText(const OrderEvent& e) {
  if (e.stopLossLimitRate > 0) return std::to_string(e.stopLossLimitRate);
  return IsStopLossEvent(e.eventCode) ? std::string("-") : std::to_string(e.limitRate);
}

std::string TriggerText(const OrderEvent& e) { return e.triggerRate == 0 ? std::string("-") : std::to_string(e.triggerRate); }

void RecordLines(ReportWriter& out, const OrderEvent& e, OrderReport report, bool wide, bool lendingFile) {
  const ReportForm form = FormOf(report);
  // Keeps the first line of the message. Without a line break find returns npos, and substr then
  // takes the whole text.
  const std::string message = e.message.substr(0, e.message.find('\n'));
  // RunOrderLogReport turns the side 'L' of a lending file into 'S' when it decodes; this turns it
  // back for print.
  const RowValue side = Letter(lendingFile && e.side == 'S' ? 'L' : e.side);
  // Keeps the last nine digits of the number, in the wide layout for all orders and in the narrow
  // one for type 'O'. Leading zeros of the rest are lost: 123456789012 prints as 456789012, but
  // 5000000042 prints as 42.
  const bool reduced = wide || e.orderType == 'O';
  const RowValue order = reduced ? e.orderNumber % 1000000000 : e.orderNumber;
  const RowValue time = FormatRow("%02d:%02d:%02d", {int64_t{e.hour}, int64_t{e.minute}, int64_t{e.second}});
  const RowValue action = Letter(OrderActionLetter(e.eventCode, report));
  const std::string inline_ = wide ? message.substr(0, form.wideMessage) : std::string();
  // The part of the message that did not fit the record line. With a limit of 23, a message of 30
  // characters puts 23 on the record line and 7 into the rule below it.
  const std::string overflow = wide && message.size() > form.wideMessage ? message.substr(form.wideMessage) : std::string();
  switch (report) {
    // Both formats share one argument list. The narrow one ends a conversion earlier, so inline_,
    // empty in that layout, has no place in it. A value added for one layout must keep the order
    // right for the other.
    case OrderReport::kOrders:
      out.Row(wide ? "|%2c|%11s|%9ld|%9ld|%10s|%10s|%8s|%11I64d%c|%11s|%7s|%7s|%1c|%-23s|\n"
                   : "|%2c|%11s|%9ld|%9ld|%10s|%10s|%8s|%18I64d%c|%11s|%7s|%7s|%1c|\n",
              {side, e.scripId, int64_t{e.quantity}, int64_t{e.revealedQty}, LimitRateText(e), TriggerText(e), time,
               order, Letter(e.orderType), e.clientId, ClientCategoryName(e.clientType), RetentionText(e.retention), action,
               inline_});
      break;
    case OrderReport::kClientRectification:
      // The rate is limitRate as it stands, without the stop loss choice and the dash of
      // LimitRateText.
      out.Row(wide ? "|%2c|%11s|%9ld|%9s|%8s|%11I64d%c|%8ld|%6s|%12s|%12s|%1c|%-31s|\n"
                   : "|%2c|%11s|%9ld|%9s|%8s|%18I64d%c|%8ld|%6s|%12s|%12s|%1c|\n",
              {side, e.scripId, int64_t{e.quantity}, std::to_string(e.limitRate), time, order, Letter(e.orderType),
               int64_t{e.tradeId}, ClientCategoryName(e.clientType), e.clientId, e.newClientId, action, inline_});
      break;
    case OrderReport::kInstRectification:
      out.Row(wide ? "|%2c|%11s|%9ld|%9s|%8s|%11I64d%c|%8ld|%10s|%10s|%12s|%1c|%-31s|\n"
                   : "|%2c|%11s|%9ld|%9s|%8s|%17I64d%c|%8ld|%10s|%10s|%12s|%1c|\n",
              {side, e.scripId, int64_t{e.quantity}, std::to_string(e.limitRate), time, order, Letter(e.orderType),
               int64_t{e.tradeId}, ClientCategoryName(e.clientType), ClientCategoryName(e.newClientType), e.clientId, action,
               inline_});
      break;
    case OrderReport::kConsolidated:
      out.Row(wide ? "|%3ld|%2c|%11s|%9ld|%9ld|%10s|%10s|%8s|%11I64d%1c|%11s|%6s|%6s|%1c|%-23s|\n"
                   : "|%3ld|%2c|%11s|%9ld|%9ld|%10s|%10s|%8s|%17I64d%1c|%11s|%6s|%6s|%1c|\n",
              {int64_t{e.traderId}, side, e.scripId, int64_t{e.quantity}, int64_t{e.revealedQty}, LimitRateText(e),
               TriggerText(e), e.timeText, order, Letter(e.orderType), e.clientId, ClientCategoryName(e.clientType),
               RetentionText(e.retention), action, inline_});
      break;
  }
  // A wide record takes two lines, the second being the rule that carries the rest of the message.
  // A narrow one takes four: values, rule, message, rule.
  if (wide) {
    out.Raw(ColumnRule(report, true, &overflow));
    return;
  }
  out.Raw(ColumnRule(report, false));
  out.Raw(MessageLine(form, message));
  out.Raw(MessageRule(form));
}

// Has to agree with Excluded in order_log_run.cpp on the kinds 'N', 'Y' and 'I', or the number of
// records shown before the print would differ from the records on the pages.
bool Prints(const OrderEvent& e, OrderReport report) {
  switch (report) {
    case OrderReport::kOrders: return e.recordKind == 'N';
    case OrderReport::kClientRectification: return e.recordKind == 'Y';
    case OrderReport::kInstRectification: return e.recordKind == 'I';
    case OrderReport::kConsolidated: return true;
  }
  return false;
}

// Gives a number that sorts like the clock, since minutes and seconds stay below 100: 13:05:09
// becomes 130509.
int TimeOfDay(const OrderEvent& e) { return e.hour * 10000 + e.minute * 100 + e.second; }

// A stable sort that moves each event once: the order is found over indices.
template <class Less>
void StableSortEvents(std::vector<OrderEvent>& events, Less less) {
  std::vector<size_t> order(events.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The comparisons read events through the indices, so no event may be moved until this sort is
  // done; the loop below then empties the old vector.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(events[a], events[b]); });
  std::vector<OrderEvent> sorted;
  sorted.reserve(events.size());
  for (size_t i : order) sorted.push_back(std::move(events[i]));
  events.swap(sorted);
}

}  // namespace

void SortOrderEvents(std::vector<OrderEvent>& events, OrderLogSort sort, bool consolidated) {
  // Settles equal keys by time and then by order number. Events that match in both stay in file
  // order, because the sort is stable. The consolidated time is compared as text, character by
  // character.
  auto tie = [consolidated](const OrderEvent& a, const OrderEvent& b) {
    if (consolidated) {
      if (a.timeText != b.timeText) return a.timeText < b.timeText;
    } else if (TimeOfDay(a) != TimeOfDay(b)) {
      return TimeOfDay(a) < TimeOfDay(b);
    }
    return a.orderNumber < b.orderNumber;
  };
  auto by = [&](auto key) {
    StableSortEvents(events, [&](const OrderEvent& a, const OrderEvent& b) {
      // A reference serves both kinds of key: it extends the life of a code returned by value and
      // avoids a copy of a string. The string keys below need their explicit return type for this,
      // as a lambda would otherwise return a copy at each comparison.
      const auto& ka = key(a);
      const auto& kb = key(b);
      if (ka != kb) return ka < kb;
      return tie(a, b);
    });
  };
  switch (sort) {
    case OrderLogSort::kTime:
      // An order log file is left as it was read under this choice, even if its times are not
      // ascending.
      if (consolidated) StableSortEvents(events, tie);
      return;
    case OrderLogSort::kScripCode: return by([](const OrderEvent& e) { return e.scripCode; });
    case OrderLogSort::kScripId: return by([](const OrderEvent& e) -> const std::string& { return e.scripId; });
    case OrderLogSort::kClientId: return by([](const OrderEvent& e) -> const std::string& { return e.clientId; });
  }
}

// The same code can give different letters in different reports: 19 is 'A' in the client
// rectification report and a blank in the list of orders.
char OrderActionLetter(int16_t code, OrderReport report) {
  switch (report) {
    case OrderReport::kClientRectification: return code == 19 ? 'A' : code == 20 ? 'R' : ' ';
    case OrderReport::kInstRectification: return code == 21 ? 'A' : code == 22 ? 'R' : ' ';
    case OrderReport::kOrders:
    case OrderReport::kConsolidated:
      switch (code) {
        case 1: case 4: case 7: case 8: case 9: case 12: case 15: case 17: return 'A';
        case 2: case 5: case 10: case 13: return 'U';
        case 3: case 6: case 11: case 14: case 16: case 18: return 'D';
        default: return ' ';
      }
  }
  return ' ';
}

std::string RetentionText(int16_t retention) {
  static const char* const kTexts[] = {"IOC", "EOSESS", "EOTODY", "EOD", "EOSTLM"};
  // The range test keeps the index inside the five texts; it must be widened along with the array.
  return retention >= 0 && retention <= 4 ? std::string(kTexts[retention]) : std::string();
}

void PrintOrderLog(ReportWriter& out, const protocol::ExportFileHeader& header, const std::vector<OrderEvent>& events,
                   OrderReport report, bool wide, bool lendingFile, int linesPerPage) {
  // onPage counts printed records, not lines. With a limit of 50, a full narrow page holds 50
  // records of four lines each, 200 lines besides its header.
  int page = 1, onPage = 0;
  // Written before any record is looked at, so a header appears even if no event belongs to the
  // report.
  PageHeader(out, header, report, wide, lendingFile, page);
  for (const OrderEvent& e : events) {
    // Comes before the page test, so events of other reports neither use up room nor start a page.
    if (!Prints(e, report)) continue;
    // Tested before a record is written, so a page is opened only when there is a record for it.
    // With a limit of 50, exactly 50 records give one page, and 120 give three, with breaks before
    // the 51st and the 101st. The limit is expected to be at least 1.
    if (onPage == linesPerPage) {
      out.Raw(ColumnRule(report, wide) + "\n\n\f");
      onPage = 0;
      PageHeader(out, header, report, wide, lendingFile, ++page);
    }
    RecordLines(out, e, report, wide, lendingFile);
    ++onPage;
  }
  // Closes the last page, since the loop closes a page only when another follows. With no record
  // printed there is nothing to close.
  if (onPage >= 1) out.Raw(ColumnRule(report, wide));
}

}  // namespace dorvik
