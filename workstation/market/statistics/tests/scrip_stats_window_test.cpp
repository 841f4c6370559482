// The scrip statistics window over the real report server: the fetch on its
// worker, the rows it lists, what a failed or doubled request leaves, the
// drawn cells and the ".hrs" save.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/thread_queue.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/exchange/reports/report_server.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/statistics/scrip_stats_window.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The report server and the window's tradingDate hook both get this date; if they differed, the
// pages would count as another day's. It also opens the saved file.
constexpr char kTradingDate[] = "2026-12-16";

// The id is padded with blanks and has no closing zero, while the name keeps the zeros of the
// cleared record behind it. The copies are not checked, so both texts must fit their fields.
ScripMasterRecord StatsScrip(int32_t code, const char* id, const char* name, char segment) {
  ScripMasterRecord r{};
  r.ScripCode = code;
  std::memset(r.ScripId, ' ', sizeof r.ScripId);
  std::memcpy(r.ScripId, id, std::strlen(id));
  std::memcpy(r.ScripName, name, std::strlen(name));
  r.Segment = segment;
  return r;
}

// The scrip id as stored: blank-padded to its field.
std::string PaddedId(const std::string& id) { return id + std::string(sizeof(ScripMasterRecord{}.ScripId) - id.size(), ' '); }

class ScripStatsWindowTest : public ::testing::Test {
 protected:
  // The order matters: the server must be running before its port can be put in the environment,
  // and the scrips and hooks are in place before the window is created.
  void SetUp() override {
    testreports::ReportServerOptions options;
    options.tradingDate = kTradingDate;
    options.rows = 3;
    server_ = std::make_unique<testreports::ReportServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
    setenv("KDP_REPORT_SERVER", "127.0.0.1", 1);
    setenv("KDP_REPORT_SERVER_PORT", std::to_string(server_->Port()).c_str(), 1);
    // A short wait lets a fetch from a stalled server end well within the 20 seconds that Pump
    // allows.
    setenv("KDP_WAIT_REPORT_FETCH_MS", "1000", 1);

    // Both states outlive a single test, so they are cleared here as well as in TearDown.
    ResetScripMaster();
    ResetScripStatsWindow();
    ScripMasterState& m = ScripMaster();
    m.scripMaster.push_back(StatsScrip(500325, "RELIANCE", "RELIANCE INDUSTRIES", 'E'));
    m.scripMaster.push_back(StatsScrip(500112, "SBIN", "STATE BANK", 'E'));
    m.scripMaster.push_back(StatsScrip(870001, "CALL100", "CALL 100", 'C'));
    for (size_t i = 0; i < m.scripMaster.size(); ++i) {
      m.scripMaster[i].MasterIndex = static_cast<int32_t>(i);
      m.scripCodeMap.push_back({m.scripMaster[i].ScripCode, static_cast<int32_t>(i)});
    }
    // The map is put in order of scrip code while the master keeps its own order: 500112 leads to
    // index 1, 500325 to 0 and 870001 to 2.
    std::sort(m.scripCodeMap.begin(), m.scripCodeMap.end(),
              [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });

    ScripStatsHooks& hooks = ScripStatsWindow().hooks;
    hooks.detailsWindow = [] { return Hwnd(0); };
    hooks.tradingDate = [] { return std::string(kTradingDate); };
    hooks.exchangeTime = [] { return std::pair<int, int>(14, 5); };
    // Boxes are recorded as "caption: text" and answered at once, so no test waits for a user.
    hooks.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return IDOK;
    };
    // The path is read when the window asks for it, so a test may set savePath_ after SetUp.
    hooks.chooseSaveFile = [this](Hwnd) { return savePath_; };
    window_ = CreateScripStatsWindow(0);
    ASSERT_NE(window_, 0u);
  }

  // The hooks hold a pointer to this fixture, so the state must let go of them before the fixture
  // is gone. The window may be missing if SetUp stopped early.
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    ResetScripStatsWindow();
    ResetScripMaster();
    unsetenv("KDP_REPORT_SERVER");
    unsetenv("KDP_REPORT_SERVER_PORT");
    unsetenv("KDP_WAIT_REPORT_FETCH_MS");
  }

  // Runs the message loop on the test's thread until the condition holds, as the window's work is
  // driven by messages. With an empty queue it sleeps at most 20 ms at a time, so a condition that
  // changes without a message is noticed too. The result is false if the condition still fails
  // after 20 seconds.
  bool Pump(const std::function<bool()>& done) {
    const TimePoint deadline = Now() + seconds(20);
    while (!done()) {
      Message m;
      if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        DispatchMessage(&m);
        continue;
      }
      if (Now() >= deadline) return done();
      ThreadQueue::Current().Wait(std::min(deadline, Now() + milliseconds(20)));
    }
    return true;
  }

  // The index is a position in the scrip master, not a scrip code. A failed assertion here leaves
  // only this helper, and the test itself goes on.
  void Fetch(int32_t index) {
    StartScripStatistics(0, index);
    ASSERT_TRUE(Pump([] { return !ScripStatsWindow().fetching; }));
  }

  int Listed() { return ListBox(GetDlgItem(window_, kScripStatsList)).Count(); }

  std::unique_ptr<testreports::ReportServer> server_;
  Hwnd window_ = 0;
  std::vector<std::string> boxes_;
  std::string savePath_;
  // Being a member, it is built before SetUp and destroyed after TearDown, so it is there for the
  // whole life of the window.
  ScopedWindowSystem windows_;
};

