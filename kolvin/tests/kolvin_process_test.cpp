// The real Kolvin program, started as the workstation starts it, fed real
// multicast datagrams on the loopback: each test in a network namespace and a
// KDP_NAMESPACE of its own.
#include <gtest/gtest.h>

#include <cstring>

#include "kolvin/tests/kolvin_process_support.h"
#include "kolvin/tests/kolvin_sample_records.h"
#include "platform/net/address.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace kolvintest {
namespace {

// Gives -2 when network namespaces cannot be had, a value of its own so that RUN_ISOLATED can tell
// "cannot run here" from a role that ran and failed. Otherwise the role's result is passed on. The
// fresh KDP_NAMESPACE of each call keeps the shared objects of tests running side by side apart.
int RunIsolated(const char* role) {
  if (!testsupport::NetworkNamespacesAvailable()) return -2;
  return testsupport::RunRoleInNetworkNamespace(role, {{"KDP_NAMESPACE", testsupport::UniqueNamespace()}});
}

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, which
// has to be the test body. The role's name is turned into a string, so it must be spelled exactly
// as in its KDP_CHILD_ROLE.
#define RUN_ISOLATED(role)                                                             \
  do {                                                                                 \
    const int code = RunIsolated(#role);                                               \
    if (code == -2) GTEST_SKIP() << "no unprivileged network namespace with ip(8) here"; \
    EXPECT_EQ(code, 0);                                                                \
  } while (0)

// ---- Records byte for byte ----------------------------------------------------------

KDP_CHILD_ROLE(KolvinEveryKind) {
  KolvinRun run;
  SmallMarket market;
  // Has to come before the program starts: it writes the site files, changes into their folder,
  // sets the environment the program inherits and creates the workstation's shared objects and
  // window.
  KOLVIN_CHECK(run.Prepare({market.detMap, market.qel, market.qelDerv}), "prepare");
  KOLVIN_CHECK(run.StartProgram(), "start");
  // Must be finished before the first datagram goes out, since multicast sent to a group nobody
  // has joined yet is simply lost.
  KOLVIN_CHECK(run.VersionCheckAndStart(), "version check and start of the link");
  KOLVIN_CHECK(run.OpenSender(), "sender");
  const std::vector<SentDatagram> sent = OneOfEachKind();
  for (const SentDatagram& s : sent) KOLVIN_CHECK(run.Send(s.feed, s.datagram), "send");
  KOLVIN_CHECK(run.Workstation().WaitForRecords(sent.size(), platform::seconds(10)),
               std::to_string(run.Workstation().Records().size()) + " records");
  // The wait above ends as soon as enough records are there. This pause gives a surplus record
  // time to arrive, so that the comparison can notice it.
  platform::SleepFor(platform::milliseconds(50));
  const std::string problems = CompareRecords(sent, run.Workstation().Records());
  KOLVIN_CHECK(problems.empty(), problems);

  // The tables were updated in place by the other process.
  auto touchline = run.Workstation().Touchline();
  KOLVIN_CHECK(touchline[5].LastTradedPrice == 250000, std::to_string(touchline[5].LastTradedPrice));
  KOLVIN_CHECK(run.Workstation().ScripDetail()[5].Depth[1].BuyQty == 40, "depth");
  KOLVIN_CHECK(run.Workstation().ScripDetail()[5].Depth[2].BuyRate == 0, "depth cut off");
  KOLVIN_CHECK(touchline[6].Close == 10000, "52021");
  KOLVIN_CHECK(touchline[1].Close == 4321 && touchline[1].OpenInterest == 77, "62014, 62015");
  // The ring headers and the notices as the workstation sees them.
  KOLVIN_CHECK(run.Workstation().Header(0).nextWrite == 7, std::to_string(run.Workstation().Header(0).nextWrite));
  // Notices number the rings from 1, while Header() counts from 0: Header(0) above belongs to the
  // ring a notice calls 1.
  for (const Notice& n : run.Workstation().Notices()) KOLVIN_CHECK(n.ring >= 1 && n.ring <= 3, "notice ring");

  // Stop() gives no value if the program has not ended within 20 seconds, and that is unequal to 0
  // too, so a hang fails here like a bad exit code. The logs are read after the exit, when the
  // program can add no more to them.
  KOLVIN_CHECK(run.Stop() == 0, "exit code");
  for (const char* log : {"UDPDROPLOG.TXT", "KDPDROPLOGQONE.TXT", "KDPDROPLOGQTWO.TXT", "KDPDROPLOGQTHREE.TXT",
                          "READERROR.TXT"}) {
    KOLVIN_CHECK(std::filesystem::exists(run.LogPath(log)), log);
  }
  KOLVIN_CHECK(ReadFile(run.LogPath("READERROR.TXT")).find("KOLVIN") == std::string::npos,
               ReadFile(run.LogPath("READERROR.TXT")));
  KOLVIN_CHECK(run.Boxes().empty(), run.Boxes());
  return 0;
}

TEST(KolvinProcess, RecordsOfEveryRingByteForByteThroughTheRealProgram) { RUN_ISOLATED(KolvinEveryKind); }

// ---- Drops ------------------------------------------------------------------------

KDP_CHILD_ROLE(KolvinFullRing) {
  KolvinRun run;
  SmallMarket market;
  KOLVIN_CHECK(run.Prepare({market.detMap, market.qel, market.qelDerv}), "prepare");
  KOLVIN_CHECK(run.StartProgram() && run.VersionCheckAndStart() && run.OpenSender(), "start");
  // Switched off before the first send; otherwise slots would be emptied on the way and the ring
  // would not fill.
  run.Workstation().SetDraining(false);
  ipc::SessionChangeRecord session{1905, 3, 0};
  const auto datagram = testexchange::EncodeInPlace(session);
  // Sent at a pace the receiver's queue absorbs: only ring 2 fills.
  for (int i = 0; i < 620; ++i) {
    KOLVIN_CHECK(run.Send(1, datagram), "send");
    // Pauses after datagrams 50, 100 and so on up to 600, twelve times in all.
    if (i % 50 == 49) platform::SleepFor(platform::milliseconds(20));
  }
  // After 600 records the write position has wrapped to slot 0, which still holds the first 1905.
  // The line therefore names position 0, the old code 1905 and the new code 1905. Finding it shows
  // that dropping has begun, not that all 20 drops are logged, hence the further pause below.
  KOLVIN_CHECK(KolvinRun::WaitForText(run.LogPath("KDPDROPLOGQTWO.TXT"), ", 0, 1905, 1905, Dropped\n"),
               ReadFile(run.LogPath("KDPDROPLOGQTWO.TXT")));
  // 600 placed, 20 logged; the write position stays at the full slot.
  platform::SleepFor(platform::milliseconds(100));
  const std::string log = ReadFile(run.LogPath("KDPDROPLOGQTWO.TXT"));
  size_t lines = 0;
  for (size_t at = log.find("Dropped"); at != std::string::npos; at = log.find("Dropped", at + 1)) ++lines;
  KOLVIN_CHECK(lines == 20, std::to_string(lines) + " drop lines");
  KOLVIN_CHECK(run.Workstation().Header(1).nextWrite == 0, "write position");
  // The notices' batches name the 600 records, each once.
  auto announced = [&run] {
    // Summed afresh from all notices on each call, so it can be polled while more of them come in.
    uint32_t records = 0;
    for (const Notice& n : run.Workstation().Notices()) {
      // A notice whose parameter holds no positioned batch is passed over.
      const auto batch = ipc::PositionedBatchOf(n.param);
      // The end is one past the last slot and may have wrapped: start 590 and end 0 give (0 + 600
      // - 590) % 600 = 10 records. Equal start and end count as 0.
      if (n.ring == 2 && batch) records += (batch->end + ipc::kRingSlots - batch->start) % ipc::kRingSlots;
    }
    return records;
  };
  // Notices reach the workstation separately from the records and the log lines, so their sum may
  // lag behind and is polled for a bounded time.
  const auto until = platform::Now() + platform::seconds(10);
  while (announced() < 600 && platform::Now() < until) platform::SleepFor(platform::milliseconds(5));
  KOLVIN_CHECK(announced() == 600, std::to_string(announced()) + " records announced");

  // The workstation drains again: the ring takes records once more.
  run.Workstation().SetDraining(true);
  // The notices for these records came while draining was off, so the ring is emptied by a direct
  // call. All 600 must have been taken when it returns.
  run.Workstation().Process(2, 0);
  KOLVIN_CHECK(run.Workstation().Records().size() == 600, "drained");
  KOLVIN_CHECK(run.Send(1, datagram), "send");
  // The 601st record can only get in if the receiver, still standing at slot 0, finds that slot
  // free again.
  KOLVIN_CHECK(run.Workstation().WaitForRecords(601, platform::seconds(10)), "after draining");
  KOLVIN_CHECK(run.Stop() == 0, "exit code");
  return 0;
}

TEST(KolvinProcess, AFullRingLogsItsDropsWhenTheWorkstationStopsDraining) { RUN_ISOLATED(KolvinFullRing); }

// ---- Feeds ------------------------------------------------------------------------

KDP_CHILD_ROLE(KolvinFailedJoin) {
  KolvinRun run;
  // The list counts from 0 and the log from 1, so feeds[1] is socket 2. These settings must be
  // made before Prepare, which writes them into NARV.INI and PROFILE\KDP.INI.
  run.feeds[1].group = "239.10.0";    // not an address
  run.feeds[2].group = "10.1.2.3";    // not a group
  run.loginSettings = "WITHEQT=FALSE\n";  // feed 4 not opened
  SmallMarket market;
  KOLVIN_CHECK(run.Prepare({market.detMap, market.qel, market.qelDerv}), "prepare");
  KOLVIN_CHECK(run.StartProgram() && run.VersionCheckAndStart() && run.OpenSender(), "start");
  // Read without polling: the start message is sent, not posted, so the joins have been tried by
  // the time it returns.
  const std::string errors = ReadFile(run.LogPath("READERROR.TXT"));
  KOLVIN_CHECK(errors.find("Multicast join failed on socket 2") != std::string::npos, errors);
  KOLVIN_CHECK(errors.find("Multicast join failed on socket 3") != std::string::npos, errors);
  // A feed that is switched off must leave no trace, not even a failed join.
  KOLVIN_CHECK(errors.find("socket 4") == std::string::npos, errors);
  const std::string boxes = run.Boxes();
  size_t shown = 0;
  for (size_t at = boxes.find("Unable to join"); at != std::string::npos; at = boxes.find("Unable to join", at + 1)) {
    ++shown;
  }
  // Two joins failed and both are in the log, but the user gets a single box.
  KOLVIN_CHECK(shown == 1, boxes);
  // Feed 1 goes on.
  ipc::SessionChangeRecord session{1905, 3, 0};
  KOLVIN_CHECK(run.Send(1, testexchange::EncodeInPlace(session)), "send");
  KOLVIN_CHECK(run.Workstation().WaitForRecords(1, platform::seconds(10)), "feed 1");
  KOLVIN_CHECK(run.Stop() == 0, "exit code");
  return 0;
}

TEST(KolvinProcess, AFailedJoinIsLoggedAndShownOnceAndTheOtherFeedsGoOn) { RUN_ISOLATED(KolvinFailedJoin); }

// A feed that arrives on a network card, not on the loopback: a pair of
// virtual cards in the namespace, the groups routed to the first. With no
// interface setting the receiver joins where the routes say and hears it.
constexpr const char* kCardAddress = "10.77.0.1";
constexpr const char* kWithACard =
    "ip link set lo up && ip link add kdpcard0 type veth peer name kdpcard1 && "
    "ip addr add 10.77.0.1/24 dev kdpcard0 && ip addr add 10.77.0.2/24 dev kdpcard1 && "
    "ip link set kdpcard1 up && ip link set kdpcard0 up && ip route add 224.0.0.0/4 dev kdpcard0";

KDP_CHILD_ROLE(KolvinFeedOnACard) {
  KolvinRun run;
  // Makes Prepare remove KDP_MULTICAST_INTERFACE, so a value inherited from the surrounding
  // environment cannot choose the interface either.
  run.multicastInterface = nullptr;
  SmallMarket market;
  KOLVIN_CHECK(run.Prepare({market.detMap, market.qel, market.qelDerv}), "prepare");
  KOLVIN_CHECK(run.StartProgram() && run.VersionCheckAndStart(), "start");
  // OpenSender would use the loopback by default. This address is on kdpcard0, the card the
  // multicast route names, so sender and receiver meet there.
  KOLVIN_CHECK(run.OpenSender(*platform::ParseIpv4(kCardAddress)), "sender on the card");
  // Feeds 1 and 4 carry the code as it is; all four joined, or the log says so.
  ipc::SessionChangeRecord session{1905, 3, 0};
  for (int feed : {1, 4}) KOLVIN_CHECK(run.Send(feed, testexchange::EncodeInPlace(session)), "send");
  KOLVIN_CHECK(run.Workstation().WaitForRecords(2, platform::seconds(10)),
               std::to_string(run.Workstation().Records().size()) + " records");
  KOLVIN_CHECK(ReadFile(run.LogPath("READERROR.TXT")).find("join failed") == std::string::npos,
               ReadFile(run.LogPath("READERROR.TXT")));
  KOLVIN_CHECK(run.Boxes().empty(), run.Boxes());
  KOLVIN_CHECK(run.Stop() == 0, "exit code");
  return 0;
}

TEST(KolvinProcess, AFeedOnANetworkCardIsHeardWithNoInterfaceSetting) {
  // The first run only tries out the card setup, without a role, so that a machine that cannot
  // create the cards skips the test instead of failing it.
  if (!testsupport::NetworkNamespacesAvailable() ||
      testsupport::RunInNetworkNamespace(kWithACard, nullptr) != 0) {
    GTEST_SKIP() << "no network namespace with virtual cards here";
  }
  // The cards are set up again for the real run. The role starts only if that worked, and exec
  // puts it in the shell's place, so its exit code is the one compared with 0.
  EXPECT_EQ(testsupport::RunInNetworkNamespace(std::string(kWithACard) + " && exec \"$0\"", "KolvinFeedOnACard",
                                               {{"KDP_NAMESPACE", testsupport::UniqueNamespace()}}),
            0);
}

KDP_CHILD_ROLE(KolvinSampleFeed) {
  KolvinRun run;
  const testexchange::GeneratedMarket market = SmallSampleMarket();
  KOLVIN_CHECK(run.Prepare(SampleMapsFor(market)), "prepare");
  KOLVIN_CHECK(run.StartProgram() && run.VersionCheckAndStart(), "start");
  // The feed program itself, for the market of the same generator settings.
  platform::StartOptions options;
  // kdp-feed is started from the build tree, unlike Kolvin, which comes from the install folder.
  options.installFolder = std::filesystem::path(KDP_BUILD_DIR) / "testing" / "exchange";
  // The 40 equities must stay equal to those in SmallSampleMarket: the maps published above are
  // built from that market, and scrips missing from them would have no index.
  platform::StartResult feed = platform::StartProgram(
      "kdp-feed", {"--count", "400", "--rate", "4000", "--equities", "40", "--seed", "1"}, options);
  KOLVIN_CHECK(feed.Started(), feed.detail);
  KOLVIN_CHECK(feed.process.Wait(platform::seconds(20)) && feed.process.ExitCode() == 0, "kdp-feed");
  KOLVIN_CHECK(run.Workstation().WaitFor(
                   [](const std::vector<ReceivedRecord>& records) {
                     // Ring numbers start at 1, so element 0 stays unused. One record from each
                     // ring is enough; the total is not checked.
                     bool rings[4] = {};
                     for (const auto& r : records) rings[r.ring] = true;
                     return rings[1] && rings[2] && rings[3];
                   },
                   platform::seconds(10)),
               "records of all three rings");
  KOLVIN_CHECK(run.Stop() == 0, "exit code");
  // Every datagram of the sample feed decodes.
  const std::string errors = ReadFile(run.LogPath("READERROR.TXT"));
  KOLVIN_CHECK(errors.find("Malformed") == std::string::npos, errors);
  // The market moved: some scrip has a last price.
  bool moved = false;
  // The tables can still be read after the program's exit because the workstation side created
  // them and holds them.
  for (const TouchlineRecord& t : run.Workstation().Touchline()) moved = moved || t.LastTradedPrice != 0;
  KOLVIN_CHECK(moved, "no last traded price anywhere");
  return 0;
}

TEST(KolvinProcess, TheSampleFeedOfKdpFeedDecodesIntoAllThreeRings) { RUN_ISOLATED(KolvinSampleFeed); }

// ---- The program's shell --------------------------------------------------------------

KDP_CHILD_ROLE(KolvinWithoutWorkstation) {
  KolvinRun run;
  SmallMarket market;
  // The shared objects exist and only the window is left out, so the missing window is what the
  // program reacts to.
  KOLVIN_CHECK(run.Prepare({market.detMap, market.qel, market.qelDerv}, false), "prepare");
  platform::StartOptions options;
  options.installFolder = KDP_INSTALL_DIR;
  // KolvinRun::StartProgram does not fit here, as it waits for the Kolvin window and reports
  // failure if the program ends first.
  platform::StartResult started = platform::StartProgram("Kolvin", {}, options);
  KOLVIN_CHECK(started.Started(), started.detail);
  KOLVIN_CHECK(started.process.Wait(platform::seconds(20)), "Kolvin did not end");
  // Ending for want of a workstation counts as an ordinary end, not as an error.
  KOLVIN_CHECK(started.process.ExitCode() == 0, "exit code");
  KOLVIN_CHECK(run.Boxes().find("KOLVIN : KDP Main Application Not Active") != std::string::npos, run.Boxes());
  return 0;
}

TEST(KolvinProcess, WithoutTheWorkstationItSaysSoAndEnds) { RUN_ISOLATED(KolvinWithoutWorkstation); }

KDP_CHILD_ROLE(KolvinCloseRefused) {
  KolvinRun run;
  SmallMarket market;
  KOLVIN_CHECK(run.Prepare({market.detMap, market.qel, market.qelDerv}), "prepare");
  KOLVIN_CHECK(run.StartProgram(), "start");
  platform::LResult result = 0;
  // Sent rather than posted, so the refusal has been handled when the call returns and its box can
  // be looked for at once.
  KOLVIN_CHECK(platform::SendMessageTimeout(run.KolvinWindow(), platform::WM_CLOSE, 0, 0, 0, 10000, &result), "close");
  KOLVIN_CHECK(run.Boxes().find("KOLVIN : Application still active") != std::string::npos, run.Boxes());
  KOLVIN_CHECK(platform::IsWindow(run.KolvinWindow()), "still there");
  // Without the version check the scrip count stays 0: the start ends the program.
  platform::PostMessage(run.KolvinWindow(), ipc::AM_START_LINK, 0, 0);
  // Stop() is not used, since the program has to end by itself; if it runs on for 20 seconds there
  // is no exit code and the check fails.
  KOLVIN_CHECK(run.WaitForExit() == 0, "exit after a start without scrips");
  return 0;
}

TEST(KolvinProcess, CloseIsRefusedWhileTheWorkstationRunsAndAStartWithoutScripsEnds) {
  RUN_ISOLATED(KolvinCloseRefused);
}

}  // namespace
}  // namespace kolvintest
