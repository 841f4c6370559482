/*
 * Decides how finely a file is cut and runs the pieces, with part 0 on the calling thread.
 * Failures are held until every part has ended, so the data that `work` refers to outlives all
 * threads.
 */
#include "workstation/market/load_parts.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "platform/kernel/pass_crew.h"

size_t LoadParts(size_t bytes, int forced) {
  if (forced > 0) return size_t(forced);
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cores, kMaxLoadParts, bytes / kLoadBytesPerPart}));
}

size_t LoadPieces(size_t threads, size_t bytes) {
  if (threads <= 1) return threads;
  // A piece is at least 64 KB: 4 threads over 640 KB get min(16, 10) = 10 pieces.
  const size_t bySize = bytes / (kLoadBytesPerPart / kPiecesPerThread);
  return std::max(threads, std::min(threads * kPiecesPerThread, bySize));
}

void RunLoadParts(size_t parts, const std::function<void(size_t)>& work, size_t threads) {
  if (parts == 0) return;
  // One slot for each part, so threads store failures without a lock.
  std::vector<std::exception_ptr> failures(parts);
  auto run = [&](size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  if (threads == 0 || threads > parts) threads = parts;
  // Part 0 is the calling thread's; the others go to whichever thread is free.
  platform::RunPassParts(parts, run, threads - 1);
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void RunBeside(bool apart, const std::function<void()>& beside, const std::function<void()>& mine) {
  if (!apart) {
    beside();
    mine();
    return;
  }
  RunLoadParts(2, [&](size_t part) { part == 0 ? mine() : beside(); });
}
