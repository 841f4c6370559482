/*
 * Runs the programs of one road: it starts or joins an exchange, stages an installation against
 * the ports that exchange wrote, then starts kdp directly or through the launcher. The download
 * host, feed and peers are further child processes, and their output lands in files in the road's
 * folder. Checks read those files or ask kdp for a dump of its windows and search the parsed
 * records. Start comes before a restart or StartFeed, which reuse the staged folder and settings.
 * Stop ends kdp first and the exchange last.
 */
#include "testing/e2e/tests/road_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "common/exchange_clock.h"
#include "ipc/logon_handover.h"
#include "ipc/window_names.h"
#include "platform/files/profile.h"
#include "platform/kernel/process_channel.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "testing/support/test_waits.h"
#include "testing/downloads/download_tree.h"
#include "testing/support/network_namespace.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The road's own boxes on this exchange: it has no odd-lot market and keeps
// no limits, so the workstation asks whether to go on without them.
constexpr const char* kRoadBoxes =
    "\"! Warning !\" \"Connection to OddLot Mkt failed.*\" -> YES\n"
    "\"!Error!\" \"* Limits Download Failed*\" -> YES\n"
    "\"NARV\" \"Are you sure you want to logoff?\" -> YES\n";

// Polls without blocking and collects the process if it has ended. It is also true when waitpid
// fails, as for a pid already collected, and `code` then stays as it was. An end by signal is
// reported as 128 plus its number, so SIGKILL (9) gives 137.
bool Reaped(pid_t pid, int* code = nullptr) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid && code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r == pid || r < 0;
}

// "LISTEN EQ 41234" lines of the exchange's port file.
uint16_t ListenPort(const std::string& lines, const std::string& segment) {
  std::istringstream in(lines);
  std::string word, name;
  long port = 0;
  // Reads three words at a time across line ends. A two-word line such as "MAP 41236" makes the
  // number fail and ends the loop, so the LISTEN lines must stand before it.
  while (in >> word >> name >> port) {
    if (word == "LISTEN" && name == segment) return static_cast<uint16_t>(port);
  }
  return 0;
}

// The "MAP 41236" line of the exchange's port file.
uint16_t AuctionHostPort(const std::string& lines) {
  std::istringstream in(lines);
  std::string word;
  long port = 0;
  // Each line gets its own stream, so "LISTEN EQ 41234", whose second word is no number, fails by
  // itself and the search goes on.
  for (std::string line; std::getline(in, line);) {
    if (std::istringstream(line) >> word >> port && word == "MAP") return static_cast<uint16_t>(port);
  }
  return 0;
}

// The "ZUB 41235" line of the exchange's port file.
uint16_t OlderHostPort(const std::string& lines) {
  std::istringstream in(lines);
  std::string line;
  // Line by line for the same reason as in AuctionHostPort.
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    long port = 0;
    if (words >> word >> port && word == "ZUB") return static_cast<uint16_t>(port);
  }
  return 0;
}

}  // namespace

// A KDP_E2E_WAIT_MS that is missing, not a number, zero or negative falls back to 45 seconds; the
// result is then passed through the test scaling.
std::chrono::milliseconds RoadWait() {
  const char* value = std::getenv("KDP_E2E_WAIT_MS");
  const long ms = value ? std::atol(value) : 0;
  return testsupport::ScaledTestWait(std::chrono::milliseconds(ms > 0 ? ms : 45'000));
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tried before the clock, so one that already holds succeeds even with a limit
  // of zero, and one last try follows the final sleep. A slow condition is not interrupted.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A missing file reads as empty text, which lets callers poll for a file that has not been written
// yet.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gathers the drop-log lines that end in ", Dropped", ", Updated" or ", Replaced", each with its
// file's name in front. The pattern allows trailing white space, so lines ending in a carriage
// return match too. Without a LogFiles folder the result is empty.
std::string KolvinDropRows(const fs::path& installation) {
  static const std::regex drop(R"(, (Dropped|Updated|Replaced)\s*$)");
  std::string rows;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(installation / "LogFiles", ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != "UDPDROPLOG.TXT" && name.rfind("KDPDROPLOGQ", 0) != 0) continue;
    std::istringstream in(ReadText(it->path()));
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, drop)) rows += name + ": " + line + "\n";
  }
  return rows;
}

