// One run of the log-on road for an end-to-end test: the test exchange's
// NARVPlus host (kdp-exchange, any free ports), an installation staged for
// it with the real companions and the launcher's one-time token, and the
// real kdp started in that folder with boxes answered by a script, a box
// transcript and screen dumps on SIGUSR1. Everything it starts it ends:
// kdp through WM_CLOSE (halting, so it logs off and closes without asking)
// and then by signal when that does not end it in time.
//
// Waits are settings, never timing assertions: KDP_E2E_WAIT_MS (default 45 s)
// bounds every wait for the road, so a loaded machine only makes it slower.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/process.h"
#include "platform/window/inspect.h"
#include "testing/stager/stager.h"

namespace e2e {

// The bound of every wait for the road (KDP_E2E_WAIT_MS, default 45 s, times
// KDP_TEST_WAIT_SCALE).
std::chrono::milliseconds RoadWait();

// Polls (real time, 20 ms steps) until `done` holds or `limit` has passed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

std::string ReadText(const std::filesystem::path& path);

// The rows of Kolvin's drop logs under the installation's "LogFiles" that
// tell of a record or datagram lost ("" when none).
std::string KolvinDropRows(const std::filesystem::path& installation);

// The sample trader's password on the test exchange (a published sample, no secret).
inline constexpr const char* kSamplePassword = "Kdp@2026";

struct RoadOptions {
  std::vector<std::string> exchangeArguments;  // e.g. {"--refuse-logon", "ALL 17 text"}
  std::string boxScript;                       // rules added before the road's own
  bool equity = true, derivatives = true, currency = true;
  bool broadcastLog = false;  // BROADCASTLOG 'Y' in the user file: kdp writes "BroadLogC*.CSV"
  // With the launcher's one-time token kdp logs on by itself; without it the
  // log-on box waits for the trader (a test enters the password and presses
  // "Logi&n" through the window driver, testing/driver).
  bool launcherToken = true;
  // The exchange's older host (ZUB) named in the site file; without it the
  // older host's ports are 0 and the gateway gives it up at once.
  bool olderHost = false;
  // The exchange's auction host (MAP) named in the site file; without it its
  // port is 0 and the gateway's auction attempts give up at once.
  bool auctionHost = false;
  // Without kdp the road stops after staging: the test starts the companions
  // itself (as a fake workstation drives them).
  bool startKdp = true;
  // kdp started by the real launcher: the test exchange's download host
  // serves a tree made from the staged market, the installation is staged
  // for it (without the token), and "Sub Systems/KDP Launcher" is started in
  // kdp's place; the test drives the launcher, then AdoptKdp() takes the kdp
  // the launcher started as this run's.
  bool throughLauncher = false;
  // Work done in the staged installation after staging and before kdp
  // starts (yemra's downloads on its road); false stops Start.
  std::function<bool()> beforeKdp;
  // A second workstation on one exchange: the port file of the run that
  // started the exchange (its Folder() / "ports"); this run starts no
  // exchange and stages for that one. Give the run a namespace of its own.
  std::filesystem::path joinExchange;
  // The feeds' UDP ports to stage (another run's Staged().feedPorts, so one
  // feed reaches both workstations); 0: free ones.
  std::array<uint16_t, 4> feedPorts{};
  // The lending program's stub staged as "Lenbo32" beside kdp (its transcript
  // is Staged().transcript), expecting the sample password in its hand-over.
  bool lendingStub = false;
  // Equities marked for lending and borrowing (group "S", codes from 590001)
  // added to the staged market.
  int lendingScrips = 0;
  // The user the installation is staged for (the log-on defaults).
  std::string memberId = "1001";
  std::string traderId = "101";
};

class RoadRun {
 public:
  // `folder` is made (and removed at the end); `ns` is the KDP_NAMESPACE.
  RoadRun(std::filesystem::path folder, std::string ns);
  ~RoadRun();
  RoadRun(const RoadRun&) = delete;
  RoadRun& operator=(const RoadRun&) = delete;

  // Starts the exchange, stages and starts kdp. False with Error() when a
  // step fails.
  bool Start(const RoadOptions& options);
  const std::string& Error() const { return error_; }
  const teststager::StagedInstallation& Staged() const { return staged_; }
  // Makes the staged folder this process's current folder and sets the
  // staged environment, for a role that starts the companions itself.
  bool EnterStaged() const;
  // How such a role starts a companion: from the staged folder, offscreen,
  // with `environment` added.
  platform::StartOptions CompanionStart(std::vector<std::pair<std::string, std::string>> environment = {}) const;

  std::string KdpLog() const;    // kdp's stderr (its companions' lines too)
  std::string Boxes() const;     // the box transcript of every program
  // The last lines of what the peers wrote: the exchange's output, the older
  // host's packet journal and the gateway's text logs; what a failed step
  // prints beside kdp's log, so a stall shows which hop it stopped at.
  std::string PeerLogTails() const;
  bool KdpRunning() const;
  pid_t KdpPid() const { return kdp_; }
  // "running", or how kdp ended ("exit 122", "signal 9").
  std::string KdpState() const;
  // The latest screen of kdp (a fresh dump on each call; empty on failure).
  std::vector<platform::InspectRecord> Screen();
  // Waits until `done` holds for a fresh dump, within RoadWait().
  bool WaitForScreen(const std::function<bool(const std::vector<platform::InspectRecord>&)>& done);
  bool WaitForLog(const std::string& text);

