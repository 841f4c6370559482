// The corporate action rows of the scrip help: from the purpose text of a
// binary master, and from the corporate action file's actions with the
// popup's lines built from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/corporate_actions.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/touchline_columns.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/marketinfo/scriphelp/corporate_action_text.h"

namespace corporate_action_rows_test {

// Checks how one scrip's dates and purpose texts become corporate action rows, and how many popup
// lines follow from them. The fixture rebuilds the shared master, tables and watch state before
// each test and gives every date field its own day, so a value taken from the wrong field shows
// up. The tests change the record through S(), run the parser or the table fill, and read the
// result through Row(), which looks into one table shared by all cases. Rows left by an earlier
// case are therefore part of what is tested.
template <size_t N>
void Set(char (&field)[N], const char* text) {
  // Clearing the whole field keeps the tail of a longer earlier text from surviving; snprintf then
  // cuts at N - 1 characters and ends the text with a zero.
  std::memset(field, 0, N);
  std::snprintf(field, N, "%s", text);
}

class CorporateActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    InitCorpActionPurposes();
    // The record must exist before S() is used, because S() refers to element 0 of this vector.
    ScripMaster().scripMaster.resize(1);
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), 1), 1);
    ASSERT_EQ(CreateScripDetailMap(MarketDataTables(), 1), 1);
    // The date is given as day, month, year: 15 March 2026. The ex-dates of the file actions are
    // compared with this day, so the expected lines depend on it.
    RowActions().tradingDate = [] { return std::array<int, 3>{15, 3, 2026}; };
    ScripMasterRecord& r = S();
    r.Segment = 'E';
    Set(r.ExDividendDate, "2026-03-20");
    Set(r.ExRightsDate, "2026-04-01");
    Set(r.ExBonusDate, "2026-04-02");
    Set(r.BookClosureStart, "2026-03-22");
    Set(r.BookClosureEnd, "2026-03-25");
    Set(r.RecordDate, "2026-03-21");
    Set(r.NoDeliveryStart, "2026-03-18");
    Set(r.NoDeliveryEnd, "2026-03-26");
  }
  // RowActions() outlives the fixture, so the fixed date is taken out again and cannot reach tests
  // that run later in the same process.
  void TearDown() override { RowActions().tradingDate = nullptr; }
  static ScripMasterRecord& S() { return ScripMaster().scripMaster[0]; }
  static const CorporateActionRow& Row(size_t i) { return CorporateActionRows()[i]; }
};

