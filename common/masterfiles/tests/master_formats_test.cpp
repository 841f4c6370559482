/*
 * Pins down the formats the master files depend on: record sizes and file names by kind, the
 * trailer record, the date file, dated file names and the download list. Tables of inputs go
 * through the parsing and naming functions and are compared with literal results, so a changed
 * offset or name shows up here. Only the search for the newest dated master touches the disk, in a
 * temporary folder of its own.
 */
#include "common/masterfiles/master_formats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/masterfiles/download_list.h"

namespace fs = std::filesystem;
using namespace masterfiles;

namespace {

// For scrip and detail the delete flag is the extra byte after the data (offset 97 of a 98-byte
// increment). For series it is the last data byte, 174, and the increment's extra byte 175 is not
// the flag.
TEST(MasterLayouts, SizesNamesAndDeleteFlags) {
  struct Row {
    MasterKind kind;
    size_t record, increment, flag;
    const char* master;
    const char* increment45;
    const char* full;
  };
  const Row rows[] = {
      {MasterKind::kScrip, 97, 98, 97, "scrip.mas", "SMIN045", "SCRIPMAS"},
      {MasterKind::kDetail, 216, 217, 216, "scripdet.mas", "SMIND045", "SCRMAS2"},
      {MasterKind::kSeries, 175, 176, 174, "Series_D.mas", "DMIN045", "SERIES"},
  };
  for (const auto& r : rows) {
    const auto& l = LayoutOf(r.kind);
    EXPECT_EQ(l.recordSize, r.record);
    EXPECT_EQ(l.incrementRecordSize, r.increment);
    EXPECT_EQ(l.deleteFlagOffset, r.flag);
    EXPECT_STREQ(l.masterName, r.master);
    EXPECT_EQ(IncrementFileName(r.kind, 45), r.increment45);
    EXPECT_STREQ(l.fullRemote, r.full);
  }
  // Three digits is a least width, as in "045"; four digits are not cut.
  EXPECT_EQ(IncrementFileName(MasterKind::kScrip, 6805), "SMIN6805");
}

TEST(MasterTrailer, GoldenBytesAndReading) {
  const MasterTrailer t{68, 5, "25-04-2014"};
  const std::string merged = MakeTrailer(97, t, '\0');
  // Version 68 is the byte 0x44, release 5 the byte 0x05, and ten date characters follow: 12
  // bytes, then 85 of filler to make 97. The literal is split because a hex escape would otherwise
  // swallow the digits of the date.
  EXPECT_EQ(merged, std::string("\x44\x05" "25-04-2014", 12) + std::string(85, '\0'));
  const std::string rewritten = MakeTrailer(175, t, ' ');
  EXPECT_EQ(rewritten, std::string("\x44\x05" "25-04-2014", 12) + std::string(163, ' '));
  EXPECT_EQ(t.IncrementNumber(), 6805);

  // Trailer only: no data records, the trailer is the whole file.
  auto info = ReadTrailer(merged, 97);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->recordCount, 0u);
  EXPECT_EQ(info->trailer.date, "25-04-2014");
  EXPECT_EQ(info->displayText, "25-04-2014");
  // Four blocks of 97 bytes: the last is the trailer, which leaves three data records.
  info = ReadTrailer(std::string(97 * 3, 'k') + merged, 97);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->recordCount, 3u);
  // Shorter than a record: no trailer, no base.
  std::string error;
  EXPECT_FALSE(ReadTrailer(merged.substr(0, 96), 97, &error));
  EXPECT_FALSE(error.empty());
}

