// kdp-gen-masters: writes a "Master files" folder for the exchange date.
//
//   kdp-gen-masters FOLDER [--demo] [--date yyyy-mm-dd] [--equities N] [--families N]
//                   [--strikes N] [--expiries N] [--currency N] [--generations N]
//                   [--no-text] [--no-records] [--seed N]
//
// The date defaults to the exchange date (KDP_TODAY when set). --demo writes
// the sample market: about 5,000 equities and 50,000 contracts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/exchange_clock.h"
#include "testing/generators/master_generator.h"

namespace {

// Returns 2, so that main can leave through `return Usage()` at each wrong argument; a finished
// run returns 0.
int Usage() {
  std::fprintf(stderr,
               "usage: kdp-gen-masters FOLDER [--demo] [--date yyyy-mm-dd] [--equities N] [--families N]\n"
               "       [--strikes N] [--expiries N] [--currency N] [--generations N] [--no-text]\n"
               "       [--no-records] [--seed N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  testexchange::MarketPlan plan;
  ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Reads the argument after the option and moves i onto it, so that the loop does not take the
    // number for a folder. Whole decimal numbers from 0 to 1000000 pass; "12x" stops at the 'x'
    // and fails. After a failure the option's branch is not taken, and as arg starts with '-' no
    // later branch matches either, so the chain ends in Usage().
    auto number = [&](int& out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || v < 0 || v > 1000000) return false;
      out = int(v);
      return true;
    };
    int value = 0;
    if (arg == "--demo") {
      // Options change the plan in the order given: "--demo --equities 100" ends with 100
      // equities, while a size given before --demo may be replaced by the demo's own.
      testexchange::UseDemoMarket(plan);
    } else if (arg == "--date") {
      if (i + 1 >= argc) return Usage();
      auto date = ParseExchangeDate(argv[++i]);
      if (!date) return Usage();
      plan.date = {date->year, date->month, date->day};
    } else if (arg == "--equities" && number(value)) {
      plan.equities = value;
    } else if (arg == "--families" && number(value)) {
      plan.derivativeFamilies = value;
    } else if (arg == "--strikes" && number(value)) {
      plan.strikesPerExpiry = value;
    } else if (arg == "--expiries" && number(value)) {
      plan.expiries = value;
    } else if (arg == "--currency" && number(value)) {
      plan.currencyPairs = value;
    } else if (arg == "--generations" && number(value)) {
      plan.olderGenerations = value;
    } else if (arg == "--seed" && number(value)) {
      plan.seed = uint32_t(value);
    } else if (arg == "--no-text") {
      plan.writeTextMaster = false;
    } else if (arg == "--no-records") {
      plan.writeRecordMaster = false;
    } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
      // The folder may stand anywhere among the options, but only once: a second one finds
      // `folder` filled and ends in Usage().
      folder = arg;
    } else {
      return Usage();
    }
  }
  if (folder.empty()) return Usage();
  // The whole market is made in memory before a file is written; the counts printed below come
  // from it, not from the files.
  testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  testexchange::MasterFileNames names = testexchange::WriteMasterFiles(market, folder);
  std::printf("%s: %zu equities, %zu contracts, %zu spreads, %zu currency contracts, %zu currency spreads (%s)\n",
              folder.c_str(), market.equities.size(), market.derivativeContracts.size(),
              market.derivativeSpreads.size(), market.currencyContracts.size(), market.currencySpreads.size(),
              names.eqdContracts.c_str());
  return 0;
}
