// Inside the socket layer only: the table of this process's sockets, the
// state AsyncSelect keeps per socket, and the one poller thread that turns
// readiness into posted notices.
//
// Locking: the table has one mutex, held only to find, add or remove an
// entry; each socket has its own, held while its notice state changes and
// while a notice is posted, so a CloseSocket that has taken it knows no
// notice for the socket can follow. Never take the table mutex while holding
// a socket's.
#pragma once

#include <netinet/in.h>

#include <deque>
#include <memory>
#include <mutex>

#include "platform/kernel/thread_queue.h"
#include "platform/net/socket.h"

namespace platform::netdetail {

enum class SocketKind { Stream, Datagram };
enum class StreamPhase { Fresh, Connecting, Connected, Listening };

struct SocketState {
  SocketState(int fd, SocketKind kind) : fd(fd), kind(kind) {}
  ~SocketState();  // closes the descriptor, once nobody is using it
  SocketState(const SocketState&) = delete;
  SocketState& operator=(const SocketState&) = delete;

  const int fd;
  const SocketKind kind;
  Socket handle = INVALID_SOCKET;

  std::mutex mutex;
  bool closed = false;
  StreamPhase phase = StreamPhase::Fresh;
  bool nonBlocking = false;
  bool sendShut = false;
  // The error that broke the connection, kept for the calls that follow,
  // because the system reports it only once.
  int stickyError = 0;

  // The AsyncSelect request.
  std::weak_ptr<ThreadQueue> queue;
  Hwnd hwnd = 0;
  uint32_t message = 0;
  long events = 0;
  // Which notices may be posted now (the level-triggered re-enabling).
  bool readArmed = false;
  bool writeArmed = false;
  bool acceptArmed = false;
  bool closePosted = false;
  bool eofSeen = false;
  bool hupSeen = false;
  // Notices a full queue could not take yet, in order.
  std::deque<LParam> unposted;

  bool inEpoll = false;
  uint32_t epollMask = 0;
};

using StatePtr = std::shared_ptr<SocketState>;

// Takes ownership of `fd` (closing it when no handle can be given).
Socket AddSocket(int fd, SocketKind kind);
Socket AddSocket(const StatePtr& state);
// The socket's state, or null (and WSAENOTSOCK as the last error).
StatePtr FindSocket(Socket s);
// Removes the handle from the table; null when it names no socket.
StatePtr TakeSocket(Socket s);
int SocketCount();

// With state.mutex held. Watches the socket for what its request and arms
// call for now; `force` re-enables the watch even when that did not change.
void UpdateInterest(SocketState& state, bool force);
// With state.mutex held. Lets the next FD_READ be posted after a receive:
// at once when data still waits (no trip through the poller, so a burst of
// datagrams is drained at the pace of the receives), else when data comes.
void RearmRead(SocketState& state);
// With state.mutex held. Posts the notice, or keeps it for later when the
// queue is full.
void Emit(SocketState& state, long event, int error);

sockaddr_in ToSockaddr(const SocketAddress& address);
SocketAddress FromSockaddr(const sockaddr_in& address);

// SOCKET_ERROR with `error` as the last error.
int Fail(int error);
// SOCKET_ERROR with the error for errno.
int FailErrno();

}  // namespace platform::netdetail
