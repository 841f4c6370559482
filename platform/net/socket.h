// Socket handles, the error numbers the programs compare, and what every kind
// of socket shares: closing, shutting down, binding, addresses and options.
//
// A handle names one socket of this process and is never given out again
// while the process runs, so a notice still queued for a closed socket names
// no socket at all: every call on it fails with WSAENOTSOCK instead of
// reaching whatever socket was opened next.
//
// Calls follow the shape the programs were written for: a result of
// SOCKET_ERROR (or INVALID_SOCKET) and the error number in LastSocketError(),
// which is kept per thread. Error numbers are the ones the programs log and
// compare (WSAEWOULDBLOCK 10035, WSAECONNRESET 10054, WSAECONNREFUSED 10061...).
//
// New sockets block until AsyncSelect (async_select.h) or
// SetSocketNonBlocking makes them non-blocking; no socket is inherited by a
// program this one starts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/address.h"

namespace platform {

using Socket = uint32_t;
inline constexpr Socket INVALID_SOCKET = 0xFFFFFFFFu;  // 0 is never given out either
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSANO_DATA = 11004;

// The error of the last failed call on this thread (0 after none).
int LastSocketError();
void SetLastSocketError(int error);
// The error number for a system errno value.
int SocketErrorFromErrno(int errnoValue);
// "WSAECONNRESET" and the like, for log lines and test messages.
std::string SocketErrorName(int error);

// The socket library's start and release, which the programs pair around
// their connections. Nothing needs starting here; a version outside 1.1..2.2
// is refused with WSAVERNOTSUPPORTED, as it would be where the programs began.
int StartSocketLibrary(int major, int minor);
void ReleaseSocketLibrary();

// Closes the socket. After it returns no notice for the socket is posted any
// more; one already queued names a closed handle. 0 or SOCKET_ERROR.
int CloseSocket(Socket s);

inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;
int ShutdownSocket(Socket s, int how);

// ioctlsocket(FIONBIO): refused with WSAEINVAL while AsyncSelect has notices on.
int SetSocketNonBlocking(Socket s, bool nonBlocking);
// ioctlsocket(FIONREAD): bytes waiting (a stream) or the next datagram's size.
int AvailableBytes(Socket s, int& bytes);

int Bind(Socket s, const SocketAddress& local);
int GetLocalAddress(Socket s, SocketAddress& local);
int GetPeerAddress(Socket s, SocketAddress& peer);

// Options. Each returns 0 or SOCKET_ERROR.
int SetLinger(Socket s, bool on, int seconds);  // on with 0: close resets the connection
int SetNoDelay(Socket s, bool on);              // TCP_NODELAY
int SetKeepAlive(Socket s, bool on);            // SO_KEEPALIVE
int SetReceiveBufferSize(Socket s, int bytes);  // SO_RCVBUF
int SetSendBufferSize(Socket s, int bytes);     // SO_SNDBUF
int SetReuseAddress(Socket s, bool on);         // SO_REUSEADDR

// Sockets of this process not yet closed (a test checks it closed its own).
int OpenSocketCount();

}  // namespace platform