// Whatever stands at `folder` is deleted, so it must be a folder the road may throw away.
// "inspect" is made now because kdp is later told to write its dumps there.
RoadRun::RoadRun(fs::path folder, std::string ns) : folder_(std::move(folder)), namespace_(std::move(ns)) {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
  fs::create_directories(folder_ / "inspect", ignored);
}

RoadRun::~RoadRun() {
  // The processes end before the folder is removed, since they write their logs into it.
  // KDP_E2E_KEEP with any value keeps the folder.
  Stop();
  if (!std::getenv("KDP_E2E_KEEP")) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

// Returns the child's pid, or -1 when the fork fails. A positive pid does not prove that the
// program runs: later failures show as exit code 120 (working folder), 121 (output file) or 122
// (execv).
pid_t RoadRun::Spawn(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& workingFolder,
                     const fs::path& output, const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // This comes before the output is opened and the program run, so relative paths for either
    // would be looked up in the working folder.
    if (chdir(workingFolder.c_str()) != 0) _exit(120);
    // Set after the fork, so this process's own environment stays unchanged.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    unsetenv("KDP_TEST_CHILD");
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) _exit(121);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(122);
  }
  return pid;
}

bool RoadRun::Start(const RoadOptions& options) {
  const fs::path build = KDP_BUILD_DIR;
  // When joining, the port file belongs to an exchange started elsewhere; it must already exist,
  // and no exchange is spawned here.
  const fs::path portFile = options.joinExchange.empty() ? folder_ / "ports" : options.joinExchange;
  if (options.joinExchange.empty()) {
    std::vector<std::string> arguments{"--port-file", portFile.string(), "--zub-journal",
                                       (folder_ / "zub.journal").string()};
    arguments.insert(arguments.end(), options.exchangeArguments.begin(), options.exchangeArguments.end());
    exchange_ =
        Spawn(build / "testing/exchange/narvplus/kdp-exchange", arguments, folder_, folder_ / "exchange.out", {});
    // An exchange that dies early ends the wait at once instead of using up the limit. The last
    // test for the file then tells success from that death.
    if (exchange_ <= 0 ||
        !WaitUntil([&] { return fs::exists(portFile) || Reaped(exchange_); }, RoadWait()) || !fs::exists(portFile)) {
      error_ = "the exchange did not start: " + ReadText(folder_ / "exchange.out");
      return false;
    }
  } else if (!fs::exists(portFile)) {
    error_ = "no exchange to join: " + portFile.string() + " is missing";
    return false;
  }
  const std::string ports = ReadText(portFile);

  teststager::StageOptions stage;
  stage.folder = folder_ / "install";
  stage.source = KDP_INSTALL_DIR;
  // Port 0 stands for a segment the road did not ask for. ListenPort also gives 0 when the file
  // has no such line, so a missing segment raises no error here.
  stage.equity.port = options.equity ? ListenPort(ports, "EQ") : 0;
  stage.derivatives.port = options.derivatives ? ListenPort(ports, "DER") : 0;
  stage.currency.port = options.currency ? ListenPort(ports, "CUR") : 0;
  stage.narv.port = options.olderHost ? OlderHostPort(ports) : 0;
  stage.auction.port = options.auctionHost ? AuctionHostPort(ports) : 0;
  // A token is staged just when kdp is started directly with launcherToken. On the launcher's way
  // the password stays empty.
  stage.logonTokenPassword = options.launcherToken && !options.throughLauncher ? kSamplePassword : "";
  stage.equities = equities_;
  stage.seed = seed_;
  stage.multicastInterface = "127.0.0.1";
  stage.broadcastLog = options.broadcastLog;
  stage.memberId = options.memberId;
  stage.traderId = options.traderId;
  stage.lendingScrips = options.lendingScrips;
  if (options.lendingStub) {
    stage.lending = teststager::Companion::kStub;
    stage.stub.slbPassword = kSamplePassword;
  }
  // A feed port of 0 means no choice by the road, and the stager's own default stays.
  for (size_t i = 0; i < stage.feeds.size(); ++i) {
    if (options.feedPorts[i] != 0) stage.feeds[i].port = options.feedPorts[i];
  }
  staged_ = teststager::StageInstallation(stage);
  if (!staged_.ok()) {
    error_ = "staging failed: " + staged_.error;
    return false;
  }

  // A road may want the exchange and the installation alone; it can still call StartFeed or
  // StartPeer after this.
  if (!options.startKdp) return true;
  if (options.throughLauncher && !StartDownloadHost()) return false;
  // Runs after staging and before kdp or the launcher, so it can still change the files they will
  // read.
  if (options.beforeKdp && !options.beforeKdp()) {
    error_ = "the work before kdp failed";
    return false;
  }
  const fs::path script = folder_ / "boxes.script";
  // The temporary stream closes the file at the end of this statement, so the whole script is on
  // disk before kdp starts.
  std::ofstream(script) << options.boxScript << kRoadBoxes;
  std::vector<std::pair<std::string, std::string>> environment = staged_.environment;
  environment.insert(environment.end(), {{"KDP_NAMESPACE", namespace_},
                                         {"KDP_DISPLAY", "offscreen"},
                                         {"QT_QPA_PLATFORM", "offscreen"},
                                         {"KDP_MSGBOX_SCRIPT", script.string()},
                                         {"KDP_MSGBOX_LOG", (folder_ / "boxes.log").string()},
                                         {"KDP_INSPECT", (folder_ / "inspect").string()},
                                         {"KDP_MULTICAST_INTERFACE", "127.0.0.1"}});
  // These two settings get the same scaled limit the road itself waits.
  const std::string wait = std::to_string(RoadWait().count());
  for (const char* name : {"KDP_WAIT_COMPANION_WINDOW_MS", "KDP_WAIT_GATEWAY_WINDOW_MS"})
    environment.push_back({name, wait});
  // This way returns without a kdp pid and without the settings a restart needs. AdoptKdp finds
  // the pid later. The port passed on was set by StartDownloadHost above.
  if (options.throughLauncher) {
    environment.push_back({"KDP_FTP_PORT", std::to_string(downloadPort_)});
    // kdp writes where the launcher writes: its log is the launcher's output.
    launcher_ = Spawn(staged_.folder / "Sub Systems" / "KDP Launcher", {}, staged_.folder, folder_ / "kdp.log",
                      environment);
    if (launcher_ <= 0) {
      error_ = "the launcher could not be started";
      return false;
    }
    return true;
  }
  // Kept for RestartKdp and KillKdpAndStartAgain, which spawn kdp with the same environment and
  // write the same member and trader into a new token.
  kdpEnvironment_ = environment;
  memberId_ = options.memberId;
  traderId_ = options.traderId;
  kdpToken_ = !stage.logonTokenPassword.empty();
  kdp_ = Spawn(staged_.kdp, {kdpArgument_}, staged_.folder, folder_ / "kdp.log", environment);
  if (kdp_ <= 0) {
    error_ = "kdp could not be started";
    return false;
  }
  return true;
}

