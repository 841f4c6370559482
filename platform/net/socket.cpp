/*
 * Carries the socket calls that streams and datagrams share, and the translation of system errors
 * into WSA numbers. A typical call looks up the handle's shared state, runs the system call on its
 * descriptor and, on failure, returns through Fail or FailErrno. The state is held until the call
 * returns, which keeps the descriptor open even if another thread closes the handle meanwhile.
 * Flags that the notices also use, such as closed, sendShut and nonBlocking, are changed under the
 * state's mutex.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/kernel/diagnostics.h"
#include "platform/net/socket_table.h"

namespace platform {
namespace {

using netdetail::Fail;
using netdetail::FailErrno;
using netdetail::FindSocket;

// One value per thread, so a failure on one thread does not hide another's. It has meaning only
// after a call has reported failure.
thread_local int t_lastError = 0;
// Successful StartSocketLibrary calls not yet matched by ReleaseSocketLibrary.
std::atomic<int> g_libraryUsers{0};

struct ErrorName {
  int error;
  const char* name;
};

// Searched from the top by SocketErrorName; a number without an entry is shown as digits.
constexpr ErrorName kErrorNames[] = {
    {WSAEINTR, "WSAEINTR"},
    {WSAEBADF, "WSAEBADF"},
    {WSAEACCES, "WSAEACCES"},
    {WSAEFAULT, "WSAEFAULT"},
    {WSAEINVAL, "WSAEINVAL"},
    {WSAEMFILE, "WSAEMFILE"},
    {WSAEWOULDBLOCK, "WSAEWOULDBLOCK"},
    {WSAEINPROGRESS, "WSAEINPROGRESS"},
    {WSAEALREADY, "WSAEALREADY"},
    {WSAENOTSOCK, "WSAENOTSOCK"},
    {WSAEDESTADDRREQ, "WSAEDESTADDRREQ"},
    {WSAEMSGSIZE, "WSAEMSGSIZE"},
    {WSAEPROTOTYPE, "WSAEPROTOTYPE"},
    {WSAENOPROTOOPT, "WSAENOPROTOOPT"},
    {WSAEPROTONOSUPPORT, "WSAEPROTONOSUPPORT"},
    {WSAEOPNOTSUPP, "WSAEOPNOTSUPP"},
    {WSAEAFNOSUPPORT, "WSAEAFNOSUPPORT"},
    {WSAEADDRINUSE, "WSAEADDRINUSE"},
    {WSAEADDRNOTAVAIL, "WSAEADDRNOTAVAIL"},
    {WSAENETDOWN, "WSAENETDOWN"},
    {WSAENETUNREACH, "WSAENETUNREACH"},
    {WSAENETRESET, "WSAENETRESET"},
    {WSAECONNABORTED, "WSAECONNABORTED"},
    {WSAECONNRESET, "WSAECONNRESET"},
    {WSAENOBUFS, "WSAENOBUFS"},
    {WSAEISCONN, "WSAEISCONN"},
    {WSAENOTCONN, "WSAENOTCONN"},
    {WSAESHUTDOWN, "WSAESHUTDOWN"},
    {WSAETIMEDOUT, "WSAETIMEDOUT"},
    {WSAECONNREFUSED, "WSAECONNREFUSED"},
    {WSAEHOSTDOWN, "WSAEHOSTDOWN"},
    {WSAEHOSTUNREACH, "WSAEHOSTUNREACH"},
    {WSAVERNOTSUPPORTED, "WSAVERNOTSUPPORTED"},
    {WSANOTINITIALISED, "WSANOTINITIALISED"},
    {WSAHOST_NOT_FOUND, "WSAHOST_NOT_FOUND"},
    {WSANO_DATA, "WSANO_DATA"},
};

// A handle that is not found returns without calling Fail here, so the error is left to
// FindSocket.
int SetIntOption(Socket s, int level, int option, int value) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  if (setsockopt(state->fd, level, option, &value, sizeof value) != 0) return FailErrno();
  return 0;
}

}  // namespace

int LastSocketError() { return t_lastError; }
void SetLastSocketError(int error) { t_lastError = error; }

// Several system errors may share one number, so the translation cannot be reversed.
int SocketErrorFromErrno(int e) {
  switch (e) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    // Callers hold handles, not descriptors, so a bad descriptor is reported as a handle that is
    // no socket.
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // On Linux EWOULDBLOCK has the same value, so this case covers both; a second label would not
    // compile.
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    // Writing to a broken connection is reported like a reset, so callers have one case to handle.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default:
      // No closer number exists; keep what the system said in the diagnostics.
      Diagnostic("socket call failed: %s (errno %d), reported as WSAEINVAL", std::strerror(e), e);
      return WSAEINVAL;
  }
}

// 0 has no entry, so it comes back as "0".
std::string SocketErrorName(int error) {
  for (const auto& entry : kErrorNames)
    if (entry.error == error) return entry.name;
  return std::to_string(error);
}

// Accepts 1.1 and later minor numbers of 1, and 2.0 to 2.2; 1.0 and 2.3 are refused. The error is
// the return value itself, not the last socket error, and a refused call is not counted, so it
// needs no release.
int StartSocketLibrary(int major, int minor) {
  bool supported = (major == 1 && minor >= 1) || (major == 2 && minor >= 0 && minor <= 2);
  if (!supported) return WSAVERNOTSUPPORTED;
  ++g_libraryUsers;
  return 0;
}

void ReleaseSocketLibrary() {
  int users = g_libraryUsers.load();
  // A failed exchange reloads users, so the test against zero is made again on the fresh count.
  // With a separate test and decrement, two threads that both saw 1 would take the count to -1.
  while (users > 0 && !g_libraryUsers.compare_exchange_weak(users, users - 1)) {
  }
}

int CloseSocket(Socket s) {
  auto state = netdetail::TakeSocket(s);
  if (!state) return Fail(WSAENOTSOCK);
  // The lock is declared after state and so is released first; the mutex is unlocked before this
  // call lets go of the state that contains it.
  std::lock_guard lock(state->mutex);
  // The flag is for code that still holds the state after the handle is gone. Notices waiting to
  // be posted are dropped under the same lock.
  state->closed = true;
  state->unposted.clear();
  netdetail::UpdateInterest(*state, false);
  // The descriptor closes when the last call still using it returns.
  return 0;
}

int ShutdownSocket(Socket s, int how) {
  int mode;
  switch (how) {
    case SD_RECEIVE: mode = SHUT_RD; break;
    case SD_SEND: mode = SHUT_WR; break;
    case SD_BOTH: mode = SHUT_RDWR; break;
    default: return Fail(WSAEINVAL);
  }
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  if (shutdown(state->fd, mode) != 0) return FailErrno();
  // Recorded only once the system has accepted the shutdown, and only when the sending side is
  // included.
  if (how != SD_RECEIVE) {
    std::lock_guard lock(state->mutex);
    state->sendShut = true;
  }
  return 0;
}

int SetSocketNonBlocking(Socket s, bool nonBlocking) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  std::lock_guard lock(state->mutex);
  // AsyncSelect made the socket non-blocking for its notices, so blocking mode is refused until
  // the request is withdrawn with events 0.
  if (!nonBlocking && state->events != 0) return Fail(WSAEINVAL);
  int flags = fcntl(state->fd, F_GETFL);
  if (flags < 0) return FailErrno();
  // The current flags are read first so that the others survive the change.
  flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (fcntl(state->fd, F_SETFL, flags) != 0) return FailErrno();
  // Must match the descriptor's real mode: AsyncSelect skips its own fcntl when this is true.
  state->nonBlocking = nonBlocking;
  return 0;
}

int AvailableBytes(Socket s, int& bytes) {
  // Set before the lookup, so an unknown handle also leaves 0 here.
  bytes = 0;
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  if (ioctl(state->fd, FIONREAD, &bytes) != 0) return FailErrno();
  return 0;
}

namespace netdetail {

sockaddr_in ToSockaddr(const SocketAddress& a) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(a.ip);
  sa.sin_port = htons(a.port);
  return sa;
}

SocketAddress FromSockaddr(const sockaddr_in& sa) {
  return SocketAddress{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

}  // namespace netdetail

// Port 0 lets the system pick a free port, which GetLocalAddress then tells.
int Bind(Socket s, const SocketAddress& local) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  sockaddr_in sa = netdetail::ToSockaddr(local);
  if (bind(state->fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return FailErrno();
  return 0;
}

int GetLocalAddress(Socket s, SocketAddress& local) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(state->fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
  // Written only on success; after a failure the caller's value is unchanged.
  local = netdetail::FromSockaddr(sa);
  return 0;
}

// A socket with no peer fails with WSAENOTCONN, and peer keeps its old value.
int GetPeerAddress(Socket s, SocketAddress& peer) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getpeername(state->fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
  peer = netdetail::FromSockaddr(sa);
  return 0;
}

int SetLinger(Socket s, bool on, int seconds) {
  // The range is checked even when on is false.
  if (seconds < 0 || seconds > 0xFFFF) return Fail(WSAEINVAL);
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  // On with 0 seconds makes closing a TCP connection discard unsent data and reset it; off lets
  // close return at once while the system sends the rest.
  linger value{on ? 1 : 0, seconds};
  if (setsockopt(state->fd, SOL_SOCKET, SO_LINGER, &value, sizeof value) != 0) return FailErrno();
  return 0;
}

int SetNoDelay(Socket s, bool on) {
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  // Datagram sockets are turned away here. Local stream sockets have the kind Stream too, so for
  // them the system's own answer to the TCP option decides.
  if (state->kind != netdetail::SocketKind::Stream) return Fail(WSAENOPROTOOPT);
  return SetIntOption(s, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

int SetKeepAlive(Socket s, bool on) { return SetIntOption(s, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0); }

// The system treats the size as a request: Linux doubles it for its own bookkeeping and keeps it
// within its limits, so reading the option back gives another number.
int SetReceiveBufferSize(Socket s, int bytes) {
  if (bytes < 0) return Fail(WSAEINVAL);
  return SetIntOption(s, SOL_SOCKET, SO_RCVBUF, bytes);
}

int SetSendBufferSize(Socket s, int bytes) {
  if (bytes < 0) return Fail(WSAEINVAL);
  return SetIntOption(s, SOL_SOCKET, SO_SNDBUF, bytes);
}

// Has to come before Bind to affect whether the address can be taken.
int SetReuseAddress(Socket s, bool on) { return SetIntOption(s, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }

int OpenSocketCount() { return netdetail::SocketCount(); }

}  // namespace platform
