// Sorting the market watch by its headers and ranking the market movers,
// over a small fixture of scrips in the real market tables and a real list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_profiles.h"
#include "workstation/market/watch/movers.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/watch_state.h"

namespace {

using platform::ListView;

// Works on a plain list control registered in Watch(), without the touchline window, so the sort
// and movers code can be called directly. A test makes its scrips, changes the few prices it cares
// about, fills the list or lets a movers call fill it, and compares the item data row by row. Sort
// state, movers state and market tables are global and are reset on both sides of each test.
class WatchOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ResetTouchlineSortState();
    ResetMarketMovers();
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    // Both hooks read the fixture's members at the time of the call, so a test changes the session
    // or the range file by assigning a member.
    Watch().hooks.marketSession = [this] { return session; };
    Watch().hooks.week52Loaded = [this] { return rangeFile; };
    platform::WndClass wc;
    wc.lpszClassName = "WatchOrderOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "WatchOrderOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
    list = platform::CreateWindowEx(0, platform::WC_LISTVIEW, "",
                                    platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT, 0, 0, 600, 400,
                                    owner, static_cast<platform::HMenu>(8036), 0, nullptr);
    // The functions under test take no window argument; they find the list and the window for the
    // caption here.
    Watch().window = owner;
    Watch().list = list;
    // Each caption is appended at the current column count, so the order here has to match the
    // column constants below. The blank at the start of " Scrip ID" belongs to the caption.
    for (const char* caption : {" Scrip ID", "LTP", "% Change", "LTQ", "BQty"})
      ListView(list).InsertColumn(ListView(list).ColumnCount(), caption, 60);
  }
  void TearDown() override {
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
    ResetTouchlineSortState();
    ResetMarketMovers();
  }
  // Scrips of group "A" by default, all traded.
  void MakeScrips(int count) {
    // The master is sized and both maps are created before the loop, because S, T and D index
    // straight into them.
    ScripMaster().scripMaster.resize(static_cast<size_t>(count));
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), count), 1);
    ASSERT_EQ(CreateScripDetailMap(MarketDataTables(), count), 1);
    for (int i = 0; i < count; ++i) {
      S(i).ScripCode = 500000 + i;
      S(i).Segment = 'C';
      std::snprintf(S(i).ScripId, sizeof S(i).ScripId, "S%03d", i);
      // Three characters padded with blanks and no terminator.
      std::memcpy(S(i).Group, "A  ", 3);
      // One trade is enough to count as traded; with none the percent change is 0 whatever the
      // prices say.
      D(i).NumberOfTrades = 1;
      // Close and last price start equal, so a scrip is unchanged until a test moves it, and 100
      // points are 1 %.
      T(i).Close = 10000;
      T(i).LastTradedPrice = 10000;
    }
  }
  void ListAll() {
    // Emptied first, then filled in index order, so a later order can only come from the sort
    // under test.
    ListView(list).DeleteAllItems();
    for (int i = 0; i < static_cast<int>(ScripMaster().scripMaster.size()); ++i) ListView(list).InsertCallbackItem(i, i);
  }
  std::vector<int> Rows() const {
    std::vector<int> rows;
    for (int r = 0; r < ListView(list).ItemCount(); ++r) rows.push_back(static_cast<int>(ListView(list).ItemData(r)));
    return rows;
  }
  static ScripMasterRecord& S(int i) { return ScripMaster().scripMaster[static_cast<size_t>(i)]; }
  static TouchlineRecord& T(int i) { return MarketDataTables().Touchline()[static_cast<size_t>(i)]; }
  static ScripDetailRecord& D(int i) { return MarketDataTables().ScripDetail()[static_cast<size_t>(i)]; }

  platform::ScopedWindowSystem system;
  platform::Hwnd owner = 0, list = 0;
  int32_t session = 3;
  bool rangeFile = false;
};

// Positions in the fixture's list, not the sort kinds; they follow the captions inserted in SetUp.
constexpr int kIdColumn = 0, kLtpColumn = 1, kPercentColumn = 2, kLtqColumn = 3, kQtyColumn = 4;

