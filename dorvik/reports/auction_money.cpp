// The money statement: the sections' page boxes and summaries, the offer
// status part, the NET POSITION page and the amount to pay or receive.
#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/auction_report.h"

namespace dorvik {
namespace {

// Prints the money statement in one pass over the sorted records and closes it with the NET
// POSITION page. Each record is printed where its section has lines and added to the sums of the
// current page box; when a box ends, its totals are printed and folded into the section and
// statement sums. A section's end leaves a net amount with its side, 'C' for credit or 'D' for
// debit, which the last page shows next to the offerer and entitlement sums. Totals therefore have
// to be taken before the box sums are cleared, and the last page has to come after the last
// totals.
struct Net {
  double amount = 0;
  char side = 'D';
};

// A new section starts a page box: a letter other than the current one
// that is 'D', 'O' or 'Z'.
bool IsMoneySectionBreak(char current, char next) {
  // 'A', 'B' and 'C' share one box, so going from 'A' to 'C' is no break, while going from 'C' to
  // 'D' is.
  return next != current && (next == 'D' || next == 'O' || next == 'Z');
}

// Which fields get filled depends on the section: 'A' to 'D' use quantity, credit and debit, 'D'
// also commission, 'O' quantity and credit, and 'Z' the entitlement pair. The offerer credit is
// filled at statement level only.
struct MoneySums {
  int64_t quantity = 0;
  double credit = 0, debit = 0, commission = 0, entitlementCredit = 0, entitlementDebit = 0, offererCredit = 0;
};

class MoneyStatement {
 public:
  // Both arguments are kept as references, so they must outlive this object.
  MoneyStatement(ReportWriter& out, const AuctionPrint& p) : out_(out), p_(p) {}

  // Takes its own copy of the records because it reorders them. Letters are computed before the
  // sort and travel with their records through it.
  void Print(std::vector<AuctionMoney> records, const std::vector<AuctionOffer>& offers) {
    std::vector<char> letters;
    letters.reserve(records.size());
    for (const AuctionMoney& m : records) letters.push_back(MoneySectionLetter(m.entryType));
    SortMoneyRecords(records, letters, p_.sort);
    int breaks = 0, counter = 0;
    // With no records the letter is '\0', which prints a page heading without a section title or
    // column box.
    char current = letters.empty() ? '\0' : letters[0];
    PrintMoneyHeadings(breaks, current);
    for (size_t i = 0; i < records.size(); ++i) {
      const char letter = letters[i];
      // The test runs before the record is printed, so the totals belong to record i - 1, and i >
      // 0 keeps that index valid. With 40 lines per page, the 41st line of a section first closes
      // the box at index 39 and then opens page 2.
      if (i > 0 && (counter == p_.linesPerPage || IsMoneySectionBreak(current, letter))) {
        PrintMoneySectionTotals(letters, i - 1, breaks);
        // 'O' records print no lines and get no headings, so entering them neither feeds the page
        // nor raises the page count.
        if (letter != 'O') {
          out_.Raw("\f");
          ++breaks;
        }
        counter = 0;
        // Cleared only after the totals above have added this box to the larger sums; clearing it
        // earlier would lose the page.
        block_ = {};
        current = letter;
        PrintMoneyHeadings(breaks, current);
      }
      const AuctionMoney& m = records[i];
      switch (letter) {
        // Only 'B' is a debit; 'A' and 'C' add to the credit side. The three share the line
        // counter and the box sums.
        case 'A': case 'B': case 'C':
          Section1Line(m, letter);
          block_.quantity += m.quantity;
          (letter == 'B' ? block_.debit : block_.credit) += letter == 'B' ? m.Debit() : m.Credit();
          ++counter;
          break;
        case 'D': {
          // A record is a credit when it has no debit at all: 0 rupees and 50 paise is still a
          // debit. The same flag picks the printed column and the sum, so the two agree.
          const bool credit = m.debitRupees < 1 && m.debitPaise < 1;
          Section2Line(m, credit);
          block_.quantity += m.quantity;
          (credit ? block_.credit : block_.debit) += credit ? m.Credit() : m.Debit();
          block_.commission += m.auctionCommission;
          ++counter;
          break;
        }
        // Summed without a line and without raising the counter; the credit shows up on the NET
        // POSITION page as the offerer's.
        case 'O':
          block_.quantity += m.quantity;
          block_.credit += m.Credit();
          break;
        case 'Z':
          EntitlementLine(m);
          block_.entitlementCredit += m.Credit();
          block_.entitlementDebit += m.Debit();
          block_.quantity = 0;
          ++counter;
          break;
        // Records with other letters print no line and join no sum.
        default: break;
      }
    }
    // Page number of the last box. Breaks count the page feeds between boxes, so three boxes
    // ending in 'Z' give 2 breaks and page 3. With nothing but 'O' records no box was printed, the
    // value stays 0, and the closing part starts on page 1.
    int localPage = breaks;
    if (!letters.empty()) {
      PrintMoneySectionTotals(letters, letters.size() - 1, breaks);
      const char last = letters.back();
      localPage = ((last >= 'A' && last <= 'D') || last == 'Z') ? breaks + 1 : breaks;
    }
    End(localPage, offers);
  }

