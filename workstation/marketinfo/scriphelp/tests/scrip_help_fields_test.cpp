// What the scrip help shows of a scrip, and the search of its four lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/scriphelp/scrip_help_fields.h"
#include "workstation/marketinfo/scriphelp/scrip_help_search.h"

namespace scrip_help_fields_test {

// Checks the texts shown for a scrip and the typed search in the four lists. The field tests build
// a small master with a touchline and read the finished ScripHelpFields. The search tests feed
// characters one at a time into a HelpTypeAhead, which keeps a prefix for each list between calls
// until that list's timer clears it. Both need the code map built once the master is complete, and
// the search tests need the ISIN index as well.
template <size_t N>
void Set(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::snprintf(field, N, "%s", text);
}

ScripMasterRecord Scrip(int32_t code, const char* id, char segment, const char* isin = "") {
  ScripMasterRecord r{};
  r.ScripCode = code;
  Set(r.ScripId, id);
  Set(r.ScripName, id);
  Set(r.Isin, isin);
  r.Segment = segment;
  r.MarketLot = 1;
  return r;
}

// Rebuilds the map in ascending code order, each entry carrying the scrip's index in the master.
// Run it after the last scrip is added, since later ones would be missing from it.
void IndexByCode(ScripMasterState& m) {
  m.scripCodeMap.clear();
  for (size_t i = 0; i < m.scripMaster.size(); ++i)
    m.scripCodeMap.push_back({m.scripMaster[i].ScripCode, static_cast<int32_t>(i)});
  std::sort(m.scripCodeMap.begin(), m.scripCodeMap.end(),
            [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });
}

TEST(ScripHelpFields, TextsOfValuesMarginsTicksAndTheFiftyTwoWeekRange) {
  // Ticks are in hundredths, or in ten-thousandths when the flag is set: 25 gives 0.0025. Four
  // spaces lead the number, and 0 gives a single space instead of an empty text.
  EXPECT_EQ(TickSizeText(5, false), "    0.05");
  EXPECT_EQ(TickSizeText(0, false), " ");
  EXPECT_EQ(TickSizeText(25, true), "    0.0025");
  EXPECT_EQ(TickSizeText(2500, true), "    0.2500");
  // 2550 stands for 25.50. The type letter picks a percent sign or "Rs" in either case, a space
  // adds neither, and a margin of 0 is empty whatever the type.
  EXPECT_EQ(SpecialMarginText(2550, '%'), "25.50%");
  EXPECT_EQ(SpecialMarginText(2550, 'R'), "Rs 25.50");
  EXPECT_EQ(SpecialMarginText(2550, 'r'), "Rs 25.50");
  EXPECT_EQ(SpecialMarginText(2550, ' '), "25.50");
  EXPECT_EQ(SpecialMarginText(0, '%'), "");
  // The date is eight digits, day first, without separators or a guaranteed text end in the type;
  // the separators are put in for display. A rate of 0 hides the date too.
  const char date[10] = {'0', '5', '0', '3', '2', '0', '2', '6', 0, 0};
  EXPECT_EQ(Week52Text(123456, date), "1234.56    Dt: 05-03-2026");
  EXPECT_EQ(Week52Text(0, date), "");
}

TEST(ScripHelpFields, AnEquityAndAContractShowEachOthersLotsAndTicks) {
  ScripMasterState m;
  m.scripMaster.push_back(Scrip(500325, "RELIANCE", 'E'));
  m.scripMaster.push_back(Scrip(800001, "RELFUT", 'F'));
  m.scripMaster.push_back(Scrip(800002, "ORPHANFUT", 'F'));
  m.scripMaster.push_back(Scrip(500400, "LONELY", 'E'));
  // The references are taken after all four scrips are in, because a further push_back could move
  // the records and leave them dangling.
  ScripMasterRecord& equity = m.scripMaster[0];
  equity.FaceValue = 1000;
  equity.TickSize = 5;
  equity.MarketLot = 10;
  equity.Status = '1';
  equity.SettlementForm = 'D';
  Set(equity.Group, "A");
  ScripMasterRecord& future = m.scripMaster[1];
  // A contract finds its equity through this code. 999999 below names no scrip in the master,
  // which leaves ORPHANFUT without equity values.
  future.UnderlyingScripCode = 500325;
  future.TickSize = 10;
  future.MarketLot = 250;
  m.scripMaster[2].UnderlyingScripCode = 999999;
  m.scripMaster[3].FaceValue = 0;
  IndexByCode(m);
  // This row gives the way back, from equity 500325 to its first future 800001. LONELY has no such
  // row and so no derivative lot or tick.
  ScripSearchRecord row{};
  row.ReferenceScripCode = 500325;
  row.FirstFutureCode = 800001;
  m.dervScripSearch.push_back(row);
  // The touchline runs parallel to the master, so element 1 belongs to RELFUT.
  std::vector<TouchlineRecord> touchline(4);
  touchline[1].OpenInterest = 4200;
  touchline[0].Week52High = 123456;

  const ScripHelpFields e = BuildScripHelpFields(m, touchline, 0, false);
  EXPECT_TRUE(e.equity);
  EXPECT_EQ(e.faceValueOrOi, "10.00");
  EXPECT_EQ(e.status, "Suspended");
  EXPECT_EQ(e.settlement, "DMAT");
  EXPECT_EQ(e.group, "A");
  EXPECT_EQ(e.lotEquity, "10");
  EXPECT_EQ(e.tickEquity, "    0.05");
  EXPECT_EQ(e.lotDerivative, "250");
  EXPECT_EQ(e.tickDerivative, "    0.10");
  // The touchline already holds 123456 here; the false flag alone keeps it hidden.
  EXPECT_EQ(e.week52High, "");  // before the 52-week data is loaded

  const ScripHelpFields f = BuildScripHelpFields(m, touchline, 1, true);
  EXPECT_FALSE(f.equity);
  // A contract shows its open interest in the place where an equity shows its face value.
  EXPECT_EQ(f.faceValueOrOi, "4200");
  EXPECT_EQ(f.lotEquity, "10");
  EXPECT_EQ(f.tickEquity, "    0.05");

  const ScripHelpFields orphan = BuildScripHelpFields(m, touchline, 2, true);
  EXPECT_EQ(orphan.lotEquity, "");
  // A missing tick reads as one space while a missing lot is empty, so the two are not
  // interchangeable in comparisons.
  EXPECT_EQ(orphan.tickEquity, " ");
  const ScripHelpFields lonely = BuildScripHelpFields(m, touchline, 3, true);
  EXPECT_EQ(lonely.faceValueOrOi, "");
  EXPECT_EQ(lonely.lotDerivative, "");
  EXPECT_EQ(lonely.tickDerivative, " ");
  EXPECT_EQ(BuildScripHelpFields(m, touchline, 4, true).group, "");  // outside the master: nothing
}

class HelpSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    m.scripMaster.push_back(Scrip(532540, "ABB", 'E', "INE117A01022"));
    m.scripMaster.push_back(Scrip(500325, "ACC", 'E', ""));
    m.scripMaster.push_back(Scrip(325001, "ACE", 'E', "INE002A01018"));
    m.scripMaster.push_back(Scrip(500400, "BHEL", 'E', "INE257A01026"));
    // Both indexes are made after the scrips are in, as they hold positions in the finished
    // master. ACC has a blank ISIN to leave a gap in the ISIN index.
    IndexByCode(m);
    isin = BuildIsinIndex(m);
  }
  // Returns the step of the last character alone. The prefix stays in `state`, so a second call
  // goes on from the first unless the timer runs between them.
  HelpTypeAheadStep Type(HelpList list, const char* text, bool fiveLakh = false) {
    HelpTypeAheadStep step;
    for (const char* c = text; *c; ++c) step = ScripHelpTypeAheadChar(state, list, *c, fiveLakh, m, isin);
    return step;
  }
  ScripMasterState m;
  std::vector<int32_t> isin;
  HelpTypeAhead state;
};

