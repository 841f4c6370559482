// The shared rules: lending-scheme names, the old-layout date, client
// categories, rounding, reduced order numbers, record sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/trade_records.h"

namespace dorvik {
namespace {

TEST(LendingRule, NamesDecideByExtensionThenFirstLetter) {
  // The last extension is looked at first: "X.SORD" is lending and "Sx.ORD" is not, in spite of
  // its first letter. Case matters, as "Sx.ord" is not settled by its extension and falls back to
  // the leading S. In "a.b.SSAV" the part after the last dot counts.
  const struct {
    const char* name;
    bool lending;
    bool auction;
  } cases[] = {
      {"STR220509.B01", true, false}, {"Tr220509.B01", false, false}, {"X.SORD", true, false},
      {"Sx.ORD", false, false},       {"x.Sord", false, false},       {"Sx.ord", true, false},
      {"SBo220509.BIN", true, false}, {"Br220509.SBIN", true, false}, {"sTR220509.B01", false, false},
      {"a.b.SSAV", true, false},      {"SNODOT", true, false},        {"nodot", false, false},
      {"MONY0101.SXY", true, true},   {"DELY0101.XYZ", false, false}, {"To161226.B01", false, false},
  };
  for (const auto& c : cases) {
    const LendingFlags flags = LendingSchemeFlags(c.name);
    EXPECT_EQ(flags.lendingFile, c.lending) << c.name;
    EXPECT_EQ(flags.lendingAuctionFile, c.auction) << c.name;
  }
}

// The header keeps century and year apart, so 2009 is passed as 20 and 9. Other fields stay zero.
protocol::ExportFileHeader Dated(int day, int month, int century, int year) {
  protocol::ExportFileHeader h{};
  h.day = static_cast<uint16_t>(day);
  h.month = static_cast<uint16_t>(month);
  h.century = static_cast<uint16_t>(century);
  h.year = static_cast<uint16_t>(year);
  return h;
}

TEST(CutoverDate, BeforeTwentySecondMayTwoThousandNineIsOld) {
  EXPECT_TRUE(IsOldLayoutDate(Dated(21, 5, 20, 9)));
  EXPECT_FALSE(IsOldLayoutDate(Dated(22, 5, 20, 9)));
  // Day and month are both lower than the cutover's, so this fails if the year is not compared
  // first. The next two cases do the same with a higher day or month in an earlier year or month.
  EXPECT_FALSE(IsOldLayoutDate(Dated(1, 1, 20, 10)));
  EXPECT_TRUE(IsOldLayoutDate(Dated(31, 12, 20, 8)));
  EXPECT_TRUE(IsOldLayoutDate(Dated(30, 4, 20, 9)));
  EXPECT_FALSE(IsOldLayoutDate(Dated(16, 12, 20, 26)));
}

TEST(ClientCategories, FirstMatchingRowElseClient) {
  EXPECT_EQ(FindClientCategory(51), 0);
  EXPECT_EQ(FindClientCategory(30), 1);
  // 99 has no row of its own and falls back to row 1, the one that 30 finds.
  EXPECT_EQ(FindClientCategory(99), 1);
  EXPECT_EQ(FindClientCategory(20), 7);
  EXPECT_EQ(FindClientCategory(29), 13);
  EXPECT_STREQ(ClientCategories()[11].name, "QFI");
}

TEST(RoundAmount, FirstTwoDecimalsDecideHalvesAwayFromZero) {
  const struct {
    // 1e300 does not fit 64 bits, and converting it directly would be undefined in C++, so the
    // result stops at INT64_MAX.
    double amount;
    int64_t rounded;
  } cases[] = {{12.49, 12}, {12.5, 13}, {-12.5, -13}, {-12.49, -12}, {2.499, 2}, {0.0, 0}, {1e300, INT64_MAX}};
  for (const auto& c : cases) EXPECT_EQ(RoundAmount(c.amount), c.rounded) << c.amount;
}

TEST(Records, SizeByTypeAndLendingFlag) {
  EXPECT_EQ(TradeRecordSize('N', false), 132);
  EXPECT_EQ(TradeRecordSize('N', true), 144);
  EXPECT_EQ(TradeRecordSize('V', false), 144);
  EXPECT_EQ(TradeRecordSize('B', false), 142);
  // An unknown type gives 0, which a caller must check before dividing by the size.
  EXPECT_EQ(TradeRecordSize('X', false), 0);
  EXPECT_EQ(BrokerQueryRecordSize('N', true), 160);
  EXPECT_EQ(BrokerQueryRecordSize('N', false), 132);
  // The lending flag changes the size for 'N' but leaves 'B' at 142.
  EXPECT_EQ(BrokerQueryRecordSize('B', true), 142);
}

TEST(Records, ReducedOrderNumbers) {
  Trade t;
  t.orderNumber = 4321000000123456789LL;
  t.orderType = 'O';
  // The last nine digits move up three places to make room for the 7: 123456789 becomes
  // 123456789007.
  EXPECT_EQ(ReducedOrderNumber(t, 4321, 7, 144), 123456789LL * 1000 + 7);
  t.orderType = 'L';  // at least member x 10^14: the same last nine digits
  t.orderNumber = 4321LL * 100000000000000LL + 987654321;
  EXPECT_EQ(ReducedOrderNumber(t, 4321, 7, 144), 987654321LL * 1000 + 7);
  t.orderNumber = 5;  // below: the remainder of a negative difference
  // 5 - 432100000000000000 leaves the remainder -999999995, as C++ keeps the sign, and the result
  // is -999999994993.
  EXPECT_EQ(ReducedOrderNumber(t, 4321, 7, 144), ((5 - 4321LL * 100000000000000LL) % 1000000000) * 1000 + 7);
  t.orderType = 'G';  // other group only in 144-byte records
  // In a 144-byte record the member is not subtracted, so 5 gives 5007. The next line shows that
  // the record size alone changes this.
  EXPECT_EQ(ReducedOrderNumber(t, 4321, 7, 144), 5 * 1000 + 7);
  EXPECT_NE(ReducedOrderNumber(t, 4321, 7, 132), 5 * 1000 + 7);
  t.orderNumber = INT64_MIN;  // wraps, never traps
  (void)ReducedOrderNumber(t, 9999, 999, 132);
  t.orderType = 'L';
  t.orderNumber = 4321 * 100000 + 12345;
  // 432112345 less 4321 x 100000 is 12345, and its last four digits remain. Type 'H' below keeps
  // the whole number.
  EXPECT_EQ(ReducedLendingOrderNumber(t, 4321), 2345);
  t.orderType = 'H';
  EXPECT_EQ(ReducedLendingOrderNumber(t, 4321), 4321 * 100000 + 12345);
}

TEST(Records, TextsEndAtTheirFirstNulOrTheirWidth) {
  char field[12];
  std::memset(field, 'A', sizeof field);
  // The array is full and has no NUL, so reading must stop at its width.
  EXPECT_EQ(BoundedText(field), std::string(12, 'A'));
  field[3] = 0;
  EXPECT_EQ(BoundedText(field), "AAA");
  protocol::TradeFile v{};
  std::memcpy(v.clientTypeName, "CLIENT_SD", 9);
  v.side = 'L';
  std::memcpy(v.orderTime, "2026-12-16:09:15:07", 19);
  uint8_t bytes[144];
  std::memcpy(bytes, &v, sizeof bytes);
  // With the lending flag, decoding turns side 'L' into 'S' and shortens "CLIENT_SD" to "CL_SD".
  // The last check decodes the same bytes without the flag and keeps 'L'.
  const Trade lent = DecodeTrade(bytes, 144, true);
  EXPECT_EQ(lent.side, 'S');
  EXPECT_EQ(lent.instId, "CL_SD");
  EXPECT_EQ(OrderTimeText(lent.orderTimeStamp), "09:15:07");
  EXPECT_EQ(DecodeTrade(bytes, 144, false).side, 'L');
}

TEST(ReportSteps, LinesPerPageAndOutputNames) {
  int lines = 0;
  EXPECT_TRUE(ReadLinesPerPage("1", 50, &lines));
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(ReadLinesPerPage("50", 50, &lines));
  for (const char* bad : {"0", "51", "ab", ""}) EXPECT_FALSE(ReadLinesPerPage(bad, 50, &lines)) << bad;
  std::string name = "report.txt";
  EXPECT_EQ(CheckOutputName(name), OutputNameCheck::kOk);
  // The check rewrites the caller's string in capitals, which is why it needs a variable and not a
  // literal.
  EXPECT_EQ(name, "REPORT.TXT");
  for (std::string bad : {"c:\\a.txt", "a b.txt", "../x"}) EXPECT_EQ(CheckOutputName(bad), OutputNameCheck::kInvalid);
  std::string empty;
  EXPECT_EQ(CheckOutputName(empty), OutputNameCheck::kEmpty);
  std::string prn = "prn";
  EXPECT_EQ(CheckOutputName(prn), OutputNameCheck::kOk);
  EXPECT_TRUE(IsPrinterName(prn));
  uint64_t count = 0;
  // After the 24-byte header, 446 bytes hold three records of 132, and the 50 left over are
  // ignored.
  EXPECT_EQ(CountRecords(24 + 132 * 3 + 50, 132, &count), CountResult::kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(CountRecords(0, 132, &count), CountResult::kEmpty);
  EXPECT_EQ(CountRecords(10, 132, &count), CountResult::kShorterThanHeader);
  EXPECT_EQ(CountRecords(24 + 100, 132, &count), CountResult::kNoRecords);
}

}  // namespace
}  // namespace dorvik
