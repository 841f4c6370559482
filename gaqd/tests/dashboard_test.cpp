/*
 * Checks the event store, the CSV export, the texts of the trader list and the gateway's
 * one-second tick without opening a window. Events are kept oldest first and shown newest first,
 * so a list row and a record index run in opposite directions, and the CSV follows the list. The
 * tick copies slots into dashboard rows, counts towards the heartbeat and clears the events at
 * 23:50. It takes the time as an argument, so the tests move the clock by changing a value.
 */
#include <gtest/gtest.h>

#include "gaqd/app/dashboard_model.h"
#include "gaqd/app/event_list.h"
#include "gaqd/app/gateway.h"
#include "gaqd_test_support.h"

namespace {

TEST(GaqdEventList, GrowsInStepsAndShowsTheNewestFirst) {
  EventStore events;
  EXPECT_EQ(events.Capacity(), 100u);
  // Filling the store to its exact capacity must not make it grow. The next event does, by another
  // 100.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(events.Add(i, kEventInfo, "event " + std::to_string(i), "t"));
  EXPECT_EQ(events.Capacity(), 100u);
  ASSERT_TRUE(events.Add(7, kEventSessionInfo, "the 101st", "09:00:00:000"));
  EXPECT_EQ(events.Capacity(), 200u);
  EXPECT_EQ(events.Record(150).traderId, kNoTraderId);  // blank until used
  // Row 0 is record 100, the newest. It was added for trader 7 but shows "NA", as session events
  // do in the trader column.
  EXPECT_EQ(events.RowTexts(0), (std::vector<std::string>{"NA", "09:00:00:000", "Session Info", "the 101st"}));
  EXPECT_EQ(events.RowTexts(100)[3], "event 0");

  // A store that cannot grow drops the event and says so.
  std::string box;
  events.showBox = [&](const std::string& caption, const std::string& text) { box = caption + ": " + text; };
  events.growAllowed = [](size_t) { return false; };
  // 101 events are stored already, so 99 more fill the 200 places and the next one has to ask for
  // growth.
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(events.Add(1, kEventInfo, "more", "t"));
  EXPECT_FALSE(events.Add(1, kEventInfo, "one too many", "t"));
  EXPECT_EQ(box, "Error: DOZ Event Info : Memory Expansion Failure");
  EXPECT_EQ(events.Count(), 200u);
}

// Ascending() tells the direction the next successful sort will use, and each such sort flips it.
// A sort that finds equal texts in the column returns false and leaves both the order and the
// direction alone.
TEST(GaqdEventList, SortsByAColumnOnlyWhenItsTextsDiffer) {
  EventStore events;
  events.Add(30, kEventSocketError, "b", "09:00:00:002");
  events.Add(10, kEventSocketError, "c", "09:00:00:001");
  events.Add(20, kEventSocketError, "a", "09:00:00:003");
  // Every row shows "Socket Error": nothing moves, the direction stays.
  EXPECT_FALSE(events.SortByColumn(2));
  EXPECT_TRUE(events.Ascending());
  EXPECT_TRUE(events.SortByColumn(0));
  EXPECT_FALSE(events.Ascending());
  // Records ascend; the list shows the last record at the top.
  EXPECT_EQ(events.Record(0).traderId, 10);
  EXPECT_EQ(events.RowTexts(0)[0], "30");
  EXPECT_TRUE(events.SortByColumn(3));  // descending now
  // Descending by description puts "c" in the first record, which is the bottom row of the list.
  EXPECT_EQ(events.Record(0).description, "c");
  EXPECT_TRUE(events.Ascending());
}

// The two saves differ just in the file name's ending. The ".txt" name is turned down before a
// file is created, and the ".csv" name gets a date line, the column titles and then the events
// from newest to oldest.
TEST(GaqdEventList, SavesAsCsv) {
  gaqdtest::TempInstallation install;
  EventStore events;
  events.Add(5, kEventDataError, "Invalid Message Length", "09:00:00:001");
  events.Add(5, kEventSessionInfo, "session", "09:00:00:002");
  const SaveResult bad = SaveEventsAs(events, "15/3/2024", (install.Root() / "events.txt").string());
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.text, "Save To Excel - File Open Failed");
  EXPECT_EQ(bad.caption, "Error!");
  EXPECT_FALSE(std::filesystem::exists(install.Root() / "events.txt"));
  const std::string name = (install.Root() / "events.csv").string();
  const SaveResult good = SaveEventsAs(events, "15/3/2024", name);
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.text, "Event(s) Information saved in file : " + name);
  EXPECT_EQ(install.Read("events.csv"),
            "Date:,15/3/2024,,\nTrader ID,Time,Error Type,Error Description\nNA,09:00:00:002,Session Info,session\n"
            "5,09:00:00:001,Data Error,Invalid Message Length\n");
}

