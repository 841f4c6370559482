#include "platform/kernel/pass_threads.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <exception>
#include <mutex>

namespace platform {

namespace {

// The stacks of ended pass threads, each kPassThreadStackBytes above a guard
// page; kept for the process's life, as many as its passes ever ran at once.
class StackKeep {
 public:
  void* Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        void* stack = free_.back();
        free_.pop_back();
        return stack;
      }
    }
    const size_t guard = GuardBytes();
    void* block = mmap(nullptr, guard + kPassThreadStackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    // An overrun faults on the guard page instead of writing below the stack.
    if (mprotect(block, guard, PROT_NONE) != 0) {
      munmap(block, guard + kPassThreadStackBytes);
      return nullptr;
    }
    return static_cast<char*>(block) + guard;
  }

  void Give(void* stack) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(stack);
  }

 private:
  static size_t GuardBytes() { return size_t(sysconf(_SC_PAGESIZE)); }

  std::mutex mutex_;
  std::vector<void*> free_;
};

StackKeep& Stacks() {
  static StackKeep* keep = new StackKeep;  // never destroyed: threads may end after static destruction begins
  return *keep;
}

}  // namespace

struct PassThreads::Running {
  pthread_t id{};
  void* stack = nullptr;
  const std::function<void()>* body = nullptr;
};

namespace {

void* RunPassThread(void* argument) {
  const auto* running = static_cast<PassThreads::Running*>(argument);
  try {
    (*running->body)();
  } catch (...) {
    // As a standard thread does with an exception its body lets out.
    std::terminate();
  }
  return nullptr;
}

}  // namespace

PassThreads::PassThreads(std::size_t count, const std::function<void()>& body) : body_(body) {
  threads_.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    auto* running = new Running;
    running->body = &body_;
    running->stack = Stacks().Take();
    pthread_attr_t attributes;
    bool started = false;
    if (running->stack && pthread_attr_init(&attributes) == 0) {
      started = pthread_attr_setstack(&attributes, running->stack, kPassThreadStackBytes) == 0 &&
                pthread_create(&running->id, &attributes, RunPassThread, running) == 0;
      pthread_attr_destroy(&attributes);
    }
    if (!started) {
      if (running->stack) Stacks().Give(running->stack);
      delete running;
      break;
    }
    threads_.push_back(running);
  }
}

PassThreads::~PassThreads() { Join(); }

void PassThreads::Join() {
  for (Running* running : threads_) {
    pthread_join(running->id, nullptr);
    // Joined, the thread has left its stack for good.
    Stacks().Give(running->stack);
    delete running;
  }
  threads_.clear();
}

}  // namespace platform
