/*
 * Builds sample report files in memory from a plan: pipe-separated text lists and fixed-layout
 * binary auction files, named after the plan's date. GenerateDormantFile chooses the kind by
 * plan.what. Auction kinds fill field structs, turn each into a zero-filled byte record and let
 * AuctionFile put the header in front, while text kinds build one string that is copied to the
 * output at the end. Values come from the plan and the record index, so equal plans give equal
 * bytes, and they cycle with short periods so that a few records already cover blanks, zeros and
 * unsorted codes.
 */
#include "testing/generators/dormant_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "testing/generators/generated_dates.h"

namespace testexchange {
namespace {

// The year keeps its last two digits because TwoDigits works modulo 100: 7 January 2026 gives
// "07-01-26".
std::string DayMonthYear(const FileHeaderFields& h) { return TwoDigits(h.day) + "-" + TwoDigits(h.month) + "-" + TwoDigits(h.year); }

// A 6A7A list as the entry windows save it: CR LF lines, a blank ND flag,
// client id, contract number and comments written as " ", a block deal.
std::string SixASevenAText(const ReportFilePlan& plan, bool lending) {
  std::string text = DayMonthYear(plan.header) + "|" + TwoDigits(plan.header.hour) + ":" + TwoDigits(plan.header.minute) + "|\r\n";
  for (int n = 0; n < plan.records; ++n) {
    // Records 1, 4, 7 and so on are the blank ones. Their numbers become 0 and their texts one
    // space, so the line keeps the same number of fields as a full record.
    const bool blank = n % 3 == 1;
    const char side = lending ? (n % 2 ? 'L' : 'B') : (n % 2 ? 'S' : 'B');
    char line[512];
    // The c_str() pointers refer to temporary strings that live until the end of this statement,
    // so they must stay inside the call. The amount is 12345 for the first record, then 200001 for
    // n = 1 and 300002 for n = 2; the last field runs 1, 0, 2, 0.
    std::snprintf(line, sizeof line, "%ld|%ld|%s|%ld|%c|%c|%ld|%lld|%s|%s|%c|%ld|%s|%s|%d|\r\n",
                  long(plan.scripCode + n), long(blank ? 0 : 1234 + n), blank ? " " : "S", long(blank ? 0 : 7001 + n),
                  side, "CNPX"[n % 4], long(100 * (n + 1)), static_cast<long long>(n == 0 ? 12345 : 100000LL * (n + 1) + n),
                  (TwoDigits(plan.header.day) + "/" + TwoDigits(plan.header.month) + "/" + std::to_string(plan.header.year)).c_str(),
                  blank ? " " : ("CUST" + std::to_string(1000 + n)).c_str(), n % 2 ? 'N' : 'Y', long(blank ? 0 : 50 + n),
                  blank ? " " : ("CN-" + std::to_string(plan.header.year) + "-" + std::to_string(n + 1)).c_str(),
                  blank ? " " : "CHECKED", n % 4 == 0 ? 1 : (n % 4 == 2 ? 2 : 0));
    text += line;
  }
  return text;
}

// The break-up lines: codes out of order and one repeated, an empty line.
std::string BreakupText(const ReportFilePlan& plan, bool munto) {
  std::string text;
  for (int n = 0; n < plan.records; ++n) {
    // The empty line comes before the second record, so a plan with one record has none.
    if (n == 1) text += "\r\n";
    // The offsets run 0, 30, 20, 10 and then 0 again, so the codes are unsorted and the repeat
    // appears from the fifth record on.
    std::string l = std::to_string(plan.scripCode + ((n * 3) % 4) * 10);
    const int groups = munto ? 2 : 4, values = munto ? 4 : 6, totals = munto ? 10 : 11;
    for (int g = 0; g < groups; ++g) {
      l += "|" + std::to_string(g + 1);
      for (int v = 0; v < values; ++v) l += "|" + std::to_string(10 * (g + 1) + v + n);
    }
    // The seventh total is negative, -200 in the first record, so a reader also meets a signed
    // number.
    for (int t = 0; t < totals; ++t) l += "|" + std::to_string(t == 6 ? -(200 + n) : 100 * (t + 1) + n);
    text += l + "|\r\n";
  }
  return text;
}

std::string LendingTouchlines(const ReportFilePlan& plan) {
  std::string text = "Date  = " + DayMonthYear(plan.header) + "|Time  = " + TwoDigits(plan.header.hour) + ":" +
                     TwoDigits(plan.header.minute) + "|Index =     0.00|\r\n";
  for (int n = 0; n < plan.records; ++n) {
    // Codes fall as the lines go on: with 3 records they are the plan's code plus 15, 10 and 5.
    // The plan's own code is not among them.
    const int code = plan.scripCode + (plan.records - n) * 5;
    text += "SLB" + std::to_string(n + 1) + "|" + std::to_string(code) + "|" + std::to_string(n % 3 ? 1250 + n : 0) +
            "|" + std::to_string(500 * (n + 1)) + "|" + std::to_string(275 + n) + "|" + std::to_string(1300 + n) + "|" +
            std::to_string(n % 2 ? 0 : 400) + "|" + std::to_string(310) + "|" + std::to_string(100000 + n) + "|" +
            std::to_string(100500 + n) + "|" + std::to_string(1000 * (n + 1)) + "|OPEN|\r\n";
  }
  return text;
}

// Writes the low four bytes, lowest first. The cast to unsigned makes negative values two's
// complement, so -2 becomes FE FF FF FF. The index is not checked: at + 4 must lie within the
// buffer.
void Put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}
void Put16(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 2; ++i) b[at + i] = uint8_t((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}
// Copies at most width - 1 characters and writes no terminator itself. The ending zero is there
// because the callers start from a zero-filled buffer.
void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const std::string& s) {
  for (size_t i = 0; i < s.size() && i + 1 < width; ++i) b[at + i] = uint8_t(s[i]);
}

}  // namespace

