/*
 * Answers settlement log-in and password-change requests over loopback TCP from a small in-memory
 * member list, and can misbehave on request so that a client's failure handling can be tried.
 * Start binds the port and launches a thread running Loop, which turns socket notices into calls
 * on State. Read gathers bytes per connection, cuts them into fixed-size requests, has
 * AnswerSettlementRequest judge each one, then sends the reply as the chosen fault dictates. A
 * held-back second piece goes out through SendDue, which NextDue wakes the loop for. Once the
 * thread runs, the connections and member passwords in State are its own; Stop ends the thread
 * before letting State go.
 */
#include "testing/exchange/settlement/settlement_server.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/kernel/clock.h"
#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "testing/exchange/socket_host.h"

namespace testexchange {

namespace {

constexpr uint32_t kSocketNotice = 0x0400 + 79;
// The second piece of a split reply follows this much later.
constexpr auto kSplitPause = std::chrono::milliseconds(30);

void Wipe(std::string& secret) {
  // The writes go through a volatile pointer because plain stores to a string about to be cleared
  // could be optimised away. They must come before clear(), which sets the length to zero but does
  // not overwrite the characters.
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

// The reply starts zeroed, so a caller that passes no FTP password sends that field as zeros. A
// given one is copied without a terminator and cut at the field's size.
protocol::SettlementReply Reply(int32_t status, std::string_view text, std::string_view ftpPassword = {}) {
  protocol::SettlementReply reply{};
  protocol::SetSettlementStatus(reply, status);
  protocol::SetFixedText(reply.text, text);
  if (!ftpPassword.empty()) std::memcpy(reply.ftpPassword, ftpPassword.data(), std::min(ftpPassword.size(), sizeof reply.ftpPassword));
  return reply;
}

bool AllBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

// Splits at each colon and then checks the parts together, so a bad one yields no half-filled
// member. "mbr7:p:12345678" gives three parts and keeps the accepted status. Since the colon
// always separates, no field can contain one.
std::optional<SettlementMember> ParseSettlementMember(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    // The last part has no colon after it and takes the rest of the text; empty parts are kept, so
    // "a::b" counts as three.
    parts.emplace_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
  SettlementMember member{parts[0], parts[1], parts[2], protocol::kSettlementAccepted};
  if (parts.size() == 4) {
    // Status 1 is left out because it is the answer to a failed check, not something a right
    // password can get.
    if (parts[3].size() != 1 || !std::strchr("0234", parts[3][0])) return std::nullopt;
    member.loginStatus = parts[3][0] - '0';
  }
  if (member.login.empty() || member.login.size() > protocol::kSettlementFieldChars || member.password.empty() ||
      member.password.size() > protocol::kSettlementFieldChars ||
      member.ftpPassword.size() != protocol::kSettlementFtpPasswordChars) {
    return std::nullopt;
  }
  return member;
}

protocol::SettlementReply AnswerSettlementRequest(std::vector<SettlementMember>& members,
                                                  std::span<const uint8_t> bytes, std::string& journalLine) {
  using namespace protocol;
  // Layout and key are checked before anything is unscrambled; this early return leaves the
  // members untouched and the journal line without a status.
  std::optional<SettlementRequestFields> request = ReadSettlementRequest(bytes);
  if (!request || !IsSettlementScrambleKey(request->key)) {
    journalLine = "malformed request";
    return Reply(kSettlementCheckFailed, "Invalid Request");
  }
  // A text that cannot be unscrambled becomes empty. ParseSettlementMember admits no empty
  // password, so such a request cannot match a member it produced.
  std::string password = UnscrambleSettlementText(request->password, request->key).value_or("");
  std::string newPassword = UnscrambleSettlementText(request->newPassword, request->key).value_or("");
  Wipe(request->password);
  Wipe(request->newPassword);
  auto member = std::find_if(members.begin(), members.end(),
                             [&](const SettlementMember& m) { return m.login == request->memberLogin; });
  // An unknown login and a wrong password end in the same flag, so the client gets the same answer
  // for both.
  const bool known = member != members.end() && member->password == password;
  SettlementReply reply;
  if (request->kind == kSettlementLogin) {
    if (!known) {
      reply = Reply(kSettlementCheckFailed, "Invalid Password");
    } else {
      switch (member->loginStatus) {
        case kSettlementExpiresSoon: reply = Reply(kSettlementExpiresSoon, "Password Expires Soon", member->ftpPassword); break;
        case kSettlementExpired: reply = Reply(kSettlementExpired, "Password Expired"); break;
        case kSettlementExpiredByAdministrator:
          reply = Reply(kSettlementExpiredByAdministrator, "Password Expired By Admin");
          break;
        default: reply = Reply(kSettlementAccepted, "Password Verified", member->ftpPassword); break;
      }
    }
    journalLine = "login " + request->memberLogin;
  } else if (request->kind == kSettlementChangePassword) {
    // The order of the tests decides which answer wins: the old password first, then the length,
    // then sameness. The member's loginStatus is not looked at, which is how an expired member
    // gets back in.
    if (!known) {
      reply = Reply(1, "Invalid Old Password");
    } else if (newPassword.size() < 8 || newPassword.size() > 11 || AllBlanks(newPassword)) {
      reply = Reply(2, "New Password Length Invalid");
    } else if (newPassword == password) {
      reply = Reply(3, "New Password Same As Old");
    } else {
      // The iterator points into the caller's list, so the change holds for the next request on
      // any connection. The old characters are overwritten before the new ones are assigned.
      Wipe(member->password);
      member->password = newPassword;
      member->loginStatus = kSettlementAccepted;
      reply = Reply(kSettlementAccepted, "Password Changed Successfully", member->ftpPassword);
    }
    journalLine = "change " + request->memberLogin;
  } else {
    reply = Reply(kSettlementCheckFailed, "Invalid Request");
    journalLine = "unknown kind " + std::to_string(request->kind);
  }
  // The plain copies are wiped after their last use, the comparison and assignment above. The
  // journal line carries the login name and the status, not the passwords.
  Wipe(password);
  Wipe(newPassword);
  journalLine += " status " + std::to_string(SettlementStatus(reply));
  return reply;
}

namespace {

// One connection's state on the host thread.
struct Connection {
  std::string in;
  std::string later;  // the second piece of a split reply
  platform::TimePoint laterAt{};
  bool closeAfterSend = false;
};

}  // namespace

struct SettlementServer::State : HostConnections<Connection> {
  SettlementServerOptions options;

  // A notice can still be queued for a socket already closed here, hence the lookup. One call
  // takes at most 8 x 1024 bytes.
  void Read(platform::Socket s) {
    auto it = connections.find(s);
    if (it == connections.end()) return;
    Connection& c = it->second;
    ReceiveRounds(s, 8, 1024, [&c](std::span<const char> piece) { c.in.append(piece.data(), piece.size()); });
    // TCP keeps no message borders, so several requests may arrive together or one in parts. With
    // 100 bytes waiting, two 44-byte requests are answered and 12 bytes stay for the next read.
    while (c.in.size() >= sizeof(protocol::SettlementRequest)) {
      std::string line;
      const protocol::SettlementReply reply = AnswerSettlementRequest(
          options.members,
          std::span(reinterpret_cast<const uint8_t*>(c.in.data()), sizeof(protocol::SettlementRequest)), line);
      // Zeroed before the erase, since erasing shortens the string but can leave the old bytes in
      // its buffer. It has to follow the answer, which reads from this same buffer.
      std::fill_n(c.in.begin(), sizeof(protocol::SettlementRequest), '\0');
      c.in.erase(0, sizeof(protocol::SettlementRequest));
      const std::string bytes(reinterpret_cast<const char*>(&reply), sizeof reply);
      // Held to the reply's size so that substr(cut) cannot throw. By default an 84-byte reply is
      // cut into 40 and 44 bytes.
      const size_t cut = std::min(options.faultBytes, bytes.size());
      // Inside this switch, continue moves on to the next buffered request, while break merely
      // leaves the switch.
      switch (options.fault) {
        case SettlementFault::kNoReply:
          platform::Diagnostic("kdp-settlement-server: %s (not answered)", line.c_str());
          continue;
        case SettlementFault::kSplit:
          platform::Diagnostic("kdp-settlement-server: %s (in two pieces)", line.c_str());
          SendAll(s, bytes.substr(0, cut));
          c.later += bytes.substr(cut);
          c.laterAt = platform::Now() + kSplitPause;
          continue;
        case SettlementFault::kShort:
          platform::Diagnostic("kdp-settlement-server: %s (cut to %zu bytes)", line.c_str(), cut);
          SendAll(s, bytes.substr(0, cut));
          Close(s);
          // Close has erased the map entry that c refers to, so the loop must not test c.in again.
          return;
        default:
          platform::Diagnostic("kdp-settlement-server: %s", line.c_str());
          SendAll(s, bytes);
          break;
      }
    }
  }

  // The replies are small: a loopback socket takes one whole.
  static void SendAll(platform::Socket s, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const int n = platform::Send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }

  void SendDue() {
    const platform::TimePoint now = platform::Now();
    for (auto& [s, c] : connections) {
      if (!c.later.empty() && now >= c.laterAt) {
        SendAll(s, c.later);
        c.later.clear();
      }
    }
  }

  // Gives the earliest time at which a held piece is due, or nothing when none is held; the loop
  // then sleeps until a message comes.
  std::optional<platform::TimePoint> NextDue() const {
    std::optional<platform::TimePoint> due;
    for (const auto& [s, c] : connections) {
      if (!c.later.empty() && (!due || c.laterAt < *due)) due = c.laterAt;
    }
    return due;
  }
};

SettlementServer::SettlementServer(SettlementServerOptions options) : options_(std::move(options)) {
  const bool sampleGiven = std::any_of(options_.members.begin(), options_.members.end(),
                                       [](const SettlementMember& m) { return m.login == kSampleSettlementMember; });
  if (!sampleGiven) {
    options_.members.push_back(
        {kSampleSettlementMember, kSampleSettlementPassword, kSampleSettlementFtpPassword, protocol::kSettlementAccepted});
  }
}

SettlementServer::~SettlementServer() { Stop(); }

bool SettlementServer::Start(std::string& error) {
  // A set state_ marks the server as started, even if its thread has ended, until Stop clears it.
  if (state_) {
    error = "the settlement password server is already started";
    return false;
  }
  auto state = std::make_shared<State>();
  // The thread works on a copy of the options. Passwords changed by clients live in that copy, so
  // Stop followed by Start brings back the original ones.
  state->options = options_;
  uint16_t bound = 0;
  const bool refuse = options_.fault == SettlementFault::kRefuse;
  const platform::Socket s = ListenLoopback(options_.port, !refuse, "the settlement password server", bound, error);
  if (s == platform::INVALID_SOCKET) return false;
  port_ = bound;
  state->listener = s;
  // Set before the thread starts because Loop dereferences it at once; the failure path below
  // undoes it so that Start can be tried again.
  state_ = state;
  thread_ = platform::Thread::Start("settlement-server", [this] { Loop(); });
  if (!thread_.IsStarted()) {
    error = "no thread for the settlement password server";
    state->CloseAll();
    state_.reset();
    return false;
  }
  return true;
}

void SettlementServer::Loop() {
  State& state = *state_;
  if (state.options.fault != SettlementFault::kRefuse) {
    platform::AsyncSelect(state.listener, 0, kSocketNotice, platform::FD_ACCEPT);
  }
  SocketHostCalls calls;
  calls.accept = [&state](platform::Socket s) {
    if (s != state.listener) return;
    AcceptWaiting(state.listener, kSocketNotice, true, nullptr,
                  [&state](platform::Socket c) { state.connections[c] = Connection{}; });
  };
  calls.read = [&state](platform::Socket s) { state.Read(s); };
  // Replies are sent straight from Read, so there is nothing to do here, but the host loop calls
  // this for each write notice and an empty function would throw.
  calls.write = [](platform::Socket) {};
  // Requests may still wait unread when the peer closes, so they are answered first. Read may
  // itself close the socket under kShort, hence the check before closing.
  calls.close = [&state](platform::Socket s) {
    state.Read(s);
    if (state.connections.count(s)) state.Close(s);
  };
  calls.due = [&state] { return state.NextDue(); };
  // Held pieces are looked for both on waking and after the messages, as one may fall due while
  // messages are handled.
  calls.drained = [&state] { state.SendDue(); };
  calls.woke = [&state] { state.SendDue(); };
  RunSocketHost(kSocketNotice, calls);
  state.CloseAll();
}

void SettlementServer::Stop() {
  if (!state_) return;
  // The thread goes first because Loop works through a plain reference to the object that state_
  // owns.
  StopHostThread(thread_);
  state_.reset();
}

std::string SettlementServer::PortLine() const { return "SETTLEMENT " + std::to_string(port_) + "\n"; }

}  // namespace testexchange