bool RoadRun::RestartKdp() {
  EndKdp();
  // Written after the old kdp has ended and before the new one starts, so the new one finds it at
  // its start.
  if (kdpToken_ && !WriteLogonHandover(staged_.folder, {memberId_, traderId_, kSamplePassword}, &error_)) return false;
  // The first kdp's log is kept beside the new one.
  std::error_code ec;
  // Spawn empties kdp.log, so the move saves the first session's text. WaitForLog then searches
  // the new session alone and cannot match an old line. A further restart replaces the saved copy.
  fs::rename(folder_ / "kdp.log", folder_ / "kdp-before-restart.log", ec);
  kdp_ = Spawn(staged_.kdp, {kdpArgument_}, staged_.folder, folder_ / "kdp.log", kdpEnvironment_);
  if (kdp_ <= 0) {
    error_ = "kdp could not be started again";
    return false;
  }
  return true;
}

bool RoadRun::KillKdpAndStartAgain() {
  if (kdp_ > 0) {
    // SIGKILL gives kdp no chance to close down, unlike EndKdp. Its companions are not signalled
    // here.
    kill(kdp_, SIGKILL);
    // An adopted kdp is not a child of this process, so waitpid cannot wait for it and its end is
    // polled.
    if (kdpAdopted_) {
      WaitUntil([&] { return !platform::IsProcessAlive(kdp_); }, RoadWait());
    } else {
      waitpid(kdp_, nullptr, 0);
    }
  }
  // The kdp spawned below is a child again, and its state is read with waitid.
  kdpAdopted_ = false;
  if (kdpToken_) {
    // As the launcher hands over: the token, and the log-on pressed by itself.
    if (!WriteLogonHandover(staged_.folder, {memberId_, traderId_, kSamplePassword}, &error_)) return false;
    platform::WritePrivateProfileString("Login Settings", "BYPASSLOGIN", "0",
                                        (staged_.folder / "PROFILE" / "KDP.INI").c_str());
  }
  std::error_code ec;
  fs::rename(folder_ / "kdp.log", folder_ / "kdp-before-kill.log", ec);
  kdp_ = Spawn(staged_.kdp, {kdpArgument_}, staged_.folder, folder_ / "kdp.log", kdpEnvironment_);
  if (kdp_ <= 0) {
    error_ = "kdp could not be started after the kill";
    return false;
  }
  return true;
}