// The fields end at byte 59, so the last two of the 62 bytes stay zero. The default empty member
// name leaves its 40 bytes zero as well.
std::vector<uint8_t> AuctionHeaderBytes(const AuctionHeaderFields& h) {
  std::vector<uint8_t> b(62, 0);
  Put16(b, 0, h.settlementNo);
  PutText(b, 2, 12, h.noticeNo);
  Put16(b, 14, h.auctionNo);
  Put32(b, 16, h.memberNo);
  PutText(b, 20, 40, h.memberName);
  return b;
}

// Byte 126, between the delivery type and the client id, and everything from byte 142 to the end
// of the record stay zero.
std::vector<uint8_t> AuctionDeliveryRecordBytes(const AuctionDeliveryFields& d) {
  std::vector<uint8_t> b(256, 0);
  Put32(b, 0, d.scripCode);
  PutText(b, 4, 13, d.scripName);
  b[17] = uint8_t(d.flag);
  Put32(b, 18, d.standardRate);
  Put32(b, 22, d.deliveryOrderId);
  Put32(b, 26, d.oppositeMemberId);
  Put32(b, 30, d.bdcNo);
  PutText(b, 34, 42, d.oppositeMemberName);
  Put32(b, 76, d.quantity);
  Put32(b, 80, d.bankCode);
  PutText(b, 84, 41, d.bankName);
  b[125] = uint8_t(d.deliveryType);
  PutText(b, 127, 13, d.clientId);
  Put16(b, 140, d.subId);
  return b;
}

std::vector<uint8_t> AuctionMoneyRecordBytes(const AuctionMoneyFields& m) {
  std::vector<uint8_t> b(102, 0);
  Put32(b, 0, m.scripCode);
  PutText(b, 4, 13, m.scripName);
  PutText(b, 17, 3, m.entryType);
  Put32(b, 20, m.bdcNo);
  Put32(b, 24, m.quantity);
  Put32(b, 28, m.standardRate);
  Put32(b, 32, m.closeOutRate);
  Put32(b, 36, m.auctionRate);
  Put32(b, 40, m.debitRupees);
  Put16(b, 44, m.debitPaise);
  // The two paise fields lie next to each other at 44 and 46, between debit rupees at 40 and
  // credit rupees at 48. The order is therefore not the same for debit and credit.
  Put16(b, 46, m.creditPaise);
  Put32(b, 48, m.creditRupees);
  Put32(b, 52, m.auctionCommission);
  Put32(b, 56, m.bankCode);
  PutText(b, 60, 42, "BANK");
  return b;
}

