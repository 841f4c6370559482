// Inside the socket layer only: the table of this process's sockets, the
// state AsyncSelect keeps per socket, and the sets that turn readiness into
// posted notices.
//
// Each thread that asks for notices has one socket set (an epoll set), the
// readiness source of its queue: the thread's own waits watch it, so a ready
// socket wakes the thread that handles it, and a post to the thread collects
// it first, so notices and messages keep the order in which they came. A
// thread whose waits run another event loop (a renderer's) or that has ended
// has its set collected by the process's poller thread instead; that thread
// also retries notices a full queue could not take.
//
// Locking: the table has one mutex, held only to find, add or remove an
// entry; each socket has its own, held while its notice state changes and
// while a notice is posted, so a CloseSocket that has taken it knows no
// notice for the socket can follow. A set's collecting lock is taken before a
// socket's, never while holding one. Never take the table mutex while holding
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
class SocketSet;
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

  // The AsyncSelect request, and the set of the queue's thread that watches
  // the socket for it.
  std::weak_ptr<ThreadQueue> queue;
  std::shared_ptr<SocketSet> set;
  Hwnd hwnd = 0;
  uint32_t message = 0;
  long events = 0;
  // Which notices may be posted now (the level-triggered re-enabling).
  bool readArmed = false;
  // The socket became ready while its FD_READ waited to be read: the
  // receive that follows looks again.
  bool readPending = false;
  // An event told of the peer's end (or an error): a receive that emptied
  // the socket may have left the end to tell, so the next looks.
  bool peerEndSeen = false;
  bool writeArmed = false;
  bool acceptArmed = false;
  bool closePosted = false;
  bool eofSeen = false;
  bool hupSeen = false;
  // Notices a full queue could not take yet, in order.
  std::deque<LParam> unposted;

  bool inEpoll = false;
  uint32_t epollEvents = 0;  // what the set was last told to watch for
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

// The socket set of the queue's thread, made on first use; null (and
// WSAENOBUFS) when none can be made.
std::shared_ptr<SocketSet> SetOfQueue(ThreadQueue& queue);
// With state.mutex held: the socket is watched by `set` from now on.
void MoveToSet(SocketState& state, const std::shared_ptr<SocketSet>& set);

// With state.mutex held. Watches the socket for what its request and arms
// call for now; `force` re-enables the watch even when that did not change.
// A connected stream is watched edge-triggered (each arrival is told once,
// and the arms decide what is posted), so its notices need no change of
// the watch; every other socket one-shot, re-enabled after each event.
void UpdateInterest(SocketState& state, bool force);
// With state.mutex held. Lets the next FD_READ be posted after a receive:
// at once when data still waits (no trip through the set, so a burst of
// datagrams is drained at the pace of the receives), else when data comes.
// `drained`: the receive just found nothing more waiting, so no look is needed.
void RearmRead(SocketState& state, bool drained = false);
// With state.mutex held. Posts the notice, or keeps it for later when the
// queue is full.
void Emit(SocketState& state, long event, int error);

sockaddr_in ToSockaddr(const SocketAddress& address);
SocketAddress FromSockaddr(const sockaddr_in& address);

// SOCKET_ERROR with `error` as the last error.
int Fail(int error);
// SOCKET_ERROR with the error for errno.
int FailErrno();
// Waits up to `timeoutMs` (a negative wait is none) for `fd` to have
// something to read: 1 when it has, 0 when the time ran out, SOCKET_ERROR
// with the last error set when the wait failed. A signal does not end it.
int WaitReadable(int fd, int timeoutMs);

}  // namespace platform::netdetail
