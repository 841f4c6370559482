/*
 * Names, opens, fills and deletes the pair of daily dump files, and carries out the two dashboard
 * switches that concern them. The handles live in BroadcastDumps, where one mutex guards both, so
 * appends from the relay threads can run beside opening and closing. The functions taking a
 * Gateway decide when that happens: a toggle or the tick opens through OpenDumpFiles, which
 * reports failures, and the tick then deletes old files by the date in their names. Open leaves a
 * file that is already open alone, so a change of day needs Close first.
 */
#include "gaqd/app/broadcast_dumps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "gaqd/app/gateway.h"

namespace {

namespace fs = std::filesystem;

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as the last months of the year before, which puts the leap day at
  // the end of the counted year. 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The date of "yyyymmdd" right after `tag` in `name`; false when there is none.
bool DateAfter(const std::string& name, const std::string& tag, int64_t& days) {
  // Looks at the first occurrence of the tag and needs eight characters after it; `days` is
  // written only on success.
  const size_t at = name.find(tag);
  if (at == std::string::npos || name.size() < at + tag.size() + 8) return false;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    const char c = name[at + tag.size() + size_t(i)];
    if (c < '0' || c > '9') return false;
    v[i] = c - '0';
  }
  const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  const int m = v[4] * 10 + v[5];
  const int d = v[6] * 10 + v[7];
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
  // February gets its 29th day only in a leap year, so 20230229 is no date and such a file is
  // kept.
  if (d > kDays[m - 1] + (m == 2 && LeapYear(y) ? 1 : 0)) return false;
  days = DaysFromCivil(y, m, d);
  return true;
}

// The TAG of a pattern "*TAG*.dat".
std::string PatternTag(std::string_view pattern) {
  // "*-BCAST-*.dat" gives "-BCAST-". The leading dash matters: a "-QELBCAST-" name does not
  // contain that tag.
  return std::string(pattern.substr(1, pattern.find('*', 1) - 1));
}

// "*TAG*.dat": the tag somewhere, ".dat" at the end.
bool Matches(const std::string& name, const std::string& tag) {
  return name.find(tag) != std::string::npos && name.size() >= 4 && name.compare(name.size() - 4, 4, ".dat") == 0;
}

}  // namespace

std::string DumpFileName(DumpKind kind, int memberNumber, const ExchangeDateTime& day) {
  char name[64];
  // %02d is a minimum width, so a four-digit year prints whole and the name carries the yyyymmdd
  // that DateAfter reads: member 0 on 3 January 2025 gives "0000-BCAST-20250103.dat".
  std::snprintf(name, sizeof name, kind == DumpKind::kNarv ? "%04d-BCAST-%02d%02d%02d.dat" : "%04d-QELBCAST-%02d%02d%02d.dat",
                memberNumber, day.year, day.month, day.day);
  return name;
}

std::vector<std::string> CleanupDumpFiles(const fs::path& folder, const ExchangeDateTime& today) {
  std::vector<std::string> deleted;
  const int64_t todayDays = DaysFromCivil(today.year, today.month, today.day);
  std::error_code ec;
  // A folder that cannot be read sets `ec`, which ends the loop without an exception and returns
  // what was deleted so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Only regular files of the two patterns; a link is never followed.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string name = it->path().filename().string();
    for (const char* pattern : {"*-BCAST-*.dat", "*-QELBCAST-*.dat"}) {
      const std::string tag = PatternTag(pattern);
      if (!Matches(name, tag)) continue;
      // With today the 10th, a file of the 8th is 2 days old and goes, while one of the 9th is 1
      // day old and stays.
      int64_t days = 0;
      // Noon to noon: the whole days between the dates.
      if (DateAfter(name, tag, days) && todayDays - days > 1) {
        std::error_code removed;
        // A file that cannot be removed is left out of the result and the scan goes on.
        if (fs::remove(it->path(), removed)) deleted.push_back(name);
      }
      break;
    }
  }
  return deleted;
}

bool BroadcastDumps::Open(const fs::path& folder, const ExchangeDateTime& day, int memberNumber) {
  std::lock_guard lock(mutex_);
  auto open = [&](FILE*& file, int& error, DumpKind kind) {
    // An open file keeps its handle even when `day` is another day; a second call therefore
    // retries just the file that failed.
    if (file) return;
    file = std::fopen((folder / DumpFileName(kind, memberNumber, day)).c_str(), "ab+");
    // errno is saved at once, before the second fopen can change it.
    error = file ? 0 : errno;
  };
  open(narv_, narvError_, DumpKind::kNarv);
  open(narvPlus_, narvPlusError_, DumpKind::kNarvPlus);
  return narv_ && narvPlus_;
}

