// Threads for one short pass of a large job (a part of the master load each):
// started for the pass and joined at its end, on stacks the process keeps
// from pass to pass.
//
// A thread on a stack of the system's own gives that stack back when it ends
// (the pages dropped, or the mapping removed when the stack cache is full),
// and each such change to the address space stops every core that runs the
// process to flush its address cache. A pass ends a dozen threads at once,
// and its end waits for those flushes; on a stack kept here nothing changes
// and nothing is flushed.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

// Each thread's stack: ample for a pass's work (parses, sorts, small texts).
inline constexpr std::size_t kPassThreadStackBytes = std::size_t(4) << 20;

class PassThreads {
 public:
  // Starts up to `count` threads, each running `body` once; fewer where the
  // system has no more threads or stacks to give (Started() says how many).
  PassThreads(std::size_t count, const std::function<void()>& body);
  // Joins the threads still running.
  ~PassThreads();
  PassThreads(const PassThreads&) = delete;
  PassThreads& operator=(const PassThreads&) = delete;

  std::size_t Started() const { return threads_.size(); }
  // Waits for every thread to end; their stacks go back to the process's keep.
  void Join();

  struct Running;

 private:
  std::function<void()> body_;
  std::vector<Running*> threads_;
};

}  // namespace platform
