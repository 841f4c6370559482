/*
 * Runs one connect at a time on a worker thread and hands the socket to the window thread. Begin
 * starts the worker, which stores its result in a shared Attempt and posts the attempt's number;
 * Take then collects the socket, or Cancel gives it up. The Attempt's lock decides who owns the
 * socket, so exactly one side closes or keeps it.
 */
#include "workstation/admin/tradefeed/trade_feed_connection.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/net/tcp.h"
#include "platform/window/message_loop.h"

// Shared by the window thread and the worker, each with its own reference, so it lasts as long as
// either needs it. `lock` guards the fields below it; `stop` is atomic because the connect watches
// it without the lock.
struct TradeFeedConnection::Attempt {
  uint64_t number = 0;
  std::atomic<bool> stop{false};
  std::mutex lock;
  bool abandoned = false;  // the window gave it up: the worker closes what it made
  bool finished = false;
  platform::Socket socket = platform::INVALID_SOCKET;
  int error = 0;
};

namespace {

constexpr auto kWorkerEnd = std::chrono::seconds(2);

}  // namespace

TradeFeedConnection::~TradeFeedConnection() { Cancel(); }

uint64_t TradeFeedConnection::Begin(platform::SocketAddress peer, platform::Hwnd window, uint32_t message, int limitMs) {
  Cancel();
  auto attempt = std::make_shared<Attempt>();
  // Numbers start at 1, which leaves 0 free to mean that no worker started.
  attempt->number = ++lastNumber_;
  platform::Thread worker = platform::Thread::Start("trade feed link", [attempt, peer, window, message, limitMs] {
    platform::Socket s = platform::OpenTcpSocket();
    int error = 0;
    if (s == platform::INVALID_SOCKET) {
      error = platform::LastSocketError();
    } else if (platform::ConnectWithin(s, peer, limitMs, &attempt->stop) != 0) {
      // Read before CloseSocket, which could replace the last error.
      error = platform::LastSocketError();
      platform::CloseSocket(s);
      s = platform::INVALID_SOCKET;
    }
    {
      std::lock_guard<std::mutex> guard(attempt->lock);
      if (attempt->abandoned) {
        if (s != platform::INVALID_SOCKET) platform::CloseSocket(s);
        return;
      }
      attempt->socket = s;
      attempt->error = error;
      attempt->finished = true;
    }
    // Posted after the result is stored and the lock released, so Take finds it ready.
    platform::PostMessage(window, message, platform::WParam(attempt->number), 0);
  });
  if (!worker.IsStarted()) return 0;
  worker_ = std::move(worker);
  attempt_ = std::move(attempt);
  return attempt_->number;
}

platform::Socket TradeFeedConnection::Take(uint64_t number, int& error) {
  error = platform::WSAEINTR;
  if (!attempt_ || attempt_->number != number) return platform::INVALID_SOCKET;
  std::shared_ptr<Attempt> attempt = std::move(attempt_);
  platform::Socket socket = platform::INVALID_SOCKET;
  {
    std::lock_guard<std::mutex> guard(attempt->lock);
    attempt->abandoned = true;  // what it made is the caller's now
    if (attempt->finished) {
      error = attempt->error;
      socket = attempt->socket;
    }
  }
  if (worker_.IsStarted()) {  // it has posted its message: it ends at once
    worker_.Join(kWorkerEnd);
    worker_ = platform::Thread();
  }
  return socket;
}

void TradeFeedConnection::Cancel() {
  if (attempt_) {
    std::shared_ptr<Attempt> attempt = std::move(attempt_);
    attempt->stop = true;
    std::lock_guard<std::mutex> guard(attempt->lock);
    attempt->abandoned = true;
    if (attempt->finished && attempt->socket != platform::INVALID_SOCKET) {
      platform::CloseSocket(attempt->socket);
      attempt->socket = platform::INVALID_SOCKET;
    }
  }
  // The lock is free again by here. The worker needs it to finish, so a Join while holding it
  // would only run into the time limit.
  if (worker_.IsStarted()) {
    worker_.Join(kWorkerEnd);
    worker_ = platform::Thread();
  }
}
