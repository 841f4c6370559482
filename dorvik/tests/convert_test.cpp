// The conversion: the default output names, every line format against its
// golden lines (CR LF ends), the order-number rule and its date, the layouts
// by date, the record kinds of an order log, and the refusals, none of which
// leaves an output file behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/reports/convert_dialog.h"
#include "dorvik/reports/convert_report.h"
#include "dorvik/reports/convert_texts.h"
#include "dorvik/tests/report_test_support.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "testing/generators/report_files.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;
using namespace dorvik::testing;
using testexchange::FileHeaderFields;

class Convert : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dorvik_convert_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, const FileHeaderFields& h, const std::vector<std::vector<uint8_t>>& records,
                 size_t partial = 0) {
    const fs::path path = folder_ / name;
    EXPECT_TRUE(testexchange::WriteReportFile(path, testexchange::ReportFileBytes(h, records, partial)));
    return path;
  }
  // The generator chooses the file's name, so tests take it from the returned path. `what` selects
  // the kind of file, and the date set here decides the record layout that the tests by date rely
  // on.
  fs::path Generated(const std::string& what, int records, int day, int month, int year) {
    testexchange::ReportFilePlan plan;
    plan.what = what;
    plan.records = records;
    plan.header = testexchange::GoldenHeader('N', 'O');
    plan.header.day = day, plan.header.month = month, plan.header.year = year;
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    const fs::path path = folder_ / file.name;
    EXPECT_TRUE(testexchange::WriteReportFile(path, file.bytes));
    return path;
  }
  // Converts `path` to OUT.DAT in the folder; the output's bytes ("" when none).
  ConvertEnd Run(const fs::path& path, char recordKind = 'N', AdminTradeFormat admin = AdminTradeFormat::kNormal,
                 bool lending = false, std::string outName = "out.dat") {
    ConvertInput input{path, path.filename().string(), lending};
    ConvertOptions options;
    options.outName = std::move(outName);
    options.orderRecordKind = recordKind;
    options.adminFormat = admin;
    options.outputFolder = folder_;
    const ConvertEnd end = RunConvert(&input, options, FolderSinkOpener(folder_, "CONVERT"), ui_);
    // OUT.DAT is read whatever outName was, so after a run under another name output_ doesn't hold
    // that run's result. A stream that failed to open yields no characters, which leaves output_
    // empty.
    std::ifstream in(folder_ / "OUT.DAT", std::ios::binary);
    output_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return end;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < output_.size()) {
      const size_t end = output_.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "a line without CR LF";
      // npos + 2 would wrap round to 1 and send the loop back over the same text for ever. The
      // unfinished tail is reported above and left out of the result.
      if (end == std::string::npos) break;
      lines.push_back(output_.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The number of bars equals the number of fields when each field, the last included, is closed
  // by its own bar.
  static size_t Fields(const std::string& line) { return static_cast<size_t>(std::count(line.begin(), line.end(), '|')); }

  fs::path folder_;
  ScriptedUi ui_;
  std::string output_;
};

// Order, quote and TrdRect names get G as second letter, lose the fourth character from the end
// and gain .DAT: TrdRect150501 becomes TGdRect15501.DAT. The B01 and ADM names get 0 as third
// character from the end. The full-length .BIN names take .DAT, the Bo one also changing Bo to
// COL. Names too short for their rule come back unchanged.
TEST(ConvertNames, DefaultOutputNames) {
  struct Case {
    const char* name;
    ConvertFileLetters letters;
    const char* expected;
  } cases[] = {
      {"Or210509123.001", {true, 'N', 'O'}, "OG210509123001.DAT"},
      {"Qo210509123.001", {true, 'N', 'Q'}, "QG210509123001.DAT"},
      {"TrdRect150501", {true, 'S', 'S'}, "TGdRect15501.DAT"},
      {"Tr210509.B01", {true, 'V', 'T'}, "Tr210509.001"},
      {"Br210509.BIN", {true, 'V', 'B'}, "Br210509.DAT"},
      {"Bo210509.BIN", {true, 'N', 'L'}, "COL210509.DAT"},
      {"Admin151226.ADM", {true, 'V', 'A'}, "Admin151226.0DM"},
      {"Tr210509.B01", {false, 0, 0}, "Tr210509.001"},
      {"ab", {false, 0, 0}, "ab"},
      {"Or1", {true, 'N', 'O'}, "Or1"},
      {"Bo1.BIN", {true, 'N', 'L'}, "Bo1.BIN"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultConvertOutputName(c.name, c.letters), c.expected) << c.name;
}

// 5000000123 keeps its last nine digits, 123, and 123 x 1000 + 7 is 123007. The remainder keeps
// its sign, so the negative number gives -123000 + 7 = -122993. The admin number gives 42 x 1000 +
// 101 = 42101.
TEST(ConvertNames, DerivedOrderNumbers) {
  EXPECT_EQ(DerivedTradeOrderNumber(5000000123LL, 7), 123007);
  EXPECT_EQ(DerivedTradeOrderNumber(-5000000123LL, 7), -122993);
  // The 12th to 14th digits from the right follow the last nine.
  EXPECT_EQ(DerivedAdminOrderNumber(1001LL * 100000000000000LL + 101LL * 100000000000LL + 42), 42101);
}

TEST_F(Convert, TradeFileVersionV) {
  testexchange::TradeFields t = testexchange::GoldenDayTrade();
  t.orderNumber = 4000000123LL;
  testexchange::TradeFields oddLot = t;
  oddLot.kind = 'O';
  const std::vector<std::vector<uint8_t>> records = {
      testexchange::TradeRecordBytes(testexchange::TradeLayout::k144, t),
      testexchange::TradeRecordBytes(testexchange::TradeLayout::k144, oddLot)};
  FileHeaderFields h = testexchange::GoldenHeader('V', 'T');
  h.traderId = 7;
  // 22 May 2009 and on: full numbers but for odd lots; Yes writes 18 fields.
  h.day = 22, h.month = 5, h.year = 2009;
  ui_.answers = {platform::IDYES};
  ASSERT_EQ(Run(Write("Tr220509.B07", h, records)), ConvertEnd::kComplete);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[0]), 18u);
  // The bars on both sides make the match a whole field, so the digits can't be found inside a
  // longer number.
  EXPECT_NE(lines[0].find("|4000000123|"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("|123007|"), std::string::npos) << lines[1];
  ExpectGolden("convert_trades_v.txt", output_);
  // Before: derived numbers; No writes 16 fields.
  h.day = 21;
  ui_.answers = {platform::IDNO};
  ASSERT_EQ(Run(Write("Tr210509.B07", h, records)), ConvertEnd::kComplete);
  lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[0]), 16u);
  // A day earlier the first record, though no odd lot, is derived too: 4000000123 leaves 123, and
  // 123 x 1000 + 7 = 123007.
  EXPECT_NE(lines[0].find("|123007|"), std::string::npos) << lines[0];
  EXPECT_EQ(ui_.boxes.back(), "CONVERT: CONVERSION COMPLETE");
}

