// The ticker strip: its two regions, replacement and eviction, the showing
// timer's beeps, the producers' lines, and a picture of the strip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/build_paths.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/ticker/ticker_messages.h"
#include "workstation/market/ticker/ticker_store.h"
#include "workstation/market/ticker/ticker_window.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

// strnlen keeps the read inside the field even when the text fills it without a terminator.
std::string TextOf(const TickerEntry& e) { return std::string(e.Text, strnlen(e.Text, sizeof e.Text)); }

// A full store: `upper` news lines at the top, the rest ordinary lines.
TickerStore FullStore(int upper) {
  // InitTickerStore already puts two lines at entries 0 and 1. Ordinary lines then grow upward
  // from 2 and news lines downward from 99. FullStore(50) thus has news in 50 to 99 and ordinary
  // lines in 2 to 49, with no free entry between them.
  TickerStore store;
  InitTickerStore(store);
  for (int i = 0; i < upper; ++i) AddTickerEntry(store, 1902, 0, "news " + std::to_string(i), kTickerNewsType);
  for (int i = 0; store.entryCount < kTickerEntries; ++i) AddTickerEntry(store, 0, 0, "line " + std::to_string(i), 0);
  return store;
}

// A session line replaces the earlier one by its kind 1905 alone, even though the key goes from 1
// to 3. An alert is replaced only when both kind and key agree. Kind 0 never replaces, so the
// second "hello" is added.
TEST(TickerStore, SessionChangeAndAlertsReplaceTheirLine) {
  TickerStore store;
  InitTickerStore(store);
  AddTickerEntry(store, 1905, 1, "Pre-open / Order Entry Session", 0);
  AddTickerEntry(store, 0, 0, "hello", 0);
  AddTickerEntry(store, 55, 500100, "Alert: Price of A < 10.00", 0);
  store.entries[4].Shown = 3;  // the alert has been shown: its update must not beep again
  const TickerChange session = AddTickerEntry(store, 1905, 3, "Continuous Trading Session", 0);
  const TickerChange alert = AddTickerEntry(store, 55, 500100, "Alert: Price of A < 9.00", 0);
  EXPECT_EQ(store.entryCount, 5);
  // Entries 0 and 1 hold the opening lines, so the first line added is at 2.
  EXPECT_EQ(session.added, 2);
  EXPECT_EQ(TextOf(store.entries[2]), "Continuous Trading Session");
  EXPECT_EQ(store.entries[2].Key, 3u);
  EXPECT_EQ(alert.added, 4);
  EXPECT_EQ(TextOf(store.entries[4]), "Alert: Price of A < 9.00");
  EXPECT_EQ(store.entries[4].Shown, 3u);
  // Another alert kind, or an ordinary line with the same key, is a new line.
  AddTickerEntry(store, 56, 500100, "Alert: Price of A >    20.00", 0);
  AddTickerEntry(store, 0, 0, "hello", 0);
  EXPECT_EQ(store.entryCount, 7);
  EXPECT_TRUE(TickerRegionsValid(store));
}

