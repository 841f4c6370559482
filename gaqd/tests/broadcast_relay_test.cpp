// The broadcast relay: its decoders against the test exchange's encoders,
// datagrams cut short, the settings' refusals, and both threads against the
// real kdp-feed on loopback multicast in a network namespace of their own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "gaqd/app/broadcast_dumps.h"
#include "gaqd/app/broadcast_relay.h"
#include "gaqd/app/gateway.h"
#include "gaqd/messages/relay_records.h"
#include "gaqd_test_support.h"
#include "ipc/broadcast_records.h"
#include "platform/kernel/process.h"
#include "platform/net/udp.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/broadcast_encoder.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"

namespace gaqdtest {
namespace {

using Bytes = std::vector<uint8_t>;

// Two entries with every price and quantity distinct enough to show a misplaced field. What is not
// set here stays zero, and since the tests compare whole records byte for byte, the decoder has to
// leave those bytes zero too.
ipc::PcasPictureRecord SamplePicture() {
  ipc::PcasPictureRecord r{};
  r.code = 2020;
  r.word4 = 7;
  r.count = 2;
  for (int i = 0; i < 2; ++i) {
    ipc::PcasPictureEntry& e = r.entries[i];
    e.scripCode = 500100 + i;
    e.volume = 12000;
    e.valueUnit = 'L';
    e.lastTradedPrice = 245050;
    e.lastTradedQuantity = 10;
    // Distances from the last traded price of 245050: open 5050 below, close 1050 below, high 4950
    // above, low 244950 below.
    e.open = 240000, e.close = 244000, e.high = 250000, e.low = 100;  // far from the price: escaped
    e.totalBuyQuantity = 90000;
    // Buy rates step down from the price and sell rates step up: 245000, 244950, 244900 against
    // 245100, 245150, 245200. The quantities 100 to 102 and 200 to 202 tell the levels and sides
    // apart.
    for (int l = 0; l < 3; ++l) {
      e.depth[l].buyRate = 245000 - 50 * l, e.depth[l].buyQuantity = 100 + l;
      e.depth[l].sellRate = 245100 + 50 * l, e.depth[l].sellQuantity = 200 + l;
    }
  }
  return r;
}

// Copies the record's full memory, so one comparison of vectors covers every field and a failure
// prints the bytes. The result owns its bytes and may outlive the record.
Bytes AsBytes(const ipc::PcasPictureRecord& r) {
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  return Bytes(b, b + sizeof r);
}

// A relay that is not started: most tests call its converters directly on their own thread. The
// mutex member keeps the rig from being copied or moved, so the `this` held by the log callback
// stays valid.
struct RelayRig {
  RelayRig() {
    LoadBuiltIn(definitions);
    BroadcastRelay::Inputs inputs;
    inputs.definitions = &definitions;
    // Once Start has run, the lines come from the relay's threads, hence the lock.
    inputs.log = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      logLines.push_back(line);
    };
    relay = std::make_unique<BroadcastRelay>(std::move(inputs));
  }
  DefinitionSet definitions;
  std::mutex mutex;
  std::vector<std::string> logLines;
  // Declared last so that it is destroyed first, while the definitions, the mutex and the log
  // lines it refers to still exist.
  std::unique_ptr<BroadcastRelay> relay;
};

// The picture decoder gives back what the exchange's encoder was given, the
// escapes and the shorter depth sides included; every cut of the datagram is
// skipped and counted, never read past.
TEST(GaqdBroadcastRelay, PicturesDecodeToTheirRecordAndCutDatagramsAreSkipped) {
  RelayRig rig;
  const ipc::PcasPictureRecord picture = SamplePicture();
  // One element per picture entry, each with three buy and three sell levels, the number
  // SamplePicture fills in.
  const std::vector<testexchange::DepthSides> sides(2, testexchange::DepthSides{3, 3});
  // The two encodings differ on the wire but must decode to the same record.
  for (bool escapeAll : {false, true}) {
    const testexchange::Datagram d = testexchange::EncodePcasPicture(picture, sides, {}, {escapeAll});
    const std::optional<Bytes> out = rig.relay->ConvertNarvPlus(d);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, AsBytes(picture)) << "escapeAll " << escapeAll;
    const int skippedBefore = rig.relay->Skipped();
    // Lengths 4, 11, 18 and so on, below the full size. Starting at 4 leaves the message code
    // whole, so the datagram is still recognised as a picture and it is the picture decoder that
    // meets the missing bytes.
    for (size_t cut = 4; cut < d.size(); cut += 7) {
      EXPECT_FALSE(rig.relay->ConvertNarvPlus(std::span(d.data(), cut)).has_value()) << cut;
    }
    // Asks only that the count grew, not that it grew by one for each cut.
    EXPECT_GT(rig.relay->Skipped(), skippedBefore);
  }
  // 2021 names instruments by key; without masters the key's low word stands in.
  const std::vector<int64_t> keys = {(int64_t(3) << 32) | 500100, (int64_t(3) << 32) | 500101};
  // Only the code differs from the sample; the instruments travel in the separate list of keys.
  ipc::PcasPictureRecord keyed = picture;
  keyed.code = 2021;
  const std::optional<Bytes> spread =
      rig.relay->ConvertNarvPlus(testexchange::EncodePcasPicture(keyed, sides, keys, {}));
  ASSERT_TRUE(spread.has_value());
  // The expected value is the 2020 picture, so the relay also rewrites the code from 2021. The key
  // (3 << 32) | 500100 has the low word 500100, which is the sample's first scrip code.
  EXPECT_EQ(*spread, AsBytes(picture));
}

