// yemra against the test exchange's real download host (pyftpdlib) on
// loopback and a second one as the BDC host at 127.0.0.2, in a network
// namespace of its own: the start-up's host choice and menu, every general
// action code's files and texts, FAILBOX, the list counters, the signature
// check of program files, the download thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/masterfiles/master_formats.h"
#include "platform/lz/lz_expand.h"
#include "platform/window/beep.h"
#include "platform/window/messages.h"
#include "testing/downloads/download_host.h"
#include "testing/downloads/download_tree.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"
#include "yemra/actions/menu_actions.h"
#include "yemra/lists/download_lists.h"
#include "yemra/tests/yemra_fixture.h"

namespace yemratest {
namespace {

int failures = 0;
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int IndexOf(const std::string& remote) {
  const yemra::YemraState& s = yemra::Yemra();
  const yemra::Menu& menu = s.menus[static_cast<size_t>(s.currentMenu)];
  for (size_t i = 0; i < menu.size(); ++i)
    if (menu[i].remote == remote) return static_cast<int>(i);
  return -1;
}

std::string Status() { return platform::GetDlgItemText(yemra::Yemra().mainBox, yemra::kStatusLine); }
std::string Field(int id) { return platform::GetDlgItemText(yemra::Yemra().mainBox, id); }
bool Failed(const std::string& name) {
  const auto& names = yemra::Yemra().failedNames;
  return std::find(names.begin(), names.end(), name) != names.end();
}
const yemra::DownloadedFileRecord* Downloaded(const std::string& name) {
  for (const auto& r : yemra::Yemra().downloaded)
    if (r.name == name) return &r;
  return nullptr;
}

// Runs the item of the menu shown with this remote name, as the download
// thread does.
void Run(const std::string& remote) {
  const int index = IndexOf(remote);
  KDP_ROLE_COUNT(failures, index >= 0);
  if (index >= 0) yemra::RunSelectedItem(index);
}

KDP_CHILD_ROLE(YemraAgainstTheDownloadHosts) {
  const fs::path work = fs::temp_directory_path() / ("kdp-yemra-ftp-" + std::to_string(getpid()));
  fs::remove_all(work);
  const fs::path server = work / "server", install = work / "install";
  testdownloads::TreePlan plan;
  plan.market.date = {2026, 12, 15};
  plan.market.equities = 12;
  const testdownloads::TreeFacts facts = testdownloads::WriteDownloadTree(plan, server);
  std::string error;
  KDP_ROLE_CHECK(testdownloads::StageForDownloadServer(plan, server, install, "127.0.0.1", &error), error);
  // yemra keeps its masters in its working folder.
  for (const char* name : {"scrip.mas", "scripdet.mas", "Series_D.mas"})
    fs::copy_file(install / "Master files" / name, install / name, fs::copy_options::overwrite_existing);
  for (const char* folder : {"Export", "User", "Sub Systems", "LogFiles"}) fs::create_directories(install / folder);
  ::setenv("KDP_TODAY", "2026-12-15", 1);
  ::setenv("KDP_MSGBOX_LOG", (work / "boxes.log").c_str(), 1);
  ::setenv("KDP_WAIT_FTP_CONNECT_MS", "3000", 1);
  ::setenv("KDP_WAIT_FTP_STALL_MS", "60000", 1);

  testdownloads::DownloadHostOptions options;
  options.root = facts.root;
  options.usersFile = facts.usersFile;
  options.work = work / "host";
  options.lifetime = std::chrono::seconds(120);
  options.stall = {"SUBNOTE"};  // only the BDC host serves it; the main host never answers
  testdownloads::DownloadHost host(options);
  KDP_ROLE_CHECK(host.Port() > 0);
  ::setenv("KDP_FTP_PORT", std::to_string(host.Port()).c_str(), 1);
  // The BDC host: the same tree at another address and the same port.
  testdownloads::DownloadHostOptions bdcOptions = options;
  bdcOptions.work = work / "bdc";
  bdcOptions.address = testdownloads::kYemraBdcAddress;
  bdcOptions.port = host.Port();
  bdcOptions.stall.clear();
  testdownloads::DownloadHost bdc(bdcOptions);
  KDP_ROLE_CHECK(bdc.Port() == host.Port());
  KDP_ROLE_CHECK(chdir(install.c_str()) == 0);

  yemra::ResetYemra();
  yemra::YemraState& s = yemra::Yemra();
  s.runStartUp = false;
  const platform::Hwnd window = yemra::CreateYemraWindow();
  KDP_ROLE_CHECK(window != 0);
  s.driveLetter = 'C';
  // Start-up: mode 2 (narv.ini has no [RSC] Primary), the first own host is
  // down, the second answers; "MENUDATA" filtered for network 0.
  KDP_ROLE_CHECK(yemra::ConnectAndShowMenu(window));
  KDP_ROLE_COUNT(failures, s.hostMode == 2 && s.mainHost == "127.0.0.1" && s.backupHost == "127.0.0.1");
  KDP_ROLE_COUNT(failures, Has(host.Journal(), "RETR MENUDATA"));
  KDP_ROLE_COUNT(failures, IndexOf("BDC20") < 0 && IndexOf("BDCMENU") >= 0);
  KDP_ROLE_COUNT(failures, s.menus[0].size() == 13u);
  KDP_ROLE_COUNT(failures, Status() == "Double Click To Download Files");
  KDP_ROLE_COUNT(failures, s.privateHost == "127.0.0.1");

  // 13: the scrip master forward by its increment alone.
  Run(testdownloads::kScripDateFile);
  std::string journal = host.Journal();
  KDP_ROLE_COUNT(failures, Has(journal, "RETR SMDATE") && Has(journal, "RETR " + facts.scripIncrement));
  KDP_ROLE_COUNT(failures, !Has(journal, "RETR SCRIPMAS"));
  const std::optional<std::string> whole = platform::ExpandLz(ReadFile(facts.root / "SCRIPMAS"));
  KDP_ROLE_COUNT(failures, whole && ReadFile(install / "scrip.mas") == *whole);
  KDP_ROLE_COUNT(failures, Downloaded("SCRIP.MAS") != nullptr);
  KDP_ROLE_COUNT(failures, Status() == "Double click to download files");

  // 15: the detail master likewise.
  Run(testdownloads::kDetailDateFile);
  KDP_ROLE_COUNT(failures, Has(host.Journal(), "RETR SMIND300") && !Has(host.Journal(), "RETR SCRMAS2"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "scripdet.mas") == ReadFile(facts.root / "SCRMAS2"));
  KDP_ROLE_COUNT(failures, Downloaded("scripdet.mas") != nullptr);

  // 1: today's dated masters into "Master files", the note into "Export".
  Run("TODAYMAS");
  for (const auto& entry : fs::directory_iterator(facts.root)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SCRIP_", 0) == 0 && name.size() == 16 && name.substr(12) == ".MAS")
      KDP_ROLE_COUNT(failures, ReadFile(install / "Master files" / name) == ReadFile(entry.path()));
  }
  KDP_ROLE_COUNT(failures, ReadFile(install / "Export" / "YEMRANOTE.TXT") == ReadFile(facts.root / "YEMRANOTE"));
  KDP_ROLE_COUNT(failures, Downloaded("YEMRANOTE.TXT") != nullptr);

  // 0: one file; a file the host lacks goes into FAILBOX once.
  Run("NOTICE");
  KDP_ROLE_COUNT(failures, ReadFile(install / "NOTICE.TXT") == ReadFile(facts.root / "NOTICE"));
  const int failedBefore = s.failedCount;
  Run("MISSING");
  KDP_ROLE_COUNT(failures, Failed("MISSING.TXT") && s.failedCount == failedBefore + 1);
  KDP_ROLE_COUNT(failures, Status() == "File Download Failed : MISSING.TXT");
  KDP_ROLE_COUNT(failures, Field(yemra::kFailedField) == std::to_string(s.failedCount));

  // Program files: placed only with a good signature.
  Run("KDPTOOL");
  KDP_ROLE_COUNT(failures, ReadFile(install / "KDPTOOL") == ReadFile(facts.root / "KDPTOOL"));
  KDP_ROLE_COUNT(failures, (fs::status(install / "KDPTOOL").permissions() & fs::perms::owner_exec) != fs::perms::none);
  Run("KDPBAD");
  KDP_ROLE_COUNT(failures, !fs::exists(install / "KDPBAD") && fs::exists(install / "newrels" / "KDPBAD"));
  KDP_ROLE_COUNT(failures, Failed("KDPBAD"));
  // A compressed program: its expanded bytes are verified and placed; one
  // whose signature is another's leaves the placed one as it was.
  Run("ZELMNEW");
  const std::optional<std::string> zelm = platform::ExpandLz(ReadFile(facts.root / "ZELMNEW"));
  KDP_ROLE_COUNT(failures, zelm && ReadFile(install / "Zelm") == *zelm);
  KDP_ROLE_COUNT(failures, Has(host.Journal(), "RETR ZELMNEW.SIG"));
  Run("ZELMBAD");
  KDP_ROLE_COUNT(failures, zelm && ReadFile(install / "Zelm") == *zelm && Failed("Zelm"));
  KDP_ROLE_COUNT(failures, Status() == "File Download Failed : Zelm");

  // 14: the DAZ file onto the drive's folder, which must exist.
  Run("DAZFILE");
  KDP_ROLE_COUNT(failures, Status() == "C:\\ZOZORUD\\ : Path Does Not Exist ! Download Failed");
  fs::create_directories(install / "C");
  Run("DAZFILE");
  KDP_ROLE_COUNT(failures, fs::is_directory(install / "C" / "ZOZORUD"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "C" / "DAZFILE.DAZ") == ReadFile(facts.root / "DAZFILE"));

  // 12: nothing, with an empty status line.
  Run("NONE");
  KDP_ROLE_COUNT(failures, Status().empty());

  // 2: a submenu from the main host, and BACK.
  Run("SUBMENU");
  KDP_ROLE_COUNT(failures, s.currentMenu == 1 && s.menus[1].size() == 2u);
  KDP_ROLE_COUNT(failures, platform::IsWindowEnabled(platform::GetDlgItem(s.mainBox, yemra::kBackButton)));
  yemra::GoBack();
  KDP_ROLE_COUNT(failures, s.currentMenu == 0);

  // 9 and 11: the BDC host's menu and list, every folder code, modes 13, 19
  // and 7; back at the main menu the main host is connected again.
  Run("BDCMENU");
  const std::string bdcJournal = ReadFile(work / "bdc" / "journal");
  KDP_ROLE_COUNT(failures, Has(bdcJournal, "RETR BDCMENU") && !s.mainHostConnected && s.currentMenu == 1);
  KDP_ROLE_COUNT(failures, Status() == "Double click to download files");
  Run("BDCLIST");
  const std::string bdcAfter = ReadFile(work / "bdc" / "journal");
  KDP_ROLE_COUNT(failures, Has(bdcAfter, "RETR BDCLIST") && Has(bdcAfter, "RETR DMIN300"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "Master files" / "BDCNOTE.TXT") == ReadFile(facts.root / "BDCNOTE"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "Export" / "EXPNOTE.TXT") == ReadFile(facts.root / "EXPNOTE"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "PROFILE" / "PROFNOTE.TXT") == ReadFile(facts.root / "PROFNOTE"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "Sub Systems" / "SUBNOTE.TXT") == ReadFile(facts.root / "SUBNOTE"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "LogFiles" / "LOGNOTE.TXT") == ReadFile(facts.root / "LOGNOTE"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "User" / "USERNOTE.TXT") == ReadFile(facts.root / "USERNOTE"));
  KDP_ROLE_COUNT(failures, ReadFile(install / "Series_D.mas") == ReadFile(facts.root / "SERIES"));
  KDP_ROLE_COUNT(failures, Failed("NOSUCH.TXT"));
  const std::string boxes = ReadFile(work / "boxes.log");
  KDP_ROLE_COUNT(failures, Has(boxes, "MESSAGE: INCR. SCRIPMASTER IN 'ZADEVUVIR' IS UPTO DATE."));
  yemra::GoBack();
  KDP_ROLE_COUNT(failures, s.currentMenu == 0 && s.mainHostConnected);

  // A list of two comments and three files: total 5, 2 left at the end.
  WriteFile(install / "newrels" / "COUNTED.DAT",
            "; first\n; second\nYEMRANOTE|YEMRANOTE.TXT|1|28|2\nNOTICE|NOTICE.TXT|0|10|0\nMISSING|MISS.TXT|0|5|0\n");
  std::vector<std::string> totals;
  yemra::RunDownloadList(install / "newrels" / "COUNTED.DAT");
  KDP_ROLE_COUNT(failures, Field(yemra::kRemainingField) == "2" && Field(yemra::kTotalField) == "0");
  KDP_ROLE_COUNT(failures, s.filesRemaining == 0 && s.totalFiles == 0);

  // Names that would leave the installation are refused.
  std::string remote = "NOTICE", local = "../EVIL.TXT";
  KDP_ROLE_COUNT(failures, !yemra::DispatchMenuAction(0, remote, local, 0));
  KDP_ROLE_COUNT(failures, s.failureText == "Invalid File Name : Download Refused");
  KDP_ROLE_COUNT(failures, !fs::exists(work / "EVIL.TXT"));

  // The download thread: a double click runs the item on it; the same name
  // again is one row with times 2 and a beep.
  platform::ResetBeepCount();
  const platform::Hwnd list = platform::GetDlgItem(s.mainBox, yemra::kMenuList);
  platform::SendMessage(list, platform::LB_SETCURSEL, static_cast<platform::WParam>(IndexOf("NOTICE")), 0);
  platform::SendMessage(s.mainBox, platform::WM_COMMAND, platform::MAKEWPARAM(yemra::kMenuList, platform::LBN_DBLCLK),
                        static_cast<platform::LParam>(list));
  KDP_ROLE_COUNT(failures, s.downloadThreads.load() == 1 || s.downloadThread.joinable());
  KDP_ROLE_COUNT(failures, platform::PumpUntil([&] { return s.downloadThreads.load() == 0; },
                                               platform::Now() + std::chrono::seconds(20)));
  KDP_ROLE_COUNT(failures, Downloaded("NOTICE.TXT") && Downloaded("NOTICE.TXT")->times >= 2);
  KDP_ROLE_COUNT(failures, platform::BeepCount() >= 1);
  KDP_ROLE_COUNT(failures, Status() == "Double click to download files");

  // No password in the transcript.
  KDP_ROLE_COUNT(failures, !Has(ReadFile(work / "boxes.log"), testdownloads::kFtpPassword));

  // Shut-down during a transfer the host never answers: the thread is asked
  // to stop and is waited for, well within the transfer's own time-out.
  s.menus[0].push_back({"SUBNOTE", "SUBNOTE.TXT", 0, "Stalled"});
  yemra::ShowCurrentMenu();
  platform::SendMessage(list, platform::LB_SETCURSEL, static_cast<platform::WParam>(IndexOf("SUBNOTE")), 0);
  platform::SendMessage(s.mainBox, platform::WM_COMMAND, platform::MAKEWPARAM(yemra::kMenuList, platform::LBN_DBLCLK),
                        static_cast<platform::LParam>(list));
  KDP_ROLE_COUNT(failures, platform::PumpUntil([&] { return Has(host.Journal(), "RETR SUBNOTE"); },
                                               platform::Now() + std::chrono::seconds(20)));
  const auto closing = std::chrono::steady_clock::now();
  platform::DestroyWindow(window);
  KDP_ROLE_COUNT(failures, std::chrono::steady_clock::now() - closing < std::chrono::seconds(15));
  KDP_ROLE_COUNT(failures, s.downloadThreads.load() == 0 && !s.downloadThread.joinable());
  testsupport::DrainThreadQueue();
  yemra::ResetYemra();
  if (failures == 0) fs::remove_all(work);
  return failures;
}

TEST(YemraFtp, EveryGeneralActionAgainstTheRealHosts) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("YemraAgainstTheDownloadHosts", {}, std::chrono::seconds(150)), 0);
}

}  // namespace
}  // namespace yemratest