TEST(TickerStore, FullStoreEvictsTheMostShownLineOfTheRightRegion) {
  struct Case {
    int upper;        // news lines in the full store
    uint32_t type;    // of the new line
    int victim;       // most-shown entry
    int newSlot;      // where the new line lands
    int lowNext, highNext;
    int keptFrom;     // the entry whose line moved over the victim (-1: none)
  };
  const Case cases[] = {
      {50, 0, 80, 50, 51, 50, 50},                // lower line into an upper-heavy store: the boundary moves up
      {50, kTickerNewsType, 80, 80, 50, 49, -1},  // news line: overwrites the most-shown news line
      {49, 0, 10, 10, 51, 50, -1},                // ordinary line into a lower-heavy store: overwrites
      {49, kTickerNewsType, 10, 50, 50, 49, 50},  // news line: the boundary moves down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.upper) + "/" + std::to_string(c.type));
    TickerStore store = FullStore(c.upper);
    ASSERT_EQ(store.entryCount, kTickerEntries);
    // All other entries have Shown 0, so the victim is unambiguous.
    store.entries[static_cast<size_t>(c.victim)].Shown = 7;
    // Copied before the call, because the new line overwrites this entry.
    const std::string moved = c.keptFrom >= 0 ? TextOf(store.entries[static_cast<size_t>(c.keptFrom)]) : "";
    const TickerChange change = AddTickerEntry(store, 0, 0, "newest", c.type);
    EXPECT_EQ(change.removed, c.victim);
    EXPECT_EQ(change.added, c.newSlot);
    EXPECT_EQ(TextOf(store.entries[static_cast<size_t>(c.newSlot)]), "newest");
    EXPECT_EQ(store.entries[static_cast<size_t>(c.newSlot)].Shown, 0u);
    if (c.keptFrom >= 0) {
      EXPECT_EQ(TextOf(store.entries[static_cast<size_t>(c.victim)]), moved);
    }
    EXPECT_EQ(store.lowNext, c.lowNext);
    EXPECT_EQ(store.highNext, c.highNext);
    EXPECT_EQ(store.entryCount, kTickerEntries);
    EXPECT_TRUE(TickerRegionsValid(store));
  }
}

TEST(TickerStore, RegionsStayInBoundsWhateverArrives) {
  TickerStore store;
  InitTickerStore(store);
  // The fixed seed makes the step number in a failure message reproducible.
  std::mt19937 random(19);
  for (int i = 0; i < 20000; ++i) {
    // The type is drawn independently of the kind, so sessions and alerts also arrive as news
    // lines, and a replacement may concern either region.
    const bool news = random() % 3 == 0;
    const uint32_t kinds[] = {0, 55, 56, 1905, 1902};
    const uint32_t kind = kinds[random() % 5];
    AddTickerEntry(store, kind, random() % 7, "line", news ? kTickerNewsType : 0);
    // Uneven counts give eviction a varying victim; without them the choice would rest on ties
    // alone.
    if (random() % 4 == 0) store.entries[random() % kTickerEntries].Shown += 1;
    ASSERT_TRUE(TickerRegionsValid(store)) << "after " << i;
    ASSERT_GE(store.lowNext, kTickerFirstMessage);
    ASSERT_LE(store.highNext, kTickerLast);
  }
}

class TickerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ticker, host link and scrip master are shared by the whole process, so they are reset
    // before and after a test to keep one test's lines and scrips out of the next.
    ResetTicker();
    ResetHostLink();
    ResetScripMaster();
    platform::WndClass wc;
    wc.lpfnWndProc = Main;
    wc.lpszClassName = "TickerTestMain";
    platform::RegisterClass(wc);
    main_ = platform::CreateWindowEx(0, "TickerTestMain", "NARV - Version 9.00", platform::WS_OVERLAPPEDWINDOW, 0, 0,
                                     640, 200, 0, 0, 0, nullptr);
    HostLink().mainWindow = main_;
    HostLink().memberId = 1001;
    ScripMasterRecord r{};
    r.ScripCode = 500100;
    std::snprintf(r.ScripId, sizeof r.ScripId, "%-39s", "ALPHA");
    ScripMaster().scripMaster.push_back(r);
    // Maps code 500100 to row 0, which holds because the master was just reset and this is its
    // first row. The producers' lines find the name ALPHA through it.
    ScripMaster().scripCodeMap.push_back({500100, 0});
    ticker_ = CreateTickerWindow(main_);
    ASSERT_NE(ticker_, 0u);
  }
  void TearDown() override {
    platform::DestroyWindow(main_);
    platform::Message m;
    // Messages left in the queue are removed without being dispatched, so none reaches a later
    // test.
    while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
    }
    ResetTicker();
    ResetHostLink();
    ResetScripMaster();
  }
  // The main window hands 1172 to the strip as the workstation's does.
  static platform::LResult Main(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
    if (m == ipc::kMainTickerMessage) return AddTickerMessage(w, l);
    return platform::DefWindowProc(h, m, w, l);
  }
  platform::ComboBox List() const { return platform::ComboBox(platform::GetDlgItem(ticker_, kTickerListId)); }
  // Calls the timer procedure directly, so the tests step through the lines without waiting for
  // real time.
  void Tick() { TickerTimerProc(main_, platform::WM_TIMER, kTickerTimerId, 0); }

  platform::Hwnd main_ = 0;
  platform::Hwnd ticker_ = 0;
};

