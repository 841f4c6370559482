/*
 * Carries command lines to a ControlHandler and its answers back, over a local socket or standard
 * input, and holds the asking client as well. The server runs one host thread: accept notices make
 * a Connection, read notices feed its cutter and fill its outbox, and write notices empty the
 * outbox further. Socket and standard input both go through AnswerLines, which calls the handler
 * on whichever thread read the bytes. AskControl is the other end: it sends one line and polls for
 * the answer until a deadline.
 */
#include "testing/exchange/control_server.h"

#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/async_select.h"
#include "platform/net/local_socket.h"
#include "platform/net/tcp.h"
#include "testing/exchange/control_lines.h"
#include "testing/exchange/socket_host.h"

namespace testexchange {

namespace {

// The thread message every socket notice of the server arrives as.
constexpr uint32_t kControlNotice = 0x0400 + 78;
// A client that sends commands and never reads the answers is cut off.
constexpr size_t kMaxAnswersWaiting = 1u << 20;

// Answers every line the cutter has ready, in order. With `finished` set it also takes the last
// line without an ending, so that is for the end of the stream only. Overlong lines do not reach
// the handler.
void AnswerLines(ControlLineCutter& cutter, const ControlHandler& handler, std::string& out, bool finished) {
  for (;;) {
    std::optional<ControlLineCutter::Line> line = finished ? cutter.Finish() : cutter.Next();
    if (!line) return;
    std::optional<std::string> answer = line->tooLong ? ControlTable::TooLong() : handler(line->text);
    if (answer) out += *answer + "\n";
  }
}

// One connection's state on the host thread.
struct Connection {
  ControlLineCutter cutter;
  // Answers the socket has not taken yet; Flush removes what it sends from the front.
  std::string outbox;
  // Set when the client has closed or is cut off; Flush closes the socket once the outbox is
  // empty.
  bool closing = false;
};

}  // namespace

struct ControlServer::State : HostConnections<Connection> {
  ControlHandler handler;

  void Accept() {
    AcceptWaiting(
        listener, kControlNotice, false,
        [](platform::Socket s) {
          if (platform::LocalPeerIsThisUser(s)) return true;
          platform::Diagnostic("control socket: a connection of another user was refused");
          return false;
        },
        [this](platform::Socket s) { connections[s]; });
  }

  // On a close notice the bytes still waiting are read first, so commands sent just before the
  // close are run, the last one even without its "\n".
  void Read(platform::Socket s, bool closed) {
    auto it = connections.find(s);
    if (it == connections.end()) return;
    Connection& c = it->second;
    ReceiveRounds(s, 16, 4096, [this, &c](std::span<const char> piece) {
      c.cutter.Append(std::string_view(piece.data(), piece.size()));
      AnswerLines(c.cutter, handler, c.outbox, false);
    });
    if (closed) {
      AnswerLines(c.cutter, handler, c.outbox, true);
      c.closing = true;
    }
    Flush(s);
  }

