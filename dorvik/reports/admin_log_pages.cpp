// The admin log's pages: the header every section shares, the four tables
// (trader limits ordinary and lending, scrip-wise, group-wise, general
// activities), the action letters and the two orders.
#include <algorithm>
#include <array>
#include <span>

#include "dorvik/reports/admin_log_report.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/admin_log_texts.h"

namespace dorvik {
namespace {

// Narrow columns are labelled downwards over the six lines: the one after Alias reads U, T, R. The
// column widths must agree with kTraderRule and with the row formats in TraderLines, since nothing
// checks them against each other.
constexpr const char* kTraderHeading[] = {
    "|Trd|Alias |U|C|R|A|O|B|R|S|6|M|R|A|C|R|B|U|U|Gr    |Gr    |NetVal|  NetBuy  | NetSell  |  Single  |Single| Time|O|Reply Message   |",
    "|r  |      |T|D|e|c|L|T|e|L|A|Q|e|u|l|e|l|Q|G|Buy   |Sell  |      |    Qty   |   Qty    |  Ord Qty |OrdVal|     |T|                |",
    "|   |      |R| |s|t| | |s| |7| |s|c|R|s|o|L|L|      |      |      |          |          |          |      |     | |                |",
    "|   |      | | |F|i| | |F| |A| |F| |e|F|c| | |      |      |      |          |          |          |      |     | |                |",
    "|   |      | | |l|v| | |l| | | |l| |c|l|k| | |      |      |      |          |          |          |      |     | |                |",
    "|   |      | | |d|e| | |f| | | |d| | |d|D| | |      |      |      |          |          |          |      |     | |                |",
};
constexpr const char* kTraderRule =
    "|___|______|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|______|______|______|__________|__________|__________|______|_____|_|________________|";
// The lending table has 11 flag columns where the ordinary one has 17, so it needs its own
// heading, rule and row formats.
constexpr const char* kLendingTraderHeading[] = {
    "|Trd|Alias |U|C|C|A|6|M|C|A|C|S|S|GL    |GL    |NetVal|DefBorrow |DefLend   |  MaxQty  |MaxVal| Time|O|Reply Message   |",
    "|r  |      |T|D|R|c|A|Q|R|u|l|e|e|Borrow|Lend  |      |          |          |          |      |     |T|                |",
    "|   |      | | | |t|7| |E|c|R|t|t|      |      |      |          |          |          |      |     | |                |",
    "|   |      | | | |i|A| |G| |e|G|S|      |      |      |          |          |          |      |     | |                |",
    "|   |      | | | |v| | | | |c|B|B|      |      |      |          |          |          |      |     | |                |",
    "|   |      | | | |e| | | | | |L|L|      |      |      |          |          |          |      |     | |                |",
};
constexpr const char* kLendingTraderRule =
    "|___|______|_|_|_|_|_|_|_|_|_|_|_|______|______|______|__________|__________|__________|______|_____|_|________________|";
constexpr const char* kScripHeading =
    "|TraderId|ScCode|  Scrip Id |Buy Limit|Sell limit| Time|Opr Type|Reply Message                                     |";
// Only the two limit captions differ from kScripHeading. The widths are equal, so both share
// kScripRule and one row format.
constexpr const char* kLendingScripHeading =
    "|TraderId|ScCode|  Scrip Id |BorrLimit|Lend limit| Time|Opr Type|Reply Message                                     |";
constexpr const char* kScripRule =
    "|________|______|___________|_________|__________|_____|________|__________________________________________________|";
constexpr const char* kGroupHeading =
    "|Trader Id|GrName|Buy Limit |Sell limit| Time|Opr Type|Reply Message                                     |";
constexpr const char* kGroupRule =
    "|_________|______|__________|__________|_____|________|__________________________________________________|";
constexpr const char* kGeneralHeading =
    "|Trader Id|    Opr Type       |   Old Pwd |  New Pwd  | Time|Reply Message                                     |";
constexpr const char* kGeneralRule =
    "|_________|___________________|___________|___________|_____|__________________________________________________|";

// The flags each trader limits layout prints, in column order.
constexpr TraderFlag kOrdinaryFlags[] = {kUnrestRights, kScripMasDnload, kReserveFld30, kActiveStatus, kOddlot,
                                         kBasket, kReserveFld20, kStoploss, kSixASevenA, kMemQuery, kReserveFld24,
                                         kAuction, kClientRectify, kReserveFld28, kBlockDeal, kUnrestQtyLmt,
                                         kUnrestGroupLmt};
// The six flags without a lending column are left out. A change of order or count here must be
// matched in the heading, the rule and the "%c" columns of TraderLines.
constexpr TraderFlag kLendingFlags[] = {kUnrestRights, kScripMasDnload, kReserveFld30, kActiveStatus, kSixASevenA,
                                        kMemQuery, kReserveFld24, kAuction, kClientRectify, kUnrestQtyLmt,
                                        kUnrestGroupLmt};

// A character for a "%c" column: a NUL would cut the text line, so a blank.

std::string Piece(const std::string& text, size_t from, size_t length) {
  // substr throws when it starts past the end of the text, so a short alias or reply gives an
  // empty piece for its later lines instead.
  return from < text.size() ? text.substr(from, length) : std::string();
}

// The rule under the last line of a table. Only the trader table has a separate lending form.
const char* ClosingRule(AdminLogSection section, bool lendingFile) {
  switch (section) {
    case kTraderLimits: return lendingFile ? kLendingTraderRule : kTraderRule;
    case kScripLimits: return kScripRule;
    case kGroupLimits: return kGroupRule;
    case kGeneralActivities: return kGeneralRule;
  }
  // Reached only for a value outside the four sections; it keeps the function from ending without
  // a result.
  return kTraderRule;
}

// Printed at the start of a section and again after a page break, with the page number supplied by
// PrintAdminLog.
void PageHeader(ReportWriter& out, const protocol::AdminLogLayout& l, AdminLogSection section, bool lendingFile,
                int page) {
  out.Row("%85s%42s%2d\n", {std::string(OrganisationName(lendingFile)), std::string("Page:"), int64_t{page}});
  out.Row("%10s%7ld\n", {std::string("Broker Id. :"), int64_t{l.memberId}});
  // Century and year are separate two-digit parts, so 20 and 5 print as 2005. The text comes to
  // ten characters.
  const std::string date = FormatRow("%02d/%02d/%02d%02d", {int64_t{l.day}, int64_t{l.month}, int64_t{l.century},
                                                             int64_t{l.year}});
  // The date fills "%10s" exactly and follows the colon directly; the scrip section's "%11s" puts
  // one blank between them.
  out.Row(section == kScripLimits ? "%82s%11s\n" : "%82s%10s\n", {std::string("ADMIN LOG AS ON:"), date});
  out.Row("%82s\n\n", {std::string(kAdminLogTitles[section])});
  switch (section) {
    case kTraderLimits:
      out.Raw(" " + Rule(lendingFile ? 118 : 128) + "\n");
      for (const char* line : lendingFile ? kLendingTraderHeading : kTraderHeading) out.Raw(std::string(line) + "\n");
      out.Raw(std::string(ClosingRule(section, lendingFile)) + "\n");
      return;
    case kScripLimits:
      out.Raw(Rule(115) + "\n" + (lendingFile ? kLendingScripHeading : kScripHeading) + "\n" + kScripRule + "\n");
      return;
    case kGroupLimits: out.Raw(Rule(105) + "\n" + kGroupHeading + "\n" + kGroupRule + "\n"); return;
    case kGeneralActivities: out.Raw(Rule(111) + "\n" + kGeneralHeading + "\n" + kGeneralRule + "\n"); return;
  }
}

// One record takes three printed lines. The alias is split after 6 characters and the reply after
// 16 and 32, so a reply of 40 characters appears as 16, 16 and 8. The third line also draws the
// rule beneath the record, with the rest of the reply in its last cell.
void TraderLines(ReportWriter& out, const AdminLogEntry& e, bool lendingFile) {
  // The ordinary row takes 30 values: trader and alias, 17 flags, seven limits, hour, minute,
  // action and reply. The lending row takes 24. Adding more than two columns to the ordinary row
  // means enlarging this array, as add does not check the bound.
  std::array<RowValue, 32> values;
  size_t n = 0;
  auto add = [&](RowValue v) { values[n++] = std::move(v); };
  add(int64_t{e.traderId});
  add(e.alias.substr(0, 6));
  if (lendingFile)
    for (TraderFlag f : kLendingFlags) add(LineLetter(e.flags[f]));
  else
    for (TraderFlag f : kOrdinaryFlags) add(LineLetter(e.flags[f]));
  for (int32_t v : e.limits) add(int64_t{v});
  add(int64_t{e.hour});
  add(int64_t{e.minute});
  add(LineLetter(ActionCodeLetter(e.actionCode)));
  add(Piece(e.reply, 0, 16));
  // Covers just the n values filled in, so the unused slots of the array never reach the row
  // format.
  const std::span<const RowValue> line1(values.data(), n);
  const std::string alias2 = Piece(e.alias, 6, std::string::npos);
  if (lendingFile) {
    out.Row("|%03d|%6s|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%5dL|%5dL|%5dL|%10d|%10d|%10d|%5dL|%02d:%02d|%c|%16s|\n", line1);
    out.Row("|   |%6s| | | | | | | | | | | |      |      |      |          |          |          |      |     | |%16s|\n",
            {alias2, Piece(e.reply, 16, 16)});
    // The last piece is aligned left with "%-16s", unlike the two above it, and has no upper
    // length.
    out.Row("|___|______|_|_|_|_|_|_|_|_|_|_|_|______|______|______|__________|__________|__________|______|_____|_|%-16s|\n",
            {Piece(e.reply, 32, std::string::npos)});
  } else {
    out.Row("|%03d|%6s|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%c|%5dL|%5dL|%5dL|%10d|%10d|%10d|%5dL|%02d:%02d|%c|%16s|\n",
            line1);
    out.Row("|   |%6s| | | | | | | | | | | | | | | | | |      |      |      |          |          |          |      |     | |%16s|\n",
            {alias2, Piece(e.reply, 16, 16)});
    out.Row("|___|______|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|_|______|______|______|__________|__________|__________|______|_____|_|%-16s|\n",
            {Piece(e.reply, 32, std::string::npos)});
  }
}

// Outside the trader table a record is one row followed by its own rule, so these tables are
// already closed after any record.
void RecordLines(ReportWriter& out, AdminLogSection section, const AdminLogEntry& e, bool lendingFile) {
  const RowValue hour = int64_t{e.hour}, minute = int64_t{e.minute};
  switch (section) {
    case kTraderLimits: return TraderLines(out, e, lendingFile);
    case kScripLimits:
      out.Row("|%8d|%6d|%11s|%9d|%10d|%02d:%02d|%8c|%50s|\n",
              {int64_t{e.traderId}, int64_t{e.scripCode}, e.scripId, int64_t{e.buyQty}, int64_t{e.sellQty}, hour,
               minute, LineLetter(ActionCodeLetter(e.actionCode)), e.reply});
      out.Raw(std::string(kScripRule) + "\n");
      return;
    case kGroupLimits:
      // The values are printed without decimals in nine columns and followed by a fixed 'L', which
      // together fill the ten columns of the heading; 250 appears as 250L with six blanks before
      // it.
      out.Row("|%9d|%6s|%9.0fL|%9.0fL|%02d:%02d|%8c|%50s|\n",
              {int64_t{e.traderId}, e.groupName, e.buyValue, e.sellValue, hour, minute,
               LineLetter(ActionCodeLetter(e.actionCode)), e.reply});
      out.Raw(std::string(kGroupRule) + "\n");
      return;
    case kGeneralActivities:
      out.Row("|%9d|%19s|%11s|%11s|%02d:%02d|%50s|\n",
              {int64_t{e.traderId}, e.operation, e.oldPasswordColumn, e.newPasswordColumn, hour, minute, e.reply});
      out.Raw(std::string(kGeneralRule) + "\n");
      return;
  }
}

// Packs the time into one number that sorts by the clock as long as minutes and seconds stay below
// 100: 9:05:07 becomes 90507 and 10:00:00 becomes 100000.
int TimeOfDay(const AdminLogEntry& e) { return e.hour * 10000 + e.minute * 100 + e.second; }
// Takes 64 bits so that the callers can subtract two 32-bit trader ids without overflow; the plain
// difference might not fit the int result.
int Sign(int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

// A code without a letter gives a blank, not a NUL, so its column keeps its width.
char ActionCodeLetter(int16_t code) {
  switch (code) {
    case 1: case 2: case 10: case 12: case 13: case 14: case 15: return 'U';
    case 9: return 'A';
    case 11: return 'D';
    case 16: case 17: case 18: case 19: case 20: case 21: return 'W';
    default: return ' ';
  }
}

// The trader id decides between entries of the same second. Entries equal in both compare as 0,
// which leaves their order to the sort.
int CompareAdminLogByTime(const AdminLogEntry& a, const AdminLogEntry& b) {
  if (const int d = Sign(TimeOfDay(a) - TimeOfDay(b))) return d;
  return Sign(int64_t{a.traderId} - b.traderId);
}

int CompareAdminLogByTrader(const AdminLogEntry& a, const AdminLogEntry& b) {
  if (const int d = Sign(int64_t{a.traderId} - b.traderId)) return d;
  // The trader ids are equal at this point, so only the time part of that comparison can still
  // decide.
  return CompareAdminLogByTime(a, b);
}

// Prints the entries in the order they are held, so sorting must be done beforehand. Page numbers
// run on across the sections, and a ticked section without entries still gets a page with its
// header. recordsPerPage must be at least 1: 0 would match before the first record and then never
// again.
void PrintAdminLog(ReportWriter& out, const AdminLogData& data, const std::array<bool, 4>& ticked, bool lendingFile,
                   int recordsPerPage) {
  int page = 0;
  for (int s = kTraderLimits; s <= kGeneralActivities; ++s) {
    if (!ticked[static_cast<size_t>(s)]) continue;
    const auto section = static_cast<AdminLogSection>(s);
    PageHeader(out, data.layout, section, lendingFile, ++page);
    int onPage = 0;
    for (const AdminLogEntry& e : data.sections[static_cast<size_t>(s)]) {
      // Tested before a record is printed, so a page is opened only when there is something to put
      // on it. At 25 per page, 60 records give pages of 25, 25 and 10, and 50 records give two
      // pages with no empty third.
      if (onPage == recordsPerPage) {
        // The form feed belongs to the page being left, so it must come before the next header. In
        // the other three tables this rule follows the one RecordLines has just printed.
        out.Raw(std::string(ClosingRule(section, lendingFile)) + "\n\f");
        PageHeader(out, data.layout, section, lendingFile, ++page);
        onPage = 0;
      }
      RecordLines(out, section, e, lendingFile);
      ++onPage;
    }
    // Only a partly filled last trader page gets this extra rule; a page that is exactly full, or
    // a section without entries, goes straight to the form feed.
    if (section == kTraderLimits && onPage >= 1 && onPage < recordsPerPage)
      out.Raw(std::string(ClosingRule(section, lendingFile)) + "\n");
    // Ends the section's last page, so the next ticked section starts on a new one.
    out.Raw("\f");
  }
}

}  // namespace dorvik
