// A whole "Download && &Login" run against a stand-in host in one process:
// host order, uploads, the compulsory version with its signed and tampered
// programs, the version list, the equity list with its filter and the scrip
// master's increment, the SPR files with one missing, member stamps, the
// settings and the token; and what the run refuses.
#include "launcher/tests/launcher_fixture.h"

#include <algorithm>

#include "ipc/logon_handover.h"
#include "launcher/download_info.h"
#include "launcher/list_reading.h"
#include "launcher/master_downloads.h"
#include "launcher/tests/server_tree.h"
#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"

namespace launchertest {
namespace {

using namespace launcher;

bool Journaled(const std::vector<std::string>& journal, const std::string& line) {
  return std::find(journal.begin(), journal.end(), line) != journal.end();
}

class LauncherRunTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    tree_ = MakeServerTree();
    StageInstallation(folder_, tree_);
    server_.files = tree_.files;
    reachable_ = {"127.0.0.1"};
  }
  void Login() {
    platform::SetDlgItemText(dialog_, kMemberIdEdit, "1001");
    platform::SetDlgItemText(dialog_, kTraderIdEdit, "101");
    platform::SetDlgItemText(dialog_, kPasswordEdit, "Kdp@2026");
    Command(kLoginButton);
  }
  ServerTree tree_;
};