TEST(MasterDateFile, Lines) {
  struct Case {
    const char* text;
    bool ok;
    const char* date;
    int version, release, gap;
    int64_t size;
  };
  // A good line comes back with its date turned round, from 2014-04-25 to 25-04-2014. Lines
  // starting with ';' are passed over and the first other line counts, so the second row's
  // 2000-01-01 line has no effect.
  const Case cases[] = {
      {"2014-04-25|68|5|5|12416\n", true, "25-04-2014", 68, 5, 5, 12416},
      {";comment\r\n;more\r\n2026-12-15|3|1|99|970\r\n2000-01-01|1|1|1|1\n", true, "15-12-2026", 3, 1, 99, 970},
      {"2014/04/25|255|0|0|97", true, "25-04-2014", 255, 0, 0, 97},  // separators are not read
      {"2014-04-25|68|5|5", false, "", 0, 0, 0, 0},                   // four fields
      {"2014-04-25|256|5|5|97", false, "", 0, 0, 0, 0},
      {"2014-04-25|68|-1|5|97", false, "", 0, 0, 0, 0},
      {"2014-04-25|68|x|5|97", false, "", 0, 0, 0, 0},
      {"14-04-25|68|5|5|97", false, "", 0, 0, 0, 0},
      {";only a comment\n", false, "", 0, 0, 0, 0},
      {"", false, "", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto parsed = ParseMasterDateFile(c.text, &error);
    // An ASSERT, because the checks below read through `parsed` and need it to hold a value.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(parsed->trailer.date, c.date);
    EXPECT_EQ(parsed->trailer.version, c.version);
    EXPECT_EQ(parsed->trailer.release, c.release);
    EXPECT_EQ(parsed->maxGap, c.gap);
    EXPECT_EQ(parsed->expectedSize, c.size);
  }
  EXPECT_FALSE(ParseMasterDateFile(std::string(140, '1')));
}

TEST(DatedMasterNames, DatesAndNewest) {
  struct Case {
    const char* name;
    MasterKind kind;
    bool dated;
  };
  // A dated name needs the kind's own prefix, exactly six digits and the MAS ending, in capitals
  // or small letters. SCRIPDET must not pass as a scrip, although it starts with the same letters.
  const Case cases[] = {
      {"SCRIP_250414.MAS", MasterKind::kScrip, true},   {"scrip_250414.mas", MasterKind::kScrip, true},
      {"SCRIP_2504.MAS", MasterKind::kScrip, false},    {"SCRIP_25041A.MAS", MasterKind::kScrip, false},
      {"SCRIPDET_250414.MAS", MasterKind::kDetail, true}, {"SCRIPDET_250414.MAS", MasterKind::kScrip, false},
      {"SCRIP_250414.TXT", MasterKind::kScrip, false},  {"SCRIP_250414.MAS", MasterKind::kSeries, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DatedMasterNameDate(c.name, c.kind).has_value(), c.dated) << c.name;

  struct Order {
    NameDate a, b;
    int sign;
  };
  const Order orders[] = {
      {{25, 4, 14}, {30, 3, 13}, 1},  // years first
      {{1, 5, 14}, {30, 4, 14}, 1},   // then months
      {{2, 5, 14}, {1, 5, 14}, 1},    // then days
      {{2, 5, 14}, {2, 5, 14}, 0},
      {{31, 12, 13}, {1, 1, 14}, -1},
  };
  for (const auto& o : orders) {
    const int got = CompareNameDates(o.a, o.b);
    // Reduced to -1, 0 or 1, since just the sign of the comparison is fixed.
    EXPECT_EQ((got > 0) - (got < 0), o.sign);
  }
  EXPECT_EQ(DatedMasterName(MasterKind::kScrip, {25, 4, 14}), "SCRIP_250414.MAS");
  EXPECT_EQ(DatedMasterName(MasterKind::kDetail, {5, 1, 24}), "SCRIPDET_050124.MAS");

  const fs::path dir = fs::temp_directory_path() / ("kdp-names-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // SCRIP_300313 sorts last by name but is from 2013, so it catches a search that compares text
  // instead of dates. SCRIP_2604 has four digits and must be passed over.
  for (const char* n : {"SCRIP_300313.MAS", "SCRIP_250414.MAS", "SCRIP_2604.MAS", "SCRIP_150114.MAS",
                        "SCRIPDET_010199.MAS", "scrip.mas"}) {
    std::ofstream(dir / n) << "x";
  }
  // The empty path makes a missing result fail the comparison instead of being read.
  EXPECT_EQ(FindNewestDatedMaster(dir, MasterKind::kScrip).value_or(fs::path()).filename(), "SCRIP_250414.MAS");
  EXPECT_EQ(FindNewestDatedMaster(dir, MasterKind::kDetail).value_or(fs::path()).filename(), "SCRIPDET_010199.MAS");
  fs::remove_all(dir);
  EXPECT_FALSE(FindNewestDatedMaster(dir, MasterKind::kScrip));
}

// Of the twelve lines four are kept and five are refused with a problem each. The comment, the
// empty line and the line after it give neither. SMDATE names no folder and so takes 4 from
// RELNOTE, the last line kept before it.
TEST(DownloadList, LinesFoldersAndRefusals) {
  const std::string text =
      "; the equity list\r\n"
      "SCRIP_151226.MAS|SCRIP_151226.MAS|0|970|1\r\n"
      "SCRIPTXT|SCRIP_151226.TXT|1|1234\r\n"          // keeps folder 1
      "RELNOTE|RELNOTE|1|10|4\r\n"
      "BAD|BAD|x|10|1\r\n"                            // mode not a number: refused
      "SHORT|SHORT|1\r\n"                             // three fields: refused
      "EVIL|../../etc/passwd|0|1|1\r\n"               // leaves the installation: refused
      "ABS|/etc/passwd|0|1|1\r\n"
      "BAD\tNAME|X|0|1|1\r\n"                          // a control character in the remote name
      "SMDATE|SMDATE|13|0\r\n"
      "\r\n"
      "AFTER|AFTER|0|1|1\r\n";                        // after the empty line: not read
  const auto parse = ParseDownloadList(text);
  ASSERT_EQ(parse.lines.size(), 4u);
  EXPECT_EQ(parse.lines[0].remote, "SCRIP_151226.MAS");
  EXPECT_EQ(parse.lines[0].size, 970);
  EXPECT_EQ(parse.lines[1].local, "SCRIP_151226.TXT");
  EXPECT_EQ(parse.lines[1].folderCode, 1);
  EXPECT_EQ(parse.lines[1].rawLine, "SCRIPTXT|SCRIP_151226.TXT|1|1234");
  EXPECT_EQ(parse.lines[2].folderCode, 4);
  EXPECT_EQ(parse.lines[3].mode, kListScripUpdate);
  EXPECT_EQ(parse.lines[3].folderCode, 4);  // a refused line does not change the carried code
  EXPECT_EQ(parse.problems.size(), 5u);

  // Capacity and overlong lines.
  std::string many;
  for (int i = 0; i < 5; ++i) many += "F" + std::to_string(i) + "|F|0|1|1\n";
  many += "LONG|" + std::string(200, 'x') + "|0|1|1\n";
  // At most 3 lines of at most 100 characters: F0 to F2 are kept, F3 and F4 together make one
  // problem, and the LONG line makes the other.
  const auto capped = ParseDownloadList(many, {3, 100});
  EXPECT_EQ(capped.lines.size(), 3u);
  EXPECT_EQ(capped.problems.size(), 2u);  // the capacity once, the long line once

  const std::pair<int, const char*> folders[] = {{1, "Master files"}, {2, "Export"}, {3, "Profile"},
                                                 {4, "Sub Systems"},  {5, "LogFiles"}, {6, "User"},
                                                 {0, ""},             {9, ""}};
  for (const auto& [code, folder] : folders) EXPECT_EQ(FolderForCode(code), folder) << code;
  // Two dots are refused as a path step of their own but accepted inside a name, as in "a..b".
  for (const char* bad : {"", "..", "a/../../b", "\\x", "C:\\x", "a\nb"}) EXPECT_FALSE(IsSafeRelativeName(bad)) << bad;
  for (const char* good : {"SCRIP.MAS", "Sub Systems/kdp", "a..b"}) EXPECT_TRUE(IsSafeRelativeName(good)) << good;
}

}  // namespace
