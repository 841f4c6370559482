// The trade backup file: the one-minute step back and the download start it
// gives, a round trip through the trade book, the files started afresh, and
// its writing with the day's trade files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/xor_checksum.h"
#include "workstation/trades/files/tests/trade_files_fixture.h"
#include "workstation/trades/files/trade_backup_file.h"
#include "workstation/trades/files/trade_files.h"
#include "workstation/trades/pipeline/other_bookings.h"

using namespace tradefilestest;

namespace {

// Checks how the backup file carries a day's trades and last trade time over to the next log-on.
// The tests write the book with WriteTradeBackupFile, empty it, then reopen the file through
// OpenTradeDownloadFile, which reports the latest time, the trades loaded and whether it started
// afresh. TradeDownloadStart takes that time back a minute to find where the download begins, with
// this midnight as its floor.
constexpr const char* kMidnight = "2026-12-15:00:00:00";

// The seconds stay while the minute borrows from hour, day, month and year: 2012-03-01:00:00:30
// lands on 29 February, the same time in 2011 on the 28th. A missing time, a letter or month 13
// gives no stamp.
TEST(MinusOneMinute, StepsBackAcrossHoursDaysMonthsAndYears) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"2026-12-15:10:11:12", "2026-12-15:10:10:12"},
      {"2026-12-15:10:00:59", "2026-12-15:09:59:59"},
      {"2012-03-01:00:00:30", "2012-02-29:23:59:30"},
      {"2011-03-01:00:00:30", "2011-02-28:23:59:30"},
      {"2011-01-01:00:00:05", "2010-12-31:23:59:05"},
      {"2026-05-01:00:00:00", "2026-04-30:23:59:00"},
      {"2026-08-01:00:00:00", "2026-07-31:23:59:00"},
      {"2026-12-15", ""},
      {"2026-12-15:10:11:1x", ""},
      {"2026-13-15:10:11:12", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MinusOneMinute(c.in), c.out) << c.in;
}

