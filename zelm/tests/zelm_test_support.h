// A bench for driving Zelm without a window system: an environment that
// records what Zelm posts and shows, a scripted socket, and the workstation's
// shared objects made in the test's own namespace.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/shared_objects.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/net/async_select.h"
#include "platform/net/socket.h"
#include "platform/window/messages.h"
#include "protocol/byte_reader.h"
#include "testing/support/child_process.h"
#include "zelm/zelm.h"

namespace zelmtest {

using zelm::Hwnd;
using zelm::LParam;
using zelm::WParam;

// FakeEnvironment tells Zelm's posts to itself from those to the workstation by comparing with
// kOwn, so the two handles must differ.
inline constexpr Hwnd kOwn = 0x1001;
inline constexpr Hwnd kKdp = 0x2002;
inline constexpr platform::ThreadId kCollector = 4242;

// The parameters are kept signed, so a test can compare them with negative values directly. For a
// post to a thread, `window` holds the thread id.
struct Posted {
  Hwnd window;
  uint32_t message;
  intptr_t wParam;
  intptr_t lParam;
  bool operator==(const Posted&) const = default;
};

struct Box {
  Hwnd owner;
  std::string text;
  std::string caption;
};

// What one socket of the link does: the test fills `incoming` and reads `sent`.
struct SocketScript {
  // The number a test passes to OnSocket to name this link.
  uint32_t handle = 0;
  std::deque<std::byte> incoming;
  std::vector<std::byte> sent;
  bool closed = false;
  bool peerClosed = false;    // Receive gives 0 once incoming is empty
  int receiveError = 0;       // one-shot error of the next Receive
  int sendChunk = 0;          // at most this many bytes per Send (0: all)
  int wouldBlockSends = 0;    // the next n Sends fail with WSAEWOULDBLOCK
  bool sendFails = false;     // every Send fails with WSAECONNRESET
  int asyncSelectResult = 0;
  long selectedEvents = 0;
  // Atomic, so another thread may watch the count while Zelm is receiving. It also makes the
  // struct uncopyable, which is one reason it is held by shared_ptr.
  std::atomic<int> receives{0};  // Receive calls made
};

// The socket handed to Zelm, driven by a script it shares with FakeEnvironment. The sharing lets a
// test read what was sent, and whether the link was closed, after Zelm has destroyed the socket.
class ScriptedSocket final : public zelm::HostSocket {
 public:
  explicit ScriptedSocket(std::shared_ptr<SocketScript> s, bool connectFails)
      : s_(std::move(s)), connectFails_(connectFails) {}
  uint32_t Handle() const override { return s_->handle; }
  int Connect(const std::string&, int port) override {
    // Port 0 is refused even when connections are allowed, so a port that was left unset shows up
    // as a failed connect.
    if (connectFails_ || port == 0) return Fail(platform::WSAECONNREFUSED);
    return 0;
  }
  std::string LocalAddressText() override { return "127.0.0.1"; }
  void SetLinkOptions() override {}
  int AsyncSelect(Hwnd, uint32_t, long events) override {
    s_->selectedEvents = events;
    return s_->asyncSelectResult;
  }
  int Send(const void* data, int length) override {
    // A permanent failure outranks the would-block count, which is then not used up.
    if (s_->sendFails) return Fail(platform::WSAECONNRESET);
    if (s_->wouldBlockSends > 0) {
      --s_->wouldBlockSends;
      return Fail(platform::WSAEWOULDBLOCK);
    }
    // With sendChunk 10, a frame of 25 bytes leaves as 10, 10 and 5, provided the caller sends the
    // rest again each time.
    const int n = s_->sendChunk > 0 && s_->sendChunk < length ? s_->sendChunk : length;
    const auto* p = static_cast<const std::byte*>(data);
    s_->sent.insert(s_->sent.end(), p, p + n);
    return n;
  }
  int Receive(void* buffer, int length) override {
    ++s_->receives;
    // A pending error comes before waiting bytes. It is cleared first, so the next call goes on to
    // read what is in `incoming`.
    if (s_->receiveError) {
      const int e = s_->receiveError;
      s_->receiveError = 0;
      return Fail(e);
    }
    // Queued bytes are handed out before the peer's close is seen. With none left, an open peer
    // gives WSAEWOULDBLOCK, as a non-blocking socket does.
    if (s_->incoming.empty()) return s_->peerClosed ? 0 : Fail(platform::WSAEWOULDBLOCK);
    int n = 0;
    auto* out = static_cast<std::byte*>(buffer);
    // Fills as much of the buffer as it can: 12 queued bytes read with length 8 come out as 8 and
    // then 4.
    while (n < length && !s_->incoming.empty()) {
      out[n++] = s_->incoming.front();
      s_->incoming.pop_front();
    }
    return n;
  }
  int LastError() const override { return error_; }
  void Close() override { s_->closed = true; }

