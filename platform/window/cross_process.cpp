#include "platform/window/cross_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/kernel_namespace.h"
#include "platform/kernel/process_channel.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/detail/remote.h"
#include "platform/window/message_loop.h"
#include "platform/window/message_sender.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"

namespace platform {
namespace {

constexpr uint32_t kMaxSlot = 4095;
constexpr uint32_t kFallbackSlot = 1;

// Queries a process answers about its own windows.
enum Query : uint32_t { kQueryIsWindow = 1, kQueryText = 2, kQueryVisible = 3, kQueryThread = 4 };
// How long a question about a window of another process may take.
Duration QueryWait() { return ConfiguredWait("window_query", milliseconds(2000)); }

std::string RegistryFolder() { return "/dev/shm/" + NamespacedName("windows", "registry"); }

// The start time of a process (clock ticks after boot), so a reused pid is
// not taken for the process that registered.
uint64_t StartTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  // Fields after the name: state is the 3rd field overall; start time the 22nd.
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
  return 0;
}

bool Alive(pid_t pid, uint64_t start) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  uint64_t now = StartTimeOf(pid);
  return now != 0 && (start == 0 || now == start);
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp" + std::to_string(getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ssize_t n = ::write(fd, text.data(), text.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(text.size()) || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// One line of escaped fields: "pid start thread visible class title".
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '\t' || c == '\n') {
      out += '\\';
      out += c == '\t' ? 't' : c == '\n' ? 'n' : '\\';
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      out += e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return parts;
}

struct SlotState {
  std::mutex mutex;
  std::vector<std::string> entries;  // this process's public window entries
  pid_t pid = 0;  // the process that took the slot (a forked child takes its own)
  std::string folder;  // the namespace's registry it was taken in
  uint32_t slot = 0;
};

SlotState& Slots() {
  static auto* s = new SlotState();
  return *s;
}

// Opens and locks the registry's lock file; -1 when the registry cannot be used.
// The last process to leave removes the folder, so a lock taken on a file
// removed meanwhile is taken again on the new one.
int LockRegistry(const std::string& folder) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    std::string path = folder + "/lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    ::flock(fd, LOCK_EX);
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino) return fd;
    ::close(fd);
  }
  return -1;
}

void ReleaseSlot(const std::string& folder, uint32_t slot) {
  int lock = LockRegistry(folder);
  ::unlink((folder + "/slot." + std::to_string(slot)).c_str());
  if (lock < 0) return;
  // The folder goes with the last process that used it.
  bool empty = true;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name != "." && name != ".." && name != "lock") empty = false;
    }
    ::closedir(dir);
  }
  if (empty) {
    ::unlink((folder + "/lock").c_str());
    ::rmdir(folder.c_str());
  }
  ::close(lock);
}

void ReleaseSlotAtExit() {
  SlotState& s = Slots();
  std::lock_guard lock(s.mutex);
  if (s.pid != getpid()) return;
  // Windows still alive at exit take their entries with them.
  for (const std::string& e : s.entries) ::unlink(e.c_str());
  s.entries.clear();
  if (s.slot != 0 && !s.folder.empty()) ReleaseSlot(s.folder, s.slot);
}

void Remember(const std::string& entry, bool keep) {
  SlotState& s = Slots();
  std::lock_guard lock(s.mutex);
  auto it = std::find(s.entries.begin(), s.entries.end(), entry);
  if (keep && it == s.entries.end()) s.entries.push_back(entry);
  if (!keep && it != s.entries.end()) s.entries.erase(it);
}

// Registries left by programs that were killed (no exit handler ran) are
// removed by the next program of the same user that takes a slot, once every
// process named in them has ended.
void SweepDeadRegistries(const std::string& mine) {
  DIR* shm = ::opendir("/dev/shm");
  if (!shm) return;
  std::vector<std::string> folders;
  while (dirent* e = ::readdir(shm)) {
    std::string name = e->d_name;
    static const std::string suffix = ".windows.registry";
    if (name.rfind("kdp.", 0) != 0 || name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string folder = "/dev/shm/" + name;
    if (folder != mine) folders.push_back(folder);
  }
  ::closedir(shm);
  for (const std::string& folder : folders) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || st.st_uid != getuid()) continue;
    int lock = LockRegistry(folder);
    if (lock < 0) continue;
    std::vector<std::string> files;
    bool live = false;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == "lock") continue;
        files.push_back(folder + "/" + name);
        std::string text;
        if (!ReadFile(folder + "/" + name, &text)) continue;
        pid_t pid = 0;
        unsigned long start = 0;
        std::sscanf(text.c_str(), "%d %lu", &pid, &start);
        if (name.rfind("w.", 0) == 0) {
          std::vector<std::string> parts = SplitTabs(text);
          if (parts.size() >= 2) {
            pid = static_cast<pid_t>(std::atoi(parts[0].c_str()));
            start = std::strtoul(parts[1].c_str(), nullptr, 10);
          }
        }
        if (Alive(pid, start)) live = true;
      }
      ::closedir(dir);
    }
    if (!live) {
      for (const std::string& f : files) ::unlink(f.c_str());
      ::unlink((folder + "/lock").c_str());
      ::rmdir(folder.c_str());
    }
    ::close(lock);
  }
}