TEST_F(LauncherRunTest, DownloadAndLoginBringsEverythingForwardAndStartsKdp) {
  server_.files.erase("ETFGOLD");  // one SPR file the host lacks
  MakeDialog();
  Tick(kBasketNowBox);
  Login();
  const std::vector<std::string>& j = server_.journal;

  // The primary did not answer; the secondary did and is now the primary.
  EXPECT_EQ(hostsTried_, (std::vector<std::string>{"127.0.0.9", "127.0.0.1"}));
  EXPECT_EQ(UserKey("RSC", "PrimaryYEMRA"), "<none>");
  char primary[32] = {};
  platform::GetPrivateProfileString("RSC", "PrimaryYEMRA", "", primary, sizeof primary, (folder_ / "Narv.ini").c_str());
  EXPECT_STREQ(primary, "127.0.0.1");

  // Uploads: the trader's file, never the token, nothing outside, not another trader's.
  EXPECT_EQ(server_.stored["TRDUP"], "trades of the day\n");
  EXPECT_FALSE(Journaled(j, "STOR TOKENUP"));
  EXPECT_FALSE(Journaled(j, "STOR OUTSIDE"));
  EXPECT_FALSE(Journaled(j, "STOR OTHERTRADER"));

  // The compulsory version: the signed program placed and executable with its
  // signature beside it, the tampered one left in newrels, the release notes.
  EXPECT_EQ(ReadFile(folder_ / "Sub Systems/KDPHELP"), tree_.program);
  EXPECT_NE(fs::status(folder_ / "Sub Systems/KDPHELP").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(fs::exists(folder_ / "Sub Systems/KDPHELP.SIG"));
  EXPECT_FALSE(fs::exists(folder_ / "Sub Systems/KDPTAMP"));
  EXPECT_TRUE(fs::exists(folder_ / "newrels/KDPTAMP"));
  EXPECT_NE(Log().find("Program file KDPTAMP failed its signature check"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ / "Sub Systems/RELNOTE"), "Release 68.06\n");
  EXPECT_EQ(UserKey("Login Settings", "DNTSHWRELNOTE"), "0");
  EXPECT_EQ(Launcher().currentVersion, 6806);
  EXPECT_EQ(Text(kCurrentVersionText), "68.06");
  EXPECT_EQ(UserKey("Download Settings", "CURRENTVERSION"), "6806");
  // Both later versions were offered, once each.
  EXPECT_EQ(platform::SendDlgItemMessage(dialog_, kVersionList, platform::CB_GETCOUNT, 0, 0), 3);
  EXPECT_TRUE(platform::IsWindowVisible(Item(kNewVersionBitmap)));

  // The equity list: the compressed dated master expanded into place, the
  // one already there not fetched, the scrip master brought forward by its
  // increment and not fetched whole.
  EXPECT_TRUE(Journaled(j, "RETR SCRIP_151226.MAS"));
  EXPECT_FALSE(Journaled(j, "RETR SCRIP_141226.MAS"));
  EXPECT_EQ(ReadFile(folder_ / "Master files/SCRIP_151226.MAS").size(), 3u * 97u);
  EXPECT_TRUE(Journaled(j, "RETR SMIN6805"));
  EXPECT_FALSE(Journaled(j, "RETR SCRIPMAS"));
  EXPECT_EQ(ReadFile(folder_ / "Master files/scrip.mas"), tree_.mergedScrip);
  EXPECT_EQ(Text(1016).substr(0, 10), "15-12-2026");
  EXPECT_EQ(Text(1013), "                      Done");
  EXPECT_EQ(UserKey("Download Settings", "EQUITYDATE"), "15/12/2026");

  // Basket fetched now, its date kept; SPR: six land, the kind ends in error
  // and keeps its date.
  EXPECT_EQ(ReadFile(folder_ / "Master files/SYSBAS.MAS"), "basket\n");
  EXPECT_EQ(UserKey("Download Settings", "BASKETMASDATE"), "<none>");
  // The text ones are lists of the files they bring; the binary one lands
  // itself, in "Master files" and "Profile" both.
  for (const char* local : {"AGRPDMAT.DAT", "GSCRIP.DAT", "ROLMRLV.DAT", "CFS.DAT", "SOLVARIM.DAT"})
    EXPECT_TRUE(fs::exists(folder_ / "newrels" / local)) << local;
  EXPECT_TRUE(fs::exists(folder_ / "Master files/PREOPEN.SPR"));
  EXPECT_TRUE(fs::exists(folder_ / "PROFILE/PREOPEN.SPR"));
  EXPECT_EQ(ReadFile(folder_ / "Master files/AGRPROLL.TXT"), "rolling scrips\n");
  EXPECT_EQ(ReadFile(folder_ / "PROFILE/AGRPROLL.TXT"), "rolling scrips\n");
  EXPECT_FALSE(fs::exists(folder_ / "Master files/ETFGOLD.SPR"));
  EXPECT_EQ(Text(kSprStatus), "                     Error");
  EXPECT_EQ(UserKey("Download Settings", "SPRDATE"), "01/12/2026");
  EXPECT_NE(Boxes().find("Could not download Gold ETF Scrip Profile"), std::string::npos);

  // Member files: the new stamp fetched and recorded, the current one not.
  EXPECT_EQ(ReadFile(folder_ / "User/memfile.txt"), "member file\n");
  EXPECT_EQ(UserKey("Download Settings_1001101", "MEMFILE"), "5");
  EXPECT_FALSE(Journaled(j, "RETR OLDFILE"));

  // The hand-over: settings without a password, the token there when kdp starts.
  ASSERT_EQ(started_, std::vector<std::string>{"kdp.exe"});
  EXPECT_TRUE(tokenAtStart_);
  EXPECT_EQ(UserKey("Login Settings", "PASSWORD"), "");
  EXPECT_EQ(UserKey("Login Settings", "BYPASSLOGIN"), "0");
  const std::string log = Log();
  EXPECT_EQ(log.find("Kdp@2026"), std::string::npos);
  EXPECT_NE(log.find("15//12//2026 | "), std::string::npos);
  EXPECT_NE(log.find("ScripMaster successfully downloaded in UpdateSMaster()"), std::string::npos);
}

TEST_F(LauncherRunTest, NoHostAnsweringKeepsTheDialogForAnotherTry) {
  reachable_.clear();
  MakeDialog();
  Login();
  EXPECT_TRUE(started_.empty());
  EXPECT_NE(Boxes().find("Auto download of masters failed, Please download master files from YEMRA and paste in " +
                         folder_.string() + "\\\\Master files folder"),  // the transcript doubles a backslash
            std::string::npos);
  EXPECT_FALSE(Launcher().ready);
  EXPECT_TRUE(Enabled(kLoginButton));
  EXPECT_FALSE(fs::exists(folder_ / "PROFILE/kdplogon.token") && ReadFile(folder_ / "PROFILE/kdplogon.token") != "");
}

TEST_F(LauncherRunTest, AFailedCompulsoryVersionStopsTheRunWithTheInputsDisabled) {
  server_.files.erase("V6806LST");
  MakeDialog();
  Login();
  EXPECT_TRUE(started_.empty());
  EXPECT_NE(Boxes().find("Compulsory Version 6806 failed to download. Please download it manually from YEMRA"),
            std::string::npos);
  EXPECT_FALSE(Enabled(kLoginButton));
  EXPECT_FALSE(Enabled(kOnlyDownloadButton));
  // The dialog can still be closed.
  Command(platform::IDCANCEL);
  EXPECT_FALSE(platform::IsWindow(dialog_) && platform::IsWindowVisible(dialog_));
}

TEST_F(LauncherRunTest, OnlyDownloadWithAnEmptyMemberIdStillDownloadsAndStartsKdp) {
  platform::WritePrivateProfileString("Login Settings", "MEMBERID", "", (folder_ / "PROFILE/KDP.ini").c_str());
  MakeDialog();
  Command(kOnlyDownloadButton);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_FALSE(tokenAtStart_ && ReadFile(folder_ / "PROFILE/kdplogon.token") != "");
  EXPECT_EQ(UserKey("Login Settings", "BYPASSLOGIN"), "1");
  EXPECT_TRUE(Journaled(server_.journal, "RETR DWNDINFO"));
  // No member lists with an id that is no number.
  EXPECT_FALSE(Journaled(server_.journal, "RETR UI_"));
  EXPECT_FALSE(Journaled(server_.journal, "RETR DI_"));
}

TEST_F(LauncherRunTest, AClearAndDownloadFetchesTheScripMasterWhole) {
  MakeDialog();
  Tick(1034);
  Login();
  EXPECT_TRUE(Journaled(server_.journal, "RETR SCRIPMAS"));
  EXPECT_FALSE(Journaled(server_.journal, "RETR SMIN6805"));
  // "SCRIP.MAS" is "scrip.mas": names are case-blind in the installation.
  EXPECT_EQ(ReadFile(folder_ / "Master files/scrip.mas"), tree_.mergedScrip);
}

// A whole master that arrives corrupt is not placed: the old one stays, the
// row says "Error", the date is not renewed (so the next run fetches the
// kind again) and the log and the box say why. A wrongly signed compressed
// program in the same list fails the kind as well.
TEST_F(LauncherRunTest, AFileFetchedButNotPlacedFailsItsRowAndKeepsItsDate) {
  const std::string before = ReadFile(folder_ / "Master files/scrip.mas");
  const std::string dateBefore = UserKey("Download Settings", "EQUITYDATE");
  server_.files["SCRIPMAS"] = platform::CompressLz(tree_.mergedScrip).substr(0, 64);
  MakeDialog();
  Tick(1034);
  Login();
  EXPECT_TRUE(Journaled(server_.journal, "RETR SCRIPMAS"));
  EXPECT_EQ(ReadFile(folder_ / "Master files/scrip.mas"), before);
  EXPECT_EQ(Text(1013), "                     Error");
  EXPECT_EQ(UserKey("Download Settings", "EQUITYDATE"), dateBefore);
  EXPECT_NE(Log().find("File SCRIPMAS not placed"), std::string::npos) << Log();
  EXPECT_NE(Boxes().find("Could not download Equity Master Files"), std::string::npos);
}

TEST_F(LauncherRunTest, ACompressedProgramInAListIsVerifiedAsExpanded) {
  const std::string zelm = std::string("\x7f" "ELF", 4) + " Zelm\n";
  server_.files["DERVMAS"] = "ZELMNEW|Zelm|0|1|4\n";
  server_.files["ZELMNEW"] = platform::CompressLz(zelm);
  server_.files["ZELMNEW.SIG"] = platform::SignContent(zelm, tree_.keys.privateKeyPem);
  server_.files["CURRMAS"] = "ZELMBAD|Zelm|0|1|1\n";
  server_.files["ZELMBAD"] = platform::CompressLz(zelm + "tampered");
  server_.files["ZELMBAD.SIG"] = server_.files["ZELMNEW.SIG"];
  MakeDialog();
  Tick(1005);
  Tick(1058);
  Login();
  EXPECT_EQ(ReadFile(folder_ / "Sub Systems/Zelm"), zelm);
  EXPECT_EQ(ReadFile(folder_ / "Sub Systems/Zelm.SIG"), server_.files["ZELMNEW.SIG"]);
  EXPECT_EQ(Text(1015), "                      Done");
  EXPECT_FALSE(fs::exists(folder_ / "Master files/Zelm"));
  EXPECT_EQ(Text(1017), "                     Error");
  EXPECT_NE(Log().find("Program file ZELMBAD failed its signature check"), std::string::npos) << Log();
}

TEST_F(LauncherRunTest, NamesFromTheHostThatLeaveTheInstallationAreRefused) {
  server_.files["DWNDINFO"] =
      "HEADER\n"
      "MENUDAT|menu.dat|menu|M|0|2| |-1|-1\n"
      "EVIL|../../evil|x|x|0|3| |-1|-1\n";
  server_.files["EVIL"] = "evil\n";
  server_.files["EQMAS"] = "KEY|../Resources/kdp-release.pub|0|1|1\nPUB|kdp-release.pub|0|1|9\n";
  server_.files["KEY"] = server_.files["PUB"] = "not the key";
  MakeDialog();
  Login();
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "evil"));
  EXPECT_EQ(ReadFile(folder_ / platform::kReleaseKeyFile), tree_.keys.publicKeyPem);
  EXPECT_NE(Log().find("Refused a file name that leaves the installation"), std::string::npos);
}

