// The launcher's run against the test exchange's real download host
// (pyftpdlib) on loopback, in a network namespace of its own: the host order
// and its write-back, the uploads, versions and signatures, the filtered
// equity list and the scrip master's increment, stamps, the SPR files with
// one missing and one whose host stalls (the run goes on after the bounded
// wait), and "Only &Download"; texts from the box transcript and the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "ipc/download_login.h"
#include "launcher/launcher_link.h"
#include "launcher/tests/launcher_fixture.h"
#include "launcher/tests/server_tree.h"
#include "testing/downloads/download_host.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"

namespace launchertest {
namespace {

int failures = 0;
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Key(const fs::path& file, const char* section, const char* key) {
  char value[64] = {};
  platform::GetPrivateProfileString(section, key, "<none>", value, sizeof value, file.c_str());
  return value;
}

// One launcher run in this process over the window model, as the program
// runs it, with the real FTP connection.
struct Run {
  fs::path folder;
  std::vector<std::string> started;
  bool tokenAtStart = false;

  void Go(int command, const std::function<void(platform::Hwnd)>& before = {}) {
    platform::ScopedWindowSystem windows;
    launcher::ResetLauncher();
    launcher::LauncherState& s = launcher::Launcher();
    s.installFolder = folder;
    s.hooks.connect = launcher::ConnectFtpHost;
    s.hooks.startWorkstation = [this](const fs::path&, const std::string& file) {
      started.push_back(file);
      tokenAtStart = fs::exists(folder / "PROFILE/kdplogon.token");
      return true;
    };
    const platform::Hwnd dialog = platform::CreateDialog(launcher::KDPLAUNCHER, 0, launcher::LauncherDlgProc);
    KDP_ROLE_COUNT(failures, dialog != 0);
    if (before) before(dialog);
    platform::SendMessage(dialog, platform::WM_COMMAND, static_cast<platform::WParam>(command), 0);
    platform::PumpMessages();
    platform::DestroyWindow(dialog);
    testsupport::DrainThreadQueue();
    launcher::ResetLauncher();
  }
};

KDP_CHILD_ROLE(LauncherAgainstTheDownloadHost) {
  const fs::path work = fs::temp_directory_path() / ("kdp-launcher-ftp-" + std::to_string(getpid()));
  fs::remove_all(work);
  const fs::path folder = work / "install";
  ServerTree tree = MakeServerTree();
  tree.files.erase("ETFGOLD");
  for (const auto& [name, bytes] : tree.files) {
    fs::create_directories(work / "root");
    std::ofstream(work / "root" / name, std::ios::binary) << bytes;
  }
  std::ofstream(work / "users") << "kdpftp:Ftp@secret\n";
  StageInstallation(folder, tree);
  WriteDownloadLogin(folder, {"kdpftp", "Ftp@secret"});
  ::setenv("KDP_TODAY", "2026-12-15", 1);
  ::setenv("KDP_MSGBOX_LOG", (work / "boxes.log").c_str(), 1);
  ::setenv("KDP_WAIT_FTP_STALL_MS", "1500", 1);
  ::setenv("KDP_WAIT_FTP_CONNECT_MS", "3000", 1);

  testdownloads::DownloadHostOptions hostOptions;
  hostOptions.root = work / "root";
  hostOptions.usersFile = work / "users";
  hostOptions.work = work;
  hostOptions.stall = {"CFSSPR"};
  hostOptions.lifetime = std::chrono::seconds(120);
  testdownloads::DownloadHost host(hostOptions);
  KDP_ROLE_COUNT(failures, host.Port() > 0);
  ::setenv("KDP_FTP_PORT", std::to_string(host.Port()).c_str(), 1);

  Run run;
  run.folder = folder;
  run.Go(launcher::kLoginButton, [](platform::Hwnd dialog) {
    platform::SetDlgItemText(dialog, launcher::kMemberIdEdit, "1001");
    platform::SetDlgItemText(dialog, launcher::kTraderIdEdit, "101");
    platform::SetDlgItemText(dialog, launcher::kPasswordEdit, "Kdp@2026");
  });
  const std::string journal = host.Journal();
  const std::string boxes = ReadFile(work / "boxes.log");
  std::string log;
  for (const auto& e : fs::directory_iterator(folder / "LogFiles/Launcher")) log += ReadFile(e.path());

  // The host that answered is the next run's first.
  KDP_ROLE_COUNT(failures, Key(folder / "Narv.ini", "RSC", "PrimaryYEMRA") == "127.0.0.1");
  // Uploads.
  KDP_ROLE_COUNT(failures, ReadFile(work / "uploads/TRDUP") == "trades of the day\n");
  KDP_ROLE_COUNT(failures, !Has(journal, "STOR TOKENUP") && !Has(journal, "STOR OUTSIDE"));
  // Versions and signatures.
  KDP_ROLE_COUNT(failures, ReadFile(folder / "Sub Systems/KDPHELP") == tree.program);
  KDP_ROLE_COUNT(failures,
                 (fs::status(folder / "Sub Systems/KDPHELP").permissions() & fs::perms::owner_exec) != fs::perms::none);
  KDP_ROLE_COUNT(failures, !fs::exists(folder / "Sub Systems/KDPTAMP") && fs::exists(folder / "newrels/KDPTAMP"));
  KDP_ROLE_COUNT(failures, Has(log, "Program file KDPTAMP failed its signature check"));
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Download Settings", "CURRENTVERSION") == "6806");
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Login Settings", "DNTSHWRELNOTE") == "0");
  // The equity list: filtered, the dated master expanded, the scrip master
  // brought forward by its increment alone.
  KDP_ROLE_COUNT(failures, Has(journal, "RETR SCRIP_151226.MAS") && !Has(journal, "RETR SCRIP_141226.MAS"));
  KDP_ROLE_COUNT(failures, ReadFile(folder / "Master files/SCRIP_151226.MAS").size() == 3u * 97u);
  KDP_ROLE_COUNT(failures, Has(journal, "RETR SMIN6805") && !Has(journal, "RETR SCRIPMAS"));
  KDP_ROLE_COUNT(failures, ReadFile(folder / "Master files/scrip.mas") == tree.mergedScrip);
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Download Settings", "EQUITYDATE") == "15/12/2026");
  // Stamps.
  KDP_ROLE_COUNT(failures, ReadFile(folder / "User/memfile.txt") == "member file\n");
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Download Settings_1001101", "MEMFILE") == "5");
  KDP_ROLE_COUNT(failures, !Has(journal, "RETR OLDFILE"));
  // SPR: one missing, one stalled; the rest land and the date stays.
  KDP_ROLE_COUNT(failures, Has(boxes, "Could not download Gold ETF Scrip Profile"));
  KDP_ROLE_COUNT(failures, Has(boxes, "Could not download CFS PROFILE"));
  KDP_ROLE_COUNT(failures, ReadFile(folder / "PROFILE/AGRPROLL.TXT") == "rolling scrips\n");
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Download Settings", "SPRDATE") == "01/12/2026");
  // The hand-over, and no password in the settings, the log or the transcript.
  KDP_ROLE_COUNT(failures, run.started == std::vector<std::string>{"kdp.exe"} && run.tokenAtStart);
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Login Settings", "PASSWORD").empty());
  for (const std::string& text : {log, boxes, ReadFile(folder / "PROFILE/KDP.ini")})
    KDP_ROLE_COUNT(failures, !Has(text, "Kdp@2026") && !Has(text, "Ftp@secret"));

  // "Only &Download" the next day: the primary is tried first, nothing of
  // the log-on is written but BYPASSLOGIN, no token.
  fs::remove(folder / "PROFILE/kdplogon.token");
  ::setenv("KDP_TODAY", "2026-12-16", 1);
  const size_t before = host.Journal().size();
  Run only;
  only.folder = folder;
  only.Go(launcher::kOnlyDownloadButton);
  const std::string second = host.Journal().substr(before);
  KDP_ROLE_COUNT(failures, Has(second, "RETR DWNDINFO") && Has(second, "RETR EQMAS"));
  KDP_ROLE_COUNT(failures, !Has(second, "RETR SMIN6805"));  // already at the host's state
  KDP_ROLE_COUNT(failures, only.started.size() == 1 && !only.tokenAtStart);
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Login Settings", "BYPASSLOGIN") == "1");
  KDP_ROLE_COUNT(failures, Key(folder / "PROFILE/KDP.ini", "Download Settings", "EQUITYDATE") == "16/12/2026");

  if (failures == 0) fs::remove_all(work);
  return failures;
}

TEST(LauncherFtp, ARunAgainstTheRealDownloadHost) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("LauncherAgainstTheDownloadHost", {}, std::chrono::seconds(120)), 0);
}

}  // namespace
}  // namespace launchertest
