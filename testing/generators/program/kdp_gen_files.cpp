// kdp-gen-files: writes a file for the report printer that no program of the
// suite writes, into FOLDER under its usual name, and prints that name.
//
//   kdp-gen-files FOLDER WHAT [--date yyyy-mm-dd] [--records N] [--partial BYTES]
//                 [--member N] [--trader N] [--scrip CODE]
//
// WHAT: "lending" (a lending scheme's 'B' trade file, "STR..."), "lending-144"
// (its 144-byte form, lent trades on side 'L'), "munto-ct", "munto-bt" (MUNTO
// trade files of types 'C' and 'B', "CT..." and "BT...", with excluded kinds,
// two lending periods and client ids differing in case), "old-trades" (132-byte 'N'
// trades; date it before 22 May 2009 for the old layout), "broker-query-132",
// "broker-query-142", "broker-query-160", "broker-query-sbin" (the lending
// scheme's "Br....SBIN" of header type 'N' and 160-byte records), "munto-cb", "munto-bb" (MUNTO
// broker query files "CB...BIN" and "BB...BIN", 142-byte records), "quote-log"
// (a quote log "Qo...", header 'N' 'Q', 126-byte quotes), "order-log" (an
// order log "Or..." with odd-lot, stop-loss and rectification events; 112-byte
// records when dated before 22 November 2003), "consolidated-orders" ("Bo...BIN"
// of two traders), the MUNTO text files "munto-cft" (touchlines "CTL....CFT"),
// "munto-breakup" ("(R)" break-up "CBrkUp....DAT"), "munto-trader-limits" and
// "munto-scrip-limits" ("CTrdLim....trd" and ".tsl"), the dormant windows'
// and lending program's files "six-a-seven-a-upd", "-nup", "-supd", "-snup"
// (6A7A lists), "breakup" ("BU<ddmmyy>.DAT"), "munto-breakup-data" (its
// MUNTO layout), "lending-touchlines" (".SSAV"), "binary-limits" (".STRD"),
// "lending-scrip-limits" (".STSL") and the auction files "auction-delivery",
// "auction-money", "auction-offers", "auction-closeout", "auction-entitlements"
// ("DELY", "MONY", "OFFS", "CLBD", "ENTL" + ddmm + "." + the notice number's
// first three characters; --notice X, Y, S (the lending scheme's) or N). The
// 132-byte files ("old-trades", "broker-query-132") are dated 21 May 2009,
// the last day of the old layouts, unless --date says otherwise; the others
// the exchange day. --partial adds that many bytes of a cut record at the end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/exchange_clock.h"
#include "testing/generators/report_files.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kdp-gen-files FOLDER lending|lending-144|munto-ct|munto-bt|old-trades|broker-query-132|broker-query-142|"
               "broker-query-160|broker-query-sbin|munto-cb|munto-bb|quote-log|order-log|consolidated-orders|admin-trades|admin-deletion-log|admin-log|lending-admin-log|\n       munto-cft|munto-breakup|munto-trader-limits|munto-scrip-limits|\n       six-a-seven-a-upd|six-a-seven-a-nup|six-a-seven-a-supd|six-a-seven-a-snup|breakup|munto-breakup-data|\n       lending-touchlines|binary-limits|lending-scrip-limits|auction-delivery|auction-money|auction-offers|\n       auction-closeout|auction-entitlements [--notice X|Y|S|N]\n       [--date yyyy-mm-dd] [--records N] [--partial BYTES] [--member N] "
               "[--trader N] [--scrip CODE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  testexchange::ReportFilePlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.header.day = now.day, plan.header.month = now.month, plan.header.year = now.year;
  const std::string folder = argv[1];
  plan.what = argv[2];
  if (plan.what == "old-trades" || plan.what == "broker-query-132")
    plan.header.day = 21, plan.header.month = 5, plan.header.year = 2009;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](long low, long high, auto& out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || v < low || v > high) return false;
      out = decltype(out + 0)(v);
      return true;
    };
    if (arg == "--date") {
      if (i + 1 >= argc) return Usage();
      const auto date = ParseExchangeDate(argv[++i]);
      if (!date) return Usage();
      plan.header.day = date->day, plan.header.month = date->month, plan.header.year = date->year;
    } else if (arg == "--notice") {
      if (i + 1 >= argc || std::string(argv[i + 1]).size() != 1) return Usage();
      plan.noticeLetter = argv[++i][0];
    } else if (!((arg == "--records" && number(0, 10000000, plan.records)) ||
                 (arg == "--partial" && number(0, 175, plan.partialBytes)) ||
                 (arg == "--member" && number(1, 9999, plan.header.memberId)) ||
                 (arg == "--trader" && number(1, 999, plan.header.traderId)) ||
                 (arg == "--scrip" && number(1, 999999999, plan.scripCode)))) {
      return Usage();
    }
  }
  const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
  if (file.bytes.empty()) return Usage();
  const std::string path = folder + "/" + file.name;
  if (!testexchange::WriteReportFile(path, file.bytes)) {
    std::fprintf(stderr, "kdp-gen-files: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
