/*
 * Sends and receives over one socket without ever waiting for it. With a batch open on the calling
 * thread, a message gathers in held_; otherwise SendOrQueue tries the socket through SendNow and
 * keeps the unsent rest in queued_. OnWritable drains that queue later, so bytes move from held_
 * to queued_ to the socket and keep their order.
 */
#include "gaqd/slots/sock.h"

#include <algorithm>

#include "platform/net/tcp.h"

Sock::~Sock() { Close(); }

int Sock::SendNow(const uint8_t* data, size_t length, size_t& sent) {
  sent = 0;
  while (sent < length) {
    // The 1 MiB cap keeps the cast to int in range: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    const size_t chunk = std::min<size_t>(length - sent, 1u << 20);
    const int n = platform::Send(handle, data + sent, static_cast<int>(chunk));
    if (n == platform::SOCKET_ERROR) {
      const int error = platform::LastSocketError();
      // A full socket counts as success, so callers must compare `sent` with the length to learn
      // what is left.
      return error == platform::WSAEWOULDBLOCK ? 0 : error;
    }
    if (n == 0) return 0;
    sent += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < chunk) return 0;  // the socket is full for now
  }
  return 0;
}

namespace {

thread_local SendBatch* t_batch = nullptr;

// A batch holding this much for one sock sends it at once.
constexpr size_t kMaxHeldBytes = 256 * 1024;

}  // namespace

// Batches nest: the newest is current and End restores the one before it, so they must end in
// reverse order of opening.
SendBatch::SendBatch() : outer_(t_batch) { t_batch = this; }

SendBatch::~SendBatch() { End(); }

SendBatch* SendBatch::Current() { return t_batch; }

void SendBatch::End(const std::function<void(Sock&, int)>& failed) {
  if (ended_) return;
  ended_ = true;
  t_batch = outer_;
  // A failure's report may send again: that goes out at once.
  std::vector<Sock*> holding = std::move(holding_);
  for (Sock* sock : holding) {
    const int error = sock->SendHeld();
    if (error != 0 && failed) failed(*sock, error);
  }
}

int Sock::Send(std::span<const uint8_t> message) {
  if (sendHook) return sendHook(message);
  if (handle == platform::INVALID_SOCKET) return platform::WSAENOTSOCK;
  if (SendBatch* batch = SendBatch::Current()) {
    // The same limit as in SendOrQueue, tested early so that the sender itself gets the refusal: 3
    // MiB queued, 200 KiB held and a 900 KiB message exceed 4 MiB.
    if (!queued_.empty() && queued_.size() + held_.size() + message.size() > kMaxQueuedSendBytes)
      return platform::WSAENOBUFS;
    // After an early flush the sock may be listed twice; the second SendHeld finds nothing and
    // returns 0.
    if (held_.empty()) batch->holding_.push_back(this);
    held_.insert(held_.end(), message.begin(), message.end());
    return held_.size() >= kMaxHeldBytes ? SendHeld() : 0;
  }
  return SendOrQueue(message);
}

int Sock::SendHeld() {
  if (held_.empty()) return 0;
  std::vector<uint8_t> held;
  held.swap(held_);
  if (handle == platform::INVALID_SOCKET) return platform::WSAENOTSOCK;
  return SendOrQueue(held);
}

int Sock::SendOrQueue(std::span<const uint8_t> message) {
  // While older bytes wait, a direct send would overtake them.
  if (!queued_.empty()) {
    if (queued_.size() + message.size() > kMaxQueuedSendBytes) return platform::WSAENOBUFS;
    queued_.insert(queued_.end(), message.begin(), message.end());
    return 0;
  }
  size_t sent = 0;
  const int error = SendNow(message.data(), message.size(), sent);
  // An error after a partial send is not returned here; the queued rest meets it again in
  // OnWritable if it lasts.
  if (error != 0 && sent == 0) return error;
  // The rest of a message that has begun must follow it, or the peer's
  // framing would be lost; so it is queued even past the limit.
  if (sent < message.size()) queued_.insert(queued_.end(), message.begin() + static_cast<std::ptrdiff_t>(sent), message.end());
  return 0;
}

int Sock::OnWritable() {
  if (handle == platform::INVALID_SOCKET) return 0;
  while (!queued_.empty()) {
    // A deque is not contiguous, so up to 64 KiB is copied out for each send.
    std::vector<uint8_t> chunk(queued_.begin(),
                               queued_.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(queued_.size(), 65536)));
    size_t sent = 0;
    const int error = SendNow(chunk.data(), chunk.size(), sent);
    // Erased before the error is checked, or bytes already sent would go out twice.
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(sent));
    if (error != 0) return error;
    if (sent < chunk.size()) break;  // full again; FD_WRITE follows
  }
  return 0;
}

int Sock::Receive(void* buffer, int length) {
  if (receiveHook) return receiveHook(buffer, length);
  return platform::Receive(handle, buffer, length);
}

void Sock::Close() {
  // Must come before the clear, since it may queue a rest, and while the handle is still open.
  SendHeld();
  queued_.clear();
  sendHook = nullptr;
  receiveHook = nullptr;
  if (handle != platform::INVALID_SOCKET) {
    platform::ShutdownSocket(handle, platform::SD_BOTH);
    platform::CloseSocket(handle);
    handle = platform::INVALID_SOCKET;
  }
  bytesReceived = 0;
}
