// The settlement actions against the test exchange's password server and its
// settlement FTP host, on loopback in a network namespace of their own. The
// actions run on a download thread, as in the program; their boxes come up
// on this (the window) thread, where a timer answers them as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ftp/ftp_client.h"
#include "platform/kernel/clock.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/downloads/download_host.h"
#include "testing/downloads/settlement_tree.h"
#include "testing/exchange/settlement/settlement_server.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/settlement_checks.h"
#include "yemra/settlement/settlement_ids.h"
#include "yemra/settlement/tests/box_desk.h"
#include "yemra/settlement/tests/password_server_run.h"

namespace yemra {
namespace {

namespace fs = std::filesystem;
using platform::Hwnd;

int failures = 0;
#define CHECK(condition) KDP_ROLE_COUNT(failures, condition)

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// ---- The program around the actions ----------------------------------------

constexpr uint32_t kRunHere = platform::WM_USER + 77;

platform::LResult OwnerProc(Hwnd w, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == kRunHere) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
  }
  return platform::DefWindowProc(w, message, wParam, lParam);
}

struct ListRun {
  fs::path list, folder;
  std::string hostFolder;  // the FTP folder when the runner started
};

// A bare FTP client stands for the program's transfers; the list runners
// fetch each listed name from the current folder.
struct Bench {
  fs::path work;
  int ftpPort = 0;
  platform::FtpClient ftp;
  Hwnd owner = 0;
  std::vector<std::string> statuses, failed, downloaded, ftpLogins;
  std::vector<fs::path> menus;
  std::vector<ListRun> lists;
  bool mainHostConnected = true;
  bool settlementMode = false;
  SettlementContext context;

  bool Get(std::string& remote, const fs::path& local, platform::FtpMode mode, std::string_view display) {
    remote = Upper(remote);
    if (ftp.GetToFile(remote, local, mode).ok()) return true;
    failed.emplace_back(display);
    return false;
  }

  void RunList(const fs::path& list, const fs::path& folder, const std::string& suffix) {
    lists.push_back({list, folder, ftp.CurrentFolder()});
    std::istringstream lines(Slurp(list));
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';') continue;
      std::vector<std::string> field;
      std::stringstream parts(line);
      for (std::string part; std::getline(parts, part, '|');) field.push_back(part);
      if (field.size() < 3) continue;
      const bool text = field[2] == "1";
      std::string remote = field[0] + suffix;
      const std::string local = field[1] + (text ? suffix : "");
      Get(remote, folder / local, text ? platform::FtpMode::kText : platform::FtpMode::kBinary, local);
    }
  }

  explicit Bench(const fs::path& folder) : work(folder) {
    for (const char* drive : {"S", "T", "U"}) fs::create_directories(work / "drives" / drive);
    platform::WndClass wc;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "SettlementTestOwner";
    platform::RegisterClass(wc);
    owner = platform::CreateWindowEx(0, "SettlementTestOwner", "YEMRA32", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                                     0, 400, 300, 0, 0, 0, nullptr);
    SettlementHost& host = context.host;
    host.owner = owner;
    host.onWindowThread = [this](const std::function<void()>& work) {
      platform::SendMessage(owner, kRunHere, 0, reinterpret_cast<platform::LParam>(&work));
    };
    host.status = [this](std::string_view text) { statuses.emplace_back(text); };
    host.driveFolder = [this](char letter) { return work / "drives" / std::string(1, letter); };
    host.settlementDownload = [this] { return settlementMode; };
    host.privateHost = [] { return std::string("127.0.0.1"); };
    host.setMainHostConnected = [this](bool connected) { mainHostConnected = connected; };
    host.connectSettlementFtp = [this](std::string_view address, std::string_view user, std::string_view password,
                                       std::string& failureText) {
      ftpLogins.push_back(std::string(address) + " " + std::string(user));
      platform::FtpLogin login{std::string(address), ftpPort, std::string(user), std::string(password)};
      const bool ok = ftp.Connect(login).ok();
      WipeSecretText(login.password);
      if (!ok) failureText = "Connection to Settlement Host At " + std::string(address) + " Failed";
      return ok;
    };
    host.changeFolder = [this](const std::string& folder) { return ftp.ChangeFolder(folder).ok(); };
    host.fetch =
        host.fetchWithProgress = [this](platform::FtpMode mode, std::string& remote, const fs::path& local,
                                        std::string_view display) { return Get(remote, local, mode, display); };
    host.expandFile = [](const fs::path& from, const fs::path& to) {
      std::error_code error;
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    };
    host.createFolder = [](const fs::path& folder) {
      std::error_code error;
      fs::create_directory(folder, error);  // one level, as the program's
      return fs::is_directory(folder);
    };
    host.recordFailedFile = [this](std::string_view name) { failed.emplace_back(name); };
    host.recordDownloadedFile = [this](std::string_view name, const fs::path&) { downloaded.emplace_back(name); };
    host.openSubmenu = [this](const fs::path& menu, std::string&) {
      menus.push_back(menu);
      return true;
    };
    host.runSettlementList = [this](const fs::path& list, const fs::path& folder) { RunList(list, folder, ""); };
    host.runMemberList = [this](const fs::path& list, const fs::path& folder, std::string_view broker) {
      RunList(list, folder, "." + std::string(broker));
    };
  }
  ~Bench() {
    WipeSettlementContext(context);
    platform::DestroyWindow(owner);
  }

  fs::path Drive(char letter) const { return work / "drives" / std::string(1, letter); }

  // One action on a download thread while this thread serves the boxes.
  bool Run(int code, std::string remote, std::string local, std::vector<BoxAnswer> answers,
           std::string* builtRemote = nullptr) {
    Desk().answers.assign(answers.begin(), answers.end());
    std::atomic<bool> done{false};
    bool result = false;
    std::thread download([&] {
      result = RunSettlementAction(code, remote, local, context);
      done = true;
    });
    bool ended = false;
    {
      BoxDeskTimer answering;
      ended = platform::PumpUntil([&] { return done.load(); }, platform::Now() + std::chrono::seconds(60));
    }
    if (!ended) {
      // A box nobody answers holds the download thread: end the role.
      std::fprintf(stderr, "action %d did not end; boxes left to answer: %zu\n", code, Desk().answers.size());
      std::_Exit(1);
    }
    download.join();
    CHECK(Desk().answers.empty());
    if (builtRemote) *builtRemote = remote;
    return result;
  }
};

