/*
 * Starts, finds, waits for and ends programs with posix_spawn, pidfds and /proc. StartProgram
 * resolves a name through FindProgram, spawns the file and hands back a Process that owns the
 * child's exit code; Process::Open gives one for a process somebody else may have started. End and
 * EndProcess build on Process::Wait, which is where an end is noticed and recorded. A child whose
 * Process closes before that goes on a mutex-guarded list, which the next StartProgram or
 * EnumerateProcesses reaps. Enumeration joins /proc/net/unix, each process's status and its
 * starting environment to decide which processes belong to our namespace.
 */
#include "platform/kernel/process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/kernel_namespace.h"
#include "platform/kernel/process_channel.h"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

const char kSubSystems[] = "Sub Systems";

// Gives -1 when the kernel refuses; callers keep that value and fall back to working by pid
// number.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// A pidfd stays bound to one process, so the signal cannot reach a stranger that was given the
// same pid later; kill by number is the fallback. 0 means sent.
int SendSignal(pid_t pid, int pidfd, int signal) {
  if (pidfd >= 0) return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
  return kill(pid, signal);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
  // may hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// "Zelm.exe" names the Linux executable "Zelm".
std::string_view WithoutExe(std::string_view name) {
  // The size must exceed 4, so a name that is just ".exe" stays whole instead of becoming empty;
  // "Zelm.EXE" becomes "Zelm".
  if (name.size() > 4 && SameIgnoringCase(name.substr(name.size() - 4), ".exe"))
    name.remove_suffix(4);
  return name;
}

// The entry of `folder` called `name`, exactly or else without regard to case.
std::optional<fs::path> FindEntry(const fs::path& folder, std::string_view name) {
  // With the error code a missing or unreadable folder yields no entry rather than an exception.
  std::error_code ec;
  fs::path exact = folder / fs::path(std::string(name));
  // The exact spelling wins, so with both "zelm" and "Zelm" present the one asked for is taken;
  // otherwise the first match in directory order is.
  if (fs::exists(exact, ec)) return exact;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (SameIgnoringCase(it->path().filename().string(), name)) return it->path();
  return std::nullopt;
}

// Replaces `out` with at most `limit` bytes and silently cuts a longer file. True means the file
// could be opened; the text may still be empty or partial if a read failed.
bool ReadSmallFile(const std::string& path, std::string& out, size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buffer[4096];
  // Reads until end of file instead of asking for the size first, because /proc files report a
  // size of 0.
  while (out.size() < limit) {
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// The namespace a process runs in, by the same rule KernelNamespace applies
// to our own environment.
std::string NamespaceOf(pid_t pid, uid_t uid) {
  // Falls back to "u" plus the uid, such as "u1000", when the environment cannot be read or the
  // variable is absent or not plain.
  std::string environment;
  if (ReadSmallFile("/proc/" + std::to_string(pid) + "/environ", environment, 1 << 20)) {
    const std::string key = "KDP_NAMESPACE=";
    size_t at = 0;
    while (at < environment.size()) {
      // Entries are separated by NUL bytes; the last one may lack its NUL, above all when the read
      // was cut at the limit.
      size_t end = environment.find('\0', at);
      if (end == std::string::npos) end = environment.size();
      std::string_view var(environment.data() + at, end - at);
      if (var.substr(0, key.size()) == key) {
        std::string_view value = var.substr(key.size());
        // A usable value has 1 to 64 characters, each a letter, a digit, '_', '-' or '.'.
        bool plain = !value.empty() && value.size() <= 64;
        for (char c : value)
          plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
        if (plain) return std::string(value);
        // The first entry with this key decides; a bad value leads to the fallback, not to a later
        // duplicate.
        break;
      }
      at = end + 1;
    }
  }
  return "u" + std::to_string(uid);
}

// The processes with a channel bound in our namespace.
std::set<pid_t> ChannelProcesses() {
  std::set<pid_t> pids;
  // The kernel's table prints the leading NUL of an abstract socket address as '@'.
  std::string prefix = "@" + NamespacedName("chan", "");
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line)) {
    // The address is the last column. A socket without one ends in its inode number, which fails
    // the prefix test below.
    size_t at = line.rfind(' ');
    if (at == std::string::npos) continue;
    std::string_view path(line.data() + at + 1, line.size() - at - 1);
    if (path.substr(0, prefix.size()) != prefix) continue;
    std::string_view digits = path.substr(prefix.size());
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // The whole rest must be a number: after the prefix "1234" counts, while "1234x" or nothing
    // does not.
    if (ec == std::errc() && end == digits.data() + digits.size() && pid > 0) pids.insert(pid);
  }
  return pids;
}

// The program's file name as it was started: argv[0] (our starts put the
// program's path there), else the executable's own name.
std::string ImageNameOf(pid_t pid) {
  std::string base = "/proc/" + std::to_string(pid);
  std::string text;
  // The command line is empty for kernel threads and zombies, hence the two fallbacks below; the
  // last, comm, holds at most 15 characters of the name.
  if (ReadSmallFile(base + "/cmdline", text, 4096)) {
    std::string first = text.substr(0, text.find('\0'));
    if (!first.empty()) return fs::path(first).filename().string();
  }
  char target[4096];
  // readlink adds no terminator, so one byte of the buffer is kept for it.
  ssize_t n = readlink((base + "/exe").c_str(), target, sizeof target - 1);
  if (n > 0) {
    target[n] = '\0';
    return fs::path(target).filename().string();
  }
  if (ReadSmallFile(base + "/comm", text, 64)) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  return {};
}

// Children whose Process was closed while they ran: reaped when seen ended,
// so closed handles leave no zombies behind.
std::mutex g_releasedMutex;
// Hold g_releasedMutex while using the list. It is deliberately not destroyed, so a Process with
// static lifetime can still add its pid during exit.
std::vector<pid_t>& Released() {
  static auto* released = new std::vector<pid_t>();
  return *released;
}

// Asks about the listed pids one by one, not about any child, so a child with an open Process
// keeps its exit code for that Process to collect.
void ReapReleased() {
  std::lock_guard lock(g_releasedMutex);
  auto& released = Released();
  released.erase(std::remove_if(released.begin(), released.end(),
                                [](pid_t pid) {
                                  int status;
                                  pid_t got = waitpid(pid, &status, WNOHANG);
                                  // A result of 0 means still running and keeps the pid listed;
                                  // reaped now, or no longer our child, takes it off.
                                  return got == pid || (got < 0 && errno == ECHILD);
                                }),
                 released.end());
}

int StartErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return kStartFileNotFound;
    case ENOTDIR:
      return kStartPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kStartAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kStartNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD:
      return kStartBadFormat;
    default:
      return kStartOtherFailure;
  }
}

}  // namespace