uint32_t ClaimSlot() {
  std::string folder = RegistryFolder();
  SweepDeadRegistries(folder);
  int lock = LockRegistry(folder);
  if (lock < 0) {
    Diagnostic("window registry %s cannot be used: windows stay unseen by other programs", folder.c_str());
    return 0;
  }
  uint32_t claimed = 0;
  uint64_t myStart = StartTimeOf(getpid());
  for (uint32_t n = 1; n <= kMaxSlot && !claimed; ++n) {
    std::string path = folder + "/slot." + std::to_string(n);
    std::string text;
    if (ReadFile(path, &text)) {
      pid_t pid = 0;
      uint64_t start = 0;
      std::sscanf(text.c_str(), "%d %lu", &pid, &start);
      if (pid == getpid() && start == myStart) {
        claimed = n;
        break;
      }
      if (Alive(pid, start)) continue;
    }
    if (WriteFileAtomically(path, std::to_string(getpid()) + " " + std::to_string(myStart) + "\n")) claimed = n;
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  if (!claimed) Diagnostic("window registry %s is full: windows stay unseen by other programs", folder.c_str());
  return claimed;
}

// The process whose slot a handle carries; 0 when no live process has it.
pid_t ProcessOfHandle(Hwnd hwnd) {
  uint32_t slot = hwnd >> 20;
  if (slot == 0 || slot > kMaxSlot) return 0;
  std::string text;
  if (!ReadFile(RegistryFolder() + "/slot." + std::to_string(slot), &text)) return 0;
  pid_t pid = 0;
  uint64_t start = 0;
  std::sscanf(text.c_str(), "%d %lu", &pid, &start);
  if (pid == getpid() || !Alive(pid, start)) return 0;
  return pid;
}

std::string EntryPath(Hwnd hwnd) {
  char name[32];
  std::snprintf(name, sizeof name, "/w.%08X", hwnd);
  return RegistryFolder() + name;
}

void WriteEntry(Hwnd hwnd) {
  auto w = detail::Find(hwnd);
  if (!w || !w->cls->isPublic || w->parent) return;
  std::string title, cls;
  bool visible;
  {
    std::lock_guard lock(detail::D().mutex);
    title = w->text;
    cls = w->cls->name;
    visible = (w->style & WS_VISIBLE) != 0;
  }
  std::string line = std::to_string(getpid()) + "\t" + std::to_string(StartTimeOf(getpid())) + "\t" +
                     std::to_string(w->thread) + "\t" + (visible ? "1" : "0") + "\t" + Escape(cls) + "\t" +
                     Escape(title) + "\n";
  if (!WriteFileAtomically(EntryPath(hwnd), line)) {
    Diagnostic("window registry: entry of %s cannot be written", cls.c_str());
    return;
  }
  Remember(EntryPath(hwnd), true);
}

std::optional<PublicWindowEntry> ReadEntry(const std::string& path, Hwnd hwnd) {
  std::string text;
  if (!ReadFile(path, &text)) return std::nullopt;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::vector<std::string> parts = SplitTabs(text);
  if (parts.size() != 6) return std::nullopt;
  PublicWindowEntry e;
  e.hwnd = hwnd;
  e.pid = static_cast<pid_t>(std::atoi(parts[0].c_str()));
  uint64_t start = std::strtoull(parts[1].c_str(), nullptr, 10);
  e.thread = static_cast<ThreadId>(std::strtoul(parts[2].c_str(), nullptr, 10));
  e.visible = parts[3] == "1";
  e.className = Unescape(parts[4]);
  e.title = Unescape(parts[5]);
  if (!Alive(e.pid, start)) {
    // A process that ended without taking its windows away.
    ::unlink(path.c_str());
    return std::nullopt;
  }
  return e;
}

// ---- The channel side ------------------------------------------------------------

void StartChannel();

void OnPost(const ChannelPacket& p) {
  auto w = detail::Find(p.target);
  if (!w) return;
  Message m{p.target, p.message, static_cast<WParam>(p.wParam), static_cast<LParam>(p.lParam), 0,
            static_cast<int32_t>(p.senderPid)};
  if (auto q = ThreadQueue::Find(w->thread)) q->Post(m);
}

void OnSend(const ChannelPacket& p) {
  ProcessChannel& channel = ProcessChannel::Instance();
  auto w = detail::Find(p.target);
  std::shared_ptr<ThreadQueue> q = w ? ThreadQueue::Find(w->thread) : nullptr;
  if (!q) {
    static const uint8_t none[] = {0};
    channel.Reply(p, 0, none);
    return;
  }
  ThreadId owner = w->thread;
  q->PushSent([p, owner] {
    ProcessChannel& ch = ProcessChannel::Instance();
    auto win = detail::Find(p.target);
    if (!win) {
      static const uint8_t none[] = {0};
      ch.Reply(p, 0, none);
      return;
    }
    auto& ts = detail::ThreadStateOf(owner);
    ts.sendDepth++;
    LResult r = 0;
    std::vector<uint8_t> out{1};
    // The procedure learns who sent it (CurrentMessageSender).
    detail::SetNextSender(p.senderPid);
    if (p.message == WM_SETTEXT) {
      std::string text(p.payload.begin(), p.payload.end());
      r = detail::CallProcedure(win, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
    } else if (p.message == WM_GETTEXT) {
      size_t size = std::min<size_t>(static_cast<size_t>(p.wParam), ProcessChannel::kMaxPayload - 1);
      std::string buffer(size + 1, '\0');
      r = size ? detail::CallProcedure(win, WM_GETTEXT, size, reinterpret_cast<LParam>(buffer.data())) : 0;
      size_t n = std::min<size_t>(static_cast<size_t>(std::max<LResult>(r, 0)), size);
      out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
    } else {
      r = detail::CallProcedure(win, p.message, static_cast<WParam>(p.wParam), static_cast<LParam>(p.lParam));
    }
    detail::TakeNextSender();  // not left for a later call when none was made
    ts.sendDepth--;
    ch.Reply(p, r, out);
  });
}

void OnQuery(const ChannelPacket& p) {
  ProcessChannel& channel = ProcessChannel::Instance();
  auto w = detail::Find(p.target);
  if (!w) {
    channel.Reply(p, 0);
    return;
  }
  switch (p.message) {
    case kQueryIsWindow: channel.Reply(p, 1); return;
    case kQueryVisible: channel.Reply(p, IsWindowVisible(p.target) ? 1 : 0); return;
    case kQueryThread: channel.Reply(p, static_cast<int64_t>(w->thread)); return;
    case kQueryText: {
      std::string text;
      {
        std::lock_guard lock(detail::D().mutex);
        text = w->text;
      }
      if (text.size() > ProcessChannel::kMaxPayload) text.resize(ProcessChannel::kMaxPayload);
      channel.Reply(p, 1, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      return;
    }
    default: channel.Reply(p, 0); return;
  }
}

void StartChannel() {
  static std::once_flag handlers;
  std::call_once(handlers, [] {
    ProcessChannel& channel = ProcessChannel::Instance();
    channel.SetHandler(kChannelWindowPost, OnPost);
    channel.SetHandler(kChannelWindowSend, OnSend);
    channel.SetHandler(kChannelWindowQuery, OnQuery);
  });
  ProcessChannel::Instance().Start();
}

std::optional<ChannelPacket> Ask(Hwnd hwnd, Query query) {
  pid_t pid = ProcessOfHandle(hwnd);
  if (!pid) return std::nullopt;
  StartChannel();
  ChannelPacket p;
  p.kind = kChannelWindowQuery;
  p.target = hwnd;
  p.message = query;
  return ProcessChannel::Instance().Call(pid, p, QueryWait());
}

}  // namespace

uint32_t WindowSlotOfThisProcess() {
  SlotState& s = Slots();
  std::lock_guard lock(s.mutex);
  std::string folder = RegistryFolder();
  if (s.pid != getpid() || s.folder != folder) {
    if (s.pid == getpid() && s.slot) ReleaseSlot(s.folder, s.slot);
    s.pid = getpid();
    s.folder = folder;
    s.slot = ClaimSlot();
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(ReleaseSlotAtExit); });
  }
  return s.slot;
}

