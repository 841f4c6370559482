// A store of fixed blocks: a growth adds a block and never moves a record, so
// a record keeps its address for the whole run and a reader on another thread
// may read the records below the capacity it loads while the owner adds
// blocks. The capacity is atomic and moves only after the block is complete.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

template <class Record, int32_t BlockSize, size_t MaxBlocks>
class FixedBlockStore {
 public:
  // Adds one block of `fresh` records; false (nothing changed) past `limit` records or without memory.
  bool AddBlock(const Record& fresh, int32_t limit) {
    const size_t n = blockCount_.load(std::memory_order_acquire);
    if (n >= MaxBlocks || int64_t(n + 1) * BlockSize > limit) return false;
    std::unique_ptr<Record[]> block(new (std::nothrow) Record[BlockSize]);
    if (!block) return false;
    for (int32_t i = 0; i < BlockSize; ++i) block[i] = fresh;
    blocks_[n] = std::move(block);
    blockCount_.store(n + 1, std::memory_order_release);
    return true;
  }
  int32_t Capacity() const { return int32_t(blockCount_.load(std::memory_order_acquire)) * BlockSize; }
  Record* At(int32_t index) {
    if (index < 0 || index >= Capacity()) return nullptr;
    return &blocks_[size_t(index / BlockSize)][index % BlockSize];
  }
  const Record* At(int32_t index) const { return const_cast<FixedBlockStore*>(this)->At(index); }
  void Clear() {
    blockCount_.store(0, std::memory_order_release);
    for (auto& b : blocks_) b.reset();
  }

 private:
  std::array<std::unique_ptr<Record[]>, MaxBlocks> blocks_;
  std::atomic<size_t> blockCount_{0};
};
