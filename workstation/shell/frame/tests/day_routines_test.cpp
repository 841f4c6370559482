// The routines of the working day: the host version check, the broadcast log
// housekeeping, the superseded masters and the version document's limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"
#include "workstation/shell/frame/day_routines.h"
#include "workstation/shell/frame/frame_state.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary directory and has message boxes
// logged to boxes.log there, so a test can read what the user would have been shown. The frame
// state and the environment belong to the whole process, so both are put back before and after
// each test.
class DayRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp_day_" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.log").c_str(), 1);
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    ResetFrame();
  }
  void TearDown() override {
    ResetFrame();
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    // With an error code passed in, a failed clean-up does not throw out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // A file that does not exist reads as an empty string, so looking for a text in it simply finds
  // nothing.
  std::string Read(const fs::path& path) const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  void Script(const std::string& rules) {
    // The unnamed stream closes at the end of this statement, so the rules are completely on disk
    // before the variable points to them.
    std::ofstream(folder_ / "answers.txt") << rules;
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "answers.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }

  platform::ScopedWindowSystem windows_;
  fs::path folder_;
};

// The years count from 1900: 126 gives the 2026 in BroSum2026.CSV and 125 the 2025 of the file to
// drop. The month counts from 1, so 12 is December.
protocol::TraderLogonReply Reply(uint8_t version, uint8_t release) {
  protocol::TraderLogonReply reply{};
  reply.code = 1131;
  reply.hostVersion = version;
  reply.hostRelease = release;
  reply.year = 126;
  reply.month = 12;
  reply.day = 15;
  reply.previousYear = 125;
  reply.hour = 9;
  reply.minute = 5;
  reply.second = 7;
  return reply;
}

// The check returns 1 to go on and 0 to stop. Version 67 stops with a box; version 68 passes.
TEST_F(DayRoutinesTest, HostVersionCheck) {
  ScripMasterState scrips;
  EXPECT_EQ(CheckHostVersion(Reply(67, 0), scrips), 0);
  EXPECT_NE(Read(folder_ / "boxes.log").find("KDP Version Mismatch."), std::string::npos);
  // Release 0 asks nothing; a newer release asks, and No stops.
  EXPECT_EQ(CheckHostVersion(Reply(68, 0), scrips), 1);
  EXPECT_EQ(Read(folder_ / "boxes.log").find("KDP Release Mismatch."), std::string::npos);
  // The first rule answers one box only. The first check of release 1 therefore gets No and
  // returns 0, and the second falls through to Yes and returns 1.
  Script("\"! Warning !\" -> NO once\n\"! Warning !\" -> YES\n");
  EXPECT_EQ(CheckHostVersion(Reply(68, 1), scrips), 0);
  EXPECT_EQ(CheckHostVersion(Reply(68, 1), scrips), 1);
  // The master trailer of the same version and release takes today's host date.
  scrips = ScripMasterState{};
  scrips.detailTrailer.Version = 9;
  scrips.scripTrailer.Version = 3;
  scrips.scripTrailer.Release = 4;
  auto reply = Reply(68, 0);
  // Bytes 0 and 1 carry the master's version and release. 3 and 4 equal the scrip trailer's, so
  // that one is dated 15-12-26; the detail trailer, at version 9, keeps its empty date.
  reply.unused471[0] = 3;
  reply.unused471[1] = 4;
  EXPECT_EQ(CheckHostVersion(reply, scrips), 1);
  EXPECT_STREQ(scrips.scripTrailer.LastUpdate, "15-12-26");
  EXPECT_STREQ(scrips.detailTrailer.LastUpdate, "");
}

TEST_F(DayRoutinesTest, BroadcastSummaryMakesItsFolderAndDropsLastYearsFile) {
  const fs::path broadcast = folder_ / "LogFiles" / "Broadcast";
  std::FILE* summary = nullptr;
  OpenBroadcastSummaryLog(Reply(68, 0), folder_, summary);  // the folder is missing
  ASSERT_NE(summary, nullptr);
  // The caller owns the opened file. Closing it also flushes the buffered lines, which the
  // comparison below reads back from disk.
  std::fclose(summary);
  summary = nullptr;
  EXPECT_EQ(Read(broadcast / "BroSum2026.CSV"),
            " Date , Time , MsgType , Message Type Description , Count\n User Logged In , 09 : 05 : 07\n");
  Touch(broadcast / "BroSum2025.CSV");
  OpenBroadcastSummaryLog(Reply(68, 0), folder_, summary);
  ASSERT_NE(summary, nullptr);
  std::fclose(summary);
  EXPECT_FALSE(fs::exists(broadcast / "BroSum2025.CSV"));
  // An existing file gets the log-on line only.
  EXPECT_EQ(Read(broadcast / "BroSum2026.CSV"),
            " Date , Time , MsgType , Message Type Description , Count\n User Logged In , 09 : 05 : 07\n"
            " User Logged In , 09 : 05 : 07\n");
}

// The C file takes the P name and keeps its digits, 1612, while the earlier P file, 1512, goes. A
// file that fits neither name is left alone.
TEST_F(DayRoutinesTest, RotateBroadcastLogsMakesTheCurrentRunsLogsThePrevious) {
  const fs::path broadcast = folder_ / "LogFiles" / "Broadcast";
  Touch(broadcast / "BroadLogP1512.CSV");
  Touch(broadcast / "BroadLogC1612.CSV");
  Touch(broadcast / "Other.CSV");
  RotateBroadcastLogs(folder_);
  EXPECT_FALSE(fs::exists(broadcast / "BroadLogC1612.CSV"));
  EXPECT_TRUE(fs::exists(broadcast / "BroadLogP1612.CSV"));
  EXPECT_FALSE(fs::exists(broadcast / "BroadLogP1512.CSV"));
  EXPECT_TRUE(fs::exists(broadcast / "Other.CSV"));
}

// The newest and the previous path, dated 15 and 14, protect their files, and only the one dated
// 13 goes. SCRIPDET_151226.MAS has to survive although its name begins with the same letters.
TEST_F(DayRoutinesTest, SupersededMastersGoAndTheOnesInUseStay) {
  const fs::path masters = folder_ / "Master files";
  for (const char* name : {"SCRIP_151226.MAS", "SCRIP_141226.MAS", "SCRIP_131226.MAS", "SCRIPDET_151226.MAS",
                           "scrip.mas", "SETLMAS_1512.TXT", "SETLMAS_1412.TXT"})
    Touch(masters / name);
  ScripMasterState scrips;
  scrips.textScripMasterFlag = '0';
  scrips.newestPath[kScripMasterRecords] = masters / "SCRIP_151226.MAS";
  scrips.previousPath[kScripMasterRecords] = masters / "SCRIP_141226.MAS";
  // No settlement master recorded in use: its files stay whatever their dates.
  scrips.settlementMasterFlag = '1';
  DeleteSupersededMasters(scrips, folder_);
  EXPECT_TRUE(fs::exists(masters / "SCRIP_151226.MAS"));
  EXPECT_TRUE(fs::exists(masters / "SCRIP_141226.MAS"));
  EXPECT_FALSE(fs::exists(masters / "SCRIP_131226.MAS"));
  EXPECT_TRUE(fs::exists(masters / "SCRIPDET_151226.MAS"));
  EXPECT_TRUE(fs::exists(masters / "scrip.mas"));
  EXPECT_TRUE(fs::exists(masters / "SETLMAS_1412.TXT"));
}

// Matching ignores case, and a star may stand for nothing at all. The underscore in SCRIP_ has to
// match too, which keeps SCRIPDET names out. The limit is the number after the second underscore,
// and 0 when there is none.
TEST(DayRoutines, PatternsAndTheDocumentLimit) {
  EXPECT_TRUE(MatchesFilePattern("SCRIP_*.TXT", "scrip_151226.txt"));
  EXPECT_FALSE(MatchesFilePattern("SCRIP_*.TXT", "SCRIPDET_151226.TXT"));
  EXPECT_TRUE(MatchesFilePattern("BroadLogC*.CSV", "BroadLogC.CSV"));
  EXPECT_EQ(ReadDocumentShowLimit("NARVPDF_6800_3.pdf"), 3);
  EXPECT_EQ(ReadDocumentShowLimit("NARVPDF_6800.pdf"), 0);
}

// The stored count of 1 is below the limit of 2 in the file name, so the first call names the
// document and stores 2. The second call finds 2 of 2 and shows nothing.
TEST_F(DayRoutinesTest, TheVersionDocumentIsNamedUntilItsLimit) {
  const fs::path user = folder_ / "PROFILE" / "KDP.INI";
  fs::create_directories(user.parent_path());
  std::ofstream(user) << "[Download Settings]\nCURRENTVERSION=6800\nNARVPDFREADCOUNT=1\n";
  Touch(folder_ / "Sub Systems" / "NARVPDF_6800_2.pdf");
  ShowVersionDocument(folder_, user);
  EXPECT_NE(Read(folder_ / "boxes.log").find("NARVPDF_6800_2.pdf"), std::string::npos);
  EXPECT_NE(Read(user).find("NARVPDFREADCOUNT=2"), std::string::npos);
  // With the log removed, its absence after the next call proves that no box was opened.
  fs::remove(folder_ / "boxes.log");
  ShowVersionDocument(folder_, user);  // shown twice: not again
  EXPECT_FALSE(fs::exists(folder_ / "boxes.log"));
}

}  // namespace
