// Printer device contexts: text placed at character cells and lines through
// DrawText, one file a job in the folder the settings name, the PDF form's
// structure, and the settings a queue name must pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/print/printer_dc.h"
#include "testing/support/file_text.h"

namespace {

// The process id and the test's name keep parallel runs and tests apart; it works only inside a
// running test, since it asks for the current one.
std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() /
         ("print_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

TEST(PrinterDc, TextJobsPlaceTextAtCellsOneFileAJob) {
  const auto folder = Folder();
  // Clears what an earlier run with the same process id may have left.
  std::filesystem::remove_all(folder);
  platform::PrinterDc dc("KDP Print", {}, platform::ParsePrintSettings(folder.string(), "text"));
  const platform::PrinterTextMetrics m = dc.TextMetrics();
  EXPECT_EQ(m.height, 40);
  EXPECT_EQ(m.averageCharWidth, 20);
  EXPECT_FALSE(dc.StartPage());  // outside a document
  ASSERT_TRUE(dc.StartDoc("Test"));
  ASSERT_TRUE(dc.StartPage());
  // Column 3 is drawn before column 0 on purpose: the second call must leave "abc" in place,
  // giving "x  abc".
  dc.TextOut(3 * 20, 0, "abc");
  dc.TextOut(0, 0, "x");
  // With lines of 40 units only y 40 and y 80 fit above 120, so the third line is left out.
  dc.DrawText(0, 40, 120, "one\ntwo\nthree-cut");
  // y 2970 falls in row 74, which would end at 3000, past the page length.
  dc.TextOut(0, dc.VerticalResolution(), "below the page");
  ASSERT_TRUE(dc.EndPage());
  ASSERT_TRUE(dc.StartPage());
  // Column 1 of row 2, so rows 0 and 1 come out as empty lines before " p2".
  dc.TextOut(20, 80, "p2");
  ASSERT_TRUE(dc.EndPage());
  const platform::PrintJobResult first = dc.EndDoc();
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(testsupport::ReadFile(first.file), "x  abc\none\ntwo\n\f\n\n\n p2\n\f\n");
  // The same document name again, with one blank page: the file name must still differ, through
  // the sequence number at least.
  ASSERT_TRUE(dc.StartDoc("Test") && dc.StartPage() && dc.EndPage());
  const platform::PrintJobResult second = dc.EndDoc();
  ASSERT_TRUE(second.ok);
  EXPECT_NE(first.file, second.file);
  EXPECT_EQ(first.file.parent_path(), second.file.parent_path());
  std::filesystem::remove_all(folder);
}

TEST(PrinterDc, PdfJobsAreWellFormed) {
  platform::PrinterDeviceMode mode;
  // The second page starts with an empty row, which is skipped in the output while "second" keeps
  // its place on row 1.
  const std::string pdf = platform::PrintJobPdf({{"Hello (world)"}, {"", "second"}}, mode, {40, 0, 20});
  // rfind from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("(Hello \\(world\\)) Tj"), std::string::npos);
  // The cross-reference points at each object.
  const size_t xref = std::stoul(pdf.substr(pdf.find("startxref\n") + 10));
  EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0);
  // The entry for object 0 is 20 bytes long, so the offset of object 1 is the ten digits right
  // after it.
  const size_t firstEntry = pdf.find("0000000000 65535 f \n", xref) + 20;
  const size_t objectOne = std::stoul(pdf.substr(firstEntry, 10));
  EXPECT_EQ(pdf.compare(objectOne, 7, "1 0 obj"), 0);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST(PrintSettings, DestinationsAndQueueNames) {
  // The refused cases must fall back as well as report: ';' and the leading '-' leave the queue
  // empty with the default folder, and an unknown format stays PDF.
  const struct {
    const char* destination;
    const char* format;
    const char* folder;
    const char* queue;
    bool pdf;
    bool problem;
  } cases[] = {
      {"", "", "LogFiles/print/", "", true, false},
      {"Out/slips", "text", "Out/slips", "", false, false},
      {"lp:Front_Desk-2", "pdf", "LogFiles/print/", "Front_Desk-2", true, false},
      {"lp:a;rm -rf", "", "LogFiles/print/", "", true, true},
      {"lp:-dother", "", "LogFiles/print/", "", true, true},
      {"", "postscript", "LogFiles/print/", "", true, true},
  };
  for (const auto& c : cases) {
    std::string problem;
    const platform::PrintSettings s = platform::ParsePrintSettings(c.destination, c.format, &problem);
    EXPECT_EQ(s.folder.string(), c.folder) << c.destination;
    EXPECT_EQ(s.queue, c.queue) << c.destination;
    EXPECT_EQ(s.format == platform::PrintFormat::kPdf, c.pdf) << c.destination;
    EXPECT_EQ(!problem.empty(), c.problem) << c.destination;
  }
  // A path with a blank stays one argument, since no shell splits it.
  EXPECT_EQ(platform::QueueArguments("q1", "/tmp/a b.pdf"),
            (std::vector<std::string>{"lp", "-d", "q1", "--", "/tmp/a b.pdf"}));
}

}  // namespace

TEST(PrintRawJob, TextKeepsTheBytesWholeAndPdfSplitsAtFormFeeds) {
  const auto folder = Folder();
  std::filesystem::remove_all(folder);
  // Holds what the two forms treat differently: trailing blanks, and a form feed at the start of a
  // line. In the PDF form the first page gets two rows and an empty one, the second page "Page:
  // 2".
  const std::string report = "  Page: 1   \n|a  |   \n\fPage: 2\n";
  const platform::PrintJobResult text =
      platform::PrintRawJob("TRADES", report, platform::ParsePrintSettings(folder.string(), "text"));
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(testsupport::ReadFile(text.file), report);  // trailing blanks and the form feed kept
  const platform::PrintJobResult pdf =
      platform::PrintRawJob("TRADES", report, platform::ParsePrintSettings(folder.string(), "pdf"));
  ASSERT_TRUE(pdf.ok) << pdf.error;
  const std::string bytes = testsupport::ReadFile(pdf.file);
  EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
  EXPECT_NE(bytes.find("(Page: 2) Tj"), std::string::npos);
  // Reached only when the assertions above hold, as a failed ASSERT leaves the test at once; the
  // folder then stays for a look at the files.
  std::filesystem::remove_all(folder);
}
