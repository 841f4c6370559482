/*
 * Serves the exchange engine over loopback sockets from one host thread. Start opens two listeners
 * for each enabled segment and launches the thread, whose Loop turns socket notices into calls on
 * State. Received bytes are cut into messages by Read and given to the engine, which records its
 * replies and closings in Effects; Apply moves these into the links' outboxes and Flush sends
 * them. Other threads reach the running engine through Run, which carries their work to the host
 * thread, so the engine and the maps need no lock. Stop ends the thread before it lets go of the
 * state.
 */
#include "testing/exchange/narvplus/narvplus_host.h"

#include <map>

#include "platform/kernel/diagnostics.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "testing/exchange/narvplus/host_framing.h"
#include "testing/exchange/socket_host.h"

namespace testexchange {

namespace {

// The thread message every socket notice of the host arrives as.
constexpr uint32_t kSocketNotice = 0x0400 + 77;
constexpr int kReceiveChunk = 65536;
// A link whose peer reads nothing is cut rather than buffered without end.
constexpr size_t kMaxOutbox = 64u << 20;

}  // namespace

// What the host thread works on. Start fills it before the thread exists; from then on it is
// touched on that thread, by Loop or by work sent through Run.
struct NarvPlusHost::State {
  explicit State(HostEngineSettings settings) : engine(std::move(settings)) {}

  // Remembered for a listening socket because an accepted link takes its segment and its role from
  // the listener it came in by.
  struct Listener {
    HostSegment segment;
    bool connectionGateway;
  };
  // Bytes of `outbox` from `sent` on are still to go out, and `sent` never passes its size. Once
  // `closing` is set nothing more is queued or handed to the engine, and the link is closed when
  // the outbox is empty.
  struct Connection {
    uint64_t id = 0;
    HostFrameReader reader;
    std::vector<uint8_t> outbox;
    size_t sent = 0;
    bool closing = false;
  };

  HostEngine engine;
  // Optional hooks, called on the host thread: one after a read has taken in its bytes, the other
  // before a flush that has something to send.
  std::function<void()> afterReceive, beforeSend;
  std::map<platform::Socket, Listener> listeners;
  std::map<platform::Socket, Connection> connections;
  // The engine names links by id, not by socket, since the system may reuse a socket value. Accept
  // and Close must change this map and `connections` together.
  std::map<uint64_t, platform::Socket> byId;
  uint64_t lastId = 0;

  void Accept(platform::Socket listener) {
    const Listener role = listeners.at(listener);
    AcceptWaiting(listener, kSocketNotice, true, nullptr, [this, role](platform::Socket s) {
      Connection& c = connections[s];
      // Counted up from 1 and not reused, so an effect meant for a closed link cannot reach a
      // newer one.
      c.id = ++lastId;
      byId[c.id] = s;
      engine.Connected(c.id, role.segment, role.connectionGateway);
    });
  }

