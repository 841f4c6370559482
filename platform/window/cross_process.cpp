#include "platform/window/cross_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/kernel/clock.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/file_change_watch.h"
#include "platform/kernel/kernel_namespace.h"
#include "platform/kernel/process.h"
#include "platform/kernel/process_channel.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/detail/desktop.h"
#include "platform/window/detail/remote.h"
#include "platform/window/input.h"
#include "platform/window/menu.h"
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
enum Query : uint32_t {
  kQueryIsWindow = 1,
  kQueryText = 2,
  kQueryVisible = 3,
  kQueryThread = 4,
  kQueryWindows = 5,  // wParam: the first entry wanted; answers the count and shape, and a page of entries
  kQueryInput = 6,    // wParam: the ProgramInput; lParam: index (low 32 bits), modifiers (high); payload: text
};
// How long a question about a window of another process may take.
Duration QueryWait() { return ConfiguredWait("window_query", milliseconds(2000)); }
// How long a program may take to start an input on the window's thread (a
// thread busy with other work takes it when it next looks at its queue).
Duration InputWait() { return ConfiguredWait("window_input", milliseconds(10000)); }
// A window's text in a listing of windows: long texts are cut there (WM_GETTEXT reads them whole).
constexpr size_t kListedTextMax = 2048;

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
  // A program that has ended but is not yet reaped has windows no more.
  if (!IsProcessAlive(pid)) return false;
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

// The owners of the slots looked up, so a post to a window of another
// program reads the registry and /proc once, not every time: an entry holds
// while its process lives (its pidfd not yet readable) and its slot file is
// the one it was read from (a process moving to another namespace gives its
// slot up alive). Both are asked in one poll: the slot files are watched for
// a change, and only where no watch can be had is the file's path looked at.
class SlotOwners {
 public:
  pid_t Lookup(uint32_t slot) {
    std::lock_guard lock(mutex_);
    FollowProcessAndNamespace();
    if (Owner* o = Find(slot)) {
      if (StillOwns(*o) && (o = Find(slot)) != nullptr) return o->pid;
      Drop(slot);
    }
    return Read(slot);
  }

 private:
  struct Owner {
    uint32_t slot;
    pid_t pid;
    int pidfd;
    int watch;  // -1: the slot file's path is looked at instead
    ino_t inode;
    int64_t changed;
  };
  static constexpr size_t kKept = 64;

  static int64_t ChangeTime(const struct stat& file) {
    return file.st_mtim.tv_nsec + file.st_mtim.tv_sec * 1'000'000'000LL;
  }
  std::string PathOf(uint32_t slot) const { return folder_ + "/slot." + std::to_string(slot); }

  // What was read in a parent process or another namespace is not ours.
  void FollowProcessAndNamespace() {
    const pid_t self = CurrentProcessId();
    const char* chosen = std::getenv("KDP_NAMESPACE");
    const std::string_view space = chosen ? chosen : "";
    if (self == process_ && space == namespace_ && !folder_.empty()) return;
    if (self != process_) {
      // A fork child shares its parent's watch: it needs one of its own.
      for (const Owner& o : owners_) ::close(o.pidfd);
      owners_.clear();
      watch_ = std::make_unique<FileChangeWatch>();
      process_ = self;
    }
    DropAll();
    namespace_ = space;
    folder_ = RegistryFolder();
  }

  Owner* Find(uint32_t slot) {
    for (Owner& o : owners_)
      if (o.slot == slot) return &o;
    return nullptr;
  }

  // False once the process has ended or its slot file changed. May drop
  // other owners whose files changed meanwhile.
  bool StillOwns(const Owner& o) {
    if (o.watch < 0) {
      struct stat file{};
      if (::stat(PathOf(o.slot).c_str(), &file) != 0 || file.st_ino != o.inode || ChangeTime(file) != o.changed)
        return false;
      pollfd ended{o.pidfd, POLLIN, 0};
      return ::poll(&ended, 1, 0) == 0;
    }
    pollfd asked[2] = {{o.pidfd, POLLIN, 0}, {watch_->Descriptor(), POLLIN, 0}};
    if (::poll(asked, 2, 0) < 0 || asked[0].revents != 0) return false;
    if (asked[1].revents != 0) DropChanged();
    return true;  // the caller finds the owner again: the drop may have taken it
  }