TEST_F(WatchOrder, HeaderClicksAlternateDirectionAndImage) {
  MakeScrips(4);
  const char* ids[] = {"BETA", "ZETA", "ALPHA", "MU"};
  const int32_t ltp[] = {300, 100, 400, 200};
  for (int i = 0; i < 4; ++i) {
    std::snprintf(S(i).ScripId, sizeof S(i).ScripId, "%s", ids[i]);
    T(i).LastTradedPrice = ltp[i];
  }
  ListAll();
  // The clicks are made with profile 1 active, since the sort state is kept per profile.
  Watch().activeProfile = 1;
  struct Step {
    int column;
    std::vector<int> rows;
    int image;
  } steps[] = {
      {kLtpColumn, {1, 3, 0, 2}, kSortImageAscending},  // first "LTP" click: lowest first
      {kLtpColumn, {2, 0, 3, 1}, kSortImageDescending},
      {kIdColumn, {1, 3, 0, 2}, kSortImageDescending},  // first " Scrip ID" click: Z to A
      {kIdColumn, {2, 0, 3, 1}, kSortImageAscending},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(SortTouchlineByHeader(step.column));
    EXPECT_EQ(Rows(), step.rows) << "column " << step.column;
    EXPECT_EQ(ListView(list).HeaderImage(step.column), step.image);
    for (int c = 0; c < ListView(list).ColumnCount(); ++c) {
      // At most one header shows an image: sorting by another column has to take the old one away.
      if (c == step.column) continue;
      EXPECT_EQ(ListView(list).HeaderImage(c), kSortImageNone);
    }
  }
  EXPECT_FALSE(SortTouchlineByHeader(kQtyColumn));  // "BQty" sorts nothing

  // A row whose item data is outside the tables is never read and goes last.
  ListView(list).InsertCallbackItem(0, 77);
  ASSERT_TRUE(SortTouchlineByHeader(kLtpColumn));
  // Inserted at the top with data 77 where only 0 to 3 exist, so the row must really move to get
  // to the end.
  EXPECT_EQ(Rows().back(), 77);
}

