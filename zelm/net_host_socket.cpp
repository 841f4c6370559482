/*
 * Carries the link over one platform TCP socket, which the object owns from construction until
 * Close or the destructor. The calls that connect, send, receive and ask for events pass their
 * result through Remember, so LastError answers for the latest of those and not for the option or
 * address calls.
 */
#include "zelm/net_host_socket.h"

#include "platform/net/async_select.h"
#include "platform/net/tcp.h"

namespace zelm {
namespace {

constexpr int kLinkReceiveBuffer = 32'768;

class NetHostSocket final : public HostSocket {
 public:
  explicit NetHostSocket(platform::Socket s) : socket_(s) {}
  ~NetHostSocket() override { Close(); }

  uint32_t Handle() const override { return socket_; }

  int Connect(const std::string& address, int port) override {
    const uint32_t ip = platform::InetAddr(address);
    // A port the socket layer cannot carry reaches nobody.
    const uint16_t wirePort = (port > 0 && port <= 65535) ? static_cast<uint16_t>(port) : 0;
    // Casting without the range check would turn 70000 into 4464, a port somebody might listen on.
    return Remember(platform::Connect(socket_, platform::SocketAddress{ip, wirePort}));
  }

  std::string LocalAddressText() override {
    platform::SocketAddress local;
    if (platform::GetLocalAddress(socket_, local) != 0) return std::string();
    return platform::FormatIpv4(local.ip);
  }

  void SetLinkOptions() override {
    // Linger on with zero seconds means that closing does not wait for unsent data.
    platform::SetLinger(socket_, true, 0);
    platform::SetNoDelay(socket_, true);
    platform::SetReceiveBufferSize(socket_, kLinkReceiveBuffer);
  }

  int AsyncSelect(Hwnd window, uint32_t message, long events) override {
    return Remember(platform::AsyncSelect(socket_, window, message, events));
  }

  int Send(const void* data, int length) override { return Remember(platform::Send(socket_, data, length)); }
  int Receive(void* buffer, int length) override { return Remember(platform::Receive(socket_, buffer, length)); }
  int LastError() const override { return lastError_; }

  void Close() override {
    // INVALID_SOCKET marks a closed socket, so the destructor after an explicit Close does
    // nothing.
    if (socket_ == platform::INVALID_SOCKET) return;
    platform::ShutdownSocket(socket_, platform::SD_BOTH);
    platform::CloseSocket(socket_);
    socket_ = platform::INVALID_SOCKET;
  }

 private:
  int Remember(int result) {
    // The error is fetched at once, before another socket call can replace it; a success sets it
    // back to 0.
    lastError_ = result == platform::SOCKET_ERROR ? platform::LastSocketError() : 0;
    return result;
  }

  platform::Socket socket_;
  int lastError_ = 0;
};

}  // namespace

std::unique_ptr<HostSocket> OpenNetHostSocket() {
  const platform::Socket s = platform::OpenTcpSocket();
  if (s == platform::INVALID_SOCKET) return nullptr;
  return std::make_unique<NetHostSocket>(s);
}

}  // namespace zelm
