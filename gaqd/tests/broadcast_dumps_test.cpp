// The broadcast relay's dump files and options: names, the cleanup of days
// gone, 40004 twice, 40006 and its mode texts, the day roll and the reopening.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "gaqd/app/broadcast_dumps.h"
#include "gaqd/app/gateway.h"
#include "gaqd_test_support.h"

namespace {

namespace fs = std::filesystem;

ExchangeDateTime Day(int y, int m, int d, int hour = 10, int minute = 0) {
  ExchangeDateTime t;
  t.year = y, t.month = m, t.day = d, t.hour = hour, t.minute = minute;
  return t;
}

TEST(GaqdBroadcastDumps, NamesAndTheCleanupOfDaysGone) {
  EXPECT_EQ(DumpFileName(DumpKind::kNarv, 0, Day(2026, 3, 5)), "0000-BCAST-20260305.dat");
  EXPECT_EQ(DumpFileName(DumpKind::kNarvPlus, 0, Day(2026, 3, 5)), "0000-QELBCAST-20260305.dat");

  gaqdtest::TempInstallation folder;
  struct Case {
    const char* name;
    bool kept;
  };
  const Case cases[] = {
      {"0000-BCAST-20260303.dat", false},     // the day before yesterday
      {"0000-QELBCAST-20260303.dat", false},
      {"0000-BCAST-20260228.dat", false},     // across a month
      {"0000-BCAST-20260304.dat", true},      // yesterday
      {"0000-QELBCAST-20260304.dat", true},
      {"0000-BCAST-20260305.dat", true},      // today
      {"0000-BCAST-20260306.dat", true},      // a day to come
      {"0000-BCAST-20260230.dat", true},      // no such date
      {"0000-BCAST-2026x303.dat", true},      // no date
      {"0000-BCAST-20260303.txt", true},      // another kind of file
      {"notes-20260301.dat", true},
  };
  for (const Case& c : cases) folder.Write(c.name, "##x");
  fs::create_directory(folder.Root() / "0000-BCAST-20260101.dat");  // a folder of the pattern
  fs::create_symlink(folder.Root() / "0000-BCAST-20260304.dat", folder.Root() / "0000-BCAST-20260102.dat");
  CleanupDumpFiles(folder.Root(), Day(2026, 3, 5, 0, 5));
  for (const Case& c : cases) EXPECT_EQ(fs::exists(folder.Root() / c.name), c.kept) << c.name;
  EXPECT_TRUE(fs::is_directory(folder.Root() / "0000-BCAST-20260101.dat"));
  EXPECT_TRUE(fs::is_symlink(folder.Root() / "0000-BCAST-20260102.dat"));
}

// A dump file that cannot be opened (a folder stands under its name) is said
// in its own box with the system's reason; the other file opens.
TEST(GaqdBroadcastDumps, AFileThatCannotOpenShowsItsBox) {
  gaqdtest::TempInstallation folder;
  fs::create_directory(folder.Root() / "0000-QELBCAST-20260305.dat");
  Gateway g;
  g.ApplyGatewayState("0");
  std::vector<std::pair<std::string, std::string>> boxes;
  g.showBox = [&](const std::string& caption, const std::string& text) { boxes.emplace_back(caption, text); };
  ToggleDumpFiles(g, Day(2026, 3, 5));
  EXPECT_TRUE(g.dumps.IsOpen(DumpKind::kNarv));
  EXPECT_FALSE(g.dumps.IsOpen(DumpKind::kNarvPlus));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "! QELBCAST.dat couldn't be opened in OpenFileHandles!");
  EXPECT_EQ(boxes[0].second, std::strerror(EISDIR));
}