TEST_F(TickerWindowTest, ListFollowsTheStoreInEntryOrderAndNewLinesBeepOnce) {
  // The text travels as a pointer in an integer parameter, so it has to stay alive for the length
  // of the call.
  EXPECT_EQ(PostTickerMessage(1902, reinterpret_cast<intptr_t>("exchange news"), kTickerNewsType), 1);
  EXPECT_EQ(PostTickerMessage(1905, 3, 0), 1);
  EXPECT_EQ(PostTickerMessage(1905, 6, 0), 0);  // no session 6: nothing sent
  ASSERT_EQ(List().Count(), 4);
  // The news arrived before the session line but is listed last, because the list follows entry
  // numbers and news is stored from 99 downward.
  const int expected[] = {0, 1, 2, 99};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<int>(List().ItemData(i)), expected[i]);
  // Reset after the posting, so that only beeps made by showing lines are counted. Of the four
  // lines shown in the first round, the two welcome lines stay silent.
  platform::ResetBeepCount();
  for (int i = 0; i < 4; ++i) Tick();  // welcome, welcome, session, news
  EXPECT_EQ(platform::BeepCount(), 2);
  for (int i = 0; i < 4; ++i) Tick();  // the second round beeps no more
  EXPECT_EQ(platform::BeepCount(), 2);
  // Two rounds over four lines show each of them twice.
  EXPECT_EQ(Ticker().store.entries[99].Shown, 2u);
}

TEST_F(TickerWindowTest, ListKeepsOneItemPerEntryThroughEvictions) {
  // 54 news and 106 ordinary lines meet 98 free entries, so the last 62 each evict one. The ticks
  // in between raise some Shown counts, so evictions hit entries in different places.
  for (int i = 0; i < 160; ++i) {
    const std::string text = "line " + std::to_string(i);
    PostTickerMessage(i % 3 == 0 ? 1902 : 0, reinterpret_cast<intptr_t>(text.c_str()), i % 3 == 0 ? kTickerNewsType : 0);
    if (i % 7 == 0) Tick();
  }
  ASSERT_EQ(Ticker().store.entryCount, kTickerEntries);
  ASSERT_EQ(List().Count(), kTickerEntries);
  // An eviction that removed or inserted the wrong list item would leave a gap or a duplicate in
  // this sequence.
  for (int i = 0; i < kTickerEntries; ++i) EXPECT_EQ(static_cast<int>(List().ItemData(i)), i);
}

