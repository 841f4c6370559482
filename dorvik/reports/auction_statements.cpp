// The offer status statement (standalone and as the money statement's
// offer status part) and the delivery statement.
#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/auction_report.h"

namespace dorvik {
namespace {

std::string ExchangeName(bool lendingFile) {
  return lendingFile ? "ZAG SHARE HOLDING LTD. " : "KUDRIN STOCK EXCHANGE LTD. ";
}
std::string SettlementLabel(bool lendingFile) { return lendingFile ? " SLB Sett. No. : " : " NARV Sett. No. : "; }

// A format for both schemes: the lending scheme's lacks its last "%3s%1c".
std::string Scheme(std::string format, bool lendingFile) {
  // Cuts the six characters of the last "%3s%1c" and keeps what follows, so "%12s%1c%3s%1c\n"
  // becomes "%12s%1c\n". A format without that pair comes back unchanged.
  if (!lendingFile) return format;
  const size_t at = format.rfind("%3s%1c");
  if (at != std::string::npos) format.erase(at, 6);
  return format;
}
// The values of a line; the lending scheme's without the last two.
std::vector<RowValue> SchemeValues(std::vector<RowValue> values, bool lendingFile) {
  // Counterpart of Scheme: the two dropped values are the last column and its bar. Use both on the
  // same line, or the number of values no longer matches the format.
  if (lendingFile && values.size() >= 2) values.resize(values.size() - 2);
  return values;
}

// --- Offer status ---

void PrintOfferStatusHeading(ReportWriter& out, const AuctionPrint& p, bool inMoney, int page) {
  // Printed at the start of the report and again after each form feed. The lending scheme gets a
  // notice line only when lendingAuctionFile is set, while the member's name line is printed in
  // each case.
  const bool lend = p.lendingFile;
  out.Row("%27s%20s%12s%-14s%13s%7d%25s%7s%3d\n\n",
          {Text(ExchangeName(lend)), kBlank, Text(" Run Date : "), Text(p.runDate), Text(SettlementLabel(lend)),
           Num(p.header.settlementNo), kBlank, Text(" Page: "), Num(page)});
  const std::string name = "\n%7s%40s%11s%8ld\n";
  const std::vector<RowValue> nameValues = {Text("Name : "), Text(p.header.memberName), Text(" Cl. No. : "),
                                            Num(p.header.memberNo)};
  if (!inMoney) {
    if (!lend) out.Row("%45s%12s\n ", {Text("Offer Status Report for NARV Auction Notice No. : "), Text(p.header.noticeNo)});
    else if (p.lendingAuctionFile)
      out.Row("%45s%12s\n ", {Text("Offer Status Report for Buyin Auction Notice No. : "), Text(p.header.noticeNo)});
    out.Row(name, nameValues);
  } else {
    if (!lend) out.Row("%40s%12s%14s\n", {Text("MONEY  STATEMENT for NARV Auction Notice No. "), Text(p.header.noticeNo), kBlank});
    else if (p.lendingAuctionFile)
      out.Row("%40s%12s%14s\n",
              {Text("MONEY  STATEMENT for SLB Buyin Auction Notice No. "), Text(p.header.noticeNo), kBlank});
    out.Row(name, nameValues);
    // This row has no newline of its own; the one-character row after the branches ends it.
    out.Row("\n%30s%48s", {kBlank, Text("STATUS  OF  OFFERS")});
  }
  out.Row("%1c\n", {int64_t{' '}});
  // The row that follows adds one more underscore and the newline, giving 130 or 134. The
  // difference of 4 is the width of the "%3s%1c" column that the lending scheme lacks.
  out.Raw(std::string(lend ? 129 : 133, '_'));
  out.Row("%1c\n", {int64_t{'_'}});
  // Lets each column heading be written once in its full form; the format and its values are
  // shortened together for the lending scheme.
  auto row = [&](const char* format, std::vector<RowValue> values) {
    out.Row(Scheme(format, lend), SchemeValues(std::move(values), lend));
  };
  // Six blank-and-bar pairs, 12 values, for the six columns from the offered quantity to the
  // delivery type. Two of the heading lines leave all of them empty.
  std::vector<RowValue> sixBlanks;
  for (int i = 0; i < 6; ++i) sixBlanks.insert(sixBlanks.end(), {kBlank, kBar});
  std::vector<RowValue> a = {kBar, kBlank, Text("Security"), kBlank, kBar, kBlank, Text("For Information Only"), kBlank, kBar};
  a.insert(a.end(), sixBlanks.begin(), sixBlanks.end());
  // The group titles span the columns below them: 5+8+8 = 21 covers code, bar and name (6+1+14),
  // and 10+20+13 = 43 covers the three rates with their two bars (10+1+17+1+14).
  row("%1c%5s%8s%8s%1c%10s%20s%13s%1c%13s%1c%10s%1c%12s%1c%12s%1c%12s%1c%3s%1c\n", a);
  row("%1c%21s%1c%43s%1c%2s%8s%3s%1c%10s%1c%2s%8s%2s%1c%3s%6s%3s%1c%12s%1c%3s%1c\n",
      {kBar, Text("_____________________"), kBar, Text("___________________________________________"), kBar, kBlank,
       Text("Quantity"), kBlank, kBar, Text("  Rate  "), kBar, kBlank, Text("Quantity"), kBlank, kBar, kBlank,
       Text("Credit"), kBlank, kBar, Text("  ClientId  "), kBar, Text("Del"), kBar});
  row("%1c%1s%4s%1s%1c%2s%4s%8s%1c%10s%1c%17s%1c%2s%10s%2s%1c%2s%7s%4s%1c%2s%4s%4s%1c%2s%8s%2s%1c%4s%4s%4s%1c%12s%1c%"
      "3s%1c\n",
      {kBar, kBlank, Text("Code"), kBlank, kBar, kBlank, Text("Name"), kBlank, kBar, Text("Std Rate"), kBar,
       Text("Highest Off. Rate"), kBar, kBlank, Text("Closed Out"), kBlank, kBar, kBlank, Text("Offered"), kBlank, kBar,
       kBlank, Text("(Rs)"), kBlank, kBar, kBlank, Text("Accepted"), kBlank, kBar, kBlank, Text("(Rs)"), kBlank, kBar,
       kBlank, kBar, Text("Typ"), kBar});
  // Has 18 values of its own, and the 12 blanks appended below bring it to the 30 that the format
  // takes.
  std::vector<RowValue> d = {kBar,   kBlank,     kBar,  kBlank,           kBar,       kBlank, Text("(Rs)"),
                             kBlank, kBar,       Text(" Accepted "),      Text("(Rs)"), kBlank, kBar,  kBlank,
                             Text("Rate"),       Text(" (Rs)"),           kBlank,     kBar};
  d.insert(d.end(), sixBlanks.begin(), sixBlanks.end());
  row("%1c%6s%1c%14s%1c%2s%4s%4s%1c%10s%4s%3s%1c%3s%4s%5s%2s%1c%13s%1c%10s%1c%12s%1c%12s%1c%12s%1c%3s%1c\n", d);
  row("%1c%6s%1c%14s%1c%10s%1c%17s%1c%14s%1c%13s%1c%10s%1c%12s%1c%12s%1c%12s%1c%3s%1c\n",
      {kBar, Text("______"), kBar, Text("______________"), kBar, Text("__________"), kBar, Text("_________________"),
       kBar, Text("______________"), kBar, Text("_____________"), kBar, Text("__________"), kBar, Text("____________"),
       kBar, Text("____________"), kBar, Text("____________"), kBar, Text("___"), kBar});
}

// Kept twice by the report, once for the current page and once for the whole run.
struct OfferSums {
  int64_t offered = 0, accepted = 0;
  double credit = 0;
};

// Closes the table with a row of underscores and prints the sums of the page. The caller resets
// the sums afterwards.
void PrintOfferStatusPageTotal(ReportWriter& out, bool lend, const OfferSums& page) {
  out.Row(Scheme("%1c%6s%1c%14s%1c%10s%1c%13s%1c%14s%1c%13s%1c%10s%1c%12s%1c%12s%1c%12s%1c%3s%1c\n", lend),
          SchemeValues({kBar, Text("______"), kBar, Text("______________"), kBar, Text("__________"), kBar,
                        Text("_________________"), kBar, Text("______________"), kBar, Text("_____________"), kBar,
                        Text("__________"), kBar, Text("____________"), kBar, Text("____________"), kBar,
                        Text("____________"), kBar, Text("___"), kBar},
                       lend));
  // The widths follow the data row. The columns up to the bar after the closed out rate take
  // 1+6+1+14+1+10+1+17+1+14+1 = 67, so the offered total lands under its 13 wide column. The 12
  // blanks then stand for the bar, the 10 wide rate and the next bar.
  out.Row("%-67s%13ld%12s%12ld%1c%12.2f\n",
          {Text("PAGE TOTAL :"), Num(page.offered), kBlank, Num(page.accepted), kBar, Money(page.credit)});
}

// --- Delivery ---

std::string Middle(bool lend) {
  // Format of the security columns, which sit between the receive and deliver sides. The lending
  // scheme has no delivery type, so its version lacks the leading "%3s%c".
  return lend ? "%11s%c%7s%1c%13s%1c%10s%1c" : "%3s%c%11s%c%7s%1c%13s%1c%10s%1c";
}
std::vector<RowValue> MiddleValues(bool lend, std::vector<RowValue> all) {
  // Drops the delivery type and its bar to match the shorter format. Callers pass the full ten
  // values in both schemes, so the type has to stay first in the list.
  if (lend) all.erase(all.begin(), all.begin() + 2);
  return all;
}

// Prints the titles and the eight-line column heading. It is repeated after each form feed, with
// the page number supplied by the caller.
void PrintDeliveryHeading(ReportWriter& out, const AuctionPrint& p, int page) {
  const bool lend = p.lendingFile;
  out.Row("%18s\n", {Text("DELIVERY STATEMENT")});
  out.Row("%27s%45s%12s%-14s%13s%-7d%7s%3d\n",
          {Text(ExchangeName(lend)), kBlank, Text(" Run Date : "), Text(p.runDate), Text(SettlementLabel(lend)),
           Num(p.header.settlementNo), Text(" Page: "), Num(page)});
  if (!lend)
    out.Row("\n%60s%12s\n ", {Text("Details of Receive/Delivery Orders for NARV Auction Notice No. : "), Text(p.header.noticeNo)});
  else if (p.lendingAuctionFile)
    out.Row("\n%60s%12s\n ",
            {Text("Details of Receive/Delivery Orders for SLB Buyin Auction Notice No. : "), Text(p.header.noticeNo)});
  out.Row("\n%7s%40s%11s%8ld\n", {Text("Name : "), Text(p.header.memberName), Text(" Cl. No. : "), Num(p.header.memberNo)});
  const RowValue receive = Text("                 RECEIVE   FROM             ");
  const RowValue security = Text("               SECURITY DETAILS             ");
  const RowValue deliver = Text("                 DELIVER TO              ");
  if (!lend) {
    // The rule is one character shorter than its field, so it starts one place in from the left:
    // 136 in 137 here, 132 in 133 for the lending scheme. Its 4 fewer characters are the delivery
    // type column and its bar.
    out.Row("%137s\n", {Text(std::string(136, '_'))});
    out.Row("%1c%43s%1c%48s%1c%41s%1c\n", {kBar, receive, kBar, security, kBar, deliver, kBar});
    // clang-format off
    out.Row("%136s\n", {Text("|____________________________________________|________________________________________________|_________________________________________|")});
    // clang-format on
  } else {
    out.Row("%133s\n", {Text(std::string(132, '_'))});
    out.Row("%1c%43s%1c%44s%1c%41s%1c\n", {kBar, receive, kBar, security, kBar, deliver, kBar});
    // clang-format off
    out.Row("%132s\n", {Text("|____________________________________________|____________________________________________|_________________________________________|")});
    // clang-format on
  }
  // The formats of the later lines are joined from a left part, this middle and a right part, and
  // the values must be appended in that same order.
  const std::string middle = Middle(lend);
  const std::string right = "%4s%1c%11s%1c%4s%1c%9s%1c%6s%1c%2s%1c\n";
  auto spaces = [](int n) { return Text(std::string(static_cast<size_t>(n), ' ')); };
  auto unders = [](int n) { return Text(std::string(static_cast<size_t>(n), '_')); };
  // Line 5.
  std::vector<RowValue> v = {kBar, Text("Delv. "), kBar, Text("Sb"), kBar, Text("Brkr"), kBar, kBlank, Text("Broker"),
                             kBlank, kBar, Text("*Own"), kBar, Text("   Qty   "), kBar};
  std::vector<RowValue> m = MiddleValues(lend, {Text("Dlv"), kBar, Text(" ClientId  "), kBar, Text(" Code  "), kBar,
                                                Text("    Name     "), kBar, Text("   Std.   "), kBar});
  v.insert(v.end(), m.begin(), m.end());
  v.insert(v.end(), {Text("Brkr"), kBar, kBlank, Text("Broker"), kBlank, kBar, Text("Bank"), kBar, Text("   Qty   "), kBar,
                     Text("Delv. "), kBar, Text("Sb"), kBar});
  out.Row("%1c%6s%1c%2s%1c%4s%1c%4s%6s%4s%1c%4s%1c%9s%1c" + middle + "%4s%1c%2s%6s%3s%1c%4s%1c%9s%1c%6s%1c%2s%1c\n", v);
  // Line 6.
  v = {kBar, Text("OrdId"), kBar, Text("Id"), kBar, Text(" No."), kBar, kBlank, Text("Bank"), kBlank, kBar, Text("Bank"),
       kBar, kBlank, kBar};
  m = MiddleValues(lend, {Text("Typ"), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, Text(" Rate(Rs) "), kBar});
  v.insert(v.end(), m.begin(), m.end());
  v.insert(v.end(), {Text(" No."), kBar, kBlank, Text("Name"), kBlank, kBar, Text("Code"), kBar, kBlank, kBar,
                     Text("OrdId"), kBar, Text("Id"), kBar});
  out.Row("%1c%6s%1c%2s%1c%4s%1c%5s%4s%5s%1c%4s%1c%9s%1c" + middle + "%4s%1c%3s%4s%4s%1c%4s%1c%9s%1c%6s%1c%2s%1c\n", v);
  // Lines 7 and 8.
  for (bool rule : {false, true}) {
    // The first pass prints blanks and the second underscores, which gives an empty line and then
    // the closing rule of the heading from the same widths.
    auto run = [&](int n) { return rule ? unders(n) : spaces(n); };
    v = {kBar, run(6), kBar, run(2), kBar, run(4), kBar, run(14), kBar, run(4), kBar, run(9), kBar};
    // The two stars point to the delivery type footnote. Both are left out for the lending scheme:
    // the stars by MiddleValues, the note by DeliveryFootnote.
    m = MiddleValues(lend, {rule ? Text("___") : Text("**"), kBar, run(11), kBar, run(7), kBar, run(13), kBar, run(10), kBar});
    v.insert(v.end(), m.begin(), m.end());
    v.insert(v.end(), {run(4), kBar, run(11), kBar, run(4), kBar, rule ? run(9) : run(7), kBar, run(6), kBar, run(2), kBar});
    out.Row("%1c%6s%1c%2s%1c%4s%1c%14s%1c%4s%1c%9s%1c" + middle + right, v);
  }
}

// left adds up the quantities on the receive side, right those on the deliver side.
struct DeliverySums {
  int64_t left = 0, right = 0;
};

void PrintDeliveryPageTotal(ReportWriter& out, bool lend, const DeliverySums& page) {
  std::vector<RowValue> v = {kBar, Text("______"), kBar, Text("__"), kBar, Text("____"), kBar, Text("______________"),
                             kBar, Text("____"), kBar, Text("_________"), kBar};
  std::vector<RowValue> m = MiddleValues(lend, {Text("___"), kBar, Text("___________"), kBar, Text("_______"), kBar,
                                                Text("_____________"), kBar, Text("__________"), kBar});
  v.insert(v.end(), m.begin(), m.end());
  v.insert(v.end(), {Text("____"), kBar, Text("___________"), kBar, Text("____"), kBar, Text("_________"), kBar,
                     Text("______"), kBar, Text("__"), kBar});
  out.Row("%1c%6s%1c%2s%1c%4s%1c%14s%1c%4s%1c%9s%1c" + Middle(lend) + "%4s%1c%11s%1c%4s%1c%9s%1c%6s%1c%2s%1c\n", v);
  // The quantity on the receive side starts after 1+6+1+2+1+4+1+14+1+4+1 = 36 characters, so the
  // label fills 36 and the sum falls under its 9 wide column.
  out.Row("%-36s%9ld%70s%9ld\n", {Text("PAGE TOTAL  : "), Num(page.left), kBlank, Num(page.right)});
}

// The notes explain the starred headings of the table. The caller decides through informationOnly
// whether the extra first note appears.
void DeliveryFootnote(ReportWriter& out, bool lend, bool informationOnly) {
  if (informationOnly) out.Raw("\n\n* For Information only");
  out.Raw("\n  This is your own Bank Code.Shares of this Bank Code will be delivered by the");
  out.Raw("\n  Offeror to the Clearing House which in turn will deliver the same to the");
  out.Raw("\n  concerned Bank\n");
  if (!lend) out.Raw("\n** Delv Type C : CDS, N : DEPRA, P : Physical, X : Closed Out\n");
}

// Cuts a name to the 11 characters that the deliver side has room for; a shorter or empty name is
// returned as it is.
std::string N11(const std::string& name) { return name.substr(0, 11); }

// Prints one record and adds its quantity to the page sums. Flag 'O' fills the receive side, with
// the opposite member id choosing the form, and 'B' fills only the deliver side. A record with
// another flag prints nothing and changes no sum.
void DeliveryLine(ReportWriter& out, const AuctionPrint& p, const AuctionDelivery& d, DeliverySums& page) {
  const bool lend = p.lendingFile;
  // A zero byte becomes a space, so that no NUL character gets into the printed text.
  const RowValue type = Text(std::string(1, d.deliveryType ? d.deliveryType : ' '));
  // The client text is a parameter because one of the cases below prints a label there instead of
  // the record's client id.
  auto middle = [&](const RowValue& client) {
    // The rate is held in hundredths: 12345 prints as 123.45.
    return MiddleValues(lend, {type, kBar, client, kBar, Num(d.scripCode), kBar, Text(d.scripName), kBar,
                               RowValue{d.standardRate / 100.0}, kBar});
  };
  // Same columns and widths as Middle(), but with number conversions for the code and the rate. A
  // change of width has to be made in both.
  const std::string middleFormat = lend ? "%11s%c%7ld%1c%13s%1c%10.2f%1c" : "%3s%c%11s%c%7ld%1c%13s%1c%10.2f%1c";
  const std::string emptyRight = "%4s%1c%11s%1c%4s%1c%9s%1c%6s%1c%2s%1c\n";
  std::vector<RowValue> blanksRight;
  for (int i = 0; i < 6; ++i) blanksRight.insert(blanksRight.end(), {kBlank, kBar});
  // The deliver side of a record, used when the member delivers to itself and for flag 'B'.
  const std::vector<RowValue> ownRight = {Num(d.oppositeMemberId), kBar, Text(N11(d.oppositeMemberName)), kBar,
                                          Num(d.bankCode), kBar, Num(d.quantity), kBar, Num(d.deliveryOrderId), kBar,
                                          Num(d.subId), kBar};
  // Joins the left, middle and right formats, and their values in the same order, into one row.
  // The values of each part must match its own format.
  auto line = [&](const std::string& leftFormat, std::vector<RowValue> left, const RowValue& client,
                  const std::string& rightFormat, const std::vector<RowValue>& right) {
    std::vector<RowValue> m = middle(client);
    left.insert(left.end(), m.begin(), m.end());
    left.insert(left.end(), right.begin(), right.end());
    out.Row(leftFormat + middleFormat + rightFormat, left);
  };
  if (d.flag == 'O') {
    // The member stands on both sides of this order, so both halves are filled and the quantity
    // counts in both sums.
    if (d.oppositeMemberId == p.header.memberNo) {
      line("%1c%6ld%1c%2d%1c%4ld%1c%14s%1c%4ld%1c%9ld%1c",
           {kBar, Num(d.deliveryOrderId), kBar, Num(d.subId), kBar, Num(d.oppositeMemberId), kBar,
            Text(N11(d.oppositeMemberName)), kBar, Num(d.bankCode), kBar, Num(d.quantity), kBar},
           Text(d.clientId), "%4ld%1c%11s%1c%4ld%1c%9ld%1c%6ld%1c%2d%1c\n", ownRight);
      page.left += d.quantity;
      page.right += d.quantity;
    } else if (d.oppositeMemberId == -2) {
      // With -2 there is no member to name. A bank code other than 0 shows the clearing house as
      // the source, and 0 shows the quantity as closed out; the deliver side stays blank.
      line("%1c%6ld%1c%2d%c%4s%1c%-14s%1c%4s%1c%9ld%1c",
           {kBar, Num(d.deliveryOrderId), kBar, Num(d.subId), kBar, kBlank, kBar,
            Text(d.bankCode != 0 ? "Clearing House" : "Closed Out"), kBar, kBlank, kBar, Num(d.quantity), kBar},
           Text(d.clientId), emptyRight, blanksRight);
      page.left += d.quantity;
    } else if (d.oppositeMemberId == -3) {
      // For -3 the client column holds the label " ClientId" rather than an id. When WithBdc() is
      // true, the row printed below carries the id itself.
      line(p.WithBdc() ? "%1c%6ld%1c%2d%c%4s%1c%-14s%1c%4s%1c%9ld%1c" : "%1c%6ld%1c%2d%c%4s%1c%14s%1c%4s%1c%9ld%1c",
           {kBar, Num(d.deliveryOrderId), kBar, Num(d.subId), kBar, kBlank, kBar,
            Text(d.bankCode != 0 ? "Clearing House" : "Compulsory Closed Out"), kBar, kBlank, kBar, Num(d.quantity),
            kBar},
           Text(" ClientId"), "%4s%1c%11s%1c%4s%1c%7s%1c%6s%1c%2s%1c\n", blanksRight);
      if (p.WithBdc()) {
        // Splits the number before its last two digits: 1234567 gives 12345, a dash and 67. The
        // second part is not zero padded, so 1205 gives 12 and 5.
        std::vector<RowValue> v = {kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, Num(d.bdcNo / 100), int64_t{'-'},
                                   Num(d.bdcNo % 100), kBar, kBlank, kBar, kBlank, kBar};
        v.insert(v.end(), {type, kBar, Text(d.clientId), kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar});
        v.insert(v.end(), blanksRight.begin(), blanksRight.end());
        out.Row("%1c%6s%1c%2s%c%4s%1c%-7ld%1c%-16ld%1c%4s%1c%7s%1c%3s%c%11s%c%7s%1c%13s%1c%10s%1c" + emptyRight, v);
      }
      page.left += d.quantity;
    } else {
      // An ordinary order from another member: only the receive side is filled, so only the left
      // sum grows.
      line("%1c%6ld%1c%2d%c%4ld%1c%14s%1c%4ld%1c%9ld%1c",
           {kBar, Num(d.deliveryOrderId), kBar, Num(d.subId), kBar, Num(d.oppositeMemberId), kBar,
            Text(N11(d.oppositeMemberName)), kBar, Num(d.bankCode), kBar, Num(d.quantity), kBar},
           Text(d.clientId), emptyRight, blanksRight);
      page.left += d.quantity;
    }
  } else if (d.flag == 'B') {
    // The receive side is blank apart from its bars, and only the right sum grows.
    line("%1c%6s%1c%2s%c%4s%1c%14s%1c%4s%1c%9s%1c",
         {kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar}, Text(d.clientId),
         "%4ld%1c%11s%1c%4ld%1c%9ld%1c%6ld%1c%2d%1c\n", ownRight);
    page.right += d.quantity;
  }
}

}  // namespace

// Works on its own copy of the offers, so sorting does not touch the caller's list. The page
// number is read and advanced through the pointer, so the caller can go on numbering from where
// this part stopped.
void PrintOfferStatusReport(ReportWriter& out, const AuctionPrint& p, std::vector<AuctionOffer> offers, bool inMoney,
                               int* page) {
  const bool lend = p.lendingFile;
  PrintOfferStatusHeading(out, p, inMoney, *page);
  // Within a money statement the offers keep the order in which the caller passes them.
  if (!inMoney) SortOfferStatusRecords(offers, p.sort);
  OfferSums pageSums, totals;
  int32_t previous = 0;
  int counter = 1;
  for (const AuctionOffer& o : offers) {
    // counter is the number of the row about to be printed. With 40 lines per page the break comes
    // before the 41st offer, so exactly 40 offers fill one page and no empty second one follows.
    if (counter == p.linesPerPage + 1) {
      PrintOfferStatusPageTotal(out, lend, pageSums);
      out.Raw("\f");
      ++*page;
      counter = 1;
      // Only the page sums start again; the grand totals keep running.
      pageSums = {};
      PrintOfferStatusHeading(out, p, inMoney, *page);
    }
    // These columns differ from offer to offer, so both branches below print them; code, name and
    // rates depend on the security.
    const std::vector<RowValue> tail = SchemeValues(
        {Num(o.offerQuantity), kBar, RowValue{o.offerRate / 100.0}, kBar, Num(o.selectedQuantity), kBar,
         Money(o.creditAmount), kBar, Text(o.clientId), kBar, Text(o.deliveryType), kBar},
        lend);
    // The first offer of a run with the same code prints code, name and the three rates, and the
    // following ones leave them blank. This compares neighbours only, so a code that comes back
    // later is printed in full again.
    if (o.scripCode != previous) {
      out.Row("%1c%6ld%1c%14s%1c", {kBar, Num(o.scripCode), kBar, Text(o.scripName), kBar});
      std::vector<RowValue> v = {RowValue{o.standardRate / 100.0}, kBar, RowValue{o.highestOfferRate / 100.0}, kBar,
                                 RowValue{o.closeOutRate / 100.0}, kBar};
      v.insert(v.end(), tail.begin(), tail.end());
      out.Row(Scheme("%10.2f%1c%17.2f%1c%14.2f%1c%13ld%1c%10.2f%1c%12ld%1c%12.2f%1c%12s%1c%3s%1c\n", lend), v);
    } else {
      // When a run carries on over a page break, the first row of the new page repeats the code
      // and name, though not the rates. counter is 1 only on that row.
      if (counter < 2) out.Row("%1c%6ld%1c%14s%1c", {kBar, Num(o.scripCode), kBar, Text(o.scripName), kBar});
      else out.Row("%1c%6s%1c%14s%1c", {kBar, kBlank, kBar, kBlank, kBar});
      std::vector<RowValue> v = {kBlank, kBar, kBlank, kBar, kBlank, kBar};
      v.insert(v.end(), tail.begin(), tail.end());
      out.Row(Scheme("%10s%1c%17s%1c%14s%1c%13ld%1c%10.2f%1c%12ld%1c%12.2f%1c%12s%1c%3s%1c\n", lend), v);
    }
    // Each offer goes into both sums at once, so nothing has to be carried over at a page break or
    // at the end.
    for (OfferSums* s : {&pageSums, &totals}) {
      s->offered += o.offerQuantity;
      s->accepted += o.selectedQuantity;
      s->credit += o.creditAmount;
    }
    ++counter;
    previous = o.scripCode;
  }
  PrintOfferStatusPageTotal(out, lend, pageSums);
  // Draws dashes over the totals with the same widths as the total row: 67 blanks, 13 dashes for
  // the offered quantity, 12 blanks, then 24+1 = 25 dashes over accepted, bar and credit
  // (12+1+12).
  out.Row("%67s", {kBlank});
  out.Raw(std::string(13, '-'));
  out.Row("%12s", {kBlank});
  out.Raw(std::string(24, '-'));
  out.Row("%1c\n", {int64_t{'-'}});
  out.Row("%-67s%13ld%12s%12ld%1c%12.2f\n", {Text("GRAND TOTAL AS OFFERER :"), Num(totals.offered), kBlank,
                                              Num(totals.accepted), kBar, Money(totals.credit)});
  out.Row("%109s%4s\n", {kBlank, Text("(Rs)")});
}

// Sorts its own copy of the records and prints them page by page. Unlike the offer status report,
// it collects the grand totals from the page sums, so each page has to be added exactly once.
void PrintDeliveryStatement(ReportWriter& out, const AuctionPrint& p, std::vector<AuctionDelivery> records) {
  const bool lend = p.lendingFile;
  int page = 1;
  PrintDeliveryHeading(out, p, page);
  SortDeliveryRecords(records, p.sort);
  DeliverySums pageSums, totals;
  int counter = 1;
  for (size_t i = 0; i < records.size(); ++i) {
    const AuctionDelivery& d = records[i];
    // Skipped before the page test, so a record that prints nothing neither uses up a row nor
    // starts a new page.
    if (d.flag != 'O' && d.flag != 'B') continue;
    if (counter == p.linesPerPage + 1) {
      PrintDeliveryPageTotal(out, lend, pageSums);
      ++page;
      counter = 1;
      // The page sums must be added to the totals before they are cleared on the next line.
      totals.left += pageSums.left, totals.right += pageSums.right;
      pageSums = {};
      // Leaves out the information note when the record waiting for the new page is the last in
      // the list. With 41 printable records and 40 lines, the break comes at i = 40, and 40 + 1
      // equals the size.
      DeliveryFootnote(out, lend, i + 1 != records.size());
      out.Raw("\f");
      PrintDeliveryHeading(out, p, page);
    }
    DeliveryLine(out, p, d, pageSums);
    // Counts records, not printed lines: the extra row for a BDC number does not bring the page
    // break closer.
    ++counter;
  }
  // The last page has not been closed by the loop, so its total is printed and added here. With no
  // printable records this still gives a heading and zero totals.
  PrintDeliveryPageTotal(out, lend, pageSums);
  totals.left += pageSums.left, totals.right += pageSums.right;
  out.Row("%36s%9s%72s%9s\n", {kBlank, Text("_________"), kBlank, Text("_________")});
  out.Row("%-36s%9ld%72s%9ld\n", {Text("GRAND TOTAL :"), Num(totals.left), kBlank, Num(totals.right)});
  DeliveryFootnote(out, lend, true);
}

}  // namespace dorvik
