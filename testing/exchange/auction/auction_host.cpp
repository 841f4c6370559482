/*
 * Puts an AuctionEngine behind a loopback socket on a thread of its own. Received bytes gather per
 * connection until a line is complete; the line is journaled and answered, and the answer is
 * queued and then flushed. Once the thread runs, the engine and the connections belong to it, and
 * other threads reach them only through RunOnState. Start must succeed before any of those calls
 * has an effect, and Stop ends the thread before it lets the state go. AuctionCommand turns typed
 * command lines into the same calls.
 */
#include "testing/exchange/auction/auction_host.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "testing/exchange/socket_host.h"

namespace testexchange {

namespace {

// AcceptWaiting, AsyncSelect and RunSocketHost are all given this number and must agree on it.
constexpr uint32_t kSocketNotice = 0x0400 + 78;
// A line longer than this is no line of the gateway's: the link is closed.
constexpr size_t kMaxLine = 4096;
// 16 MiB of unsent answers for one connection; Queue drops a text that would go past it.
constexpr size_t kMaxOutbox = 16u << 20;

// One connection's state on the host thread.
struct Connection {
  // Bytes received after the last complete line.
  std::string in;
  // Bytes queued but not yet taken by the socket.
  std::string out;
  // Set by an accepted log-on; Broadcast and DropLinks pass over links without it.
  bool loggedOn = false;
};

}  // namespace

// Held by shared pointer, so that work handed to the host thread keeps it alive.
struct AuctionHost::State : HostConnections<Connection> {
  explicit State(const AuctionHostOptions& o) : engine(o.engine), cutBytes(o.cutBytes), journalPath(o.journalPath) {}

  AuctionEngine engine;
  // The largest piece sent in one turn; 0 sends without cutting.
  size_t cutBytes = 0;
  std::string journal;
  std::string journalPath;

  void Accept() {
    AcceptWaiting(listener, kSocketNotice, true, nullptr, [this](platform::Socket s) { connections[s] = Connection{}; });
  }

  void Read(platform::Socket s) {
    auto it = connections.find(s);
    if (it == connections.end()) return;
    Connection& c = it->second;
    ReceiveRounds(s, 8, 4096, [&c](std::span<const char> piece) { c.in.append(piece.data(), piece.size()); });
    // One reception may hold several lines or part of one. "10011|5\n10008|6\n100" gives two
    // answers in order and leaves "100" for the next read.
    for (size_t end; (end = c.in.find('\n')) != std::string::npos;) {
      const std::string line = c.in.substr(0, end + 1);
      c.in.erase(0, end + 1);
      // Journaled before it is answered, line feed included, so lines the engine does not know are
      // kept too.
      journal += line;
      if (!journalPath.empty()) {
        // Opened and closed for each line, so the file is up to date after every request. If it
        // cannot be opened, the journal in memory still has the line.
        if (FILE* f = std::fopen(journalPath.c_str(), "ab")) {
          std::fwrite(line.data(), 1, line.size(), f);
          std::fclose(f);
        }
      }
      const std::string answer = engine.Answer(line);
      // Both sides are checked: a refused log-on is answered with "10000|1|" and leaves the link
      // as it was.
      if (line.rfind("10000|", 0) == 0 && answer.rfind("10000|0|", 0) == 0) c.loggedOn = true;
      Queue(c, answer);
    }
    // Complete lines are already gone here, so this measures a single unfinished line; many short
    // lines arriving together do not count against it.
    if (c.in.size() > kMaxLine) {
      platform::Diagnostic("kdp-exchange: auction link sent %zu bytes without a line end; closing it", c.in.size());
      Close(s);
      return;
    }
    Flush(s);
  }

  // Only stores the text; the caller has to Flush. A text that does not fit is left out whole, so
  // a unit is never queued in part.
  void Queue(Connection& c, const std::string& text) {
    if (c.out.size() + text.size() > kMaxOutbox) return;
    c.out += text;
  }

  // Sends what waits: everything, or with cutting one piece (the rest on the next turn).
  void Flush(platform::Socket s) {
    auto it = connections.find(s);
    if (it == connections.end()) return;
    Connection& c = it->second;
    while (!c.out.empty()) {
      // With a cut of 10 bytes, 25 waiting bytes leave as 10, 10 and 5 over three turns.
      const size_t piece = cutBytes > 0 ? std::min(cutBytes, c.out.size()) : c.out.size();
      const int n = platform::Send(s, c.out.data(), int(piece));
      // What the socket would not take stays in the queue for the next write event or timed turn.
      if (n <= 0) break;
      // Removes only what was taken, so a partial send goes on from the right byte.
      c.out.erase(0, size_t(n));
      if (cutBytes > 0) break;
    }
  }