  void DropChanged() {
    bool everything = false;
    const std::vector<int> changed = watch_->TakeChanged(everything);
    if (everything) {
      DropAll();
      return;
    }
    for (int watch : changed) {
      for (const Owner& o : owners_) {
        if (o.watch != watch) continue;
        Drop(o.slot);
        break;
      }
    }
  }

  void Drop(uint32_t slot) {
    for (auto it = owners_.begin(); it != owners_.end(); ++it) {
      if (it->slot != slot) continue;
      ::close(it->pidfd);
      watch_->Forget(it->watch);
      owners_.erase(it);
      return;
    }
  }

  void DropAll() {
    while (!owners_.empty()) Drop(owners_.back().slot);
  }

  pid_t Read(uint32_t slot) {
    const std::string path = PathOf(slot);
    // Watched before it is read, so a change in between drops what is read now.
    const int watch = watch_->Watch(path);
    struct stat file{};
    std::string text;
    if (::stat(path.c_str(), &file) != 0 || !ReadFile(path, &text)) {
      watch_->Forget(watch);
      return 0;
    }
    pid_t pid = 0;
    uint64_t start = 0;
    std::sscanf(text.c_str(), "%d %lu", &pid, &start);
    if (pid == getpid() || !Alive(pid, start)) {
      watch_->Forget(watch);
      return 0;
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
      watch_->Forget(watch);
      return pid;  // not kept: without the pidfd its end would go unseen
    }
    // Checked again with the pidfd open: the pid cannot now pass to a new process unseen.
    if (!Alive(pid, start)) {
      ::close(pidfd);
      watch_->Forget(watch);
      return 0;
    }
    if (owners_.size() >= kKept) DropAll();
    owners_.push_back(Owner{slot, pid, pidfd, watch, file.st_ino, ChangeTime(file)});
    return pid;
  }

  std::mutex mutex_;
  pid_t process_ = 0;
  std::unique_ptr<FileChangeWatch> watch_;
  std::string namespace_;
  std::string folder_;
  std::vector<Owner> owners_;
};