void BroadcastDumps::Close() {
  std::lock_guard lock(mutex_);
  for (FILE** f : {&narv_, &narvPlus_}) {
    // Clearing the handle makes a repeated Close harmless, including the destructor's, and turns
    // later appends into no-ops.
    if (*f) std::fclose(*f);
    *f = nullptr;
  }
}

bool BroadcastDumps::IsOpen(DumpKind kind) const {
  std::lock_guard lock(mutex_);
  return (kind == DumpKind::kNarv ? narv_ : narvPlus_) != nullptr;
}

int BroadcastDumps::OpenError(DumpKind kind) const {
  std::lock_guard lock(mutex_);
  return kind == DumpKind::kNarv ? narvError_ : narvPlusError_;
}

void BroadcastDumps::Append(DumpKind kind, std::span<const uint8_t> message) {
  // Held over both writes, so the marker and its message stay together. No length is stored, and
  // an empty message leaves just "##".
  std::lock_guard lock(mutex_);
  FILE* f = kind == DumpKind::kNarv ? narv_ : narvPlus_;
  if (!f) return;
  std::fwrite("##", 1, 2, f);
  if (!message.empty()) std::fwrite(message.data(), 1, message.size(), f);
  std::fflush(f);
}

// Today's files; each that cannot be opened is said in its box. False when
// either stayed closed.
bool OpenDumpFiles(Gateway& g, const ExchangeDateTime& now) {
  if (g.dumps.Open(fs::current_path(), now)) return true;
  if (!g.dumps.IsOpen(DumpKind::kNarv)) {
    g.ShowBox("! BCAST.dat couldn't be opened in OpenFileHandles!", std::strerror(g.dumps.OpenError(DumpKind::kNarv)));
  }
  if (!g.dumps.IsOpen(DumpKind::kNarvPlus)) {
    g.ShowBox("! QELBCAST.dat couldn't be opened in OpenFileHandles!",
              std::strerror(g.dumps.OpenError(DumpKind::kNarvPlus)));
  }
  g.logs.Text("Broadcast dump files could not all be opened, " + g.TimeOnDate() + "\n");
  return false;
}

void ToggleDumpFiles(Gateway& g, const ExchangeDateTime& now) {
  // The option stays on even if opening fails, so the tick's next reopening tries again.
  g.dumpFiles = !g.dumpFiles;
  if (g.dumpFiles) {
    OpenDumpFiles(g, now);
  } else {
    g.dumps.Close();
  }
}

void ToggleBroadcastOnly(Gateway& g) {
  if (!g.broadcastOnly) {
    g.modeText = "Broadcast only";
  } else {
    // A start state shorter than two characters falls through to the NARVPlus text.
    const char mode = g.startState.size() >= 2 ? g.startState[1] : '\0';
    g.modeText = mode == '2' ? "Interactive NARV" : mode == '3' ? "Interactive BOTH" : "Interactive NARVPlus";
  }
  g.broadcastOnly = !g.broadcastOnly;
  // The relay threads start only outside this gateway's mode 7 with no
  // workstation connected; here they never do.
  const bool running = g.relay && g.relay->Running();
  if (g.broadcastOnly && !running && !g.workstationConnected && g.GatewayMode != kGatewayModeLocal) {
    // The relay gets pointers into the gateway, so these members must outlive its threads; the
    // counts stay with the gateway when the relay is replaced.
    BroadcastRelay::Inputs inputs;
    inputs.definitions = &g.definitions;
    inputs.contracts = &g.contracts;
    inputs.dumps = &g.dumps;
    inputs.narvCount = &g.narvBroadcastCount;
    inputs.narvPlusCount = &g.narvPlusBroadcastCount;
    g.relay = std::make_unique<BroadcastRelay>(std::move(inputs));
    g.relay->Start(RelaySettingsFromGaqIni(ReadGaqIni()));
  } else if (!g.broadcastOnly && running && !g.workstationConnected) {
    // Returns after both threads have ended, so nothing is appended to the dumps from them
    // afterwards.
    g.relay->Stop();
  }
}

void DumpFilesTick(Gateway& g, const ExchangeDateTime& now, bool dayRoll, bool reopen) {
  // Closing comes first: if both flags arrive in one tick, Open would otherwise keep yesterday's
  // files.
  if (dayRoll) g.dumps.Close();
  if (reopen && g.dumpFiles) {
    OpenDumpFiles(g, now);
    CleanupDumpFiles(fs::current_path(), now);
  }
}
