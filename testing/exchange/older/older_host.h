// The test exchange's older host (ZUB): the other side of the gateway's older
// host link, on 127.0.0.1. Big-endian packets numbered from 1 each way, the
// scrambler with its session byte made of the two halves, keys echoed. It
// answers the registration (0, 7; its packet 1), the trader's log-on 1131
// (status 0, 218, 712 with addresses, a refusal; the window limit), log-off
// 1132, password changes 1133/1134, the reset 1135, the odd-lot downloads
// 1092, 1095, 1170 (an answer with the request's key, then the end notice
// 1520 with key 0), the latency test 99999 (echoed); keep-alives 13 are
// counted; anything else is refused (code 100, key -1). Messages are laid
// out from the gateway's description of the older host (zub_definitions.h):
// the workstation's layout in big-endian behind the code.
//
// Every packet, both ways, is one line of the journal (never a password or a
// half). The script: "zub refuse 800" (the next request is refused with that
// code), "zub gap" (the next packet number skips one), "zub hold" and
// "zub release" (replies kept back, then sent), "zub badlength" (the next
// reply's length word is impossible), "zub drop" (the links close),
// "zub logon STATUS" (the log-on's status: 0, 218, 712, or a refusal),
// "zub window N" (the order rate the log-on reply gives).
//
// The odd-lot market: a refresh 20010 is answered (status 0, or the status of
// "zub oddlot refuse STATUS") and, when accepted, followed by the scrip's
// book pages (unsolicited 20010, one per side) and the end 20500 with their
// count ("zub oddlot mismatch N" adds N to it). Every scrip starts with the
// same sample book. The grabs 20015 / 20016 are answered with status 0 (the
// grabbed odd lots leave the book) or that of "zub grab refuse STATUS";
// "zub oddlot silent" leaves the next refresh or grab without any answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

// The demo's fixed port for the older host (kdp-exchange --demo).
inline constexpr uint16_t kDemoOlderHostPort = 5121;
inline constexpr const char* kOlderHostPassword = "Kdp@2026";

struct OlderHostCounters {
  int packetsIn = 0, packetsOut = 0, keepAlives = 0;
  int registrations = 0, logons = 0, logoffs = 0, passwordChanges = 0, resets = 0, downloads = 0, latency = 0;
  int refused = 0, gapsSeen = 0, badScramble = 0, connections = 0;
  int oddLotRefreshes = 0, grabs = 0;
};

struct OlderHostScript {
  int32_t refuseNext = 0;   // the next request is refused with this code (0: none)
  bool gapNext = false;     // the next packet number skips one
  bool hold = false;        // replies wait for release
  bool badLengthNext = false;
  int16_t logonStatus = 0;  // 0, 218, 712 or a refusal status
  int16_t window = 0;       // the log-on reply's order rate (0: none given)
  int16_t oddLotRefreshStatus = 0;  // the refresh answer's status (0: the book follows)
  int32_t oddLotEndSkew = 0;        // added to the end record's count (0: it matches)
  int16_t grabStatus = 0;           // the grab answers' status
  bool oddLotSilentNext = false;    // the next refresh or grab gets no answer at all
  bool clearingMember = false;      // the log-on reply marks a clearing member's log-on (CM limits offered)
};

// One resting odd lot of the host's book.
struct OlderHostOddLot {
  int64_t orderId;
  int32_t quantity;
  int32_t rate;  // paise
};
struct OlderHostOddLotBook {
  std::vector<OlderHostOddLot> buy, sell;
};
// The book every scrip starts with.
OlderHostOddLotBook SampleOddLotBook();

// One connection's host, without sockets: packets in (whole, as framed),
// packets out.
class OlderHostSession {
 public:
  // `services` (may be empty) answer the codes the session itself does not.
  explicit OlderHostSession(std::function<void(const std::string&)> journal = {},
                            std::span<const std::unique_ptr<OlderHostService>> services = {})
      : journal_(std::move(journal)), services_(services) {}

  // Cuts the next whole packet from `stream` (removed from it); false while
  // incomplete. An impossible length sets `broken`.
  static bool CutPacket(std::vector<uint8_t>& stream, std::vector<uint8_t>& packet, bool& broken);

