// Zero-filled blocks for the few stores that run to tens of megabytes (the
// scrip master is 490 bytes a record, 54 MB for 110,000 instruments). They
// come straight from the system on 2 MB boundaries with large pages asked
// for, so filling one costs a few dozen page faults instead of thousands.
// Smaller sizes take the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

// Blocks of at least this many bytes come from the system.
inline constexpr std::size_t kBigBlockThreshold = std::size_t(4) << 20;

// A zero-filled block of `bytes` (at least kBigBlockThreshold); throws
// std::bad_alloc when the system has none.
void* AllocateBigBlock(std::size_t bytes);
// Gives back a block from AllocateBigBlock with the same size.
void FreeBigBlock(void* block, std::size_t bytes);

// An allocator for std::vector over such a store.
template <class T>
struct BigBlockAllocator {
  using value_type = T;
  BigBlockAllocator() = default;
  template <class U>
  BigBlockAllocator(const BigBlockAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kBigBlockThreshold) return static_cast<T*>(AllocateBigBlock(bytes));
    return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kBigBlockThreshold) {
      FreeBigBlock(p, bytes);
    } else {
      ::operator delete(p, std::align_val_t(alignof(T)));
    }
  }
  template <class U>
  bool operator==(const BigBlockAllocator<U>&) const { return true; }
};

}  // namespace platform