// Tgid and Uid are required; a missing State or PPid leaves its default. A thread's id is accepted
// too, and then processId differs from `id`.
std::optional<ProcessStatus> ReadProcessStatus(pid_t id) {
  if (id <= 0) return std::nullopt;
  std::string text;
  // The fields needed stand near the top of the file, well inside this limit.
  if (!ReadSmallFile("/proc/" + std::to_string(id) + "/status", text, 4096)) return std::nullopt;
  ProcessStatus status;
  bool haveTgid = false, haveUid = false;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // Parsing stops at the first character that is no digit, so of the four numbers on the Uid
    // line the first, the real uid, is taken.
    auto number = [&](auto& out) {
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
      return ec == std::errc();
    };
    if (key == "State" && !value.empty()) {
      status.state = value.front();
    } else if (key == "Tgid") {
      haveTgid = number(status.processId);
    } else if (key == "PPid") {
      number(status.parentPid);
    } else if (key == "Uid") {
      haveUid = number(status.uid);
    }
  }
  if (!haveTgid || !haveUid) return std::nullopt;
  return status;
}

std::optional<fs::path> FindProgram(std::string_view name, const fs::path& installFolder, int* error) {
  int ignored;
  // Lets the rest of the function set a failure without testing whether the caller passed `error`.
  int& failure = error ? *error : ignored;
  failure = 0;
  std::error_code ec;
  fs::path install = installFolder.empty() ? fs::current_path(ec) : installFolder;
  // Links are resolved here so that an absolute path given by the caller, resolved the same way
  // below, can be compared with it.
  fs::path installCanon = fs::weakly_canonical(install, ec);
  if (ec) installCanon = install.lexically_normal();
  std::string text(name);
  // Makes a Windows style path splittable: "Sub Systems\Zelm.exe" gives the folder "Sub Systems"
  // and the file "Zelm".
  std::replace(text.begin(), text.end(), '\\', '/');
  fs::path given(text);
  std::string file(WithoutExe(given.filename().string()));
  if (file.empty() || file == "." || file == "..") {
    failure = kStartFileNotFound;
    return std::nullopt;
  }
  // Where to look: both folders for a bare name; the one folder a path names,
  // which must be one of them.
  std::vector<fs::path> folders;
  // Finds the folder in whatever case it has on disk. The fallback path may not exist; for a bare
  // name that just means nothing is found there.
  fs::path subSystems = FindEntry(installCanon, kSubSystems).value_or(installCanon / kSubSystems);
  fs::path folderPart = given.parent_path();
  if (folderPart.empty()) {
    folders = {installCanon, subSystems};
  } else {
    // Both forms end up relative to the installation. With it at /opt/suite, "/opt/suite/Sub
    // Systems/Zelm" gives "Sub Systems" and is accepted, while "/opt/else/Zelm" gives "../else"
    // and is refused.
    fs::path relative = given.is_absolute()
                            ? fs::weakly_canonical(folderPart, ec).lexically_relative(installCanon)
                            : folderPart.lexically_normal();
    std::string first = relative.empty() ? std::string("..") : relative.begin()->string();
    auto depth = std::distance(relative.begin(), relative.end());
    if (relative == ".") {
      folders = {installCanon};
    } else if (depth == 1 && SameIgnoringCase(first, kSubSystems)) {
      folders = {subSystems};
    } else {
      Diagnostic("start of %s refused: programs start from the installation or its \"%s\" folder only",
                 text.c_str(), kSubSystems);
      failure = kStartAccessDenied;
      return std::nullopt;
    }
    if (!fs::is_directory(folders.front(), ec)) {
      failure = kStartPathNotFound;
      return std::nullopt;
    }
  }
  for (const fs::path& folder : folders) {
    auto found = FindEntry(folder, file);
    if (!found) continue;
    struct stat info;
    // A match that is a directory or not executable ends the search with access denied; the second
    // folder is not tried.
    if (stat(found->c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(found->c_str(), X_OK) != 0) {
      failure = kStartAccessDenied;
      return std::nullopt;
    }
    return found;
  }
  failure = kStartFileNotFound;
  return std::nullopt;
}

StartResult StartProgram(std::string_view name, const std::vector<std::string>& arguments,
                         const StartOptions& options) {
  // Each start also clears away released children that have ended since the last look.
  ReapReleased();
  StartResult result;
  auto path = FindProgram(name, options.installFolder, &result.error);
  if (!path) {
    result.detail = std::string(name) + ": no such program in the installation";
    if (result.error == kStartAccessDenied) result.detail = std::string(name) + ": not a program we may start";
    if (result.error == kStartPathNotFound) result.detail = std::string(name) + ": no such folder";
    return result;
  }
  std::vector<std::string> argvText;
  argvText.push_back(path->string());
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken after argvText is complete, since a growing vector moves its strings
  // and would leave them dangling; envText below follows the same order.
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string_view var(*e);
    bool replaced = false;
    // The '=' must follow the key directly, so replacing "LANG" leaves "LANGUAGE=..." alone. The
    // size test keeps the index in range.
    for (auto& [key, value] : options.environment)
      replaced = replaced || (var.size() > key.size() && var.substr(0, key.size()) == key && var[key.size()] == '=');
    if (!replaced) envText.emplace_back(var);
  }
  for (auto& [key, value] : options.environment) envText.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& v : envText) envp.push_back(v.data());
  envp.push_back(nullptr);

  // The child starts with no signal blocked or ignored, whatever this
  // process did with its own.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so `rc` and not errno is used below.
  int rc = posix_spawn(&pid, path->c_str(), nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    result.error = StartErrorOf(rc);
    result.detail = path->string() + ": " + std::strerror(rc);
    return result;
  }
  Process& process = result.process;
  process.pid_ = pid;
  process.child_ = true;
  // The pid stays the child's until it is reaped, so the pidfd opened after the start refers to
  // the right process.
  process.pidfd_ = PidfdOpen(pid);
  return result;
}