 private:
  // Follows the socket convention of returning SOCKET_ERROR and leaving the reason for LastError.
  // A later success does not reset the code.
  int Fail(int e) {
    error_ = e;
    return platform::SOCKET_ERROR;
  }
  std::shared_ptr<SocketScript> s_;
  bool connectFails_;
  int error_ = 0;
};

// Stands in for windows, timers, programs and sockets by recording each request. Nothing happens
// by itself: the timer does not tick, and posts to kOwn wait in toSelf until RunSelfPosts handles
// them.
class FakeEnvironment final : public zelm::ZelmEnvironment {
 public:
  Hwnd workstation = kKdp;
  bool refuseConnects = false;
  // Affects posts to other windows; those to kOwn still succeed.
  bool postsFail = false;
  bool startProgramWorks = true;
  std::vector<Posted> toWorkstation;
  std::deque<Posted> toSelf;
  std::vector<Posted> toThreads;
  std::vector<Box> boxes;
  std::vector<std::string> startedPrograms;
  std::vector<std::shared_ptr<SocketScript>> sockets;
  int timerSets = 0;
  uint32_t timerInterval = 0;
  bool timerRunning = false;
  bool destroyed = false;
  bool quit = false;
  // Counts up with each socket opened, so a reconnected link has a different handle from the one
  // before and a notice for the old one can be told apart.
  uint32_t nextHandle = 100;
  std::function<void(const Posted&)> onWorkstationPost;  // sees the shared memory as the post leaves

  Hwnd FindWorkstationWindow() override { return workstation; }
  bool PostMessage(Hwnd window, uint32_t message, WParam w, LParam l) override {
    Posted p{window, message, static_cast<intptr_t>(w), static_cast<intptr_t>(l)};
    // Runs before postsFail is looked at, so the hook also sees a post that is then reported as
    // failed.
    if (window != kOwn && onWorkstationPost) onWorkstationPost(p);
    if (window == kOwn) {
      toSelf.push_back(p);
      return true;
    }
    if (postsFail) return false;
    toWorkstation.push_back(p);
    return true;
  }
  bool PostThreadMessage(platform::ThreadId thread, uint32_t message, WParam w, LParam l) override {
    toThreads.push_back(Posted{static_cast<Hwnd>(thread), message, static_cast<intptr_t>(w), static_cast<intptr_t>(l)});
    return true;
  }
  int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t) override {
    boxes.push_back(Box{owner, std::string(text), std::string(caption)});
    return 1;
  }
  void SetTimer(Hwnd, uintptr_t, uint32_t ms) override {
    // Counted as well as flagged, so a test can tell a timer that was set again from one that just
    // kept running.
    ++timerSets;
    timerInterval = ms;
    timerRunning = true;
  }
  void KillTimer(Hwnd, uintptr_t) override { timerRunning = false; }
  // Sets the flag without queuing WM_DESTROY, so such a message found in toSelf was posted by Zelm
  // itself.
  void DestroyWindow(Hwnd) override { destroyed = true; }
  void PostQuitMessage(int) override { quit = true; }
  bool StartProgram(std::string_view name) override {
    startedPrograms.emplace_back(name);
    return startProgramWorks;
  }
  int StartSocketLibrary() override { return 0; }
  void ReleaseSocketLibrary() override {}
  std::unique_ptr<zelm::HostSocket> OpenSocket() override {
    auto script = std::make_shared<SocketScript>();
    script->handle = nextHandle++;
    sockets.push_back(script);
    // refuseConnects is read as the socket is opened; changing it later affects just the sockets
    // opened after that.
    return std::make_unique<ScriptedSocket>(script, refuseConnects);
  }

  // Needs at least one socket to have been opened, since back() on an empty vector is undefined.
  SocketScript& LastSocket() { return *sockets.back(); }
  // The link-state reports (wParam, lParam) in order.
  std::vector<std::pair<intptr_t, intptr_t>> Statuses() const {
    std::vector<std::pair<intptr_t, intptr_t>> out;
    for (const Posted& p : toWorkstation)
      if (p.message == ipc::AM_CONNECTION_STATUS) out.emplace_back(p.wParam, p.lParam);
    return out;
  }
  // Successes and failures together, in the order posted, so a test can check how they interleave.
  std::vector<Posted> Replies() const {
    std::vector<Posted> out;
    for (const Posted& p : toWorkstation)
      if (p.message == ipc::AM_REPLY_READY || p.message == ipc::AM_REQUEST_FAILED) out.push_back(p);
    return out;
  }
};