TEST_F(Convert, EveryOtherTradeAndBrokerQueryLayout) {
  testexchange::ReportFilePlan plan;
  std::string all;
  for (const char* what : {"old-trades", "munto-bt", "broker-query-132", "broker-query-160", "broker-query-sbin",
                           "munto-cb", "lending-144"}) {
    plan.what = what;
    plan.records = 2;
    plan.header = testexchange::GoldenHeader('N', 'T');
    const testexchange::GeneratedReportFile file = testexchange::GenerateReportFile(plan);
    const fs::path path = folder_ / file.name;
    ASSERT_TRUE(testexchange::WriteReportFile(path, file.bytes));
    ui_.answers = {platform::IDYES};
    // Lending is told to the converter by the caller, so a lending file added to the list above
    // has to be named here as well.
    const bool lending = std::string(what) == "broker-query-sbin" || std::string(what) == "lending-144";
    ASSERT_EQ(Run(path, 'N', AdminTradeFormat::kNormal, lending), ConvertEnd::kComplete) << what;
    EXPECT_EQ(Lines().size(), 2u) << what;
    // The name heads each block, so a difference in the golden file can be traced to its layout.
    all += std::string(what) + "\n" + output_;
  }
  ExpectGolden("convert_trades_other.txt", all);
}

TEST_F(Convert, MuntoTradeRateAndSide) {
  testexchange::TradeFields t;
  // The rate comes out without its last two digits, 123456 as 1234, where rounding would give
  // 1235. Side 'T' is written as 'B'.
  t.rate = 123456;
  t.side = 'T';
  FileHeaderFields h = testexchange::GoldenHeader('B', 'T');
  ASSERT_EQ(Run(Write("CT151226.B01", h, {testexchange::TradeRecordBytes(testexchange::TradeLayout::k142, t)})),
            ConvertEnd::kComplete);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 28), "500010|SCRIP|1|1234|10|0|0|1");
  EXPECT_NE(lines[0].find("|B|L|"), std::string::npos) << lines[0];
}

