// The administrators' action log file ".adl" (and the start of kdp's ".adf"
// save): a 36-byte header of its own, then four sections with no separators,
// trader limits (122-byte entries), scrip-wise limits (88), group-wise limits
// (84) and general activities (100), each found by its offset from the
// header's counts. kdp writes it; dorvik32 prints it. Little-endian, packed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"

namespace protocol {

inline constexpr size_t kAdminLogHeaderSize = 36;
inline constexpr size_t kAdminLogSections = 4;
// Entry sizes in file order: trader limits, scrip-wise, group-wise, general.
inline constexpr std::array<size_t, kAdminLogSections> kAdminLogEntrySize = {122, 88, 84, 100};

#pragma pack(push, 1)
struct AdminLogHeader {
  int32_t memberId;
  int32_t traderLimitsCount;
  int32_t scripLimitsCount;
  int32_t groupLimitsCount;
  int32_t generalActivitiesCount;
  int16_t day;
  int16_t month;
  int16_t century;  // 20 for 2009
  int16_t year;     // within the century
  int16_t hour;
  int16_t minute;
  int16_t second;
  uint8_t reserved34[2];
};
#pragma pack(pop)
static_assert(sizeof(AdminLogHeader) == kAdminLogHeaderSize);
static_assert(offsetof(AdminLogHeader, day) == 20);
static_assert(offsetof(AdminLogHeader, second) == 32);

// The header's member, counts and date, and where each section starts.
struct AdminLogLayout {
  int32_t memberId = 0;
  std::array<int32_t, kAdminLogSections> counts{};
  std::array<uint64_t, kAdminLogSections> sectionAt{};  // from the header's start
  int16_t day = 0, month = 0, century = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// The layout of the header in `header` (its first 36 bytes) when every count
// is 0 or more and the header with its four sections fits `available` bytes
// (sizes in 64 bits); nullopt otherwise.
inline std::optional<AdminLogLayout> ReadAdminLogLayout(std::span<const uint8_t> header, uint64_t available) {
  if (header.size() < kAdminLogHeaderSize || available < kAdminLogHeaderSize) return std::nullopt;
  const uint8_t* h = header.data();
  AdminLogLayout l;
  l.memberId = static_cast<int32_t>(LoadLe32(h));
  uint64_t at = kAdminLogHeaderSize;
  for (size_t i = 0; i < kAdminLogSections; ++i) {
    const auto n = static_cast<int32_t>(LoadLe32(h + 4 + 4 * i));
    if (n < 0) return std::nullopt;
    l.counts[i] = n;
    l.sectionAt[i] = at;
    at += static_cast<uint64_t>(n) * kAdminLogEntrySize[i];
  }
  if (at > available) return std::nullopt;
  int16_t* date[] = {&l.day, &l.month, &l.century, &l.year, &l.hour, &l.minute, &l.second};
  for (size_t i = 0; i < 7; ++i) *date[i] = static_cast<int16_t>(LoadLe16(h + 20 + 2 * i));
  return l;
}

}  // namespace protocol
