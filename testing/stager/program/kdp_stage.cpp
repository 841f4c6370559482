// kdp-stage: stages a complete installation for the demo or a test.
//
//   kdp-stage FOLDER [--replace] [--source DIR] [--stubs DIR]
//             [--eq-port N] [--der-port N] [--cur-port N] [--map-port N] [--zub-port N] [--host ADDR]
//             [--feed-port F=N] [--feed-group F=ADDR] [--no-feed F] [--multicast-interface ADDR]
//             [--gaq-port N] [--member ID] [--trader ID] [--location-id DIGITS]
//             [--token-password TEXT]
//             [--zelm real|stub|missing] [--kolvin ...] [--gaqd ...] [--kdp real|missing]
//             [--stub-zelm-version N] [--stub-kolvin-version N] [--stub-zelm-connect up|down]
//             [--transcript FILE] [--date yyyy-mm-dd] [--demo] [--equities N] [--seed N] [--lending-scrips N]
//             [--broadcast-log] [--download-server SERVER]
//             [--settlement today|missing|blank|bad-number|only-previous]
//
// F is the feed 1..4 (equity, QEL, derivatives, second equity). Prints every
// file it made, then the settings lines ("SITE", "ENV NAME=value", "FEED F PORT").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/exchange_clock.h"
#include "testing/downloads/download_tree.h"
#include "testing/stager/stager.h"