bool RoadRun::StartDownloadHost() {
  testdownloads::TreePlan plan;
  // Date, seed and equity count are those of the staged installation, so the files offered for
  // download describe the same market.
  if (auto date = ParseExchangeDate(staged_.exchangeDate)) plan.market.date = {date->year, date->month, date->day};
  plan.market.seed = seed_;
  plan.market.equities = equities_;
  const fs::path server = DownloadServer();
  const testdownloads::TreeFacts facts = testdownloads::WriteDownloadTree(plan, server);
  const fs::path portFile = server / "port";
  downloadHost_ = Spawn("/usr/bin/python3",
                        {std::string(KDP_SOURCE_DIR) + "/testing/downloads/download_server.py", "--root",
                         facts.root.string(), "--port-file", portFile.string(), "--users-file",
                         facts.usersFile.string(), "--upload-folder", (server / "uploads").string(), "--journal",
                         (server / "journal").string(), "--max-seconds", "600"},
                        server, folder_ / "download-host.out", {});
  // Waits for text in the port file, not just for the file, which may exist for a moment before
  // the number is written. A host that ends early also stops the wait.
  if (downloadHost_ <= 0 ||
      !WaitUntil([&] { return !ReadText(portFile).empty() || Reaped(downloadHost_); }, RoadWait()) ||
      ReadText(portFile).empty()) {
    error_ = "the download host did not start: " + ReadText(folder_ / "download-host.out");
    return false;
  }
  downloadPort_ = std::atoi(ReadText(portFile).c_str());
  std::string problem;
  if (!testdownloads::StageForDownloadServer(plan, server, staged_.folder, "127.0.0.1", &problem)) {
    error_ = "staging for the download host failed: " + problem;
    return false;
  }
  // The launcher lives in "Sub Systems", where the new one replaces it.
  const fs::path launcher = staged_.folder / "Sub Systems" / "KDP Launcher";
  std::error_code ec;
  // A launcher already in the staged folder is left as it is. Just this copy can set `ec`, so the
  // test below reports a failed copy.
  if (!fs::exists(launcher)) fs::copy_file(fs::path(KDP_INSTALL_DIR) / "Sub Systems" / "KDP Launcher", launcher, ec);
  if (ec) {
    error_ = "the launcher could not be staged: " + ec.message();
    return false;
  }
  return true;
}