std::vector<uint8_t> AuctionOfferRecordBytes(const AuctionOfferFields& o) {
  std::vector<uint8_t> b(64, 0);
  Put32(b, 0, o.scripCode);
  PutText(b, 4, 14, o.scripName);
  Put32(b, 18, o.offerRate);
  Put32(b, 22, o.offerQuantity);
  Put32(b, 26, o.highestOfferRate);
  Put32(b, 30, o.selectedQuantity);
  // The double is copied in the machine's own byte order. Offset 34 is not a multiple of 8, so
  // memcpy is used rather than a store through a double pointer.
  std::memcpy(&b[34], &o.creditAmount, 8);
  Put32(b, 42, o.standardRate);
  Put32(b, 46, o.closeOutRate);
  PutText(b, 50, 12, o.clientId);
  PutText(b, 62, 2, o.deliveryType);
  return b;
}

std::vector<uint8_t> AuctionCloseOutRecordBytes(const AuctionCloseOutFields& c) {
  std::vector<uint8_t> b(46, 0);
  Put32(b, 0, c.scripCode);
  PutText(b, 4, 14, c.scripName);
  int at = 18;
  // The order of this list is the record layout: seven numbers of 4 bytes from offset 18 fill the
  // record exactly, 18 + 28 = 46.
  for (int32_t v : {c.bdcNo, c.totalAuctionQty, c.qtyAuctioned, c.qtyClosedOut, c.closeOutRate, c.auctionRate,
                    c.closeOutValue}) {
    Put32(b, size_t(at), v);
    at += 4;
  }
  return b;
}

// Byte 1 stays zero after the one-letter flag, so the scrip code starts at 2. The reason ends the
// record at 82 + 2 = 84.
std::vector<uint8_t> AuctionEntitlementRecordBytes(const AuctionEntitlementFields& e) {
  std::vector<uint8_t> b(84, 0);
  b[0] = uint8_t(e.buySellFlag);
  Put32(b, 2, e.scripCode);
  PutText(b, 6, 14, e.scripName);
  Put32(b, 20, e.oppositeMemberId);
  PutText(b, 24, 42, e.oppositeMemberName);
  Put32(b, 66, e.bdcNo);
  PutText(b, 70, 4, e.entitlementType);
  Put32(b, 74, e.closingRate);
  Put32(b, 78, e.entitlementRate);
  Put16(b, 82, e.reason);
  return b;
}