TEST_F(WatchOrder, EachProfileKeepsItsSortAndResetForgetsIt) {
  MakeScrips(3);
  const int32_t ltq[] = {20, 30, 10};
  for (int i = 0; i < 3; ++i) T(i).LastTradedQty = ltq[i];
  ListAll();
  Watch().activeProfile = 1;
  ASSERT_TRUE(SortTouchlineByHeader(kLtqColumn));  // smallest first
  EXPECT_EQ(Rows(), (std::vector<int>{2, 0, 1}));

  // Profile 2 shown with its own (empty) sort, then profile 1 again.
  Watch().activeProfile = 2;
  // Back to index order first, so an order seen afterwards comes from ApplyProfileSort and not
  // from the click before.
  ListAll();
  ApplyProfileSort();
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
  // The live flags are exchanged together with the profile: the click made in profile 1 must not
  // show in profile 2.
  EXPECT_EQ(TouchlineSort().flags[static_cast<size_t>(SortFlagSlot(kSortLtq))], 0u);
  Watch().activeProfile = 1;
  ListAll();
  ApplyProfileSort();
  EXPECT_EQ(Rows(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(ListView(list).HeaderImage(kLtqColumn), kSortImageAscending);

  // Mode 2 forgets the profile the profiling window shows; mode 1 the one showing.
  ProfilingWindow().shows = {false, true, false};
  // Saved sorts are counted from 0, so entry 1 belongs to profile 2. A value is planted to show
  // that the reset clears it.
  TouchlineSort().saved[1][0] = 1;
  ResetTouchlineSort(2);
  EXPECT_EQ(TouchlineSort().saved[1][0], 0u);
  EXPECT_EQ(TouchlineSort().caption[1], " ");
  EXPECT_EQ(TouchlineSort().flags[static_cast<size_t>(SortFlagSlot(kSortLtq))], 1u);  // profile 1 untouched
  ResetTouchlineSort(1);
  EXPECT_EQ(TouchlineSort().flags[static_cast<size_t>(SortFlagSlot(kSortLtq))], 0u);
  EXPECT_EQ(TouchlineSort().column[0], -1);
  EXPECT_EQ(ListView(list).HeaderImage(kLtqColumn), kSortImageNone);
  ApplyProfileSort();  // a blank caption sorts nothing
  // Forgetting a sort doesn't undo it: the rows stay where the last sort left them.
  EXPECT_EQ(Rows(), (std::vector<int>{2, 0, 1}));
}

TEST_F(WatchOrder, PercentChangeKeysAndValues) {
  MakeScrips(5);
  enum { kUp, kDown, kFlat, kSpreadNoClose, kCurrency };
  T(kUp).LastTradedPrice = 10150;    // +1.50 %
  T(kDown).LastTradedPrice = 9800;   // -2.00 %
  S(kSpreadNoClose).SpreadFlag = 1;
  T(kSpreadNoClose).Close = 0;
  T(kSpreadNoClose).LastTradedPrice = -150;
  S(kCurrency).Segment = 'X';
  T(kCurrency).Close = 820000;
  // 3456 / 820000 * 100 = 0.421463, and the expected 0.4215 shows that a currency change is
  // rounded to four decimals.
  T(kCurrency).LastTradedPrice = 823456;  // 0.421463...
  struct Value {
    int scrip;
    float percent;
  } values[] = {{kUp, 1.5f}, {kDown, -2.0f}, {kFlat, 0.0f}, {kSpreadNoClose, 0.0f}, {kCurrency, 0.4215f}};
  for (const Value& v : values)
    EXPECT_FLOAT_EQ(GetPercentChange(MarketDataTables().Touchline(), v.scrip), v.percent) << v.scrip;
  // There are five scrips, so index 99 lies outside the table and gives 0 instead of a read past
  // its end.
  EXPECT_EQ(GetPercentChange(MarketDataTables().Touchline(), 99), 0.0f);
  D(kUp).NumberOfTrades = 0;
  EXPECT_EQ(GetPercentChange(MarketDataTables().Touchline(), kUp), 0.0f);  // untraded
  D(kUp).NumberOfTrades = 1;

  // After the close with the daily range file the reference close counts.
  session = 5;
  // In session 5 the usual close no longer counts: without the range file the result is 0, though
  // the price is still 150 above it.
  EXPECT_EQ(GetPercentChange(MarketDataTables().Touchline(), kUp), 0.0f);
  rangeFile = true;
  T(kUp).ReferenceClose = 10000;
  EXPECT_FLOAT_EQ(GetPercentChange(MarketDataTables().Touchline(), kUp), 1.5f);

  // Sorting by "% Change" in continuous trading: largest first after the
  // first click is smallest first; each row keys by its own reference.
  session = 3;
  rangeFile = false;
  ListAll();
  ASSERT_TRUE(SortTouchlineByHeader(kPercentColumn));
  // The keys run from -2.00 through the unchanged rows at 0 to +1.50, so the faller leads and the
  // riser ends the list.
  EXPECT_EQ(Rows().front(), kDown);
  EXPECT_EQ(Rows().back(), kUp);

  // Another session without the range file: all equity rows compare equal.
  session = 1;
  for (int a : {kUp, kDown, kFlat})
    for (int b : {kUp, kDown, kFlat}) EXPECT_EQ(CompareTouchlineRows(a, b, kSortPercent), 0);
  // Auction kinds compare equal while no auction is there.
  EXPECT_EQ(CompareTouchlineRows(kUp, kDown, kSortAuctionFloor), 0);
  EXPECT_EQ(CompareTouchlineRows(kUp, kDown, 40), 0);
}

// The sort by key gives every kind's order in both directions exactly as a
// stable sort through the comparison: equal prices, equal ids, ids equal but
// for case, equal and opposite percent changes, rows outside the tables, and
// the auction view's kinds.
TEST_F(WatchOrder, TheSortByKeyKeepsTheComparisonsOrderForEveryKindAndFlag) {
  MakeScrips(8);
  // Chosen for the hard ties: a repeated id, the same id in lower case, an empty one, and one that
  // is the start of another.
  const char* ids[] = {"BETA", "beta", "ALPHA", "BETA", "Z", "", "ALPHA2", "MU"};
  // Against the close of 10000, 10150 and 9850 are +1.5 % and -1.5 %, which differ by sign alone.
  // The price 300 appears three times and one price is negative.
  const int32_t ltp[] = {300, 100, 300, -5, 10150, 9850, 300, 0};
  for (int i = 0; i < 8; ++i) {
    std::snprintf(S(i).ScripId, sizeof S(i).ScripId, "%s", ids[i]);
    T(i).LastTradedPrice = ltp[i];
    T(i).LastTradedQty = i % 3;
    T(i).High = 1 - i;
  }
  const std::vector<intptr_t> rows = {3, 77, 0, 5, 1, 7, 2, 4, -2, 6};  // 77 and -2: no scrip
  const char* auctionIds[] = {"X", "A", "x", "A", "B"};
  TouchlineSort().auction.available = [] { return true; };
  // The added 10 keeps the index from going negative for row -2: 8 % 5 = 3.
  TouchlineSort().auction.scripId = [&](intptr_t row) { return std::string(auctionIds[(row + 10) % 5]); };
  // The remainder leaves only a few different values, so many rows tie and the order among equals
  // is tested too.
  TouchlineSort().auction.value = [](int kind, intptr_t row) { return int32_t((row * kind) % 4 - 2); };
  for (int kind : {kSortScripId, kSortLtp, kSortHigh, kSortLtq, kSortPercent, kSortAuctionScripId, kSortAuctionFloor}) {
    for (uint32_t flag : {0u, 1u}) {
      // Set before the comparison sort and before the keys are made, so both sides work with the
      // same direction.
      TouchlineSort().flags[static_cast<size_t>(SortFlagSlot(kind))] = flag;
      std::vector<intptr_t> want = rows, got = rows;
      // Stable on both sides, so rows that compare equal keep their input order and the two
      // results can be compared exactly.
      std::stable_sort(want.begin(), want.end(),
                       [kind](intptr_t a, intptr_t b) { return CompareTouchlineRows(a, b, kind) < 0; });
      // Made once for the kind and the full set of rows, then used for each lookup in the sort;
      // the rows looked up are the ones it was given.
      const TouchlineSortKeys keys = MakeTouchlineSortKeys(kind, rows);
      std::stable_sort(got.begin(), got.end(),
                       [&](intptr_t a, intptr_t b) { return TouchlineRowKey(a, keys) < TouchlineRowKey(b, keys); });
      EXPECT_EQ(got, want) << "kind " << kind << " flag " << flag;
    }
  }
  // Through the list: the same order.
  ListView(list).DeleteAllItems();
  // Inserted in the same order as the vector, because ties in the list must start from the same
  // places.
  for (size_t i = 0; i < rows.size(); ++i) ListView(list).InsertCallbackItem(int(i), rows[i]);
  std::vector<intptr_t> want = rows;
  // Uses the flag the loop left behind, 1. The orders agree only if SortTouchlineList sorts by the
  // flag as it stands and doesn't turn it round as a header click does.
  std::stable_sort(want.begin(), want.end(),
                   [](intptr_t a, intptr_t b) { return CompareTouchlineRows(a, b, kSortScripId) < 0; });
  SortTouchlineList(kSortScripId);
  std::vector<intptr_t> listed;
  for (int r = 0; r < ListView(list).ItemCount(); ++r) listed.push_back(ListView(list).ItemData(r));
  EXPECT_EQ(listed, want);
}

TEST_F(WatchOrder, MoversQualifyByGroupCodeAndSign) {
  MakeScrips(8);
  enum { kRiser, kBigRiser, kFaller, kFlat, kReserved, kPcas, kCurrency, kGroupB };
  T(kRiser).LastTradedPrice = 10100;
  T(kBigRiser).LastTradedPrice = 10500;
  T(kFaller).LastTradedPrice = 9000;
  // Doubled in price, yet missing from the gainers of group A: its code alone keeps it out.
  S(kReserved).ScripCode = 600001;
  T(kReserved).LastTradedPrice = 20000;
  // Still carries group "A", but instrument type 3 moves it to the PCAS list and out of the A
  // list.
  S(kPcas).InstrumentType = 3;
  T(kPcas).LastTradedPrice = 15000;
  S(kCurrency).Segment = 'X';
  T(kCurrency).LastTradedPrice = 10200;
  // Blanks on both sides, so the group must be trimmed before it is compared with "B".
  std::memcpy(S(kGroupB).Group, " B ", 3);
  T(kGroupB).LastTradedPrice = 12000;
  struct Case {
    int kind;
    const char* group;
    std::vector<int> rows;
    const char* caption;
  } cases[] = {
      {kMoversGainers, "A", {kBigRiser, kCurrency, kRiser}, "Advance Touchline - Top Gainers : A Group - Count 3"},
      {kMoversLosers, "A", {kFaller}, "Advance Touchline - Top Losers : A Group - Count 1"},
      {kMoversGainers, "PCAS", {kPcas}, "Advance Touchline - Top Gainers : PCAS Group - Count 1"},
      {kMoversGainers, "CD", {kCurrency}, "Advance Touchline - Top Gainers : CD Group - Count 1"},
      {kMoversGainers, "B", {kGroupB}, "Advance Touchline - Top Gainers : B Group - Count 1"},
      {kMoversLosers, "B", {}, "Advance Touchline - Top Losers : B Group - Count 0"},
  };
  char caption[200];
  for (const Case& c : cases) {
    ChooseMoversKind(c.kind);
    ChooseMoversGroup(c.group);
    EXPECT_EQ(Rows(), c.rows) << c.group << " kind " << c.kind;
    platform::GetWindowText(owner, caption, sizeof caption);
    EXPECT_STREQ(caption, c.caption);
  }
  Watch().classic = true;
  ChooseMoversKind(kMoversGainers);
  // The group chosen in the last case stays in force when the kind changes. The classic caption
  // has no blank between the colon and the group.
  EXPECT_EQ(MarketMoversCaption(), "Classic Touchline - Top Gainers :B Group - Count 1");

  // The group combo's first item empties the list and builds nothing.
  ChooseMoversGroup("- Group -");
  EXPECT_TRUE(Rows().empty());
  // The timer must not bring back a ranking after the group has been taken away.
  OnMarketMoversTimer();
  EXPECT_TRUE(Rows().empty());
}

TEST_F(WatchOrder, TurnoverFollowsTheValueUnit) {
  struct Case {
    int32_t value;
    char unit;
    float lakhs;
  } cases[] = {{1234, 'C', 1234.0f}, {1234, 'c', 1234.0f}, {1234, 'L', 12.34f}, {1234, 'x', 0.0f}, {0, 'C', 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(MoverTurnoverLakhs(c.value, c.unit), c.lakhs) << c.unit;

  MakeScrips(3);
  const char units[] = {'C', 'L', 'x'};
  for (int i = 0; i < 3; ++i) {
    T(i).TradedValue = 1234;
    T(i).ValueUnit = units[i];
  }
  ChooseMoversKind(kMoversTurnover);
  // The same stored number ranks by its unit, 1234 lakhs before 12.34; the unknown unit comes to 0
  // and isn't listed at all.
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1}));
}

TEST_F(WatchOrder, TimerPassesPatchInPlaceAndCapTheList) {
  MakeScrips(1600);
  // From 10001 upwards, so even scrip 0 is just above its close: all 1600 qualify, and only the
  // cap limits the list. The last scrip has the highest price and must lead.
  for (int i = 0; i < 1600; ++i) T(i).LastTradedPrice = 10001 + i * 10;
  ChooseMoversKind(kMoversGainers);
  ASSERT_EQ(ListView(list).ItemCount(), kMarketMoversMaxRows);
  EXPECT_EQ(Rows().front(), 1599);

  // An unchanged ranking leaves the list as it is.
  const std::vector<int> before = Rows();
  OnMarketMoversTimer();
  EXPECT_EQ(Rows(), before);

  // The ranking shrinks to two: every surplus row goes.
  for (int i = 0; i < 1600; ++i) T(i).LastTradedPrice = 9000;
  // Against 10000 these two are +3 % and +2 %, while the rest have fallen 10 %, so a full list has
  // to shrink to two rows in this order.
  T(5).LastTradedPrice = 10300;
  T(7).LastTradedPrice = 10200;
  OnMarketMoversTimer();
  EXPECT_EQ(Rows(), (std::vector<int>{5, 7}));

  // The movers view off: the next tick builds nothing.
  Watch().moversView = false;
  // At +10 % this scrip would lead the ranking if the tick still built one, so the unchanged rows
  // prove that the pass was skipped.
  T(9).LastTradedPrice = 11000;
  OnMarketMoversTimer();
  EXPECT_EQ(Rows(), (std::vector<int>{5, 7}));
}

}  // namespace