TEST_F(TickerWindowTest, ProducersLines) {
  struct Case {
    int32_t kind;
    std::string text;
    uint32_t key;
  };
  uint8_t suspension[96] = {};
  const int32_t code = 500100;
  // The block carries the scrip code in four bytes at offset 4 and the reason from offset 14. The
  // 63 bytes copied include the terminator.
  std::memcpy(suspension + 4, &code, 4);
  std::memcpy(suspension + 14, "Under investigation by the exchange, the reason runs on and on", 63);
  uint8_t member[64] = {};
  std::memcpy(member + 10, "Margin shortfall", 17);
  TickerMessageBlock block;
  ASSERT_TRUE(BuildTickerBlock(1522, reinterpret_cast<intptr_t>(suspension), block));
  // Only 39 of the reason's 62 characters appear, which makes a line of 65.
  EXPECT_EQ(std::string(block.Text), "Scrip [ALPHA] Suspended   Under investigation by the exchange, th");
  EXPECT_EQ(uint32_t(block.Key), 500100u);
  ASSERT_TRUE(BuildTickerBlock(24004, reinterpret_cast<intptr_t>(member), block));
  EXPECT_EQ(std::string(block.Text), "Member [1001] Suspended   Margin shortfall");
  // This kind reads nothing from the parameter, so 0 will do; the member number comes from the
  // host link set in SetUp.
  ASSERT_TRUE(BuildTickerBlock(1525, 0, block));
  EXPECT_EQ(std::string(block.Text), "Member [1001] Admitted");
  const std::string longText(120, 'x');
  ASSERT_TRUE(BuildTickerBlock(0, reinterpret_cast<intptr_t>(longText.c_str()), block));
  EXPECT_EQ(std::string(block.Text).size(), kTickerBlockTextMax);
  const int32_t unknown = 777;
  std::memcpy(suspension + 4, &unknown, 4);
  // Code 777 is not in the scrip master, and without a name no block is built.
  EXPECT_FALSE(BuildTickerBlock(1526, reinterpret_cast<intptr_t>(suspension), block));
  EXPECT_FALSE(BuildTickerBlock(55, 0, block));  // no alert rows
  EXPECT_FALSE(BuildTickerBlock(4242, 0, block));

  // The price is given in hundredths, so 4505 prints as 45.05. 'B' becomes a plus sign and the
  // time is padded to two digits.
  const std::string line = FormatSquareOffLine('B', 10, 5, 7, 100, 4505, 500100, "Order Added", "CLIENT0001");
  EXPECT_EQ(line, "10:05:07 , SQR Order , ALPHA , + 100@45.05 , CLIENT0001 , Order Added ");
  PostSquareOffOrderAlert('S', 10, 5, 7, 3, 5, 999, "PENDINGORDERS", "x", "C");
  // Here an unknown scrip does not stop the line: code 999 leaves the name empty between its
  // commas. 'S' gives the minus sign and a price of 5 prints as 0.05. The line lands at entry 2
  // because building blocks above added nothing to the store.
  EXPECT_EQ(TextOf(Ticker().store.entries[2]), "10:05:07 , SQR Order ,  , - 3@0.05 , C , x ");
}

TEST_F(TickerWindowTest, PriceAlertsOnlyForSetPrices) {
  std::vector<AlertsInfoRecord> rows(1);
  std::memset(&rows[0], 0, sizeof rows[0]);
  std::memcpy(rows[0].Bytes, "ALPHA", 5);
  SetTickerAlertRows(&rows);
  EXPECT_EQ(CheckPriceAlert(0), 0);  // no touchline table, no alert
  // rows is local to this test, so the setting is cleared before it goes out of scope.
  SetTickerAlertRows(nullptr);
}

TEST_F(TickerWindowTest, ScreenshotOfTheStrip) {
  char program[] = "workstation_market_ticker_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // The renderer shows windows made while it runs.
  platform::DestroyWindow(ticker_);
  // The member is assigned anew because List() looks up the list through ticker_.
  ticker_ = CreateTickerWindow(main_);
  PostTickerMessage(1905, 3, 0);
  PostTickerMessage(1902, reinterpret_cast<intptr_t>("Exchange news: trading extended by 15 minutes"), kTickerNewsType);
  // Item 2 is the session line, after the two welcome lines and before the news.
  List().SetCurSel(2);
  platform::ShowWindow(main_, platform::SW_SHOW);
  platform::PumpMessages();
  // An empty variable counts as unset, and the pictures then go below the build directory.
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir)
                                                   : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / program;
  std::filesystem::create_directories(folder);
  const auto shots = display.WriteScreenshots(folder);
  // Has to be an ASSERT, since the next line reads shots[0]. The size check only tells that a
  // picture of some substance was written; it compares no pixels.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_GT(std::filesystem::file_size(shots[0]), 2000u);
  // display goes out of scope at the end of this function, before TearDown destroys main_, so the
  // window is hidden first.
  platform::ShowWindow(main_, platform::SW_HIDE);
}

}  // namespace
