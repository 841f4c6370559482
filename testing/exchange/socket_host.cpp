#include "testing/exchange/socket_host.h"

#include <future>
#include <memory>
#include <vector>

#include "platform/kernel/thread_queue.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"

namespace testexchange {

platform::Socket ListenLoopback(uint16_t port, bool listen, const std::string& what, uint16_t& bound,
                                std::string& error) {
  const platform::Socket s = platform::OpenTcpSocket();
  if (s == platform::INVALID_SOCKET) {
    error = "no socket: " + platform::SocketErrorName(platform::LastSocketError());
    return platform::INVALID_SOCKET;
  }
  platform::SetReuseAddress(s, true);
  platform::SocketAddress local{platform::kInaddrLoopback, port};
  if (platform::Bind(s, local) != 0 || (listen && platform::Listen(s, 16) != 0) ||
      platform::GetLocalAddress(s, local) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for " + what + ": " +
            platform::SocketErrorName(platform::LastSocketError());
    platform::CloseSocket(s);
    return platform::INVALID_SOCKET;
  }
  bound = local.port;
  return s;
}

void AcceptWaiting(platform::Socket listener, uint32_t notice, bool noDelay,
                   const std::function<bool(platform::Socket)>& admit,
                   const std::function<void(platform::Socket)>& take) {
  for (;;) {
    const platform::Socket s = platform::Accept(listener, nullptr);
    if (s == platform::INVALID_SOCKET) return;
    if (admit && !admit(s)) {
      platform::CloseSocket(s);
      continue;
    }
    if (platform::AsyncSelect(s, 0, notice, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE) != 0) {
      platform::CloseSocket(s);
      continue;
    }
    if (noDelay) platform::SetNoDelay(s, true);
    take(s);
  }
}

void ReceiveRounds(platform::Socket s, int rounds, size_t chunk,
                   const std::function<void(std::span<const char>)>& take) {
  // The thread's own buffer, kept from read to read: no allocation (nor
  // its clearing) per notice.
  thread_local std::vector<char> buffer;
  if (buffer.size() < chunk) buffer.resize(chunk);
  // A few reads per notice: the next notice comes while data waits. A read
  // that brings less than a chunk emptied the socket: no read follows it.
  for (int round = 0; round < rounds; ++round) {
    const int got = platform::Receive(s, buffer.data(), static_cast<int>(chunk));
    if (got <= 0) break;
    take(std::span<const char>(buffer.data(), static_cast<size_t>(got)));
    if (static_cast<size_t>(got) < chunk) break;
  }
}

void RunSocketHost(uint32_t notice, const SocketHostCalls& calls) {
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  for (;;) {
    queue.Wait(calls.due ? calls.due() : std::nullopt);
    if (calls.woke) calls.woke();
    platform::Message m;
    // The wait that follows the last look watches the sockets itself.
    while (queue.PeekBeforeWait(m)) {
      if (m.message == platform::WM_QUIT) return;
      if (m.message != notice) continue;
      const auto s = static_cast<platform::Socket>(m.wParam);
      switch (platform::SelectEvent(m.lParam)) {
        case platform::FD_ACCEPT:
          calls.accept(s);
          break;
        case platform::FD_READ:
          calls.read(s);
          break;
        case platform::FD_WRITE:
          calls.write(s);
          break;
        case platform::FD_CLOSE:
          calls.close(s);
          break;
        default:
          break;
      }
    }
    if (calls.drained) calls.drained();
  }
}

bool RunOnHostThread(platform::Thread& thread, std::function<void()> work) {
  auto queue = thread.Queue();
  if (!queue) return false;
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  queue->PushSent([work = std::move(work), done] {
    work();
    done->set_value();
  });
  // The host's thread runs it soon; it ends only when asked to, and then
  // the work is dropped with its queue.
  while (finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (thread.Finished()) return false;
  }
  return true;
}

void StopHostThread(platform::Thread& thread) {
  if (auto queue = thread.Queue()) queue->PostQuit(0);
  thread.Join(std::chrono::seconds(10));
  thread = platform::Thread();
}

}  // namespace testexchange