namespace {

// An auction file of `word`: the header and its records, named
// WORD + ddmm + "." + the notice number's first three characters.
void AuctionFile(const ReportFilePlan& plan, const char* word, const std::vector<std::vector<uint8_t>>& records,
                 GeneratedReportFile* out) {
  AuctionHeaderFields header;
  header.memberNo = plan.header.memberId;
  header.noticeNo = std::string(1, plan.noticeLetter) + "01/2026";
  // The first three characters stop before the slash of the notice number. Letter 'X' on 7 January
  // with the word "MONY" gives "MONY0701.X01".
  out->name = std::string(word) + TwoDigits(plan.header.day) + TwoDigits(plan.header.month) + "." + header.noticeNo.substr(0, 3);
  out->bytes = AuctionHeaderBytes(header);
  for (const std::vector<uint8_t>& r : records) out->bytes.insert(out->bytes.end(), r.begin(), r.end());
}

// The money records: buyer debits with and without a BDC number, a
// close-out and a "CC" credit, seller debit and credit lines with
// commission, an offerer credit and (for the notice letters 'X' and 'Y')
// two entitlements; `records` of them in turn.
std::vector<std::vector<uint8_t>> MoneyRecords(const ReportFilePlan& plan) {
  std::vector<std::vector<uint8_t>> records;
  const bool entitlements = plan.noticeLetter == 'X' || plan.noticeLetter == 'Y';
  for (int n = 0; n < plan.records; ++n) {
    AuctionMoneyFields m;
    // Codes rise while the names fall: n = 0 has the lowest code and "SCRIP4", n = 3 the highest
    // and "SCRIP1". Sorting by code and sorting by name thus give opposite orders.
    m.scripCode = plan.scripCode + (n % 4) * 10;
    m.scripName = "SCRIP" + std::to_string(4 - n % 4);
    m.quantity = 10 * (n + 1);
    // With 6 as the divisor the kinds 6 and 7 cannot occur, which keeps the entitlement records
    // out for other notice letters.
    const int kind = n % (entitlements ? 8 : 6);
    switch (kind) {
      // Fields a case does not set keep the struct's defaults, so kinds 1, 3, 4 and 5 carry BDC
      // number 0.
      case 0: m.entryType = "B", m.debitRupees = 1000 + n, m.debitPaise = 25, m.bdcNo = 24501; break;
      case 1: m.entryType = "C", m.creditRupees = 400 + n, m.creditPaise = 50; break;
      case 2: m.entryType = "CC", m.creditRupees = 30, m.creditPaise = 5, m.bdcNo = 24502; break;
      case 3: m.entryType = "D", m.debitRupees = 700 + n, m.debitPaise = 10, m.auctionCommission = 1250; break;
      case 4: m.entryType = "D", m.creditRupees = 90, m.creditPaise = 40, m.auctionCommission = 300; break;
      case 5: m.entryType = "O", m.creditRupees = 55, m.creditPaise = 0; break;
      case 6: m.entryType = "DI", m.creditRupees = 12, m.creditPaise = 50, m.bdcNo = 24503; break;
      default: m.entryType = "RR", m.debitRupees = 8, m.debitPaise = 75, m.bdcNo = 24503; break;
    }
    records.push_back(AuctionMoneyRecordBytes(m));
  }
  return records;
}

}  // namespace

