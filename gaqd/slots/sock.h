// The gateway's one socket class: a platform socket with its owner slot and
// link kind, the count of bytes of the frame being assembled, and a queue of
// what the socket could not take at once.
//
// Sends are whole messages. What does not fit into the socket now waits in
// the queue and goes out when the socket is writable again, in order, so the
// gateway's only thread never waits for a slow peer and no frame is ever cut.
// While a SendBatch is open, a sock's messages are held and leave together
// when the batch ends, so a peer is woken once for all of them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "common/named_hook.h"
#include "platform/net/socket.h"

class TraderSlot;

// Link kinds: the letter OnReceive and OnClose dispatch on.
inline constexpr char kLinkZub = 'H';        // the older NARV host
inline constexpr char kLinkDoz = 'T';        // the workstation's communication process
inline constexpr char kLinkQel = 'N';        // NARVPlus equity
inline constexpr char kLinkQelDer = 'D';     // NARVPlus equity derivatives
inline constexpr char kLinkQelCur = 'C';     // NARVPlus currency derivatives
inline constexpr char kLinkMap = 'M';        // the auction host
inline constexpr char kLinkBroadcast = 'B';  // the broadcast relay (no slot)

// At most this much may wait for one socket; a message that would go beyond
// it is refused whole (WSAENOBUFS) rather than queued in part.
inline constexpr size_t kMaxQueuedSendBytes = 4u << 20;

class Sock {
 public:
  Sock() = default;
  ~Sock();
  Sock(const Sock&) = delete;
  Sock& operator=(const Sock&) = delete;

  TraderSlot* owner = nullptr;
  char kind = 0;
  int32_t bytesReceived = 0;
  platform::Socket handle = platform::INVALID_SOCKET;

  bool IsOpen() const { return handle != platform::INVALID_SOCKET || static_cast<bool>(sendHook); }

  // 0 when the message was sent or queued; otherwise the socket error (never
  // WSAEWOULDBLOCK, which only queues).
  int Send(std::span<const uint8_t> message);
  // The socket can take more: sends what waits. 0, or the error that ended it.
  int OnWritable();
  size_t QueuedBytes() const { return queued_.size(); }

  // Bytes received, 0 at the peer's close, or SOCKET_ERROR with the error in
  // platform::LastSocketError().
  int Receive(void* buffer, int length);

  // Shuts down both ways and closes; what a batch holds is sent first, what
  // the socket could not take is dropped.
  void Close();

  // Tests (and the latency slot) replace the socket: sends go here instead.
  DefaultingHook<int(std::span<const uint8_t>)> sendHook;  // empty: the socket's own send
  DefaultingHook<int(void*, int)> receiveHook;  // empty: the socket's own receive

 private:
  friend class SendBatch;
  int SendOrQueue(std::span<const uint8_t> message);
  int SendNow(const uint8_t* data, size_t length, size_t& sent);
  // What the open batch holds: 0, or the error of its send.
  int SendHeld();
  std::deque<uint8_t> queued_;
  std::vector<uint8_t> held_;
};

// The sends of one piece of the gateway thread's work (a socket notice):
// every sock's messages wait in it until End, which sends each sock's at
// once, in order. One batch at a time; the thread's own.
class SendBatch {
 public:
  SendBatch();
  ~SendBatch();  // ends it, if End was not called
  SendBatch(const SendBatch&) = delete;
  SendBatch& operator=(const SendBatch&) = delete;

  // Sends what the socks hold; `failed` hears of each sock whose send failed.
  void End(const std::function<void(Sock&, int error)>& failed = {});

  static SendBatch* Current();

 private:
  friend class Sock;
  std::vector<Sock*> holding_;
  SendBatch* outer_ = nullptr;
  bool ended_ = false;
};
