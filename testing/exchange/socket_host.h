#pragma once
// The loopback TCP server piece the test exchange's hosts share: a listening
// socket on 127.0.0.1, the accept loop, bounded reads, the thread loop that
// turns socket notices into calls, and work run on that thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/kernel/thread.h"
#include "platform/kernel/clock.h"
#include "platform/net/socket.h"

namespace testexchange {

// A TCP socket bound on 127.0.0.1:`port` (0: any), listening unless
// `listen` is false; `bound` gets the port it has. On failure `error` says
// "cannot listen on 127.0.0.1:PORT for <what>: <reason>".
platform::Socket ListenLoopback(uint16_t port, bool listen, const std::string& what, uint16_t& bound,
                                std::string& error);

// Takes every connection waiting on `listener`: each is selected for read,
// write and close notices as `notice` (no-delay when `noDelay`) and handed to
// `take`. `admit` (if set) may refuse one first; it is closed.
void AcceptWaiting(platform::Socket listener, uint32_t notice, bool noDelay,
                   const std::function<bool(platform::Socket)>& admit,
                   const std::function<void(platform::Socket)>& take);

// Up to `rounds` receives of `chunk` bytes each, every piece handed to `take`;
// stops at the first that brings less than a chunk (the socket is empty).
void ReceiveRounds(platform::Socket s, int rounds, size_t chunk,
                   const std::function<void(std::span<const char>)>& take);

// What the thread loop calls. Only `accept`, `read`, `write`, `close` are needed.
struct SocketHostCalls {
  std::function<void(platform::Socket)> accept;
  std::function<void(platform::Socket)> read;
  std::function<void(platform::Socket)> write;
  std::function<void(platform::Socket)> close;
  // When the loop wakes by itself next (none: only for a message).
  std::function<std::optional<platform::TimePoint>()> due;
  // On every wake, before the messages.
  std::function<void()> woke;
  // After the messages of a wake.
  std::function<void()> drained;
};

// The host thread's loop: waits, hands each socket notice `notice` on, and
// returns at the thread's quit message.
void RunSocketHost(uint32_t notice, const SocketHostCalls& calls);

// Runs `work` on `thread` and waits for it; false when the thread is gone
// (or goes before running it).
bool RunOnHostThread(platform::Thread& thread, std::function<void()> work);

// Asks `thread` to quit and joins it.
void StopHostThread(platform::Thread& thread);

// A host's listener and its open connections, each with the host's own
// `Connection` state, as the host thread keeps them.
template <class Connection>
struct HostConnections {
  platform::Socket listener = platform::INVALID_SOCKET;
  std::map<platform::Socket, Connection> connections;

  void Close(platform::Socket s) {
    platform::CloseSocket(s);
    connections.erase(s);
  }

  // Every connection, then the listener.
  void CloseAll() {
    while (!connections.empty()) Close(connections.begin()->first);
    if (listener != platform::INVALID_SOCKET) platform::CloseSocket(listener);
    listener = platform::INVALID_SOCKET;
  }
};

}  // namespace testexchange
