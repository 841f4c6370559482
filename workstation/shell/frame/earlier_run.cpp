/*
 * Finds companions left running by an earlier run, ends them and removes the named objects left
 * behind. ClearEarlierRun drives it: EarlierCompanions joins the record file with the list of
 * processes, AskToEnd sends the requests, WaitForEnds polls, and a kill follows for those still
 * alive. The record is read at the start of that path and removed after the waits. Stale objects
 * are looked for last, since an object counts as left over once no living process holds it.
 */
#include "workstation/shell/frame/earlier_run.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "ipc/window_names.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/stale_objects.h"
#include "platform/window/cross_process.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "workstation/shell/frame/frame_state.h"

namespace {

// The image names the companions run under.
constexpr const char* kCompanionImages[] = {"Zelm", "Kolvin", "Gaqd"};

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so a path through a symbolic link still
  // matches; one that cannot be resolved gives false.
  return std::filesystem::equivalent(a, b, ec);
}

// Whether `pid` runs in this installation (its working folder is ours).
bool RunsInInstallation(pid_t pid, const std::filesystem::path& installFolder) {
  std::error_code ec;
  // The /proc link cannot be read once the process is gone or when permission is lacking; the
  // process then counts as not ours.
  const std::filesystem::path cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
  return !ec && SameFolder(cwd, installFolder);
}

bool IsCompanionImage(const std::string& image) {
  return std::any_of(std::begin(kCompanionImages), std::end(kCompanionImages),
                     [&](const char* name) { return platform::ImageNameMatches(image, name); });
}

// The companions of an earlier run still running: those recorded, and those
// of this namespace and installation under a companion's name.
std::vector<platform::ProcessEntry> EarlierCompanions(const std::filesystem::path& installFolder) {
  std::set<pid_t> recorded;
  for (const RecordedCompanion& c : ReadCompanionRecord(installFolder)) recorded.insert(c.pid);
  std::vector<platform::ProcessEntry> found;
  for (const platform::ProcessEntry& entry : platform::EnumerateProcesses()) {
    // The image test applies to recorded ids too, because the system reuses ids: if 4100 was
    // recorded and now belongs to an editor, it is passed over.
    if (entry.pid == getpid() || !IsCompanionImage(entry.imageName)) continue;
    // A recorded id is enough here; without one the working folder must match, which still finds
    // companions when the record is lost.
    if (!recorded.count(entry.pid) && !RunsInInstallation(entry.pid, installFolder)) continue;
    found.push_back(entry);
  }
  return found;
}

std::string Describe(const platform::ProcessEntry& entry) {
  return entry.imageName + " (process " + std::to_string(entry.pid) + ")";
}

// Asks through the windows first (the ordinary end), then by the signal.
void AskToEnd(const std::vector<platform::ProcessEntry>& companions) {
  for (const platform::PublicWindowEntry& window : platform::PublicWindows()) {
    const bool ours = std::any_of(companions.begin(), companions.end(),
                                  [&](const platform::ProcessEntry& e) { return e.pid == window.pid; });
    if (!ours) continue;
    // Kolvin and Zelm end on WM_DESTROY; the gateway on WM_CLOSE.
    const uint32_t message =
        window.className == ipc::kZelmClass || window.className == ipc::kKolvinClass ? platform::WM_DESTROY
                                                                                     : platform::WM_CLOSE;
    platform::PostMessage(window.hwnd, message, 0, 0);
  }
  // Follows at once, with no wait after the messages, and also reaches companions that have no
  // public window.
  for (const platform::ProcessEntry& entry : companions) {
    FrameLog("asking " + Describe(entry) + " of an earlier run to end");
    platform::EndProcess(entry.pid, platform::EndMode::kAsk);
  }
}

// Waits on the clock until none of `companions` is alive or `limit` passes.
bool WaitForEnds(const std::vector<platform::ProcessEntry>& companions, platform::Duration limit) {
  const platform::TimePoint deadline = platform::Now() + limit;
  for (;;) {
    // Tested before the deadline, so even a limit of zero gets one look, and an end during the
    // last sleep still counts.
    const bool anyAlive = std::any_of(companions.begin(), companions.end(),
                                      [](const platform::ProcessEntry& e) { return platform::IsProcessAlive(e.pid); });
    if (!anyAlive) return true;
    if (platform::Now() >= deadline) return false;
    platform::SleepFor(platform::milliseconds(10));
  }
}

}  // namespace

std::filesystem::path CompanionRecordPath(const std::filesystem::path& installFolder) {
  return installFolder / "PROFILE" / "Companions.run";
}

std::vector<RecordedCompanion> ReadCompanionRecord(const std::filesystem::path& installFolder) {
  std::vector<RecordedCompanion> out;
  std::ifstream in(CompanionRecordPath(installFolder));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    RecordedCompanion c;
    // Fields split at white space: "GAQ 4100" is kept, while a line with no number, or with an id
    // of 0 or less, is dropped. A missing file gives an empty list.
    if (fields >> c.name >> c.pid && c.pid > 0) out.push_back(c);
  }
  return out;
}

void WriteCompanionRecord(const std::filesystem::path& installFolder, const std::vector<RecordedCompanion>& companions) {
  const std::filesystem::path path = CompanionRecordPath(installFolder);
  // Written beside the record and renamed over it, so a reader meets either the old list or the
  // new one. The inner block closes the stream, and so flushes it, before the rename.
  const std::filesystem::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const RecordedCompanion& c : companions) out << c.name << ' ' << c.pid << '\n';
    if (!out) {
      FrameLog("the companions' record " + path.string() + " cannot be written");
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) FrameLog("the companions' record " + path.string() + " cannot be written: " + ec.message());
}

void RemoveCompanionRecord(const std::filesystem::path& installFolder) {
  std::error_code ec;
  std::filesystem::remove(CompanionRecordPath(installFolder), ec);
}

EarlierRunOutcome ClearEarlierRun(const std::filesystem::path& installFolder) {
  EarlierRunOutcome outcome;
  const std::vector<platform::ProcessEntry> companions = EarlierCompanions(installFolder);
  outcome.asked = static_cast<int>(companions.size());
  if (!companions.empty()) {
    AskToEnd(companions);
    const platform::Duration limit = platform::ConfiguredWait("EARLIER_RUN_END", platform::seconds(5));
    if (!WaitForEnds(companions, limit)) {
      for (const platform::ProcessEntry& entry : companions) {
        if (!platform::IsProcessAlive(entry.pid)) continue;
        FrameLog("ending " + Describe(entry) + ": it did not end when asked");
        platform::EndProcess(entry.pid, platform::EndMode::kKill);
        // Counts the kills: with three asked and one still alive after the wait, asked is 3 and
        // ended is 1.
        ++outcome.ended;
      }
      // A killed process may take a moment to go, and what it holds is not stale until then.
      // Running out of time is logged and the clearing goes on.
      if (!WaitForEnds(companions, platform::seconds(5))) FrameLog("a companion of an earlier run is still running");
    }
    for (const platform::ProcessEntry& entry : companions)
      if (!platform::IsProcessAlive(entry.pid)) FrameLog(Describe(entry) + " of an earlier run has ended");
  }
  RemoveCompanionRecord(installFolder);
  const std::vector<platform::StaleObject> removed =
      platform::RemoveStaleNamedObjects(platform::FindStaleNamedObjects());
  for (const platform::StaleObject& object : removed)
    FrameLog("removed " + object.name + " (" + std::to_string(object.size) + " bytes) left by an earlier run");
  outcome.removedObjects = static_cast<int>(removed.size());
  return outcome;
}
