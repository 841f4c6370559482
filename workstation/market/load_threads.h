// The threads a load keeps for its passes. A load runs a dozen passes of up
// to sixteen threads, and on a busy machine starting and ending a thread
// costs as much as a piece of a pass does: while a scope lives, the passes
// run on the thread that made it take their helpers from threads the scope
// keeps, made as the passes first need them and ended with the scope.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class LoadThreadsScope {
 public:
  LoadThreadsScope();
  ~LoadThreadsScope();
  LoadThreadsScope(const LoadThreadsScope&) = delete;
  LoadThreadsScope& operator=(const LoadThreadsScope&) = delete;

  // The scope the calling thread made, or null (a kept thread has none: a
  // pass it runs starts threads of its own).
  static LoadThreadsScope* OfThisThread();

  // Runs `own` on the calling thread while up to `helpers` kept threads, those
  // that are free (made up to that many), run `help`; returns when `own` and
  // every `help` begun have returned. `help` takes work until none is left
  // and may be begun after `own` has returned; neither throws. A pass run
  // within `own` takes the kept threads that are free meanwhile.
  void Run(size_t helpers, const std::function<void()>& help, const std::function<void()>& own);

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
  LoadThreadsScope* outer_;
};
