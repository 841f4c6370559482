// The ring road with every real program: once the session is ready the test
// exchange's feed (kdp-feed) moves the market at its own rate, Kolvin decodes
// it into the shared touchline table and the three broadcast rings, and kdp
// takes every record the rings hold. Read back from outside: the rings' slots
// and headers and the touchline table through the shared objects, the counts
// of records taken through kdp's inspection dump and its log, Kolvin's drop
// logs from the installation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/exchange_clock.h"
#include "ipc/broadcast_rings.h"
#include "ipc/shared_objects.h"
#include "platform/kernel/shared_memory.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/sample_feed.h"
#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "workstation/market/market_data_tables.h"
#include "ipc/scrip_master_record.h"
#include "testing/support/packed_value.h"

namespace ring_road {
namespace {

using testsupport::Value;

namespace fs = std::filesystem;

// Enough for more than one turn of every ring at the feed's own rate
// (200 datagrams a second): a ring the workstation did not empty would fill
// after 600 records and Kolvin's drop logs would say so.
constexpr uint64_t kFeedDatagrams = 5'000;
constexpr auto kFeedSending = std::chrono::milliseconds(kFeedDatagrams * 1'000 / 200);
// The scrips whose touchline is compared with what the feed sent.
constexpr int kScripsCompared = 4;

// What the feed's equities were at some point of the run: every value a
// datagram carried is among them.
struct SentValues {
  int32_t previousClose = 0;
  std::set<int32_t> lastPrices, volumes;
};

std::map<int32_t, SentValues> ReplayFeed(int equities, uint32_t seed, uint64_t datagrams) {
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = equities;
  plan.seed = seed;
  testexchange::SampleFeed feed(testexchange::GenerateMarket(plan), seed);
  std::map<int32_t, SentValues> sent;
  auto note = [&] {
    for (const auto& i : feed.Equities()) {
      SentValues& v = sent[i.code];
      v.previousClose = i.previousClose;
      v.lastPrices.insert(i.ltp);
      v.volumes.insert(i.volume);
    }
  };
  note();
  for (uint64_t n = 0; n < datagrams; ++n) {
    feed.Next();
    note();
  }
  return sent;
}

// A named object of this run (KDP_NAMESPACE), mapped; empty when missing.
struct Mapped {
  platform::SharedMemory memory;
  uint8_t* data = nullptr;
  explicit Mapped(std::string_view name) : memory(platform::SharedMemory::Open(name)) {
    if (memory) data = memory.Map();
  }
  size_t Size() const { return data ? memory.Size() : 0; }
};

// "" when every ring has handed every record on, else what still waits.
std::string RingsLeftFull() {
  std::string left;
  for (int r = 0; r < ipc::kRingCount; ++r) {
    Mapped ring(ipc::kNetProcDataMappingNames[r]);
    if (ring.Size() < sizeof(ipc::NetProcRing)) return "ring " + std::to_string(r + 1) + " not found";
    int full = 0;
    const auto* slots = reinterpret_cast<const ipc::NetProcRing*>(ring.data);
    for (const ipc::BroadcastSlot& s : slots->slots) full += s.full != 0;
    if (full) left += " ring " + std::to_string(r + 1) + ": " + std::to_string(full) + " full";
    if (r < 2) {
      Mapped header(ipc::kNetProcHeaderMappingNames[r]);
      if (header.Size() < sizeof(ipc::BroadcastRingHeader)) return "header " + std::to_string(r + 1) + " not found";
      const auto* h = reinterpret_cast<const ipc::BroadcastRingHeader*>(header.data);
      if (h->nextRead != h->nextWrite)
        left += " ring " + std::to_string(r + 1) + ": read " + std::to_string(h->nextRead) + " of " +
                std::to_string(h->nextWrite);
    }
  }
  return left;
}

// The touchline record of a scrip, through the shared scrip map and table.
bool ReadTouchline(int32_t code, TouchlineRecord& out) {
  Mapped map(ipc::kScripDetMapMappingName);
  Mapped table(ipc::kTouchlineMappingName);
  if (!map.data || !table.data) return false;
  const size_t entries = map.Size() / sizeof(ScripCodeMapEntry);
  const size_t rows = table.Size() / sizeof(TouchlineRecord);
  for (size_t k = 0; k < entries; ++k) {
    ScripCodeMapEntry e;
    std::memcpy(&e, map.data + k * sizeof e, sizeof e);
    if (e.ScripCode != code || e.MasterIndex < 0 || static_cast<size_t>(e.MasterIndex) >= rows) continue;
    std::memcpy(&out, table.data + static_cast<size_t>(e.MasterIndex) * sizeof out, sizeof out);
    return true;
  }
  return false;
}

// "ring1=N ring2=N ring3=N" after `label`, as numbers; empty when not found.
std::vector<uint64_t> Tally(const std::string& text, const std::string& label) {
  const std::regex tally(label + R"(ring1=(\d+) ring2=(\d+) ring3=(\d+))");
  std::smatch m;
  if (!std::regex_search(text, m, tally)) return {};
  return {std::stoull(m[1]), std::stoull(m[2]), std::stoull(m[3])};
}

// The items of the dump's "broadcast" section, joined by blanks.
std::string DumpedTally(const std::vector<platform::InspectRecord>& screen) {
  std::string text;
  bool inside = false;
  for (const platform::InspectRecord& r : screen) {
    if (r.kind == "section") inside = r.Field("name") == "broadcast";
    else if (inside && r.kind == "item") text += (text.empty() ? "" : " ") + r.Field("text");
  }
  return text;
}

// The log-on, the feed's run, the drain, the dump and the shut-down, each within its wait.
int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 5 + kFeedSending) +
                                std::chrono::seconds(30));
}

