#include "workstation/market/load_parts.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

size_t LoadParts(size_t bytes, int forced) {
  if (forced > 0) return size_t(forced);
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cores, kMaxLoadParts, bytes / kLoadBytesPerPart}));
}

void RunLoadParts(size_t parts, const std::function<void(size_t)>& work) {
  std::vector<std::exception_ptr> failures(parts);
  auto run = [&](size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts > 0 ? parts - 1 : 0);
  size_t started = 1;
  try {
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (const std::system_error&) {
    // No thread to be had: the calling thread reads the parts left.
  }
  if (parts > 0) run(0);
  for (size_t part = started; part < parts; ++part) run(part);
  for (std::thread& t : threads) t.join();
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