// A child can be collected once, so its exit code is kept in launcherExit_ and later calls answer
// from there. False while it runs or when no launcher was started.
bool RoadRun::LauncherEnded(int* code) {
  if (launcher_ <= 0) return false;
  if (launcherExit_ < 0 && !Reaped(launcher_, &launcherExit_)) return false;
  if (code) *code = launcherExit_;
  return true;
}

bool RoadRun::AdoptKdp() {
  setenv("KDP_NAMESPACE", namespace_.c_str(), 1);
  // A kdp of ours that has ended is reaped, never taken for the new one.
  const pid_t previous = kdp_;
  if (previous > 0 && !KdpRunning() && !kdpAdopted_) waitpid(previous, nullptr, WNOHANG);
  pid_t found = -1;
  const bool seen = WaitUntil(
      [&] {
        // Leaves out this process, the kdp known before and processes that have ended. If several
        // remain, the last one listed is taken.
        for (const platform::ProcessEntry& e : platform::FindProcessesByImageName("kdp"))
          if (e.pid != getpid() && e.pid != previous && platform::IsProcessAlive(e.pid)) found = e.pid;
        return found > 0;
      },
      RoadWait());
  // On a timeout kdp_ still holds the earlier pid.
  if (!seen) return false;
  kdp_ = found;
  kdpAdopted_ = true;
  return true;
}

std::string RoadRun::DownloadJournal() const { return ReadText(DownloadServer() / "journal"); }

bool RoadRun::StartFeed(const std::vector<std::string>& arguments) {
  if (!staged_.ok() || staged_.folder.empty()) {
    error_ = "the feed needs a staged installation";
    return false;
  }
  // "Narv.ini" is relative and is found because the feed runs in the staged folder. Equity count
  // and seed repeat the staged ones, so the feed speaks of the same scrips.
  std::vector<std::string> all{"--site", "Narv.ini", "--equities", std::to_string(equities_), "--seed",
                               std::to_string(seed_), "--interface", "127.0.0.1"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<std::pair<std::string, std::string>> environment = staged_.environment;
  environment.insert(environment.end(), {{"KDP_NAMESPACE", namespace_}, {"KDP_MULTICAST_INTERFACE", "127.0.0.1"}});
  // A feed started after an earlier one ended is waited for afresh.
  feedExit_ = -1;
  feed_ = Spawn(fs::path(KDP_BUILD_DIR) / "testing/exchange/kdp-feed", all, staged_.folder, folder_ / "feed.out",
                environment);
  if (feed_ <= 0) {
    error_ = "kdp-feed could not be started";
    return false;
  }
  return true;
}

// `sending` is the time the feed needs for its work, added to the usual limit. True means exit
// code 0; an end by signal gives 128 or more and so false. The kept code lets a second call answer
// without waiting.
bool RoadRun::WaitForFeedEnd(std::chrono::milliseconds sending) {
  if (feed_ <= 0) return false;
  if (feedExit_ < 0 && !WaitUntil([&] { return Reaped(feed_, &feedExit_); }, RoadWait() + sending)) return false;
  return feedExit_ == 0;
}

std::string RoadRun::FeedOutput() const { return ReadText(folder_ / "feed.out"); }

// Changes the working folder and environment of the calling process itself, and nothing here puts
// them back.
bool RoadRun::EnterStaged() const {
  if (chdir(staged_.folder.c_str()) != 0) return false;
  for (const auto& [name, value] : staged_.environment) setenv(name.c_str(), value.c_str(), 1);
  return true;
}

platform::StartOptions RoadRun::CompanionStart(std::vector<std::pair<std::string, std::string>> environment) const {
  platform::StartOptions start;
  start.installFolder = staged_.folder;
  start.environment = {{"KDP_DISPLAY", "offscreen"}, {"QT_QPA_PLATFORM", "offscreen"}};
  start.environment.insert(start.environment.end(), environment.begin(), environment.end());
  return start;
}

std::string RoadRun::KdpLog() const { return ReadText(folder_ / "kdp.log"); }
std::string RoadRun::Boxes() const { return ReadText(folder_ / "boxes.log"); }

namespace {

// The last `count` lines of a text.
std::string LastLines(const std::string& text, size_t count) {
  // A final newline closes the last line and is not counted as another. With "a\nb\nc\n" and a
  // count of 2, the walk back passes the newline after b, stops at the one after a and returns
  // "b\nc\n".
  size_t at = text.size();
  if (at > 0 && text[at - 1] == '\n') --at;
  for (size_t lines = 0; at > 0; --at) {
    if (text[at - 1] == '\n' && ++lines == count) break;
  }
  return text.substr(at);
}

}  // namespace

std::string RoadRun::PeerLogTails() const {
  constexpr size_t kLines = 40;
  std::vector<fs::path> files{folder_ / "exchange.out", folder_ / "zub.journal"};
  std::error_code ec;
  // Before staging the folder is empty, and the names below would be looked up in the current
  // working folder.
  if (!staged_.folder.empty()) {
    for (const char* logs : {"SockClose", "LogFiles/GaqLog"}) {
      for (auto it = fs::recursive_directory_iterator(staged_.folder / logs, ec); !ec && it != fs::end(it);
           it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".txt") files.push_back(it->path());
      }
      ec.clear();
    }
  }
  std::string tails;
  for (const fs::path& file : files) {
    // Missing and empty files both read as empty text and are left out.
    const std::string text = ReadText(file);
    if (text.empty()) continue;
    tails += "--- " + file.filename().string() + " (last lines) ---\n" + LastLines(text, kLines) + "\n";
  }
  return tails;
}