  bool Waiting() const {
    for (const auto& [s, c] : connections) {
      if (!c.out.empty()) return true;
    }
    return false;
  }
};

AuctionHost::AuctionHost(AuctionHostOptions options) : options_(std::move(options)) {}

AuctionHost::~AuctionHost() { Stop(); }

bool AuctionHost::Start(std::string& error) {
  if (state_) {
    error = "the auction host is already started";
    return false;
  }
  // Kept local until the port is bound, so a failed Start leaves state_ empty and can be tried
  // again.
  auto state = std::make_shared<State>(options_);
  uint16_t bound = 0;
  const platform::Socket s = ListenLoopback(options_.port, !options_.refuse, "the auction host", bound, error);
  if (s == platform::INVALID_SOCKET) return false;
  // Refusing: the port stays bound (so it is not given to anyone else) but
  // nothing listens on it, and every connection is refused.
  port_ = bound;
  state->listener = s;
  // Must be set before the thread starts, because Loop reads state_ at once.
  state_ = state;
  thread_ = platform::Thread::Start("auction-host", [this] { Loop(); });
  // Loop never ran in this case, so the sockets are closed here instead of at its end.
  if (!thread_.IsStarted()) {
    error = "no thread for the auction host";
    state->CloseAll();
    state_.reset();
    return false;
  }
  return true;
}

void AuctionHost::Loop() {
  // A plain reference is enough because Stop ends the thread before it resets state_.
  State& state = *state_;
  if (!options_.refuse) platform::AsyncSelect(state.listener, 0, kSocketNotice, platform::FD_ACCEPT);
  SocketHostCalls calls;
  calls.accept = [&state](platform::Socket s) {
    if (s == state.listener) state.Accept();
  };
  calls.read = [&state](platform::Socket s) { state.Read(s); };
  calls.write = [&state](platform::Socket s) { state.Flush(s); };
  // Reads once more before closing, so lines that arrived just ahead of the close are still
  // journaled and handled.
  calls.close = [&state](platform::Socket s) {
    state.Read(s);
    state.Close(s);
  };
  // While cut answers wait, a turn every 2 ms sends their next piece.
  calls.due = [&state]() -> std::optional<platform::TimePoint> {
    if (state.Waiting()) return platform::Now() + std::chrono::milliseconds(2);
    return std::nullopt;
  };
  // Also retries sends that the socket did not take earlier, since any unsent bytes count as
  // waiting.
  calls.drained = [&state] {
    std::vector<platform::Socket> open;
    for (const auto& [s, c] : state.connections) {
      if (!c.out.empty()) open.push_back(s);
    }
    for (platform::Socket s : open) state.Flush(s);
  };
  RunSocketHost(kSocketNotice, calls);
  state.CloseAll();
}

// May be called again or without a Start; the destructor relies on that. The thread has to end
// first, as Loop uses the state until its last line.
void AuctionHost::Stop() {
  if (!state_) return;
  StopHostThread(thread_);
  state_.reset();
}

std::string AuctionHost::PortLine() const { return "MAP " + std::to_string(port_) + "\n"; }

bool AuctionHost::Run(const std::function<void(AuctionEngine&)>& work) {
  return RunOnState([work](State& state) { work(state.engine); });
}

// Returns false when the host is not started. The work holds its own share of the state. Callers
// such as Journal pass references to their locals, so they rely on the work being finished when
// this returns.
bool AuctionHost::RunOnState(const std::function<void(State&)>& work) {
  if (!state_) return false;
  std::shared_ptr<State> state = state_;
  return RunOnHostThread(thread_, [state, work] { work(*state); });
}

// Queues on the host thread, so a notice falls between whole answers and never inside one. Having
// no logged-on link does not change the result.
bool AuctionHost::Broadcast(const std::string& unit) {
  return RunOnState([unit](State& state) {
    std::vector<platform::Socket> targets;
    for (auto& [s, c] : state.connections) {
      if (!c.loggedOn) continue;
      state.Queue(c, unit);
      targets.push_back(s);
    }
    for (platform::Socket s : targets) state.Flush(s);
  });
}

// Tells each logged-on link before closing it. The listener is not touched.
bool AuctionHost::DropLinks() {
  const std::string notice = AuctionEngine::HostNotice(1, "Auction Server Going Down");
  return RunOnState([notice](State& state) {
    std::vector<platform::Socket> targets;
    for (auto& [s, c] : state.connections) {
      if (!c.loggedOn) continue;
      state.Queue(c, notice);
      targets.push_back(s);
    }
    // Closing waits until the walk over the connections is over, so that it cannot disturb that
    // loop.
    for (platform::Socket s : targets) {
      state.Flush(s);
      state.Close(s);
    }
  });
}

// All zeros when the host is not running.
AuctionCounters AuctionHost::Counters() {
  AuctionCounters counters;
  Run([&counters](AuctionEngine& engine) { counters = engine.Counters(); });
  return counters;
}

std::string AuctionHost::Journal() {
  std::string journal;
  RunOnState([&journal](State& state) { journal = state.journal; });
  return journal;
}

// Tests at least once, even with a limit of zero. The condition runs on the caller's thread, on a
// copy of the counters.
bool AuctionHost::WaitFor(const std::function<bool(const AuctionCounters&)>& done, platform::Duration limit) {
  const platform::TimePoint deadline = platform::Now() + limit;
  for (;;) {
    if (done(Counters())) return true;
    if (platform::Now() >= deadline) return false;
    platform::SleepFor(std::chrono::milliseconds(2));
  }
}

std::string AuctionCommand(AuctionHost& host, std::string_view line) {
  std::string text(line);
  // Takes the next word off the front of the text and leaves the rest, which lets a message keep
  // its spaces: after "map", "host-notice" and "3", the text is "Going down". With nothing left it
  // gives an empty word.
  auto word = [&text]() {
    while (!text.empty() && text[0] == ' ') text.erase(0, 1);
    const size_t end = text.find(' ');
    std::string w = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    return w;
  };
  if (word() != "map") return "error not an auction command";
  const std::string verb = word();
  if (verb == "status") {
    const AuctionCounters c = host.Counters();
    return "ok logons " + std::to_string(c.logons) + " refused " + std::to_string(c.refusedLogons) + " offers " +
           std::to_string(c.offers) + " refused-offers " + std::to_string(c.refusedOffers) + " pictures " +
           std::to_string(c.pictures) + " downloads " + std::to_string(c.downloads) + " lines " +
           std::to_string(c.lines);
  }
  if (verb == "notice") {
    const std::string code = word(), scrip = word();
    if ((code != "10521" && code != "10522") || scrip.empty()) return "error usage: map notice 10521|10522 SCRIP";
    std::string unit;
    host.Run([&](AuctionEngine& e) { unit = e.AuctionNotice(std::atoi(code.c_str()), std::atoi(scrip.c_str())); });
    return host.Broadcast(unit) ? "ok notice " + code : "error the auction host is not running";
  }
  if (verb == "host-notice") {
    const std::string code = word();
    if (code.empty() || text.empty()) return "error usage: map host-notice CODE TEXT";
    return host.Broadcast(AuctionEngine::HostNotice(std::atoi(code.c_str()), text)) ? "ok host-notice"
                                                                                      : "error the auction host is not running";
  }
  if (verb == "message") {
    if (text.empty()) return "error usage: map message TEXT";
    return host.Broadcast(AuctionEngine::Message(text)) ? "ok message" : "error the auction host is not running";
  }
  if (verb == "fail-pictures") {
    const std::string on = word();
    if (on != "on" && on != "off") return "error usage: map fail-pictures on|off";
    // Stays in force until it is switched off, unlike the single refusal of refuse-offer.
    host.Run([&](AuctionEngine& e) { e.Settings().failPictures = on == "on"; });
    return "ok fail-pictures " + on;
  }
  if (verb == "drop") return host.DropLinks() ? "ok drop" : "error the auction host is not running";
  if (verb == "refuse-offer") {
    const std::string status = word();
    // Status 0 is turned away because the engine takes it to mean that no refusal waits; a word
    // that is not a number also reads as 0.
    if (std::atoi(status.c_str()) == 0 || text.empty()) return "error usage: map refuse-offer STATUS TEXT";
    // Both settings change in one piece of work, so no offer can be answered between them.
    host.Run([&](AuctionEngine& e) {
      e.Settings().refuseNextStatus = std::atoi(status.c_str());
      e.Settings().refuseNextText = text;
    });
    return "ok refuse-offer " + status;
  }
  if (verb == "fill") {
    // The declarations are evaluated from left to right, which keeps the words in order. A missing
    // rate reads as 0, and Fill then uses the offer's rate.
    const std::string offer = word(), quantity = word(), rate = word();
    if (offer.empty() || quantity.empty()) return "error usage: map fill OFFER QTY [RATE]";
    std::string unit;
    host.Run([&](AuctionEngine& e) {
      unit = e.Fill(std::atoi(offer.c_str()), std::atoi(quantity.c_str()), std::atoi(rate.c_str()));
    });
    if (unit.empty()) return "error no standing offer " + offer;
    // The trade is already stored by now, so the next trades download has it whichever links are
    // logged on.
    return host.Broadcast(unit) ? "ok fill " + offer : "error the auction host is not running";
  }
  if (verb == "standing") {
    const int count = std::atoi(word().c_str());
    if (count < 1 || count > 500) return "error usage: map standing N (1 to 500)";
    host.Run([&](AuctionEngine& e) { e.AddStandingOffers(count); });
    return "ok standing " + std::to_string(count);
  }
  if (verb == "session") {
    // Only the log-on answer reads this setting, so links already logged on are not told of the
    // change.
    const int session = std::atoi(word().c_str());
    if (session < 41 || session > 45) return "error usage: map session 41..45";
    host.Run([&](AuctionEngine& e) { e.Settings().sessionState = session; });
    return "ok session " + std::to_string(session);
  }
  return "error unknown auction command \"" + verb + "\" (status, notice, host-notice, message, fail-pictures, "
         "refuse-offer, fill, standing, session, drop)";
}

}  // namespace testexchange