 private:
  bool Lend() const { return p_.lendingFile; }

  // A letter without a title here, such as the '\0' passed for the NET POSITION page, gives the
  // common heading lines alone. When WithBdc() holds, the first line leaves out the settlement
  // number.
  void PrintAuctionPageHeading(int page, char letter) {
    const std::string exchange(OrganisationName(Lend()));
    if (!p_.WithBdc())
      out_.Row("\n%26s  %11s%10s  %13s%2d%15s%d\n",
               {Text(exchange), Text("Run Date : "), Text(p_.runDate),
                Text(Lend() ? "SLB Sett. No. : " : "NARV Sett. No. : "), Num(p_.header.settlementNo), Text("Page : "),
                Num(page)});
    else
      out_.Row("\n%26s  %11s%10s %15s%15s%d\n",
               {Text(exchange), Text("Run Date : "), Text(p_.runDate), kBlank, Text("Page : "), Num(page)});
    // A lending file gets the notice, auction number and member lines only when it is also a
    // lending auction file; other files get them regardless.
    if (!Lend() || p_.lendingAuctionFile) {
      out_.Row("\n%40s%12s%5s%14s%d\n",
               {Text(Lend() ? "MONEY  STATEMENT for SLB Buyin Auction Notice No. "
                            : "MONEY  STATEMENT for NARV Auction Notice No. "),
                Text(p_.header.noticeNo), kBlank, Text(Lend() ? "SLB Buyin Auction No. : " : "NARV Auction No. : "),
                Num(p_.header.auctionNo)});
      out_.Row("\n%7s%40s%9s%8ld\n",
               {Text("Name : "), Text(p_.header.memberName), Text("Cl. No. "), Num(p_.header.memberNo)});
    }
    if (letter == 'A' || letter == 'B' || letter == 'C')
      out_.Row("\n%16s%48s", {kBlank, Text(Lend() ? "SECURITIES TO BE RECEIVED  (Against your Borrowing)"
                                                   : "SECURITIES TO BE RECEIVED  (Against your Purchase)")});
    else if (letter == 'D')
      out_.Row("\n%17s%48s", {kBlank, Text(Lend() ? "SECURITIES TO BE AUCTIONED  (Against your Lending)"
                                                   : "SECURITIES TO BE AUCTIONED  (Against your Sales)")});
    else if (letter == 'Z' && p_.WithBdc())
      out_.Row("\n%17s%13s", {kBlank, Text("ENTITLEMENTS ")});
  }