// Handles what Zelm posted to itself, as its message loop would, until
// nothing is left (at most `limit` messages).
inline int RunSelfPosts(zelm::Zelm& z, FakeEnvironment& env, int limit = 100) {
  int handled = 0;
  while (!env.toSelf.empty() && handled < limit) {
    // Copied and removed before it is handled, because the handler may post again and change the
    // queue.
    const Posted p = env.toSelf.front();
    env.toSelf.pop_front();
    ++handled;
    // A message of another kind is taken off and counted but runs no handler. The limit ends a run
    // in which reconnect attempts keep posting new ones.
    if (p.message == ipc::AM_ALT_CONNECT) z.OnAltConnect();
    else if (p.message == ipc::AM_CONNECT_REQ) z.OnConnectRequest(p.lParam);
    else if (p.message == platform::WM_DESTROY) z.OnDestroy();
  }
  return handled;
}

// Lays the words out little-endian, four bytes each: 1131 becomes 6B 04 00 00.
inline std::vector<std::byte> Bytes(std::initializer_list<int32_t> words) {
  std::vector<std::byte> out(words.size() * 4);
  size_t i = 0;
  for (int32_t w : words) protocol::StoreLe32(out.data() + 4 * i++, static_cast<uint32_t>(w));
  return out;
}

// Puts the link header, channel and body length, before the body. Frame(0, Bytes({1524, 0})) is 16
// bytes: the words 0, 8, 1524 and 0.
inline std::vector<std::byte> Frame(int32_t channel, const std::vector<std::byte>& body) {
  std::vector<std::byte> out = Bytes({channel, static_cast<int32_t>(body.size())});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A control message as the gateway builds it: {code, slot, trader, code, text}.
inline std::vector<std::byte> ControlBody(int32_t code, int32_t slot, std::string_view text = {}) {
  std::vector<std::byte> body = Bytes({code, slot, 0, code});
  // Sixteen bytes of words and 80 of text. At most 79 characters are copied, so byte 95 stays zero
  // and the text is terminated.
  body.resize(96);
  for (size_t i = 0; i < text.size() && i < 79; ++i) body[16 + i] = static_cast<std::byte>(text[i]);
  return body;
}

// Gives an empty string when the file does not exist. Binary mode leaves line endings as written,
// so the golden text is compared byte for byte.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The full flag of a ring entry, as the other process sees it.
inline std::atomic_ref<uint32_t> FullFlag(ipc::UmsQueueEntry& entry) {
  // Assumes the flag occupies the entry's first 32-bit word. Atomic access lets a test thread play
  // the collector while Zelm waits on the same entry.
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&entry));
}

// Gives the golden texts their "15-03, 09:05:07:042" and the error log the year in its file name.
inline zelm::LogTime FixedTime() { return zelm::LogTime{2024, 3, 15, 9, 5, 7, 42}; }