bool RoadRun::KdpRunning() const {
  if (kdp_ <= 0) return false;
  if (kdpAdopted_) return platform::IsProcessAlive(kdp_);
  // WNOWAIT looks without collecting, so KdpState can still read how kdp ended and EndKdp can
  // still wait for it. A pid of 0 in `info` means there is no end to report yet.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(kdp_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

std::string RoadRun::KdpState() const {
  if (kdp_ <= 0) return "not started";
  if (kdpAdopted_) return platform::IsProcessAlive(kdp_) ? "running" : "ended";
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(kdp_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
    return "running";
  // si_status holds the exit code or the signal number, depending on si_code: "ended, exit 3" or
  // "ended, signal 9".
  return (info.si_code == CLD_EXITED ? "ended, exit " : "ended, signal ") + std::to_string(info.si_status);
}

// Empty when kdp is not running, refuses the request or writes no dump within 10 seconds, so an
// empty result does not mean that no windows are open.
std::vector<platform::InspectRecord> RoadRun::Screen() {
  if (!KdpRunning()) return {};
  const std::string path = platform::InspectDumpPath((folder_ / "inspect").string(), "kdp", kdp_);
  std::error_code ignored;
  // The old dump goes first; otherwise the wait below would find it at once and return an outdated
  // screen.
  fs::remove(path, ignored);
  if (!platform::RequestInspection(kdp_)) return {};
  if (!WaitUntil([&] { return fs::exists(path); }, 10s)) return {};
  return platform::ParseInspectDump(ReadText(path));
}

// The end of kdp stops the wait early, and the last check turns that into false, even if `done`
// had just been met. `done` must cope with an empty screen, since Screen can return one.
bool RoadRun::WaitForScreen(const std::function<bool(const std::vector<platform::InspectRecord>&)>& done) {
  return WaitUntil(
      [&] {
        // Between dumps the program gets on with its work undisturbed.
        std::this_thread::sleep_for(200ms);
        return done(Screen()) || !KdpRunning();
      },
      RoadWait()) &&
         KdpRunning();
}

// Here the log decides and not the process: a kdp that wrote the text and then ended still counts.
// Its end without the text stops the wait early with false.
bool RoadRun::WaitForLog(const std::string& text) {
  return WaitUntil([&] { return KdpLog().find(text) != std::string::npos || !KdpRunning(); }, RoadWait()) &&
         KdpLog().find(text) != std::string::npos;
}

// Asks kdp's main window to close, then sends signals to what is left. RestartKdp must call this
// before it moves kdp.log, because the companions' pids are read from that file.
void RoadRun::EndKdp() {
  if (kdp_ > 0 && KdpRunning()) {
    setenv("KDP_NAMESPACE", namespace_.c_str(), 1);
    platform::ProcessChannel::Instance().Start();
    const platform::Hwnd main = platform::FindWindow(ipc::kWorkstationClass, "");
    if (main != 0) platform::PostMessage(main, platform::WM_CLOSE, 2, 0);
    // A third of the usual limit, 15 seconds of an unscaled 45, before the signals follow. If no
    // main window was found, this time still passes unless kdp ends by itself.
    WaitUntil([&] { return !KdpRunning(); }, RoadWait() / 3);
  }
  // What the close did not end: kdp and its companions (by the pids it logged).
  std::vector<pid_t> rest;
  if (kdp_ > 0) rest.push_back(kdp_);
  const std::string log = KdpLog();
  // A line such as "started feed (process 4711)" yields 4711; the pattern cannot run over a line
  // end.
  static const std::regex started(R"(started [^\n]* \(process (\d+)\))");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), started); it != std::sregex_iterator(); ++it)
    rest.push_back(static_cast<pid_t>(std::stol((*it)[1].str())));
  for (pid_t pid : rest) {
    if (kill(pid, 0) == 0) {
      kill(pid, SIGTERM);
      if (!WaitUntil([&] { return kill(pid, 0) != 0 || Reaped(pid); }, 5s)) kill(pid, SIGKILL);
    }
  }
  // Collects kdp if the loop has not; for one already collected the call fails at once and does no
  // harm.
  if (kdp_ > 0 && !kdpAdopted_) waitpid(kdp_, nullptr, 0);
}