// The records that are the datagram: each type turned around by its layout,
// a short one skipped; a type the relay does not carry is passed over.
TEST(GaqdBroadcastRelay, InPlaceRecordsAreTurnedAroundByTheirLayouts) {
  RelayRig rig;
  ipc::PcasSessionRecord session{};
  session.code = 2002;
  session.sessionCode = 1;
  session.word32 = 123456;
  const testexchange::Datagram d = testexchange::EncodeInPlace(session);
  const std::optional<Bytes> out = rig.relay->ConvertNarvPlus(d);
  ASSERT_TRUE(out.has_value());
  const auto* b = reinterpret_cast<const uint8_t*>(&session);
  EXPECT_EQ(*out, Bytes(b, b + sizeof session));
  // Taking the events also empties the list: the NARV check further down finds its own line alone,
  // without this one.
  EXPECT_EQ(rig.relay->TakeSessionEvents(), std::vector<std::string>{"PCAS OrderEntry Session[Sess No:01]"});
  // A single missing byte is enough for the record to be refused.
  EXPECT_FALSE(rig.relay->ConvertNarvPlus(std::span(d.data(), d.size() - 1)).has_value());
  // The code is the first four bytes, high byte first: 0x076D is 7 * 256 + 109 = 1901.
  EXPECT_FALSE(rig.relay->ConvertNarvPlus(Bytes{0, 0, 0x07, 0x6D}).has_value());  // 1901: not carried
  // The NARV side: the session broadcast through its "ums.dat" format, framed on channel 0.
  ipc::SessionChangeRecord change{};
  change.code = 1905;
  change.sessionCode = 3;
  const std::optional<Bytes> frame = rig.relay->ConvertNarv(testexchange::EncodeInPlace(change));
  ASSERT_TRUE(frame.has_value());
  // Eight bytes of header go before the message: the channel, then the message length without the
  // header, both low byte first. NARVPlus records, as above, go out without a header.
  ASSERT_EQ(frame->size(), 8 + sizeof change);
  EXPECT_EQ(protocol::LoadLe32(frame->data()), 0u);
  EXPECT_EQ(protocol::LoadLe32(frame->data() + 4), uint32_t(sizeof change));
  EXPECT_EQ(std::memcmp(frame->data() + 8, &change, sizeof change), 0);
  EXPECT_EQ(rig.relay->TakeSessionEvents(), std::vector<std::string>{"Continous Session[Sess No:03]"});
  // The same session again is not announced again.
  rig.relay->ConvertNarv(testexchange::EncodeInPlace(change));
  EXPECT_TRUE(rig.relay->TakeSessionEvents().empty());
}


// Unusable settings end the thread at once with its text and a count of -1.
TEST(GaqdBroadcastRelay, UnusableSettingsEndTheThreadsWithTheirTexts) {
  RelayRig rig;
  RelaySettings settings;
  settings.narv.group = "0";
  settings.narv.receivePort = 41001;
  settings.narvPlus.group = "239.1.1.2";  // no port
  rig.relay->Start(settings);
  // Stop returns with both threads ended, so the counts are final and the log lines below can be
  // read without the lock.
  rig.relay->Stop();
  EXPECT_FALSE(rig.relay->Running());
  EXPECT_EQ(rig.relay->NarvCount(), -1);
  EXPECT_EQ(rig.relay->NarvPlusCount(), -1);
  std::string all;
  // The two threads log independently, so their lines may come in either order; joining them lets
  // each text be searched for on its own.
  for (const std::string& line : rig.logLines) all += line;
  EXPECT_NE(all.find("Invalid UDPHost or MCASTGRP value in gaq.ini"), std::string::npos) << all;
  EXPECT_NE(all.find("Invalid UDPINPORT or UDPQELHOST value in gaq.ini"), std::string::npos) << all;
}

