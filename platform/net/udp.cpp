/*
 * Implements datagram sockets on top of the host's IPv4 calls, keeping Winsock's way of reporting
 * errors. Each call checks its arguments, looks the handle up in the shared socket table, runs the
 * host call on the descriptor found there and turns a failure into a socket error code. Sends and
 * receives also update the socket's notice state under its mutex, since that is what lets the next
 * read or write notice be posted.
 */
#include "platform/net/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/socket_table.h"

namespace platform {
namespace {

using netdetail::Fail;
using netdetail::FailErrno;
using netdetail::FindSocket;
using netdetail::SocketKind;

// A null result means that the error code has already been set, by the lookup or here for the
// wrong kind of socket, so callers just return SOCKET_ERROR.
netdetail::StatePtr FindDatagramSocket(Socket s) {
  auto state = FindSocket(s);
  if (state && state->kind != SocketKind::Datagram) {
    Fail(WSAENOPROTOOPT);
    return nullptr;
  }
  return state;
}

// Joining and leaving differ only in the option passed in. Addresses arrive in host byte order and
// are converted here. The group is checked first, so a bad group on a bad handle reports
// WSAEINVAL.
int Membership(Socket s, int option, uint32_t group, uint32_t interfaceAddress) {
  if (!IsMulticastAddress(group)) return Fail(WSAEINVAL);
  auto state = FindDatagramSocket(s);
  if (!state) return SOCKET_ERROR;
  ip_mreq request{};
  request.imr_multiaddr.s_addr = htonl(group);
  request.imr_interface.s_addr = htonl(interfaceAddress);
  if (setsockopt(state->fd, IPPROTO_IP, option, &request, sizeof request) != 0) return FailErrno();
  return 0;
}

}  // namespace

int WaitForDatagram(Socket s, int timeoutMs) {
  auto state = FindDatagramSocket(s);
  if (!state) return SOCKET_ERROR;
  return netdetail::WaitReadable(state->fd, timeoutMs);
}

Socket OpenUdpSocket() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  return netdetail::AddSocket(fd, SocketKind::Datagram);
}

int SendTo(Socket s, const void* data, int length, const SocketAddress& to) {
  if (length < 0) return Fail(WSAEINVAL);
  // A null pointer is accepted with length 0, because an empty datagram is a valid one.
  if (!data && length > 0) return Fail(WSAEFAULT);
  if (to.port == 0) return Fail(WSAEADDRNOTAVAIL);
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  sockaddr_in sa = netdetail::ToSockaddr(to);
  ssize_t n;
  // A signal may interrupt the call before anything was sent, so it is simply repeated.
  do {
    n = sendto(state->fd, data, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa),
               sizeof sa);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return static_cast<int>(n);
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    // No room: write interest is armed under the lock before the error is returned, so that the
    // caller can be told when sending is possible again.
    std::lock_guard lock(state->mutex);
    state->writeArmed = true;
    netdetail::UpdateInterest(*state, false);
    return Fail(WSAEWOULDBLOCK);
  }
  return FailErrno();
}

int ReceiveFrom(Socket s, void* buffer, int length, SocketAddress* from) {
  if (length < 0) return Fail(WSAEINVAL);
  if (!buffer && length > 0) return Fail(WSAEFAULT);
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  sockaddr_in sa{};
  iovec part{buffer, static_cast<size_t>(length)};
  msghdr header{};
  header.msg_name = &sa;
  header.msg_namelen = sizeof sa;
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  ssize_t n;
  do {
    n = recvmsg(state->fd, &header, 0);
  } while (n < 0 && errno == EINTR);
  // Saved at once, because the locking and rearming below may overwrite errno.
  int e = n < 0 ? errno : 0;
  {
    // Done after failures too. If an error skipped this step, a program that makes one receive per
    // notice might get no further notice.
    std::lock_guard lock(state->mutex);
    netdetail::RearmRead(*state);
  }
  if (n < 0) {
    if (e == EAGAIN || e == EWOULDBLOCK) return Fail(WSAEWOULDBLOCK);
    return Fail(SocketErrorFromErrno(e));
  }
  // Filled in before the check for truncation, so the caller learns the sender even of a datagram
  // that was too long.
  if (from) *from = netdetail::FromSockaddr(sa);
  // A datagram cut to the buffer must not pass for a whole one.
  if (header.msg_flags & MSG_TRUNC) return Fail(WSAEMSGSIZE);
  return static_cast<int>(n);
}

