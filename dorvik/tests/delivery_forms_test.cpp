// The auction delivery forms of `DELV`: the blocks of 'B' records two a
// block, the empty blocks, the bank and clearing house lines, the name's
// notice number and date, the refusals, and the "no deliveries" text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dorvik/reports/delivery_forms_report.h"
#include "dorvik/tests/report_test_support.h"
#include "testing/generators/dormant_files.h"

namespace dorvik::delivery_forms_test {

namespace fs = std::filesystem;
using namespace dorvik::testing;
using testexchange::AuctionDeliveryFields;

// Prints delivery forms from small files built in a folder of each test's own and checks what
// comes out. File writes a header and the given records, Run hands that file to the report with a
// printer opener that writes into printed, and the tests compare printed, the boxes, the replies
// and the standard output. These members outlive a run, so a test that runs twice empties printed
// or ui in between.
class DeliveryForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep the folders of tests running at the same time apart.
    folder_ = fs::temp_directory_path() / ("dorvik_delv_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Lays out the header, the records and then extra bytes of 'x' that form no record. The file
  // name is fixed, so a second call in one test overwrites the first file.
  fs::path File(const std::vector<AuctionDeliveryFields>& records, size_t extra = 0) {
    testexchange::AuctionHeaderFields h;
    h.memberName = "OWN MEMBER NAME LONGER THAN NINETEEN";
    std::vector<uint8_t> bytes = testexchange::AuctionHeaderBytes(h);
    for (const AuctionDeliveryFields& r : records) {
      const std::vector<uint8_t> b = testexchange::AuctionDeliveryRecordBytes(r);
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    bytes.resize(bytes.size() + extra, 'x');
    const fs::path path = folder_ / "DELY1512.X01";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The name texts come from a literal name and not from path, so they are the same in each run,
  // even one with an empty path.
  RunEnd Run(const fs::path& path) {
    return RunDeliveryForms(path, DeliveryNameTextsOf("DELY1512.X01", 2026),
                            [this](const std::string& name) -> std::unique_ptr<ReportSink> {
                              // Returns before the count, so jobs holds only the printers that
                              // opened.
                              if (printerFails) return nullptr;
                              EXPECT_EQ(name, "PRN");
                              ++jobs;
                              return std::make_unique<MemorySink>(printed);
                            },
                            ui, standardOutput);
  }
  fs::path folder_;
  bool printerFails = false;
  int jobs = 0;
  std::string printed;
  std::ostringstream standardOutput;
  ScriptedUi ui;
};

AuctionDeliveryFields Record(char flag, int32_t bank, int32_t opposite = 1002) {
  AuctionDeliveryFields d;
  d.flag = flag;
  d.bankCode = bank;
  d.oppositeMemberId = opposite;
  d.scripName = "THIRTEENCHARS";
  d.oppositeMemberName = "AN OPPOSITE MEMBER WITH A LONG NAME";
  return d;
}

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST_F(DeliveryForms, TheNameGivesTheNoticeNumberAndDate) {
  const DeliveryNameTexts t = DeliveryNameTextsOf("DELY1512.X01", 2026);
  EXPECT_EQ(t.noticeNo, "X01");
  // The digits 1512 give day 15 and month 12; the year is the second argument. A name too short to
  // hold them, such as "D.X", gives an empty date.
  EXPECT_EQ(t.dateText, "15-12-2026");
  EXPECT_EQ(DeliveryNameTextsOf("D.X", 2026).dateText, "");
  EXPECT_EQ(DeliveryNameTextsOf("AB", 2026).noticeNo, "AB");
}

TEST_F(DeliveryForms, OneDeliverRecordIsOneFormOnTheLeft) {
  ASSERT_EQ(Run(File({Record('B', 999)})), RunEnd::kComplete);
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(Lines(printed), 18u);
  EXPECT_EQ(ui.boxes.back(), "SUCCESS: PRINTING COMPLETE");
  ExpectGolden("delivery_forms_one.txt", printed);
  EXPECT_EQ(standardOutput.str(), "");
}

TEST_F(DeliveryForms, TheSecondOfThreeFillsTheFirstBlockAndTheSecondIsEmpty) {
  ASSERT_EQ(Run(File({Record('O', 999), Record('B', 0, -2), Record('O', 999)})), RunEnd::kComplete);
  // Three records at two a block need two blocks, and 2 x 18 lines make 36.
  EXPECT_EQ(Lines(printed), 36u);
  EXPECT_NE(printed.find("THE CLEARING HOUSE A/C"), std::string::npos);
  // 48 blanks and 18 line feeds are the 66 characters of an empty block.
  EXPECT_EQ(printed.substr(printed.size() - 66), std::string(48, ' ') + std::string(18, '\n'));
  ExpectGolden("delivery_forms_second_of_three.txt", printed);
}

TEST_F(DeliveryForms, TwoFormsSideBySideAndAllReceiveRecordsPrintNone) {
  ASSERT_EQ(Run(File({Record('B', 999), Record('B', 0, -3)})), RunEnd::kComplete);
  ExpectGolden("delivery_forms_pair.txt", printed);
  printed.clear();
  ASSERT_EQ(Run(File({Record('O', 999), Record('O', 999), Record('O', 999)})), RunEnd::kComplete);
  // Records that print no form still take their places: three of them make two blocks, both empty.
  EXPECT_EQ(printed, std::string(48, ' ') + std::string(18, '\n') + std::string(48, ' ') + std::string(18, '\n'));
  EXPECT_EQ(standardOutput.str(), std::string(kNoDeliveries) + "\n");
  EXPECT_EQ(ui.replies.back(), kNoDeliveries);
}

TEST_F(DeliveryForms, RefusalsEmptyThePath) {
  EXPECT_EQ(Run({}), RunEnd::kReset);
  EXPECT_EQ(ui.boxes, std::vector<std::string>{"PRINTING DELIVERY STATEMENT: Error in opening Delivery File"});
  ui = {};
  // The header takes 62 bytes, so 238 more make the 300.
  EXPECT_EQ(Run(File({}, 238)), RunEnd::kReset);  // 300 bytes: no record
  EXPECT_EQ(ui.boxes.front(), "ERROR: No Records present in the File.");
  ui = {};
  printerFails = true;
  EXPECT_EQ(Run(File({Record('B', 999)})), RunEnd::kReset);
  EXPECT_EQ(ui.boxes.front(), "PRINTING DELIVERY STATEMENT: Unable to connect to printer");
  EXPECT_EQ(ui.replies.back(), "");
}

}  // namespace dorvik::delivery_forms_test
