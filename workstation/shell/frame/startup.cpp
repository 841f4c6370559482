/*
 * Takes the workstation from its one argument to a running message loop, and ends early with 0
 * when a needed step fails. WinMain first settles the site file, the single-instance lock and the
 * folders, then clears what an earlier run left, makes the main window, starts the companions and
 * checks their versions before the log-on. The steps share the state behind Frame():
 * StartCompanion fills its companion list, FindHelperWindows its window handles, and the
 * handshakes and clean-up routines read both. That makes the order binding: programs are started,
 * then their windows found, then their versions asked.
 */
#include "workstation/shell/frame/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "common/ini_file.h"
#include "protocol/start_word.h"
#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/version_check.h"
#include "ipc/window_names.h"
#include "platform/files/profile.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/accelerator.h"
#include "platform/window/cross_process.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/companion_watch.h"
#include "workstation/shell/frame/earlier_run.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/frame/main_shutdown.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

// Applies to the part of the argument before any "*": a name of 1024 characters is accepted, one
// of 1025 is refused.
constexpr size_t kSiteNameLimit = 1024;
// Matched as a part of the title, so whatever follows it, such as a version number, does not
// matter.
constexpr std::string_view kGatewayTitleMark = "RORADE Ver";
constexpr std::string_view kCommonMessageWindowTitle = "Common Message Window";

int StopBox(platform::Hwnd owner, std::string_view text, std::string_view caption) {
  return platform::MessageBox(owner, text, caption, platform::MB_OK | platform::MB_ICONSTOP);
}

// Polls for a window on the clock: the companions need a moment to make theirs.
platform::Hwnd WaitForWindow(std::string_view className, std::string_view title, platform::Duration limit) {
  const platform::TimePoint deadline = platform::Now() + limit;
  for (;;) {
    // The lookup comes before the deadline test, so even a limit of zero gets one look, and a
    // window that appears during the last sleep is still found.
    if (platform::Hwnd hwnd = platform::FindWindow(className, title); hwnd != 0) return hwnd;
    if (platform::Now() >= deadline) return 0;
    platform::SleepFor(platform::milliseconds(1));
  }
}

// Worked out anew on each call, so a wait that begins later in the start uses the load of that
// moment.
platform::Duration CompanionWindowWait() {
  return LoadScaledWait(platform::ConfiguredWait("COMPANION_WINDOW", platform::seconds(20)));
}

// Works from the handles in the frame state, so FindHelperWindows has to have filled them; a
// handle still 0 is skipped. The messages are posted, not sent: this returns before any companion
// has acted on them, and a caller that needs them gone must wait for their processes.
void DestroyCompanionWindows() {
  FrameState& frame = Frame();
  if (frame.messageScreenState == 1)
    if (platform::Hwnd cmw = platform::FindWindow("", kCommonMessageWindowTitle); cmw != 0)
      platform::PostMessage(cmw, platform::WM_DESTROY, 0, 0);
  for (platform::Hwnd hwnd : {frame.zelmWindow, frame.kolvinWindow})
    if (hwnd != 0) platform::PostMessage(hwnd, platform::WM_DESTROY, 0, 0);
}

// An early end after some companions were started: they would otherwise run
// on with no workstation (Zelm refuses to close while one could come back).
void EndStartedCompanions() {
  FrameState& frame = Frame();
  // Those already told to close (a version mismatch) get the companions' end
  // wait to go by themselves before they are ended.
  ReapEndedCompanions(platform::ConfiguredWait("COMPANION_END", platform::seconds(2)));
  for (CompanionProcess& companion : frame.companions) {
    // Skips entries without a process and those that went by themselves during the wait above, so
    // only the ones still running are ended.
    if (!companion.process.Valid() || !companion.process.Running()) continue;
    FrameLog("ending " + companion.name + ": the start stopped");
    companion.process.End(platform::EndMode::kAskThenKill);
  }
  // Logs the ends of the processes just ended; with no wait given, this pass looks once at each
  // and does not hold up the exit.
  ReapEndedCompanions();
}

