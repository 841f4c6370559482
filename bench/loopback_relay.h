// Plain loopback TCP pieces the benchmarks set the suite against: a blocking
// client of the workstation link's frames (i32 channel, i32 length, body,
// little-endian), and relays made of blocking threads that pass those frames
// on one by one, each frame its own send. Plain POSIX sockets, so a baseline
// costs the sockets and the threads and nothing of the suite. Every read
// waits at most the socket's receive timeout (10 s).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace benchnet {

constexpr size_t kFrameHeader = 8;
constexpr size_t kLargestFrame = 1 << 20;

inline void TuneSocket(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  timeval wait{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

// A blocking connection to 127.0.0.1:port; -1 when refused.
inline int ConnectLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  TuneSocket(fd);
  return fd;
}

// Two connected ends on the loopback.
inline std::pair<int, int> ConnectedPair() {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    close(listener);
    return {-1, -1};
  }
  const int a = ConnectLoopback(ntohs(at.sin_port));
  const int b = a < 0 ? -1 : accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  if (b >= 0) TuneSocket(b);
  return {a, b};
}

inline bool SendAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

inline std::vector<uint8_t> Frame(int32_t channel, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(kFrameHeader + body.size());
  const uint32_t words[2] = {uint32_t(channel), uint32_t(body.size())};
  std::memcpy(f.data(), words, sizeof words);
  std::copy(body.begin(), body.end(), f.begin() + long(kFrameHeader));
  return f;
}

// Reads frames off a blocking socket: one receive takes what the socket has,
// the frames are cut from that. The buffer is made once, room for the
// largest frame, and never cleared: a receive costs the call and the copy.
class FrameReader {
 public:
  explicit FrameReader(int fd = -1) : fd_(fd) {}
  void Reset(int fd) {
    fd_ = fd;
    begin_ = end_ = 0;
  }
  // The next whole frame (header and body); empty when the peer closed, the
  // wait ran out or the length is impossible.
  std::optional<std::span<const uint8_t>> Next() {
    for (;;) {
      const size_t have = end_ - begin_;
      if (have >= kFrameHeader) {
        uint32_t length = 0;
        std::memcpy(&length, buffer_.get() + begin_ + 4, 4);
        if (length > kLargestFrame) return std::nullopt;
        if (have >= kFrameHeader + length) {
          std::span<const uint8_t> frame(buffer_.get() + begin_, kFrameHeader + length);
          begin_ += frame.size();
          return frame;
        }
      }
      if (!buffer_) buffer_.reset(new uint8_t[kBufferSize]);  // left unset: every byte read is received first
      if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, have);
        begin_ = 0;
        end_ = have;
      }
      const ssize_t n = recv(fd_, buffer_.get() + end_, kBufferSize - end_, 0);
      if (n <= 0) return std::nullopt;
      end_ += size_t(n);
    }
  }

 private:
  static constexpr size_t kBufferSize = kFrameHeader + kLargestFrame + 65536;
  int fd_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

// A blocking client of the link: frames out, frames in.
class LinkClient {
 public:
  LinkClient() = default;
  explicit LinkClient(int fd) { Adopt(fd); }
  ~LinkClient() { Close(); }
  LinkClient(const LinkClient&) = delete;
  LinkClient& operator=(const LinkClient&) = delete;