TEST(GaqdDashboard, RowTextsAndTheTraderIdLabel) {
  DashboardRow empty;
  for (const std::string& t : TraderRowTexts(empty)) EXPECT_EQ(t, " ");
  DashboardRow row;
  row.traderId = 42;
  row.logonState = 2;
  row.errorReplies = 3;
  row.requestsInError = 4;
  row.networkErrors = 1;
  const auto texts = TraderRowTexts(row);
  EXPECT_EQ(texts[0], "42");
  EXPECT_EQ(texts[1], "Yes");
  // This column adds two counters, 3 error replies and 4 requests in error.
  EXPECT_EQ(texts[11], "7");
  EXPECT_EQ(texts[12], "1");
  row.logonState = 1;
  EXPECT_EQ(TraderRowTexts(row)[1], "No");
  row.logonState = 0;
  EXPECT_EQ(TraderRowTexts(row)[1], " ");
  EXPECT_EQ(TraderListColumns()[11].title, std::string("DOZ Error Req/Rep"));

  // At 10 pixels a character; an id that would pass 900 pixels is skipped.
  std::vector<LabelTrader> many;
  // Each id is followed by two spaces: seven digits and two spaces are 9 characters, or 90 pixels.
  for (int i = 0; i < 9; ++i) many.push_back({1000000 + i, 1});  // 9 x 90 = 810 pixels
  many.push_back({123456789, 2});                                 // 110 more: does not fit
  many.push_back({7, 2});                                         // 30 more: fits
  const std::vector<LabelRun> runs = TraderIdLabelRuns(many, 10);
  // The nine-digit id would end at 810 + 110 = 920, past 900, so it gets no run and takes no
  // space. The loop goes on after it, and the short id starts at 810.
  ASSERT_EQ(runs.size(), 10u);
  EXPECT_EQ(runs.back().text, "7  ");
  EXPECT_EQ(runs.back().x, 810);
  EXPECT_EQ(runs.back().colour, Rgb(0, 255, 0));
  EXPECT_EQ(runs.front().colour, Rgb(255, 255, 255));
}

// The tick's count starts again on the 51st tick even when no heartbeat goes out. That is why,
// once the trader is logged on, 50 more ticks stay silent and the one after them sends.
TEST(GaqdDashboard, TheOneSecondTick) {
  gaqdtest::LinkFixture link;
  Gateway& g = link.gateway;
  TraderSlot& slot = link.slot();
  slot.traderId = 17;
  slot.OrderReq = 3;
  slot.ecastQueryCount = 4;
  ExchangeDateTime now;
  now.year = 2024, now.month = 3, now.day = 15, now.hour = 23, now.minute = 49;
  g.AddEvent(17, kEventInfo, "before the roll");
  for (int tick = 1; tick <= 50; ++tick) g.OnDashboardTick(now);
  EXPECT_EQ(g.dateText, "15/3/2024");
  EXPECT_EQ(slot.ecastQueryCount, 0);
  EXPECT_EQ(g.rows[0].traderId, 17);
  EXPECT_EQ(g.rows[0].orderRequests, 3);
  // This test gives the second row no trader, and it reads -2.
  EXPECT_EQ(g.rows[1].traderId, -2);
  // Connected but not logged on: no heartbeat on the 51st tick.
  EXPECT_TRUE(link.hosts->calls.empty());
  g.OnDashboardTick(now);
  EXPECT_TRUE(link.hosts->calls.empty());
  // Logged on: the next heartbeat round, 51 ticks later.
  slot.Logged = 2;
  for (int tick = 1; tick <= 50; ++tick) g.OnDashboardTick(now);
  EXPECT_TRUE(link.hosts->calls.empty());
  g.OnDashboardTick(now);
  EXPECT_EQ(link.hosts->calls, (std::vector<std::string>{"SendHeartbeats 17"}));

  // The day roll: the first tick at 23:50 clears the events, once.
  EXPECT_EQ(g.events.Count(), 1u);
  now.minute = 50;
  g.OnDashboardTick(now);
  EXPECT_EQ(g.events.Count(), 0u);
  g.AddEvent(17, kEventInfo, "after the roll");
  // Still the same minute as the roll, and then the minute after. Clearing on either tick would
  // lose the event added since.
  now.second = 30;
  g.OnDashboardTick(now);
  now.minute = 51;
  g.OnDashboardTick(now);
  EXPECT_EQ(g.events.Count(), 1u);
}

}  // namespace