  // The host's packets in answer to one of the gateway's.
  std::vector<std::vector<uint8_t>> OnPacket(std::vector<uint8_t> packet, OlderHostScript& script,
                                             OlderHostCounters& counters);
  // What was held back, in order.
  std::vector<std::vector<uint8_t>> Release();
  // The host's own unsolicited message (workstation layout, key 0).
  std::vector<uint8_t> Unsolicited(int32_t code, std::vector<uint8_t> message, OlderHostScript& script,
                                   OlderHostCounters& counters);

  uint8_t SessionByte() const { return session_; }
  bool LoggedOn() const { return loggedOn_; }
  // Whether a notice for the member's `traderIds` is this session's.
  bool Addressed(const OlderHostNotice& notice) const;
  // Tests draw their own half.
  std::function<uint8_t()> drawHalf;

 private:
  std::vector<uint8_t> Packet(int32_t key, std::span<const uint8_t> message, OlderHostScript& script,
                              OlderHostCounters& counters);
  std::vector<uint8_t> Refusal(int32_t code, int32_t refusedKey, const std::string& text, OlderHostScript& script,
                               OlderHostCounters& counters);
  void Journal(const std::string& line) const;

  std::function<void(const std::string&)> journal_;
  std::span<const std::unique_ptr<OlderHostService>> services_;
  uint32_t received_ = 0, sent_ = 0;
  uint8_t gatewayHalf_ = 0, hostHalf_ = 0, session_ = 0;
  bool loggedOn_ = false;
  int32_t memberId_ = 0;
  int32_t traderId_ = 0;
  std::vector<std::vector<uint8_t>> held_;
  std::map<int32_t, OlderHostOddLotBook> oddLots_;  // by scrip code
};

// The host's layout of a workstation message (numbers turned big-endian in
// place, by the code's layout) and back.
void ToHostLayout(int32_t code, bool reply, std::span<uint8_t> message);
void FromHostLayout(int32_t code, bool reply, std::span<uint8_t> message);

struct OlderHostOptions {
  uint16_t port = 0;             // 0: any free one
  std::string journalPath;       // empty: no journal file
  bool clearingMember = false;   // OlderHostScript::clearingMember from the start
};

// The TCP server on its own thread.
class OlderHost {
 public:
  explicit OlderHost(OlderHostOptions options = {});
  ~OlderHost();
  OlderHost(const OlderHost&) = delete;
  OlderHost& operator=(const OlderHost&) = delete;

  bool Start(std::string& error);
  void Stop();
  uint16_t Port() const { return port_; }
  // "ZUB <port>".
  std::string PortLine() const;
  // One "zub ..." script command (the host's own or a service's); false
  // with the reason when it is not one.
  bool Command(const std::string& line, std::string& error);
  // A bare run-time line offered to the services (the exchange's own
  // commands did not know it).
  OlderCommandResult ServiceCommand(const std::string& line, std::string& error);
  // Before Start: a service made with more of the exchange than this host.
  void AddService(std::unique_ptr<OlderHostService> service);
  // The host's own unsolicited message (workstation layout) to every logged-on
  // link, at once or `after` a while (the host's loop looks every 200 ms); any thread.
  void Push(int32_t code, std::vector<uint8_t> message, platform::Duration after = {});
  OlderHostCounters Counters();
  std::vector<std::string> JournalLines();

 private:
  void Loop();
  void Write(const std::string& line);
  // A service's command done: its pushes queued and the loop woken (lock held).
  void TakePushes(OlderHostService& service);

  OlderHostOptions options_;
  uint16_t port_ = 0;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  OlderHostScript script_;
  OlderHostCounters counters_;
  bool dropNow_ = false, releaseNow_ = false;
  // Unsolicited messages a command asked for, sent on every logged-on link
  // (code, workstation layout).
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushes_;
  struct DelayedPush {
    platform::TimePoint due;
    int32_t code;
    std::vector<uint8_t> message;
  };
  std::vector<DelayedPush> delayed_;
  std::vector<std::string> journal_;
  std::vector<std::unique_ptr<OlderHostService>> services_;
  std::thread thread_;
};

}  // namespace testexchange
