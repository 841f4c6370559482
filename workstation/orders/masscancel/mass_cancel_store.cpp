/*
 * Allocates, grows, clears and frees the one block of entries in a store that the whole program
 * shares. count is the next place to write and lastIndex the block's end, so a caller allocates
 * when the block is empty and grows once count has passed lastIndex. Growing may move the block,
 * so a reference to an entry must not be held across it.
 */
#include "workstation/orders/masscancel/mass_cancel_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/window/message_box.h"

namespace {

std::unique_ptr<MassCancelStore>& StorePointer() {
  static std::unique_ptr<MassCancelStore> store = std::make_unique<MassCancelStore>();
  return store;
}

void Box(const MassCancelStore& s, std::string_view text) {
  if (s.showBox) s.showBox(text);
  else platform::MessageBox(0, text, "Error", platform::MB_ICONSTOP);
}

// The block at `entries`, or false when the memory does not give it (the block unchanged).
bool Resize(MassCancelStore& s, int32_t entries) {
  try {
    // Throwing here sends the entry limit down the same path as a real allocation failure.
    if (entries > s.memoryLimitEntries) throw std::bad_alloc();
    s.block.resize(size_t(entries));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

MassCancelStore& MassCancelOrders() { return *StorePointer(); }

void ResetMassCancelStore() { StorePointer() = std::make_unique<MassCancelStore>(); }

int AllocMassCancelStore() {
  MassCancelStore& s = MassCancelOrders();
  s.block.clear();
  s.byOrderId.clear();
  if (!Resize(s, kMassCancelBlockEntries)) {
    s.count = 0;
    s.lastIndex = 0;
    Box(s, kMassCancelAllocationFailureText);
    return 0;
  }
  s.lastIndex = ClearMassCancelEntries(0, kMassCancelBlockEntries);
  return 1;
}

int GrowMassCancelStore() {
  MassCancelStore& s = MassCancelOrders();
  const auto size = int32_t(s.block.size());
  if (!Resize(s, size + kMassCancelBlockEntries)) {
    Box(s, kMassCancelExpansionFailureText);
    return 0;
  }
  ClearMassCancelEntries(size, kMassCancelBlockEntries);
  s.lastIndex += kMassCancelBlockEntries;
  return 1;
}

int32_t ClearMassCancelEntries(int32_t first, int32_t n) {
  MassCancelStore& s = MassCancelOrders();
  const int32_t from = std::clamp(first, 0, int32_t(s.block.size()));
  const int32_t to = std::clamp(first + n, from, int32_t(s.block.size()));
  if (to > from) std::memset(&s.block[size_t(from)], 0, size_t(to - from) * sizeof(MassCancelEntry));
  // Computed from the arguments as given, not from the clamped range: first 500 and n 500 return
  // 999 even if the block ends sooner.
  return first + n - 1;
}

void FreeMassCancelStore() {
  MassCancelStore& s = MassCancelOrders();
  s.count = 0;
  s.lastIndex = 0;
  // clear() would keep the capacity; the swap gives the memory back.
  std::vector<MassCancelEntry>().swap(s.block);
  s.byOrderId.clear();
  s.collecting = false;
}
