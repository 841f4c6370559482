// Touchline fields two decoder threads write: the market pictures (thread 1)
// and the open and close price lists (thread 3) both set Open and Close of the
// same scrip. Both store them with relaxed atomic stores, and neither reads
// them back, so the two never race; the workstation reads the record through
// shared memory as before, its layout unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ipc/market_tables.h"

namespace kolvin {

// The records lie in page-aligned tables, one after the other, so these
// fields are naturally aligned and a plain aligned store is one access.
static_assert(sizeof(TouchlineRecord) % alignof(int32_t) == 0);
static_assert(offsetof(TouchlineRecord, Open) % alignof(int32_t) == 0);
static_assert(offsetof(TouchlineRecord, Close) % alignof(int32_t) == 0);

namespace detail {
inline void StoreSharedI32(TouchlineRecord& t, std::size_t offset, int32_t value) {
  // By address, not by member: the record is packed.
  auto* field = reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&t) + offset);
  __atomic_store_n(field, value, __ATOMIC_RELAXED);
}
}  // namespace detail

inline void StoreOpen(TouchlineRecord& t, int32_t value) {
  detail::StoreSharedI32(t, offsetof(TouchlineRecord, Open), value);
}
inline void StoreClose(TouchlineRecord& t, int32_t value) {
  detail::StoreSharedI32(t, offsetof(TouchlineRecord, Close), value);
}

}  // namespace kolvin