TEST_F(ScripStatsWindowTest, AFetchListsItsRowsAndAFailedOneKeepsThem) {
  Fetch(0);
  EXPECT_EQ(GetWindowText(window_), "Hourly Statistics -- " + PaddedId("RELIANCE") + "[ RELIANCE INDUSTRIES : 500325]");
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(Listed(), 3);
  EXPECT_TRUE(boxes_.empty());

  server_->SetMode(testreports::AnswerMode::kStall);
  // Cleared after the good fetch, so the count below belongs to the failed one alone.
  ResetBeepCount();
  Fetch(1);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Hourly Statistics: Data not available "});
  EXPECT_EQ(BeepCount(), 2);
  EXPECT_EQ(Listed(), 3);
  // The title already names the scrip asked for last, while the table and the list still hold the
  // rows of 500325.
  EXPECT_NE(GetWindowText(window_).find("SBIN"), std::string::npos);
  EXPECT_EQ(ScripStatsWindow().table->rows[0].scripCode, 500325);
}

TEST_F(ScripStatsWindowTest, ASecondRequestWhileOneIsOutOnlyBeeps) {
  // A stalled answer keeps the first request out long enough for the second to meet it.
  server_->SetMode(testreports::AnswerMode::kStall);
  StartScripStatistics(0, 0);
  ASSERT_TRUE(ScripStatsWindow().fetching);
  ResetBeepCount();
  StartScripStatistics(0, 1);
  EXPECT_EQ(BeepCount(), 1);
  // The refused call must not have queued anything: once the first fetch ends, the server has seen
  // one request.
  ASSERT_TRUE(Pump([] { return !ScripStatsWindow().fetching; }));
  EXPECT_EQ(server_->Requests().size(), 1u);
}

TEST_F(ScripStatsWindowTest, NotTradedClosesTheWindowAndOtherSegmentsAreRefused) {
  Fetch(0);
  ASSERT_TRUE(IsWindowVisible(window_));
  server_->SetMode(testreports::AnswerMode::kNoDate);
  Fetch(0);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(boxes_, std::vector<std::string>{"Hourly Statistics: Not Traded today"});
  boxes_.clear();
  // Index 2 is the scrip of segment 'C'. It is refused before a fetch starts, so the flag can be
  // checked without running the message loop.
  StartScripStatistics(0, 2);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Message: Statistics Only Allowed for Equity Scrip"});
  EXPECT_FALSE(ScripStatsWindow().fetching);
}