TEST(GaqdBroadcastDumps, OptionsOpenCloseAndRollWithTheDay) {
  gaqdtest::TempInstallation folder;
  Gateway g;
  g.ApplyGatewayState("0");
  const ExchangeDateTime today = Day(2026, 3, 5);
  // 40004 twice: both files made, then closed.
  ToggleDumpFiles(g, today);
  EXPECT_TRUE(g.dumpFiles);
  EXPECT_TRUE(g.dumps.IsOpen(DumpKind::kNarv));
  EXPECT_TRUE(g.dumps.IsOpen(DumpKind::kNarvPlus));
  const std::vector<uint8_t> message = {1, 2, 3};
  g.dumps.Append(DumpKind::kNarvPlus, message);
  ToggleDumpFiles(g, today);
  EXPECT_FALSE(g.dumpFiles);
  EXPECT_FALSE(g.dumps.IsOpen(DumpKind::kNarv));
  EXPECT_TRUE(fs::exists(folder.Root() / "0000-BCAST-20260305.dat"));
  EXPECT_EQ(folder.Read("0000-QELBCAST-20260305.dat"), std::string("##\x01\x02\x03", 5));
  g.dumps.Append(DumpKind::kNarvPlus, message);  // closed: nothing written
  EXPECT_EQ(fs::file_size(folder.Root() / "0000-QELBCAST-20260305.dat"), 5u);

  // The day roll closes them; 00:05 opens the new day's and clears days gone.
  folder.Write("0000-BCAST-20260304.dat", "");
  ToggleDumpFiles(g, today);
  DumpFilesTick(g, Day(2026, 3, 5, 23, 50), true, false);
  EXPECT_FALSE(g.dumps.IsOpen(DumpKind::kNarv));
  DumpFilesTick(g, Day(2026, 3, 6, 0, 5), false, true);
  EXPECT_TRUE(g.dumps.IsOpen(DumpKind::kNarv));
  EXPECT_TRUE(fs::exists(folder.Root() / "0000-QELBCAST-20260306.dat"));
  EXPECT_TRUE(fs::exists(folder.Root() / "0000-BCAST-20260305.dat"));   // yesterday now
  EXPECT_FALSE(fs::exists(folder.Root() / "0000-BCAST-20260304.dat"));  // the day before

  // 40006: "Broadcast only" refuses workstations; off again by the start-up state.
  ToggleBroadcastOnly(g);
  EXPECT_TRUE(g.broadcastOnly);
  EXPECT_EQ(g.modeText, "Broadcast only");
  EXPECT_EQ(g.relay, nullptr);  // mode 7: the relay threads never start
  ToggleBroadcastOnly(g);
  EXPECT_FALSE(g.broadcastOnly);
  EXPECT_EQ(g.modeText, "Interactive NARVPlus");
  for (const auto& [state, text] : {std::pair{"02", "Interactive NARV"}, std::pair{"03", "Interactive BOTH"}}) {
    g.ApplyGatewayState(state);
    ToggleBroadcastOnly(g);
    ToggleBroadcastOnly(g);
    EXPECT_EQ(g.modeText, text) << state;
  }
  // Outside mode 7 the option starts the relay (here without settings, so
  // its threads end at once with their counts -1) and switching off joins it.
  g.GatewayMode = 5;
  ToggleBroadcastOnly(g);
  ASSERT_NE(g.relay, nullptr);
  ToggleBroadcastOnly(g);
  EXPECT_FALSE(g.relay->Running());
  EXPECT_EQ(g.narvBroadcastCount.load(), -1);
  EXPECT_EQ(g.narvPlusBroadcastCount.load(), -1);
}

// Started before its first 23:50, the gateway reopens the dump files once at
// 00:05 (not on every tick of that minute) and rolls once at 23:50; the next
// day's 00:05 reopens again.
TEST(GaqdBroadcastDumps, TheDaysStepsRunOnceEachFromStartUp) {
  gaqdtest::TempInstallation folder;
  Gateway g;
  g.ApplyGatewayState("0");
  ToggleDumpFiles(g, Day(2026, 3, 6, 0, 4));
  ExchangeDateTime t = Day(2026, 3, 6, 0, 5);
  g.OnDashboardTick(t);
  EXPECT_TRUE(g.dumps.IsOpen(DumpKind::kNarv));
  folder.Write("0000-BCAST-20260301.dat", "");  // a day gone, come after the first 00:05 tick
  for (t.second = 1; t.second < 60; ++t.second) g.OnDashboardTick(t);
  EXPECT_TRUE(fs::exists(folder.Root() / "0000-BCAST-20260301.dat"));  // no second clean-up that minute

  g.AddEvent(17, kEventInfo, "before the roll");
  t = Day(2026, 3, 6, 23, 50);
  g.OnDashboardTick(t);
  EXPECT_FALSE(g.dumps.IsOpen(DumpKind::kNarv));
  EXPECT_EQ(g.events.Count(), 0u);
  g.AddEvent(17, kEventInfo, "after the roll");
  for (t.second = 1; t.second < 60; ++t.second) g.OnDashboardTick(t);
  EXPECT_EQ(g.events.Count(), 1u);  // rolled once
  EXPECT_FALSE(g.dumps.IsOpen(DumpKind::kNarv));

  g.OnDashboardTick(Day(2026, 3, 7, 0, 5));
  EXPECT_TRUE(g.dumps.IsOpen(DumpKind::kNarv));
  EXPECT_TRUE(fs::exists(folder.Root() / "0000-QELBCAST-20260307.dat"));
  EXPECT_FALSE(fs::exists(folder.Root() / "0000-BCAST-20260301.dat"));
}

}  // namespace