// The start holds no date, so a step into yesterday must stop at midnight: 00:00:40 would
// otherwise turn into 23:59:40 of the wrong day. Unreadable text starts from midnight too.
TEST(TradeDownloadStart, AMinuteBeforeTheLastTradeAndNeverBeforeMidnight) {
  const struct {
    const char* latest;
    std::array<uint8_t, 3> start;
  } cases[] = {
      {kMidnight, {0, 0, 0}},
      {"2026-12-15:10:11:12", {10, 10, 12}},
      {"2026-12-15:09:00:00", {8, 59, 0}},
      {"2026-12-15:00:00:40", {0, 0, 0}},  // a minute before is yesterday
      {"2026-12-15:00:01:40", {0, 0, 40}},
      {"not a time", {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(TradeDownloadStart(c.latest, kMidnight), c.start) << c.latest;
}

class TradeBackupTest : public TradeFilesTest {
 protected:
  std::filesystem::path Path() const { return dir_ / "TR1001101.TBF"; }
  // Book gives each trade the time 10:11:12; this overwrites it in the book, so the index, from 0,
  // must be of a trade already booked.
  void SetTime(int32_t index, uint8_t h, uint8_t m, uint8_t s) {
    TradeRecord* t = TradeAt(index);
    t->TradeTime[0] = h, t->TradeTime[1] = m, t->TradeTime[2] = s;
  }
  // Reopens the file with the real loader, so loaded trades land in the book that TradeCount and
  // TradeAt read.
  TradeDownloadFileResult Open(bool full = false, bool load = true) {
    TradeDownloadFileRequest r;
    r.path = Path();
    r.midnight = kMidnight;
    r.fullDownload = full;
    r.loadTrades = load;
    r.load = [](std::span<const std::byte> file) { return LoadTradesFromFile(file); };
    return OpenTradeDownloadFile(r);
  }
};

// The stamp follows the latest trade time, not the booking order: 14:02:09 is the second of three
// trades, and the download then starts at 14:01:09.
TEST_F(TradeBackupTest, RoundTripKeepsEveryTradeAndTheLastTradeTime) {
  Book({.number = 1});
  Book({.number = 2, .side = 'S'});
  Book({.number = 3});
  SetTime(0, 10, 11, 12);
  SetTime(1, 14, 2, 9);  // the last trade, booked before a later-booked earlier one
  SetTime(2, 11, 0, 0);
  std::vector<TradeRecord> booked = {*TradeAt(0), *TradeAt(1), *TradeAt(2)};
  std::string error;
  ASSERT_EQ(WriteTradeBackupFile(Path(), kMidnight, &error), 0) << error;

  const std::vector<uint8_t> bytes = FileBytes(Path());
  // The stamp begins at byte 4; its 19 characters and closing zero fill the header up to byte 24,
  // where the records start.
  ASSERT_EQ(bytes.size(), 24u + 3 * 124);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 4), "2026-12-15:14:02:09");
  EXPECT_EQ(0, std::memcmp(bytes.data() + 24, booked.data(), 3 * sizeof(TradeRecord)));
  std::FILE* f = std::fopen(Path().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(VerifyXorChecksum(f), 1);
  std::fclose(f);

  // The next log-on of the day: an empty book takes the file's trades.
  ResetTrades();
  // The book is emptied first, so the three trades counted below can only come from the file.
  tradestest::AllocateTestTradeStores();
  const TradeDownloadFileResult opened = Open();
  EXPECT_FALSE(opened.freshFile) << opened.note;
  EXPECT_EQ(opened.latestTradeTime, "2026-12-15:14:02:09");
  EXPECT_EQ(opened.loaded, 3);
  ASSERT_EQ(TradeCount(), 3);
  const uint32_t second = TradeAt(1)->TradeNumber;
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(TradeAt(1)->Side, 'S');
  EXPECT_EQ(TradeDownloadStart(opened.latestTradeTime, kMidnight), (std::array<uint8_t, 3>{14, 1, 9}));
}

// With loading off, the file still gives the time to resume from, here Book's 10:11:12, but its
// trade stays out of the book.
TEST_F(TradeBackupTest, AnAdministratorTakesTheStampButNotTheTrades) {
  Book({.number = 1});
  std::string error;
  ASSERT_EQ(WriteTradeBackupFile(Path(), kMidnight, &error), 0);
  ResetTrades();
  tradestest::AllocateTestTradeStores();
  const TradeDownloadFileResult opened = Open(false, false);
  EXPECT_EQ(opened.latestTradeTime, "2026-12-15:10:11:12");
  EXPECT_EQ(opened.loaded, 0);
  EXPECT_EQ(TradeCount(), 0);
}

// Each case must leave an empty file, load nothing, give a note and fall back to midnight, so the
// download covers the whole day. A full download does this even to an undamaged file.
TEST_F(TradeBackupTest, FilesThatCannotBeTrustedStartAfreshFromMidnight) {
  enum Damage { kNone, kMissing, kTorn, kFlipped, kOtherDay };
  const struct {
    const char* name;
    Damage damage;
    bool full;
  } cases[] = {
      {"full download asked", kNone, true},
      {"missing", kMissing, false},
      {"torn by a crash", kTorn, false},
      {"a record byte changed", kFlipped, false},
      {"of yesterday", kOtherDay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTrades();
    tradestest::AllocateTestTradeStores();
    Book({.number = 1});
    Book({.number = 2});
    std::string error;
    ASSERT_EQ(WriteTradeBackupFile(Path(), c.damage == kOtherDay ? "2026-12-14:00:00:00" : kMidnight, &error), 0);
    if (c.damage == kOtherDay) {
      // Trades of the 15th do not move a stamp of the 14th.
      std::vector<uint8_t> bytes = FileBytes(Path());
      ASSERT_STREQ(reinterpret_cast<const char*>(bytes.data() + 4), "2026-12-14:00:00:00");
    }
    if (c.damage == kMissing) std::filesystem::remove(Path());
    // Keeps the first record whole and cuts the second after 60 of its 124 bytes; even the whole
    // one must not be loaded.
    if (c.damage == kTorn) std::filesystem::resize_file(Path(), 24 + 124 + 60);
    if (c.damage == kFlipped) {
      std::FILE* f = std::fopen(Path().c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      // Byte 40 of the first record: size and stamp stay right, so only the changed content can
      // give it away.
      std::fseek(f, 24 + 40, SEEK_SET);
      std::fputc(0x5A, f);
      std::fclose(f);
    }
    // Emptied again, or the two trades booked for the write would spoil the count of 0 below.
    ResetTrades();
    tradestest::AllocateTestTradeStores();
    const TradeDownloadFileResult opened = Open(c.full);
    EXPECT_TRUE(opened.freshFile);
    EXPECT_FALSE(opened.note.empty());
    EXPECT_EQ(opened.latestTradeTime, kMidnight);
    EXPECT_EQ(opened.loaded, 0);
    EXPECT_EQ(TradeCount(), 0);
    ASSERT_TRUE(std::filesystem::exists(Path()));
    EXPECT_EQ(std::filesystem::file_size(Path()), 0u);
  }
}

// The backup is written when the trade files open and again when they close. If the closing write
// fails, the files stay open and the log names the path, and the next close writes both trades.
TEST_F(TradeBackupTest, WrittenWithTheTradeFilesAndAFailureIsOwed) {
  ResetTradeFiles();
  TradeFilesContext& c = TradeFiles().context;
  c.session = TestSession;
  c.normalFile = [this] { return dir_ / "Tr151226.B101"; };
  c.oddLotFile = [this] { return dir_ / "TO151226.B101"; };
  const std::filesystem::path blocked = dir_ / "no such folder" / "TR1001101.TBF";
  std::filesystem::path backup = Path();
  // Captured by reference, so assigning to backup later redirects the write without setting the
  // hook again.
  c.backupFile = [&backup] { return backup; };
  c.showBox = [](std::string_view, std::string_view, uint32_t) { return 0; };
  c.startSlipTimer = [] { return true; };
  c.stopSlipTimer = [] {};
  std::vector<std::string> lines;
  c.log = [&lines](std::string_view line) { lines.emplace_back(line); };

  Book({.number = 1});
  ASSERT_EQ(OpenTradeFiles(), 0);
  EXPECT_EQ(FileBytes(Path()).size(), 24u + 124);  // the log-on's book, at once
  Book({.number = 2});
  backup = blocked;
  EXPECT_EQ(WriteAndCloseTradeFiles(), -1);
  EXPECT_TRUE(TradeFilesOpen());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("no such folder"), std::string::npos);
  backup = Path();
  EXPECT_EQ(WriteAndCloseTradeFiles(), 0);
  EXPECT_EQ(FileBytes(Path()).size(), 24u + 2 * 124);
  // The hooks refer to this test's locals, so the reset comes while those still exist.
  ResetTradeFiles();
}

}  // namespace