// Looks for "GAQ", the report name WinMain passes to StartCompanion, not the program name "Gaqd".
// Renaming one without the other would leave the gateway running here.
void TerminateGateway() {
  for (CompanionProcess& companion : Frame().companions)
    if (companion.name == "GAQ" && companion.process.Valid()) companion.process.End(platform::EndMode::kAskThenKill);
}

}  // namespace

bool StartCompanion(std::string_view program, std::string_view reportName, const std::vector<std::string>& arguments) {
  FrameState& frame = Frame();
  platform::StartOptions options;
  options.installFolder = frame.installFolder;
  platform::StartResult started = platform::StartProgram(program, arguments, options);
  if (!started.Started()) {
    FrameLog("starting " + std::string(program) + " failed: " + started.detail);
    ReportStartFailure(reportName, started.error);
    return false;
  }
  // The id is logged before the next statement moves the process into the list; after the move,
  // started.process no longer holds it.
  FrameLog("started " + std::string(program) + " (process " + std::to_string(started.process.Id()) + ")");
  frame.companions.push_back({std::string(reportName), std::move(started.process)});
  // The whole list is written again after each start rather than once after the last, so a run
  // that dies between two starts has already recorded the companions it did start.
  std::vector<RecordedCompanion> record;
  for (const CompanionProcess& companion : frame.companions)
    if (companion.process.Valid()) record.push_back({companion.name, companion.process.Id()});
  WriteCompanionRecord(frame.installFolder, record);
  return true;
}

platform::Hwnd WaitForCompanionWindow(std::string_view className) {
  return WaitForWindow(className, "", CompanionWindowWait());
}

namespace {

// Asks a companion for its version through a shared block: the block is created and filled, the
// message tells the companion to look, and its answer is read back from the first four bytes.
// Block is copied byte by byte, so it must be a plain structure whose first four bytes are the
// version. Returns 1 on a match and 0 after a box.
template <class Block>
int VersionHandshake(std::string_view mappingName, uint32_t message, platform::Hwnd companion, int32_t expected,
                     std::string_view createFailed, std::string_view mapFailed, std::string_view mismatch,
                     const Block& initial) {
  FrameState& frame = Frame();
  platform::SharedMemory block = platform::SharedMemory::Create(mappingName, sizeof(Block));
  if (!block) {
    StopBox(0, createFailed, "CreateFileMapping");
    return 0;
  }
  uint8_t* view = block.Map();
  if (!view) {
    StopBox(0, mapFailed, "MapViewOfFile");
    return 0;
  }
  // The block must hold its starting values before the message goes out, since the companion may
  // read them while handling it.
  std::memcpy(view, &initial, sizeof(Block));
  platform::LResult ignored = 0;
  // Blocks until the companion has handled the message or the wait runs out. The result is not
  // looked at: if no answer was written, the version still reads as the 0 put there at the start
  // and is compared like any other.
  platform::SendMessageTimeout(companion, message, 0, 0, platform::SMTO_NORMAL,
                               static_cast<uint32_t>(std::chrono::duration_cast<platform::milliseconds>(
                                                         CompanionWindowWait())
                                                         .count()),
                               &ignored);
  int32_t version = 0;
  // Copied out before Close, because the view must not be read once the block is gone.
  std::memcpy(&version, view, 4);
  block.Close();
  FrameLog(std::string(mappingName) + ": version " + std::to_string(version));
  if (version == expected) return 1;
  platform::MessageBox(frame.mainWindow, mismatch, ipc::kVersionMismatchCaption,
                       platform::MB_OK | platform::MB_ICONSTOP);
  // Only asks the windows to close; the callers in WinMain then go through EndStartedCompanions,
  // which gives the processes time to leave before ending them.
  DestroyCompanionWindows();
  TerminateGateway();
  return 0;
}

}  // namespace