  // The test exchange's broadcast feed, started in the staged folder as the
  // demo starts it, for the staged market (its scrip codes are the masters'),
  // multicast on 127.0.0.1; `arguments` are added (e.g. {"--count", "4000"}).
  bool StartFeed(const std::vector<std::string>& arguments = {});
  // Waits, within RoadWait() beyond the `sending` time the feed takes at its
  // rate, until the feed has ended by itself with 0.
  bool WaitForFeedEnd(std::chrono::milliseconds sending);
  std::string FeedOutput() const;
  // A peer program of the test suite (its path under the build tree, e.g.
  // "testing/peers/backoffice/kdp-backoffice-sink"), started in the run's
  // folder with its output in `outputName` there and ended by Stop(); its
  // pid, or -1 when it could not be started.
  pid_t StartPeer(const std::filesystem::path& buildPath, const std::vector<std::string>& arguments,
                  const std::string& outputName);
  const std::filesystem::path& Folder() const { return folder_; }
  int StagedEquities() const { return equities_; }
  uint32_t StagedSeed() const { return seed_; }

  // Ends kdp (WM_CLOSE wParam 2, bounded) and then everything still running.
  void Stop();
  // A second log-on: ends kdp as Stop() does (its companions too), hands the
  // sample password over again when the first start had it, and starts kdp
  // anew in the staged folder; the exchange and the feed go on, kdp's log
  // starts again (the first one kept as "kdp-before-restart.log"). False
  // with Error() when kdp cannot be started.
  bool RestartKdp();
  // The argument kdp is started with from now on ("./Narv.ini"; a '*' in it
  // makes the queue status window).
  void SetKdpArgument(std::string argument) { kdpArgument_ = std::move(argument); }

  // A crash: kdp killed outright (its companions go on), and a fresh kdp
  // started at once in the same folder, with the token again when the first
  // start had it (the killed one's log kept as "kdp-before-kill.log"). False
  // with Error() when kdp cannot be started.
  bool KillKdpAndStartAgain();

  // The launcher road (RoadOptions::throughLauncher).
  pid_t LauncherPid() const { return launcher_; }
  // True once the launcher has ended; `code` is its exit code.
  bool LauncherEnded(int* code = nullptr);
  // Waits, within RoadWait(), for the kdp the launcher started (or the one a
  // kdp that ended started in its place) and takes it.
  bool AdoptKdp();
  // The download host's folder ("root", "journal", "uploads", "tree.env").
  std::filesystem::path DownloadServer() const { return folder_ / "server"; }
  std::string DownloadJournal() const;

 private:
  bool StartDownloadHost();
  pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& workingFolder, const std::filesystem::path& output,
              const std::vector<std::pair<std::string, std::string>>& environment);

  std::filesystem::path folder_;
  std::string namespace_;
  std::string error_;
  teststager::StagedInstallation staged_;
  pid_t exchange_ = -1;
  pid_t kdp_ = -1;
  pid_t feed_ = -1;
  int feedExit_ = -1;
  pid_t launcher_ = -1;
  int launcherExit_ = -1;
  pid_t downloadHost_ = -1;
  std::vector<pid_t> peers_;
  bool kdpAdopted_ = false;  // kdp is the launcher's child, not ours
  // How kdp was started, for RestartKdp().
  std::vector<std::pair<std::string, std::string>> kdpEnvironment_;
  std::string memberId_, traderId_;
  std::string kdpArgument_ = "./Narv.ini";
  bool kdpToken_ = false;
  void EndKdp();
  int downloadPort_ = 0;
  int equities_ = 12;
  uint32_t seed_ = 1;
  bool stopped_ = false;
};

// Runs the child role `role` with a fresh KDP_NAMESPACE and E2E_FOLDER in a
// network namespace of its own (in this one when the machine has none to
// give) and answers its exit code, or -1 when it did not end within `limit`.
int RunRoad(const std::string& role, std::chrono::seconds limit);

// A failed check in a road's role: said on stderr with what the road left
// behind, and the role ends with 1.
#define ROAD_CHECK(condition, run, what)                                                                \
  do {                                                                                                  \
    if (!(condition)) {                                                                                 \
      std::fprintf(stderr, "%s:%d: %s: %s (kdp %s)\n--- kdp log ---\n%s\n--- boxes ---\n%s\n%s", __FILE__,   \
                   __LINE__, #condition, std::string(what).c_str(), (run).KdpState().c_str(),          \
                   (run).KdpLog().c_str(), (run).Boxes().c_str(), (run).PeerLogTails().c_str());        \
      return 1;                                                                                         \
    }                                                                                                   \
  } while (0)

// The equity count of the exchange's "pictures" answer ("ok EQ 7 DER 0 CUR 0"); -1 for another answer.
int EquityPicturesAsked(const std::string& answer);

// ---- Reading a dump ----

// The top-level window with this caption (nullptr when none).
const platform::InspectRecord* TopWindow(const std::vector<platform::InspectRecord>& screen,
                                         const std::string& caption);
// A control of a top-level window by its id (nullptr when none).
const platform::InspectRecord* Control(const std::vector<platform::InspectRecord>& screen,
                                       const std::string& windowCaption, int id);
std::string ControlText(const std::vector<platform::InspectRecord>& screen, const std::string& windowCaption,
                        int id);
// The cells of each row of a list control of a top-level window (none when
// the list is not there).
std::vector<std::vector<std::string>> ListRowCells(const std::vector<platform::InspectRecord>& screen,
                                                   const std::string& windowCaption, int id);
// The main window's caption (class NARVWndClass).
std::string MainCaption(const std::vector<platform::InspectRecord>& screen);

}  // namespace e2e
