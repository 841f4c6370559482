// The 24-byte header that opens every binary export file the workstation
// writes (trade files, the order log and order file, downloaded files) and
// that the report printer checks before it reads a record. Little-endian, no
// padding; each date and time value is a byte widened to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)
struct ExportFileHeader {
  uint8_t fileType;   // 'N' order files, 'V' trade files with 144-byte records
  uint8_t fileKind;   // 'O' orders, 'T' trades, 'L' consolidated orders
  int32_t memberId;
  int32_t traderId;
  uint16_t day;
  uint16_t month;
  uint16_t century;   // first two digits of the year
  uint16_t year;      // last two digits
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
};
#pragma pack(pop)

static_assert(sizeof(ExportFileHeader) == 24);
static_assert(offsetof(ExportFileHeader, fileKind) == 1);
static_assert(offsetof(ExportFileHeader, memberId) == 2);
static_assert(offsetof(ExportFileHeader, traderId) == 6);
static_assert(offsetof(ExportFileHeader, day) == 10);
static_assert(offsetof(ExportFileHeader, month) == 12);
static_assert(offsetof(ExportFileHeader, century) == 14);
static_assert(offsetof(ExportFileHeader, year) == 16);
static_assert(offsetof(ExportFileHeader, hour) == 18);
static_assert(offsetof(ExportFileHeader, minute) == 20);
static_assert(offsetof(ExportFileHeader, second) == 22);

}  // namespace protocol