// `buildPath` is relative to the build folder, while the program runs in the road's folder. The
// pid is remembered so that Stop can end it; a failed fork is not recorded.
pid_t RoadRun::StartPeer(const fs::path& buildPath, const std::vector<std::string>& arguments,
                         const std::string& outputName) {
  const pid_t pid = Spawn(fs::path(KDP_BUILD_DIR) / buildPath, arguments, folder_, folder_ / outputName, {});
  if (pid > 0) peers_.push_back(pid);
  return pid;
}

void RoadRun::Stop() {
  // The destructor calls Stop again after a road's own call. The flag also means that a process
  // started after the first Stop is not ended by a later one.
  if (stopped_) return;
  stopped_ = true;
  // Comes first so that kdp closes while its exchange and the other programs are still there.
  EndKdp();
  std::vector<pid_t*> others{&launcher_, &downloadHost_};
  for (pid_t& peer : peers_) others.push_back(&peer);
  for (pid_t* pid : others) {
    // Passes over what was not started, and Reaped collects what has already ended.
    if (*pid <= 0 || Reaped(*pid)) continue;
    kill(*pid, SIGTERM);
    if (!WaitUntil([&] { return Reaped(*pid); }, 5s)) {
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
    }
  }
  // A feed whose exit code is known has been collected, so its pid must not be signalled: the
  // system may have given it to another process.
  if (feed_ > 0 && feedExit_ < 0 && !Reaped(feed_, &feedExit_)) {
    kill(feed_, SIGTERM);
    if (!WaitUntil([&] { return Reaped(feed_, &feedExit_); }, 5s)) {
      kill(feed_, SIGKILL);
      waitpid(feed_, nullptr, 0);
    }
  }
  if (exchange_ > 0) {
    kill(exchange_, SIGTERM);
    if (!WaitUntil([&] { return Reaped(exchange_); }, 5s)) {
      kill(exchange_, SIGKILL);
      waitpid(exchange_, nullptr, 0);
    }
  }
}