TEST(GaqdBroadcastRelay, TheHostOffsetAveragesTheSixSmallestOfTenSamples) {
  RelayTimeOffset offset;
  const int32_t samples[10] = {100, 40, 10, 20, 30, 50, 60, 900, 800, 700};
  // The second argument is 0, so each sample is itself the offset. The first ten calls only
  // gather.
  for (int32_t s : samples) EXPECT_FALSE(offset.Add(s, 0).has_value());
  // The eleventh call delivers the average but its own 0 is not part of it: with it the six
  // smallest would give (0 + 10 + 20 + 30 + 40 + 50) / 6 = 25. The samples 100, 700, 800 and 900
  // are dropped as the largest.
  EXPECT_EQ(offset.Add(0, 0), 35);  // (10 + 20 + 30 + 40 + 50 + 60) / 6
  // Calls 12 to 80 give nothing, so a new average is not made at every eleventh call.
  for (int i = 11; i < 80; ++i) EXPECT_FALSE(offset.Add(0, 0).has_value());
  // Ten samples of 38 average 38, only 3 away from 35, so the next result is still the old 35.
  for (int i = 0; i < 10; ++i) offset.Add(38, 0);  // within 5 ms: kept
  EXPECT_EQ(offset.Add(0, 0), 35);
}

// ---- Both threads against kdp-feed ----

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  // The steady clock keeps the limit right when the system time is changed.
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // Checked after the condition, so the condition is tried at least once, even with a limit of
    // zero.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A receiving end for relayed datagrams on loopback. Binding to port 0 lets the system pick a free
// port, which is read back for the relay's settings. The socket is bound before the relay starts,
// so early datagrams queue in it. The destructor closes the socket, so the object must not be
// copied.
struct Destination {
  Destination() {
    socket = platform::OpenUdpSocket();
    platform::Bind(socket, {platform::InetAddr("127.0.0.1"), 0});
    platform::SocketAddress local;
    platform::GetLocalAddress(socket, local);
    port = local.port;
  }
  ~Destination() { platform::CloseSocket(socket); }
  // Takes what waits, within `limit`, until `enough` holds.
  bool Collect(const std::function<bool()>& enough, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    Bytes buffer(10000);
    while (!enough()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      // Waiting at most 50 ms at a time brings the loop back to the deadline and to `enough` even
      // when nothing arrives; the failed join test sends its datagram from inside `enough` and
      // relies on this.
      if (platform::WaitForDatagram(socket, 50) != 1) continue;
      const int n = platform::ReceiveFrom(socket, buffer.data(), int(buffer.size()), nullptr);
      // Each datagram becomes its own element, so message boundaries are kept for the frame
      // checks.
      if (n > 0) received.emplace_back(buffer.begin(), buffer.begin() + n);
    }
    return true;
  }
  platform::Socket socket;
  uint16_t port = 0;
  std::vector<Bytes> received;
};