// The average is value / quantity, held between the whole parts of low and high. 12400.00 / 100 =
// 124.00 is above 123, so the high is shown; 12000.00 / 100 = 120.00 is not below 120 and stays,
// although the low is 120.10. A price put in its place is padded to eight characters, a computed
// average is not. A value of 250000.00 is shown in lakhs, 99999.99 still in full.
TEST_F(ScripStatsWindowTest, CellsShowPricesValuesAndTheAverageRate) {
  HourlyStatRow r;
  r.fromHour = 9;
  r.fromMinute = 15;
  r.toHour = 10;
  r.toMinute = 15;
  r.high = 12345;
  r.low = 12010;
  r.quantity = 100;
  struct Case {
    double value;
    const char* shownValue;
    const char* shownAverage;
  } cases[] = {
      {12400.00, "12400.00", "  123.45"},  // 123 below 124.00: the high
      {11900.00, "11900.00", "  120.10"},  // 120 above 119.00: the low
      {12000.00, "12000.00", "120.00"},
      {12200.00, "12200.00", "122.00"},
      {250000.00, "2.50 L", "  123.45"},
      {99999.99, "99999.99", "  123.45"},
  };
  for (const Case& c : cases) {
    r.value = c.value;
    EXPECT_EQ(ScripStatsCell(r, 6), c.shownValue);
    EXPECT_EQ(ScripStatsCell(r, 7), c.shownAverage) << c.value;
  }
  EXPECT_EQ(ScripStatsCell(r, 0), "09:15 - 10:15");
  EXPECT_EQ(ScripStatsCell(r, 1), "_");  // an open of 0
  EXPECT_EQ(ScripStatsCell(r, 2), "  123.45");
  // Without a quantity there is nothing to divide by, so the cell shows the same sign as an empty
  // price.
  r.quantity = 0;
  EXPECT_EQ(ScripStatsCell(r, 7), "_");
}

TEST_F(ScripStatsWindowTest, SaveWritesTheHrsFileOfTheListedRows) {
  // The process id keeps test runs at the same time from sharing a file.
  savePath_ = (fs::temp_directory_path() / ("stats_" + std::to_string(getpid()) + ".hrs")).string();
  SendMessage(window_, WM_SYSCOMMAND, kScripStatsSaveItem, 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"MESSAGE: No Hourly Statistics details present for this scrip."});
  EXPECT_FALSE(fs::exists(savePath_));

  boxes_.clear();
  // The reference is taken before the fetch and used after it, so it relies on the fetch filling
  // the same table object.
  HourlyStatsTable& table = *ScripStatsWindow().table;
  Fetch(0);
  ASSERT_EQ(Listed(), 3);
  // The values follow the field order: code, open, high, low, close, quantity, trades, value, then
  // the from and to times. This row has an average above its high, the next has no quantity.
  table.rows[1] = HourlyStatRow{500325, 0, 12345, 12010, 0, 100, 4, 12400.00, 10, 15, 11, 15};
  table.rows[2] = HourlyStatRow{500325, 12000, 12345, 12010, 12100, 0, 0, 0, 11, 15, 12, 15};
  SendMessage(window_, WM_SYSCOMMAND, kScripStatsSaveItem, 0);
  ASSERT_EQ(boxes_, std::vector<std::string>{"MESSAGE: Hourly Statistics saved in file : " + savePath_});
  std::ifstream in(savePath_);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const HourlyStatRow a = table.rows[0];
  char first[160];
  // The value is saved in hundredths; adding 0.005 before the cast rounds it instead of cutting it
  // off. The text stops before the average and the trades, which are checked on the two rows set
  // by hand.
  std::snprintf(first, sizeof first, "09:15 - 10:15|%d|%d|%d|%d|%d|%d|", a.open, a.high, a.low, a.close, a.quantity,
                static_cast<int>((a.value + 0.005) * 100));
  const std::string expectedHead = "2026-12-16|14:05|\n" + PaddedId("RELIANCE") + "|500325|\n";
  EXPECT_EQ(saved.substr(0, expectedHead.size()), expectedHead);
  EXPECT_NE(saved.find(first), std::string::npos) << saved;
  // The file holds the high's whole part as the average, 12300, where the cell would show 123.45.
  // The trades come last.
  EXPECT_NE(saved.find("10:15 - 11:15|0|12345|12010|0|100|1240000|12300|4|\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("11:15 - 12:15|12000|12345|12010|12100|0|0|0|0|\n"), std::string::npos) << saved;
  fs::remove(savePath_);

  boxes_.clear();
  // The folder does not exist, so opening the file fails and the box names the path.
  savePath_ = "/nonexistent-folder/x.hrs";
  SendMessage(window_, WM_SYSCOMMAND, kScripStatsSaveItem, 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: Can't Open Hourly Statistics Save file :  /nonexistent-folder/x.hrs"});
}

}  // namespace
