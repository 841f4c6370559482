// TCP: stream sockets to and from the local peers.
//
// On a blocking socket Connect, Accept, Send and Receive wait as the system's
// calls do. On a non-blocking one (after AsyncSelect) they return at once:
// - Connect gives SOCKET_ERROR with WSAEWOULDBLOCK and the outcome arrives as
//   FD_CONNECT, its error in the high word (WSAECONNREFUSED when nothing
//   listens), even when the outcome is known at once, so a program has one
//   road for it. Without FD_CONNECT asked for, a failure known at once is
//   returned by the call.
// - Send takes what fits and returns that count, which may be fewer bytes than
//   given: the caller sends the rest. When nothing fits it fails with
//   WSAEWOULDBLOCK, and FD_WRITE follows once there is room.
// - Receive returns the bytes waiting (at most `length`), 0 once the peer has
//   closed and everything is read, or WSAEWOULDBLOCK when nothing waits.
// Every Receive and Accept call, whatever its result, lets the next FD_READ or
// FD_ACCEPT be posted, so a program that reads only part of what waits is told
// again.
#pragma once

#include <atomic>

#include "platform/net/socket.h"

namespace platform {

// A stream socket, or INVALID_SOCKET with the error in LastSocketError().
Socket OpenTcpSocket();

// Refuses the address 0.0.0.0 and port 0 with WSAEADDRNOTAVAIL.
int Connect(Socket s, const SocketAddress& peer);
// A blocking connect that waits at most `timeoutMs` for the peer (WSAETIMEDOUT
// after it) and gives up early with WSAEINTR once `stop` (when given) holds,
// which it looks at every tenth of a second: for a thread that must end when
// its program does. The socket must be a fresh blocking stream socket.
int ConnectWithin(Socket s, const SocketAddress& peer, int timeoutMs, const std::atomic<bool>* stop = nullptr);

// A listener bound to port 0 gets a free port; GetLocalAddress tells which.
int Listen(Socket s, int backlog);
// The accepted connection, or INVALID_SOCKET. It takes over the listener's
// AsyncSelect request (window, message, events); `peer` may be null.
Socket Accept(Socket s, SocketAddress* peer);

// Bytes sent, or SOCKET_ERROR. A peer that has gone gives WSAECONNRESET (or
// WSAESHUTDOWN after this side shut sending down), never a signal.
int Send(Socket s, const void* data, int length);
// Bytes received, 0 at the peer's orderly close, or SOCKET_ERROR.
int Receive(Socket s, void* buffer, int length);

// Waits at most `timeoutMs` for a stream to have something to receive (data,
// or the peer's close): 1 when it has, 0 when the time passed first,
// SOCKET_ERROR. For a blocking exchange that must not wait for ever on a
// peer that never answers.
int WaitForStreamData(Socket s, int timeoutMs);

}  // namespace platform