// A base of 20 s with load 12 on 4 processors gives 12 / 4 = 3, so 60 s. Load 2 gives 0.5, raised
// to 1, so the wait never falls below its base; load 40 gives 10, cut to 4, so 80 s. A processor
// count of 0 or less uses the load undivided, which avoids dividing by zero.
platform::Duration LoadScaledWait(platform::Duration base, double load, int processors) {
  const double perProcessor = processors > 0 ? load / processors : load;
  const double factor = std::clamp(perProcessor, 1.0, kLoadWaitBound);
  return std::chrono::duration_cast<platform::Duration>(base * factor);
}

// Uses the one-minute load average. Where the system cannot give it, the base wait is used
// unscaled; a failed processor count (-1) is taken as 1.
platform::Duration LoadScaledWait(platform::Duration base) {
  double load[1] = {0.0};
  if (getloadavg(load, 1) != 1) return base;
  return LoadScaledWait(base, load[0], static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))));
}

// One deadline is shared by all companions, so the whole call waits about `waitUpTo` at most, not
// that long for each. Once it has passed, the remaining time is held at zero and the rest are
// merely polled. endLogged keeps a companion from being reported twice when this is called again.
int ReapEndedCompanions(std::optional<platform::Duration> waitUpTo) {
  FrameState& frame = Frame();
  const platform::TimePoint deadline = platform::Now() + waitUpTo.value_or(platform::Duration::zero());
  int running = 0;
  for (CompanionProcess& companion : frame.companions) {
    if (!companion.process.Valid() || companion.endLogged) continue;
    const platform::Duration left = std::max(deadline - platform::Now(), platform::Duration::zero());
    if (!companion.process.Wait(left)) {
      ++running;
      continue;
    }
    companion.endLogged = true;
    std::string how;
    // The signal is asked for first, as a process ended by one has no exit code of its own. Signal
    // 9 gives "signal 9 (SIGKILL)"; a number without a known abbreviation is logged bare.
    if (const std::optional<int> signal = companion.process.EndSignal()) {
      const char* name = sigabbrev_np(*signal);
      how = "signal " + std::to_string(*signal) + (name ? std::string(" (SIG") + name + ")" : std::string());
    } else if (const std::optional<int> code = companion.process.ExitCode()) {
      how = "exit code " + std::to_string(*code);
    } else {
      how = "its end not known";
    }
    FrameLog("companion " + companion.name + " (process " + std::to_string(companion.process.Id()) +
             ") ended: " + how);
  }
  return running;
}

// "Narv.ini*" sets the flag and leaves "Narv.ini"; without a star, substr takes the whole
// argument. A lone "*" leaves an empty name, so the start is refused although the flag has already
// been set.
bool TakeSiteArgument(std::string_view argument) {
  FrameState& frame = Frame();
  const size_t star = argument.find('*');
  if (star != std::string_view::npos) frame.queueStatusFlag = '1';
  const std::string_view name = argument.substr(0, star);
  if (name.empty()) {
    StopBox(0, "Initialisation File Missing On Command Line", "!Error!");
    return false;
  }
  if (name.size() > kSiteNameLimit) {
    StopBox(0, "Initialisation File Name Too Long", "!Error!");
    return false;
  }
  frame.siteFileName = std::string(name);
  return true;
}

std::string JoinSiteFilePath(const std::string& installFolder, const std::string& siteFileName) {
  std::string name = siteFileName;
  // Removes one leading "./" or ".\" and no more; other separators within the name stay as they
  // are.
  if (name.rfind("./", 0) == 0 || name.rfind(".\\", 0) == 0) name.erase(0, 2);
  return installFolder + "/" + name;
}