// The default member values make the new object empty first, so the Close inside the assignment
// has nothing to release.
Process::Process(Process&& other) noexcept { *this = std::move(other); }

Process& Process::operator=(Process&& other) noexcept {
  if (this == &other) return *this;
  Close();
  // The exchanges leave `other` empty, so its destructor neither closes the pidfd nor lists the
  // pid for reaping.
  pid_ = std::exchange(other.pid_, -1);
  pidfd_ = std::exchange(other.pidfd_, -1);
  child_ = std::exchange(other.child_, false);
  ended_ = std::exchange(other.ended_, false);
  exitCode_ = std::exchange(other.exitCode_, std::nullopt);
  endSignal_ = std::exchange(other.endSignal_, std::nullopt);
  return *this;
}

Process::~Process() { Close(); }

void Process::Close() {
  if (pidfd_ >= 0) close(pidfd_);
  // A child seen to have ended was already collected by Wait; listing its pid again could hit a
  // later child with the same number.
  if (pid_ > 0 && child_ && !ended_) {
    std::lock_guard lock(g_releasedMutex);
    Released().push_back(pid_);
  }
  pid_ = -1;
  pidfd_ = -1;
  child_ = false;
  ended_ = false;
  exitCode_.reset();
  endSignal_.reset();
}

bool IsProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  // EPERM means the process exists but belongs to somebody else, so it still counts.
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  const std::optional<ProcessStatus> status = ReadProcessStatus(pid);
  return status && status->state != 'Z' && status->state != 'X';
}