BoxAnswer Settl(const char* drive, const char* broker, const char* password, int button = kSettlOk) {
  return {"SETTLBOX", {{kSettlDriveEdit, drive}, {kSettlBrokerEdit, broker}, {kSettlPasswordEdit, password}}, button};
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Log-in with an expired password, then every settlement action in turn.
void GeneralRoad(const fs::path& work, const testdownloads::SettlementTreeFacts& tree, int ftpPort) {
  Bench bench(work / "general");
  bench.ftpPort = ftpPort;
  Desk().seen.clear();
  const std::string host = "127.0.0.1";

  // CHNGPASS from SETTLBOX stays open after the server's answer; then
  // SETTLBOX is cancelled before any OK: the settlement folder is still empty.
  CHECK(!bench.Run(3, "SETLMENU", host,
                   {Settl("", "", "", kSettlChangePassword),
                    {"CHNGPASS",
                     {{kChngBrokerEdit, "0124"},
                      {kChngOldEdit, "Warn@124"},
                      {kChngNewEdit, "Warn@2026"},
                      {kChngReenterEdit, "Warn@2026"}},
                     kChngChange},
                    {"CHNGPASS", {}, kChngClose},
                    Settl("", "", "", kSettlCancel)}));
  CHECK(bench.context.failureText == kPathDoesNotExist);
  CHECK(bench.mainHostConnected);
  CHECK((Desk().seen == std::vector<std::string>{"SETTLBOX ", "CHNGPASS  broker= close",
                                                 "CHNGPASS  Password Changed Successfully broker=124 close",
                                                 "SETTLBOX "}));
  Desk().seen.clear();

  // A drive of two letters is refused in the box; then a wrong password.
  CHECK(!bench.Run(3, "SETLMENU", host, {Settl("ab", "0123", "Wrong@123"), Settl("s", "0123", "Wrong@123")}));
  CHECK(bench.context.failureText == kPasswordVerificationFailed);
  CHECK(!bench.mainHostConnected);
  CHECK(bench.context.values.settlementPassword.empty());
  CHECK(bench.ftpLogins.empty());

  // Expired: CHNGPASS in its expired form until a change is accepted, then
  // the FTP log-in with the password the change's reply carried.
  CHECK(bench.Run(3, "SETLMENU", host,
                  {Settl("s", "0123", testexchange::kSampleSettlementPassword),
                   {"CHNGPASS",
                    {{kChngOldEdit, "Setl@123"}, {kChngNewEdit, "Setl@2026"}, {kChngReenterEdit, "Setl@2027"}},
                    kChngClose},
                   {"CHNGPASS", {}, kChngChange},
                   {"CHNGPASS",
                    {{kChngOldEdit, "Setl@123"}, {kChngNewEdit, "Setl@2026"}, {kChngReenterEdit, "Setl@2026"}},
                    kChngChange}}));
  CHECK(bench.context.failureText.empty());
  CHECK((Desk().seen == std::vector<std::string>{"SETTLBOX ", "SETTLBOX ", "SETTLBOX ",
                                                 "CHNGPASS Password expired, please change ... broker=123 no-close",
                                                 "CHNGPASS Password expired, please change ... broker=123 no-close",
                                                 "CHNGPASS New Passwords don't match. broker=123 no-close"}));
  CHECK((bench.ftpLogins == std::vector<std::string>{"127.0.0.1 mbr123"}));
  const fs::path setlrels = bench.Drive('S') / "setlrels";
  CHECK(bench.context.values.settlementFolder == setlrels);
  CHECK((bench.menus == std::vector<fs::path>{setlrels / "SETLMENU"}));
  CHECK(Slurp(setlrels / "SETLMENU").find("SETLSUB|SETLSUB.DAT|6|") != std::string::npos);
  CHECK(bench.ftp.CurrentFolder() == "/usr1/setl/member/mbr123");
  CHECK(bench.context.values.setlDriveRequest);
  CHECK(bench.context.link.settlementFtpPassword.empty());
  CHECK(bench.context.values.settlementPassword.empty());
  CHECK(bench.statuses.back() == kDoubleClickToDownload);

  // Action 6 asks for the setl drive once after each log-in.
  Desk().seen.clear();
  CHECK(bench.Run(6, "SETLSUB", "SETLSUB.DAT", {{"SETTLDRIVE", {{kSetlDriveEdit, "t"}}, kSetlDriveOk}}));
  const fs::path setl = bench.Drive('T') / "setl";
  CHECK(bench.context.values.setlFolder == setl);
  CHECK(bench.menus.back() == setl / "SETLSUB.DAT");
  CHECK(!bench.context.values.setlDriveRequest);
  CHECK(bench.Run(6, "SETLSUB", "SETLSUB.DAT", {}));

  // Action 4: SEBOX refuses 1234 and keeps the box; the file comes from the
  // member folder.
  std::string remote;
  CHECK(bench.Run(
      4, "OB", "OB",
      {{"SEBOX", {{kSeNumberEdit, "1234"}, {kSeGroupEdit, "a"}}, kSeOk}, {"SEBOX", {{kSeNumberEdit, "101"}}, kSeOk}},
      &remote));
  CHECK(remote == tree.numberFile);
  CHECK(Slurp(setl / tree.numberFile).find(tree.numberFile) == 0);
  CHECK(Slurp(setlrels / tree.numberFile) == Slurp(setl / tree.numberFile));
  CHECK(Contains(bench.downloaded, tree.numberFile));

  // Action 7: GRPBOX once; "VA" goes without the group, others with it.
  CHECK(bench.Run(7, "VA", "VA", {{"GRPBOX", {{kGrpGroupEdit, "a"}, {kGrpMonthEdit, "3"}, {kGrpDayEdit, "5"}}, kGrpOk}},
                  &remote));
  CHECK(remote == tree.valuationFile);
  CHECK(Slurp(setlrels / tree.valuationFile).find(tree.valuationFile) == 0);
  CHECK(bench.Run(7, "DL", "DL", {}, &remote));
  CHECK(remote == "DL0503A.123");
  CHECK(Slurp(setl / tree.groupFile).find("DL0503A.123") == 0);
  // A file the host does not have is a failed file.
  CHECK(!bench.Run(7, "XX", "XX", {}));
  CHECK(bench.context.failureText == "File Download Failed : XX0503.123");
  CHECK(Contains(bench.failed, "XX0503.123"));

  // Actions 5, 8 and 10: the lists come from /usr1/setl, their files from
  // othdata, the member folder and setlrels; the member folder is current
  // after.
  CHECK(bench.Run(5, "OTHLIST", "OTHLIST.DAT", {}));
  CHECK(bench.Run(8, "MEMLIST", "MEMLIST.DAT", {}));
  CHECK(bench.Run(10, "RELLIST", "RELLIST.DAT", {}));
  CHECK(bench.lists.size() == 3);
  if (bench.lists.size() == 3) {
    CHECK(bench.lists[0].hostFolder == kOthdataHostFolder && bench.lists[0].folder == setl);
    CHECK(bench.lists[0].list == setlrels / "OTHLIST.DAT");
    CHECK(bench.lists[1].hostFolder == "/usr1/setl/member/mbr123" && bench.lists[1].folder == setl);
    CHECK(bench.lists[1].list == setl / "MEMLIST.DAT");
    CHECK(bench.lists[2].hostFolder == kSetlrelsHostFolder && bench.lists[2].folder == setlrels);
  }
  for (const std::string& name : tree.othdataFiles) CHECK(fs::file_size(setl / name) > 0);
  for (const std::string& name : tree.memberFiles) CHECK(fs::file_size(setl / name) > 0);
  for (const std::string& name : tree.setlrelsFiles) CHECK(fs::file_size(setlrels / name) > 0);
  CHECK(bench.ftp.CurrentFolder() == "/usr1/setl/member/mbr123");

  // A name from the host that would leave its folder is refused before any
  // fetch.
  CHECK(!bench.Run(6, "SETLSUB", "../OUT", {}));
  CHECK(bench.context.failureText == "Invalid File Name : Download Refused");
  CHECK(Contains(bench.failed, "../OUT"));
  CHECK(!fs::exists(bench.Drive('T') / "OUT"));
  CHECK(Desk().seen.size() == 4);  // SETTLDRIVE, SEBOX twice, GRPBOX
}

// SETTLEMENT mode checks the password on the private host and logs in to the
// entry's host; an action that needs the setl folder before any action 6
// asks for its drive first.
void SettlementModeRoad(const fs::path& work, int ftpPort) {
  Bench bench(work / "settlement");
  bench.ftpPort = ftpPort;
  bench.settlementMode = true;
  Desk().seen.clear();
  CHECK(bench.Run(3, "SETLMENU", "127.0.0.3", {Settl("s", "123", "Setl@2026")}));
  CHECK((bench.ftpLogins == std::vector<std::string>{"127.0.0.3 mbr123"}));
  CHECK(bench.Run(4, "OB", "OB",
                  {{"SEBOX", {{kSeNumberEdit, "101"}, {kSeGroupEdit, "A"}}, kSeOk},
                   {"SETTLDRIVE", {{kSetlDriveEdit, "u"}}, kSetlDriveOk}}));
  CHECK(fs::exists(bench.Drive('U') / "setl" / "OB101A.123"));
  CHECK(Desk().seen.size() == 3);
}

// A reply that stops short fails the log-in with the connection text; no FTP
// log-in follows.
void ShortReply(const fs::path& work, int ftpPort) {
  PasswordServerRun server({"--short", "40"});
  CHECK(server.ok);
  Bench bench(work / "short");
  bench.ftpPort = ftpPort;
  bench.context.link.replyTimeout = std::chrono::seconds(10);
  CHECK(!bench.Run(3, "SETLMENU", "127.0.0.1", {Settl("s", "123", "Setl@123")}));
  CHECK(bench.context.failureText == kSettlementConnectionFailed);
  CHECK(bench.ftpLogins.empty());
}

KDP_CHILD_ROLE(SettlementActionsAgainstTheHosts) {
  const fs::path work = fs::temp_directory_path() / ("kdp-settlement-actions-" + std::to_string(::getpid()));
  fs::remove_all(work);
  const fs::path transcript = work / "boxes.log";
  fs::create_directories(work);
  setenv("KDP_MSGBOX_LOG", transcript.c_str(), 1);
  platform::ScopedWindowSystem windows;

  const std::string broker = "123";
  const testdownloads::SettlementTreeFacts tree =
      testdownloads::WriteSettlementTree(work / "host", broker, testexchange::kSampleSettlementFtpPassword);
  auto hostAt = [&](const char* address, const char* folder) {
    testdownloads::DownloadHostOptions options;
    options.root = tree.root;
    options.usersFile = tree.usersFile;
    options.work = work / folder;
    options.address = address;
    return options;
  };
  testdownloads::DownloadHost main(hostAt("127.0.0.1", "ftp1"));
  testdownloads::DownloadHost second(hostAt("127.0.0.3", "ftp3"));
  KDP_ROLE_CHECK(main.Running() && second.Running(), "the settlement FTP hosts");
  {
    // The sample broker's password has expired.
    PasswordServerRun server({"--member", "mbr123:Setl@123:Ftp@0123:3", "--member", "mbr124:Warn@124:Ftp@0124:2"});
    KDP_ROLE_CHECK(server.ok, "the password server");
    GeneralRoad(work, tree, main.Port());
    // The same server knows the changed password.
    SettlementModeRoad(work, second.Port());
  }
  ShortReply(work, main.Port());

  // No password reached a box, the transcript or a file of the run.
  const std::string boxes = Slurp(transcript);
  CHECK(boxes.find("Only One Letter") != std::string::npos);
  CHECK(boxes.find("Invalid Group") != std::string::npos);
  for (const char* secret : {"Setl@123", "Setl@2026", "Wrong@123", "Ftp@0123", "Warn@124", "Warn@2026"}) {
    CHECK(boxes.find(secret) == std::string::npos);
    for (const auto& entry : fs::recursive_directory_iterator(work / "general")) {
      if (entry.is_regular_file()) CHECK(Slurp(entry.path()).find(secret) == std::string::npos);
    }
  }
  const int result = failures == 0 ? 0 : 1;
  if (result == 0) fs::remove_all(work);
  return result;
}

TEST(SettlementActions, AgainstThePasswordServerAndTheSettlementHost) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("SettlementActionsAgainstTheHosts", {}, std::chrono::seconds(180)),
            0);
}

}  // namespace
}  // namespace yemra
