// The gateway's side of a NARVPlus link, for tests of the host: a real TCP
// client on 127.0.0.1 that sends and reads host messages over the same
// description the gateway uses (gaqd/messages/host_layouts.h). Every wait is
// bounded.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gaqd/messages/host_message_codec.h"
#include "platform/kernel/clock.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"

namespace narvplustest {

class HostClient {
 public:
  HostClient() = default;
  ~HostClient() { Close(); }
  HostClient(const HostClient&) = delete;
  HostClient& operator=(const HostClient&) = delete;

  bool Connect(uint16_t port) {
    Close();
    socket_ = platform::OpenTcpSocket();
    if (socket_ == platform::INVALID_SOCKET) return false;
    if (platform::Connect(socket_, {platform::kInaddrLoopback, port}) != 0) return false;
    closed_ = false;
    buffer_.clear();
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
  bool Send(const HostMessageValues& values) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!HostMessageCodec::Encode(values, bytes, error)) {
      ADD_FAILURE() << "cannot encode " << values.templateId << ": " << error;
      return false;
    }
    return SendBytes(bytes);
  }

  // The next whole message as bytes, or nullopt when none comes in time.
  std::optional<std::vector<uint8_t>> ReadRaw(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const platform::TimePoint deadline = platform::Now() + limit;
    for (;;) {
      if (buffer_.size() >= 4) {
        const auto length = static_cast<int32_t>(protocol::LoadLe32(buffer_.data()));
        if (length < 6 || length > 10000) {
          ADD_FAILURE() << "the host sent an impossible length " << length;
          return std::nullopt;
        }
        if (buffer_.size() >= static_cast<size_t>(length)) {
          std::vector<uint8_t> message(buffer_.begin(), buffer_.begin() + length);
          buffer_.erase(buffer_.begin(), buffer_.begin() + length);
          return message;
        }
      }
      if (closed_ || platform::Now() >= deadline) return std::nullopt;
      uint8_t chunk[8192];
      const int got = platform::Receive(socket_, chunk, sizeof chunk);
      if (got > 0) {
        buffer_.insert(buffer_.end(), chunk, chunk + got);
      } else if (got == 0 || platform::LastSocketError() != platform::WSAEWOULDBLOCK) {
        closed_ = true;
      } else {
        platform::SleepFor(std::chrono::milliseconds(1));
      }
    }
  }
  std::optional<HostMessageValues> Read(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::optional<std::vector<uint8_t>> raw = ReadRaw(limit);
    if (!raw) return std::nullopt;
    HostMessageValues values;
    std::string error;
    if (!HostMessageCodec::Decode(*raw, values, error)) {
      // Messages without a layout here (the order event) come back with their id only.
      values = HostMessageValues{};
      values.templateId = protocol::LoadLe16(raw->data() + 4);
    }
    last_ = *raw;
    return values;
  }
  // Reads until a message with this id (others are skipped), or nullopt.
  std::optional<HostMessageValues> ReadUntil(uint16_t templateId, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const platform::TimePoint deadline = platform::Now() + limit;
    while (platform::Now() < deadline) {
      auto m = Read(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - platform::Now()));
      if (!m) return std::nullopt;
      if (m->templateId == templateId) return m;
    }
    return std::nullopt;
  }
  // The bytes of the message Read returned last.
  const std::vector<uint8_t>& LastBytes() const { return last_; }

  // True once the host has closed the link (within `limit`).
  bool WaitClosed(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const platform::TimePoint deadline = platform::Now() + limit;
    while (!closed_ && platform::Now() < deadline) {
      uint8_t chunk[4096];
      const int got = platform::Receive(socket_, chunk, sizeof chunk);
      if (got > 0) continue;
      if (got == 0 || platform::LastSocketError() != platform::WSAEWOULDBLOCK) closed_ = true;
      if (!closed_) platform::SleepFor(std::chrono::milliseconds(1));
    }
    return closed_;
  }

  // ---- the requests of a session, as the gateway sends them ----
  int32_t NextContext() { return ++context_; }
  void ResetContext() { context_ = 0; }

  static HostMessageValues Request(uint16_t templateId, int32_t context) {
    HostMessageValues m;
    m.templateId = templateId;
    m.fields.Set("MsgSeqNum", context);
    return m;
  }

 private:
  platform::Socket socket_ = platform::INVALID_SOCKET;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> last_;
  bool closed_ = false;
  int32_t context_ = 0;
};

}  // namespace narvplustest
