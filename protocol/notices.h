// Unsolicited exchange notices that the other-message dispatcher reads or
// builds its texts from: risk-reduction and position-limit notices, and the
// fields of the suspension, reactivation and segment notices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"

namespace protocol {

#pragma pack(push, 1)

// One entry of RrmNotice (160 bytes); the same layout is the risk-reduction
// order record of the order books. Bytes not named are not read.
struct RrmEntry {
  int32_t scripCode;
  int32_t rate;              // hundredths; ten-thousandths for currency contracts
  int32_t quantity;          // the order's new total and pending quantity
  int32_t revealedQty;
  uint8_t copied16[12];
  int32_t utilisation;       // hundredths of a percent; -1 when not given
  int16_t kind;              // 0 to 6
  int16_t reason;            // the host's detail code
  uint16_t retention;
  uint16_t cleared38;
  uint32_t orderIdentity[2]; // the exchange order id, low word first
  int64_t totalCapital;
  int64_t utilisedCapital;
  int64_t exceededBy;
  uint8_t unread72[8];
  uint8_t bytes80[6];        // year (two digits), month, day, hour, minute, second
  char action;               // 'A' add, 'U' modify
  uint8_t actionEnd;
  char empty88[2];
  char orderType[2];
  char text[40];
  char copied132[13];
  char empty145[3];
  char hostText[12];         // the client id; trimmed when shown
};
static_assert(sizeof(RrmEntry) == 160);
static_assert(offsetof(RrmEntry, rate) == 4);
static_assert(offsetof(RrmEntry, revealedQty) == 12);
static_assert(offsetof(RrmEntry, utilisation) == 28);
static_assert(offsetof(RrmEntry, retention) == 36);
static_assert(offsetof(RrmEntry, orderType) == 90);
static_assert(offsetof(RrmEntry, copied132) == 132);
static_assert(offsetof(RrmEntry, kind) == 32);
static_assert(offsetof(RrmEntry, reason) == 34);
static_assert(offsetof(RrmEntry, orderIdentity) == 40);
static_assert(offsetof(RrmEntry, totalCapital) == 48);
static_assert(offsetof(RrmEntry, utilisedCapital) == 56);
static_assert(offsetof(RrmEntry, exceededBy) == 64);
static_assert(offsetof(RrmEntry, bytes80) == 80);
static_assert(offsetof(RrmEntry, action) == 86);
static_assert(offsetof(RrmEntry, text) == 92);
static_assert(offsetof(RrmEntry, hostText) == 148);

// Code 1920, 168 bytes: room for one entry.
struct RrmNotice {
  int32_t code;
  int16_t count;
  uint8_t unread6[2];
  RrmEntry entries[1];
};
static_assert(sizeof(RrmNotice) == 168);
static_assert(offsetof(RrmNotice, count) == 4);
static_assert(offsetof(RrmNotice, entries) == 8);

struct PositionLimitEntry {
  int32_t underlyingCode;
  int32_t kind;              // 1, 3, 4 or 5
  int32_t newLimit;          // hundredths of a percent
  uint8_t unread12[12];
  int32_t segment;           // 1 equity, 2 equity derivatives, 3 currency derivatives
  uint8_t unread28[6];
  int16_t subKind;           // 1 to 4
  uint8_t unread36[47];
  uint8_t hour;
  uint8_t minute;
  uint8_t unread85;
  char direction;            // '>' increased, '<' decreased
  uint8_t unread87[61];
  char hostText[12];
};
static_assert(sizeof(PositionLimitEntry) == 160);
static_assert(offsetof(PositionLimitEntry, kind) == 4);
static_assert(offsetof(PositionLimitEntry, newLimit) == 8);
static_assert(offsetof(PositionLimitEntry, segment) == 24);
static_assert(offsetof(PositionLimitEntry, subKind) == 34);
static_assert(offsetof(PositionLimitEntry, hour) == 83);
static_assert(offsetof(PositionLimitEntry, minute) == 84);
static_assert(offsetof(PositionLimitEntry, direction) == 86);
static_assert(offsetof(PositionLimitEntry, hostText) == 148);

// Code 1921, 648 bytes: room for four entries.
struct PositionLimitNotice {
  int32_t code;
  int16_t count;
  uint8_t unread6[2];
  PositionLimitEntry entries[4];
};
static_assert(sizeof(PositionLimitNotice) == 648);
static_assert(offsetof(PositionLimitNotice, entries) == 8);

#pragma pack(pop)

// Fields of notices that are read one by one.
inline constexpr std::size_t kScripNoticeCodeOffset = 4;       // 1522, 1526: i32 scrip code
inline constexpr std::size_t kScripSuspensionTextOffset = 14;  // 1522: text, at most 39 characters
inline constexpr std::size_t kBrokerSuspensionTextOffset = 10; // 24004: text, at most 39 characters
inline constexpr std::size_t kSegmentNoticeLetterOffset = 14;  // 24004, 1524: segment letter
inline constexpr std::size_t kRrmSegmentTextOffset = 16;       // 1524: text
inline constexpr std::size_t kNoticeTextMax = 39;
inline constexpr std::size_t kEndNoticeTotalOffset = 4;        // ends of downloads: i32 total

// The entries a notice of RrmNotice or PositionLimitNotice shape really
// holds: its i16 count at +4 bounded by the capacity and the length.
template <class Entry, std::size_t Capacity>
std::optional<std::size_t> NoticeEntryCount(std::span<const std::byte> body) {
  auto count = ByteReader(body).At<int16_t>(4);
  if (!count) return std::nullopt;
  return BoundedCount(*count, 8, sizeof(Entry), body.size(), Capacity);
}
inline std::optional<std::size_t> RrmNoticeEntryCount(std::span<const std::byte> body) {
  return NoticeEntryCount<RrmEntry, 1>(body);
}
inline std::optional<std::size_t> PositionLimitNoticeEntryCount(std::span<const std::byte> body) {
  return NoticeEntryCount<PositionLimitEntry, 4>(body);
}

}  // namespace protocol
