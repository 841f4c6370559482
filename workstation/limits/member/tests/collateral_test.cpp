// The collateral amounts and words, the stores' page storing, the requests'
// bytes and the .cpd report as golden text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/collateral.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/member/collateral_amounts.h"
#include "workstation/limits/member/collateral_stores.h"
#include "workstation/limits/member/collateral_window.h"

namespace {

using E = CollateralAmountError;

// A character other than a digit or a point is illegal, which includes a minus sign and a leading
// space, while a text of spaces alone counts as empty. Text made of permitted characters is still
// invalid if it has a second point, more than two decimals, more than ten rupee digits or a value
// of zero.
TEST(CollateralAmount, TypedTexts) {
  struct Case {
    const char* text;
    E error;
    int64_t paise;
  } const cases[] = {
      {"12.5", E::kNone, 1250},
      {"0.75", E::kNone, 75},
      {"9999999999.99", E::kNone, 999'999'999'999},
      {"1234567890", E::kNone, 123'456'789'000},
      {".5", E::kNone, 50},
      {"", E::kEmpty, 0},
      {"   ", E::kEmpty, 0},
      {"12a", E::kIllegalCharacters, 0},
      {"-1", E::kIllegalCharacters, 0},
      {" 12", E::kIllegalCharacters, 0},
      {"10000000000", E::kInvalid, 0},            // eleven digits
      {"99999999999999999999999", E::kInvalid, 0},  // far past 64 bits: refused, not wrapped
      {"12.345", E::kInvalid, 0},
      {"1.2.3", E::kInvalid, 0},
      {"0", E::kInvalid, 0},
      {"0.00", E::kInvalid, 0},
      {".", E::kInvalid, 0},
  };
  for (const Case& c : cases) {
    const CollateralAmount a = ParseCollateralAmount(c.text);
    EXPECT_EQ(a.error, c.error) << c.text;
    // The amount is looked at only when there is no error; a refused text makes no promise about
    // it.
    if (c.error == E::kNone) {
      EXPECT_EQ(a.InPaise(), c.paise) << c.text;
    }
  }
  EXPECT_EQ(CollateralAmountErrorText(E::kEmpty), "No Amount entered");
  EXPECT_EQ(CollateralAmountErrorText(E::kIllegalCharacters), "Illegal Characters in Amount");
  EXPECT_EQ(CollateralAmountErrorText(E::kInvalid), "Invalid Amount");
}

// Below a billion the grouping is crore, lakh, thousand and hundred: 1,234,567,890 is 1 billion,
// 23 crore, 45 lakh, 67 thousand, 890. Zero gives an empty text, not a word. Ten digits is the
// most ParseCollateralAmount accepts, so 9,999,999,999 is the largest rupee part it can pass on.
TEST(CollateralAmount, InWords) {
  const std::pair<int64_t, const char*> cases[] = {
      {1'234'567'890, "One Billion Twenty Three Crore Forty Five Lakh Sixty Seven Thousand Eight Hundred Ninety"},
      {12, "Twelve"},
      {50, "Fifty"},
      {75, "Seventy Five"},
      {0, ""},
      {100'000, "One Lakh"},
      {9'999'999'999, "Nine Billion Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine"},
      {10'000'000'000, "Ten Billion"},
      {1'019, "One Thousand Nineteen"},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(NumberInWords(value), words) << value;
}

// The count in the header is separate from the number of entries filled in, so a page can claim
// more or less than it holds. The filled entries must not exceed the twelve a page has room for.
std::vector<uint8_t> MasterPage(const char* bank, int16_t count, int entries) {
  protocol::MemberMasterPage p{};
  p.code = protocol::kMemberMasterCode;
  std::strcpy(p.bankName, bank);
  p.entryCount = count;
  for (int i = 0; i < entries; ++i) {
    p.entries[i].memberId = 1001 + i;
    std::snprintf(p.entries[i].memberName, sizeof p.entries[i].memberName, "Member %d", 1001 + i);
    std::snprintf(p.entries[i].accountNumber, sizeof p.entries[i].accountNumber, "AC%d", 1001 + i);
  }
  std::vector<uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

TEST(CollateralStores, MasterPagesBoundedByCountRoomAndLength) {
  struct Case {
    const char* name;
    int16_t count;
    // A page is a 60-byte header and twelve 64-byte entries, 828 bytes in all. The short datagram
    // ends 10 bytes into its third entry, so two are stored.
    size_t length;
    int32_t stored;
  } const cases[] = {
      {"whole page", 12, 828, 12},
      {"count says 3", 3, 828, 3},
      {"count past the page's room", 500, 828, 12},
      {"short datagram", 12, 60 + 2 * 64 + 10, 2},
      {"negative count", -4, 828, 0},
      {"header torn", 12, 40, 0},
  };
  for (const Case& c : cases) {
    // Allocated afresh for each case, so that the count shows this page alone and not a running
    // total.
    ASSERT_TRUE(AllocCollateralMasterData(nullptr));
    InitCollateralMasterRecords(0);
    const auto page = MasterPage("KUDRIN BANK", c.count, 12);
    // Even a torn header or a negative count returns true; the page simply adds nothing.
    EXPECT_TRUE(StoreMemberMasterPage(page.data(), c.length, nullptr)) << c.name;
    EXPECT_EQ(Collateral().master.count, c.stored) << c.name;
  }
  // Stored from index 1, the placeholder stays.
  ASSERT_TRUE(AllocCollateralMasterData(nullptr));
  InitCollateralMasterRecords(0);
  for (int i = 0; i < 9; ++i) {
    const auto page = MasterPage("KUDRIN BANK", 12, 12);
    ASSERT_TRUE(StoreMemberMasterPage(page.data(), page.size(), nullptr));
  }
  // Nine pages of twelve. They repeat the same member ids, so the store appends and does not merge
  // duplicates.
  EXPECT_EQ(Collateral().master.count, 108);
  // Eight pages fill indexes 1 to 96; the ninth needs up to 108, past the last usable index of 99,
  // and so makes the store grow.
  EXPECT_EQ(Collateral().master.lastUsable, 199);  // grown by 100
  EXPECT_EQ(Collateral().master.records[0].memberId, 0);
  EXPECT_EQ(Collateral().master.records[1].memberId, 1001);
  EXPECT_STREQ(Collateral().master.records[1].accountNumber, "AC1001");
  EXPECT_STREQ(Collateral().master.records[1].memberName, "Member 1001");
  EXPECT_EQ(Collateral().bankName, "KUDRIN BANK");
}

TEST(CollateralStores, DataPagesCountTheDownload) {
  ASSERT_TRUE(AllocCollateralPdData(nullptr));
  InitCollateralPdRecords(0);
  protocol::CollateralDataPage p{};
  p.code = protocol::kCollateralDataCode;
  // The claim of 99 is cut to the ten entries of a page. The second call passes only a 16-byte
  // header, three 76-byte entries and 5 bytes more, so three are added, 13 in all.
  p.entryCount = 99;  // more than a page holds
  for (auto& e : p.entries) e.memberId = 1001, e.amount = 1250;
  std::vector<uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  ASSERT_TRUE(StoreCollateralPdPage(bytes.data(), bytes.size(), nullptr));
  ASSERT_TRUE(StoreCollateralPdPage(bytes.data(), 16 + 76 * 3 + 5, nullptr));
  EXPECT_EQ(Collateral().pd.count, 13);
  // The download's own counter advances with the entries actually stored, not with the number the
  // page claims.
  EXPECT_EQ(Collateral().downloadedPd, 13);
}

TEST(CollateralRequests, GoldenBytes) {
  const protocol::CollateralQuery master = BuildCollateralQuery(protocol::kMemberMasterCode, 3);
  const protocol::CollateralQuery data = BuildCollateralQuery(protocol::kCollateralDataCode, 0);
  // The code comes first with its low byte leading: 0x75, 0x05 is 0x0575, or 1397. The second
  // argument sits at offset 6, also low byte first.
  const uint8_t masterBytes[] = {0x75, 0x05, 0, 0, 0, 0, 3, 0};
  const uint8_t dataBytes[] = {0x4C, 0x04, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&master, masterBytes, 8), 0);
  EXPECT_EQ(std::memcmp(&data, dataBytes, 8), 0);
}

// Opened in binary so that line ends are compared as they are stored. A file that can't be opened
// gives an empty text, which then fails the comparison.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CollateralReport, GoldenFile) {
  CollateralPdRecord a;
  a.memberId = 1001;
  std::strcpy(a.memberName, "KUDRIN SECURITIES");
  std::strcpy(a.accountNumber, "SB0001001");
  // The record's year counts from 1900, so 126 is 2026, while its month is the plain calendar
  // number. The report's own date below takes the full year.
  a.day = 16, a.month = 12, a.year = 126, a.hour = 9, a.minute = 5, a.second = 7;
  a.amount = 1250;
  // The second record differs only in member, account and amount; 999,999,999,999 paise is the
  // largest amount that can be typed, which shows that the column is wide enough.
  CollateralPdRecord b = a;
  b.memberId = 1002;
  std::strcpy(b.accountNumber, "SB0001002");
  b.amount = 999'999'999'999;
  const std::string text = FormatCollateralReport({a, b}, 16, 12, 2026);
  const std::string golden = ReadFile(std::filesystem::path(KDP_SOURCE_DIR) / "workstation/limits/member/tests/COLL161226.cpd");
  EXPECT_EQ(text, golden);
  // Day, month and the last two digits of the year make up the name.
  EXPECT_EQ(CollateralExportFileName(16, 12, 2026), "COLL161226.cpd");
}

}  // namespace