// "ok EQ 12" gives 12. Another first word or segment gives -1, which stays distinct from a real
// count of 0.
int EquityPicturesAsked(const std::string& answer) {
  std::istringstream in(answer);
  std::string ok, segment;
  int count = -1;
  in >> ok >> segment >> count;
  return ok == "ok" && segment == "EQ" ? count : -1;
}

// The result points into `screen` and holds while that vector lives unchanged; null when no top
// window has exactly this caption.
const platform::InspectRecord* TopWindow(const std::vector<platform::InspectRecord>& screen, const std::string& caption) {
  for (const platform::InspectRecord& r : screen)
    if (r.kind == "window" && r.depth == 0 && r.Field("text") == caption) return &r;
  return nullptr;
}

const platform::InspectRecord* Control(const std::vector<platform::InspectRecord>& screen,
                                       const std::string& windowCaption, int id) {
  // The records form a flat list in which a depth of 0 opens a new top window and deeper ones
  // after it belong to it. The flag is set afresh at each such record, so an equal id in another
  // window is not taken.
  bool inside = false;
  for (const platform::InspectRecord& r : screen) {
    if (r.depth == 0) inside = r.kind == "window" && r.Field("text") == windowCaption;
    else if (inside && r.kind == "window" && r.Field("id") == std::to_string(id)) return &r;
  }
  return nullptr;
}

// An absent control and one without text both give an empty string; Control tells them apart.
std::string ControlText(const std::vector<platform::InspectRecord>& screen, const std::string& windowCaption, int id) {
  const platform::InspectRecord* r = Control(screen, windowCaption, id);
  return r ? r->Field("text") : std::string();
}

std::vector<std::vector<std::string>> ListRowCells(const std::vector<platform::InspectRecord>& screen,
                                                   const std::string& windowCaption, int id) {
  std::vector<std::vector<std::string>> rows;
  const platform::InspectRecord* list = Control(screen, windowCaption, id);
  if (!list) return rows;
  // The list's rows follow it at a greater depth. For a list at depth 2 the walk reads depths 3
  // and more and stops at the next record of depth 2 or less, before a neighbour's rows.
  for (const platform::InspectRecord* r = list + 1; r != screen.data() + screen.size() && r->depth > list->depth; ++r)
    if (r->kind == "row") rows.push_back(platform::InspectList(r->Field("cells")));
  return rows;
}

// Found by window class, since the caption is what the caller wants to know. Empty when the screen
// has no such window.
std::string MainCaption(const std::vector<platform::InspectRecord>& screen) {
  for (const platform::InspectRecord& r : screen)
    if (r.kind == "window" && r.depth == 0 && r.Field("class") == "NARVWndClass") return r.Field("text");
  return {};
}

// Starts the named child role with a fresh namespace and folder, handed over in KDP_NAMESPACE and
// E2E_FOLDER, and returns its exit status. The namespace is part of the folder's name, which keeps
// roads running side by side apart.
int RunRoad(const std::string& role, std::chrono::seconds limit) {
  const std::string ns = testsupport::UniqueNamespace();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kdp_e2e_" + ns);
  const std::vector<std::pair<std::string, std::string>> env = {{"KDP_NAMESPACE", ns},
                                                                {"E2E_FOLDER", folder.string()}};
  int status = -1;
  // Where network namespaces are available the role gets one of its own; otherwise it runs as a
  // plain child on the shared network, where passing the limit gives -1.
  if (testsupport::NetworkNamespacesAvailable()) {
    status = testsupport::RunRoleInNetworkNamespace(role, env, limit);
  } else {
    testsupport::ChildProcess child = testsupport::ChildProcess::Start(role, env);
    status = child.Wait(limit).value_or(-1);
  }
  // A role that failed a check or ran out of time ends without its own
  // cleanup; its installation (hundreds of megabytes) goes here all the same.
  if (!std::getenv("KDP_E2E_KEEP")) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return status;
}

}  // namespace e2e
