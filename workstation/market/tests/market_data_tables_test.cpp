// The touchline and scrip-detail tables as the workstation creates them, and
// the box each failed step shows.
#include "workstation/market/market_data_tables.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ipc/shared_objects.h"
#include "platform/kernel/kernel_namespace.h"
#include "testing/support/child_process.h"
#include "testing/support/packed_value.h"

namespace {

using testsupport::Value;

TEST(MarketDataTables, CreatedTablesStartAsTheWindowsExpect) {
  // A namespace of its own keeps the test away from the tables of a running workstation. It must
  // be set before the maps are created, and the path below is built from the same setting.
  setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
  MarketDataTablesState state;
  std::vector<std::string> boxes;
  state.showBox = [&](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
    boxes.emplace_back(text);
    return 1;
  };
  ASSERT_EQ(CreateTouchlineMap(state, 3), 1);
  ASSERT_EQ(CreateScripDetailMap(state, 3), 1);
  // One record for each table row. Only the middle one has a base price, which shows that a price
  // goes to its own row and that the others stay at 0.
  std::vector<ScripMasterRecord> master(3);
  master[1].Segment = 'X';
  master[1].BasePrice = 825000;
  PrepareMarketDataTables(state, master);
  ASSERT_EQ(state.Touchline().size(), 3u);
  for (const TouchlineRecord& t : state.Touchline()) {
    // New shared memory is filled with zeros, so the -1 and the cost of carry marks must be
    // written by the preparation step.
    EXPECT_EQ(Value(t.Week52Row), -1);
    EXPECT_EQ(Value(t.BuyCostOfCarry), kNoCostOfCarry);
    EXPECT_EQ(Value(t.SellCostOfCarry), kNoCostOfCarry);
    EXPECT_EQ(Value(t.LastTradedPrice), 0);
  }
  // The base price fills the three closing prices, but not the last traded price, as no trade has
  // been seen.
  EXPECT_EQ(Value(state.Touchline()[1].Close), 825000);
  EXPECT_EQ(Value(state.Touchline()[1].ReferenceClose), 825000);
  EXPECT_EQ(Value(state.Touchline()[1].SessionClose), 825000);
  EXPECT_EQ(Value(state.Touchline()[0].Close), 0);
  for (const ScripDetailRecord& d : state.ScripDetail()) EXPECT_EQ(Value(d.DepthTag), -1);
  EXPECT_EQ(state.marketMovers.size(), 3u);
  EXPECT_EQ(state.previousTouchline.size(), 3u);
  EXPECT_TRUE(boxes.empty());

  // The shared tables are the user's alone.
  for (std::string_view name : {ipc::kTouchlineMappingName, ipc::kScripDetailMappingName}) {
    struct stat st {};
    // On Linux a shared memory object shows up as a file under /dev/shm, so its permissions can be
    // read with stat. 0600 lets the owner read and write and gives nobody else access.
    const std::string path = "/dev/shm/" + platform::NamespacedName("shm", name);
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
  }
}

TEST(MarketDataTables, EachFailedStepShowsItsOwnBox) {
  struct Case {
    MapFailure failure;
    bool touchline;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {MapFailure::Create, true, "Tline Data : Memory Allocation Failure", "Error"},
      {MapFailure::Map, true, "Get Pointer to the Tline Data Memory Map Failed", "MapViewOfFile"},
      {MapFailure::Create, false, "ScripDetail Data : Memory Allocation Failure", "Error"},
      {MapFailure::Map, false, "Get Pointer to the ScripDetails Data Memory Map Failed", "MapViewOfFile"},
  };
  for (const Case& c : cases) {
    MarketDataTablesState state;
    std::vector<std::pair<std::string, std::string>> boxes;
    state.showBox = [&](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes.emplace_back(text, caption);
      return 1;
    };
    // Stands in for the real mapping step: it returns no view and reports the failed step through
    // the reference, which is what selects the text and caption of the box.
    state.createMapping = [&](const std::string&, size_t, MapFailure& failure) -> std::unique_ptr<SharedMapView> {
      failure = c.failure;
      return nullptr;
    };
    // The functions return 0 on failure and 1 on success. After a failure one box has been shown
    // and the table is an empty range, not a partly built one.
    EXPECT_EQ(c.touchline ? CreateTouchlineMap(state, 5) : CreateScripDetailMap(state, 5), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Value(boxes[0].first), Value(c.text));
    EXPECT_EQ(Value(boxes[0].second), Value(c.caption));
    EXPECT_TRUE(state.Touchline().empty());
  }
}

}  // namespace
