/*
 * Prepares a new non-blocking socket for a link and starts its connect. FreshHostSocket must
 * succeed first, because StartHostConnect uses the handle it stores; the window message then
 * reports the outcome.
 */
#include "gaqd/hosts/host_socket.h"

#include <optional>

#include "gaqd/app/gateway.h"
#include "platform/net/address.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"

bool FreshHostSocket(TraderSlot& slot, Sock& link, char kind) {
  Gateway& g = slot.gateway();
  link.Close();
  const platform::Socket s = platform::OpenTcpSocket();
  if (s == platform::INVALID_SOCKET) return false;
  platform::SetReuseAddress(s, true);
  platform::AsyncSelect(s, g.socketWindow, g.socketMessage, platform::kAllSocketEvents);
  link.handle = s;
  link.kind = kind;
  link.owner = &slot;
  link.bytesReceived = 0;
  return true;
}

int StartHostConnect(Sock& link, const std::string& host, int32_t port) {
  const std::optional<uint32_t> ip = platform::ParseIpv4(host);
  // The range is checked before the cast, which would turn 65536 into port 0.
  if (!ip || port <= 0 || port > 65535) return platform::WSAEADDRNOTAVAIL;
  if (platform::Connect(link.handle, {*ip, static_cast<uint16_t>(port)}) == 0) return 0;
  const int error = platform::LastSocketError();
  // WSAEWOULDBLOCK means the connect is still under way, so it counts as started.
  return error == platform::WSAEWOULDBLOCK ? 0 : error;
}
