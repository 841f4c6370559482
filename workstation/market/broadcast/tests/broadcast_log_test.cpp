// The broadcast log: its lines per line kind, the exchange clock, the hourly
// rotation with the summary, the 9 o'clock reset and the error box that waits
// until the drain is over.
#include <chrono>
#include <thread>
#include <tuple>

#include "ipc/broadcast_records.h"
#include "platform/window/message_loop.h"
#include "workstation/market/broadcast/tests/broadcast_fixture.h"

namespace broadcast_test {
namespace {

// Checks the broadcast log at two levels. The first tests call the line formatter and the clock
// functions directly, with a state and times of their own, so they need neither rings nor files.
// The rotation tests send time records through ring 2 with the fixture and then read the log,
// summary and message box files back from disk. There the hour inside the record drives the
// rotation, not the fixture's clock, which stays at 10:15.
TEST(BroadcastLogLines, OneFormatPerLineKindAndRow) {
  BroadcastState state;
  InitBroadcastTypeTable(state);
  struct Case {
    char kind;
    int row;
    std::string expect;
  };
  // The kind and the row together choose the last two fields. Kind 'c' gives Seq and Text. Kind
  // 'l' gives Value1 and Text on rows 19 and 22, Seq and Value2 on rows 0 and 16, and Value1 and
  // Value2 on rows 15 and 38. A blank kind leaves the first field empty and prints Value2.
  const Case cases[] = {
      {'c', 1, "09 : 05 : 07 : 012, 1902, News Headline Broadcast, -3, Headline text\n"},
      {'l', 19, "09 : 05 : 07 : 012, 2004, News Headline Broadcast, 70000, Headline text\n"},
      {'l', 22, "09 : 05 : 07 : 012, 2001, Time Broadcast, 70000, Headline text\n"},
      {'l', 0, "09 : 05 : 07 : 012, 1901, Touchline Information, -3, 4294967295\n"},
      {'l', 16, "09 : 05 : 07 : 012, 4141, Auction Mkt Pic Detail Broadcast, -3, 4294967295\n"},
      {'l', 15, "09 : 05 : 07 : 012, 1916, Market Picture Extended Broadcast, 70000, 4294967295\n"},
      {'l', 38, "09 : 05 : 07 : 012, 2015, QEL-DERV Open Interest Rate Broadcast, 70000, 4294967295\n"},
      {' ', 4, "09 : 05 : 07 : 012, 1905, Session Change Broadcast, , 4294967295\n"},
  };
  for (const Case& c : cases) {
    BroadcastLogBlock block;
    block.Seq = -3;
    block.Value1 = 70000;
    block.Value2 = 0xFFFFFFFFu;
    block.LineKind = c.kind;
    std::strcpy(block.Text, "Headline text");
    std::string expect = c.expect;
    // The 32-bit values are printed as the signed numbers they hold.
    for (size_t at; (at = expect.find("4294967295")) != std::string::npos;) expect.replace(at, 10, "-1");
    EXPECT_EQ(BroadcastLogLine(state, block, c.row, {9, 5, 7, 12}), expect) << c.kind << " row " << c.row;
  }
  BroadcastLogBlock full;
  std::memset(full.Text, 'T', sizeof full.Text);  // no terminator: read within the field
  full.LineKind = 'c';
  EXPECT_EQ(BroadcastLogLine(state, full, 7, {0, 0, 0, 0}),
            "00 : 00 : 00 : 000, 1908, Time Broadcast, 0, " + std::string(40, 'T') + "\n");
  // The table's rows run from 0 to 38, so 39 is the first row past its end and must give an empty
  // line instead of a read outside the table.
  EXPECT_EQ(BroadcastLogLine(state, full, 39, {0, 0, 0, 0}), "");
}

TEST(ExchangeClock, NormalisesBothWays) {
  struct Case {
    BroadcastTime local;
    ClockOffset offset;
    BroadcastTime expect;
  };
  // Each field is added and then carried or borrowed into the next, and the hour wraps within the
  // day. For 00:00:05 with -1 minute and -10 seconds, the seconds go to -5 and become 55, the
  // minutes go to -2 and become 58, and the hour goes to -1 and becomes 23.
  const Case cases[] = {
      {{10, 0, 0, 500}, {0, 0, 0, 700}, {10, 0, 1, 200}},  {{10, 0, 0, 500}, {0, 0, 0, -700}, {9, 59, 59, 800}},
      {{23, 59, 59, 900}, {0, 0, 0, 700}, {0, 0, 0, 600}}, {{0, 0, 5, 0}, {0, -1, -10, 0}, {23, 58, 55, 0}},
      {{12, 30, 0, 0}, {-13, 45, 0, 0}, {0, 15, 0, 0}},    {{1, 0, 0, 0}, {-2, 0, 0, 0}, {23, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const BroadcastTime t = ExchangeClock(c.local, c.offset);
    EXPECT_EQ(std::tie(t.hour, t.minute, t.second, t.millisecond),
              std::tie(c.expect.hour, c.expect.minute, c.expect.second, c.expect.millisecond))
        << c.local.hour << ":" << c.local.minute << ":" << c.local.second << "." << c.local.millisecond;
  }
  BroadcastState state;
  // The offset is logon time minus local time, field by field and not normalised: 15 - 16 minutes
  // is -1 and 0 - 30 seconds is -30. The milliseconds are 700 here, not -250, so converting the
  // same local time back gives 09:15:00.950 and not exactly the logon time.
  ComputeLogonTimeOffset(state, 9, 15, 0, {9, 16, 30, 250});
  EXPECT_EQ(state.offset.minutes, -1);
  EXPECT_EQ(state.offset.seconds, -30);
  EXPECT_EQ(state.offset.milliseconds, 700);
  const BroadcastTime t = ExchangeClock({9, 16, 30, 250}, state.offset);
  EXPECT_EQ(std::tie(t.hour, t.minute, t.second, t.millisecond), std::make_tuple(9, 15, 0, 950));
}

class RotationTest : public BroadcastFixture {
 public:
  // Sends a time broadcast through the real intake. The handler has finished when this returns, so
  // a test can check counts and files at once.
  void Time(int h, int m, int s) {
    Deliver(2, ipc::TimeRecord{1908, 1, static_cast<int16_t>(h), static_cast<int16_t>(m), static_cast<int16_t>(s), 0});
  }
};

TEST_F(RotationTest, ANewHourWritesTheSummaryAndStartsTheNextLog) {
  Frame().broadcastSummary = std::fopen((folder_ / "BroSum2024.CSV").c_str(), "a+");
  ASSERT_NE(Frame().broadcastSummary, nullptr);
  // With 9 as the last rotation hour, the 10:00:00 record below is the first of a new hour.
  Broadcast().lastRotationHour = 9;
  const std::string header = " Time , MsgType , Message Type Description , Sequence No. , Relevant Fields ";
  // The file is read without a flush, so this holds only if the header reaches the disk when the
  // log is opened. The same goes for log 2 below.
  EXPECT_EQ(Lines(ReadFile(BroadcastLogPath(Broadcast(), 1))).at(0), header);
  Time(10, 0, 0);
  EXPECT_EQ(Broadcast().logSequence, 2);
  EXPECT_EQ(Lines(ReadFile(BroadcastLogPath(Broadcast(), 2))).at(0), header);
  EXPECT_TRUE(fs::exists(folder_ / "LogFiles" / "Broadcast" / "BroadLogC0215032024.CSV"));
  // The summary is still open for writing, so it has to be flushed before a second stream can see
  // its lines.
  std::fflush(Frame().broadcastSummary);
  const std::vector<std::string> summary = Lines(ReadFile(folder_ / "BroSum2024.CSV"));
  ASSERT_EQ(summary.size(), 39u);
  // The count is already 1 because the time broadcast that causes the rotation is counted before
  // the summary is written. The line's clock is the broadcast's 10:00:00, not the local 10:15.
  EXPECT_EQ(summary[7], "15 / 03 / 2024, 10 : 00 : 00 : 000, 1908, Time Broadcast, 1");
  EXPECT_EQ(summary[38], "15 / 03 / 2024, 10 : 00 : 00 : 000, 2015, QEL-DERV Open Interest Rate Broadcast, 0");
  Time(10, 0, 30);  // the same hour: no rotation
  EXPECT_EQ(Broadcast().logSequence, 2);
  std::fflush(Frame().broadcastSummary);
  EXPECT_EQ(Lines(ReadFile(folder_ / "BroSum2024.CSV")).size(), 39u);
}

TEST_F(RotationTest, NineOClockClearsTheCountsOnce) {
  // The record is counted first and the counts are cleared afterwards, so the broadcast that
  // triggers the reset leaves 0 behind. A second 9 o'clock record must not clear again, or counts
  // gathered since the first would be lost.
  Time(9, 0, 0);
  EXPECT_EQ(Count(broadcast_row::kTime), 0) << "cleared after counting";
  Time(9, 0, 0);
  EXPECT_EQ(Count(broadcast_row::kTime), 1) << "the second is not cleared";
}

TEST_F(RotationTest, ALogThatCannotBeMadeStopsLoggingAndItsBoxWaitsForTheDrain) {
  // The next log's name is taken by a folder.
  fs::create_directories(BroadcastLogPath(Broadcast(), 2));
  // A new hour asks for log 2, whose path is a folder, so opening it fails and logging is switched
  // off.
  Time(11, 0, 0);
  EXPECT_FALSE(Broadcast().loggingOn);
  EXPECT_EQ(Boxes().find("All Broadcast Log Creation Error"), std::string::npos) << "no box inside the drain";
  // Shown once the message loop runs again (the timer's turn), within a deadline.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline makes a missing box fail the checks below instead of hanging the test.
  while (Boxes().find("All Broadcast Log Creation Error") == std::string::npos &&
         std::chrono::steady_clock::now() < until) {
    platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(Boxes().find("All Broadcast Log Creation Error"), std::string::npos);
  EXPECT_NE(Boxes().find("Broadcast Logging Error"), std::string::npos);
  Time(11, 0, 1);
  EXPECT_EQ(Count(broadcast_row::kTime), 2) << "counting goes on";
}

TEST_F(RotationTest, TheSummaryBeforeAnyTimeBroadcastUsesTheClockBox) {
  // The three numbers are the hour, minute and second to print. They carry no milliseconds, so a
  // dash stands in that field, while the date comes from the state's trading day.
  const std::string text = BroadcastSummaryText(Broadcast(), 9, 14, 2);
  EXPECT_EQ(Lines(text).at(0), "15 / 03 / 2024, 09 : 14 : 02 : -, 1901, Touchline Information, 0");
}

}  // namespace
}  // namespace broadcast_test