Process Process::Open(pid_t pid) {
  Process process;
  auto status = ReadProcessStatus(pid);
  // The processId test turns away the id of a mere thread, which also has a status in /proc.
  if (!status || status->processId != pid || status->uid != getuid() || status->state == 'Z') return process;
  process.pid_ = pid;
  process.pidfd_ = PidfdOpen(pid);
  // Opened, even when it is our child: whoever started it collects its exit code.
  process.child_ = false;
  return process;
}

// Looks in one of three ways: waitpid for a child, its pidfd for an opened process, /proc without
// one. The look comes before the deadline test, so a zero timeout is a single check without
// blocking. An empty Process counts as ended.
bool Process::Wait(std::optional<Duration> timeout) {
  if (pid_ <= 0 || ended_) return true;
  std::optional<TimePoint> deadline;
  if (timeout) deadline = Now() + *timeout;
  for (;;) {
    if (child_) {
      int status = 0;
      // Used for a child even when there is a pidfd, because only waiting on it reaps it and
      // yields the exit code.
      pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        ended_ = true;
        if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) {
          // SIGKILL, signal 9, thus reads as 137.
          exitCode_ = 128 + WTERMSIG(status);
          endSignal_ = WTERMSIG(status);
        }
        return true;
      }
      if (got < 0 && errno == ECHILD) {  // collected elsewhere: ended, code unknown
        ended_ = true;
        return true;
      }
    } else if (pidfd_ >= 0) {
      pollfd watch{pidfd_, POLLIN, 0};
      // A pidfd becomes readable when its process ends, even before the parent reaps it.
      if (poll(&watch, 1, 0) > 0) {
        ended_ = true;
        return true;
      }
    } else {
      auto status = ReadProcessStatus(pid_);
      if (!status || status->state == 'Z') {
        ended_ = true;
        return true;
      }
    }
    if (deadline && Now() >= *deadline) return false;
    // Sleeps in slices so the deadline is compared with the clock again after each.
    Duration slice = RealSlice(deadline);
    if (pidfd_ >= 0) {
      auto ms = std::chrono::duration_cast<milliseconds>(slice).count();
      pollfd watch{pidfd_, POLLIN, 0};
      // At least 1 ms: a slice of 0.4 ms would be cut to 0 and make the loop spin. The result is
      // not needed, as the next round looks again.
      poll(&watch, 1, static_cast<int>(std::max<long long>(ms, 1)));
    } else {
      // Nothing can wake us without a pidfd, so the sleep is at most 2 ms between looks.
      usleep(static_cast<useconds_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(std::min<Duration>(slice, milliseconds(2))).count()));
    }
  }
}