std::vector<PublicWindowEntry> PublicWindows() {
  std::vector<PublicWindowEntry> out;
  std::string folder = RegistryFolder();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() != 10 || name.compare(0, 2, "w.") != 0) continue;
    Hwnd h = static_cast<Hwnd>(std::strtoul(name.c_str() + 2, nullptr, 16));
    if (auto entry = ReadEntry(folder + "/" + name, h)) out.push_back(*entry);
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.hwnd < b.hwnd; });
  return out;
}

namespace detail {

uint32_t ProcessHandleSlot() {
  uint32_t slot = WindowSlotOfThisProcess();
  return slot ? slot : kFallbackSlot;
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

void RemoteWindowCreated(Hwnd hwnd) {
  StartChannel();
  WriteEntry(hwnd);
}

void RemoteWindowDestroyed(Hwnd hwnd) {
  auto w = Find(hwnd);
  if (w && w->cls->isPublic && !w->parent) {
    ::unlink(EntryPath(hwnd).c_str());
    Remember(EntryPath(hwnd), false);
  }
}

void RemoteWindowTextChanged(Hwnd hwnd) { WriteEntry(hwnd); }
void RemoteWindowShown(Hwnd hwnd) { WriteEntry(hwnd); }

bool IsRemoteWindow(Hwnd hwnd) {
  if (!ProcessOfHandle(hwnd)) return false;
  auto reply = Ask(hwnd, kQueryIsWindow);
  return reply && reply->lParam == 1;
}

Hwnd FindRemoteWindow(std::string_view className, std::string_view windowName, Hwnd after) {
  bool started = after == 0;
  for (const PublicWindowEntry& e : PublicWindows()) {
    if (e.pid == getpid()) continue;
    if (!started) {
      started = e.hwnd == after;
      continue;
    }
    if (!className.empty() && !EqualNoCase(e.className, className)) continue;
    if (!windowName.empty() && !EqualNoCase(e.title, windowName)) continue;
    return e.hwnd;
  }
  return 0;
}

ThreadId RemoteWindowThread(Hwnd hwnd, uint32_t* processId) {
  if (processId) *processId = 0;
  pid_t pid = ProcessOfHandle(hwnd);
  if (!pid) return 0;
  auto reply = Ask(hwnd, kQueryThread);
  if (!reply || reply->lParam == 0) return 0;
  if (processId) *processId = static_cast<uint32_t>(pid);
  return static_cast<ThreadId>(reply->lParam);
}

std::string RemoteWindowText(Hwnd hwnd) {
  auto reply = Ask(hwnd, kQueryText);
  if (!reply || reply->lParam != 1) return {};
  return std::string(reply->payload.begin(), reply->payload.end());
}

bool RemoteWindowVisible(Hwnd hwnd) {
  auto reply = Ask(hwnd, kQueryVisible);
  return reply && reply->lParam == 1;
}

bool RemotePost(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  pid_t pid = ProcessOfHandle(hwnd);
  if (!pid) return false;
  StartChannel();
  ChannelPacket p;
  p.kind = kChannelWindowPost;
  p.target = hwnd;
  p.message = message;
  p.wParam = wParam;
  p.lParam = lParam;
  return ProcessChannel::Instance().Send(pid, p) == ChannelSendStatus::kSent;
}

bool RemoteSend(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, uint32_t timeoutMs, LResult* result) {
  if (result) *result = 0;
  pid_t pid = ProcessOfHandle(hwnd);
  if (!pid) return false;
  StartChannel();
  ChannelPacket p;
  p.kind = kChannelWindowSend;
  p.target = hwnd;
  p.message = message;
  p.wParam = wParam;
  p.lParam = lParam;
  if (message == WM_SETTEXT && lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    size_t n = strnlen(text, ProcessChannel::kMaxPayload);
    p.payload.assign(text, text + n);
    p.lParam = 0;
  } else if (message == WM_GETTEXT) {
    p.lParam = 0;
  }
  // Without a time-out the send waits as long as the peer lives.
  Duration timeout = timeoutMs ? Duration(milliseconds(timeoutMs)) : Duration(std::chrono::hours(24 * 366));
  auto reply = ProcessChannel::Instance().Call(pid, p, timeout);
  if (!reply || reply->payload.empty() || reply->payload[0] != 1) return false;
  if (message == WM_GETTEXT && lParam && wParam > 0) {
    char* buffer = reinterpret_cast<char*>(lParam);
    size_t n = std::min<size_t>(reply->payload.size() - 1, static_cast<size_t>(wParam) - 1);
    std::memcpy(buffer, reply->payload.data() + 1, n);
    buffer[n] = '\0';
  }
  if (result) *result = static_cast<LResult>(reply->lParam);
  return true;
}

}  // namespace detail
}  // namespace platform
