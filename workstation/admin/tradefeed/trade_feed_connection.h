// The feed's connect to the back office, off the window thread: a worker
// opens a TCP socket and connects within a time limit, then posts `message`
// (wParam: the attempt's number) to the window, which takes the socket. A
// cancelled attempt ends within a tenth of a second and closes what it made.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kernel/thread.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"
#include "platform/window/types.h"

inline constexpr int kTradeFeedConnectLimitMs = 10'000;

class TradeFeedConnection {
 public:
  TradeFeedConnection() = default;
  ~TradeFeedConnection();
  TradeFeedConnection(const TradeFeedConnection&) = delete;
  TradeFeedConnection& operator=(const TradeFeedConnection&) = delete;

  // Starts an attempt (cancelling one still running); its number, or 0 when no worker could start.
  uint64_t Begin(platform::SocketAddress peer, platform::Hwnd window, uint32_t message,
                 int limitMs = kTradeFeedConnectLimitMs);
  // The socket of the attempt `number` once its message came: INVALID_SOCKET
  // with `error` when it failed, or when `number` is not the running attempt.
  platform::Socket Take(uint64_t number, int& error);
  // Gives up the running attempt: its socket, made or to come, is closed.
  void Cancel();
  bool Connecting() const { return attempt_ != nullptr; }

 private:
  struct Attempt;
  std::shared_ptr<Attempt> attempt_;
  platform::Thread worker_;
  uint64_t lastNumber_ = 0;
};