// The process whose slot a handle carries; 0 when no live process has it.
pid_t ProcessOfHandle(Hwnd hwnd) {
  uint32_t slot = hwnd >> 20;
  if (slot == 0 || slot > kMaxSlot) return 0;
  static auto* owners = new SlotOwners();
  return owners->Lookup(slot);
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
    } else if (p.message == WM_COPYDATA) {
      // The number, then the bytes: the receiver reads its own copy.
      uint64_t number = 0;
      std::vector<uint8_t> data;
      if (p.payload.size() >= 8) {
        std::memcpy(&number, p.payload.data(), 8);
        data.assign(p.payload.begin() + 8, p.payload.end());
      }
      CopyDataStruct copy{static_cast<uintptr_t>(number), static_cast<uint32_t>(data.size()), data.data()};
      r = detail::CallProcedure(win, WM_COPYDATA, static_cast<WParam>(p.wParam), reinterpret_cast<LParam>(&copy));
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

// ---- Listing and driving a program's windows ---------------------------------------

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, std::string_view text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;
  uint32_t U32() {
    if (at + 4 > bytes.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    at += 4;
    return v;
  }
  std::string Text() {
    uint32_t n = U32();
    if (!ok || n > bytes.size() - at) {
      ok = false;
      return {};
    }
    std::string t(reinterpret_cast<const char*>(bytes.data() + at), n);
    at += n;
    return t;
  }
};

constexpr uint32_t kEntryVisible = 1, kEntryEnabled = 2, kEntryFocused = 4;

// One entry as it travels: handle, parent, owner, id, depth, thread, style, flags, class, text.
void PutEntry(std::vector<uint8_t>& out, const ProgramWindowEntry& e) {
  for (uint32_t v : {e.hwnd, e.parent, e.owner, static_cast<uint32_t>(e.id), static_cast<uint32_t>(e.depth),
                     static_cast<uint32_t>(e.thread), e.style,
                     (e.visible ? kEntryVisible : 0) | (e.enabled ? kEntryEnabled : 0) | (e.focused ? kEntryFocused : 0)})
    PutU32(out, v);
  PutText(out, e.className);
  PutText(out, e.text);
}

std::optional<ProgramWindowEntry> TakeEntry(Reader& r) {
  ProgramWindowEntry e;
  e.hwnd = r.U32();
  e.parent = r.U32();
  e.owner = r.U32();
  e.id = static_cast<int>(r.U32());
  e.depth = static_cast<int>(r.U32());
  e.thread = static_cast<ThreadId>(r.U32());
  e.style = r.U32();
  uint32_t flags = r.U32();
  e.visible = flags & kEntryVisible;
  e.enabled = flags & kEntryEnabled;
  e.focused = flags & kEntryFocused;
  e.className = r.Text();
  e.text = r.Text();
  if (!r.ok) return std::nullopt;
  return e;
}

// This process's windows, read from the window table under its lock (the
// receiver thread answers without waiting for any window thread).
std::vector<ProgramWindowEntry> OwnWindows() {
  std::vector<ProgramWindowEntry> out;
  detail::Desktop& d = detail::D();
  std::lock_guard lock(d.mutex);
  std::function<void(Hwnd, int, bool)> walk = [&](Hwnd h, int depth, bool shownAbove) {
    detail::Window* w = detail::FindLocked(h);
    if (!w || w->destroyed) return;
    ProgramWindowEntry e;
    e.hwnd = h;
    e.parent = w->parent;
    e.owner = w->owner;
    e.id = w->parent ? static_cast<int>(w->id) : 0;
    e.depth = depth;
    e.thread = w->thread;
    e.style = w->style;
    e.className = w->cls ? w->cls->name : std::string();
    e.text = w->text.substr(0, kListedTextMax);
    if (w->cls && w->cls->kind == detail::Kind::kEdit && (w->style & ES_PASSWORD)) e.text.assign(e.text.size(), '*');
    e.visible = shownAbove && (w->style & WS_VISIBLE);
    e.enabled = !(w->style & WS_DISABLED);
    e.focused = d.focus == h;
    out.push_back(std::move(e));
    const bool shown = out.back().visible;
    const std::vector<Hwnd> children = w->children;
    for (Hwnd c : children) walk(c, depth + 1, shown);
  };
  for (Hwnd t : d.topLevel) walk(t, 0, true);
  return out;
}

// The shape of a window listing: which windows, in which tree, in which
// order (texts and states may change between pages without harm). A listing
// read page by page is whole only when every page came from one shape.
uint32_t ListingShape(const std::vector<ProgramWindowEntry>& all) {
  uint32_t hash = 2166136261u;
  auto mix = [&hash](uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) hash = (hash ^ static_cast<uint8_t>(value)) * 16777619u;
  };
  for (const ProgramWindowEntry& e : all) {
    mix(e.hwnd);
    mix(e.parent);
    mix(static_cast<uint64_t>(e.depth));
  }
  return hash;
}