TEST_F(Convert, AdminTradeLayoutsByDate) {
  struct Case {
    int day, month, year;
    size_t recordSize;
  } cases[] = {{21, 5, 2009, 144}, {23, 7, 2010, 168}, {24, 7, 2010, 176}};
  std::string all;
  for (const Case& c : cases) {
    for (AdminTradeFormat format : {AdminTradeFormat::kNormal, AdminTradeFormat::kBrokerQuery}) {
      const fs::path path = Generated("admin-trades", 3, c.day, c.month, c.year);
      ASSERT_EQ(Run(path, 'N', format), ConvertEnd::kComplete) << c.year;
      const std::vector<std::string> lines = Lines();
      // A file is a 24-byte header followed by its records, so three records of 144 bytes make 456
      // bytes, and (456 - 24) / 144 gives 3 lines.
      EXPECT_EQ(lines.size(), (fs::file_size(path) - 24) / c.recordSize);
      all += output_;
    }
  }
  ExpectGolden("convert_admin_trades.txt", all);
}

TEST_F(Convert, OrderLogRecordKinds) {
  const fs::path path = Generated("order-log", 12, 15, 12, 2026);
  std::string all;
  // One log holds the three kinds and a run writes just the chosen one. Each run replaces output_,
  // so the text is gathered in `all`.
  for (char kind : {'N', 'Y', 'I'}) {
    ASSERT_EQ(Run(path, kind), ConvertEnd::kComplete) << kind;
    all += output_;
  }
  ExpectGolden("convert_order_log.txt", all);
  // Only order events: a rectification kind has nothing to convert.
  testexchange::OrderLogFields o;
  const fs::path orders =
      Write("Or1512261001.101", testexchange::GoldenHeader('N', 'O'), {testexchange::OrderLogRecordBytes(o)});
  // This date's format has the kind but the file holds none of it, so the run is cancelled. A date
  // whose format lacks the kind ends in kResetHidingFormats, as below.
  EXPECT_EQ(Run(orders, 'Y'), ConvertEnd::kCancelled);
  EXPECT_EQ(ui_.boxes.back(), std::string("CONVERT: ") + kZeroRecordsCannotConvert);
  // Institution rectifications exist from 26 May 2007; client ones are
  // missing from the 112-byte records.
  EXPECT_EQ(Run(Generated("order-log", 7, 25, 5, 2007), 'I'), ConvertEnd::kResetHidingFormats);
  EXPECT_EQ(ui_.boxes.back(), std::string("ERROR: ") + kConvertInstRectificationMissing);
  EXPECT_EQ(Run(Generated("order-log", 7, 26, 5, 2007), 'I'), ConvertEnd::kComplete);
  EXPECT_EQ(Run(Generated("order-log", 3, 21, 11, 2003), 'Y'), ConvertEnd::kResetHidingFormats);
  EXPECT_EQ(ui_.boxes.back(), std::string("ERROR: ") + kConvertClientRectificationMissing);
  // The 2003 log refused for 'Y' still converts its order events, so the refusal belongs to the
  // kind asked for and not to the file.
  ASSERT_EQ(Run(Generated("order-log", 3, 21, 11, 2003), 'N'), ConvertEnd::kComplete);
  EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(Convert, QuoteConsolidatedDeletionAndRectificationFiles) {
  std::string all;
  for (const char* what : {"quote-log", "consolidated-orders", "admin-deletion-log"}) {
    ASSERT_EQ(Run(Generated(what, 4, 15, 12, 2026)), ConvertEnd::kComplete) << what;
    EXPECT_EQ(Lines().size(), 4u) << what;
    all += output_;
  }
  testexchange::RecordBytes rect(156);
  rect.I32(0, 101).I32(4, 500010).Byte(8, 'B').I32(10, 12345).I32(14, 10).I32(18, 8001).I64(22, 4000000123LL)
      .Text(30, "C1001").Text(42, "C1002").U16(54, 0).U16(56, 51).Text(108, "RECTIFIED").Byte(148, 10)
      .Byte(149, 20).Byte(150, 30).Text(151, "123");
  ASSERT_EQ(Run(Write("TrdRect151226", testexchange::GoldenHeader('S', 'S'), {rect.b})), ConvertEnd::kComplete);
  // Fields are written in another order than they are stored: the quantity at offset 14 comes
  // before the scrip code at 4. The 0 at 54 reads CLIENT and the 51 at 56 reads BANK; bytes 148 to
  // 150 and the text at 151 make 10:20:30:123.
  EXPECT_EQ(output_, "101|B|10|500010|12345|4000000123|8001|CLIENT|BANK|C1001|C1002|10:20:30:123|RECTIFIED|\r\n");
  all += output_;
  ExpectGolden("convert_logs.txt", all);
}

TEST_F(Convert, RefusalsLeaveNoOutput) {
  const FileHeaderFields unknown = testexchange::GoldenHeader('X', 'Z');
  EXPECT_EQ(Run(Write("odd.bin", unknown, {std::vector<uint8_t>(132, 0)})), ConvertEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), std::string("CONVERT: ") + kNoFileInfo);
  // This check and its repeats hold only while no run in this test has written OUT.DAT, so the one
  // conversion that succeeds comes last and under another name.
  EXPECT_FALSE(fs::exists(folder_ / "OUT.DAT"));
  // A type letter no converter takes, with the deletion log's kind.
  EXPECT_EQ(Run(Write("odd2.adl", testexchange::GoldenHeader('X', 'J'), {std::vector<uint8_t>(142, 0)})),
            ConvertEnd::kReset);
  EXPECT_FALSE(fs::exists(folder_ / "OUT.DAT"));
  // Shorter than a header, and no whole record.
  EXPECT_EQ(Run(Write("short.bin", testexchange::GoldenHeader('N', 'Q'), {}, 10)), ConvertEnd::kCancelled);
  // The header was complete here and ten bytes followed, less than a record, which is a cancel.
  // The two-byte file below has no whole header and ends in a reset.
  EXPECT_FALSE(fs::exists(folder_ / "OUT.DAT"));
  {
    // The temporary stream closes at the end of the statement, so both bytes are written before
    // the run opens the file.
    std::ofstream(folder_ / "tiny.bin") << "NT";
  }
  EXPECT_EQ(Run(folder_ / "tiny.bin"), ConvertEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), std::string("CONVERT: ") + kNoFileInfo);
  EXPECT_FALSE(fs::exists(folder_ / "OUT.DAT"));
  // Names: the input's own in another case, empty, bad characters; a
  // missing input.
  const fs::path quotes = Generated("quote-log", 2, 15, 12, 2026);
  std::string upper = quotes.filename().string();
  // A plain char may be negative, and toupper is undefined for negative values other than EOF,
  // hence the cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Run(quotes, 'N', AdminTradeFormat::kNormal, false, upper), ConvertEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), "CONVERT: Input and Output Filenames cannot be the same");
  // An empty or malformed name ends in kResetHidingFormats, but the input's own name or a missing
  // input ends in kReset.
  EXPECT_EQ(Run(quotes, 'N', AdminTradeFormat::kNormal, false, ""), ConvertEnd::kResetHidingFormats);
  EXPECT_EQ(ui_.replies.back(), kConvertGiveOutFileNameReply);
  EXPECT_EQ(Run(quotes, 'N', AdminTradeFormat::kNormal, false, "a b"), ConvertEnd::kResetHidingFormats);
  EXPECT_EQ(Run(folder_ / "missing.bin"), ConvertEnd::kReset);
  EXPECT_EQ(ui_.boxes.back(), std::string("CONVERT: ") + kErrorOpeningBinaryFile);
  EXPECT_EQ(RunConvert(nullptr, {}, FolderSinkOpener(folder_, "CONVERT"), ui_), ConvertEnd::kReset);
  EXPECT_FALSE(fs::exists(folder_ / "OUT.DAT"));
  // The name is upper-cased; the file information comes before the output.
  ASSERT_EQ(Run(quotes, 'N', AdminTradeFormat::kNormal, false, "quotes.dat"), ConvertEnd::kComplete);
  EXPECT_TRUE(fs::exists(folder_ / "QUOTES.DAT"));
  // The last box reports completion, so the file information is the one before it.
  EXPECT_NE(ui_.boxes[ui_.boxes.size() - 2].find("FILE INFORMATION: File Name : "), std::string::npos);
  EXPECT_NE(ui_.boxes[ui_.boxes.size() - 2].find("File Type : Quote Log File"), std::string::npos);
}