// Runs in a child process inside its own network namespace, started by name from the test below;
// the name there must match. Returning 0 tells the test that every check held.
KDP_CHILD_ROLE(RelayAgainstTheFeed) {
  TempInstallation folder;
  // The feed sends to these groups and ports, and the relay's settings below repeat them; change
  // both together.
  folder.Write("NARV.INI",
               "[RSC]\nEQTUDPPort=41001\nEQTMultiCastAdd=239.1.1.1\nQELUDPPort=41002\nQELMultiCastAdd=239.1.1.2\n");
  DefinitionSet definitions;
  LoadBuiltIn(definitions);
  BroadcastDumps dumps;
  KDP_ROLE_CHECK(dumps.Open(folder.Root(), ExchangeNow()), "dump files");
  Destination narvOut, narvPlusOut;
  BroadcastRelay::Inputs inputs;
  inputs.definitions = &definitions;
  inputs.dumps = &dumps;
  BroadcastRelay relay(std::move(inputs));
  RelaySettings settings;
  settings.narv = {41001, "239.1.1.1", "127.0.0.1", "127.0.0.1", narvOut.port};
  settings.narvPlus = {41002, "239.1.1.2", "127.0.0.1", "127.0.0.1", narvPlusOut.port};
  relay.Start(settings);
  // Multicast is not repeated for late joiners, so the feed starts only after both sides are
  // listening.
  KDP_ROLE_CHECK(
      WaitUntil([&] { return relay.NarvListening() && relay.NarvPlusListening(); }, std::chrono::seconds(20)),
      "the relay did not join its groups");

  platform::StartOptions options;
  options.installFolder = std::filesystem::path(KDP_BUILD_DIR) / "testing" / "exchange";
  platform::StartResult feed = platform::StartProgram(
      "kdp-feed",
      {"--site", (folder.Root() / "NARV.INI").string(), "--count", "600", "--rate", "1000", "--interface", "127.0.0.1"},
      options);
  KDP_ROLE_CHECK(feed.Started(), feed.detail);
  // The feed has finished before anything is collected; what the relay forwarded meanwhile waits
  // in the destinations' socket buffers.
  KDP_ROLE_CHECK(feed.process.Wait(platform::seconds(30)) && feed.process.ExitCode() == 0, "kdp-feed");

  std::set<uint32_t> narvCodes, narvPlusCodes;
  // Reads the code at offset `at`: 8 for NARV frames, past their header, and 0 for NARVPlus
  // records. Each call scans everything received again, which the set makes harmless. Datagrams
  // too short for a code are passed over.
  auto codes = [](const std::vector<Bytes>& got, size_t at, std::set<uint32_t>& into) {
    for (const Bytes& b : got)
      if (b.size() >= at + 4) into.insert(protocol::LoadLe32(b.data() + at));
  };
  KDP_ROLE_CHECK(narvOut.Collect(
                     [&] {
                       codes(narvOut.received, 8, narvCodes);
                       return narvCodes.count(1905) > 0;
                     },
                     std::chrono::seconds(20)),
                 "no session broadcast relayed; NARV count " + std::to_string(relay.NarvCount()));
  KDP_ROLE_CHECK(narvPlusOut.Collect(
                     [&] {
                       codes(narvPlusOut.received, 0, narvPlusCodes);
                       return narvPlusCodes.count(2020) > 0;
                     },
                     std::chrono::seconds(20)),
                 "no picture relayed; NARVPlus count " + std::to_string(relay.NarvPlusCount()));
  relay.Stop();
  KDP_ROLE_CHECK(!relay.Running(), "threads still running");
  // Every NARV frame is a channel-0 header and its message.
  for (const Bytes& f : narvOut.received) {
    // Twelve bytes are the header of 8 and a code of 4. The size is tested first, so the loads
    // that follow stay inside the frame.
    KDP_ROLE_CHECK(
        f.size() >= 12 && protocol::LoadLe32(f.data()) == 0 && protocol::LoadLe32(f.data() + 4) == f.size() - 8,
        "a frame without its header");
  }
  // A relayed picture names a scrip and has moved.
  bool moved = false;
  for (const Bytes& r : narvPlusOut.received) {
    if (protocol::LoadLe32(r.data()) != 2020 || r.size() != sizeof(ipc::PcasPictureRecord)) continue;
    ipc::PcasPictureRecord p;
    std::memcpy(&p, r.data(), sizeof p);
    // One picture with a price is enough; others may still be empty.
    moved = moved || (p.count > 0 && p.entries[0].scripCode != 0 && p.entries[0].lastTradedPrice > 0);
  }
  KDP_ROLE_CHECK(moved, "no picture with a price");
  // Not an equality: Collect stops as soon as the wanted code is seen, so datagrams that were
  // relayed and counted may remain unread.
  KDP_ROLE_CHECK(relay.NarvCount() >= int32_t(narvOut.received.size()) &&
                     relay.NarvPlusCount() >= int32_t(narvPlusOut.received.size()),
                 "counts");
  // Closed after the threads have stopped and before the files are read, so that nothing is still
  // being written or held in a buffer.
  dumps.Close();
  const std::string narvDump = folder.Read(DumpFileName(DumpKind::kNarv, 0, ExchangeNow()));
  KDP_ROLE_CHECK(narvDump.size() > 10 && narvDump.compare(0, 2, "##") == 0, "NARV dump");
  const std::string plusDump = folder.Read(DumpFileName(DumpKind::kNarvPlus, 0, ExchangeNow()));
  KDP_ROLE_CHECK(plusDump.size() > 10 && plusDump.compare(0, 2, "##") == 0, "NARVPlus dump");
  return 0;
}

TEST(GaqdBroadcastRelay, BothThreadsRelayKdpFeedOnLoopbackMulticastAndStopWhenAsked) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no unprivileged network namespace here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("RelayAgainstTheFeed",
                                                   {{"KDP_NAMESPACE", testsupport::UniqueNamespace()}}),
            0);
}

