// The broadcast relay: two threads that receive the exchange's NARV and
// NARVPlus (QEL) multicast broadcasts, turn each message into the
// workstation's form, send it on by UDP to the configured address, count it
// and copy it into the day's dump files. The gateway starts them only when
// "BroadCast Only" is switched on outside its mode 7 with no workstation
// connected; in this system's mode they never run (tests start them).
//
// NARV: a datagram's first big-endian word finds its "ums.dat" format, the
// converter's broadcast direction ('B') turns it around, and the frame sent
// is an 8-byte LinkFrameHeader (channel 0) and that message; a message
// without a format is skipped. NARVPlus: 2001, 2002, 2004, 2014, 2015 and
// 2022 are turned around by their layouts, 2020 and 2021 are delta-decoded
// into the picture record of code 2020 (2021's 8-byte instrument keys mapped
// through the contract masters); other types are skipped. The records are
// those of gaqd/messages/relay_records.h. Every read stays within the
// datagram: a datagram short of its fields is skipped and counted.
//
// Each thread waits for a datagram at most 100 ms at a time and looks at the
// stop flag between waits; Stop() sets it and joins both. Counters are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/named_hook.h"
#include "gaqd/app/gateway_settings.h"

class BroadcastDumps;
struct DefinitionSet;
struct ContractMasters;

struct RelayFeedSettings {
  uint16_t receivePort = 0;     // UDPHOST / UDPINPORT
  std::string group;            // MCASTGRP / UDPQELHOST
  std::string interfaceIp;      // INTERFACEIP; empty: any
  std::string destination;      // UDPADDR / UDPQELADDR
  uint16_t destinationPort = 0;  // UDPPORT / UDPOUTPORT
};

struct RelaySettings {
  RelayFeedSettings narv, narvPlus;
};

// The relay's keys of "gaq.ini" (values as ReadGaqIni gives them; "<none>"
// and numbers out of range read as unset).
RelaySettings RelaySettingsFromGaqIni(const GaqIniValues& values);

// The session name the NARV relay reports for a session number ("" when it
// has none); `pcas` for the PCAS group (codes 2002 and 2003).
std::string RelaySessionName(int sessionNumber, bool pcas);

// The host clock offset from the time broadcasts: ten samples of host minus
// local time of day (ms), the six smallest averaged, a change under 5 ms
// ignored; the counter runs on to 80 and starts again.
class RelayTimeOffset {
 public:
  // One time broadcast; the new offset when this one completed the ten samples.
  std::optional<int32_t> Add(int32_t hostMs, int32_t localMs);
  int32_t Offset() const { return offset_; }

 private:
  int counter_ = 0;
  int32_t samples_[10] = {};
  int32_t offset_ = 0;
};

class BroadcastRelay {
 public:
  struct Inputs {
    const DefinitionSet* definitions = nullptr;  // required
    const ContractMasters* contracts = nullptr;  // may be null: 2021 keys map to their low word
    BroadcastDumps* dumps = nullptr;             // may be null
    std::atomic<int32_t>* narvCount = nullptr;      // the dashboard's counters (the relay's own when null)
    std::atomic<int32_t>* narvPlusCount = nullptr;
    NamedHook<void(const std::string&)> log{"Inputs::log"};  // the text log (called from the threads)
  };
  explicit BroadcastRelay(Inputs inputs);
  ~BroadcastRelay() { Stop(); }
  BroadcastRelay(const BroadcastRelay&) = delete;
  BroadcastRelay& operator=(const BroadcastRelay&) = delete;

  // Starts the NARV thread and then the NARVPlus thread. A feed whose
  // settings are unusable ends its thread at once with its log line and its
  // count -1.
  void Start(const RelaySettings& settings);
  // Sets the stop flag and joins both threads.
  void Stop();
  bool Running() const { return narvThread_.joinable() || narvPlusThread_.joinable(); }

  // One datagram of each feed, as the threads handle it: the frame or record
  // to send, or nothing when it is skipped.
  std::optional<std::vector<uint8_t>> ConvertNarv(std::span<const uint8_t> datagram);
  std::optional<std::vector<uint8_t>> ConvertNarvPlus(std::span<const uint8_t> datagram);

  int32_t NarvCount() const { return narvCount_->load(); }
  int32_t NarvPlusCount() const { return narvPlusCount_->load(); }
  int32_t Skipped() const { return skipped_.load(); }
  // The "Session Info" texts announced since the last call (for the window thread).
  std::vector<std::string> TakeSessionEvents();
  // The boxes the threads raised since the last call (a failed group join:
  // "Multicast Joining Error", "QEL Multicast Joining Error"), each its own
  // caption; the dashboard's tick shows them.
  std::vector<std::string> TakeBoxes();
  int32_t HostTimeOffset() const { return hostOffset_.load(); }
  // "%02d:%02d" of the last time broadcast's host hour and minute ("" before one).
  std::string HostTimeText();
  // Whether each thread has its socket bound and joined (tests wait for it).
  bool NarvListening() const { return narvListening_.load(); }
  bool NarvPlusListening() const { return narvPlusListening_.load(); }

 private:
  void Loop(bool narvPlus, RelayFeedSettings settings);
  void Log(const std::string& line);
  void SessionChange(int16_t session, bool pcas);
  void TimeBroadcast(int32_t hostMs);

  Inputs inputs_;
  std::atomic<int32_t> ownNarv_{0}, ownNarvPlus_{0};
  std::atomic<int32_t>* narvCount_;
  std::atomic<int32_t>* narvPlusCount_;
  std::atomic<int32_t> skipped_{0};
  std::atomic<int32_t> hostOffset_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> narvListening_{false}, narvPlusListening_{false};
  std::mutex mutex_;  // the session events, the boxes, the last session and the time samples
  std::vector<std::string> sessionEvents_;
  std::vector<std::string> boxes_;
  int16_t lastSession_ = -1;
  RelayTimeOffset timeOffset_;
  std::string hostTimeText_;
  std::thread narvThread_, narvPlusThread_;
};