TEST(ListReading, CapacitiesIgnoreExcessLinesAndRefuseOverlongOnesWhole) {
  std::string text = "HEADER\n";
  text += std::string(30, 'x') + "|too long field\n";
  for (int i = 0; i < 12; ++i) text += "R" + std::to_string(i) + "|L\n";
  text += "\nAFTER|the empty line\n";
  ListReadLimits limits;
  limits.maxLines = 10;
  limits.maxFieldLength = 20;
  const auto rows = ParseListText(text, limits, "test");
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front()[0], "R0");
  EXPECT_EQ(rows.back()[0], "R9");
  limits.maxLineLength = 5;
  EXPECT_TRUE(ParseListText("H\nTOOLONG|x\nOK|y\n", limits, "test").size() == 1);
}

TEST(DatedUploadName, KindsOneAndFivePadTheIdsKindThreeTakesTheYear) {
  EXPECT_EQ(DatedUploadName("TRD", 1, "1234", "5", 25, 4, 2014), "Month04\\TRD1234  5_2504.CSV");
  EXPECT_EQ(DatedUploadName("TRD", 5, "1001", "101", 3, 11, 2026), "Month11\\TRD1001101_0311.CSV");
  EXPECT_EQ(DatedUploadName("TRD", 3, "1001", "101", 3, 11, 2026), "TRD_2026.CSV");
}

}  // namespace
}  // namespace launchertest