// Code 2 for "Zelm32" gives "Zelm32 -- File Not Found"; a code without its own text, such as 5,
// gives "Zelm32 -- Failed To Load..Error Code = [5]".
std::string StartFailureText(std::string_view program, int code) {
  const char* format = nullptr;
  switch (code) {
    case 0: format = "%s -- Executable File Corrupted"; break;
    case 2: format = "%s -- File Not Found"; break;
    case 3: format = "%s -- Path Not Found"; break;
    case 8: format = "%s -- Insufficient Memory To Start The Application"; break;
    case 10: format = "%s -- Incorrect Windows Version"; break;
    case 11: format = "%s -- Invalid Executable File"; break;
    case 12: format = "%s -- Designed For a Different Operating System"; break;
    case 13: format = "%s -- Application was designed for MS-DOS 4.0."; break;
    case 14: format = "%s -- Unknown Executable File Type"; break;
    case 15: format = "%s -- Attempt To Load a Real Mode Application"; break;
    case 16: return {};
    case 19: format = "%s -- Attempt To Load a Compressed Executable File"; break;
    case 20: format = "%s -- DLL(s) Corrupted"; break;
    case 21: format = "%s -- Application requires Microsoft Windows 32-bit extensions."; break;
    default: break;
  }
  // The formats need a terminated string, which a string_view does not promise, hence the copy.
  // snprintf cuts the text to fit the buffer.
  const std::string name(program);
  char text[512];
  if (format)
    std::snprintf(text, sizeof text, format, name.c_str());
  else
    std::snprintf(text, sizeof text, "%s -- Failed To Load..Error Code = [%d]", name.c_str(), code);
  return text;
}

// Returns 1 on both paths, so the result does not tell them apart. Code 16 is the heavier one: it
// closes the companions and destroys the main window, while the other codes only show their text.
int ReportStartFailure(std::string_view program, int code) {
  FrameState& frame = Frame();
  if (code == 16) {
    // Comes first because DestroyCompanionWindows posts to the handles this call stores.
    FindHelperWindows();
    TerminateGateway();
    DestroyCompanionWindows();
    platform::MessageBox(frame.mainWindow, "ReStart KDP", "NARV Error", platform::MB_OK);
    if (frame.mainWindow != 0) platform::DestroyWindow(frame.mainWindow);
    return 1;
  }
  platform::MessageBox(frame.mainWindow, StartFailureText(program, code), "Error", platform::MB_OK | platform::MB_ICONSTOP);
  return 1;
}

// The two windows are awaited one after the other, each with its own full wait, so at a base of 20
// s the call can take 40 s or more. Without Zelm, Kolvin is not looked for and its handle stays as
// it was.
int FindHelperWindows() {
  FrameState& frame = Frame();
  frame.zelmWindow = WaitForWindow(ipc::kZelmClass, "", CompanionWindowWait());
  if (frame.zelmWindow == 0) {
    StopBox(0, "Communication Handler Not Started", "Error");
    return 0;
  }
  // The log-on box's connect request and the request path post to it.
  HostLink().zelmWindow = frame.zelmWindow;
  frame.kolvinWindow = WaitForWindow(ipc::kKolvinClass, "", CompanionWindowWait());
  if (frame.kolvinWindow == 0) {
    StopBox(0, "Broadcast Handler Not Started", "Error");
    return 0;
  }
  // Looked up once without waiting: this program is optional, and its absence only leaves the flag
  // false.
  frame.qornWindow = platform::FindWindow(ipc::kOutsideOrderProgramClass, "");
  frame.outsideOrderProgramRunning = frame.qornWindow != 0;
  FrameLog("companion windows found");
  return 1;
}

// With no window there is no one to ask, and the check passes. In WinMain it runs after
// FindHelperWindows has succeeded, so the handle is set by then.
int CheckZelmVersion() {
  if (Frame().zelmWindow == 0) return 1;
  return VersionHandshake(ipc::kZelmVersionMappingName, ipc::AM_ZELMVERCHK, Frame().zelmWindow, ipc::kZelmVersion,
                          ipc::kZelmVersionCreateFailedText, ipc::kZelmVersionMapFailedText,
                          ipc::kZelmVersionMismatchText, ipc::ZelmVerChkBlock{0});
}