// A page of the listing from `p.wParam` on; the answer's value carries the
// listing's size (low 32 bits) and its shape (high 32 bits).
void AnswerWindows(const ChannelPacket& p) {
  std::vector<ProgramWindowEntry> all = OwnWindows();
  std::vector<uint8_t> page;
  for (size_t i = static_cast<size_t>(p.wParam); i < all.size(); ++i) {
    std::vector<uint8_t> one;
    PutEntry(one, all[i]);
    if (page.size() + one.size() > ProcessChannel::kMaxPayload) break;
    page.insert(page.end(), one.begin(), one.end());
  }
  const uint64_t sizeAndShape = (static_cast<uint64_t>(ListingShape(all)) << 32) | static_cast<uint32_t>(all.size());
  ProcessChannel::Instance().Reply(p, static_cast<int64_t>(sizeAndShape), page);
}

// The focus when it is in `window`, else the window itself.
Hwnd KeyTarget(Hwnd window) {
  Hwnd focus = GetFocus();
  return focus && (focus == window || IsChild(window, focus)) ? focus : window;
}

bool MenuItemDisabled(Hwnd window, uint32_t command, bool* found) {
  for (HMenu menu : {GetMenu(window), GetSystemMenu(window, false)}) {
    if (!menu) continue;
    uint32_t state = GetMenuState(menu, command, MF_BYCOMMAND);
    if (state == kMenuError) continue;
    *found = true;
    return (state & (MF_GRAYED | MF_DISABLED)) != 0;
  }
  return false;
}

// Runs on the window's own thread.
ProgramInputResult DoInput(Hwnd h, ProgramInput input, int index, uint32_t modifiers, const std::string& text) {
  if (!IsWindow(h)) return ProgramInputResult::kNoWindow;
  if (input != ProgramInput::kClickCloseBox && (!IsWindowEnabled(h) || !IsWindowVisible(h)))
    return ProgramInputResult::kDisabled;
  const detail::Kind kind = detail::KindOf(h);
  auto inRange = [&](int count) { return index >= 0 && index < count; };
  switch (input) {
    case ProgramInput::kClick: ClickWindow(h, modifiers); return ProgramInputResult::kDone;
    case ProgramInput::kClickListRow:
    case ProgramInput::kDoubleClickListRow: {
      const bool twice = input == ProgramInput::kDoubleClickListRow;
      if (kind == detail::Kind::kListView) {
        if (!inRange(ListView(h).ItemCount())) return ProgramInputResult::kNoItem;
        if (twice) {
          DoubleClickListRow(h, index);
        } else {
          ClickListRow(h, index, 0, modifiers);
        }
        return ProgramInputResult::kDone;
      }
      if (kind == detail::Kind::kListBox) {
        if (!inRange(ListBox(h).Count())) return ProgramInputResult::kNoItem;
        if (twice) {
          DoubleClickAt(h, ListBoxItemPoint(h, index));
        } else {
          ChooseListBoxItem(h, index, modifiers);
        }
        return ProgramInputResult::kDone;
      }
      return ProgramInputResult::kWrongKind;
    }
    case ProgramInput::kRightClick:
    case ProgramInput::kRightButtonDown:
    case ProgramInput::kRightButtonUp: {
      Point at = ClientRect(h).Center();
      if (index >= 0) {
        if (kind == detail::Kind::kListView) {
          if (!inRange(ListView(h).ItemCount())) return ProgramInputResult::kNoItem;
          at = ListRowPoint(h, index);
        } else if (kind == detail::Kind::kListBox) {
          if (!inRange(ListBox(h).Count())) return ProgramInputResult::kNoItem;
          at = ListBoxItemPoint(h, index);
        } else {
          return ProgramInputResult::kWrongKind;
        }
      }
      if (input != ProgramInput::kRightButtonUp) RightButtonDown(h, at);
      if (input != ProgramInput::kRightButtonDown) RightButtonUp(h, at);
      return ProgramInputResult::kDone;
    }
    case ProgramInput::kChooseItem:
      if (kind == detail::Kind::kComboBox) {
        if (!inRange(ComboBox(h).Count())) return ProgramInputResult::kNoItem;
        ChooseComboItem(h, index);
      } else if (kind == detail::Kind::kListBox) {
        if (!inRange(ListBox(h).Count())) return ProgramInputResult::kNoItem;
        ChooseListBoxItem(h, index, modifiers);
      } else if (kind == detail::Kind::kTab) {
        if (!inRange(TabControl(h).Count())) return ProgramInputResult::kNoItem;
        ChooseTab(h, index);
      } else {
        return ProgramInputResult::kWrongKind;
      }
      return ProgramInputResult::kDone;
    case ProgramInput::kClickToolbarButton: {
      if (kind != detail::Kind::kToolbar) return ProgramInputResult::kWrongKind;
      const LResult state = SendMessage(h, TB_GETSTATE, static_cast<WParam>(index), 0);
      if (state < 0) return ProgramInputResult::kNoItem;
      if (!(state & TBSTATE_ENABLED) || (state & TBSTATE_HIDDEN)) return ProgramInputResult::kDisabled;
      ClickToolbarButton(h, index);
      return ProgramInputResult::kDone;
    }
    case ProgramInput::kChooseMenuItem: {
      // A command with no menu item (an accelerator's, a toolbar's) goes as WM_COMMAND.
      bool found = false;
      if (MenuItemDisabled(h, static_cast<uint32_t>(index), &found)) return ProgramInputResult::kDisabled;
      ChooseMenuItem(h, static_cast<uint32_t>(index));
      return ProgramInputResult::kDone;
    }
    case ProgramInput::kPressKey: PressKey(static_cast<uint32_t>(index), modifiers, KeyTarget(h)); return ProgramInputResult::kDone;
    case ProgramInput::kTypeText: TypeText(text, KeyTarget(h)); return ProgramInputResult::kDone;
    case ProgramInput::kClickCloseBox: ClickCloseBox(h); return ProgramInputResult::kDone;
  }
  return ProgramInputResult::kWrongKind;
}

