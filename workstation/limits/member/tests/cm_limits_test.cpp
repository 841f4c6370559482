/*
 * Checks the clearing member limits logic without a window. Byte pages are built in memory, read
 * into entries and stored in a table, and tables are then sorted, written as CSV or used to look
 * up the members named in upload lines. Two further tests cover the utilisation bands and the
 * alert texts, which need no table. Each test makes its own table or bands, so nothing carries
 * over between tests, but the steps inside a test build on one another. Amounts are in paise and
 * an entry's percentage is in hundredths, so 9150 reads as 91.50%.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/capital_info.h"
#include "workstation/limits/member/tests/capital_test_entries.h"
#include "workstation/limits/member/capital_alerts.h"
#include "workstation/limits/member/capital_amounts.h"
#include "workstation/limits/member/cm_limit_table.h"
#include "workstation/limits/member/cm_upload.h"

namespace {

// The count is passed apart from the entries so that a header can claim more or fewer than the
// page carries. An empty list skips the second copy, because data() of an empty vector may be
// null.
std::vector<uint8_t> Page(const std::vector<protocol::CapitalInfoEntry>& entries, int16_t count, int16_t kind = 1) {
  std::vector<uint8_t> page(sizeof(protocol::CapitalInfoNoticeHeader) + entries.size() * sizeof(protocol::CapitalInfoEntry));
  protocol::CapitalInfoNoticeHeader h{};
  h.code = protocol::kCapitalInfoCode;
  h.entryCount = count;
  h.pageKind = kind;
  std::memcpy(page.data(), &h, sizeof h);
  if (!entries.empty()) std::memcpy(page.data() + sizeof h, entries.data(), entries.size() * sizeof entries[0]);
  return page;
}

TEST(CapitalInfoPage, StoresTradingMembersOfOtherSegmentsAndCountsEveryEntry) {
  CmLimitTable table;
  AllocCmLimitTable(table);
  // Equity, the clearing member's own (0 and the gateway's '0'), then two trading members ('1' and 1).
  const auto page = Page({Entry(1001, '1', 1, 5, 1), Entry(1001, '2', 0, 9, 1), Entry(1001, '4', '0', 9, 1),
                          Entry(1002, '2', '1', 700, 70, 1000), Entry(1003, '4', 1, 800, 80, 1000)},
                         5);
  const auto entries = CapitalInfoEntries(page.data(), page.size());
  StoreCapitalInfoPage(table, entries);
  // All five entries are counted as received, although only two become rows; the equity entry and
  // the clearing member's own two are counted and dropped.
  EXPECT_EQ(table.received, 5);
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(table.rows[0].memberCode, 1002);
  // The entry's 1000 hundredths become 10.0 in the row.
  EXPECT_FLOAT_EQ(table.rows[0].limitUsedPercent, 10.0f);
  EXPECT_EQ(table.rows[1].memberCode, 1003);
}

TEST(CapitalInfoPage, HostCountsAreBoundedByTheReceivedLengthAndTheFourteenOfAPage) {
  const std::vector<protocol::CapitalInfoEntry> three(3, Entry(2000, '2', 1, 1, 0));
  const struct {
    int16_t count;
    // A length of 0 passes the whole page. The fourth case is cut after a 16-byte header, one
    // 144-byte entry and 100 bytes of the next, so one entry is read; in the last, 10 bytes do not
    // even hold the header.
    size_t length;
    size_t read;
  } cases[] = {{3, 0, 3}, {200, 0, 3}, {-4, 0, 0}, {3, 16 + 144 + 100, 1}, {3, 10, 0}};
  for (const auto& c : cases) {
    const auto page = Page(three, c.count);
    EXPECT_EQ(CapitalInfoEntries(page.data(), c.length ? c.length : page.size()).size(), c.read) << c.count;
  }
  const std::vector<protocol::CapitalInfoEntry> twenty(20, Entry(2000, '2', 1, 1, 0));
  const auto big = Page(twenty, 20);
  // Here both the count and the length allow twenty, so only the page's own limit can bring the
  // result down to fourteen.
  EXPECT_EQ(CapitalInfoEntries(big.data(), big.size()).size(), 14u);
}

TEST(CapitalInfoPage, AStoreThatCannotGrowSaysSoOnceAndWritesNothingPastItsEnd) {
  CmLimitTable table;
  // The ceiling is set before the allocation and has to survive it, otherwise the 250 entries
  // below would not run into it.
  table.capacityCeiling = 200;
  AllocCmLimitTable(table);
  std::vector<protocol::CapitalInfoEntry> entries;
  for (int i = 0; i < 250; ++i) entries.push_back(Entry(3000 + i, '2', 1, 1, 0));
  const CapitalPageResult first = StoreCapitalInfoPage(table, entries);
  EXPECT_TRUE(first.growthFailedNow);
  EXPECT_EQ(table.count, 200);
  EXPECT_EQ(table.rows.size(), 200u);
  EXPECT_EQ(table.received, 250);
  // The table is still full, but the failure was already reported by the first call. A caller can
  // therefore warn the user on this flag without repeating the warning for every later page.
  EXPECT_FALSE(StoreCapitalInfoPage(table, {Entry(9, '2', 1, 1, 0)}).growthFailedNow);
}

TEST(CompareCmLimitRows, KeysTiesAndDirection) {
  // The values are member code, limit, limit used, available limit, percentage and kind, so a and
  // b tie on the limit and a and c tie on the limit used.
  const CmLimitRecord a{1001, 500, 100, 400, 20, 1}, b{1002, 500, 300, 200, 60, 1}, c{1003, 900, 100, 800, 11, 1};
  const struct {
    int column;
    bool descending;
    std::vector<int32_t> order;
  } cases[] = {{0, false, {1001, 1002, 1003}}, {1, false, {1001, 1002, 1003}}, {1, true, {1003, 1002, 1001}},
               {2, false, {1001, 1003, 1002}}, {4, false, {1001, 1003, 1002}}, {3, false, {1002, 1001, 1003}},
               {4, true, {1002, 1003, 1001}}};
  for (const auto& k : cases) {
    CmLimitTable t;
    // The rows start in reverse code order, so a tie that was merely left as it stood would show
    // 1002 before 1001 and fail the ascending case.
    t.rows = {c, b, a};
    t.count = 3;
    SortCmLimitRows(t, k.column, k.descending);
    std::vector<int32_t> got;
    for (int i = 0; i < 3; ++i) got.push_back(t.rows[size_t(i)].memberCode);
    EXPECT_EQ(got, k.order) << k.column << k.descending;
  }
  // A row compared with itself under column 7 gives -1, not 0, so callers can't read the result as
  // a test for equality.
  EXPECT_EQ(CompareCmLimitRows(a, a, 7, false), -1);
}

TEST(CmLimitsSave, HeaderAndRupeesWithTheSignKept) {
  CmLimitTable t;
  // Minus 5 paise has a whole rupee part of zero, which carries no sign of its own; the minus has
  // to be written separately to give -0.05.
  t.rows = {CmLimitRecord{1002, 12345, -5, 1'000'000'000'000, 12.5f, 1}};
  t.count = 1;
  EXPECT_EQ(CmLimitsCsvText(t),
            "Member Code,Trading Limit,Limit Used,Available Limit,Limit Used(%)\n"
            "1002,              123.45,               -0.05,      10000000000.00,12.50\n");
  // Called directly, the text has no padding; the CSV pads its amounts on the left.
  EXPECT_EQ(RupeesText(-12345), "-123.45");
  // One lakh rupees is 10,000,000 paise, so 150,000,000 paise shows as 15.00.
  EXPECT_EQ(LakhsText(150'000'000), "   15.00");
}

TEST(ParseCmUploadLine, CodesLimitsAndErrors) {
  CmLimitTable t;
  // Only the codes matter here, since a line is accepted only for a member who already has a row.
  t.rows = {CmLimitRecord{1002}, CmLimitRecord{1003}};
  t.count = 2;
  const struct {
    const char* line;
    // In these cases 4 goes with text that does not have the form of a code and limit, and 11 with
    // readable numbers that can't be applied: an unknown member or a negative value.
    int error;
    int32_t code;
    int64_t limit;
  } cases[] = {
      {"1002,1250000\n", 0, 1002, 1250000},
      {"1003,7\r\n", 0, 1003, 7},
      {"1003,99", 0, 1003, 99},              // a last line without its line end keeps its digits
      {"1002", 0, 1002, 0},                  // a code alone: limit 0
      {"1002,5,extra,fields", 0, 1002, 5},
      {"100200,5", 4, 0, 0},                 // six-digit member code
      {"1009,5", 11, 0, 0},                  // no row for the member
      {"1009", 11, 0, 0},
      {"-1002,5", 11, 0, 0},
      {"1002,-5", 11, 0, 0},
      {"1002,123456789012345", 4, 0, 0},     // fifteen characters
      {"1002,12a4", 4, 0, 0},
      {",5", 4, 0, 0},
  };
  for (const auto& c : cases) {
    const CmUploadLine p = ParseCmUploadLine(c.line, t);
    EXPECT_EQ(p.error, c.error) << c.line;
    // Code and limit are compared only for accepted lines; what the record holds after an error is
    // left open.
    if (c.error == 0) {
      EXPECT_EQ(p.record.memberCode, c.code) << c.line;
      EXPECT_EQ(p.record.limit, c.limit) << c.line;
    }
  }
}

TEST(CapitalBands, EachBandOpensOnceAndDoNotShowSuppressesOnlyItsBand) {
  CapitalBands bands;
  const struct {
    int32_t u;
    // The result is the band opened, 0 below 70%, or -1 when the band that applies is already
    // open. The cases share one state, so their order counts: 8500 still opens band 2 after band
    // 3, and 8999 then falls into the open band 2.
    int opened;
  } first[] = {{6999, 0}, {7000, 1}, {9000, 3}, {8500, 2}, {8999, -1}};
  for (const auto& c : first) EXPECT_EQ(OpenCapitalBand(bands, c.u), c.opened) << c.u;
  CloseCapitalBand(bands, false);  // every open band may open again
  EXPECT_EQ(OpenCapitalBand(bands, 8500), 2);
  CloseCapitalBand(bands, true);   // the 80 % band is suppressed for good
  // A suppressed band gives -1 and does not fall back to the one below, although 8100 is also past
  // 70%.
  EXPECT_EQ(OpenCapitalBand(bands, 8100), -1);
  EXPECT_EQ(OpenCapitalBand(bands, 7100), 1);
  CloseCapitalBand(bands, false);
  EXPECT_EQ(OpenCapitalBand(bands, 9500), 3);
}

TEST(CollateralAlertBoxes, ByStateKindSegmentAndLogOn) {
  // Each entry is for member 1002 at 91.50%; only the risk mode, member kind, segment and
  // direction vary.
  auto entry = [](int16_t risk, uint8_t kind, char seg, int16_t direction = 0) {
    protocol::CapitalInfoEntry e = Entry(1002, seg, kind, 0, 0, 9150);
    e.riskMode = risk;
    e.direction = direction;
    return e;
  };
  const struct {
    protocol::CapitalInfoEntry e;
    bool cm, admin;
    std::vector<std::string> texts;
    // Null means that no caution text is returned, as in the cases with risk mode 1 or 2. With
    // mode 0, the texts depend on kind and log-on, and a kind that is neither 0 nor 1 hands back
    // the earlier text passed in, "kept".
    const char* caution;
  } cases[] = {
      {entry(2, 1, '2'), true, false,
       {"Capital utilisation for TM 1002 decreased - TM moved to normal risk management mode in Equity Derivative Segment"},
       nullptr},
      {entry(2, 0, '4'), true, true,
       {"Capital utilisation decreased: You have been moved back to Normal risk management mode in Currency Derivative "
        "segment",
        "Your CM has been moved back to Normal risk management mode in Currenct segment"},
       nullptr},
      {entry(2, 0, '9'), true, true, {"", ""}, nullptr},
      {entry(1, 1, '2'), true, false,
       {"Capital utilisation for TM 1002 increased to 91.50% - Now in RRM for Equity Derivative Segment"}, nullptr},
      {entry(1, 0, '1'), false, true, {"CM's FnO Capital Violated;Now in RRM"}, nullptr},
      {entry(1, 1, '2'), false, true, {}, nullptr},
      {entry(0, 1, '2'), true, false, {}, "TM's Capital utilization increased to 91.50% in Equity Derivative Segment: 1002 "},
      {entry(0, 0, '4', 1), true, false, {}, "CM's Capital utilization reduced to 91.50% in Currency Derivative Segment"},
      {entry(0, 0, '1'), false, true, {}, "Capital utilization increased to 91.50% in Equity Segment"},
      {entry(0, 5, '2'), true, false, {}, "kept"},
  };
  for (const auto& c : cases) {
    const CollateralAlerts a = CollateralAlertBoxes(c.e, c.cm, c.admin, "kept");
    // Boxes are compared in order and number, so the two empty texts expected for segment '9'
    // still mean two boxes.
    std::vector<std::string> texts;
    for (const AlertBox& b : a.boxes) texts.push_back(b.text);
    EXPECT_EQ(texts, c.texts) << int16_t(c.e.riskMode) << int(c.e.memberKind) << c.e.segment;
    EXPECT_EQ(a.cautionText.has_value(), c.caution != nullptr);
    // EXPECT does not stop the test, so this check keeps a missing text from being dereferenced
    // after the failure above.
    if (c.caution && a.cautionText) {
      EXPECT_EQ(*a.cautionText, c.caution);
    }
  }
  protocol::CapitalInfoEntry e = entry(1, 1, '2');
  std::strcpy(e.alertText, "Cap utilize");
  EXPECT_EQ(CapitalAlertText(e), "Cap utilize.Now in RRM");
  EXPECT_EQ(CapitalAlertCaption('2'), "Derivatives Collateral Alert");
}

}  // namespace