int ReceiveBatch(Socket s, uint8_t* buffers, int bufferSize, int count, int* lengths) {
  if (count <= 0 || count > kMaxReceiveBatch || bufferSize < 0) return Fail(WSAEINVAL);
  if (!buffers || !lengths) return Fail(WSAEFAULT);
  auto state = FindSocket(s);
  if (!state) return SOCKET_ERROR;
  iovec parts[kMaxReceiveBatch];
  mmsghdr headers[kMaxReceiveBatch];
  for (int i = 0; i < count; ++i) {
    // The caller passes one block cut into equal slots. With a bufferSize of 2048, slot 2 starts
    // at byte 4096. Widening before the multiplication keeps a large product from overflowing an
    // int.
    parts[i] = {buffers + static_cast<size_t>(i) * static_cast<size_t>(bufferSize), static_cast<size_t>(bufferSize)};
    headers[i] = {};
    headers[i].msg_hdr.msg_iov = &parts[i];
    headers[i].msg_hdr.msg_iovlen = 1;
  }
  int n;
  do {
    // MSG_WAITFORONE lets a blocking socket wait for the first datagram only; after that the call
    // takes what is already there and returns.
    n = recvmmsg(state->fd, headers, static_cast<unsigned>(count), MSG_WAITFORONE, nullptr);
  } while (n < 0 && errno == EINTR);
  int e = n < 0 ? errno : 0;
  {
    // Fewer than asked for: nothing more was waiting, no need to look again.
    std::lock_guard lock(state->mutex);
    // With 8 asked for and 3 received the flag is true. With all 8 received more may be waiting,
    // and after an error nothing is known, so both pass false.
    netdetail::RearmRead(*state, n >= 0 && n < count);
  }
  if (n < 0) {
    if (e == EAGAIN || e == EWOULDBLOCK) return Fail(WSAEWOULDBLOCK);
    return Fail(SocketErrorFromErrno(e));
  }
  for (int i = 0; i < n; ++i) {
    // A cut datagram is marked with -1 but still counts in the result, so callers must look at
    // each length. Entries from n onward are not written.
    const bool cut = (headers[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
    lengths[i] = cut ? -1 : static_cast<int>(headers[i].msg_len);
  }
  return n;
}

int JoinMulticastGroup(Socket s, uint32_t group, uint32_t interfaceAddress) {
  return Membership(s, IP_ADD_MEMBERSHIP, group, interfaceAddress);
}

int LeaveMulticastGroup(Socket s, uint32_t group, uint32_t interfaceAddress) {
  return Membership(s, IP_DROP_MEMBERSHIP, group, interfaceAddress);
}

int SetMulticastInterface(Socket s, uint32_t interfaceAddress) {
  auto state = FindDatagramSocket(s);
  if (!state) return SOCKET_ERROR;
  in_addr address{htonl(interfaceAddress)};
  if (setsockopt(state->fd, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address) != 0) return FailErrno();
  return 0;
}

int SetMulticastTtl(Socket s, int ttl) {
  // Checked before the handle is looked up. 0 is allowed and keeps the datagrams on this host.
  if (ttl < 0 || ttl > 255) return Fail(WSAEINVAL);
  auto state = FindDatagramSocket(s);
  if (!state) return SOCKET_ERROR;
  if (setsockopt(state->fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) return FailErrno();
  return 0;
}

int SetMulticastLoop(Socket s, bool on) {
  auto state = FindDatagramSocket(s);
  if (!state) return SOCKET_ERROR;
  // The option is handed over as an int, so the flag is turned into 1 or 0 first.
  int value = on ? 1 : 0;
  if (setsockopt(state->fd, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof value) != 0) return FailErrno();
  return 0;
}

}  // namespace platform