namespace {

// The returned 2 becomes the exit code for a command line that cannot be used, which keeps it
// apart from the 1 that main returns when staging itself fails.
int Usage() {
  std::fprintf(stderr,
               "usage: kdp-stage FOLDER [--replace] [--source DIR] [--stubs DIR]\n"
               "       [--eq-port N] [--der-port N] [--cur-port N] [--map-port N] [--zub-port N] [--host ADDR]\n"
               "       [--feed-port F=N] [--feed-group F=ADDR] [--no-feed F] [--multicast-interface ADDR]\n"
               "       [--gaq-port N] [--member ID] [--trader ID] [--location-id DIGITS] [--token-password TEXT]\n"
               "       [--zelm real|stub|missing] [--kolvin real|stub|missing] [--gaqd real|stub|missing]\n"
               "       [--kdp real|missing] [--stub-zelm-version N] [--stub-kolvin-version N]\n"
               "       [--stub-zelm-connect up|down] [--transcript FILE] [--date yyyy-mm-dd] [--demo]\n"
               "       [--broadcast-log] [--download-server SERVER]\n"
               "       [--equities N] [--seed N] [--lending-scrips N]\n"
               "       [--settlement today|missing|blank|bad-number|only-previous]\n");
  return 2;
}

// Accepts text only when the whole of it is one decimal number within low..high, both ends
// included. out is written only on success, so a failed call leaves the caller's value as it was.
bool Number(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // end == text catches text without digits, such as an empty argument, and *end catches trailing
  // characters: "80x" stops at the x and is refused. With a high of 65535, "70000" parses but
  // fails the range check.
  if (!end || end == text || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// An unknown word leaves out unchanged and returns false, so the option's branch in main does not
// match and the argument ends in the error branch.
bool Kind(const std::string& text, teststager::Companion& out) {
  if (text == "real") out = teststager::Companion::kReal;
  else if (text == "stub") out = teststager::Companion::kStub;
  else if (text == "missing") out = teststager::Companion::kMissing;
  else return false;
  return true;
}

// "F=value" with F 1..4.
bool FeedValue(const std::string& text, size_t& feed, std::string& value) {
  // The length test comes first so that both indexed characters exist, and it also demands at
  // least one character after the equals sign: "2=" is refused.
  if (text.size() < 3 || text[1] != '=' || text[0] < '1' || text[0] > '4') return false;
  // Feeds are numbered from 1 on the command line and from 0 in the options: "2=5001" gives feed 1
  // and value "5001".
  feed = size_t(text[0] - '1');
  // main passes one string as both text and value, so the feed digit has to be read before this
  // assignment overwrites it.
  value = text.substr(2);
  return true;
}

}  // namespace

// The launcher's side of the download host: host keys, credentials, the
// release key and yesterday's masters over the same market.
bool StageDownloadServer(const teststager::StageOptions& o, const teststager::StagedInstallation& staged,
                         const std::string& server) {
  testdownloads::TreePlan plan;
  // The date comes from the staging result, so the installation must be staged first. A date that
  // does not parse leaves the plan's default in place.
  if (auto date = ParseExchangeDate(staged.exchangeDate)) plan.market.date = {date->year, date->month, date->day};
  plan.market.seed = o.seed;
  if (o.demoMarket) {
    // With the demo market chosen, the equity count from the options is not copied into the plan.
    testexchange::UseDemoMarket(plan.market);
  } else {
    plan.market.equities = o.equities;
  }
  plan.memberId = o.memberId;
  plan.traderId = o.traderId;
  std::string error;
  if (testdownloads::StageForDownloadServer(plan, server, o.folder, o.downloadServer, &error)) return true;
  std::fprintf(stderr, "kdp-stage: download server: %s\n", error.c_str());
  return false;
}

// Arguments are applied from left to right, so a repeated option overrides its earlier value.
// Nothing is staged until the whole command line has been accepted.
int main(int argc, char** argv) {
  std::string downloadServer;
  teststager::StageOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the following argument whatever it looks like, so "--host --demo" makes "--demo" the
    // host. At the end of the line it returns false without moving i, and the option falls through
    // to the error branch.
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string value;
    long n = 0;
    size_t feed = 0;
    // The conditions below do the parsing themselves. When a value is missing or refused, no later
    // branch matches the same option name, so control reaches the last else. arg still holds the
    // option, so "--eq-port 70000" is reported as "--eq-port", not as the number.
    if (arg == "--replace") {
      o.replace = true;
    } else if (arg == "--demo") {
      o.demoMarket = true;
    } else if (arg == "--broadcast-log") {
      o.broadcastLog = true;
    } else if (arg == "--source" && next(value)) {
      o.source = value;
    } else if (arg == "--stubs" && next(value)) {
      o.stubs = value;
    } else if (arg == "--eq-port" && next(value) && Number(value.c_str(), 0, 65535, n)) {
      // Number has already limited n to 65535, so the narrowing loses nothing; the other ports
      // rely on the same bound.
      o.equity.port = uint16_t(n);
    } else if (arg == "--der-port" && next(value) && Number(value.c_str(), 0, 65535, n)) {
      o.derivatives.port = uint16_t(n);
    } else if (arg == "--cur-port" && next(value) && Number(value.c_str(), 0, 65535, n)) {
      o.currency.port = uint16_t(n);
    } else if (arg == "--map-port" && next(value) && Number(value.c_str(), 0, 65535, n)) {
      o.auction.port = uint16_t(n);
    } else if (arg == "--zub-port" && next(value) && Number(value.c_str(), 0, 65535, n)) {
      o.narv.port = uint16_t(n);
    } else if (arg == "--host" && next(value)) {
      // One host serves these three connections; the auction and narv hosts are not changed by it.
      o.equity.host = o.derivatives.host = o.currency.host = value;
    } else if (arg == "--feed-port" && next(value) && FeedValue(value, feed, value) &&
               Number(value.c_str(), 0, 65535, n)) {
      // FeedValue has cut value down to the part after the equals sign before Number reads it, so
      // "2=5001" sets port 5001 on feeds[1].
      o.feeds[feed].port = uint16_t(n);
    } else if (arg == "--feed-group" && next(value) && FeedValue(value, feed, value)) {
      o.feeds[feed].group = value;
    } else if (arg == "--no-feed" && next(value) && value.size() == 1 && value[0] >= '1' && value[0] <= '4') {
      // Only the group is emptied; the port stays. A later --feed-group for the same feed sets a
      // group again.
      o.feeds[size_t(value[0] - '1')].group.clear();
    } else if (arg == "--multicast-interface" && next(value)) {
      o.multicastInterface = value;
    } else if (arg == "--gaq-port" && next(value) && Number(value.c_str(), 0, 65535, n)) {
      o.gaqPort = uint16_t(n);
    } else if (arg == "--member" && next(value)) {
      o.memberId = value;
    } else if (arg == "--trader" && next(value)) {
      o.traderId = value;
    } else if (arg == "--location-id" && next(value)) {
      o.locationId = value;
    } else if (arg == "--token-password" && next(value)) {
      o.logonTokenPassword = value;
    } else if (arg == "--zelm" && next(value) && Kind(value, o.zelm)) {
    } else if (arg == "--kolvin" && next(value) && Kind(value, o.kolvin)) {
    } else if (arg == "--gaqd" && next(value) && Kind(value, o.gaqd)) {
    } else if (arg == "--kdp" && next(value) && Kind(value, o.kdp)) {
    } else if (arg == "--stub-zelm-version" && next(value) && Number(value.c_str(), -2147483647L, 2147483647L, n)) {
      o.stub.zelmVersion = int32_t(n);
    } else if (arg == "--stub-kolvin-version" && next(value) && Number(value.c_str(), -2147483647L, 2147483647L, n)) {
      o.stub.kolvinVersion = int32_t(n);
    } else if (arg == "--stub-zelm-connect" && next(value)) {
      // The word is not checked here. The Zelm stub answers a connect request only for "up" and
      // "down" and stays silent on anything else.
      o.stub.zelmConnect = value;
    } else if (arg == "--transcript" && next(value)) {
      o.stub.transcript = value;
    } else if (arg == "--date" && next(value)) {
      o.exchangeDate = value;
    } else if (arg == "--equities" && next(value) && Number(value.c_str(), 1, 1000000, n)) {
      o.equities = int(n);
    } else if (arg == "--lending-scrips" && next(value) && Number(value.c_str(), 0, 9999, n)) {
      o.lendingScrips = int(n);
    } else if (arg == "--seed" && next(value) && Number(value.c_str(), 0, 2147483647L, n)) {
      o.seed = uint32_t(n);
    } else if (arg == "--download-server" && next(value)) {
      // Held apart from the stage options because it drives a second step after staging; left
      // empty, that step is skipped.
      downloadServer = value;
    } else if (arg == "--settlement" && next(value)) {
      using testexchange::SettlementScenario;
      if (value == "today") o.settlement = SettlementScenario::kToday;
      else if (value == "missing") o.settlement = SettlementScenario::kTodayMissing;
      else if (value == "blank") o.settlement = SettlementScenario::kBlank;
      else if (value == "bad-number") o.settlement = SettlementScenario::kBadNumber;
      else if (value == "only-previous") o.settlement = SettlementScenario::kOnlyInPrevious;
      else return Usage();
    } else if (!arg.empty() && arg[0] != '-' && o.folder.empty()) {
      // Only the first bare word becomes the folder. A second one, or an empty argument, goes to
      // the error branch.
      o.folder = arg;
    } else {
      std::fprintf(stderr, "kdp-stage: cannot use \"%s\"\n", arg.c_str());
      return Usage();
    }
  }
  if (o.folder.empty()) return Usage();
  const teststager::StagedInstallation staged = teststager::StageInstallation(o);
  if (!staged.ok()) {
    std::fprintf(stderr, "kdp-stage: %s\n", staged.error.c_str());
    return 1;
  }
  // This step runs before any output, so a failure here prints no MADE or settings lines although
  // the installation has already been staged.
  if (!downloadServer.empty() && !StageDownloadServer(o, staged, downloadServer)) return 1;
  for (const auto& path : staged.made) std::printf("MADE %s\n", path.c_str());
  std::printf("SITE %s\n", staged.siteFile.c_str());
  // Adding 1 restores the feed numbers used on the command line: index 0 is printed as feed 1.
  for (size_t f = 0; f < staged.feedPorts.size(); ++f) std::printf("FEED %zu %u\n", f + 1, unsigned(staged.feedPorts[f]));
  std::printf("DATE %s\n", staged.exchangeDate.c_str());
  std::printf("SETTLEMENT %d/%d\n", staged.settlementDay.number, staged.settlementDay.financialYear);
  // The line is left out when there is no transcript, so a reader of this output cannot count on
  // it being there.
  if (!staged.transcript.empty()) std::printf("TRANSCRIPT %s\n", staged.transcript.c_str());
  for (const auto& [name, value] : staged.environment) std::printf("ENV %s=%s\n", name.c_str(), value.c_str());
  std::printf("ENVFILE %s\n", staged.environmentFile.c_str());
  return 0;
}