  void PrintMoneyHeadings(int breaks, char letter) {
    if (letter == 'O') return;
    PrintAuctionPageHeading(breaks + 1, letter);
    // The BDC column adds eleven characters to each box line, which is why the top rule below
    // grows from 105 to 116. Widths of the rule, titles and separators have to change together.
    const bool w = p_.WithBdc();
    if (letter == 'A' || letter == 'B' || letter == 'C') {
      const std::string blankLine = "\n|         |              |    |         |         |         |              |"
                                    "              |          |    " + std::string(w ? "|          |" : "|");
      out_.Raw("\n " + std::string(w ? 116 : 105, '_'));
      out_.Raw(blankLine);
      out_.Raw("\n|ScripCode|   ScripName  |Bank|   Qty   |Std. Rate| CloseOut|    Debit     |    Credit    |  Comment |Type" +
               std::string(w ? "|  BDC No. |" : "|"));
      out_.Raw("\n|         |              |Code|         |  (Rs.)  |  (Rs.)  |     (Rs.)    |     (Rs.)    |          |    " +
               std::string(w ? "|          |" : "|"));
      out_.Raw("\n|=========|==============|====|=========|=========|=========|==============|==============|==========|====" +
               std::string(w ? "|==========|" : "|"));
      // This box ends its heading with a newline because its record lines start at the bar and
      // bring their own line end.
      out_.Raw(blankLine + "\n");
    } else if (letter == 'D') {
      const std::string blankLine = "\n|         |              |    |         |        |        |           |           |         |";
      out_.Raw("\n " + std::string(91, '_'));
      out_.Raw(blankLine);
      out_.Raw("\n|ScripCode|  ScripName   |Bank|   Qty   |Auc Rate|Std Rate|   Debit   |   Credit  |Auc Comm |");
      out_.Raw("\n|         |              |Code|         |  (Rs.) |  (Rs.) |    (Rs.)  |    (Rs.)  |  (Rs.)  |");
      out_.Raw("\n|=========|==============|====|=========|========|========|===========|===========|=========|");
      out_.Raw(blankLine + "\n");
    } else if (letter == 'Z') {
      const std::string blankLine = "\n|          |          |               |               |";
      out_.Raw("\n " + std::string(53, '_'));
      out_.Raw(blankLine);
      out_.Raw("\n|  Bdc No. |   Type   |    Debit      |    Credit     |");
      out_.Raw("\n|          |          |     (Rs.)     |     (Rs.)     |");
      out_.Raw("\n|==========|==========|===============|===============|");
      // No newline here, unlike the other two boxes: each entitlement line, and the page total
      // after them, begins with one.
      out_.Raw(blankLine);
    }
  }

  // Splits off the last two digits, so 123456 prints as 1234-56. The three values match the
  // "%7ld%1c%2ld" at the end of the formats that use them.
  std::vector<RowValue> Bdc(const AuctionMoney& m) {
    return {Num(m.bdcNo / 100), int64_t{'-'}, Num(m.bdcNo % 100)};
  }

  void Section1Line(const AuctionMoney& m, char letter) {
    // Rates are held in hundredths: 12305 prints as 123.05, and the two-digit padding keeps the
    // zero after the point.
    out_.Row("|%9ld|%14s|%4ld|%9ld|%6ld.%02ld|%6ld.%02ld|",
             {Num(m.scripCode), Text(m.scripName), Num(m.bankCode), Num(m.quantity), Num(m.standardRate / 100),
              Num(m.standardRate % 100), Num(m.closeOutRate / 100), Num(m.closeOutRate % 100)});
    // The record's own number picks the row format here, not WithBdc(), which governs the
    // headings.
    const bool bdc = m.bdcNo != 0;
    std::vector<RowValue> v;
    // Appends the three BDC values after the row's own, so it fits only formats that end in the
    // three BDC fields.
    auto with = [&](std::vector<RowValue> values) {
      if (bdc) for (RowValue& b : Bdc(m)) values.push_back(std::move(b));
      return values;
    };
    switch (letter) {
      case 'B':
        if (bdc)
          out_.Row("%11ld.%02hd|%12s|%10s|%4s|%7ld%1c%2ld|\n",
                   with({Num(m.debitRupees), Num(m.debitPaise), kBlank, kBlank, kBlank}));
        else
          out_.Row("%11ld.%02hd|%12s|%10s|%4s|%10s|\n",
                   {Num(m.debitRupees), Num(m.debitPaise), kBlank, kBlank, kBlank, kBlank});
        break;
      case 'A':
        if (bdc)
          out_.Row("%14s|%11ld.%02hd|%10s|%4s|%7ld%1c%2ld|\n",
                   with({kBlank, Num(m.creditRupees), Num(m.creditPaise), kBlank, Text("CC")}));
        else
          out_.Row("%12s|%11ld.%02hd|%10s|%4s|\n", {kBlank, Num(m.creditRupees), Num(m.creditPaise), kBlank, Text("CC")});
        break;
      // Print calls this for 'A', 'B' and 'C' only, so the default is 'C'. It is a credit like
      // 'A', told apart by the comment "ClosedOut" where 'A' shows the type "CC".
      default:  // 'C'
        if (bdc)
          out_.Row("%14s|%11ld.%02hd|%10s|%4s|%7ld%1c%2ld|\n",
                   with({kBlank, Num(m.creditRupees), Num(m.creditPaise), Text(" ClosedOut"), kBlank}));
        else
          out_.Row("%14s|%11ld.%02hd|%10s|%4s|%10s|\n",
                   {kBlank, Num(m.creditRupees), Num(m.creditPaise), Text(" ClosedOut"), kBlank, kBlank});
        break;
    }
  }

