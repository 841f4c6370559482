/*
 * Checks the windowless half of the exposure feature: reading capital and exposure pages, sorting,
 * the export text and the request's bytes. Pages are built in memory by ExposurePage and Entry, or
 * by copying entries to fixed offsets, and are then damaged on purpose to check the refusals.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/capital_info.h"
#include "workstation/dormant/exposure/client_exposure.h"

namespace {

// Builds a whole zero-filled page, so unused entries are zero. The caller must not pass more
// entries than the record's array holds.
std::vector<uint8_t> ExposurePage(const std::vector<protocol::ClientExposureEntry>& entries) {
  protocol::ClientExposureDownloadRecord p{};
  p.code = protocol::kClientExposureCode;
  p.count = int32_t(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) p.entries[i] = entries[i];
  std::vector<uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

protocol::ClientExposureEntry Entry(int32_t member, const char* client, char type, int64_t exposure) {
  protocol::ClientExposureEntry e{};
  e.memberCode = member;
  // Copying one byte less than the field keeps the last zero of the cleared entry as terminator.
  std::strncpy(e.clientId, client, sizeof e.clientId - 1);
  e.clientType = type;
  e.exposure = exposure;
  return e;
}

TEST(CapitalUtilisationText, TruncatesToThreeDecimals) {
  EXPECT_EQ(CapitalUtilisationText(300, 100), "33.333");
  EXPECT_EQ(CapitalUtilisationText(0, 100), "0.000");
  // 200 x 100 / 300 is 66.6666..., so rounding would give 66.667; this value tells truncation from
  // rounding.
  EXPECT_EQ(CapitalUtilisationText(300, 200), "66.666");
  EXPECT_EQ(CapitalUtilisationText(200, 100), "50.000");
}

// The wanted member stands second, at 16 + 144 = 160, so the search has to pass over another
// member's entry first.
TEST(ReadMemberCapitalFigures, TheMembersEntryWithinThePage) {
  std::vector<uint8_t> page(16 + 2 * 144, 0);
  const int16_t two = 2;
  std::memcpy(page.data() + 8, &two, 2);
  protocol::CapitalInfoEntry a{}, b{};
  a.memberCode = 1002, a.allocated = 5, a.utilised = 1;
  b.memberCode = 1001, b.allocated = 30000, b.utilised = 10000;
  std::memcpy(page.data() + 16, &a, 144);
  std::memcpy(page.data() + 160, &b, 144);
  const auto f = ReadMemberCapitalFigures(page.data(), page.size(), 1001);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->allocated, 30000);
  EXPECT_EQ(f->utilised, 10000);
  EXPECT_FALSE(ReadMemberCapitalFigures(page.data(), 16 + 144, 1001));  // the second entry is past the length
}

TEST(TakeClientExposurePage, OtherMembersSkippedAndBadCountsRefused) {
  std::vector<ClientExposureRow> rows;
  auto page = ExposurePage({Entry(1001, "C1", 'N', 500), Entry(1002, "X", 'N', 9), Entry(1001, "C2", 'I', -3)});
  EXPECT_EQ(TakeClientExposurePage(rows, page.data(), page.size(), 1001), 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].clientId, "C2");
  EXPECT_EQ(rows[1].exposure, -3);
  const int32_t thirteen = 13;
  // The count sits at +20. Thirteen is more than a page can hold, so the page is refused although
  // its length is right.
  std::memcpy(page.data() + 20, &thirteen, 4);
  EXPECT_EQ(TakeClientExposurePage(rows, page.data(), page.size(), 1001), -1);
  const int32_t three = 3;
  std::memcpy(page.data() + 20, &three, 4);
  // A count of three is valid in itself, but 88 bytes end before the third entry does.
  EXPECT_EQ(TakeClientExposurePage(rows, page.data(), 24 + 64, 1001), -1);
}

TEST(SortClientExposureRows, ByEachColumnBothWays) {
  std::vector<ClientExposureRow> rows = {{300, "B", 'N'}, {100, "A", 'O'}, {300, "A", 'I'}};
  SortClientExposureRows(rows, 2, false);
  EXPECT_EQ(rows[0].exposure, 100);
  EXPECT_EQ(rows[1].clientId, "A");
  SortClientExposureRows(rows, 2, true);
  // Descending reverses the tie-break too: the two rows of 300 now come as "B", "A".
  EXPECT_EQ(rows[0].clientId, "B");
  SortClientExposureRows(rows, 1, false);
  EXPECT_EQ(rows[0].clientType, 'I');
  SortClientExposureRows(rows, 0, false);
  // Both "A" rows tie on client id, so the type decides and 'I' comes before 'O'.
  EXPECT_EQ(rows[0].clientType, 'I');
  EXPECT_EQ(rows[2].clientId, "B");
}

TEST(ClientExposureFile, NormalClientsAreClientInTheFile) {
  // The id "=X" is written with a leading apostrophe, which keeps a spreadsheet from reading it as
  // a formula; the apostrophe counts towards the 12-character width.
  const std::vector<ClientExposureRow> rows = {{150000, "C1", 'N'}, {-20, "=X", 'T'}};
  EXPECT_EQ(ClientExposureFile(rows),
            "Client Id,Cl Type,Client Exposure\n"
            "C1          ,      Client,150000\n"
            "'=X         ,      Others,-20\n");
  EXPECT_EQ(ClientExposureTypeText('N', false), "Normal");
}

TEST(BuildClientExposureRequest, GoldenBytes) {
  const protocol::ClientExposureRequest r = BuildClientExposureRequest(7);
  uint8_t bytes[10];
  std::memcpy(bytes, &r, sizeof bytes);
  // 25005 is 0x61AD, stored low byte first as ad 61; the sub-trader id 7 follows at +8.
  const uint8_t golden[10] = {0xad, 0x61, 0, 0, 0, 0, 0, 0, 7, 0};
  EXPECT_EQ(std::memcmp(bytes, golden, sizeof bytes), 0);
}

}  // namespace