int CheckKolvinVersion() {
  if (Frame().kolvinWindow == 0) return 1;
  const ScripMasterState& scrips = ScripMaster();
  // The leading 0 is the place for the version answer; the scrip counts after it travel to Kolvin
  // in the same block. They are read here, so the scrip state must be loaded before this check.
  const ipc::KolvinVerChkBlock counts{0, static_cast<int32_t>(scrips.scripMaster.size()), scrips.qelScripDetCount,
                                      scrips.qelDervScripCount};
  return VersionHandshake(ipc::kKolvinVersionMappingName, ipc::AM_KOLVINVERCHK, Frame().kolvinWindow,
                          ipc::kKolvinVersion, ipc::kKolvinVersionCreateFailedText, ipc::kKolvinVersionMapFailedText,
                          ipc::kKolvinVersionMismatchText, counts);
}

int DetectDotNet4(char* out) {
  // The registry here has no .NET Framework key: nothing is installed.
  if (out) out[0] = '\0';
  return 2;
}

// Ends each match outright, without asking it to close first, and does nothing when there is none.
void KillProcessByName(std::string_view imageName) {
  for (const platform::ProcessEntry& entry : platform::FindProcessesByImageName(imageName)) {
    FrameLog("ending " + entry.imageName + " (process " + std::to_string(entry.pid) + ") left from an earlier run");
    platform::EndProcess(entry.pid, platform::EndMode::kKill);
  }
}

void CloseStaleGaqWindows() {
  for (const platform::PublicWindowEntry& entry : platform::PublicWindows()) {
    // The mark must lie wholly within the first 49 characters of the title; WaitForGatewayWindow
    // searches the whole title instead.
    if (entry.title.substr(0, 49).find(kGatewayTitleMark) == std::string::npos) continue;
    FrameLog("closing the gateway window left from an earlier run");
    platform::PostMessage(entry.hwnd, platform::WM_CLOSE, 0, 0);
    return;  // one per start
  }
}

// Matches on the process id as well as the title, so a gateway window left from an earlier run,
// which may still be closing, is not taken for the new one. The handle is stored only on success.
bool WaitForGatewayWindow() {
  pid_t gateway = 0;
  for (const CompanionProcess& companion : Frame().companions)
    if (companion.name == "GAQ") gateway = companion.process.Id();
  const platform::TimePoint deadline =
      platform::Now() + LoadScaledWait(platform::ConfiguredWait("GATEWAY_WINDOW", platform::seconds(20)));
  for (;;) {
    for (const platform::PublicWindowEntry& entry : platform::PublicWindows()) {
      if (entry.pid == gateway && entry.title.find(kGatewayTitleMark) != std::string::npos) {
        Frame().gatewayWindow = entry.hwnd;
        return true;
      }
    }
    if (platform::Now() >= deadline) return false;
    platform::SleepFor(platform::milliseconds(2));
  }
}