KDP_CHILD_ROLE(RingRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  ROAD_CHECK(run.Start({}), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  ROAD_CHECK(run.StartFeed({"--count", std::to_string(kFeedDatagrams)}), run, run.Error());
  ROAD_CHECK(run.WaitForFeedEnd(kFeedSending), run, "the feed did not end by itself: " + run.FeedOutput());

  // Every record Kolvin placed was taken: no slot stays full, the read
  // positions of rings 1 and 2 caught up with their write positions.
  std::string left;
  ROAD_CHECK(e2e::WaitUntil([&] { return (left = RingsLeftFull()).empty() || !run.KdpRunning(); }, e2e::RoadWait()) &&
                 left.empty(),
             run, "the rings were not emptied:" + left);
  ROAD_CHECK(run.KdpRunning(), run, "kdp ended");
  const std::string drops = e2e::KolvinDropRows(run.Staged().folder);
  ROAD_CHECK(drops.empty(), run, "Kolvin lost records:\n" + drops);

  // The touchline of a few scrips holds values the feed sent (replayed with
  // room for datagrams whose send failed and were passed over).
  const std::map<int32_t, SentValues> sent =
      ReplayFeed(run.StagedEquities(), run.StagedSeed(), kFeedDatagrams + 1'000);
  int compared = 0;
  for (const auto& [code, values] : sent) {
    if (compared == kScripsCompared) break;
    TouchlineRecord t{};
    ROAD_CHECK(ReadTouchline(code, t), run, "no touchline row for scrip " + std::to_string(code));
    const std::string row = "scrip " + std::to_string(code) + ": LTP " + std::to_string(t.LastTradedPrice) +
                            " volume " + std::to_string(t.Volume) + " close " + std::to_string(t.Close);
    ROAD_CHECK(values.lastPrices.count(Value(t.LastTradedPrice)) == 1, run, row + ": a price the feed never sent");
    ROAD_CHECK(t.Volume > 0 && values.volumes.count(int32_t(t.Volume)) == 1, run, row + ": a volume the feed never sent");
    ROAD_CHECK(t.Close == values.previousClose, run,
               row + ": the feed's previous close is " + std::to_string(values.previousClose));
    ++compared;
  }
  ROAD_CHECK(compared == kScripsCompared, run, "the feed's market has too few equities");

  // What the intake took, per ring: in the dump while kdp runs and in its log
  // at the end, the same counts (the feed has ended), every ring more records
  // than it holds.
  const std::vector<uint64_t> dumped = Tally(DumpedTally(run.Screen()), "");
  ROAD_CHECK(dumped.size() == 3, run, "the dump has no broadcast section");
  run.Stop();
  const std::vector<uint64_t> logged = Tally(run.KdpLog(), "broadcast records taken: ");
  ROAD_CHECK(logged.size() == 3, run, "kdp's log names no broadcast records taken");
  ROAD_CHECK(logged == dumped, run, "the dump and the log count apart");
  for (int r = 0; r < 3; ++r)
    ROAD_CHECK(logged[static_cast<size_t>(r)] > ipc::kRingSlots, run,
               "ring " + std::to_string(r + 1) + " took only " + std::to_string(logged[static_cast<size_t>(r)]) +
                   " records");
  return 0;
}

TEST(RingRoad, TheWorkstationTakesEveryRecordOfTheMovingMarket) { EXPECT_EQ(RunRoad("RingRoad"), 0); }

}  // namespace
}  // namespace ring_road
