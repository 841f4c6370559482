// The report files the generator writes: their names, header types and
// sizes with a cut last record, the lending sides.
#include <gtest/gtest.h>

#include <algorithm>

#include "testing/generators/report_files.h"

namespace testexchange {
namespace {

// Each case asks for three whole records and five bytes of a fourth, so the expected size is the
// 24-byte header plus both: 24 + 3 * 142 + 5 = 455 for "lending".
TEST(ReportFiles, EachSampleHasItsNameTypeAndSize) {
  const struct {
    const char* what;
    const char* name;
    // Expected in bytes 0 and 1 of the header.
    char type, kind;
    size_t record;
  } cases[] = {
      {"lending", "STR210509.B01", 'B', 'T', 142},         {"lending-144", "STR210509.B01", 'N', 'T', 144},
      {"old-trades", "Tr210509.B01", 'N', 'T', 132},       {"broker-query-132", "Br210509.BIN", 'N', 'B', 132},
      {"broker-query-142", "SBr210509.BIN", 'B', 'B', 142}, {"broker-query-160", "Br210509.BIN", 'V', 'B', 160},
      {"broker-query-sbin", "Br210509.SBIN", 'N', 'B', 160}, {"munto-ct", "CT210509.B01", 'C', 'T', 142},
      {"munto-bt", "BT210509.B01", 'B', 'T', 142},          {"munto-cb", "CB210509.BIN", 'B', 'B', 142},
      {"munto-bb", "BB210509.BIN", 'B', 'B', 142},          {"quote-log", "Qo2105091001.101", 'N', 'Q', 126},
      {"order-log", "Or2105091001.101", 'N', 'O', 136},    {"consolidated-orders", "Bo210509.BIN", 'N', 'L', 142},
  };
  for (const auto& c : cases) {
    ReportFilePlan plan;
    plan.what = c.what;
    // 21 May 2009 appears as 210509 in the expected names, day first and with a two-digit year.
    plan.header.day = 21, plan.header.month = 5, plan.header.year = 2009;
    plan.records = 3;
    plan.partialBytes = 5;
    const GeneratedReportFile file = GenerateReportFile(plan);
    EXPECT_EQ(file.name, c.name);
    // An assertion rather than an expectation, because the lines below index into the bytes and
    // must not run on a short file.
    ASSERT_EQ(file.bytes.size(), 24 + 3 * c.record + 5) << c.what;
    EXPECT_EQ(file.bytes[0], c.type) << c.what;
    EXPECT_EQ(file.bytes[1], c.kind) << c.what;
    EXPECT_EQ(file.bytes[10], 21);
    EXPECT_EQ(file.bytes[14], 20);  // century
    EXPECT_EQ(file.bytes[16], 9);   // year
  }
  // A name the generator does not know yields no bytes at all, not even a header.
  ReportFilePlan unknown;
  unknown.what = "nothing";
  EXPECT_TRUE(GenerateReportFile(unknown).bytes.empty());
}

TEST(ReportFiles, MuntoTextFilesHaveTheirNamesAndOneLineARecord) {
  const struct {
    const char* what;
    const char* name;
    // With three records, 4 means a heading line plus the records, and 3 means records only.
    size_t lines;  // with line 1 where the file has one
    const char* first;
  } cases[] = {
      {"munto-cft", "CTL210509.CFT", 4, "MUNTO TOUCHLINES|21/05/2009|15:31:02|"},
      {"munto-breakup", "CBrkUp210509.DAT", 3, nullptr},
      {"munto-trader-limits", "CTrdLim210509.trd", 4, "Binary Limits|1001|21/05/2009|101|"},
      {"munto-scrip-limits", "CTrdLim210509.tsl", 4, "Scripwise Limits|1001|21/05/2009|101|"},
  };
  for (const auto& c : cases) {
    ReportFilePlan plan;
    plan.what = c.what;
    plan.header.day = 21, plan.header.month = 5, plan.header.year = 2009;
    plan.records = 3;
    const GeneratedReportFile file = GenerateReportFile(plan);
    EXPECT_EQ(file.name, c.name);
    const std::string text(file.bytes.begin(), file.bytes.end());
    size_t lines = 0;
    // Counts line ends, so a last line without "\r\n" would be missed. Stepping by 2 moves past
    // the pair just found.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, c.lines) << c.what;
    // The break-up file has no heading line to compare, hence its null.
    if (c.first) {
      EXPECT_EQ(text.substr(0, text.find("\r\n")), c.first) << c.what;
    }
  }
  ReportFilePlan breakup;
  breakup.what = "munto-breakup";
  // With a single record, counting separators over the whole file gives the count of one line.
  breakup.records = 1;
  const std::vector<uint8_t> b = GenerateReportFile(breakup).bytes;
  EXPECT_EQ(std::count(b.begin(), b.end(), '|'), 76);
}

TEST(ReportFiles, LendingRecordsLendThenBorrow) {
  // Records and partial bytes keep their defaults; the size below holds only if those give two
  // full records and no tail, 24 + 288 = 312 bytes.
  ReportFilePlan plan;
  plan.what = "lending-144";
  const std::vector<uint8_t> b = GenerateReportFile(plan).bytes;
  ASSERT_EQ(b.size(), 24u + 2 * 144);
  EXPECT_EQ(b[24 + 98], 'L');
  // The second record starts at 24 + 144 = 168, so its side is byte 266.
  EXPECT_EQ(b[24 + 144 + 98], 'B');
  plan.what = "lending";
  const std::vector<uint8_t> l = GenerateReportFile(plan).bytes;
  // In the 142-byte layout the byte looked at is 80 within the record, not 98.
  EXPECT_EQ(l[24 + 80], 'S');
  EXPECT_EQ(l[24 + 142 + 80], 'M');
}

}  // namespace
}  // namespace testexchange
