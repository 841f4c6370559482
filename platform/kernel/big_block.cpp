#include "platform/kernel/big_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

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

void FreeBigBlock(void* block, std::size_t bytes) {
  if (block) ::munmap(block, Rounded(bytes));
}

}  // namespace platform
