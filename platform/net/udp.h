// UDP: datagram sockets and the multicast feeds.
//
// The broadcast is multicast on loopback in the demo and the tests: the
// receiver joins the group on the interface the setting "multicast interface"
// names (127.0.0.1), because a join on any interface does not hear a loopback
// sender, and the sender sends through that same interface with TTL 0 and
// loop-back on, so nothing leaves the machine.
#pragma once

#include <cstdint>

#include "platform/net/socket.h"

namespace platform {

// A datagram socket, or INVALID_SOCKET with the error in LastSocketError().
Socket OpenUdpSocket();

// Bytes sent (the whole datagram), or SOCKET_ERROR.
int SendTo(Socket s, const void* data, int length, const SocketAddress& to);
// Receives one datagram: its length, or SOCKET_ERROR. A datagram longer than
// `length` fills the buffer and fails with WSAEMSGSIZE rather than passing
// for a short one. `from` may be null. Lets the next FD_READ be posted.
int ReceiveFrom(Socket s, void* buffer, int length, SocketAddress* from);

// Receives the datagrams waiting, up to `count` (at most kMaxReceiveBatch)
// in one call: datagram i fills buffers + i * bufferSize and its length is
// lengths[i], or -1 for one longer than bufferSize (cut: not to be taken for
// whole; the others are unharmed). The number received (waiting for the first
// on a blocking socket), or SOCKET_ERROR (WSAEWOULDBLOCK when none waits).
// Lets the next FD_READ be posted, as one ReceiveFrom does.
inline constexpr int kMaxReceiveBatch = 64;
int ReceiveBatch(Socket s, uint8_t* buffers, int bufferSize, int count, int* lengths);

// Waits at most `timeoutMs` for a datagram to be waiting: 1 when one is, 0
// when the time passed first, SOCKET_ERROR. For a receiving thread that must
// look at its stop flag between receives.
int WaitForDatagram(Socket s, int timeoutMs);

// IP_ADD_MEMBERSHIP / IP_DROP_MEMBERSHIP on the interface with that address
// (kInaddrAny: the system's choice). A group outside 224.0.0.0/4 is refused
// with WSAEINVAL.
int JoinMulticastGroup(Socket s, uint32_t group, uint32_t interfaceAddress);
int LeaveMulticastGroup(Socket s, uint32_t group, uint32_t interfaceAddress);
int SetMulticastInterface(Socket s, uint32_t interfaceAddress);  // IP_MULTICAST_IF
int SetMulticastTtl(Socket s, int ttl);                          // IP_MULTICAST_TTL, 0..255
int SetMulticastLoop(Socket s, bool on);                         // IP_MULTICAST_LOOP

}  // namespace platform
