/*
 * Opens, connects, listens, accepts and moves data, keeping a socket's notice state in step with
 * what the system calls find. A call on a handle holds the shared SocketState, so the descriptor
 * stays open until the call ends. A stream goes from Fresh to Connected within a blocking connect;
 * a non-blocking one stops at Connecting, and the socket set finishes it. Accept, Receive and a
 * Send that would block set the matching arm again, which lets the next notice be posted. The
 * socket's mutex is let go around system calls that may block, so notices are not held up
 * meanwhile.
 */
#include "platform/net/tcp.h"

#include <poll.h>
#include <sys/socket.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/net/async_select.h"
#include "platform/net/socket_table.h"

namespace platform {
namespace {

using netdetail::Fail;
using netdetail::FailErrno;
using netdetail::FindSocket;
using netdetail::SocketKind;
using netdetail::StreamPhase;

// Failures of the connection itself, which a non-blocking connect reports as
// FD_CONNECT; anything else is a mistake in the call and is returned by it.
bool IsConnectOutcome(int e) {
  return e == ECONNREFUSED || e == ENETUNREACH || e == EHOSTUNREACH || e == ETIMEDOUT ||
         e == ECONNRESET;
}

// Reading SO_ERROR also clears it, so the caller must keep the result. A failure of the query
// itself counts as the error.
int PendingError(int fd) {
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
  return error;
}

// Tells whether a connect may start: 0 for a Fresh stream, otherwise the error the call returns.
int StreamStateError(StreamPhase phase) {
  switch (phase) {
    case StreamPhase::Connected: return WSAEISCONN;
    case StreamPhase::Connecting: return WSAEALREADY;
    case StreamPhase::Listening: return WSAEINVAL;
    case StreamPhase::Fresh: return 0;
  }
  return 0;
}

}  // namespace

// Returns 1 at the peer's end too, since a receive would not block then. The wait runs without the
// socket's mutex and consumes nothing.
int WaitForStreamData(Socket s, int timeoutMs) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  if (state->kind != SocketKind::Stream) return Fail(WSAENOPROTOOPT);
  return netdetail::WaitReadable(state->fd, timeoutMs);
}

Socket OpenTcpSocket() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  return netdetail::AddSocket(fd, SocketKind::Stream);
}