TEST_F(HelpSearch, TheIsinIndexLeavesOutBlankIsinsAndIsSearchedByHalves) {
  // The index holds master indexes, so scrip 2 stands at position 1 and scrip 1 has no position.
  ASSERT_EQ(isin, (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(FindIsinPosition(isin, 0), 0);
  EXPECT_EQ(FindIsinPosition(isin, 2), 1);
  EXPECT_EQ(FindIsinPosition(isin, 3), 2);
  EXPECT_EQ(FindIsinPosition(isin, 1), -1);
  EXPECT_EQ(FindIsinPosition(isin, -1), -1);
  EXPECT_EQ(FindIsinPosition({}, 0), -1);
}

TEST_F(HelpSearch, EachListFindsItsPrefix) {
  // `scrip` is the master index. `position` equals it in the id, name and code lists, but in the
  // ISIN list it is the place in the ISIN index: scrip 2 is at position 1.
  struct Case {
    HelpList list;
    const char* typed;
    bool fiveLakh;
    int32_t scrip;
    int32_t position;
  };
  // With fiveLakh set, a typed 325 is looked up as 500000 + 325 = 500325. Lower case letters match
  // upper case ids.
  const Case cases[] = {
      {HelpList::kScripCode, "325", true, 1, 1},    // 500325
      {HelpList::kScripCode, "500325", true, 1, 1},  // not below 100000: as typed
      {HelpList::kScripCode, "325", false, 2, 2},   // 325001
      {HelpList::kScripId, "ac", false, 1, 1},
      {HelpList::kScripId, "ace", false, 2, 2},
      {HelpList::kScripName, "bh", false, 3, 3},
      {HelpList::kIsin, "ine002", false, 2, 1},
      {HelpList::kScripId, "zz", false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The state lasts through all cases, so the prefix is cleared first; otherwise "ac" followed
    // by "ace" would search for "acace".
    ScripHelpTypeAheadTimer(state, c.list);
    const HelpTypeAheadStep step = Type(c.list, c.typed, c.fiveLakh);
    EXPECT_EQ(step.scrip, c.scrip);
    EXPECT_EQ(step.position, c.position);
  }
}

TEST_F(HelpSearch, AFailedSearchStaysFailedUntilTheTimerAndAnEighthDigitIsDropped) {
  // The timer is asked for even when nothing matched, since it is what ends the failed search.
  EXPECT_TRUE(ScripHelpTypeAheadChar(state, HelpList::kScripId, 'Z', false, m, isin).startTimer);
  // The failed search left its start past the end: the prefix finds nothing more until the timer.
  EXPECT_EQ(ScripHelpTypeAheadChar(state, HelpList::kScripId, 'A', false, m, isin).scrip, -1);
  ScripHelpTypeAheadTimer(state, HelpList::kScripId);
  EXPECT_EQ(Type(HelpList::kScripId, "A").scrip, 0);

  Type(HelpList::kScripCode, "5003250");
  EXPECT_EQ(state.prefix[1], "5003250");
  // The code list keeps seven characters. The eighth changes neither the prefix nor the timer, so
  // it does not prolong the typing period.
  const HelpTypeAheadStep eighth = ScripHelpTypeAheadChar(state, HelpList::kScripCode, '9', false, m, isin);
  EXPECT_FALSE(eighth.startTimer);
  EXPECT_EQ(state.prefix[1], "5003250");
  EXPECT_EQ(HelpListRuleOf(HelpList::kIsin).periodMs, 4000u);
}

}  // namespace scrip_help_fields_test
