#include "workstation/market/load_threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

thread_local LoadThreadsScope* g_scope = nullptr;

// A pass asking for helpers: how many more it takes, and how many are in it.
struct Pass {
  const std::function<void()>* help = nullptr;
  size_t wanted = 0;
  size_t inside = 0;
};

}  // namespace

struct LoadThreadsScope::Kept {
  std::mutex guard;
  std::condition_variable wake;  // a pass wants helpers, or the scope ends
  std::condition_variable left;  // a helper left its pass
  std::vector<std::thread> threads;
  Pass* current = nullptr;  // the innermost pass of the scope's thread
  bool ending = false;

  void Serve() {
    std::unique_lock<std::mutex> lock(guard);
    for (;;) {
      wake.wait(lock, [&] { return ending || (current && current->wanted > 0); });
      if (ending) return;
      Pass* pass = current;
      --pass->wanted;
      ++pass->inside;
      lock.unlock();
      (*pass->help)();
      lock.lock();
      if (--pass->inside == 0) left.notify_all();
    }
  }
};

LoadThreadsScope::LoadThreadsScope() : kept_(std::make_unique<Kept>()), outer_(g_scope) { g_scope = this; }

LoadThreadsScope::~LoadThreadsScope() {
  {
    std::lock_guard<std::mutex> lock(kept_->guard);
    kept_->ending = true;
  }
  kept_->wake.notify_all();
  for (std::thread& t : kept_->threads) t.join();
  g_scope = outer_;
}

LoadThreadsScope* LoadThreadsScope::OfThisThread() { return g_scope; }

void LoadThreadsScope::Run(size_t helpers, const std::function<void()>& help, const std::function<void()>& own) {
  Kept& k = *kept_;
  Pass pass;
  pass.help = &help;
  Pass* outer = nullptr;
  size_t asked = 0;
  {
    std::lock_guard<std::mutex> lock(k.guard);
    try {
      while (k.threads.size() < helpers) k.threads.emplace_back([&k] { k.Serve(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the pass runs on those there are.
    }
    asked = std::min(helpers, k.threads.size());
    pass.wanted = asked;
    outer = k.current;
    k.current = &pass;
  }
  for (size_t i = 0; i < asked; ++i) k.wake.notify_one();
  own();
  std::unique_lock<std::mutex> lock(k.guard);
  pass.wanted = 0;
  k.current = outer;
  k.left.wait(lock, [&] { return pass.inside == 0; });
}
