#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/ini_file.h"
#include "kolvin/feed_settings.h"
#include "platform/files/profile.h"
#include "testing/exchange/feed_sender.h"
#include "testing/stager/staged_keys.h"
#include "testing/stager/tests/stager_test_support.h"
#include "ipc/logon_handover.h"
#include "testing/support/build_paths.h"

namespace {

namespace fs = std::filesystem;
using stagertest::SmallInstallation;
using stagertest::TempFolder;
using teststager::Companion;
using teststager::StageInstallation;
using teststager::StageOptions;

constexpr const char* kMissing = "#missing#";

// The site file as kdp, Zelm and Kolvin read it: the system's INI library.
std::string SiteValue(const fs::path& file, const std::string& key, const char* fallback = kMissing) {
  char value[256] = {};
  ReadIniValue("RSC", key.c_str(), fallback, value, sizeof value, file.string().c_str());
  return value;
}

// The user, per-trader and gateway files as the programs read them: the platform's profile functions.
std::string ProfileValue(const fs::path& file, const std::string& section, const std::string& key) {
  char value[256] = {};
  platform::GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, value, sizeof value,
                                    file.string().c_str());
  return value;
}

TEST(StageInstallation, StagesEveryFileAndKeyTheRoadReads) {
  TempFolder folder;
  StageOptions o = SmallInstallation(folder.Path());
  o.zelm = Companion::kStub;
  o.kolvin = Companion::kStub;
  const teststager::StagedInstallation s = StageInstallation(o);
  ASSERT_TRUE(s.ok()) << s.error;
  const fs::path root = folder.Path();

  // Programs where kdp starts them from, and what the gateway and kdp open at start.
  std::vector<fs::path> programs = {"Gaqd", "Sub Systems/Zelm", "Sub Systems/Kolvin"};
  if (o.kdp == Companion::kReal) programs.push_back("kdp");
  for (const fs::path& p : programs) {
    struct stat st {};
    ASSERT_EQ(stat((root / p).c_str(), &st), 0) << p;
    EXPECT_TRUE(st.st_mode & S_IXUSR) << p;
  }
  for (const char* file : {"GAQMsg.txt", "gaq.dat", "ums.dat", "Sub Systems/ATFILE.txt", "Narv.ini",
                           "PROFILE/KDP.INI", "PROFILE/KDPPRO1001101.ini", "gaq.ini", "stage.env"}) {
    EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
  }
  EXPECT_EQ(stagertest::ReadFile(root / "GAQMsg.txt"), stagertest::ReadFile(fs::path(KDP_INSTALL_DIR) / "GAQMsg.txt"));
  for (const char* dir : {"Master files", "Export/Trade/Normal", "Export/Trade/Odd Lot", "Export/Net Position",
                          "User", "LogFiles/Broadcast", "LogFiles/Zelm32", "LogFiles/GaqLog"}) {
    EXPECT_TRUE(fs::is_directory(root / dir)) << dir;
  }
  EXPECT_EQ(s.siteFile, root / "Narv.ini");

  // Every key a program reads on the way from start to a trade, with what it must hold.
  const std::string eq = "41000", der = "41001", cur = "41002", host = "127.0.0.1";
  const std::string feed1 = std::to_string(s.feedPorts[0]);
  struct Key {
    const char* file;  // "site" or a file under the folder
    const char* section;
    std::string key;
    std::string value;
  };
  std::vector<Key> keys = {
      // Log-on box, gateway host lists.
      {"site", "RSC", "EQTHOST1", host}, {"site", "RSC", "EQTPORT1", eq},
      {"site", "RSC", "DERHOST1", host}, {"site", "RSC", "DERPORT1", der},
      {"site", "RSC", "QELHOST1", host}, {"site", "RSC", "QELPORT1", cur},
      // Gateway port: the gateway searches from 6001 and writes it back; Zelm and the box read it.
      {"site", "RSC", "GAQPort", "0"},
      // Zelm: no secure hosts, no proxy; kdp shows its window at once.
      {"site", "RSC", "SPrimary", "<none>"}, {"site", "RSC", "SSecondary", "<none>"},
      // kdp's start-up and main window.
      {"site", "RSC", "SubTrdId", "0"}, {"site", "RSC", "PrimaryYEMRA", host},
      {"site", "RSC", "PortNo1", "0"}, {"site", "RSC", "PortNo2", "0"}, {"site", "RSC", "UDPPort", feed1},
      {"site", "RSC", "MultiCastAdd", "<none>"}, {"site", "RSC", "Primary", host},
      {"site", "RSC", "Secondary", host},
      // Kolvin's four feeds.
      {"site", "RSC", "EQTUDPPort", feed1}, {"site", "RSC", "EQTMultiCastAdd", "239.1.1.1"},
      {"site", "RSC", "QELUDPPort", std::to_string(s.feedPorts[1])}, {"site", "RSC", "QELMultiCastAdd", "239.1.1.2"},
      {"site", "RSC", "DERUDPPort", std::to_string(s.feedPorts[2])}, {"site", "RSC", "DERMultiCastAdd", "239.1.1.3"},
      {"site", "RSC", "EQTUDPPort2", std::to_string(s.feedPorts[3])},
      {"site", "RSC", "EQTMultiCastAdd2", "239.1.1.4"},
      // The user file: the sample trader, no password, the segments and the location id.
      {"PROFILE/KDP.INI", "Login Settings", "MEMBERID", "1001"},
      {"PROFILE/KDP.INI", "Login Settings", "TRADERID", "101"},
      {"PROFILE/KDP.INI", "Login Settings", "PASSWORD", ""},
      {"PROFILE/KDP.INI", "Login Settings", "BYPASSLOGIN", "1"},
      {"PROFILE/KDP.INI", "Login Settings", "WITHEQT", "TRUE"},
      {"PROFILE/KDP.INI", "Login Settings", "WITHDERV", "TRUE"},
      {"PROFILE/KDP.INI", "Login Settings", "WITHNARVP", "TRUE"},
      {"PROFILE/KDP.INI", "Login Settings", "LOCID1001101", "1001101000000001"},
      {"PROFILE/KDP.INI", "Login Settings", "DEVSCR", "1"},
      {"PROFILE/KDP.INI", "Login Settings", "CURSCR", "1"},
      // Terminal id 1,001,101 (member x 1,000 + trader) in the gateway's letter form: base 'B' (1),
      // then each digit less 1, modulo 10, as a letter.
      {"PROFILE/KDP.INI", "RSC", "TermId", "BJJAAJA"},
      {"PROFILE/KDP.INI", "RSC", "INTERESTRATE", "0"},
      {"PROFILE/KDP.INI", "RSC", "BROADCASTLOG", "N"},
      {"PROFILE/KDP.INI", "RSC", "MARKET REPORT FRQUENCY", "6"},
      {"PROFILE/KDP.INI", "Download Settings", "FULLTRDDWNLD", "0"},
      {"PROFILE/KDP.INI", "FOE Settings", "Market Protection", "1.0"},
      {"PROFILE/KDP.INI", "FOE Settings", "Order Entry Type", "Normal"},
      // The trader's own file: every order-entry reminder set, so the log-on asks nothing.
      {"PROFILE/KDPPRO1001101.ini", "OE Settings", "Warn Value", "-1"},
      {"PROFILE/KDPPRO1001101.ini", "OE Settings", "Warn Qty", "-1"},
      {"PROFILE/KDPPRO1001101.ini", "OE Settings", "CLWarning", "1"},
      {"PROFILE/KDPPRO1001101.ini", "OE Settings", "CLIENT NOT ALLOWED", "N"},
      {"PROFILE/KDPPRO1001101.ini", "OE Settings", "Market Protection", "1.0"},
      // The gateway's settings dialog.
      {"gaq.ini", "RSC", "MEMBERID", "1001"}, {"gaq.ini", "RSC", "TRADERID", "101"},
      {"gaq.ini", "RSC", "QELHOST", host}, {"gaq.ini", "RSC", "QELPORT", eq},
      {"gaq.ini", "RSC", "GAQ_STATE", "01"},
      // The stubs.
      {"StubCompanions.ini", "Stub", "ZelmVersion", "16"}, {"StubCompanions.ini", "Stub", "KolvinVersion", "11"},
      {"StubCompanions.ini", "Stub", "Transcript", s.transcript.string()},
  };
  // The disaster recovery and second production hosts of each segment.
  for (int i = 2; i <= 4; ++i) {
    for (auto [h, p, port] : {std::tuple{"EQTHOST", "EQTPORT", eq}, {"DERHOST", "DERPORT", der},
                              {"QELHOST", "QELPORT", cur}}) {
      keys.push_back({"site", "RSC", h + std::to_string(i), host});
      keys.push_back({"site", "RSC", p + std::to_string(i), port});
    }
  }
  // Every key of the gateway's dialog is present.
  for (const char* k : {"PORTL", "INTERFACEIP", "PORT3", "HOST1", "HOST2", "MCASTGRP", "PORT1", "PORT2", "UDPADDR",
                        "UDPHOST", "UDPPORT", "QELHOSTALT", "QELPORTALT", "UDPQELHOST", "UDPINPORT", "UDPQELADDR",
                        "UDPOUTPORT"}) {
    std::string value = ProfileValue(root / "gaq.ini", "RSC", k);
    EXPECT_NE(value, kMissing) << k;
    EXPECT_NE(value, "<none>") << k;
  }
  for (const Key& k : keys) {
    const std::string file = k.file;
    const std::string got =
        file == "site" ? SiteValue(s.siteFile, k.key) : ProfileValue(root / file, k.section, k.key);
    EXPECT_EQ(got, k.value) << file << " [" << k.section << "] " << k.key;
  }

  // The feeds as Kolvin and the feed sender read them.
  kolvin::FeedSettings feeds;
  std::vector<std::string> boxes;
  kolvin::ReadFeedSettings(root, feeds, [&](std::string_view text, std::string_view, uint32_t) {
    boxes.emplace_back(text);
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const testexchange::FeedTargets targets = testexchange::FeedTargetsFromSite(s.siteFile);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NE(s.feedPorts[i], 0) << i;
    EXPECT_EQ(feeds.ports[i], s.feedPorts[i]) << i;
    EXPECT_EQ(targets.feeds[i].port, s.feedPorts[i]) << i;
    EXPECT_NE(targets.feeds[i].group, 0u) << i;
  }

  // Nothing stored that holds the password, and what the caller hands kdp.
  EXPECT_FALSE(fs::exists(root / "PROFILE" / "kdplogon.token"));
  const std::string env = stagertest::ReadFile(s.environmentFile);
  EXPECT_NE(env.find("export KDP_MULTICAST_INTERFACE='127.0.0.1'"), std::string::npos) << env;
  EXPECT_NE(env.find("export KDP_STUB_TRANSCRIPT='" + s.transcript.string() + "'"), std::string::npos) << env;
}

TEST(StageInstallation, LeavesOutWhatIsNotOfferedAndHandsOverATokenOnlyWhenAsked) {
  TempFolder folder;
  StageOptions o = SmallInstallation(folder.Path());
  o.currency.port = 0;          // no currency segment
  o.feeds[3].group.clear();     // no second equity feed
  o.feeds[0].port = 45123;      // a fixed feed port
  o.logonTokenPassword = "Kdp@2026";
  o.traderId = "200";           // the administrator sample
  o.zelm = Companion::kMissing;
  o.kolvin = Companion::kMissing;
  o.gaqd = Companion::kStub;
  const teststager::StagedInstallation s = StageInstallation(o);
  ASSERT_TRUE(s.ok()) << s.error;
  const fs::path root = folder.Path();
  EXPECT_FALSE(fs::exists(root / "Sub Systems" / "Zelm"));
  EXPECT_FALSE(fs::exists(root / "Sub Systems" / "Kolvin"));
  EXPECT_TRUE(s.zelm.empty());
  EXPECT_EQ(s.gaqd, root / "Gaqd");
  // The currency box is disabled: both keys read empty as the log-on box reads them.
  EXPECT_EQ(SiteValue(s.siteFile, "QELHOST1", ""), "");
  EXPECT_EQ(SiteValue(s.siteFile, "QELPORT1", ""), "");
  EXPECT_EQ(SiteValue(s.siteFile, "EQTPORT1", ""), "41000");
  EXPECT_EQ(ProfileValue(s.userFile, "Login Settings", "WITHNARVP"), "FALSE");
  EXPECT_EQ(SiteValue(s.siteFile, "EQTUDPPort"), "45123");
  EXPECT_EQ(SiteValue(s.siteFile, "EQTUDPPort2"), "0");
  EXPECT_EQ(SiteValue(s.siteFile, "EQTMultiCastAdd2"), "<none>");
  EXPECT_EQ(s.feedPorts[3], 0);
  // The administrator's files and the launcher's hand-over.
  EXPECT_TRUE(fs::exists(root / "PROFILE" / "KDPPRO1001200.ini"));
  // The branch and group stay the sample trader's, for the administrator's risk monitor.
  std::ifstream traderInfo(root / "Sub Systems" / "TRADERINFO.CSV");
  std::string traderInfoLine;
  ASSERT_TRUE(std::getline(traderInfo, traderInfoLine));
  EXPECT_EQ(traderInfoLine, "101,G1,NORTH,0.000000");
  EXPECT_EQ(ProfileValue(s.userFile, "Login Settings", "BYPASSLOGIN"), "0");
  EXPECT_EQ(ProfileValue(s.userFile, "Login Settings", "PASSWORD"), "");
  const fs::path token = root / "PROFILE" / "kdplogon.token";
  struct stat st {};
  ASSERT_EQ(stat(token.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The workstation takes it once, as the launcher's hand-over.
  std::string error;
  const std::optional<LogonHandover> handover = TakeLogonHandover(root, &error);
  ASSERT_TRUE(handover.has_value()) << error;
  EXPECT_EQ(handover->memberId, "1001");
  EXPECT_EQ(handover->traderId, "200");
  EXPECT_EQ(handover->password, "Kdp@2026");
  EXPECT_FALSE(fs::exists(token));
}

TEST(StageInstallation, RefusesBadOptionsWithAClearError) {
  struct Case {
    const char* what;
    void (*change)(StageOptions&);
    const char* error;
  } cases[] = {
      {"member with a letter", [](StageOptions& o) { o.memberId = "10a1"; }, "member id"},
      {"trader too long", [](StageOptions& o) { o.traderId = "1001"; }, "trader id"},
      {"location id of 15 digits", [](StageOptions& o) { o.locationId = "123456789012345"; }, "location id"},
      {"host not an address", [](StageOptions& o) { o.equity.host = "exchange"; }, "equity host"},
      {"feed group not multicast", [](StageOptions& o) { o.feeds[1].group = "10.1.1.1"; }, "feed 2 group"},
      {"interface not an address", [](StageOptions& o) { o.multicastInterface = "lo"; }, "multicast interface"},
      {"token password of 11", [](StageOptions& o) { o.logonTokenPassword = "12345678901"; }, "10 characters"},
      {"kdp stub", [](StageOptions& o) { o.kdp = Companion::kStub; }, "no kdp stub"},
      {"bad date", [](StageOptions& o) { o.exchangeDate = "2024-13-01"; }, "exchange date"},
      {"no real program there", [](StageOptions& o) { o.source = "/nonexistent"; }, "Gaqd (real): missing"},
      {"no stub there", [](StageOptions& o) { o.stubs = "/nonexistent", o.zelm = Companion::kStub; }, "Zelm (stub)"},
      {"bad connect answer", [](StageOptions& o) { o.stub.zelmConnect = "sideways"; }, "connect answer"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    StageOptions o = SmallInstallation(folder.Path());
    o.kdp = Companion::kMissing;
    c.change(o);
    const teststager::StagedInstallation s = StageInstallation(o);
    EXPECT_FALSE(s.ok()) << c.what;
    EXPECT_NE(s.error.find(c.error), std::string::npos) << c.what << ": " << s.error;
  }
}

TEST(StageInstallation, ReplacesOnlyAnInstallationItStagedItself) {
  TempFolder folder;
  fs::create_directories(folder.Path());
  std::ofstream(folder.Path() / "notes.txt") << "keep me";
  StageOptions o = SmallInstallation(folder.Path());
  o.kdp = Companion::kMissing;
  EXPECT_NE(StageInstallation(o).error.find("is not empty"), std::string::npos);
  o.replace = true;
  EXPECT_NE(StageInstallation(o).error.find("was not staged"), std::string::npos);
  EXPECT_EQ(stagertest::ReadFile(folder.Path() / "notes.txt"), "keep me");

  fs::remove(folder.Path() / "notes.txt");
  ASSERT_TRUE(StageInstallation(o).ok());
  std::ofstream(folder.Path() / "Narv.ini", std::ios::app) << "Leftover=1\n";
  const teststager::StagedInstallation again = StageInstallation(o);
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(SiteValue(again.siteFile, "Leftover"), kMissing);
}

}  // namespace
