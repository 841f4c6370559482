// kdp-backoffice-sink's server: the broker's back-office program as the
// workstation's on-line trade feed meets it. A loopback TCP listener that
// reads 896-byte feed packets, checks each (length word 892, at most six
// records, the slots after the valid ones zero) and journals each packet and
// record as a line; it sends nothing back. Scripted for the feed's failure
// roads: close the connection after N packets, stop reading after N packets
// (the connection stays open, so the feed's socket fills), or refuse every
// connection (the port stays bound, nothing listens). It runs on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/kernel/thread.h"
#include "protocol/trade_feed.h"

namespace backoffice {

// What is wrong with a packet, or "" when nothing is.
std::string CheckTradeFeedPacket(std::span<const uint8_t, sizeof(protocol::TradeFeedPacket)> packet);
// "record trader=101 scrip=500010 id=RELIANCELIM trade=7001 side=B qty=10 rate=75025
// time=10:11:12 date=15:12:2026 client=CL0001 pending=0 deal=0".
std::string TradeFeedJournalLine(const protocol::TradeFeedRecord& record);

struct SinkOptions {
  uint16_t port = 0;  // 0: any free one
  std::filesystem::path journal;  // lines appended and flushed one by one
  int closeAfter = 0;             // packets; 0: never
  int stopReadingAfter = 0;       // packets; 0: never
  bool refuse = false;
};

class BackOfficeSink {
 public:
  explicit BackOfficeSink(SinkOptions options);
  ~BackOfficeSink();
  BackOfficeSink(const BackOfficeSink&) = delete;
  BackOfficeSink& operator=(const BackOfficeSink&) = delete;

  bool Start(std::string& error);
  void Stop();
  uint16_t Port() const { return port_; }
  std::string PortLine() const { return "BACKOFFICE " + std::to_string(port_) + "\n"; }
  // Read on the sink's thread; looked at from any.
  int Packets() const { return packets_->load(); }
  int Records() const { return records_->load(); }
  int Faults() const { return faults_->load(); }

 private:
  struct State;
  SinkOptions options_;
  uint16_t port_ = 0;
  std::shared_ptr<std::atomic<int>> packets_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> records_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> faults_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<State> state_;
  platform::Thread thread_;
};

}  // namespace backoffice