void AnswerInput(const ChannelPacket& p) {
  auto w = detail::Find(p.target);
  std::shared_ptr<ThreadQueue> q = w ? ThreadQueue::Find(w->thread) : nullptr;
  if (!q) {
    ProcessChannel::Instance().Reply(p, static_cast<int64_t>(ProgramInputResult::kNoWindow));
    return;
  }
  q->PushSent([p = ChannelPacket(p)]() mutable {
    const auto input = static_cast<ProgramInput>(p.wParam);
    const int index = static_cast<int32_t>(static_cast<uint64_t>(p.lParam) & 0xFFFFFFFFu);
    const auto modifiers = static_cast<uint32_t>(static_cast<uint64_t>(p.lParam) >> 32);
    std::string text(p.payload.begin(), p.payload.end());
    const ProgramInputResult r = DoInput(p.target, input, index, modifiers, text);
    // Typed text may be a password: no copy outlives the input.
    std::fill(text.begin(), text.end(), '\0');
    std::fill(p.payload.begin(), p.payload.end(), 0);
    ProcessChannel::Instance().Reply(p, static_cast<int64_t>(r));
  });
}

void OnQuery(const ChannelPacket& p) {
  ProcessChannel& channel = ProcessChannel::Instance();
  if (p.message == kQueryWindows) return AnswerWindows(p);
  if (p.message == kQueryInput) return AnswerInput(p);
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

std::vector<pid_t> WindowPrograms() {
  std::vector<pid_t> out;
  std::string folder = RegistryFolder();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.rfind("slot.", 0) != 0) continue;
    std::string text;
    if (!ReadFile(folder + "/" + name, &text)) continue;
    pid_t pid = 0;
    unsigned long start = 0;
    if (std::sscanf(text.c_str(), "%d %lu", &pid, &start) != 2) continue;
    if (pid != getpid() && Alive(pid, start)) out.push_back(pid);
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::vector<ProgramWindowEntry>> ProgramWindows(pid_t pid) {
  if (pid <= 0 || pid == getpid()) return std::nullopt;
  StartChannel();
  // A page at a time; when the program's windows change between two pages
  // the listing is read again from the start, for as long as one query may
  // take. A listing that never holds still is no answer: half of one would
  // leave windows out that are there.
  const TimePoint end = Now() + QueryWait();
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      if (Now() >= end) return std::nullopt;
      SleepFor(milliseconds(std::min(attempt, 20)));
    }
    std::vector<ProgramWindowEntry> out;
    std::optional<int64_t> sizeAndShape;
    for (;;) {
      ChannelPacket p;
      p.kind = kChannelWindowQuery;
      p.message = kQueryWindows;
      p.wParam = out.size();
      auto reply = ProcessChannel::Instance().Call(pid, p, QueryWait());
      if (!reply) return std::nullopt;
      if (sizeAndShape && reply->lParam != *sizeAndShape) break;  // changed meanwhile
      sizeAndShape = reply->lParam;
      const size_t total = static_cast<uint32_t>(*sizeAndShape);
      Reader r{reply->payload};
      const size_t before = out.size();
      while (r.ok && r.at < reply->payload.size()) {
        if (auto e = TakeEntry(r)) out.push_back(std::move(*e));
      }
      if (!r.ok) return std::nullopt;
      if (out.size() >= total) return out;
      if (out.size() == before) return std::nullopt;  // an entry that never fits a page
    }
  }
}

