// kdp-download-tree: writes the test exchange's download host folder.
//
//   kdp-download-tree SERVER [--date yyyy-mm-dd] [--demo] [--equities N] [--seed N]
//                     [--member ID] [--trader ID] [--current-version N] [--max-gap N]
//                     [--settlement-broker N]
//
// SERVER/settlement is the settlement FTP host's folder for the broker (123
// unless given), with the FTP password the test password server hands out
// (testing/exchange/settlement); serve it on a second loopback address
// (127.0.0.3, the settlement item of "SETTMENU") on the download host's port.
//
// Then serve it:
//   testing/downloads/download_server.py --root SERVER/root --users-file SERVER/users
//     --port-file P --upload-folder U --journal J
// The market plan must be the stager's (same date, size and seed) so the host
// serves the masters the test exchange trades.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/exchange_clock.h"
#include "testing/downloads/download_tree.h"
#include "testing/downloads/settlement_tree.h"
#include "testing/exchange/settlement/settlement_server.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kdp-download-tree SERVER [--date yyyy-mm-dd] [--demo] [--equities N] [--seed N]\n"
               "       [--member ID] [--trader ID] [--current-version N] [--max-gap N]\n"
               "       [--settlement-broker N]\n");
  return 2;
}

bool Number(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
  testdownloads::TreePlan plan;
  const auto now = ExchangeNow();
  plan.market.date = {now.year, now.month, now.day};
  std::string server;
  std::string broker = "123";
  long n = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--date" && hasValue) {
      auto date = ParseExchangeDate(argv[++i]);
      if (!date) return Usage();
      plan.market.date = {date->year, date->month, date->day};
    } else if (arg == "--demo") {
      testexchange::UseDemoMarket(plan.market);
    } else if (arg == "--equities" && hasValue && Number(argv[++i], 1, 1000000, n)) {
      plan.market.equities = int(n);
    } else if (arg == "--seed" && hasValue && Number(argv[++i], 0, 2147483647L, n)) {
      plan.market.seed = uint32_t(n);
    } else if (arg == "--member" && hasValue) {
      plan.memberId = argv[++i];
    } else if (arg == "--trader" && hasValue) {
      plan.traderId = argv[++i];
    } else if (arg == "--current-version" && hasValue && Number(argv[++i], 1, 99999, n)) {
      plan.currentVersion = int(n);
    } else if (arg == "--max-gap" && hasValue && Number(argv[++i], 0, 100000, n)) {
      plan.maxGap = int(n);
    } else if (arg == "--settlement-broker" && hasValue && Number(argv[++i], 1, 9999, n)) {
      // The download program's broker number: one or two digits padded to three.
      broker = std::to_string(n);
      if (broker.size() < 3) broker.insert(0, 3 - broker.size(), '0');
    } else if (!arg.empty() && arg[0] != '-' && server.empty()) {
      server = arg;
    } else {
      return Usage();
    }
  }
  if (server.empty()) return Usage();
  const auto facts = testdownloads::WriteDownloadTree(plan, server);
  const auto settlement = testdownloads::WriteSettlementTree(std::filesystem::path(server) / "settlement", broker,
                                                             testexchange::kSampleSettlementFtpPassword);
  std::printf("ROOT %s\nUSERS %s\nPUBLIC_KEY %s\nNEW_VERSION %d\nSCRIP_INCREMENT %s\nSETTLEMENT_ROOT %s\n"
              "SETTLEMENT_USERS %s\n",
              facts.root.c_str(), facts.usersFile.c_str(), facts.publicKey.c_str(), facts.newVersion,
              facts.scripIncrement.c_str(), settlement.root.c_str(), settlement.usersFile.c_str());
  return 0;
}
