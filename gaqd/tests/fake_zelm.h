// A fake of the communication process: a real TCP client on 127.0.0.1 that
// speaks the link framing ({channel, body length} and the body), for tests
// of the gateway's listener and link. Every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"

namespace gaqdtest {

class FakeZelm {
 public:
  FakeZelm() = default;
  ~FakeZelm() { Close(); }
  FakeZelm(const FakeZelm&) = delete;
  FakeZelm& operator=(const FakeZelm&) = delete;

  bool Connect(uint16_t port) {
    socket_ = platform::OpenTcpSocket();
    if (socket_ == platform::INVALID_SOCKET) return false;
    if (platform::Connect(socket_, {platform::kInaddrLoopback, port}) != 0) return false;
    return platform::SetSocketNonBlocking(socket_, true) == 0;
  }
  void Close() {
    if (socket_ != platform::INVALID_SOCKET) platform::CloseSocket(socket_);
    socket_ = platform::INVALID_SOCKET;
  }

  bool SendBytes(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(5);
    while (sent < bytes.size() && platform::Now() < deadline) {
      const int n = platform::Send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
      if (n > 0) {
        sent += size_t(n);
      } else {
        platform::SleepFor(std::chrono::milliseconds(1));
      }
    }
    return sent == bytes.size();
  }
  bool SendFrame(int32_t channel, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> frame(8 + body.size());
    protocol::StoreLe32(frame.data(), uint32_t(channel));
    protocol::StoreLe32(frame.data() + 4, uint32_t(body.size()));
    std::copy(body.begin(), body.end(), frame.begin() + 8);
    return SendBytes(frame);
  }

  // Exactly `n` bytes, or nullopt when they do not come in time (or the peer closed).
  std::optional<std::vector<uint8_t>> Read(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::vector<uint8_t> bytes;
    const platform::TimePoint deadline = platform::Now() + limit;
    while (bytes.size() < n && platform::Now() < deadline) {
      uint8_t chunk[2048];
      const int got = platform::Receive(socket_, chunk, static_cast<int>(std::min(sizeof chunk, n - bytes.size())));
      if (got > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
      } else if (got == 0) {
        closed_ = true;
        break;
      } else {
        platform::SleepFor(std::chrono::milliseconds(1));
      }
    }
    if (bytes.size() < n) return std::nullopt;
    return bytes;
  }
  // A whole frame: the header, then its body.
  std::optional<std::vector<uint8_t>> ReadFrame(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::optional<std::vector<uint8_t>> header = Read(8, limit);
    if (!header) return std::nullopt;
    const int32_t length = static_cast<int32_t>(protocol::LoadLe32(header->data() + 4));
    if (length < 0 || length > 1028) return std::nullopt;
    std::optional<std::vector<uint8_t>> body = Read(size_t(length), limit);
    if (!body) return std::nullopt;
    header->insert(header->end(), body->begin(), body->end());
    return header;
  }
  // True once the peer has closed the connection (within `limit`).
  bool WaitClosed(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const platform::TimePoint deadline = platform::Now() + limit;
    while (!closed_ && platform::Now() < deadline) {
      uint8_t byte;
      const int got = platform::Receive(socket_, &byte, 1);
      if (got == 0 || (got < 0 && platform::LastSocketError() != platform::WSAEWOULDBLOCK)) closed_ = true;
      if (!closed_) platform::SleepFor(std::chrono::milliseconds(1));
    }
    return closed_;
  }

 private:
  platform::Socket socket_ = platform::INVALID_SOCKET;
  bool closed_ = false;
};

}  // namespace gaqdtest