bool Process::End(EndMode mode) {
  if (pid_ <= 0) return false;
  // Already ended: kAsk reports false since no signal went out, the other modes true.
  if (Wait(Duration::zero())) return mode != EndMode::kAsk;
  Duration grace = ConfiguredWait("END_PROCESS", milliseconds(2000));
  if (mode != EndMode::kKill) {
    // Sending may fail because the process ended in the meantime, so look once more before
    // reporting failure.
    if (SendSignal(pid_, pidfd_, SIGTERM) != 0) return Wait(Duration::zero()) && mode != EndMode::kAsk;
    if (mode == EndMode::kAsk) return true;
    if (Wait(grace)) return true;
    Diagnostic("process %d did not end within %lld ms of being asked: killed", pid_,
               static_cast<long long>(std::chrono::duration_cast<milliseconds>(grace).count()));
  }
  if (SendSignal(pid_, pidfd_, SIGKILL) != 0) return Wait(Duration::zero());
  // The grace period applies anew after SIGKILL, so kAskThenKill can take two of them, 4 s at the
  // default, and still return false.
  return Wait(grace);
}

bool EndProcess(pid_t pid, EndMode mode) {
  if (pid <= 0 || pid == getpid()) return false;
  // Opened rather than owned, so ending our own child here leaves its exit code to the Process
  // that started it. A process already gone gives an empty Process and false.
  Process process = Process::Open(pid);
  if (!process.Valid()) return false;
  return process.End(mode);
}

bool ImageNameMatches(std::string_view imageName, std::string_view wanted) {
  return SameIgnoringCase(WithoutExe(imageName), WithoutExe(wanted));
}

std::vector<ProcessEntry> EnumerateProcesses() {
  ReapReleased();
  std::vector<ProcessEntry> entries;
  const uid_t uid = getuid();
  const pid_t self = getpid();
  const std::string ours = KernelNamespace();
  // Read once before the loop, since it takes a pass over the whole socket table.
  const std::set<pid_t> withChannel = ChannelProcesses();
  DIR* proc = opendir("/proc");
  if (!proc) return entries;
  while (dirent* entry = readdir(proc)) {
    pid_t pid = 0;
    const char* name = entry->d_name;
    auto [end, ec] = std::from_chars(name, name + std::strlen(name), pid);
    // Skips entries such as "self" and "net"; the numeric ones are processes.
    if (ec != std::errc() || *end != '\0' || pid <= 0) continue;
    auto status = ReadProcessStatus(pid);
    // A process may vanish between the listing and this read; it is then left out.
    if (!status || status->uid != uid || status->state == 'Z') continue;
    // This process is in its own namespace whatever its environment said at its start.
    if (pid != self && !withChannel.count(pid) && NamespaceOf(pid, status->uid) != ours) continue;
    entries.push_back({pid, status->parentPid, ImageNameOf(pid)});
  }
  closedir(proc);
  return entries;
}

std::vector<ProcessEntry> FindProcessesByImageName(std::string_view imageName) {
  std::vector<ProcessEntry> found;
  for (auto& entry : EnumerateProcesses())
    if (ImageNameMatches(entry.imageName, imageName)) found.push_back(std::move(entry));
  return found;
}

pid_t CurrentProcessId() {
  static std::atomic<pid_t> cached{0};
  // Runs once, on the first call: the handler sets the cache to 0, meaning unknown, in a fork
  // child, which would otherwise go on reporting its parent's id.
  static const bool forgottenInChild = [] {
    pthread_atfork(nullptr, nullptr, [] { cached.store(0, std::memory_order_relaxed); });
    return true;
  }();
  (void)forgottenInChild;
  // Relaxed order is enough: threads that race here store the same number.
  pid_t pid = cached.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = getpid();
    cached.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

}  // namespace platform