ProgramInputResult SendProgramInput(Hwnd hwnd, ProgramInput input, int index, uint32_t modifiers, std::string_view text) {
  pid_t pid = ProcessOfHandle(hwnd);
  if (!pid) return ProgramInputResult::kNoWindow;
  if (text.size() > ProcessChannel::kMaxPayload) return ProgramInputResult::kNoItem;
  StartChannel();
  ChannelPacket p;
  p.kind = kChannelWindowQuery;
  p.target = hwnd;
  p.message = kQueryInput;
  p.wParam = static_cast<uint32_t>(input);
  p.lParam = static_cast<int64_t>((static_cast<uint64_t>(modifiers) << 32) | static_cast<uint32_t>(index));
  p.payload.assign(text.begin(), text.end());
  auto reply = ProcessChannel::Instance().Call(pid, p, InputWait());
  std::fill(p.payload.begin(), p.payload.end(), 0);
  if (!reply) return ProgramInputResult::kNoAnswer;
  const int64_t r = reply->lParam;
  if (r < static_cast<int64_t>(ProgramInputResult::kDone) || r > static_cast<int64_t>(ProgramInputResult::kNoAnswer))
    return ProgramInputResult::kNoAnswer;
  return static_cast<ProgramInputResult>(r);
}

const char* ProgramInputResultText(ProgramInputResult result) {
  switch (result) {
    case ProgramInputResult::kDone: return "done";
    case ProgramInputResult::kNoWindow: return "no such window";
    case ProgramInputResult::kDisabled: return "disabled";
    case ProgramInputResult::kNoItem: return "no such item";
    case ProgramInputResult::kWrongKind: return "not a window that takes this input";
    case ProgramInputResult::kNoAnswer: return "the program did not answer";
  }
  return "?";
}

namespace detail {

uint32_t ProcessHandleSlot() {
  uint32_t slot = WindowSlotOfThisProcess();
  return slot ? slot : kFallbackSlot;
}

int CurrentProcessId() { return static_cast<int>(platform::CurrentProcessId()); }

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
  } else if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const CopyDataStruct*>(lParam);
    const uint64_t number = copy ? copy->dwData : 0;
    const size_t n = copy && copy->lpData ? std::min<size_t>(copy->cbData, ProcessChannel::kMaxPayload - 8) : 0;
    if (copy && copy->cbData > n) return false;  // too large to carry: refused, never cut
    p.payload.resize(8 + n);
    std::memcpy(p.payload.data(), &number, 8);
    if (n) std::memcpy(p.payload.data() + 8, copy->lpData, n);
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