  void Flush(platform::Socket s) {
    auto it = connections.find(s);
    if (it == connections.end()) return;
    Connection& c = it->second;
    while (!c.outbox.empty()) {
      const int n = platform::Send(s, c.outbox.data(), static_cast<int>(c.outbox.size()));
      // The unsent rest stays in the outbox, and the write notice calls Flush again.
      if (n <= 0) break;  // FD_WRITE follows once there is room
      c.outbox.erase(0, static_cast<size_t>(n));
    }
    // Measured after sending, so only bytes the socket would not take count towards the limit of
    // 1048576. Clearing the outbox lets the close below happen at once.
    if (c.outbox.size() > kMaxAnswersWaiting) {
      platform::Diagnostic("control socket: a client reads no answers; closing it");
      c.outbox.clear();
      c.closing = true;
    }
    if (c.closing && c.outbox.empty()) Close(s);
  }
};

ControlServer::~ControlServer() { Stop(); }

bool ControlServer::Start(const std::string& name, ControlHandler handler, std::string& error) {
  if (state_) {
    error = "the control socket is already open";
    return false;
  }
  // Shared with the thread's function, whose own copy keeps the state valid until its loop and
  // CloseAll are done.
  auto state = std::make_shared<State>();
  state->handler = std::move(handler);
  state->listener = platform::ListenLocal(name, 8);
  if (state->listener == platform::INVALID_SOCKET) {
    error = "cannot listen on the control socket " + name + ": " +
            platform::SocketErrorName(platform::LastSocketError());
    return false;
  }
  name_ = name;
  state_ = state;
  thread_ = platform::Thread::Start("control", [state] {
    platform::AsyncSelect(state->listener, 0, kControlNotice, platform::FD_ACCEPT);
    SocketHostCalls calls;
    calls.accept = [&state](platform::Socket s) {
      if (s == state->listener) state->Accept();
    };
    calls.read = [&state](platform::Socket s) { state->Read(s, false); };
    calls.write = [&state](platform::Socket s) { state->Flush(s); };
    calls.close = [&state](platform::Socket s) { state->Read(s, true); };
    RunSocketHost(kControlNotice, calls);
    state->CloseAll();
  });
  // The listener is already open here, so it is closed, its name removed and the state dropped; a
  // later Start can then try again.
  if (!thread_.IsStarted()) {
    error = "no thread for the control socket";
    state->CloseAll();
    platform::RemoveLocalName(name);
    state_.reset();
    return false;
  }
  return true;
}

// Does nothing when not started, so the destructor may follow an explicit Stop. The thread is
// stopped before the state and the name go.
void ControlServer::Stop() {
  if (!state_) return;
  StopHostThread(thread_);
  state_.reset();
  platform::RemoveLocalName(name_);
}

// The detached thread owns the handler but not what it refers to, which must live until the input
// ends.
void ServeStandardInput(ControlHandler handler) {
  std::thread([handler = std::move(handler)] {
    ControlLineCutter cutter;
    char chunk[1024];
    auto answer = [&](bool finished) {
      std::string out;
      AnswerLines(cutter, handler, out, finished);
      if (!out.empty()) {
        std::fputs(out.c_str(), stdout);
        // Output to a pipe is held in a buffer, so without the flush a program waiting for the
        // answer would not see it.
        std::fflush(stdout);
      }
    };
    // fgets returns at each line end or after 1023 bytes; the cutter joins the pieces of a longer
    // line.
    while (std::fgets(chunk, sizeof chunk, stdin)) {
      cutter.Append(chunk);
      answer(false);
    }
    answer(true);
  }).detach();
}

std::optional<std::string> AskControl(const std::string& name, std::string_view line, platform::Duration limit,
                                      std::string* error) {
  auto fail = [error](std::string reason) -> std::optional<std::string> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  const platform::Socket s = platform::ConnectLocal(name);
  if (s == platform::INVALID_SOCKET) {
    return fail("cannot reach " + name + ": " + platform::SocketErrorName(platform::LastSocketError()));
  }
  // Closes the socket on every way out below.
  struct Closer {
    platform::Socket s;
    ~Closer() { platform::CloseSocket(s); }
  } closer{s};
  // A blocking send or receive could outlast the limit; this way each wait is a 1 ms sleep
  // followed by a look at the deadline.
  if (platform::SetSocketNonBlocking(s, true) != 0) return fail("cannot use " + name);
  // Counted from after the connect, which `limit` does not cover.
  const platform::TimePoint deadline = platform::Now() + limit;
  std::string request(line);
  request += "\n";
  size_t sent = 0;
  while (sent < request.size()) {
    const int n = platform::Send(s, request.data() + sent, static_cast<int>(request.size() - sent));
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (platform::LastSocketError() != platform::WSAEWOULDBLOCK || platform::Now() >= deadline) {
      return fail("cannot send to " + name);
    } else {
      platform::SleepFor(std::chrono::milliseconds(1));
    }
  }
  std::string answer;
  for (;;) {
    const size_t end = answer.find('\n');
    // Anything after the first line end is dropped. A line the handler leaves unanswered, such as
    // a comment, runs into the deadline instead.
    if (end != std::string::npos) return answer.substr(0, end);
    // 2 * 512 + 4096 = 5120 bytes without a line end are the most it gathers.
    if (answer.size() > 2 * kMaxControlLine + 4096) return fail(name + " answered with an overlong line");
    char chunk[1024];
    const int got = platform::Receive(s, chunk, sizeof chunk);
    if (got > 0) {
      answer.append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || platform::LastSocketError() != platform::WSAEWOULDBLOCK) {
      return fail(name + " closed without an answer");
    } else if (platform::Now() >= deadline) {
      return fail(name + " did not answer in time");
    } else {
      platform::SleepFor(std::chrono::milliseconds(1));
    }
  }
}

std::string AskControlOrError(const std::string& name, std::string_view line, platform::Duration limit) {
  std::string error;
  // The call runs before the argument of value_or is built, so `error` already holds the reason.
  return AskControl(name, line, limit, &error).value_or("error " + error);
}

}  // namespace testexchange