// The workstation's side of the shared memory, made in a namespace of the
// test's own, and a Zelm created over it.
class ZelmBench : public ::testing::Test {
 protected:
  void SetUp() override {
    ns_ = testsupport::UniqueNamespace();
    // Set before a test body makes its shared objects, so these belong to this test's namespace.
    setenv("KDP_NAMESPACE", ns_.c_str(), 1);
    dir_ = std::filesystem::temp_directory_path() / ("zelm_core_" + ns_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    WriteSiteFile("[RSC]\nGAQPort=6001\n");
  }
  void TearDown() override {
    // Zelm goes first, so its logs are closed before their folder is removed. The error_code form
    // keeps a failed removal from throwing out of the tear-down.
    zelm_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The temporary stream closes at the end of the statement, so the text is on disk before Zelm is
  // made.
  void WriteSiteFile(const std::string& text) { std::ofstream(dir_ / "NARV.INI") << text; }

  void CreateSharedObjects() {
    auto make = [](std::string_view name, size_t size) {
      platform::SharedMemory m = platform::SharedMemory::Create(name, size);
      EXPECT_TRUE(m.IsOpen()) << name;
      // Maps the view here, because the accessors below go straight to Data(). EXPECT is used
      // since ASSERT cannot stand in a lambda that returns a value.
      EXPECT_NE(m.Map(), nullptr);
      return m;
    };
    request_ = make(ipc::kRequestMappingName, ipc::kRequestMappingSize);
    reply_ = make(ipc::kReplyMappingName, ipc::kReplyMappingSize);
    ums_ = make(ipc::kUmsMappingName, ipc::kUmsMappingSize);
    name_ = make(ipc::kServerNameMappingName, ipc::kServerNameMappingSize);
    ipadd_ = make(ipc::kSocketAddressMappingName, ipc::kSocketAddressMappingSize);
    umsHeader_ = make(ipc::kUmsHeaderMappingName, ipc::kUmsHeaderMappingSize);
    collector_ = make(ipc::kUmsCollectorMappingName, ipc::kUmsCollectorMappingSize);
    // The collector's thread id must be in place before Zelm attaches and reads it.
    const ipc::UmsCollectorBlock block{kCollector};
    std::memcpy(collector_.Data(), &block, sizeof block);
    // Each starts with a count of 1 and a maximum of 1: free, and held by one side at a time.
    // Tests pick semaphores out by their position in this list.
    for (std::string_view n : {ipc::kRequestSemaphoreName, ipc::kReplySemaphoreName, ipc::kUmsSemaphoreName,
                               ipc::kServerNameSemaphoreName, ipc::kSocketAddressSemaphoreName,
                               ipc::kUmsHeaderSemaphoreName})
      semaphores_.push_back(platform::Semaphore::Create(n, 1, 1));
  }

  zelm::Zelm& MakeZelm() {
    zelm::ZelmSettings s;
    s.siteIniPath = (dir_ / "NARV.INI").string();
    s.logBase = dir_;
    s.logClock = FixedTime;
    // Far below the default of 200 ms, so tests of a full ring do not wait long.
    s.umsRetryStep = std::chrono::milliseconds(2);
    s.sendFinishLimit = std::chrono::seconds(2);
    // The new Zelm is built before the assignment destroys the old one, so a test that restarts
    // the program resets zelm_ beforehand.
    zelm_ = std::make_unique<zelm::Zelm>(env_, s);
    // No window exists to deliver WM_CREATE, so start-up is called directly.
    zelm_->OnCreate(kOwn);
    return *zelm_;
  }

  // Shared objects, a Zelm, and a link that has connected and registered.
  zelm::Zelm& Connected(int32_t terminalId = 1234'005) {
    CreateSharedObjects();
    zelm::Zelm& z = MakeZelm();
    // The terminal id is member x 1,000 + trader: 1234005 is member 1234, trader 5.
    z.OnConnectRequest(terminalId);
    EXPECT_TRUE(z.LinkOpen());
    return z;
  }

  // Puts bytes on the link and lets Zelm read until it has nothing more.
  void Deliver(const std::vector<std::byte>& bytes, int maxNotices = 200) {
    SocketScript& s = env_.LastSocket();
    s.incoming.insert(s.incoming.end(), bytes.begin(), bytes.end());
    // One notice may take in just part of a frame, so notices are repeated until the bytes are
    // gone or the link closes. maxNotices keeps a Zelm that stops reading from hanging the test.
    for (int i = 0; i < maxNotices && !s.incoming.empty() && zelm_->LinkOpen(); ++i)
      zelm_->OnSocket(s.handle, platform::FD_READ);
    // The body of the last frame is read at the notice after its header.
    if (zelm_->LinkOpen()) zelm_->OnSocket(s.handle, platform::FD_READ);
  }

  // These views are usable after CreateSharedObjects, which maps the memory. They look at the same
  // bytes as Zelm, so a test can act as the workstation through them.
  ipc::RequestMapping& Requests() { return *reinterpret_cast<ipc::RequestMapping*>(request_.Data()); }
  ipc::ReplyMapping& Replies() { return *reinterpret_cast<ipc::ReplyMapping*>(reply_.Data()); }
  ipc::USHMQ& Ring() { return *reinterpret_cast<ipc::USHMQ*>(ums_.Data()); }
  ipc::UshmqHeader& RingHeader() { return *reinterpret_cast<ipc::UshmqHeader*>(umsHeader_.Data()); }

  std::string ErrorLog() { return ReadFile(dir_ / "LogFiles" / "Zelm32" / "ZelmErrorLog_2024.CSV"); }

  std::string ns_;
  std::filesystem::path dir_;
  FakeEnvironment env_;
  // Declared after env_, which it refers to, so that it is destroyed first.
  std::unique_ptr<zelm::Zelm> zelm_;
  platform::SharedMemory request_, reply_, ums_, name_, ipadd_, umsHeader_, collector_;
  std::vector<platform::Semaphore> semaphores_;
};

}  // namespace zelmtest
