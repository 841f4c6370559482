// The BDA details (close-out statement) and the rejected entitlements.
#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/auction_report.h"

namespace dorvik {
namespace {

// n must not be negative, as the cast would turn it into a huge length.
std::string Dashes(int n) { return std::string(static_cast<size_t>(n), '-'); }

// Rows here begin with a newline instead of ending with one, so whatever follows has to bring its
// own line break.
void RunHeading(ReportWriter& out, const AuctionPrint& p, int page) {
  out.Row("\n%26s  %11s%10s %15s%15s%d", {Text(std::string(OrganisationName(p.lendingFile))), Text("Run Date : "),
                                          Text(p.runDate), kBlank, Text("Page : "), Num(page)});
}

void PrintCloseOutHeading(ReportWriter& out, const AuctionPrint& p, int page) {
  RunHeading(out, p, page);
  out.Row("\n%7s%40s%9s%8ld\n", {Text("Name : "), Text(p.header.memberName), Text("Cl. No. "), Num(p.header.memberNo)});
  out.Row("\n%16s%11s\n", {kBlank, Text("BDA DETAILS")});
  // 94 is the table's width: columns of 10, 10, 11, 13, 10, 11, 10 and 10 make 85, plus nine bars.
  // The record row's field widths add up to the same, so a change to one column touches heading,
  // row and rule.
  out.Raw(Dashes(94));
  out.Raw("\n|Scrip Code|  Bdc No  |Tot Auc Qty|Qty Auctioned|Qty Cl Out|Cl Out Rate| Auc Rate |Cl Out Val|\n");
  out.Raw("|----------|----------|-----------|-------------|----------|-----------|----------|----------|");
}

void PrintCloseOutRule(ReportWriter& out) { out.Raw("\n" + Dashes(94) + "\n"); }

// The table for reasons 2 to 4: seven columns totalling 107 and eight bars give the 115 dashes
// drawn above and below it.
const char* kShortColumns =
    "\n|BuySellFlag|ScripCode  |ScripName   |OppMemberId|          OppMemberName                 |  Bdc No   | Entl Type |\n"
    "|-----------|-----------|------------|-----------|----------------------------------------|-----------|-----------|";

// The reason picks both the explanation and the table. Reason 1 draws its own 131-wide table with
// two rate columns and returns early; reasons 2 to 4 break out to the shared narrow one. Any other
// value, such as the 0 passed for an empty list, stops after the name line.
void PrintEntitlementHeading(ReportWriter& out, const AuctionPrint& p, int page, int16_t reason) {
  RunHeading(out, p, page);
  out.Row("\n%7s%-40s%9s%8ld\n", {Text("Name : "), Text(p.header.memberName), Text("Cl. No. "), Num(p.header.memberNo)});
  switch (reason) {
    case 1:
      out.Row("\n%58s\n", {Text("ENTITLEMENTS EXCEPTION (Market Rate < Cost of Procurement)")});
      out.Raw("\n On the date of rectification the market value of entitlement is lower than the");
      out.Raw("\n cost of procurment of entitlement, hence the  entitlement have not been closed");
      out.Raw("\n out as the Buyer has option to buy the rights entitlements from the market.\n");
      out.Raw(Dashes(131));
      out.Raw("\n|B/S|ScripCode  |ScripName   |OppMemberId|          OppMemberName                 |  Bdc No   | Entl Type "
              "|ClosingRate|Entl. Rate |\n");
      out.Raw("|---|-----------|------------|-----------|----------------------------------------|-----------|-----------"
              "|-----------|-----------|");
      return;
    case 2:
      out.Row("\n%51s\n", {Text("ENTITLEMENTS EXCEPTION (Entitlement Rate not known)")});
      break;
    case 3:
      out.Row("\n%41s\n", {Text("ENTITLEMENTS EXCEPTION (De-listed Scrips)")});
      out.Raw(p.lendingFile ? "\n The below mentioned scrips are delisted/suspended by the ZAG Share Holding Ltd. ,"
                            : "\n The below mentioned scrips are delisted/suspended by the Kudrin Stock Exchange Ltd. ,");
      out.Raw("\n hence are closed out as per Exchange procedure.\n");
      break;
    case 4:
      out.Row("\n%32s\n", {Text("ENTITLEMENTS EXCEPTION (Reason 4)")});
      break;
    default:
      return;
  }
  out.Raw(Dashes(115));
  out.Raw(kShortColumns);
}

void PrintEntitlementLine(ReportWriter& out, const AuctionRejectedEntitlement& e) {
  // A zero flag prints as a blank. The unsigned char step keeps a character above 127 from
  // becoming a negative number.
  const RowValue flag = int64_t{static_cast<unsigned char>(e.buySellFlag ? e.buySellFlag : ' ')};
  if (e.reason == 1)
    out.Row("\n|%1c%1c%1c|%11ld|%12s|%11ld|%40s|%11ld|%6s%5s|%8ld.%02ld|%8ld.%02ld|",
            {int64_t{' '}, flag, int64_t{' '}, Num(e.scripCode), Text(e.scripName), Num(e.oppositeMemberId),
             Text(e.oppositeMemberName), Num(e.bdcNo), Text(e.entitlementType), kBlank, Num(e.closingRate / 100),
             Num(e.closingRate % 100), Num(e.entitlementRate / 100), Num(e.entitlementRate % 100)});
  else if (e.reason >= 2 && e.reason <= 4)
    out.Row("\n|%5s%1c%5s|%11ld|%12s|%11ld|%40s|%11ld|%6s%5s|",
            {kBlank, flag, kBlank, Num(e.scripCode), Text(e.scripName), Num(e.oppositeMemberId),
             Text(e.oppositeMemberName), Num(e.bdcNo), Text(e.entitlementType), kBlank});
}

// Must use the same reason as the heading above it, or the closing line differs in width from its
// table.
void PrintEntitlementRule(ReportWriter& out, int16_t reason) {
  if (reason == 1) out.Raw("\n" + Dashes(131) + "\n");
  else if (reason >= 2 && reason <= 4) out.Raw("\n" + Dashes(115) + "\n");
}

}  // namespace

void PrintCloseOutStatement(ReportWriter& out, const AuctionPrint& p, const std::vector<AuctionCloseOut>& records) {
  int page = 0, counter = 0;
  PrintCloseOutHeading(out, p, ++page);
  for (const AuctionCloseOut& c : records) {
    // Tested before a record is printed, not after, so a full last page is not followed by an
    // empty one: 80 records at 40 per page break once, before the 41st. With no records the
    // heading and rule are still printed.
    if (counter == p.linesPerPage) {
      PrintCloseOutRule(out);
      out.Raw("\f");
      counter = 0;
      PrintCloseOutHeading(out, p, ++page);
    }
    // Rates and values are whole hundredths: 12305 prints as 123.05, the %02ld keeping the zero.
    out.Row("\n|%10ld|%10ld|%11ld|%13ld|%10ld|%8ld.%02ld|%7ld.%02ld|%7ld.%02ld|",
            {Num(c.scripCode), Num(c.bdcNo), Num(c.totalAuctionQty), Num(c.qtyAuctioned), Num(c.qtyClosedOut),
             Num(c.closeOutRate / 100), Num(c.closeOutRate % 100), Num(c.auctionRate / 100), Num(c.auctionRate % 100),
             Num(c.closeOutValue / 100), Num(c.closeOutValue % 100)});
    ++counter;
  }
  PrintCloseOutRule(out);
}

void PrintRejectedEntitlements(ReportWriter& out, const AuctionPrint& p,
                               const std::vector<AuctionRejectedEntitlement>& records) {
  int page = 0, counter = 0;
  PrintEntitlementHeading(out, p, ++page, records.empty() ? int16_t{0} : records[0].reason);
  for (size_t i = 0; i < records.size(); ++i) {
    // Reasons 1, 1, 2 give two pages even when the first has room. Records are taken in the order
    // given, so a reason that comes back later starts another page. linesPerPage must be at least
    // 1, since 0 would match at i = 0, where there is no previous record.
    if (counter == p.linesPerPage || (i > 0 && records[i].reason != records[i - 1].reason)) {
      // The rule closes the previous record's table and the heading opens the new one's, so the
      // two calls take different reasons.
      PrintEntitlementRule(out, records[i - 1].reason);
      out.Raw("\f");
      counter = 0;
      PrintEntitlementHeading(out, p, ++page, records[i].reason);
    }
    PrintEntitlementLine(out, records[i]);
    ++counter;
  }
  // The guard is needed because back() on an empty vector is undefined; an empty list ends with
  // its heading alone.
  if (!records.empty()) PrintEntitlementRule(out, records.back().reason);
}

}  // namespace dorvik
