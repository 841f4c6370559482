/*
 * Tests the admin log from the bytes of single entries up to whole files on disk. The fixture
 * gives each test its own folder, a fixed clock and lists that collect failure reports and
 * notices, and it resets the process-wide tables and hooks. Most tests start the logs, record
 * actions, save, and then compare counts or file contents at fixed offsets. One kills a child
 * process to check that unsaved entries survive in the journal.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/xor_checksum.h"
#include "protocol/byte_reader.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/admin/admin_log_layout.h"
#include "workstation/limits/admin/trader_limit_tables.h"

namespace fs = std::filesystem;

namespace {

struct AdminLogTest : ::testing::Test {
  fs::path folder;
  // Hour, minute, second, day, month and year: 10:20:30 on 14-12-2026, which the expected file
  // names and CSV lines repeat.
  int clock[6] = {10, 20, 30, 14, 12, 2026};
  std::vector<std::string> reports;
  std::vector<std::string> notices;

  void SetUp() override {
    // The process id and test name keep tests running side by side out of each other's folders.
    folder = fs::temp_directory_path() / ("kdp-adminlog-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Tables and hooks outlive a test, so what an earlier one left must go before this one starts.
    ResetTraderLimitTables();
    AdminLogSourceHooks() = {};
  }
  void TearDown() override {
    // The logs stop before their folder is removed and before the fixture captured by the
    // context's callbacks is destroyed.
    StopAdminLogs();
    fs::remove_all(folder);
  }
  // Trader 200 can start the logs, while 101 is the one the tests use as non-administrator. The
  // callbacks capture `this`, so the context must not be used after the fixture is gone.
  AdminLogContext Context(int32_t trader = 200) {
    AdminLogContext c;
    c.loggedTraderId = trader;
    c.memberNumber = 1001;
    c.installFolder = folder;
    c.hostClock = [this](int (&out)[6]) { std::memcpy(out, clock, sizeof clock); };
    c.report = [this](const std::string& text) { reports.push_back(text); };
    c.inform = [this](const std::string& text) { notices.push_back(text); };
    return c;
  }
  fs::path Admin() const { return folder / "LogFiles" / "Admin"; }
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int32_t Word(const std::string& bytes, size_t at) const {
    return int32_t(protocol::LoadLe32(bytes.data() + at));
  }
};

// Pins the binary layout of each entry kind by size and offset, so a shifted field fails here
// before it can make existing files unreadable.
TEST(AdminLogLayout, GoldenEntries) {
  const admin_log::Clock at{10, 20, 30, 14, 12, 2026};
  TraderLimitRecord row;
  row.traderId = 101;
  std::strcpy(row.alias, "KDPTRADER");
  SetFlagsFromRights(row, 0x1FFFFFFF, false);
  row.grossBuy = 500;
  const std::vector<uint8_t> trader = admin_log::TraderEntry(row, at, 16, "Download successful");
  ASSERT_EQ(trader.size(), 122u);
  EXPECT_EQ(protocol::LoadLe32(trader.data()), 101u);
  EXPECT_STREQ(reinterpret_cast<const char*>(trader.data() + 4), "KDPTRADER");
  // Seventeen flag characters fill bytes 16 to 32, and the six clock bytes follow at 33 with the
  // year cut to two digits, 2026 to 26.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(trader.data() + 16), 17), "YYYYYYYYYYYYYYYNN");
  EXPECT_EQ(std::vector<uint8_t>(trader.begin() + 33, trader.begin() + 39), (std::vector<uint8_t>{10, 20, 30, 14, 12, 26}));
  EXPECT_EQ(protocol::LoadLe16(trader.data() + 42), 16);
  EXPECT_EQ(protocol::LoadLe32(trader.data() + 46), 500u);
  EXPECT_EQ(int32_t(protocol::LoadLe32(trader.data() + 54)), -1);
  EXPECT_STREQ(reinterpret_cast<const char*>(trader.data() + 74), "Download successful");

  const std::vector<uint8_t> general = admin_log::GeneralEntry(101, "RESET PASSWORD", at, std::string(60, 'x').c_str());
  ASSERT_EQ(general.size(), 100u);
  EXPECT_STREQ(reinterpret_cast<const char*>(general.data() + 4), "RESET PASSWORD");
  EXPECT_STREQ(reinterpret_cast<const char*>(general.data() + 24), "-");  // never a password
  EXPECT_STREQ(reinterpret_cast<const char*>(general.data() + 35), "-");
  // The text starts at byte 52 of a 100-byte entry, leaving 48 bytes: 47 characters and the
  // closing null.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(general.data() + 52)), 47u);  // 60 cut to 47

  AdminLogScripValues scrip{101, 500112, 100, -1, "SBIN", 'E'};
  const std::vector<uint8_t> s = admin_log::ScripEntry(scrip, at, 9, "added");
  ASSERT_EQ(s.size(), 88u);
  EXPECT_EQ(protocol::LoadLe32(s.data() + 4), 500112u);
  EXPECT_EQ(protocol::LoadLe16(s.data() + 36), 9);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.data() + 40), "added");
  ASSERT_EQ(admin_log::CurrencyScripEntry(scrip, at, 9, "added").size(), 116u);
  // The currency entry is 28 bytes longer than the plain one, 116 against 88, and its action code
  // sits 28 bytes later, at 64 instead of 36.
  EXPECT_EQ(admin_log::CurrencyScripEntry(scrip, at, 9, "added")[64], 9);
  AdminLogGroupValues group{101, 10.5, -1.0, "A"};
  const std::vector<uint8_t> g = admin_log::GroupEntry(group, at, 12, "group");
  ASSERT_EQ(g.size(), 84u);
  double buy = 0;
  // Byte 4 need not be aligned for a double, so the value is copied out.
  std::memcpy(&buy, g.data() + 4, 8);
  EXPECT_EQ(buy, 10.5);
  EXPECT_STREQ(reinterpret_cast<const char*>(g.data() + 26), "A");
  EXPECT_EQ(protocol::LoadLe16(g.data() + 80), 12);
}

// Start returns 0 for this trader, after which logging and saving do nothing and no file appears.
TEST_F(AdminLogTest, NonAdministratorRecordsNothing) {
  EXPECT_EQ(StartAdminLogs(Context(101)), 0);
  LogAdminAction(101, kAdminPasswordReset, "Password Reset successfully");
  EXPECT_EQ(AdminLogEntryCounts().general, 0);
  EXPECT_EQ(SaveAdminLogs(), 0);
  EXPECT_FALSE(fs::exists(Admin() / "AdLog1001.adf"));
}

// The second start must not discard the first save: its entries are expected after those already
// in the file.
TEST_F(AdminLogTest, FilesOfTwoLogonsAreMergedFirstLogonFirst) {
  ASSERT_EQ(StartAdminLogs(Context()), 1);
  for (int i = 0; i < 51; ++i) LogAdminAction(101, kAdminPasswordReset, "first");  // the 51st grows the store
  // A failed download is counted as a trader-wise entry, not a general one, even with trader -1.
  LogAdminAction(-1, kAdminTraderDownloadFailed, "Query For Trade Limits Download Failed");
  ASSERT_EQ(SaveAdminLogs(), 1);
  StopAdminLogs();
  ASSERT_EQ(StartAdminLogs(Context()), 1);
  LogAdminAction(101, kAdminPasswordReset, "second");
  ASSERT_EQ(SaveAdminLogs(), 1);

  const std::string adf = Read(Admin() / "AdLog1001.adf");
  ASSERT_GE(adf.size(), 40u);
  std::FILE* f = std::fopen((Admin() / "AdLog1001.adf").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(VerifyXorChecksum(f), 1);
  std::fclose(f);
  EXPECT_EQ(Word(adf, 4), 1001);
  EXPECT_EQ(Word(adf, 8), 1);   // trader-wise
  EXPECT_EQ(Word(adf, 20), 52); // general
  // A 40-byte header, one trader entry of 122 and 52 general entries of 100 make 5362 bytes: 51
  // from the first logon and one from the second.
  EXPECT_EQ(adf.size(), 40u + 122 + 52 * 100);
  const size_t general = 40 + 122;
  EXPECT_STREQ(adf.c_str() + general + 52, "first");
  EXPECT_STREQ(adf.c_str() + general + 51 * 100 + 52, "second");
  const std::string adl = Read(Admin() / "Ad141226" "1001.adl");
  // The dated copy, named from day 14-12-26 and member 1001, equals the main file without its
  // first four bytes.
  EXPECT_EQ(adl, adf.substr(4));
  StopAdminLogs();
  EXPECT_FALSE(fs::exists(Admin() / "AdLog1001.jnl"));  // nothing left unsaved
}

// SIGKILL gives the child no chance to save or clean up, so whatever the parent recovers must
// already have been in the journal when each action was logged.
TEST_F(AdminLogTest, JournalOfAKilledWorkstationIsMergedAtTheNextStart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StartAdminLogs(Context());
    LogAdminAction(101, kAdminPasswordReset, "before the crash");
    LogAdminAction(101, kAdminPasswordReset, "second before the crash");
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms that the child died by the signal and did not reach _exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(Admin() / "AdLog1001.jnl"));
  ASSERT_EQ(StartAdminLogs(Context()), 1);
  EXPECT_EQ(AdminLogEntryCounts().general, 2);
  // A recovery is news, not a failure.
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(notices, std::vector<std::string>{"Admin log: 2 entries recovered from the journal"});
  LogAdminAction(101, kAdminPasswordReset, "after");
  ASSERT_EQ(SaveAdminLogs(), 1);
  const std::string adf = Read(Admin() / "AdLog1001.adf");
  EXPECT_EQ(Word(adf, 20), 3);
  // No trader-wise entry exists here, so the first general entry follows the 40-byte header
  // directly.
  EXPECT_STREQ(adf.c_str() + 40 + 52, "before the crash");
}

// Starts with an unreadable main file and a CSV dated a day before the fixed clock. Both must be
// kept under a name with a dash suffix, with one report for each.
TEST_F(AdminLogTest, DamagedAdfAndEarlierCsvAreKeptAside) {
  fs::create_directories(Admin());
  std::ofstream(Admin() / "AdLog1001.adf") << "not an admin log";
  std::ofstream(Admin() / "AdSLog1001.CSV") << "13-12-2026,Time,10:00:00,No.Of Records = ,0\n";
  ASSERT_EQ(StartAdminLogs(Context()), 1);
  // The row supplies trader 0 and the window supplies 101; the expected CSV line begins with 101,
  // so the window's trader fills the gap.
  AdminLogSourceHooks().scripRow = [](int32_t, AdminLogScripValues& v) {
    v = {0, 1001, 5, 5, "USDINR", 'X'};
    return true;
  };
  AdminLogSourceHooks().windowTrader = [] { return 101; };
  LogAdminAction(0, kAdminScripLimitAdded, "currency");
  ASSERT_EQ(SaveAdminLogs(), 1);
  int kept = 0;
  for (const auto& e : fs::directory_iterator(Admin())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("AdLog1001-", 0) == 0 || name.rfind("AdSLog1001-", 0) == 0) ++kept;
  }
  EXPECT_EQ(kept, 2);
  const std::string csv = Read(Admin() / "AdSLog1001.CSV");
  EXPECT_EQ(csv.substr(0, 43), "14-12-2026,Time,10:20:30,No.Of Records = ,1");
  EXPECT_NE(csv.find("101,1001,USDINR,5,5,10:20:30,14-12-26,9,,0,currency\n"), std::string::npos);
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace

namespace {

TEST_F(AdminLogTest, DownloadedRowsAreLoggedUntilTheFirstDownloadEnds) {
  ASSERT_EQ(StartAdminLogs(Context()), 1);
  ASSERT_EQ(AllocTraderLimitTables(), 1);
  // A 12-byte header and two 52-byte records, so the second trader id lies at 12 + 52 = 64.
  std::vector<uint8_t> page(12 + 52 * 2, 0);
  protocol::StoreLe32(page.data(), 22003);
  protocol::StoreLe32(page.data() + 4, 2);
  protocol::StoreLe32(page.data() + 12, 101);
  protocol::StoreLe32(page.data() + 64, 0);  // trader 0 is not logged
  ASSERT_EQ(StoreLimitsDownloadRecord(page), 1);
  EXPECT_EQ(AdminLogEntryCounts().traderWise, 1);
  // Once the first download has ended, the same page is still stored but adds no log entry, so the
  // count stays at 1.
  TraderLimitTablesState().firstDownloadEnded = true;
  ASSERT_EQ(StoreLimitsDownloadRecord(page), 1);
  EXPECT_EQ(AdminLogEntryCounts().traderWise, 1);
  ResetTraderLimitTables();
}

}  // namespace
