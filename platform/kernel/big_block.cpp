#include "platform/kernel/big_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

constexpr std::size_t kLargePage = kBigBlockPage;

// Populates pages writable without touching their bytes (Linux 5.14).
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

std::size_t Rounded(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void* AllocateBigBlock(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  // One large page more than needed, so the block can start on a boundary;
  // the ends beyond it go back at once.
  void* raw = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + size + kLargePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: where the system keeps no large pages the block works the same.
  ::madvise(block, size, MADV_HUGEPAGE);
  return block;
}

void PrefaultBigBlockPages(void* begin, std::size_t bytes) {
  if (bytes == 0) return;
  // The range from the start of its first small page, as the advice takes it.
  const std::uintptr_t small = 4096;
  const auto first = reinterpret_cast<std::uintptr_t>(begin) / small * small;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

void FreeBigBlock(void* block, std::size_t bytes) {
  if (block) ::munmap(block, Rounded(bytes));
}

}  // namespace platform