// Returns false before anything is stored in `out`, so an unknown kind leaves the caller's file as
// it was. The auction kinds return from their own branches with the bytes already set.
bool GenerateDormantFile(const ReportFilePlan& plan, GeneratedReportFile* out) {
  if (plan.what == "auction-money") return AuctionFile(plan, "MONY", MoneyRecords(plan), out), true;
  if (plan.what == "auction-offers") {
    std::vector<std::vector<uint8_t>> records;
    for (int n = 0; n < plan.records; ++n) {
      AuctionOfferFields o;
      o.scripCode = plan.scripCode + (n < 3 ? 0 : 10);
      o.scripName = n < 3 ? "SCRIP1" : "SCRIP2";
      o.offerRate = 12500 + 10 * (3 - n);
      o.offerQuantity = 50 * (n + 1);
      // Odd records have nothing selected and no credit. The first record has 50 at 12530, a
      // credit of 626500.
      o.selectedQuantity = n % 2 ? 0 : 50 * (n + 1);
      o.creditAmount = n % 2 ? 0 : double(o.selectedQuantity) * o.offerRate;
      records.push_back(AuctionOfferRecordBytes(o));
    }
    return AuctionFile(plan, "OFFS", records, out), true;
  }
  if (plan.what == "auction-closeout") {
    std::vector<std::vector<uint8_t>> records;
    for (int n = 0; n < plan.records; ++n) {
      AuctionCloseOutFields c;
      c.scripCode = plan.scripCode + n;
      c.bdcNo = 24501 + n;
      records.push_back(AuctionCloseOutRecordBytes(c));
    }
    return AuctionFile(plan, "CLBD", records, out), true;
  }
  if (plan.what == "auction-entitlements") {
    std::vector<std::vector<uint8_t>> records;
    for (int n = 0; n < plan.records; ++n) {
      AuctionEntitlementFields e;
      e.buySellFlag = n % 2 ? 'S' : 'B';
      e.scripCode = plan.scripCode + n;
      e.reason = int16_t(n % 5 + 1);
      records.push_back(AuctionEntitlementRecordBytes(e));
    }
    return AuctionFile(plan, "ENTL", records, out), true;
  }
  const FileHeaderFields& h = plan.header;
  const std::string dated = TwoDigits(h.day) + TwoDigits(h.month) + TwoDigits(h.year);
  std::string text;
  if (plan.what.rfind("six-a-seven-a-", 0) == 0) {
    const std::string kind = plan.what.substr(14);
    // The suffix is checked before the name is set. It also becomes the extension in capitals, and
    // its first letter 's' selects the lending form of the list.
    if (kind != "upd" && kind != "nup" && kind != "supd" && kind != "snup") return false;
    std::string extension = kind;
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    out->name = "SixA" + dated + "." + extension;
    text = SixASevenAText(plan, kind[0] == 's');
  } else if (plan.what == "breakup" || plan.what == "munto-breakup-data") {
    out->name = (plan.what == "breakup" ? "BU" : "SBU") + dated + ".DAT";
    text = BreakupText(plan, plan.what != "breakup");
  } else if (plan.what == "lending-touchlines") {
    out->name = "Tline" + dated + ".SSAV";
    text = LendingTouchlines(plan);
  } else if (plan.what == "binary-limits") {
    out->name = "BinLim" + dated + ".STRD";
    text = "Binary Limits|" + std::to_string(h.memberId) + "|" + DayMonthYear(h) + "|0|\r\n";
    static const uint32_t kRights[] = {0, 0x1FFFFFFF, 0x20000040, 0x40008080, 0x8000};
    for (int n = 0; n < plan.records; ++n)
      text += std::to_string(h.traderId + n) + "|TRADER" + std::to_string(n + 1) + "|" + std::to_string(kRights[n % 5]) +
              "|" + std::to_string(500000 + n) + "|" + std::to_string(400000 + n) + "|\r\n";
  } else if (plan.what == "lending-scrip-limits") {
    out->name = "SwLim" + dated + ".STSL";
    text = "Scripwise Limits|" + std::to_string(h.memberId) + "|" + DayMonthYear(h) + "|" + std::to_string(h.traderId) +
           "|\r\n";
    for (int n = 0; n < plan.records; ++n)
      text += "SLB" + std::to_string(n + 1) + "|" + std::to_string(plan.scripCode + n) + "|" +
              std::to_string(1000 * (n + 1)) + "|" + std::to_string(2000 * (n + 1)) + "|\r\n";
  } else if (plan.what == "auction-delivery") {
    // 'O' and 'B' records in turn; the clearing house (-2, -3) with bank
    // code 0 and not, the own member's bank code.
    std::vector<std::vector<uint8_t>> records;
    for (int n = 0; n < plan.records; ++n) {
      AuctionDeliveryFields d;
      d.scripCode = plan.scripCode + (n % 3) * 10;
      // "SCRIP1-LONG-NAME" has 16 characters, so the 13-byte field cuts it to "SCRIP1-LONG-" and a
      // zero.
      d.scripName = "SCRIP" + std::to_string(n % 3 + 1) + "-LONG-NAME";
      d.flag = n % 2 ? 'O' : 'B';
      d.deliveryOrderId = plan.records - n;
      static const int32_t kOpposite[] = {1002, -2, -3, 1001};
      // Dividing n by 2 gives each 'B' record and the 'O' record after it the same opposite party.
      // The entry 1001 stands for the plan's own member and is replaced on the next line.
      const int32_t opposite = kOpposite[(n / 2) % 4];
      d.oppositeMemberId = opposite == 1001 ? h.memberId : opposite;
      d.oppositeMemberName = d.oppositeMemberId < 0 ? "CLEARING HOUSE" : "MEMBER " + std::to_string(d.oppositeMemberId);
      // Bank code 0 falls on clearing house records: n = 3 and 11 have party -2, n = 13 has -3.
      // Their neighbours n = 2 and n = 12 have the same parties with 999.
      d.bankCode = n % 8 == 3 || n % 16 == 13 ? 0 : 999;
      d.quantity = 100 * (n + 1);
      d.deliveryType = "CNPX"[n % 4];
      records.push_back(AuctionDeliveryRecordBytes(d));
    }
    AuctionFile(plan, "DELY", records, out);
    return true;
  } else {
    return false;
  }
  // Reached by the text kinds alone; `text` holds the complete file, line ends included.
  out->bytes.assign(text.begin(), text.end());
  return true;
}

}  // namespace testexchange
