// The host's mass cancellation of a class of the member's orders (code 1927,
// little-endian): the head names the instrument, product and segment that
// are cancelled, and each part carries the orders the host spares. Only the
// last part makes the cancellation take effect.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)

// One spared order: the exchange order id, then 8 bytes not read.
struct SparedOrder {
  int64_t exchangeOrderId;
  uint8_t unread8[8];
};
static_assert(sizeof(SparedOrder) == 16);

struct OrderMassCancellationNotice {
  int32_t code;             // 1927
  uint8_t lastPart;         // 1 on the last part
  int8_t reason;            // the cancelled orders' return detail; 10 end of session (EOSESS orders only)
  char when[20];            // "%04d-%02d-%02d:%02d:%02d:%02d", then NUL
  uint8_t unread26[2];
  int64_t instrument;       // a scrip code; 0 when not by instrument
  int32_t product;          // 0 when not by product
  int32_t segment;          // 1 equity, 2 derivatives, 4 currency
  uint8_t unread44[8];
  int16_t unread52;
  int16_t sparedCount;
  // sparedCount SparedOrder entries follow.
};
static_assert(sizeof(OrderMassCancellationNotice) == 56);
static_assert(offsetof(OrderMassCancellationNotice, lastPart) == 4);
static_assert(offsetof(OrderMassCancellationNotice, reason) == 5);
static_assert(offsetof(OrderMassCancellationNotice, when) == 6);
static_assert(offsetof(OrderMassCancellationNotice, instrument) == 28);
static_assert(offsetof(OrderMassCancellationNotice, product) == 36);
static_assert(offsetof(OrderMassCancellationNotice, segment) == 40);
static_assert(offsetof(OrderMassCancellationNotice, sparedCount) == 54);

#pragma pack(pop)

inline constexpr std::size_t kMassCancelSparedOffset = sizeof(OrderMassCancellationNotice);
inline constexpr int8_t kMassCancelEndOfSession = 10;
inline constexpr int32_t kMassCancelSegmentEquity = 1;
inline constexpr int32_t kMassCancelSegmentDerivatives = 2;
inline constexpr int32_t kMassCancelSegmentCurrency = 4;

}  // namespace protocol