  void Section2Line(const AuctionMoney& m, bool credit) {
    out_.Row("|%9ld|%14s|%4ld|%9ld|", {Num(m.scripCode), Text(m.scripName), Num(m.bankCode), Num(m.quantity)});
    out_.Row("%5ld.%02ld|%5ld.%02ld|", {Num(m.auctionRate / 100), Num(m.auctionRate % 100), Num(m.standardRate / 100),
                                        Num(m.standardRate % 100)});
    if (credit) out_.Row("%9s|%8ld.%02hd|", {kBlank, Num(m.creditRupees), Num(m.creditPaise)});
    else out_.Row("%8ld.%02hd|%11s|", {Num(m.debitRupees), Num(m.debitPaise), kBlank});
    out_.Row("%6ld.%02ld|\n", {Num(m.auctionCommission / 100), Num(m.auctionCommission % 100)});
  }

  // The codes are the ones MoneySectionLetter turns into 'Z'. A code added there needs a name here
  // too, or its type column stays blank.
  static const char* EntitlementName(const std::string& code) {
    if (code == "DI") return "Dividend";
    if (code == "CB") return "Cash Bonus";
    if (code == "CM") return "Call Money";
    if (code == "SD") return "Stamp Duty";
    if (code == "OT") return "Other";
    if (code == "RR") return "Rights";
    return "";
  }

  void EntitlementLine(const AuctionMoney& m) {
    out_.Row("\n|%7ld%1c%2ld", Bdc(m));
    out_.Row("|%10s", {Text(EntitlementName(m.entryType))});
    out_.Row("|%12ld.%02hd|%12ld.%02hd|",
             {Num(m.debitRupees), Num(m.debitPaise), Num(m.creditRupees), Num(m.creditPaise)});
  }

  // Adds without clearing block_, since the same box goes into both the section and the statement
  // sums. Entitlement and offerer amounts are not carried here; their sections add them directly.
  void AddBlock(MoneySums& to, bool commission) {
    to.quantity += block_.quantity;
    to.credit += block_.credit;
    to.debit += block_.debit;
    if (commission) to.commission += block_.commission;
  }