  void Read(platform::Socket s) {
    auto it = connections.find(s);
    // The link may have been closed before its notice is handled.
    if (it == connections.end()) return;
    Connection& c = it->second;
    ReceiveRounds(s, 8, kReceiveChunk, [&c](std::span<const char> piece) {
      c.reader.Append(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    });
    if (afterReceive) afterReceive();
    // Collected over all messages of this read and applied once after the loop. Applying may close
    // this link and erase it, which would leave `c` dangling inside the loop.
    HostEngine::Effects effects;
    std::vector<uint8_t> message;
    // One read may bring several messages or only part of one; an unfinished one stays in the
    // reader until more bytes come.
    for (;;) {
      const HostFrameReader::Status status = c.reader.Next(message);
      if (status == HostFrameReader::Status::kNeedMore) break;
      if (status == HostFrameReader::Status::kBroken) {
        platform::Diagnostic("kdp-exchange: link %llu: %s; closing it", static_cast<unsigned long long>(c.id),
                             c.reader.Error().c_str());
        engine.Malformed(c.id);
        // Closing goes through the effects, so replies to the good messages before the broken one
        // are still queued first.
        effects.close.push_back(c.id);
        break;
      }
      if (c.closing) break;
      engine.Message(c.id, message, effects);
    }
    Apply(effects);
  }

  // Sends what it can without waiting. It may end by closing the link, which erases `c`, so
  // callers must not use the connection afterwards.
  void Flush(platform::Socket s, Connection& c) {
    // A held link keeps what it would send; a held link that is closed loses it.
    if (engine.LinkHeld(c.id)) {
      if (!c.closing) return;
      c.outbox.clear();
      c.sent = 0;
    }
    if (c.sent < c.outbox.size() && beforeSend) beforeSend();
    while (c.sent < c.outbox.size()) {
      // A single send is offered at most 1 << 20 bytes, which also keeps the length within an int.
      // An outbox of 2.5 MiB goes out in three calls if the socket takes each in full.
      const int n = platform::Send(s, c.outbox.data() + c.sent, static_cast<int>(std::min<size_t>(c.outbox.size() - c.sent, 1 << 20)));
      if (n <= 0) break;  // FD_WRITE follows once there is room
      c.sent += static_cast<size_t>(n);
    }
    // A closing link gets its last replies first: it is closed only once nothing is left. If bytes
    // remain, the write notice brings control back here.
    if (c.sent == c.outbox.size()) {
      c.outbox.clear();
      c.sent = 0;
      if (c.closing) Close(s);
    }
  }

  // May be called twice for the same socket; the second call finds no entry and does nothing.
  void Close(platform::Socket s) {
    auto it = connections.find(s);
    if (it == connections.end()) return;
    if (it->second.reader.Pending() > 0) engine.Malformed(it->second.id);  // a torn message
    // Copied out because the erase below destroys the connection, while the id is still needed for
    // `byId` and the engine.
    const uint64_t id = it->second.id;
    platform::CloseSocket(s);
    connections.erase(it);
    byId.erase(id);
    engine.Disconnected(id);
  }

  // The order matters: messages are queued, then links are marked closing, then everything is
  // flushed. Marking first would drop a reply that comes together with its own closing.
  void Apply(HostEngine::Effects& effects) {
    for (HostEngine::Outgoing& out : effects.send) {
      auto id = byId.find(out.connection);
      if (id == byId.end()) continue;
      Connection& c = connections.at(id->second);
      if (c.closing) continue;
      // Counts only unsent bytes plus the new message against 64 MiB. Beyond that the outbox is
      // thrown away, so that Flush can close the link at once instead of waiting for a peer that
      // does not read.
      if (c.outbox.size() - c.sent + out.message.size() > kMaxOutbox) {
        platform::Diagnostic("kdp-exchange: link %llu reads nothing; closing it",
                             static_cast<unsigned long long>(c.id));
        c.outbox.clear();
        c.sent = 0;
        c.closing = true;
        continue;
      }
      c.outbox.insert(c.outbox.end(), out.message.begin(), out.message.end());
    }
    std::vector<platform::Socket> touched;
    for (uint64_t id : effects.close) {
      auto it = byId.find(id);
      if (it != byId.end()) connections.at(it->second).closing = true;
    }
    // The sockets are copied first because Flush can close a link and erase it from the map, which
    // would break a loop over the map itself. All links are taken, not just those in the effects,
    // so that output kept back by a hold leaves once the hold is over.
    for (auto& [s, c] : connections) touched.push_back(s);
    for (platform::Socket s : touched) {
      auto it = connections.find(s);
      if (it == connections.end()) continue;
      if (!it->second.outbox.empty() || it->second.closing) Flush(s, it->second);
    }
    // Emptied so that a second Apply of the same object sends nothing twice.
    effects = {};
  }

  // Used when Start fails and when Loop ends. Close erases its entry, so taking the first link
  // again and again comes to an end.
  void CloseAll() {
    while (!connections.empty()) Close(connections.begin()->first);
    for (auto& [s, l] : listeners) platform::CloseSocket(s);
    listeners.clear();
  }
};

NarvPlusHost::NarvPlusHost(NarvPlusHostOptions options) : options_(std::move(options)) {}

NarvPlusHost::~NarvPlusHost() { Stop(); }

// Works on a local state until the listeners are open, so a failure there closes what was opened
// and leaves the host not started.
bool NarvPlusHost::Start(std::string& error) {
  if (state_) {
    error = "the host is already started";
    return false;
  }
  auto state = std::make_shared<State>(options_.engine);
  state->engine.Script() = options_.script;
  state->afterReceive = options_.afterReceive;
  state->beforeSend = options_.beforeSend;
  auto listen = [&](HostSegment segment, bool gateway, uint16_t port, uint16_t& bound) {
    const platform::Socket s = ListenLoopback(port, true, HostSegmentName(segment), bound, error);
    if (s == platform::INVALID_SOCKET) return false;
    state->listeners[s] = {segment, gateway};
    return true;
  };
  for (int i = 0; i < kHostSegmentCount; ++i) {
    if (!options_.enabled[static_cast<size_t>(i)]) continue;
    const auto segment = static_cast<HostSegment>(i);
    const size_t k = static_cast<size_t>(i);
    if (!listen(segment, true, options_.gatewayPorts[k], gatewayPorts_[k]) ||
        !listen(segment, false, options_.hostPorts[k], hostPorts_[k])) {
      state->CloseAll();
      return false;
    }
    // Told only after listening has succeeded, when the port in use is known.
    state->engine.SetActualHostPort(segment, hostPorts_[k]);
  }
  // Runs on the caller's thread and may use the engine directly, as the host thread does not exist
  // yet.
  if (options_.prepareMarket) options_.prepareMarket(state->engine);
  // Must be set before the thread starts, because Loop reads it right away.
  state_ = state;
  thread_ = platform::Thread::Start("narvplus-host", [this] { Loop(); });
  if (!thread_.IsStarted()) {
    error = "no thread for the host";
    state->CloseAll();
    state_.reset();
    return false;
  }
  return true;
}

// Body of the host thread. Notices for the listeners are requested here, on the thread that then
// handles them in RunSocketHost.
void NarvPlusHost::Loop() {
  State& state = *state_;
  for (auto& [s, l] : state.listeners) platform::AsyncSelect(s, 0, kSocketNotice, platform::FD_ACCEPT);
  SocketHostCalls calls;
  calls.accept = [&state](platform::Socket s) {
    if (state.listeners.count(s)) state.Accept(s);
  };
  calls.read = [&state](platform::Socket s) { state.Read(s); };
  calls.write = [&state](platform::Socket s) {
    if (auto it = state.connections.find(s); it != state.connections.end()) state.Flush(s, it->second);
  };
  calls.close = [&state](platform::Socket s) {
    // Read may already have closed the link through Apply; the Close that follows then finds
    // nothing to do.
    state.Read(s);  // whatever came with the close
    state.Close(s);
  };
  // The engine says when it next has timed work; on waking, Tick does it and its effects take the
  // same way out as replies.
  calls.due = [&state] { return state.engine.NextDue(); };
  calls.woke = [&state] {
    HostEngine::Effects effects;
    state.engine.Tick(platform::Now(), effects);
    state.Apply(effects);
  };
  RunSocketHost(kSocketNotice, calls);
  state.CloseAll();
}

// The thread has to end first, since Loop holds a plain reference into the state. Without a
// started host this does nothing, and Start may be called again afterwards.
void NarvPlusHost::Stop() {
  if (!state_) return;
  StopHostThread(thread_);
  state_.reset();
}

bool NarvPlusHost::Run(const std::function<void(HostEngine&, HostEngine::Effects&)>& work) {
  if (!state_) return false;
  // The work holds its own share of the state, which keeps it alive for as long as the work
  // exists.
  std::shared_ptr<State> state = state_;
  return RunOnHostThread(thread_, [state, work] {
    HostEngine::Effects effects;
    work(state->engine, effects);
    state->Apply(effects);
  });
}

// Lists all gateway ports first, as "LISTEN EQ 5001", and then the host ports, as "HOST EQ 5002";
// segments that are not enabled are left out.
std::string NarvPlusHost::PortLines() const {
  std::string lines;
  for (int i = 0; i < kHostSegmentCount; ++i) {
    if (!options_.enabled[static_cast<size_t>(i)]) continue;
    lines += std::string("LISTEN ") + HostSegmentName(static_cast<HostSegment>(i)) + " " +
             std::to_string(gatewayPorts_[static_cast<size_t>(i)]) + "\n";
  }
  for (int i = 0; i < kHostSegmentCount; ++i) {
    if (!options_.enabled[static_cast<size_t>(i)]) continue;
    lines += std::string("HOST ") + HostSegmentName(static_cast<HostSegment>(i)) + " " +
             std::to_string(hostPorts_[static_cast<size_t>(i)]) + "\n";
  }
  return lines;
}

bool NarvPlusHost::Command(std::string_view line, std::string& error) {
  // "drop SEG now" acts on the live links; everything else changes the script.
  const std::string text(line);
  if (text.rfind("drop ", 0) == 0 && text.size() > 4 && text.substr(text.size() - 4) == " now") {
    // The 9 is the 5 characters of "drop " plus the 4 of " now": "drop EQ now" has 11, which
    // leaves the 2 of "EQ". Spacing must be single here, unlike in scripted commands.
    const std::string name = text.substr(5, text.size() - 9);
    std::vector<HostSegment> segments;
    if (name == "ALL") {
      segments = {HostSegment::kEquity, HostSegment::kDerivatives, HostSegment::kCurrency};
    } else if (auto s = ParseHostSegment(name)) {
      segments = {*s};
    } else {
      error = "unknown segment \"" + name + "\"";
      return false;
    }
    return Run([segments](HostEngine& engine, HostEngine::Effects& effects) {
      for (HostSegment s : segments) engine.DropLinks(s, effects);
    });
  }
  bool ok = false;
  auto message = std::make_shared<std::string>();
  // False from Run means the command was never tried; a command that was tried and refused shows
  // in `ok`, with its reason in the message.
  if (!Run([&ok, text, message](HostEngine& engine, HostEngine::Effects&) {
        ok = ApplyScriptCommand(text, engine.Script(), *message);
      })) {
    error = "the host is not running";
    return false;
  }
  if (!ok) error = *message;
  return ok;
}

void NarvPlusHost::ReleaseHeld(HostSegment segment) {
  Run([segment](HostEngine& engine, HostEngine::Effects& effects) { engine.ReleaseHeld(segment, effects); });
}

// False both when the engine does not cross the order and when the host is not running.
bool NarvPlusHost::Cross(HostSegment segment, int64_t orderId, int32_t quantity) {
  bool crossed = false;
  Run([&crossed, segment, orderId, quantity](HostEngine& engine, HostEngine::Effects& effects) {
    crossed = engine.Cross(segment, orderId, quantity, effects);
  });
  return crossed;
}

void NarvPlusHost::SetReference(HostSegment segment, int64_t instrument, int64_t price, int64_t tick) {
  Run([=](HostEngine& engine, HostEngine::Effects&) { engine.SetReference(segment, instrument, price, tick); });
}

// Copied on the host thread, so the numbers belong to one moment between messages. A host that is
// not running gives default counters.
HostCounters NarvPlusHost::Counters(HostSegment segment) {
  HostCounters counters;
  Run([&counters, segment](HostEngine& engine, HostEngine::Effects&) { counters = engine.Counters(segment); });
  return counters;
}

std::vector<int64_t> NarvPlusHost::OrderIds(HostSegment segment) {
  std::vector<int64_t> ids;
  Run([&ids, segment](HostEngine& engine, HostEngine::Effects&) { ids = engine.OrderIds(segment); });
  return ids;
}

// Gives a copy, which later changes in the book do not reach; it is empty if the host is not
// running.
std::optional<RestingOrder> NarvPlusHost::Order(HostSegment segment, int64_t orderId) {
  std::optional<RestingOrder> order;
  Run([&order, segment, orderId](HostEngine& engine, HostEngine::Effects&) { order = engine.Book(segment).Find(orderId); });
  return order;
}

// Asks for fresh counters about every 2 ms and calls `done` on the caller's thread. The condition
// is tested before the deadline, so even a limit of zero gets one look.
bool NarvPlusHost::WaitFor(HostSegment segment, const std::function<bool(const HostCounters&)>& done,
                           platform::Duration limit) {
  const platform::TimePoint deadline = platform::Now() + limit;
  for (;;) {
    if (done(Counters(segment))) return true;
    if (platform::Now() >= deadline) return false;
    platform::SleepFor(std::chrono::milliseconds(2));
  }
}

}  // namespace testexchange
