// Zero-filled blocks for the few stores that run to tens of megabytes (the
// scrip master is 490 bytes a record, 54 MB for 110,000 instruments). They
// come straight from the system on 2 MB boundaries with large pages asked
// for, so filling one costs a few dozen page faults instead of thousands.
// Smaller sizes take the ordinary heap.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// Blocks of at least this many bytes come from the system.
inline constexpr std::size_t kBigBlockThreshold = std::size_t(4) << 20;

// A zero-filled block of `bytes` (at least kBigBlockThreshold); throws
// std::bad_alloc when the system has none.
void* AllocateBigBlock(std::size_t bytes);
// Gives back a block from AllocateBigBlock with the same size.
void FreeBigBlock(void* block, std::size_t bytes);

// A big block is made of pages of this size, from its start.
inline constexpr std::size_t kBigBlockPage = std::size_t(2) << 20;

// Makes the pages of a big block under [begin, begin + bytes) present, as the
// first write to each does, without writing them. Threads that write rows
// of one large page at once each clear a page for it, and all but one of
// those are thrown away: pages made present first, one thread a page, are
// each cleared once. Only advice: where the system cannot, the first writes
// fault the pages in as before.
void PrefaultBigBlockPages(void* begin, std::size_t bytes);

// While a scope lives on a thread, the rows of a trivial type that the
// thread's BigBlockAllocator vectors make without a value are left as the
// block has them, unwritten: for a loader that writes every new row itself,
// on several threads, at once after (so the first touch of a fresh block's
// pages falls to those threads). Outside a scope such rows are
// value-initialized as usual.
class UnwrittenRowsScope {
 public:
  UnwrittenRowsScope() { ++depth_; }
  ~UnwrittenRowsScope() { --depth_; }
  UnwrittenRowsScope(const UnwrittenRowsScope&) = delete;
  UnwrittenRowsScope& operator=(const UnwrittenRowsScope&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static inline thread_local int depth_ = 0;
};

// An allocator for std::vector over such a store.
template <class T>
struct BigBlockAllocator {
  using value_type = T;
  BigBlockAllocator() = default;
  template <class U>
  BigBlockAllocator(const BigBlockAllocator<U>&) {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    if constexpr (std::is_trivial_v<U>) {
      if (UnwrittenRowsScope::Active()) {
        ::new (static_cast<void*>(p)) U;
        return;
      }
    }
    ::new (static_cast<void*>(p)) U();
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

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

// An allocator for tables sized once for every scrip that are mostly never
// written (room kept for rows that may come): every block comes zero-filled,
// and a row made without a value is left as the block has it, all zero
// bytes, which is what a value-initialized row of a trivial type is. So a
// new table of n empty rows costs no writes; the system gives each page on
// first use. A table that shrinks and grows again within its block keeps the
// old bytes in the regrown rows: give such a table its rows with a value.
template <class T>
struct ZeroFilledAllocator {
  static_assert(std::is_trivial_v<T>, "rows are taken as zero bytes");
  using value_type = T;
  ZeroFilledAllocator() = default;
  template <class U>
  ZeroFilledAllocator(const ZeroFilledAllocator<U>&) {}

  T* allocate(std::size_t n) {
    T* rows = BigBlockAllocator<T>().allocate(n);
    if (n * sizeof(T) < kBigBlockThreshold) std::memset(static_cast<void*>(rows), 0, n * sizeof(T));
    return rows;
  }
  void deallocate(T* p, std::size_t n) { BigBlockAllocator<T>().deallocate(p, n); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroFilledAllocator<U>&) const { return true; }
};

}  // namespace platform
