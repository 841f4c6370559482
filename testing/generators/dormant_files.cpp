#include "testing/generators/dormant_files.h"

#include <cctype>
#include <cstdio>

namespace testexchange {
namespace {

std::string Two(int v) {
  char t[8];
  std::snprintf(t, sizeof t, "%02d", v % 100);
  return t;
}

std::string DayMonthYear(const FileHeaderFields& h) { return Two(h.day) + "-" + Two(h.month) + "-" + Two(h.year); }

// A 6A7A list as the entry windows save it: CR LF lines, a blank ND flag,
// client id, contract number and comments written as " ", a block deal.
std::string SixASevenAText(const ReportFilePlan& plan, bool lending) {
  std::string text = DayMonthYear(plan.header) + "|" + Two(plan.header.hour) + ":" + Two(plan.header.minute) + "|\r\n";
  for (int n = 0; n < plan.records; ++n) {
    const bool blank = n % 3 == 1;
    const char side = lending ? (n % 2 ? 'L' : 'B') : (n % 2 ? 'S' : 'B');
    char line[512];
    std::snprintf(line, sizeof line, "%ld|%ld|%s|%ld|%c|%c|%ld|%lld|%s|%s|%c|%ld|%s|%s|%d|\r\n",
                  long(plan.scripCode + n), long(blank ? 0 : 1234 + n), blank ? " " : "S", long(blank ? 0 : 7001 + n),
                  side, "CNPX"[n % 4], long(100 * (n + 1)), static_cast<long long>(n == 0 ? 12345 : 100000LL * (n + 1) + n),
                  (Two(plan.header.day) + "/" + Two(plan.header.month) + "/" + std::to_string(plan.header.year)).c_str(),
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
    if (n == 1) text += "\r\n";
    std::string l = std::to_string(plan.scripCode + ((n * 3) % 4) * 10);
    const int groups = munto ? 2 : 4, values = munto ? 4 : 6, totals = munto ? 10 : 11;
    for (int g = 0; g < groups; ++g) {
      l += "|" + std::to_string(g + 1);
      for (int v = 0; v < values; ++v) l += "|" + std::to_string(10 * (g + 1) + v + n);
    }
    for (int t = 0; t < totals; ++t) l += "|" + std::to_string(t == 6 ? -(200 + n) : 100 * (t + 1) + n);
    text += l + "|\r\n";
  }
  return text;
}

std::string LendingTouchlines(const ReportFilePlan& plan) {
  std::string text = "Date  = " + DayMonthYear(plan.header) + "|Time  = " + Two(plan.header.hour) + ":" +
                     Two(plan.header.minute) + "|Index =     0.00|\r\n";
  for (int n = 0; n < plan.records; ++n) {
    const int code = plan.scripCode + (plan.records - n) * 5;
    text += "SLB" + std::to_string(n + 1) + "|" + std::to_string(code) + "|" + std::to_string(n % 3 ? 1250 + n : 0) +
            "|" + std::to_string(500 * (n + 1)) + "|" + std::to_string(275 + n) + "|" + std::to_string(1300 + n) + "|" +
            std::to_string(n % 2 ? 0 : 400) + "|" + std::to_string(310) + "|" + std::to_string(100000 + n) + "|" +
            std::to_string(100500 + n) + "|" + std::to_string(1000 * (n + 1)) + "|OPEN|\r\n";
  }
  return text;
}

void Put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}
void Put16(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 2; ++i) b[at + i] = uint8_t((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}
void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const std::string& s) {
  for (size_t i = 0; i < s.size() && i + 1 < width; ++i) b[at + i] = uint8_t(s[i]);
}

}  // namespace

std::vector<uint8_t> AuctionHeaderBytes(const AuctionHeaderFields& h) {
  std::vector<uint8_t> b(62, 0);
  Put16(b, 0, h.settlementNo);
  PutText(b, 2, 12, h.noticeNo);
  Put16(b, 14, h.auctionNo);
  Put32(b, 16, h.memberNo);
  PutText(b, 20, 40, h.memberName);
  return b;
}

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

bool GenerateDormantFile(const ReportFilePlan& plan, GeneratedReportFile* out) {
  const FileHeaderFields& h = plan.header;
  const std::string dated = Two(h.day) + Two(h.month) + Two(h.year);
  std::string text;
  if (plan.what.rfind("six-a-seven-a-", 0) == 0) {
    const std::string kind = plan.what.substr(14);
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
    AuctionHeaderFields header;
    header.memberNo = h.memberId;
    out->name = "DELY" + Two(h.day) + Two(h.month) + "." + header.noticeNo.substr(0, 3);
    out->bytes = AuctionHeaderBytes(header);
    for (int n = 0; n < plan.records; ++n) {
      AuctionDeliveryFields d;
      d.scripCode = plan.scripCode + (n % 3) * 10;
      d.scripName = "SCRIP" + std::to_string(n % 3 + 1) + "-LONG-NAME";
      d.flag = n % 2 ? 'O' : 'B';
      d.deliveryOrderId = plan.records - n;
      static const int32_t kOpposite[] = {1002, -2, -3, 1001};
      d.oppositeMemberId = kOpposite[n % 4] == 1001 ? h.memberId : kOpposite[n % 4];
      d.oppositeMemberName = d.oppositeMemberId < 0 ? "CLEARING HOUSE" : "MEMBER " + std::to_string(d.oppositeMemberId);
      d.bankCode = n % 4 == 1 ? 0 : 999;
      d.quantity = 100 * (n + 1);
      d.deliveryType = "CNPX"[n % 4];
      const std::vector<uint8_t> r = AuctionDeliveryRecordBytes(d);
      out->bytes.insert(out->bytes.end(), r.begin(), r.end());
    }
    return true;
  } else {
    return false;
  }
  out->bytes.assign(text.begin(), text.end());
  return true;
}

}  // namespace testexchange