int Connect(Socket s, const SocketAddress& peer) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  if (peer.ip == kInaddrAny || peer.port == 0) return Fail(WSAEADDRNOTAVAIL);
  auto& st = *state;
  sockaddr_in sa = netdetail::ToSockaddr(peer);
  std::unique_lock lock(st.mutex);
  if (st.kind == SocketKind::Datagram) {
    lock.unlock();
    if (connect(st.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return FailErrno();
    return 0;
  }
  if (int error = StreamStateError(st.phase)) return Fail(error);

  if (!st.nonBlocking) {
    // The phase was checked under the lock, but the connect may last long, so it runs without it.
    lock.unlock();
    int r = connect(st.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    int e = r == 0 ? 0 : errno;
    if (r != 0 && e == EINTR) {
      // The attempt goes on without us; wait for its outcome as a blocking call does.
      pollfd p{st.fd, POLLOUT, 0};
      while (poll(&p, 1, -1) < 0 && errno == EINTR) {
      }
      // Being writable only means the attempt is over; the pending error tells whether it
      // succeeded.
      e = PendingError(st.fd);
      r = e == 0 ? 0 : -1;
    }
    lock.lock();
    if (r != 0) return Fail(SocketErrorFromErrno(e));
    st.phase = StreamPhase::Connected;
    st.readArmed = true;
    st.writeArmed = true;
    // Marks left from an earlier connection would mute this one: with eofSeen set, reading is no
    // longer watched, and with closePosted set no FD_CLOSE is posted.
    st.eofSeen = st.hupSeen = st.closePosted = st.peerEndSeen = st.readPending = false;
    netdetail::UpdateInterest(st, true);
    return 0;
  }

  int r = connect(st.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  int e = r == 0 ? 0 : errno;
  // An immediate success is also reported as WSAEWOULDBLOCK. The phase becomes Connecting, the set
  // watches for EPOLLOUT, and HandleReady then moves it to Connected and posts FD_CONNECT, so
  // callers see one sequence either way.
  if (r == 0 || e == EINPROGRESS) {
    st.phase = StreamPhase::Connecting;
    st.eofSeen = st.hupSeen = st.closePosted = st.peerEndSeen = st.readPending = false;
    st.stickyError = 0;
    netdetail::UpdateInterest(st, true);
    return Fail(WSAEWOULDBLOCK);
  }
  // An attempt that fails at once, such as with ENETUNREACH, still arrives as a notice when
  // FD_CONNECT was asked for. The phase stays Fresh, so the program may connect again.
  if ((st.events & FD_CONNECT) && IsConnectOutcome(e)) {
    netdetail::Emit(st, FD_CONNECT, SocketErrorFromErrno(e));
    return Fail(WSAEWOULDBLOCK);
  }
  return Fail(SocketErrorFromErrno(e));
}

// Bounds a blocking socket's connect by making the descriptor non-blocking for the attempt only.
// `stop` may be null; once it is set the call ends with WSAEINTR.
int ConnectWithin(Socket s, const SocketAddress& peer, int timeoutMs, const std::atomic<bool>* stop) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  if (peer.ip == kInaddrAny || peer.port == 0) return Fail(WSAEADDRNOTAVAIL);
  auto& st = *state;
  std::unique_lock lock(st.mutex);
  if (st.kind != SocketKind::Stream || st.nonBlocking) return Fail(WSAEINVAL);
  if (int error = StreamStateError(st.phase)) return Fail(error);
  const int fd = st.fd;
  lock.unlock();
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return FailErrno();
  sockaddr_in sa = netdetail::ToSockaddr(peer);
  int e = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : errno;
  if (e == EINPROGRESS || e == EINTR) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    // Stands unless the loop learns otherwise. With a timeout of 0 or less, an attempt still in
    // progress ends here without a poll.
    e = ETIMEDOUT;
    for (;;) {
      if (stop && stop->load()) {
        e = EINTR;
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLOUT, 0};
      // Waits in slices of at most 100 ms so that `stop` is noticed soon: a 250 ms limit polls for
      // about 100, 100 and 50 ms. A signal only starts another round with the time left.
      const int r = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
      if (r < 0 && errno != EINTR) {
        e = errno;
        break;
      }
      if (r > 0) {
        e = PendingError(fd);
        break;
      }
    }
  }
  // Put back before the result is looked at, so a failed attempt leaves the socket blocking too.
  fcntl(fd, F_SETFL, flags);
  if (e != 0) return Fail(e == ETIMEDOUT ? WSAETIMEDOUT : e == EINTR ? WSAEINTR : SocketErrorFromErrno(e));
  lock.lock();
  st.phase = StreamPhase::Connected;
  st.readArmed = true;
  st.writeArmed = true;
  st.eofSeen = st.hupSeen = st.closePosted = st.peerEndSeen = st.readPending = false;
  netdetail::UpdateInterest(st, true);
  return 0;
}

int Listen(Socket s, int backlog) {
  if (backlog < 0) return Fail(WSAEINVAL);
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  auto& st = *state;
  if (st.kind != SocketKind::Stream) return Fail(WSAEOPNOTSUPP);
  std::lock_guard lock(st.mutex);
  // A socket already listening passes, so a second call can change the backlog.
  if (st.phase == StreamPhase::Connected || st.phase == StreamPhase::Connecting) return Fail(WSAEISCONN);
  // As where the programs began, a listener must be bound first: an unbound
  // one would quietly take a port on every interface.
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(st.fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
  if (sa.sin_port == 0) return Fail(WSAEINVAL);
  if (listen(st.fd, backlog) != 0) return FailErrno();
  st.phase = StreamPhase::Listening;
  st.acceptArmed = true;
  netdetail::UpdateInterest(st, true);
  return 0;
}

Socket Accept(Socket s, SocketAddress* peer) {
  auto state = FindSocket(s);
  if (!state) return INVALID_SOCKET;
  auto& st = *state;
  bool nonBlocking;
  {
    std::lock_guard lock(st.mutex);
    if (st.kind != SocketKind::Stream || st.phase != StreamPhase::Listening) {
      Fail(WSAEINVAL);
      return INVALID_SOCKET;
    }
    nonBlocking = st.nonBlocking;
  }
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  int fd;
  do {
    // accept4 overwrites the length, so a retry needs the full size again.
    len = sizeof sa;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
    // asked for here.
    fd = accept4(st.fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
  } while (fd < 0 && errno == EINTR && !nonBlocking);
  int e = fd < 0 ? errno : 0;

  std::weak_ptr<ThreadQueue> queue;
  std::shared_ptr<netdetail::SocketSet> set;
  Hwnd hwnd;
  uint32_t message;
  long events;
  {
    std::lock_guard lock(st.mutex);
    // Armed again even after a failure. With two connections waiting, the first Accept puts the
    // listener back under watch, and the second connection brings another FD_ACCEPT.
    st.acceptArmed = true;
    netdetail::UpdateInterest(st, false);
    // Copied out because AddSocket takes the table mutex, which must not be taken while a socket's
    // is held.
    queue = st.queue;
    set = st.set;
    hwnd = st.hwnd;
    message = st.message;
    events = st.events;
  }
  if (fd < 0) {
    Fail(SocketErrorFromErrno(e));
    return INVALID_SOCKET;
  }
  Socket accepted = netdetail::AddSocket(fd, SocketKind::Stream);
  if (accepted == INVALID_SOCKET) return INVALID_SOCKET;
  auto added = FindSocket(accepted);
  {
    // The new connection carries on the listener's notice request.
    std::lock_guard lock(added->mutex);
    added->phase = StreamPhase::Connected;
    added->nonBlocking = nonBlocking;
    added->queue = queue;
    added->set = set;
    added->hwnd = hwnd;
    added->message = message;
    added->events = events;
    added->readArmed = true;
    added->writeArmed = true;
    // Starting the watch reports what is already true, so data that came before the accept still
    // brings its FD_READ.
    netdetail::UpdateInterest(*added, true);
  }
  if (peer) *peer = netdetail::FromSockaddr(sa);
  return accepted;
}

int Send(Socket s, const void* data, int length) {
  if (length < 0) return Fail(WSAEINVAL);
  if (!data && length > 0) return Fail(WSAEFAULT);
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  auto& st = *state;
  {
    std::lock_guard lock(st.mutex);
    if (st.kind == SocketKind::Stream && st.phase == StreamPhase::Listening) return Fail(WSAENOTCONN);
  }
  ssize_t n;
  do {
    // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE, which by default
    // ends the process. The count returned may be less than `length`.
    n = send(st.fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return static_cast<int>(n);
  int e = errno;
  std::lock_guard lock(st.mutex);
  if (e == EAGAIN || e == EWOULDBLOCK) {
    st.writeArmed = true;  // FD_WRITE follows when there is room
    netdetail::UpdateInterest(st, false);
    return Fail(WSAEWOULDBLOCK);
  }
  // EPIPE covers two cases: this side shut down sending, or the connection broke, where the
  // remembered error says more.
  if (e == EPIPE) {
    if (st.sendShut) return Fail(WSAESHUTDOWN);
    return Fail(st.stickyError ? st.stickyError : WSAECONNRESET);
  }
  int error = SocketErrorFromErrno(e);
  if (e == ECONNRESET || e == ETIMEDOUT) st.stickyError = error;
  return Fail(error);
}

int Receive(Socket s, void* buffer, int length) {
  if (length < 0) return Fail(WSAEINVAL);
  if (!buffer && length > 0) return Fail(WSAEFAULT);
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  auto& st = *state;
  {
    std::lock_guard lock(st.mutex);
    if (st.kind == SocketKind::Stream && st.phase == StreamPhase::Listening) return Fail(WSAENOTCONN);
  }
  ssize_t n;
  do {
    n = recv(st.fd, buffer, static_cast<size_t>(length), 0);
  } while (n < 0 && errno == EINTR);
  int e = n < 0 ? errno : 0;
  std::lock_guard lock(st.mutex);
  // A stream's receive that took less than it could, or found nothing, left
  // nothing behind: the next notice waits for new data without a look.
  const bool drained = (st.kind == SocketKind::Stream && n > 0 && n < length) ||
                       (n < 0 && (e == EAGAIN || e == EWOULDBLOCK));
  // Runs whatever the outcome. Asking for 4096 bytes and getting 100 counts as drained; getting
  // all 4096 does not, so the socket is looked at and FD_READ posted at once if data waits. A
  // result of 0 is looked at as well, which is how a stream's FD_CLOSE follows its last data.
  netdetail::RearmRead(st, drained);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) {
    // After a reset has been reported once, the system gives 0 as if the peer had closed normally;
    // the kept error tells the two apart. A request for 0 bytes proves nothing and returns 0.
    if (length > 0 && st.stickyError) return Fail(st.stickyError);
    return 0;
  }
  if (e == EAGAIN || e == EWOULDBLOCK) return Fail(WSAEWOULDBLOCK);
  int error = SocketErrorFromErrno(e);
  if (e == ECONNRESET || e == ETIMEDOUT) st.stickyError = error;
  return Fail(error);
}

}  // namespace platform