TEST_F(Convert, TheDialogShowsTheFormatsOfAnAdminTradeFileAndConverts) {
  // The window system has to exist before the dialog is created, and it goes at the end of the
  // scope, after the window is destroyed.
  platform::ScopedWindowSystem windows;
  AddReportStrings();
  const fs::path path = Generated("admin-trades", 2, 15, 12, 2026);
  const fs::path script = folder_ / "script.txt";
  // The script answers the file dialog titled "LOAD FILE " with the generated path. It has to be
  // written, and the variable set, before the reset below and the load command that uses it.
  std::ofstream(script) << "open \"LOAD FILE \" -> \"" << path.string() << "\"\n";
  ::setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
  platform::ResetMessageBoxScript();
  const platform::Hwnd dialog = platform::CreateDialog(CONVERT, 0, ConvertDialogProc);
  ASSERT_NE(dialog, 0u);
  platform::ShowWindow(dialog, platform::SW_SHOW);
  // SendMessage returns once the dialog procedure has handled the command, so its effects can be
  // checked straight away.
  platform::SendMessage(dialog, platform::WM_COMMAND, kCvLoadFile, 0);
  EXPECT_EQ(platform::GetWindowText(dialog), "CONVERT - " + path.filename().string());
  EXPECT_EQ(platform::GetDlgItemText(dialog, kCvOutName), "Admin151226.0DM");
  EXPECT_TRUE(platform::IsWindowVisible(platform::GetDlgItem(dialog, kCvBrokerQueryFormat)));
  EXPECT_FALSE(platform::IsWindowVisible(platform::GetDlgItem(dialog, kCvOrderLog)));
  EXPECT_EQ(platform::IsDlgButtonChecked(dialog, kCvNormalFormat), platform::BST_CHECKED);
  // Loading is blocked while a file is loaded; the end of the conversion enables the button again.
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(dialog, kCvLoadFile)));
  // CheckDlgButton changes just the button it is given, so the other format has to be cleared by
  // hand, or both would be checked.
  platform::CheckDlgButton(dialog, kCvNormalFormat, platform::BST_UNCHECKED);
  platform::CheckDlgButton(dialog, kCvBrokerQueryFormat, platform::BST_CHECKED);
  platform::SendMessage(dialog, platform::WM_COMMAND, kCvConvert, 0);
  EXPECT_EQ(platform::GetDlgItemText(dialog, kCvReply), kConversionComplete);
  EXPECT_EQ(platform::GetWindowText(dialog), "CONVERT");
  EXPECT_FALSE(platform::IsWindowVisible(platform::GetDlgItem(dialog, kCvBrokerQueryFormat)));
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(dialog, kCvLoadFile)));
  // The conversion went through the dialog and not Run(), so output_ is filled here for Lines().
  // The default name is shown as Admin151226.0DM but written in upper case.
  std::ifstream in(folder_ / "ADMIN151226.0DM", std::ios::binary);
  output_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 9), "1001|101|");  // the broker query order of fields
  platform::DestroyWindow(dialog);
  ::unsetenv("KDP_MSGBOX_SCRIPT");
  // The environment belongs to the whole process, so the variable is removed and the script reset
  // before TearDown() deletes the script's folder; later tests must not depend on it.
  platform::ResetMessageBoxScript();
}

}  // namespace
}  // namespace dorvik