TEST_F(CorporateActions, PurposeTextSegmentsAreReadInTheStageOrder) {
  struct Case {
    const char* text;
    int rows;
    const char* purposes[2];
    const char* exDates[2];
  };
  // In the first text "RD:AGM" gives the purpose AGM and "XB:1:1" a second row without a purpose.
  // Both rows show the dividend ex-date, 20-03-2026, and not the bonus date 2026-04-02.
  const Case cases[] = {
      {"RD:AGM-XB:1:1", 2, {"AGM", ""}, {"20-03-2026", "20-03-2026"}},
      {"BC:FINAL DIV-XD:INTERIM", 1, {"FINAL", nullptr}, {"20-03-2026", nullptr}},
      {"AGM", 1, {"", nullptr}, {"20-03-2026", nullptr}},
      // Same letter, other code: the XD stage takes the XR segment, without a purpose.
      {"BC:DIV-XR:1:2-XB:1:1", 3, {"DIV", ""}, {"20-03-2026", "20-03-2026"}},
      {"   ", 0, {nullptr, nullptr}, {nullptr, nullptr}},
      {"", 0, {nullptr, nullptr}, {nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Set(S().Purpose, c.text);
    ASSERT_EQ(ParseCorporateActionText(0), c.rows);
    // The cases hold expectations for two rows; a third row is covered by the returned count
    // alone.
    for (int i = 0; i < c.rows && i < 2; ++i) {
      EXPECT_STREQ(Row(size_t(i)).purpose, c.purposes[i]);
      EXPECT_STREQ(Row(size_t(i)).exDate, c.exDates[i]);
      // Every row carries the common dates, day first.
      EXPECT_STREQ(Row(size_t(i)).bookClosureStart, "22-03-2026");
      EXPECT_STREQ(Row(size_t(i)).recordDate, "21-03-2026");
      EXPECT_STREQ(Row(size_t(i)).noDeliveryEnd, "26-03-2026");
    }
    // The row after the last one filled must be blank, so nothing remains of a longer earlier
    // case. With 3 rows this looks at Row(3); the index stops at 6.
    EXPECT_STREQ(Row(size_t(c.rows < 7 ? c.rows : 6)).purpose, "");
  }
  // The master holds one scrip, so -1 and 1 lie just outside it on either side and give no rows.
  EXPECT_EQ(ParseCorporateActionText(-1), 0);
  EXPECT_EQ(ParseCorporateActionText(1), 0);
}

TEST_F(CorporateActions, ADatePartReversalEmptiesABlankText) {
  EXPECT_EQ(ReverseDateParts("2026-03-05"), "05-03-2026");
  EXPECT_EQ(ReverseDateParts(""), "");
  // A leading space makes the whole text count as blank, even though a full date follows it.
  EXPECT_EQ(ReverseDateParts("  2026-03-05"), "");
}

TEST_F(CorporateActions, TheFileActionsFillTwoRowsAndUpToFourLines) {
  ScripMasterRecord& r = S();
  // As the corporate action file's loader stores the two actions.
  Set(r.Purpose, "FINAL DIVIDEND   ");
  Set(r.RecordPurpose, "BONUS 1:1");
  Set(r.RecordDateText, "2026-03-15");  // the record-date action's ex-date: the trading date
  struct Case {
    int16_t kind;
    const char* bcExDate;
    int lines;
    const char* labels[4];
  };
  // Kind 3 carries both actions, 2 the book closure, 1 the record date and 4 neither. An ex-date
  // line needs a date not before the trading date: 2026-03-14 loses its line and leaves three,
  // while 2026-03-15, the trading date itself, keeps its line.
  const Case cases[] = {
      {3, "2026-03-20", 4, {"Book Closure", "Record Date", "BC Ex-Date", "RD Ex-Date"}},
      {3, "2026-03-14", 3, {"Book Closure", "Record Date", "RD Ex-Date", nullptr}},
      {2, "2026-03-20", 2, {"Book Closure", "BC Ex-Date", nullptr, nullptr}},
      {1, "2026-03-20", 2, {"Record Date", "RD Ex-Date", nullptr, nullptr}},
      {4, "2026-03-20", 0, {nullptr, nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.bcExDate);
    r.CorpActionMarks = c.kind;
    Set(r.ExDividendDate, c.bcExDate);
    FillCorporateActionTable(0);
    if (c.kind == 3) {
      // The trailing blanks of the stored purpose are cut. Each of the two rows shows "-" in the
      // date column that belongs to the other action.
      EXPECT_STREQ(Row(0).purpose, "FINAL DIVIDEND");
      EXPECT_STREQ(Row(0).recordDate, "-");
      EXPECT_STREQ(Row(1).purpose, "BONUS 1:1");
      EXPECT_STREQ(Row(1).bookClosureStart, "-");
      EXPECT_STREQ(Row(1).recordDate, "21-03-2026");
    }
    if (c.kind == 4) {
      // Row 0 held FINAL DIVIDEND in the first case, so an empty purpose here also shows that the
      // fill does not leave old rows standing.
      EXPECT_STREQ(Row(0).purpose, "");
    }
    CorporateActionTable lines{};
    ASSERT_EQ(BuildCorporateActionLines(0, lines), c.lines);
    // The loop stops at the expected count, so the null labels that pad a case are not compared.
    for (int i = 0; i < c.lines; ++i) EXPECT_STREQ(lines[size_t(i)].name, c.labels[i]);
  }
}

}  // namespace corporate_action_rows_test
