// Socket readiness as window messages: AsyncSelect(socket, window, message,
// events) asks for `message` to be posted with wParam = the socket and
// lParam = event | (error << 16) whenever one of `events` happens.
//
// The messages go to the queue of the thread that called AsyncSelect (the
// window's own thread, which dispatches them to the window by handle). That
// thread's own waits watch its sockets: a socket that becomes ready wakes it
// and its notice is queued there, behind the messages posted before and ahead
// of those posted after (a post collects what is ready first); no other
// thread passes it on. A thread whose waits run a renderer's event loop, or
// that has ended, has its notices posted by the process's poller thread.
// They follow the level-triggered rules the programs rely on:
// - FD_READ is posted once, and again only after the program has called
//   Receive / ReceiveFrom, when data is still waiting. It is not posted for a
//   stream's end: that is FD_CLOSE.
// - FD_WRITE is posted when a connection is made (after FD_CONNECT, or when
//   AsyncSelect is called on a connected socket), and again after a Send or
//   SendTo failed with WSAEWOULDBLOCK, once there is room.
// - FD_ACCEPT is posted once, and again after Accept when connections still wait.
// - FD_CONNECT is posted once per Connect: error 0, or the failure
//   (WSAECONNREFUSED, WSAETIMEDOUT, ...).
// - FD_CLOSE is posted once, when the peer has closed and everything it sent
//   has been read (error 0), or at once when the connection is reset
//   (WSAECONNRESET) or broken. A socket asking for FD_CLOSE but not FD_READ
//   hears the close even with data unread.
// - FD_OOB is accepted in the mask and never posted: no peer sends urgent data.
// Calling AsyncSelect again replaces the request and makes the socket
// non-blocking; events 0 stops the notices. A notice that cannot be posted
// because the queue is full is posted later, never lost; CloseSocket ends
// them all (see socket.h).
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/net/socket.h"

namespace platform {

inline constexpr long FD_READ = 1;
inline constexpr long FD_WRITE = 2;
inline constexpr long FD_OOB = 4;
inline constexpr long FD_ACCEPT = 8;
inline constexpr long FD_CONNECT = 16;
inline constexpr long FD_CLOSE = 32;
inline constexpr long kAllSocketEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// 0, or SOCKET_ERROR (WSAENOTSOCK, WSAEINVAL for events outside the six).
// A window handle of 0 posts thread messages.
int AsyncSelect(Socket s, Hwnd hwnd, uint32_t message, long events);
// The same, posting to the queue of another thread of this process.
int AsyncSelect(Socket s, ThreadId thread, Hwnd hwnd, uint32_t message, long events);

// The two halves of a notice's lParam.
inline uint16_t SelectEvent(LParam lParam) { return static_cast<uint16_t>(lParam & 0xFFFF); }
inline uint16_t SelectError(LParam lParam) { return static_cast<uint16_t>((lParam >> 16) & 0xFFFF); }
inline LParam MakeSelectReply(long event, int error) {
  return static_cast<LParam>((static_cast<uint32_t>(error) << 16) | (static_cast<uint32_t>(event) & 0xFFFF));
}

}  // namespace platform
