// The NARVPlus messages as the host lays them out: for every template id the
// gateway sends or receives, its named fields with their offsets, types and
// widths, and the repeating group where the message has one. This is the one
// description of the host side: the catalog's field lists are made from it
// (a list-two row takes its width from the host field it fills, a list-one row
// its offset from the host field it reads), and the test exchange's host
// decodes and encodes its messages with it (HostMessageCodec), so the
// gateway and the host it talks to cannot disagree about a byte.
//
// Every message begins with the i32 total length (counting itself) and the
// u16 template id at offset 4; numbers are little-endian. Requests carry
// their context number at offset 16; replies to session requests echo it at
// offset 24, replies to order requests at offset 40.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Field types of a host layout.
enum class HostFieldType : char {
  kI8 = 'b',    // one byte, a number
  kI16 = 's',   // 16-bit number
  kI32 = 'l',   // 32-bit number
  kI64 = 'q',   // 64-bit number (prices, instrument and order ids, times in nanoseconds)
  kText = 'c',  // width bytes of text, zero-padded
};

struct HostField {
  std::string_view name;
  int16_t offset = 0;  // from the start of the message (or of its record, inside a group)
  HostFieldType type = HostFieldType::kI32;
  int16_t width = 4;
};

// A repeating group: `countField` (a number field of the fixed part) says how
// many records of `stride` bytes follow from `start`; at most `maxCount`.
struct HostRepeatGroup {
  std::string_view countField;
  int16_t start = 0;
  int16_t stride = 0;
  int16_t maxCount = 0;
  std::vector<HostField> fields;  // offsets within one record
};

struct HostMessageLayout {
  uint16_t templateId = 0;
  std::string_view name;
  // The message's length without records (the whole length when it has no group).
  int16_t fixedLength = 0;
  std::vector<HostField> fields;  // the fixed part, in offset order
  bool hasGroup = false;
  HostRepeatGroup group;

  const HostField* Field(std::string_view fieldName) const;
  // Length of the message carrying `records` records of its group.
  int32_t LengthWith(int records) const { return fixedLength + (hasGroup ? records * group.stride : 0); }
};

// The field of `name` among `fields` (a layout's names are unique), or nullptr.
const HostField* FindHostField(const std::vector<HostField>& fields, std::string_view name);

// Every NARVPlus message of this gateway, by template id.
const std::vector<HostMessageLayout>& NarvPlusLayouts();
const HostMessageLayout* FindHostLayout(uint16_t templateId);

// Offsets the gateway's own code reads by number (context numbers, header).
inline constexpr int16_t kHostLengthOffset = 0;
inline constexpr int16_t kHostTemplateOffset = 4;
inline constexpr int16_t kRequestContextOffset = 16;
inline constexpr int16_t kSessionReplyContextOffset = 24;
inline constexpr int16_t kOrderReplyContextOffset = 40;