  // Closes the page box whose last record is k. The letter of k picks the layout, and the letter
  // after it tells whether only the page ends or the whole section does.
  void PrintMoneySectionTotals(const std::vector<char>& letters, size_t k, int breaks) {
    (void)breaks;
    const char letter = letters[k];
    const bool last = k + 1 == letters.size();
    const RowValue two = std::string("  ");
    if (letter == 'A' || letter == 'B' || letter == 'C') {
      out_.Raw(std::string("|---------|--------------|----") +
               (p_.WithBdc() ? "|---------|-------------------|--------------|--------------|--------------------------|\n"
                             : "|---------|-------------------|--------------|--------------|---------------|\n"));
      out_.Row("%10s%20s|%9ld|%6s %2s %6s %2s|%14.2f|%14.2f|\n",
               {Text("Page Total"), kBlank, Num(block_.quantity), kBlank, kBlank, kBlank, kBlank, Money(block_.debit),
                Money(block_.credit)});
      out_.Row("%30s|_________|%19s|______________|______________|", {two, two});
      // Section sums carry over page feeds: boxes with quantities 300 and 200 show those as page
      // totals, and the section total after the second shows 500.
      AddBlock(section_, false);
      AddBlock(statement_, false);
      // The test for the last record comes first so that letters[k + 1] is never read past the
      // end. A next letter up to 'C' means the section goes on over the page, and no section total
      // is printed yet.
      if (last || letters[k + 1] > 'C') {
        if (!Lend()) {
          out_.Row("\n\n%30s  Buyer  %19s   Buyer          Buyer      \n", {two, two});
          out_.Row("%30s   Qty   %19s Debt.(Rs)       Crdt.(Rs)   \n", {two, two});
        } else {
          out_.Row("\n\n%30s  Borrower  %19s   Borrower        Borrower      \n", {two, two});
          out_.Row("%30s   Qty   %25s Debt.(Rs)       Crdt.(Rs)   \n", {two, two});
        }
        out_.Row("%31s_______%21s_____________________________ \n", {two, two});
        out_.Row("%30s|%9ld|%19s|%14.2f|%14.2f|\n",
                 {kBlank, Num(section_.quantity), kBlank, Money(section_.debit), Money(section_.credit)});
        out_.Row("%30s|_________|%19s|______________|______________|\n", {two, two});
        // The larger side wins and the difference stays positive: credit 500 against debit 800
        // gives 300 on side 'D'. Equal sides give 0 on 'D'.
        buyer_ = section_.credit > section_.debit ? Net{section_.credit - section_.debit, 'C'}
                                                  : Net{section_.debit - section_.credit, 'D'};
        section_ = {};
      }
    } else if (letter == 'D') {
      out_.Raw(" -----------------------------|---------|-----------------|-----------|-----------|---------|\n");
      out_.Row("%10s %19s|%9ld|%5s %2s %5s %2s|", {Text("Page Total"), kBlank, Num(block_.quantity), kBlank, kBlank, kBlank, kBlank});
      out_.Row("%11.2f|%11.2f|", {Money(block_.debit), Money(block_.credit)});
      out_.Row("%9.2f|\n", {Money(block_.commission)});
      out_.Row("%30s|_________|%17s|___________|___________|_________|\n", {two, two});
      AddBlock(section_, true);
      AddBlock(statement_, true);
      // This section holds a single letter, so any other letter after it ends the section.
      if (last || letters[k + 1] != 'D') {
        const char* who = Lend() ? "Lender" : "Seller";
        out_.Row(std::string("\n\n%30s ") + who + "                    " + who + "      " + who + "      " + who + "   ",
                 {kBlank});
        out_.Row("\n%30s   Qty                     Debt(Rs)    Crdt(Rs)    Commi(Rs)", {kBlank});
        out_.Row("\n%30s -------                   ----------- ----------- --------- \n", {kBlank});
        out_.Row("%30s|%9ld|%17s|%11.2f|%11.2f|%9.2f|\n",
                 {kBlank, Num(section_.quantity), kBlank, Money(section_.debit), Money(section_.credit),
                  Money(section_.commission)});
        out_.Row("%30s|_________|%17s|___________|___________|_________|\n", {two, two});
        const double owed = section_.debit + section_.commission;
        seller_ = section_.credit > owed ? Net{section_.credit - owed, 'C'} : Net{owed - section_.credit, 'D'};
        section_ = {};
      }
    } else if (letter == 'O') {
      // The credit is added twice on purpose of use: once to the statement credit that decides the
      // final net, once to the separate sum shown as "As Offerer".
      statement_.quantity += block_.quantity;
      statement_.credit += block_.credit;
      statement_.offererCredit += block_.credit;
    } else if (letter == 'Z') {
      out_.Raw("\n|----------|----------|---------------|---------------|\n");
      out_.Row("%10s%12s|%15.2f|%15.2f|\n",
               {Text("Page Total"), kBlank, Money(block_.entitlementDebit), Money(block_.entitlementCredit)});
      out_.Row("%22s|_______________|_______________|\n", {kBlank});
      // Entitlements keep their own sums for the line on the last page and also enter the
      // statement's credit and debit, so the final net includes them.
      statement_.entitlementCredit += block_.entitlementCredit;
      statement_.entitlementDebit += block_.entitlementDebit;
      statement_.credit += block_.entitlementCredit;
      statement_.debit += block_.entitlementDebit;
      statement_.quantity += block_.quantity;
    }
  }

