/*
 * Checks the breakup store without a window or a host: request bytes, incoming pages, growth,
 * sorting, the text file, submit checks and list texts. Entry and Page build the bytes of a host
 * page, Known plays the scrip master, and Store feeds such pages through AddBreakupDataPage, so
 * its rows come in the way downloaded ones do. The store keeps two row arrays, working and saved,
 * which grow and sort together; the tests change one or the other depending on which one a
 * function reads. Each store gets its Grow before the first page is added.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "workstation/dormant/breakup/breakup_store.h"
#include "workstation/dormant/breakup/breakup_windows.h"

using namespace protocol;

namespace {

BreakupPageEntry Entry(int32_t code, int16_t firstClient = 1) {
  BreakupPageEntry e{};
  e.scripCode = code;
  e.rate = 12550;
  for (int c = 0; c < 4; ++c) {
    e.clients[c].clientCode = int16_t(c == 0 ? firstClient : c + 1);
    e.clients[c].pd = 10 * (c + 1);
    e.clients[c].pc = 5;
  }
  e.cumPd = 1, e.cumSd = 2, e.cumPc = 3, e.cumSc = 4, e.cumVb = 5, e.cumSb = 6;
  e.grossPurchase = 7, e.grossSale = 8, e.badGrossPurchase = 9, e.badGrossSale = 10;
  e.cumNetPosition = -120;
  return e;
}

// A negative `count` means the true number of entries; any other value goes into the page as it
// is, so a test can claim more entries than there are. Entries past the fourth are dropped,
// because the page has room for four.
std::vector<uint8_t> Page(const std::vector<BreakupPageEntry>& entries, int32_t count = -1) {
  BreakupDataPage p{};
  p.code = 1201;
  p.count = count < 0 ? int32_t(entries.size()) : count;
  for (size_t i = 0; i < entries.size() && i < 4; ++i) p.entries[i] = entries[i];
  std::vector<uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

// Code 999 is the one scrip the lookup does not know.
std::optional<std::string> Known(int32_t code) {
  if (code == 999) return std::nullopt;
  return "SCRIP" + std::to_string(code);
}

BreakupStore Store(std::initializer_list<int32_t> codes) {
  BreakupStore s;
  s.Grow();
  std::vector<BreakupPageEntry> entries;
  for (int32_t c : codes) entries.push_back(Entry(c));
  // Five codes, for example, make two pages: one of four entries and one holding the last.
  for (size_t at = 0; at < entries.size(); at += 4) {
    std::vector<BreakupPageEntry> four(entries.begin() + long(at), entries.begin() + long(std::min(at + 4, entries.size())));
    const auto page = Page(four);
    AddBreakupDataPage(s, page.data(), page.size(), Known, nullptr);
  }
  // CarryForwardValueText gives an empty text while listCount is 0, so the rows count as listed
  // from the start.
  s.listCount = s.rowCount;
  return s;
}

}  // namespace

TEST(BreakupRequests, GoldenBytes) {
  const BreakupDownloadRequest d = BreakupDownloadQuery(2);
  // Codes are little-endian: 1201 is 0x04B1 and goes out as B1 04. The argument 2 lands in the two
  // bytes at 6.
  const uint8_t download[8] = {0xB1, 0x04, 0, 0, 0, 0, 2, 0};
  EXPECT_EQ(0, std::memcmp(&d, download, 8));

  BreakupRecord r;
  r.scripCode = 500112;
  r.clients[0] = {1, 10, 20, 30, 40, 50, 60};
  const BreakupChangeRequest c = BreakupChangeQuery(r, 2);
  // The expected block starts as zeros, so the comparison also proves that unset fields and the
  // three unused clients go out as zero. Scrip code 500112 is 0x0007A190, hence 90 A1 07 00. The
  // clients start at byte 24 and take 28 bytes each: 24 + 4 x 28 = 136.
  uint8_t change[136] = {};
  const uint8_t head[] = {0xB2, 0x04, 0, 0, 0x90, 0xA1, 0x07, 0};
  std::memcpy(change, head, 8);
  change[22] = 2;
  const uint8_t client[] = {1, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0, 50, 0, 0, 0, 60, 0, 0, 0};
  std::memcpy(change + 24, client, 28);
  EXPECT_EQ(0, std::memcmp(&c, change, 136));

  const BreakupDetailRequest t = BreakupDetailQuery(r, 2);
  // The detail request has the same first 24 bytes as the change request apart from its code, and
  // carries no clients.
  uint8_t detail[24] = {0xB3, 0x04, 0, 0, 0x90, 0xA1, 0x07, 0};
  detail[22] = 2;
  EXPECT_EQ(0, std::memcmp(&t, detail, 24));
}

TEST(BreakupPages, BadClientCodesAndUnknownScripsAreSkipped) {
  BreakupStore s;
  ASSERT_TRUE(s.Grow());
  std::vector<int32_t> missing;
  // Client codes 0 and 5 both lie outside what a page may carry, so those two entries go without a
  // report. Only the unknown scrip 999 reaches the callback, and one row of the four is stored.
  const auto page = Page({Entry(500112), Entry(500113, 0), Entry(999), Entry(500114, 5)});
  EXPECT_EQ(1, AddBreakupDataPage(s, page.data(), page.size(), Known,
                                  [&](int32_t code) { missing.push_back(code); }));
  EXPECT_EQ(missing, std::vector<int32_t>{999});
  ASSERT_EQ(s.rowCount, 1);
  const BreakupRecord& r = s.working[0];
  EXPECT_EQ(r.scripId, "SCRIP500112");
  EXPECT_EQ(r.state, 2);
  EXPECT_EQ(r.clients[3].pd, 40);
  EXPECT_EQ(r.cumNetPosition, -120);
  EXPECT_EQ(r.badGrossSale, 10);
  // A count beyond the four a page holds, or beyond what arrived, reads no further.
  const auto big = Page({Entry(1), Entry(2), Entry(3), Entry(4)}, 90);
  EXPECT_EQ(4, AddBreakupDataPage(s, big.data(), big.size(), Known, nullptr));
  // 12 header bytes, one whole entry of 164 and 100 bytes of the next: the incomplete entry is not
  // stored.
  EXPECT_EQ(1, AddBreakupDataPage(s, big.data(), 12 + 164 + 100, Known, nullptr));
}

TEST(BreakupPages, TheStoreGrowsByAHundredAndStopsAtItsLimit) {
  BreakupStore s;
  s.rowLimit = 200;
  ASSERT_TRUE(s.Grow());
  std::string failure;
  int32_t stored = 0;
  // 60 pages offer 240 entries. The first 50 pages fill the 200 rows exactly, and the other 40
  // entries are turned away with the failure text.
  for (int p = 0; p < 60; ++p) {
    const auto page = Page({Entry(4 * p), Entry(4 * p + 1), Entry(4 * p + 2), Entry(4 * p + 3)});
    stored += AddBreakupDataPage(s, page.data(), page.size(), Known, nullptr, &failure);
  }
  EXPECT_EQ(stored, 200);
  EXPECT_EQ(s.working.size(), 200u);
  EXPECT_EQ(s.saved.size(), 200u);
  EXPECT_EQ(failure, "Memory Reallocation failure for main breakup data");
}

TEST(BreakupRows, SortFindAndCarryForward) {
  BreakupStore s = Store({500300, 500100, 500200});
  SortBreakupRows(s);
  EXPECT_EQ(s.working[0].scripCode, 500100);
  EXPECT_EQ(s.working[2].scripCode, 500300);
  // The saved rows must be sorted along with the working ones, since one index is used for both
  // arrays.
  EXPECT_EQ(s.saved[1].scripCode, 500200);
  EXPECT_EQ(FindBreakupRow(s, 500200), 1);
  EXPECT_EQ(FindBreakupRow(s, 1), -1);
  // (4 x 5 PC) x 125.50 rupees x 3 rows = 7530 rupees = 0.08 lakh.
  EXPECT_EQ(CarryForwardValueText(s), "      0.08 L");
  s.listCount = 0;
  EXPECT_EQ(CarryForwardValueText(s), "");
  // Quantities near the 32-bit edge add up in 64 bits.
  BreakupStore big = Store({1});
  // The change goes into `saved`, which is where the carry-forward value takes its PC quantities
  // and rate from. 4 x 2147483647 at 1 rupee is 8589934588 rupees, or 85899.35 lakh; a 32-bit sum
  // would already have wrapped.
  for (auto& c : big.saved[0].clients) c.pc = INT32_MAX;
  big.saved[0].rate = 100;
  EXPECT_EQ(CarryForwardValueText(big), "  85899.35 L");
}

TEST(BreakupFile, LinesOfFortyFieldsRoundTripAndBadLinesSayWhy) {
  BreakupStore s = Store({500112});
  // A reference into the store, so each ParseBreakupLine below shows its effect through `r`.
  BreakupRecord& r = s.working[0];
  const std::string line = FormatBreakupLine(r);
  // Forty fields, each closed by '|': the scrip code, four clients of seven (code, PD, SD, PC, SC,
  // VB, SB), six totals, the net position and four gross values.
  EXPECT_EQ(line,
            "500112|1|10|0|5|0|0|0|2|20|0|5|0|0|0|3|30|0|5|0|0|0|4|40|0|5|0|0|0|1|2|3|4|5|6|-120|7|8|9|10|\n");
  BreakupRecord before = r;
  r.clients[0].pd = 0;
  r.cumNetPosition = 0;
  EXPECT_EQ(0, ParseBreakupLine(s, std::string_view(line).substr(0, line.size() - 1)));
  EXPECT_EQ(r.clients[0].pd, before.clients[0].pd);
  EXPECT_EQ(r.cumNetPosition, -120);  // a negative net position is taken

  struct Case {
    std::string line;
    int error;
  };
  const std::string fields = line.substr(7, line.size() - 8);  // after "500112|", without the newline
  // The error number tells the kind of field, not its position in the line: a bad SB gives 8 even
  // in the second client. Totals start at 9 and the last gross value is 19. `fields` keeps its
  // closing '|', so adding "|11|" makes an empty field and another one, which is too many. "1x"
  // fails because a quantity must be a number to its end.
  const Case cases[] = {
      {"1|" + fields, 1},
      {"500112|7" + fields.substr(1), 2},
      {"500112|1|-1" + fields.substr(4), 3},
      {"500112|1|10|0|5|0|0|0|2|20|0|5|0|0|-3|3|30|0|5|0|0|0|4|40|0|5|0|0|0|1|2|3|4|5|6|-120|7|8|9|10|", 8},
      {"500112|1|10|0|5|0|0|0|2|20|0|5|0|0|0|3|30|0|5|0|0|0|4|40|0|5|0|0|0|-1|2|3|4|5|6|-120|7|8|9|10|", 9},
      {"500112|1|10|0|5|0|0|0|2|20|0|5|0|0|0|3|30|0|5|0|0|0|4|40|0|5|0|0|0|1|2|3|4|5|6|-120|7|8|9|-10|", 19},
      {"500112|1|10|0|5|0|0|0|2|20|0|5|0|0|0|3|30|0|5|0|0|0|4|40|0|5|0|0|0|1|2|3|4|5|6|-120|7|8|9|", 20},
      {"500112|" + fields + "|11|", 21},
      {"500112|1|1x|0|5|0|0|0|2|20|0|5|0|0|0|3|30|0|5|0|0|0|4|40|0|5|0|0|0|1|2|3|4|5|6|-120|7|8|9|10|", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseBreakupLine(s, c.line), c.error) << c.line;
  }
  EXPECT_EQ(BreakupParseErrorText(21), "Error,too many parameters.");
  EXPECT_EQ(BreakupParseErrorText(20), "Error,too few parameters.");
  // 41 fields: the first 40 went into the row before the refusal.
  ParseBreakupLine(s, "500112|5|10|0|5|0|0|0|2|20|0|5|0|0|0|3|30|0|5|0|0|0|4|40|0|5|0|0|0|1|2|3|4|5|6|-7|7|8|9|10|11|");
  // The parser takes client code 5, though a page may not carry it and it has no label.
  EXPECT_EQ(r.clients[0].clientCode, 5);
  EXPECT_EQ(r.cumNetPosition, -7);
  EXPECT_EQ(GetBreakupClientLabel(5), "");
}

TEST(BreakupFile, SaveAndLoadBack) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("brkup_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  BreakupStore s = Store({500112, 500113});
  const std::string path = (folder / BreakupFileName(14, 12, 26)).string();
  EXPECT_EQ(BreakupFileName(14, 12, 26), "BU141226.DAT");
  // Rows are written in the order given, so row 1 (500113) becomes the first line; loadedRows
  // below comes back as {1, 0} for that reason.
  EXPECT_EQ(SaveBreakupFile(s, {1, 0}, path), "Data for 2 scrip(s) saved in file " + path);
  EXPECT_EQ(SaveBreakupFile(s, {}, path), "No Break Up data present!");
  EXPECT_EQ(SaveBreakupFile(s, {0}, (folder / "missing" / "x.DAT").string()), "Error encountered in File Save!");
  {
    std::ofstream f(path, std::ios::app);
    f << "999|1\n" << std::string(1200, '7') << "\n";
  }
  s.working[0].state = 2;
  s.working[0].message = "old";
  const BreakupLoadResult load = LoadBreakupFileLines(s, path);
  EXPECT_TRUE(load.opened);
  EXPECT_EQ(load.lines, 4);
  EXPECT_EQ(load.bad, 2);
  EXPECT_EQ(load.errors, (std::vector<std::string>{"3 : Invalid Scripcode", "4 : Line longer than 999 characters"}));
  EXPECT_EQ(load.loadedRows, (std::vector<int32_t>{1, 0}));
  // Loading a row clears its state and message, as both belonged to the figures it replaces.
  EXPECT_EQ(s.working[0].state, 0);
  EXPECT_EQ(s.working[0].message, "");
  EXPECT_FALSE(LoadBreakupFileLines(s, path + ".none").opened);
  std::filesystem::remove_all(folder);
}

TEST(BreakupDetails, SubmitCheckAndChanges) {
  BreakupRecord r;
  r.clients[0] = {1, 100, 0, 0, 0, 0, 0};
  r.cumNetPosition = 100;
  r.cumSb = 0;
  EXPECT_EQ(ValidateBreakupSubmit(r), 0);
  r.cumNetPosition = 101;
  EXPECT_EQ(ValidateBreakupSubmit(r), 1);
  EXPECT_EQ(BreakupSubmitErrorText(1), "Mismatch in Net Position");
  EXPECT_EQ(NetPositionDifference(r), 1);
  // The clients' SB now adds up to 1 against a cumSb of 0, which gives error 4.
  r.clients[1] = {2, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(ValidateBreakupSubmit(r), 4);
  EXPECT_EQ(BreakupSubmitErrorText(4), "Cum. SB cannot be > prev. day's");

  struct Case {
    std::array<std::string, 5> fields;
    int32_t lot;
    std::string failure;
    int32_t pd, pc, sd;
  };
  // The fields come in the order PD, PC, SD, SC and one more. Each is stored as soon as it passes,
  // so a failure keeps the earlier ones: with "x" for SD, PD and PC are already 20 and 30 while SD
  // is still 7. An empty field counts as 0, reading stops at a space ("10 0" is 10), and only nine
  // digits are taken.
  const Case cases[] = {
      {{"10 0", "", "", "", ""}, 1, "", 10, 0, 0},
      {{"-", "", "", "", ""}, 1, "Invalid Qty in PD", 7, 7, 7},
      {{"20", "30", "x", "", ""}, 1, "Invalid Qty in SD", 20, 30, 7},
      {{"20", "30", "40", "15", ""}, 10, "SC Qty not multiple of mktlot", 20, 30, 40},
      {{"20", "30", "40", "15", ""}, 0, "", 20, 30, 40},  // no lot: every quantity is whole
      {{"1234567890", "", "", "", ""}, 1, "", 123456789, 0, 0},
  };
  for (const Case& c : cases) {
    // Sevens mark the quantities that a failed change never reached.
    BreakupClientEntry e{1, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(ChangeBreakupClient(e, c.fields, c.lot), c.failure) << c.fields[0];
    EXPECT_EQ(e.pd, c.pd);
    EXPECT_EQ(e.pc, c.pc);
    EXPECT_EQ(e.sd, c.sd);
  }

  BreakupStore s = Store({500112});
  BackupBreakupRow(s, 0);
  s.working[0].clients[0].pd = 555;
  RestoreBreakupRow(s, 0);
  EXPECT_EQ(s.working[0].clients[0].pd, 10);  // Revert

  BreakupDetailReply reply{};
  reply.clients[0] = {0, {}, 1, 1, 1, 1, 1, 1};
  reply.clients[1] = {2, {}, 9, 8, 7, 6, 5, 4};
  s.working[0].state = 0;
  ApplyBreakupDetailReply(s.working[0], reply);
  EXPECT_EQ(s.working[0].state, 2);
  // The code itself is overwritten even when it is 0; only the quantities depend on it.
  EXPECT_EQ(s.working[0].clients[0].clientCode, 0);
  EXPECT_EQ(s.working[0].clients[0].pd, 10);  // code 0: its quantities stay
  EXPECT_EQ(s.working[0].clients[1].pd, 9);
  EXPECT_EQ(s.working[0].clients[1].sb, 4);
}

TEST(BreakupList, TheRightButtonMessageField) {
  BreakupStore s = Store({500112, 500113});
  s.working[1].message = "Breakup Accepted";
  EXPECT_EQ(BreakupMessageFieldText(s, {}, -1), std::nullopt);  // no caret row: hidden
  EXPECT_EQ(BreakupMessageFieldText(s, {}, 0), "No Scrips Selected !!");
  EXPECT_EQ(BreakupMessageFieldText(s, {1}, 0), "Breakup Accepted");
  EXPECT_EQ(BreakupMessageFieldText(s, {0, 1}, 0), "Message for only 1 item can be shown");
  // The columns do not follow the order of the record: PC and SC stand before PD and SD, and SB
  // (6) before VB (5).
  EXPECT_EQ(BreakupRowTexts(s.working[0]),
            (std::vector<std::string>{"7", "8", "SCRIP500112", "-120", "3", "4", "1", "2", "6", "5", "9", "10"}));
}
