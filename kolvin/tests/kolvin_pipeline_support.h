// The receiver's queues, decoder threads and rings running in this process
// against the fake workstation's real shared memory and semaphores, in a
// namespace of the test's own. Datagrams go in as the main thread routes
// them; the notices the decoders post come back to the test's thread, which
// runs the workstation's intake on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "kolvin/kolvin_link.h"
#include "kolvin/kolvin_state.h"
#include "kolvin/tests/broadcast_workstation.h"
#include "kolvin/tests/kolvin_test_support.h"
#include "testing/support/child_process.h"

namespace kolvintest {

class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kdp_kolvin_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ShownBox {
  std::string text;
  std::string caption;
};

class Pipeline {
 public:
  explicit Pipeline(const SmallMarket& market = SmallMarket()) {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    ok_ = workstation_.Create(market.detMap, market.qel, market.qelDerv);
    EXPECT_TRUE(ok_) << workstation_.Error();
    state_.folder = folder_.Path();
    state_.box = [this](std::string_view text, std::string_view caption, uint32_t) {
      std::lock_guard lock(mutex_);
      boxes_.push_back({std::string(text), std::string(caption)});
    };
    state_.notice = [this](platform::WParam ring, platform::LParam param) {
      std::lock_guard lock(mutex_);
      notices_.push_back({ring, param});
    };
    const ipc::KolvinVerChkBlock block = workstation_.VersionBlock();
    state_.counts = {block.scripCount, block.qelScripMapCount, block.qelDervScripMapCount};
  }
  ~Pipeline() { kolvin::StopBroadcast(state_); }

  bool Start() {
    state_.logs.Open(state_.folder, state_.box.function());
    return ok_ && kolvin::StartDecoding(state_) == kolvin::StartResult::kStarted;
  }

  // A datagram as received from feed 1..4.
  void Send(std::vector<uint8_t> datagram, int feed = 1) {
    kolvin::RouteDatagram(state_, datagram, feed);
  }

  // Runs the intake on every notice until `done` holds or `limit` passes.
  bool Pump(const std::function<bool(const std::vector<ReceivedRecord>&)>& done,
            platform::Duration limit = platform::seconds(10)) {
    const auto until = platform::Now() + limit;
    for (;;) {
      std::deque<Notice> batch;
      {
        std::lock_guard lock(mutex_);
        batch.swap(notices_);
      }
      for (const Notice& n : batch) {
        seen_.push_back(n);
        workstation_.Process(n.ring, n.param);
      }
      if (done(workstation_.Records())) return true;
      if (platform::Now() >= until) return false;
      platform::SleepFor(platform::milliseconds(1));
    }
  }
  bool PumpRecords(size_t count, platform::Duration limit = platform::seconds(10)) {
    return Pump([count](const std::vector<ReceivedRecord>& r) { return r.size() >= count; }, limit);
  }
  // Waits until the decoders have taken everything routed so far.
  bool Settle(platform::Duration limit = platform::seconds(10)) {
    const auto until = platform::Now() + limit;
    while (platform::Now() < until) {
      const uint64_t done = state_.counters.decoded + state_.counters.ringLost + state_.counters.malformed;
      const uint64_t routed = state_.counters.received - state_.counters.ignored - state_.counters.queueDropped -
                             state_.counters.queueReplaced;
      if (done + passedOver_ >= routed) return true;
      platform::SleepFor(platform::milliseconds(1));
    }
    return false;
  }
  void ExpectPassedOver(uint64_t n) { passedOver_ += n; }

  std::vector<ShownBox> Boxes() {
    std::lock_guard lock(mutex_);
    return boxes_;
  }
  std::vector<Notice> SeenNotices() const { return seen_; }
  std::string Log(kolvin::KolvinLog log) const { return ReadFile(state_.logs.PathOf(log)); }
  // The log once it holds every one of `lines` (a decoder thread writes its
  // line after it counts), or as it is when `limit` has passed.
  std::string WaitForLog(kolvin::KolvinLog log, const std::vector<std::string>& lines,
                         platform::Duration limit = platform::seconds(10)) const {
    const auto until = platform::Now() + limit;
    for (;;) {
      std::string text = Log(log);
      bool all = true;
      for (const std::string& line : lines) all = all && text.find(line) != std::string::npos;
      if (all || platform::Now() >= until) return text;
      platform::SleepFor(platform::milliseconds(1));
    }
  }

  kolvin::KolvinState& State() { return state_; }
  BroadcastWorkstation& Workstation() { return workstation_; }

 private:
  TempFolder folder_;
  BroadcastWorkstation workstation_;
  kolvin::KolvinState state_;
  bool ok_ = false;
  std::mutex mutex_;
  std::deque<Notice> notices_;
  std::vector<Notice> seen_;
  std::vector<ShownBox> boxes_;
  uint64_t passedOver_ = 0;
};

// The bytes of a slot holding `record`: the record, then zeros to 2,048.
template <class Record>
std::vector<uint8_t> SlotBytes(const Record& record) {
  std::vector<uint8_t> bytes = BytesOf(record);
  bytes.resize(ipc::kBroadcastRecordSize, 0);
  return bytes;
}

}  // namespace kolvintest
