// The request and reply mappings: five RequestSlot written by the workstation
// and read by Zelm, five ReplySlot written by Zelm and read by the
// workstation. Slot n (1 to 5) starts at (n - 1) x 1,024 in its mapping.
// Every access happens under request_semaphore or reply_semaphore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"

namespace ipc {

inline constexpr int kSlotCount = 5;
inline constexpr std::size_t kSlotSize = 1'024;
inline constexpr std::size_t kMaxRequestLength = 1'014;
inline constexpr std::size_t kMaxReplyLength = 1'023;

inline constexpr char kSlotFree = 'F';
inline constexpr char kSlotBusy = 'B';

#pragma pack(push, 1)

struct RequestSlot {
  char status;           // kSlotFree / kSlotBusy; busy until the reply has been dispatched
  uint8_t unused1;
  uint32_t length;       // message length, at most 1,014
  uint8_t message[1'016];  // the message from +6, then zeros up to 1,021
  uint8_t notWritten[2];   // 1,022 and 1,023 are never written
};
static_assert(sizeof(RequestSlot) == kSlotSize);
static_assert(offsetof(RequestSlot, status) == 0);
static_assert(offsetof(RequestSlot, length) == 2);
static_assert(offsetof(RequestSlot, message) == 6);
static_assert(offsetof(RequestSlot, notWritten) == 1'022);

struct ReplySlot {
  uint8_t unused0;
  uint8_t message[1'023];  // the received message from +1; its length is not stored
};
static_assert(sizeof(ReplySlot) == kSlotSize);
static_assert(offsetof(ReplySlot, message) == 1);

struct RequestMapping {
  RequestSlot slots[kSlotCount];
};
static_assert(sizeof(RequestMapping) == 5'120);

struct ReplyMapping {
  ReplySlot slots[kSlotCount];
};
static_assert(sizeof(ReplyMapping) == 5'120);

#pragma pack(pop)

// Offset of the message's end zero-fill: the slot is zero from the end of the
// message up to and including this offset.
inline constexpr std::size_t kRequestZeroFillEnd = 1'021;

// Writes a request's length and bytes into a slot and zero-fills the rest of
// the slot up to offset 1,021; the status byte and the last two bytes are
// left alone. A message above 1,014 bytes is refused and the slot is not
// touched.
inline bool WriteRequestMessage(RequestSlot& slot, std::span<const std::byte> message) {
  if (message.size() > kMaxRequestLength) return false;
  uint8_t* base = reinterpret_cast<uint8_t*>(&slot);
  protocol::StoreLe32(base + offsetof(RequestSlot, length), static_cast<uint32_t>(message.size()));
  uint8_t* body = base + offsetof(RequestSlot, message);
  if (!message.empty()) std::memcpy(body, message.data(), message.size());
  const std::size_t end = offsetof(RequestSlot, message) + message.size();
  std::memset(base + end, 0, kRequestZeroFillEnd + 1 - end);
  return true;
}

// The message held in a slot, for the reader on the other side. A length
// above 1,014 is outside what the workstation ever writes: it is refused
// rather than read past the slot.
inline std::optional<std::span<const std::byte>> ReadRequestMessage(const RequestSlot& slot) {
  const auto* base = reinterpret_cast<const std::byte*>(&slot);
  const uint32_t length = protocol::LoadLe32(base + offsetof(RequestSlot, length));
  if (length > kMaxRequestLength) return std::nullopt;
  return std::span<const std::byte>(base + offsetof(RequestSlot, message), length);
}

inline uint32_t RequestLength(const RequestSlot& slot) {
  return protocol::LoadLe32(reinterpret_cast<const std::byte*>(&slot) + offsetof(RequestSlot, length));
}

// The transaction code of the request still held in a slot (its first four
// message bytes), as the reply dispatcher takes it after a refusal.
inline int32_t RequestSlotCode(const RequestSlot& slot) {
  return static_cast<int32_t>(
      protocol::LoadLe32(reinterpret_cast<const std::byte*>(&slot) + offsetof(RequestSlot, message)));
}

// The reply record handed to a receiver: the slot from its second byte on.
inline std::span<const std::byte> ReplyRecord(const ReplySlot& slot) {
  return std::span<const std::byte>(reinterpret_cast<const std::byte*>(&slot) + 1, kMaxReplyLength);
}
inline std::span<std::byte> MutableReplyRecord(ReplySlot& slot) {
  return std::span<std::byte>(reinterpret_cast<std::byte*>(&slot) + 1, kMaxReplyLength);
}

// Slot numbers on the wire and in posted messages run 1 to 5; the index into
// the mapping runs 0 to 4.
inline constexpr bool IsSlotNumber(int64_t number) { return number >= 1 && number <= kSlotCount; }
inline constexpr bool IsSlotIndex(int64_t index) { return index >= 0 && index < kSlotCount; }

}  // namespace ipc
