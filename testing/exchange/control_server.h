// Where the run-time commands of the test exchange's programs come from: a
// local control socket (platform/net/local_socket.h: a path in the run's
// folder, owner only, or an "@" abstract name) and standard input. Both cut
// lines with ControlLineCutter and write one answer line per command.
//
//   ControlServer server;
//   server.Start("/run/folder/exchange.control", [&](std::string_view line) { return table.Answer(line); }, error);
//   ServeStandardInput(handler);     // a thread of its own; ends at the end of input
//   AskControl(name, "fill 1100000000001", std::chrono::seconds(5));  // a client's one question
//
// The handler is called from the server's thread and from the input thread,
// one line at a time on each: it serialises what it shares. A connection
// from another user is closed unanswered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"

namespace testexchange {

// The answer to one line (nullopt: no answer, for empty lines and comments).
using ControlHandler = std::function<std::optional<std::string>(std::string_view line)>;

class ControlServer {
 public:
  ControlServer() = default;
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Listens on `name` and serves it on a thread of its own. False with the
  // reason when the name cannot be had.
  bool Start(const std::string& name, ControlHandler handler, std::string& error);
  // Closes every connection and the listener, removes the socket file.
  void Stop();
  const std::string& Name() const { return name_; }

 private:
  struct State;
  std::string name_;
  std::shared_ptr<State> state_;
  platform::Thread thread_;
};

// Reads commands from standard input on a thread of its own and writes each
// answer to standard output, until the input ends. The thread is left to end
// with the program (a read of a terminal cannot be called off).
void ServeStandardInput(ControlHandler handler);

// Connects to a control socket, sends one line and waits for its one-line
// answer (at most `limit`). Nullopt with the reason in `error` when there is
// no answer.
std::optional<std::string> AskControl(const std::string& name, std::string_view line, platform::Duration limit,
                                      std::string* error = nullptr);

// AskControl for a road's steps: the answer, or "error " and the reason, so a
// failed question shows in the step's comparison instead of ending the road.
std::string AskControlOrError(const std::string& name, std::string_view line,
                              platform::Duration limit = platform::seconds(10));

}  // namespace testexchange
