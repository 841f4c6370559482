// A fake of the gateway's workstation listener for tests and benchmarks: a
// TCP listener on 127.0.0.1 that speaks the link framing (8-byte
// {channel, body length} header, little-endian), records every frame the
// communication process sends, and is told what to answer.
//
// By default it answers a registration {7, -1, member, trader} with the
// connect reply {0, -1, 0, 0, 80 zero bytes} on channel -1, and answers no
// request. A test scripts the rest: a handler for requests (channels 1..5),
// frames or raw bytes sent at any time (replies, unsolicited messages on
// channel 0, control messages on -1, frames cut in pieces, impossible
// headers), and closing the connection. One connection at a time; a new one
// replaces the old.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/net/socket.h"

namespace testpeers {

struct GatewayFrame {
  int32_t channel = 0;
  std::vector<uint8_t> body;
  // The body's first word (its code), 0 when shorter than a word.
  int32_t Code() const;
  // The whole frame as it travelled.
  std::vector<uint8_t> Bytes() const;
};

// Frame and body builders.
std::vector<uint8_t> LinkFrame(int32_t channel, std::span<const uint8_t> body);
std::vector<uint8_t> LinkWords(std::initializer_list<int32_t> words);
// The gateway's control message body: {code, slot, trader id, error number, char[80] text}.
std::vector<uint8_t> ControlMessageBody(int32_t code, int32_t slot, int32_t traderId, int32_t errorNumber,
                                        const std::string& text);

class FakeGateway {
 public:
  struct Options {
    bool answerRegistration = true;
    int32_t connectReplyCode = 0;  // 0 or 10; another code is sent as a control message instead
    bool closeAtOnce = false;      // accept, then close without reading
    // Bodies above this are refused by closing the connection (the gateway's limit).
    int32_t maxBody = 1016;
  };
  // Answers for a request: the frames to send back (whole frames, as bytes).
  using RequestHandler = std::function<std::vector<std::vector<uint8_t>>(const GatewayFrame&)>;

  FakeGateway();
  explicit FakeGateway(Options options);
  ~FakeGateway();
  FakeGateway(const FakeGateway&) = delete;
  FakeGateway& operator=(const FakeGateway&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one) and starts serving.
  bool Start(uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return port_; }

  void OnRequest(RequestHandler handler);
  // An echo: every request comes back on its channel as the reply, unchanged.
  void EchoRequests();

  // To the current connection; false when there is none or the send failed.
  bool Send(int32_t channel, std::span<const uint8_t> body);
  bool SendRaw(std::span<const uint8_t> bytes);
  void CloseConnection();

  // What arrived, in order (every connection's).
  std::vector<GatewayFrame> Frames() const;
  size_t FrameCount() const;
  int Connections() const { return connections_.load(); }
  bool Connected() const;
  // Bounded waits on the real clock; true when the condition came true.
  bool WaitForFrames(size_t count, platform::Duration timeout) const;
  bool WaitForConnections(int count, platform::Duration timeout) const;
  bool WaitForDisconnect(platform::Duration timeout) const;

 private:
  void Serve();
  void ServeConnection(platform::Socket connection);
  bool SendLocked(platform::Socket s, std::span<const uint8_t> bytes);
  template <class Ready>
  bool WaitFor(platform::Duration timeout, Ready ready) const;

  Options options_;
  platform::Socket listener_ = platform::INVALID_SOCKET;
  uint16_t port_ = 0;
  std::thread server_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<GatewayFrame> frames_;
  platform::Socket current_ = platform::INVALID_SOCKET;
  RequestHandler handler_;
  std::mutex sendMutex_;  // one whole frame at a time on the link
};

}  // namespace testpeers