  bool Connect(uint16_t port) {
    Adopt(ConnectLoopback(port));
    return fd_ >= 0;
  }
  void Adopt(int fd) {
    Close();
    fd_ = fd;
    reader_.Reset(fd);
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Fd() const { return fd_; }
  bool Send(const std::vector<uint8_t>& bytes) { return SendAll(fd_, bytes.data(), bytes.size()); }
  bool SendFrame(int32_t channel, const std::vector<uint8_t>& body) { return Send(Frame(channel, body)); }
  std::optional<std::span<const uint8_t>> ReadFrame() { return reader_.Next(); }
  // The next frame whose body begins with `code`, skipping the others.
  std::optional<std::span<const uint8_t>> FrameWithCode(int32_t code) {
    for (;;) {
      auto frame = reader_.Next();
      if (!frame) return std::nullopt;
      int32_t got = 0;
      if (frame->size() >= kFrameHeader + 4) std::memcpy(&got, frame->data() + kFrameHeader, 4);
      if (got == code) return frame;
    }
  }

 private:
  int fd_ = -1;
  FrameReader reader_;
};

// Passes every frame from `from` to `to`, one send per frame, until either
// end closes.
inline void RelayFrames(int from, int to) {
  FrameReader reader(from);
  while (auto frame = reader.Next()) {
    if (!SendAll(to, frame->data(), frame->size())) return;
  }
}

// client <-> relay <-> echo: the workstation's end, one process in the
// middle (its two sockets and a blocking thread each way), and a peer that
// answers each frame with itself. Two hops each way, as a request that goes
// through the gateway to the host and back.
class TwoHopRelay {
 public:
  TwoHopRelay() {
    auto [client, relayIn] = ConnectedPair();
    auto [relayOut, echo] = ConnectedPair();
    client_.Adopt(client);
    fds_ = {relayIn, relayOut, echo};
    up_ = std::thread([relayIn, relayOut] { RelayFrames(relayIn, relayOut); });
    down_ = std::thread([relayIn, relayOut] { RelayFrames(relayOut, relayIn); });
    echo_ = std::thread([echo] { RelayFrames(echo, echo); });
  }
  ~TwoHopRelay() {
    shutdown(client_.Fd(), SHUT_RDWR);
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    up_.join();
    down_.join();
    echo_.join();
    for (int fd : fds_) close(fd);
  }
  bool Ok() const { return client_.Fd() >= 0 && fds_[2] >= 0; }
  LinkClient& Client() { return client_; }

 private:
  LinkClient client_;
  std::vector<int> fds_;
  std::thread up_, down_, echo_;
};

// source -> relay -> client: a burst written frame by frame by a peer,
// passed on frame by frame by the process in the middle, read by the client.
class OneWayRelay {
 public:
  OneWayRelay() {
    auto [source, relayIn] = ConnectedPair();
    auto [relayOut, client] = ConnectedPair();
    source_ = source;
    client_.Adopt(client);
    fds_ = {relayIn, relayOut};
    relay_ = std::thread([relayIn, relayOut] { RelayFrames(relayIn, relayOut); });
  }
  ~OneWayRelay() {
    shutdown(source_, SHUT_RDWR);
    shutdown(client_.Fd(), SHUT_RDWR);
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    relay_.join();
    close(source_);
    for (int fd : fds_) close(fd);
  }
  bool Ok() const { return source_ >= 0 && client_.Fd() >= 0; }
  int Source() const { return source_; }
  LinkClient& Client() { return client_; }

 private:
  int source_ = -1;
  LinkClient client_;
  std::vector<int> fds_;
  std::thread relay_;
};

// The fill burst's baseline: `count` frames of `body` (channel 0, its code
// in its first four bytes) written one by one into the relay's source by a
// thread of their own, passed on one by one, read one by one by its client.
// False when the relay broke.
inline bool PassBurst(OneWayRelay& relay, const std::vector<uint8_t>& body, int count) {
  const std::vector<uint8_t> frame = Frame(0, body);
  int32_t code = 0;
  std::memcpy(&code, body.data(), sizeof code);
  std::thread host([&] {
    for (int i = 0; i < count; ++i)
      if (!SendAll(relay.Source(), frame.data(), frame.size())) return;
  });
  int got = 0;
  while (got < count && relay.Client().FrameWithCode(code)) ++got;
  host.join();
  return got == count;
}

// A trade confirmation's size (1521), as the burst baselines pass it.
inline std::vector<uint8_t> TradeConfirmationSizedBody() {
  std::vector<uint8_t> body(256, 1);
  const int32_t code = 1521;
  std::memcpy(body.data(), &code, sizeof code);
  return body;
}

}  // namespace benchnet