int WinMain(platform::HInstance instance, const std::string& commandLine) {
  FrameState& frame = Frame();
  // 1.
  if (!TakeSiteArgument(commandLine)) return 0;
  // 2. A second workstation ends at once, silently.
  if (platform::InstanceLock::Exists("NarvMutex")) return 0;
  frame.narvMutex = platform::InstanceLock::Create("NarvMutex");
  // Another instance may take the lock between the Exists test and Create, so holding it is what
  // decides.
  if (!frame.narvMutex.Held()) return 0;
  // 3.
  if (RegisterMainClass(instance) == 0) return 0;
  // 4.
  std::error_code error;
  // The installation folder is the current directory, so the workstation must be started from
  // there; the companions, the record and the profile are all found relative to it.
  frame.installFolder = std::filesystem::current_path(error);
  frame.userFilePath = frame.installFolder / "PROFILE" / "KDP.INI";
  // An existing folder is no error here. It has to be there before the user file is read and
  // written further down.
  std::filesystem::create_directories(frame.installFolder / "PROFILE", error);
  if (error) {
    StopBox(0, "The PROFILE folder cannot be created: " + error.message(), "!Error!");
    return 0;
  }
  frame.siteFilePath = JoinSiteFilePath(frame.installFolder.string(), frame.siteFileName);
  // 5.
  char yemra[21] = {};
  ReadIniValue("RSC", "PrimaryYEMRA", "", yemra, sizeof yemra, frame.siteFilePath.c_str());
  // A missing address only brings up a notice; the start goes on.
  if (yemra[0] == '\0')
    platform::MessageBox(0,
                         "Local FTP Server IP missing, Enter Local FTP Server IP in 'Auto Masters Download Settings' "
                         "section of Configuration Settings window for faster download",
                         "INFORMATION", platform::MB_OK | platform::MB_ICONEXCLAMATION);
  // 6.
  char rate[51] = {};
  platform::GetPrivateProfileString("RSC", "INTERESTRATE", "0", rate, sizeof rate, frame.userFilePath.c_str());
  // atof gives 0 for text that is not a number, the same as for a missing key.
  frame.defaultInterestRate = std::atof(rate);
  // 8. What an earlier run left behind.
  KillProcessByName("KDPDotNet.exe");
  // Must come before the companions are started: FindHelperWindows searches by class alone and
  // could otherwise pick up a window of the earlier run.
  for (auto [cls, title] : {std::pair{ipc::kZelmClass, ipc::kZelmTitle}, std::pair{ipc::kKolvinClass, ipc::kKolvinTitle}})
    if (platform::Hwnd stale = platform::FindWindow(cls, title); stale != 0) {
      FrameLog("closing " + std::string(title) + " left from an earlier run");
      platform::PostMessage(stale, platform::WM_DESTROY, 0, 0);
    }
  CloseStaleGaqWindows();
  // What a run that was killed left: its companions end (asked, then made
  // to) and the named objects no living process holds go.
  ClearEarlierRun(frame.installFolder);
  // 9.
  char subTrader[16] = {};
  ReadIniValue("RSC", "SubTrdId", "0", subTrader, sizeof subTrader, frame.siteFilePath.c_str());
  // Text that is not a number gives 0, and the cast keeps the low 16 bits, so the value fits only
  // up to 65535.
  frame.subTraderId = static_cast<uint16_t>(std::strtoul(subTrader, nullptr, 10));
  // 10.
  frame.mainWindow = CreateMainWindow(instance);
  // Creation runs the WM_CREATE sequence, which can refuse the window. No companion has been
  // started yet, so a plain return is enough here.
  if (frame.mainWindow == 0) return 0;
  // 11.
  frame.slotRead = platform::SharedMemory::Create(ipc::kSlotReadMappingName, ipc::kSlotReadMappingSize);
  // A failed creation does not stop the start; the object is simply left unmapped.
  if (frame.slotRead) frame.slotRead.Map();
  // 12. No .NET Framework here: the common message screen never runs, and
  // its installer is reported, never started.
  char version[8];
  frame.messageScreenState = DetectDotNet4(version);
  if (frame.messageScreenState == 2) {
    frame.dotNetInstallerFound = std::filesystem::exists(frame.installFolder / "dotNetFx40_Full_x86_x64.exe");
    FrameLog(frame.dotNetInstallerFound ? "the .NET Framework installer is present; it is not run here"
                                        : "no .NET Framework installed: the common message screen is off");
  }
  // 13-15. The companions: only from "Sub Systems" and the installation folder.
  auto stop = [] {
    // From the first start to the version checks, each failure leaves through here, so companions
    // already running do not outlive the start.
    EndStartedCompanions();
    return 0;
  };
  if (!StartCompanion("Sub Systems/Zelm", "Zelm32", {})) return stop();
  if (!StartCompanion("Sub Systems/Kolvin", "Kolvin32", {})) return stop();
  if (!StartCompanion("Gaqd", "GAQ", {GatewayStartWord()})) return stop();
  // 16.
  if (!FindHelperWindows()) return stop();
  // 17-18.
  if (!CheckZelmVersion()) return stop();
  if (!CheckKolvinVersion()) return stop();
  // 20.
  for (int button : {1443, 1877, 1739}) MainToolbarHide(button, true);
  // 21.
  char secure[2][65] = {};
  const std::string narvIni = (frame.installFolder / "NARV.INI").string();
  ReadIniValue("RSC", "SPrimary", "<none>", secure[0], 65, narvIni.c_str());
  ReadIniValue("RSC", "SSecondary", "<none>", secure[1], 65, narvIni.c_str());
  if (std::strcmp(secure[0], "<none>") == 0 && std::strcmp(secure[1], "<none>") == 0) {
    platform::ShowWindow(frame.mainWindow, platform::SW_SHOW);
    platform::UpdateWindow(frame.mainWindow);
  }
  // 22.
  platform::SendMessage(frame.mainWindow, platform::WM_COMMAND, 1404, 0);
  // 23. The log-on is pressed only once the gateway's window exists, so Zelm
  // reads the port the gateway really listens on.
  bool gatewayReady = WaitForGatewayWindow();
  FrameLog(gatewayReady ? "gateway window found" : "the gateway's window did not appear in time");
  // Said, never left to a silent log-on box: the trader may wait again
  // (Cancel is the default, so a box no one sees does not wait for ever).
  while (!gatewayReady &&
         platform::MessageBox(frame.logonBox != 0 ? frame.logonBox : frame.mainWindow, kGatewayNotStartedText, "Error",
                              platform::MB_RETRYCANCEL | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2) ==
             platform::IDRETRY) {
    gatewayReady = WaitForGatewayWindow();
    FrameLog(gatewayReady ? "gateway window found after a retry" : "the gateway's window did not appear in time again");
  }
  if (frame.logonBox != 0 && platform::IsWindow(frame.logonBox)) {
    platform::ShowWindow(frame.logonBox, platform::SW_SHOW);
    platform::SetForegroundWindow(frame.logonBox);
    platform::SetFocus(platform::GetDlgItem(frame.logonBox, 151));
    // Read before the next line writes "1" over it, so a stored 0 counts for one start only. A
    // missing key reads as 1, which leaves the button to the trader; the press also needs the
    // gateway to be ready.
    const int bypass = platform::GetPrivateProfileInt("Login Settings", "BYPASSLOGIN", 1, frame.userFilePath.c_str());
    platform::WritePrivateProfileString("Login Settings", "BYPASSLOGIN", "1", frame.userFilePath.c_str());
    if (bypass == 0 && gatewayReady)
      platform::SendMessage(frame.logonBox, platform::WM_COMMAND, 154, 0);
  }
  // 24.
  while (platform::SetTimer(frame.mainWindow, kTickerTimer, 10'000, nullptr) == 0) {
    if (platform::MessageBox(frame.mainWindow, "Too many clocks or timers!", "KDP",
                             platform::MB_RETRYCANCEL | platform::MB_ICONEXCLAMATION) == platform::IDCANCEL)
      return 0;
  }
  // A companion that dies in the session is told and dealt with at once.
  if (platform::SetTimer(frame.mainWindow, kCompanionWatchTimer, 500, nullptr) == 0)
    FrameLog("the companion watch timer could not be set");
  FrameLog("start-up complete");
  // 25.
  static const platform::HAccel accelerators = platform::CreateAcceleratorTable(KbdTable1());
  return platform::RunMessageLoop([](platform::Message& message) {
    // Accelerators of the main window come first; a key they take is never offered to the modeless
    // dialogs. Either one taking the message makes the lambda return true.
    if (platform::TranslateAccelerator(Frame().mainWindow, accelerators, &message)) return true;
    return PreTranslateDialogs(message) != 0;
  });
}