  void End(int localPage, const std::vector<AuctionOffer>& offers) {
    // Without an earlier page there is nothing to feed past, so a form feed would only give a
    // blank first page.
    if (localPage != 0) out_.Raw("\f");
    out_.Raw("\n");
    int q = localPage;
    if (!offers.empty()) {
      // The page number goes in as the first page of the offer part and comes back as its last.
      // After page 3, an offer part of two pages takes 4 and 5, and NET POSITION prints on 6.
      int page = localPage + 1;
      PrintOfferStatusReport(out_, p_, offers, true, &page);
      out_.Raw("\f");
      q = page;
    }
    out_.Raw("\n");
    PrintAuctionPageHeading(q + 1, '\0');
    out_.Row("\n\n\n\n\n\n\n\n%50sNET  POSITION", {kBlank});
    out_.Row("\n%50s=============\n\n\n\n", {kBlank});
    out_.Row("%58s%11s      %11s\n", {kBlank, Text("Debit"), Text("Credit")});
    out_.Row("%58s%11s      %11s\n", {kBlank, Text("(Rs.)"), Text("(Rs.)")});
    if (!Lend()) out_.Row("\n\n%36sAs Buyer     :        ", {kBlank});
    else if (p_.lendingAuctionFile) out_.Row("\n\n%26sAs Buy-In Borrower     :        ", {kBlank});
    // The side picks the column, and the other column is filled with blanks.
    if (buyer_.side == 'C') out_.Row("%11s      %11.2f", {kBlank, Money(buyer_.amount)});
    else out_.Row("%11.2f        %11s", {Money(buyer_.amount), kBlank});
    if (!Lend()) out_.Row("\n\n%36sAs Seller    :        ", {kBlank});
    else if (p_.lendingAuctionFile) out_.Row("\n\n%29sAs Buy-In Lender    :        ", {kBlank});
    if (seller_.side == 'C') out_.Row("%11s      %11.2f", {kBlank, Money(seller_.amount)});
    else out_.Row("%11.2f      %11s", {Money(seller_.amount), kBlank});
    out_.Row("\n\n%36sAs Offerer   :        ", {kBlank});
    out_.Row("%11s      %11.2f", {kBlank, Money(statement_.offererCredit)});
    if (p_.WithBdc()) {
      out_.Row("\n\n%36sEntitlements :        ", {kBlank});
      out_.Row("%11.2f", {Money(statement_.entitlementDebit)});
      out_.Row("      %11.2f", {Money(statement_.entitlementCredit)});
    }
    out_.Raw("\n");
    // The column totals add up section nets, not gross amounts: a buyer section with debit 800 and
    // credit 500 puts just 300 in the debit column.
    const double debits = (buyer_.side == 'D' ? buyer_.amount : 0) + (seller_.side == 'D' ? seller_.amount : 0) +
                          statement_.entitlementDebit;
    const double credits = (buyer_.side == 'C' ? buyer_.amount : 0) + (seller_.side == 'C' ? seller_.amount : 0) +
                           statement_.entitlementCredit + statement_.offererCredit;
    out_.Row("%58s------------------------------\n", {kBlank});
    out_.Row("%58s%11.2f      %11.2f", {kBlank, Money(debits), Money(credits)});
    out_.Raw("\n\n\n\n");
    // Works from the gross statement sums instead of the columns above, but with grouped records
    // it reaches the same difference. Buyer debit 800 and credit 500 with offerer credit 1000 show
    // 300 and 1000 above, and here 1500 less 800 is again 700 to receive.
    const double owed = statement_.debit + statement_.commission;
    // An exact balance takes the other branch and prints 0.00 to receive.
    if (owed > statement_.credit) {
      out_.Row("\n\n%37s =================================== \n", {kBlank});
      out_.Row("%37s|  NET TO PAY  =  Rs. %13.2f |\n", {kBlank, Money(owed - statement_.credit)});
      out_.Row("%37s =================================== \n\n", {kBlank});
    } else {
      out_.Row("\n\n%35s ======================================= \n", {kBlank});
      out_.Row("%35s|  NET TO RECEIVE  =  Rs. %13.2f |\n", {kBlank, Money(statement_.credit - owed)});
      out_.Row("%35s ======================================= \n\n", {kBlank});
    }
  }

  ReportWriter& out_;
  const AuctionPrint& p_;
  // Three spans of the same sums: block_ is cleared at each new page box, section_ when a
  // section's total has been printed, and statement_ runs to the end.
  MoneySums block_, section_, statement_;
  // A section that never occurs leaves its net at 0 on side 'D', so the last page shows 0.00 in
  // the debit column.
  Net buyer_, seller_;
};

}  // namespace

void PrintMoneyStatement(ReportWriter& out, const AuctionPrint& p, std::vector<AuctionMoney> records,
                         const std::vector<AuctionOffer>& offers) {
  // A fresh object for each statement starts all sums at zero; reusing one would carry the earlier
  // statement's amounts into the next.
  MoneyStatement(out, p).Print(std::move(records), offers);
}

}  // namespace dorvik
