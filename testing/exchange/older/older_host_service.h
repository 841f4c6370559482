// One area's requests on the test exchange's older host (trade downloads,
// rectification, trader limits, member limits ...). A service names the
// codes it answers and its own run-time commands; the host asks its services
// before refusing a code with 100. Services run on the host's thread under
// the host's lock, so they keep their state without locks of their own.
//
// The request reaches a service in the workstation's layout (the host turned
// its numbers little-endian by the code's layout in the gateway's description,
// gaqd/messages/zub_definitions.h: a new code needs its layout there), and a
// reply is given in the workstation's layout too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gaqd/messages/zub_packets.h"

namespace testexchange {

// The bytes of a packed message record as the host sends it.
template <class T>
std::vector<uint8_t> Bytes(const T& value) {
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

struct OlderHostRequest {
  int32_t code = 0;
  int32_t key = 0;         // the request's key, echoed by its answers
  int32_t memberId = 0;    // the registration's member
  int32_t traderId = 0;    // the trader of the session's log-on (0 before it)
  bool loggedOn = false;
  std::span<const uint8_t> message;  // from the code on, workstation layout
};

// What a service may send on the request's link.
struct OlderHostAnswer {
  // A message in the workstation's layout: its code's host layout is applied.
  std::function<void(int32_t key, std::vector<uint8_t> message, int32_t code)> reply;
  // The host's refusal (key -1, the refused key and a text).
  std::function<void(int32_t code, const std::string& text)> refuse;
};

enum class OlderCommandResult { NotMine, Done, Bad };

// An unsolicited message (workstation layout, key 0) for some of the host's
// sessions: those of the member's traders named.
struct OlderHostNotice {
  int32_t code = 0;
  std::vector<uint8_t> message;
  int32_t memberId = 0;
  std::vector<int32_t> traderIds;
};

class OlderHostService {
 public:
  virtual ~OlderHostService() = default;
  virtual bool Answers(int32_t code) const = 0;
  virtual void Answer(const OlderHostRequest& request, const OlderHostAnswer& answer) = 0;
  // The log-on's status (0, 218 expired, 16 refused) when the service keeps
  // the traders; nullopt leaves the host's own check.
  virtual std::optional<int16_t> LogonStatus(int32_t memberId, int32_t traderId, const std::string& password) {
    (void)memberId, (void)traderId, (void)password;
    return std::nullopt;
  }
  // The log-on's user category (15: a collateral operator) when the service
  // keeps the traders; nullopt leaves it 0.
  virtual std::optional<int16_t> UserCategory(int32_t memberId, int32_t traderId) {
    (void)memberId, (void)traderId;
    return std::nullopt;
  }
  // The log-on's rights word (+12) when the service keeps the traders;
  // nullopt leaves it 0.
  virtual std::optional<uint32_t> Rights(int32_t memberId, int32_t traderId) {
    (void)memberId, (void)traderId;
    return std::nullopt;
  }
  // Called after a trader's log-on was accepted: what the host sends unasked
  // right behind the log-on reply (a start-of-day download).
  virtual void AfterLogon(const OlderHostAnswer& answer) { (void)answer; }
  // The notices the service's answers gave rise to, handed to the host
  // (which sends them after the request's own answer); taken once.
  virtual std::vector<OlderHostNotice> TakeNotices() { return {}; }
  // Lines about the requests just answered (what they carried) for the
  // host's journal; taken once after each answer.
  virtual std::vector<std::string> TakeJournalLines() { return {}; }
  // One run-time command line ("zub VERB ..." with the "zub " removed, or a
  // bare line the exchange did not know). NotMine leaves `error` alone; Bad
  // sets it to the usage.
  virtual OlderCommandResult Command(const std::string& line, std::string& error) {
    (void)line, (void)error;
    return OlderCommandResult::NotMine;
  }
  // The unsolicited messages (code, workstation layout) a command asked for:
  // the host takes them right after the command and sends them on every
  // logged-on link. Commands run under the host's lock, so a service hands
  // its pushes back here and never calls OlderHost::Push from a command.
  virtual std::vector<std::pair<int32_t, std::vector<uint8_t>>> TakePushes() { return {}; }
};

// How the services send a download: `entries` in unsolicited pages of
// `perPage` (`pageLength` bytes: the code, the page's count at +4, `word8` at
// +8, the entries from `entriesAt`). The pages sent.
template <class Entry>
size_t SendEntryPages(const OlderHostAnswer& answer, int32_t code, const std::vector<Entry>& entries, size_t perPage,
                      size_t entriesAt, size_t pageLength, int32_t word8 = 0) {
  size_t pages = 0;
  for (size_t at = 0; at < entries.size(); at += perPage, ++pages) {
    std::vector<uint8_t> page(pageLength, 0);
    const int32_t count = int32_t(std::min(entries.size() - at, perPage));
    std::memcpy(page.data(), &code, 4);
    std::memcpy(page.data() + 4, &count, 4);
    std::memcpy(page.data() + 8, &word8, 4);
    std::memcpy(page.data() + entriesAt, entries.data() + at, size_t(count) * sizeof(Entry));
    answer.reply(kZubKeyUnsolicited, std::move(page), code);
  }
  return pages;
}

// The services every older host starts with (older_host_services.cpp lists
// them, one line each). Services that need more of the exchange than the
// older host are made by kdp-exchange and given with OlderHost::AddService.
std::vector<std::unique_ptr<OlderHostService>> MakeOlderHostServices();

}  // namespace testexchange
