// The workstation side of a host link test: a fresh HostLinkState in a
// namespace of its own, real shared objects and worker threads, services that
// record every box, status text and beep, and a test thread that stands in for
// the main window (its queue gets what the main window would, and
// PumpMainWindow hands those messages to the host link as the window
// procedure does). Receivers are recorder windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/child_process.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace hostlinktest {

inline constexpr platform::Hwnd kMainWindow = 0x1001;
inline constexpr platform::Hwnd kZelmWindow = 0x1002;
inline constexpr platform::Hwnd kRequestingDialog = 0x1003;

struct Box {
  std::string text;
  std::string caption;
  uint32_t type;
  platform::Hwnd owner;
};

struct Delivery {
  platform::Hwnd hwnd;
  uint32_t message;
  platform::WParam wParam;
  int32_t code;                 // first four bytes of the message handed over (0 when none)
  std::vector<uint8_t> bytes;   // its first 64 bytes
};

class Recorder {
 public:
  std::vector<Box> Boxes() {
    std::lock_guard lock(mutex_);
    return boxes_;
  }
  std::vector<Delivery> Deliveries() {
    std::lock_guard lock(mutex_);
    return deliveries_;
  }
  std::vector<std::string> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::vector<std::string> Logs() {
    std::lock_guard lock(mutex_);
    return logs_;
  }
  size_t DeliveryCount() {
    std::lock_guard lock(mutex_);
    return deliveries_.size();
  }
  int beeps = 0;
  // A receiver's own behaviour, run after its delivery is recorded.
  std::map<platform::Hwnd, std::function<void(uint32_t, platform::WParam, platform::LParam)>> behaviours;

  void AddBox(Box box) {
    std::lock_guard lock(mutex_);
    boxes_.push_back(std::move(box));
  }
  void AddDelivery(Delivery d) {
    std::lock_guard lock(mutex_);
    deliveries_.push_back(std::move(d));
  }
  void AddStatus(std::string text) {
    std::lock_guard lock(mutex_);
    statuses_.push_back(std::move(text));
  }
  void AddLog(std::string line) {
    std::lock_guard lock(mutex_);
    logs_.push_back(std::move(line));
  }

 private:
  std::mutex mutex_;
  std::vector<Box> boxes_;
  std::vector<Delivery> deliveries_;
  std::vector<std::string> statuses_;
  std::vector<std::string> logs_;
};

// Hands the main window's messages to the host link, as its procedure does,
// until `done` holds or `limit` passes. True when done.
inline bool PumpMainWindow(const std::function<bool()>& done, platform::Duration limit = platform::seconds(20)) {
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const platform::TimePoint deadline = platform::Now() + limit;
  while (!done()) {
    platform::Message m;
    if (queue.Peek(m, {}, true)) {
      HandleHostLinkMessage(m.message, m.wParam, m.lParam);
      continue;
    }
    if (!queue.Wait(deadline) && !done()) return false;
  }
  return true;
}

class HostLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", namespace_.c_str(), 1);
    setenv("KDP_WAIT_UMS_QUEUE_FULL_MS", "20", 1);
    ASSERT_TRUE(platform::ProcessChannel::Instance().Start());
    ResetHostLink();
    InstallServices();
    if (!startHostLink_) return;
    StartUmsThreads();
    ASSERT_EQ(CreateSharedObjects(), 1);
    InitRequestSlots();
    InitCmwSlots();
  }

  void InstallServices() {
    HostLinkState& s = HostLink();
    mainThread_ = platform::CurrentThreadId();
    platform::ThreadQueue::Current();
    s.mainWindow = kMainWindow;
    s.zelmWindow = kZelmWindow;
    s.services.showBox = [this](platform::Hwnd owner, std::string_view text, std::string_view caption,
                                uint32_t type) {
      recorder_.AddBox({std::string(text), std::string(caption), type, owner});
      return 1;
    };
    s.services.setDialogText = [this](platform::Hwnd, int control, std::string_view text) {
      recorder_.AddStatus(std::to_string(control) + ":" + std::string(text));
    };
    s.services.beep = [this] { ++recorder_.beeps; };
    s.services.log = [this](std::string_view line) { recorder_.AddLog(std::string(line)); };
    s.services.postMessage = [this](platform::Hwnd hwnd, uint32_t message, platform::WParam w, platform::LParam l) {
      if (hwnd == kMainWindow) return platform::PostThreadMessage(mainThread_, message, w, l);
      if (hwnd == kZelmWindow) return zelmThread_ != 0 && platform::PostThreadMessage(zelmThread_, message, w, l);
      return false;
    };
    s.services.sendMessage = [this](platform::Hwnd hwnd, uint32_t message, platform::WParam w,
                                    platform::LParam l) -> platform::LResult {
      Delivery d{hwnd, message, w, 0, {}};
      if (l != 0 && message != 0x0111) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(l);
        std::memcpy(&d.code, bytes, 4);
        d.bytes.assign(bytes, bytes + 64);
      }
      recorder_.AddDelivery(std::move(d));
      auto it = recorder_.behaviours.find(hwnd);
      if (it != recorder_.behaviours.end()) it->second(message, w, l);
      return 0;
    };
  }

  void TearDown() override { ResetHostLink(); }

  // A recorder window registered under a receiver name.
  platform::Hwnd Receiver(std::string_view name) {
    const platform::Hwnd hwnd = nextReceiver_++;
    RegisterReceiver(name, hwnd);
    return hwnd;
  }

  // Starts the fake Zelm child `role` and learns its thread.
  testsupport::ChildProcess StartZelm(const std::string& role,
                                      std::vector<std::pair<std::string, std::string>> env = {}) {
    env.emplace_back("KDP_NAMESPACE", namespace_);
    env.emplace_back("KDP_FAKE_ZELM_WORKSTATION_THREAD", std::to_string(mainThread_));
    env.emplace_back("KDP_WAIT_UMS_QUEUE_FULL_MS", "20");
    testsupport::ChildProcess child = testsupport::ChildProcess::Start(role, env);
    return child;
  }
  bool LearnZelmThread() {
    zelmThread_ = testpeers::WaitForFakeZelmThread(platform::seconds(10));
    return zelmThread_ != 0;
  }

  bool startHostLink_ = true;  // false: the test makes the shared objects itself
  std::string namespace_;
  platform::ThreadId mainThread_ = 0;
  platform::ThreadId zelmThread_ = 0;
  platform::Hwnd nextReceiver_ = 0x2000;
  Recorder recorder_;
};

}  // namespace hostlinktest