// A group join refused by the system (the interface address is no local
// one) raises the box once, on the gateway's tick, and the thread goes on:
// a datagram sent to its port is still relayed.
TEST(GaqdBroadcastRelay, AFailedJoinShowsItsBoxOnTheTickAndTheThreadGoesOn) {
  // The test must know the port beforehand to send to it, so a probe socket obtains a free one
  // from the system and gives it back for the relay to bind.
  uint16_t receivePort = 0;
  {
    const platform::Socket probe = platform::OpenUdpSocket();
    platform::Bind(probe, {platform::kInaddrAny, 0});
    platform::SocketAddress local;
    platform::GetLocalAddress(probe, local);
    receivePort = local.port;
    platform::CloseSocket(probe);
  }
  ASSERT_NE(receivePort, 0);
  DefinitionSet definitions;
  LoadBuiltIn(definitions);
  std::mutex mutex;
  std::string logged;
  BroadcastRelay::Inputs inputs;
  inputs.definitions = &definitions;
  inputs.log = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    logged += line;
  };
  // Declared after the definitions, the mutex and the log text, so the relay it owns is gone
  // before them.
  Gateway g;
  std::vector<std::pair<std::string, std::string>> boxes;
  g.showBox = [&](const std::string& caption, const std::string& text) { boxes.emplace_back(caption, text); };
  g.relay = std::make_unique<BroadcastRelay>(std::move(inputs));
  Destination out;
  RelaySettings settings;
  settings.narv = {receivePort, "239.1.1.9", "192.0.2.1", "127.0.0.1", out.port};  // TEST-NET: no interface has it
  // The NARVPlus thread ends at once on this group, leaving the NARV thread as the one under test.
  settings.narvPlus.group = "0";  // the other feed is left out
  g.relay->Start(settings);
  // Listening is reported although the join failed: the socket is bound and the thread receives.
  ASSERT_TRUE(WaitUntil([&] { return g.relay->NarvListening(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(boxes.empty());  // never from the relay's own thread

  g.OnDashboardTick(ExchangeNow());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(std::string("Multicast Joining Error"), std::string("Multicast Joining Error")));
  // A second tick shows that the first one consumed the report.
  g.OnDashboardTick(ExchangeNow());
  EXPECT_EQ(boxes.size(), 1u);
  {
    // The thread is still running here, so the text is read under the lock.
    std::lock_guard lock(mutex);
    EXPECT_NE(logged.find("Multicast Joining Error\n"), std::string::npos) << logged;
  }

  const platform::Socket sender = platform::OpenUdpSocket();
  const Bytes time = testexchange::EncodeInPlace(ipc::TimeRecord{1908, 1, 9, 5, 30, 250});
  // Sends again on each round until something comes back, since a single datagram may be lost. It
  // goes straight to the loopback address, so it reaches the thread without any group membership.
  const bool relayed = out.Collect(
      [&] {
        platform::SendTo(sender, time.data(), int(time.size()), {platform::InetAddr("127.0.0.1"), receivePort});
        return !out.received.empty();
      },
      std::chrono::seconds(20));
  platform::CloseSocket(sender);
  EXPECT_TRUE(relayed) << "NARV count " << g.relay->NarvCount();
  // Ends the thread while the destination and the captured locals still exist.
  g.relay->Stop();
}

// A time broadcast of either side sets the host time text to its hour and minute.
TEST(GaqdBroadcastRelay, TimeBroadcastsSetTheHostTimeText) {
  RelayRig rig;
  // Empty until the first time broadcast arrives.
  EXPECT_EQ(rig.relay->HostTimeText(), "");
  ASSERT_TRUE(rig.relay->ConvertNarv(testexchange::EncodeInPlace(ipc::TimeRecord{1908, 1, 9, 5, 30, 250})).has_value());
  // Hour 9 and minute 5 are padded to two digits; the seconds do not appear.
  EXPECT_EQ(rig.relay->HostTimeText(), "09:05");
  ipc::PcasTimeRecord pcas{};
  pcas.code = 2001;
  pcas.hour = 14;
  pcas.minute = 7;
  ASSERT_TRUE(rig.relay->ConvertNarvPlus(testexchange::EncodeInPlace(pcas)).has_value());
  // Both sides write the same text, so the later broadcast replaces 09:05.
  EXPECT_EQ(rig.relay->HostTimeText(), "14:07");
}

}  // namespace
}  // namespace gaqdtest
