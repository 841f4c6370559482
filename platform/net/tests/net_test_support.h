// What the socket tests share: the test's own thread plays the window thread,
// reading the notices AsyncSelect posts to it; sockets close themselves.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "platform/net/udp.h"

namespace platform::nettest {

inline constexpr Hwnd kWindow = 0x4711;
inline constexpr milliseconds kLimit{5000};   // long enough never to pass on a healthy run
inline constexpr milliseconds kSettle{150};  // to see that nothing more comes

struct Notice {
  Socket socket = INVALID_SOCKET;
  uint16_t event = 0;
  uint16_t error = 0;
};

// The next notice posted with `message`, or nullopt once `limit` has passed.
inline std::optional<Notice> NextNotice(uint32_t message, milliseconds limit = kLimit) {
  ThreadQueue& queue = ThreadQueue::Current();
  TimePoint deadline = Now() + limit;
  Message m;
  for (;;) {
    if (queue.Peek(m, {kWindow, message, message})) {
      return Notice{static_cast<Socket>(m.wParam), SelectEvent(m.lParam), SelectError(m.lParam)};
    }
    if (Now() >= deadline) return std::nullopt;
    queue.Wait(deadline);
  }
}

// The next notice must be `event` for `socket` with `error`.
inline ::testing::AssertionResult Expect(uint32_t message, Socket socket, long event, int error = 0) {
  auto n = NextNotice(message);
  if (!n) return ::testing::AssertionFailure() << "no notice; expected event " << event;
  if (n->socket != socket || n->event != event || n->error != error)
    return ::testing::AssertionFailure() << "got socket " << n->socket << " event " << n->event << " error "
                                         << SocketErrorName(n->error) << "; expected socket " << socket
                                         << " event " << event << " error " << SocketErrorName(error);
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult NothingMore(uint32_t message) {
  if (auto n = NextNotice(message, kSettle))
    return ::testing::AssertionFailure() << "unexpected notice: socket " << n->socket << " event " << n->event
                                         << " error " << n->error;
  return ::testing::AssertionSuccess();
}

// Closes its socket at the end of the test, whatever happens.
class Owned {
 public:
  Owned() = default;
  explicit Owned(Socket s) : s_(s) {}
  Owned(Owned&& o) noexcept : s_(std::exchange(o.s_, INVALID_SOCKET)) {}
  Owned& operator=(Owned&& o) noexcept {
    Reset();
    s_ = std::exchange(o.s_, INVALID_SOCKET);
    return *this;
  }
  ~Owned() { Reset(); }
  operator Socket() const { return s_; }
  Socket Release() { return std::exchange(s_, INVALID_SOCKET); }
  void Reset() {
    if (s_ != INVALID_SOCKET) CloseSocket(s_);
    s_ = INVALID_SOCKET;
  }

 private:
  Socket s_ = INVALID_SOCKET;
};

// A listener on 127.0.0.1 and a port the system chose.
struct Listener {
  Owned socket;
  uint16_t port = 0;
  SocketAddress Address() const { return {kInaddrLoopback, port}; }
};

inline Listener OpenListener(int backlog = 5) {
  Listener l;
  l.socket = Owned(OpenTcpSocket());
  EXPECT_NE(static_cast<Socket>(l.socket), INVALID_SOCKET);
  EXPECT_EQ(Bind(l.socket, {kInaddrLoopback, 0}), 0);
  EXPECT_EQ(Listen(l.socket, backlog), 0);
  SocketAddress local;
  EXPECT_EQ(GetLocalAddress(l.socket, local), 0);
  l.port = local.port;
  return l;
}

// Two ends of one loopback connection, both still blocking.
struct Pair {
  Owned near;
  Owned far;
};

inline Pair ConnectPair() {
  Listener l = OpenListener();
  Pair p;
  p.near = Owned(OpenTcpSocket());
  EXPECT_EQ(Connect(p.near, l.Address()), 0) << SocketErrorName(LastSocketError());
  p.far = Owned(Accept(l.socket, nullptr));
  EXPECT_NE(static_cast<Socket>(p.far), INVALID_SOCKET);
  return p;
}

// Sends all of `data` on a blocking socket.
inline bool SendAll(Socket s, const void* data, int length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    int n = Send(s, p, length);
    if (n <= 0) return false;
    p += n;
    length -= n;
  }
  return true;
}

}  // namespace platform::nettest
