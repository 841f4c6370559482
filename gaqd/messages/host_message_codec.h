// Field values of one NARVPlus message, by name, over the host layouts
// (host_layouts.h): the test exchange's host decodes what the gateway sends
// into values and encodes its answers from values, with the same description
// the gateway's definition files are written from.
//
// Decoding is bounded: a message shorter than its layout, a total length that
// disagrees with the bytes given, or a record count beyond the bytes or the
// group's maximum is refused with the reason; nothing is read past the
// message. Encoding refuses an unknown field name, a text longer than its
// field and more records than the group allows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gaqd/messages/host_field_list.h"
#include "gaqd/messages/host_layouts.h"

struct HostFieldValues {
  HostFieldList<int64_t> numbers;
  HostFieldList<std::string> texts;  // without the padding zeros

  void Set(std::string_view name, int64_t value) { numbers[name] = value; }
  void SetText(std::string_view name, std::string_view value) { texts[name].assign(value); }
  // 0 / "" when the field is not set.
  int64_t Number(std::string_view name) const;
  std::string Text(std::string_view name) const;
  // The same without a copy: valid while the values stay unchanged.
  std::string_view TextView(std::string_view name) const;
  bool Has(std::string_view name) const;
};

struct HostMessageValues {
  uint16_t templateId = 0;
  HostFieldValues fields;                // the fixed part ("BodyLen" and "TemplateID" included when decoded)
  std::vector<HostFieldValues> records;  // the repeating group's records, in order
};

class HostMessageCodec {
 public:
  // Decodes `message` (its first bytes: i32 length, u16 template id).
  static bool Decode(std::span<const uint8_t> message, HostMessageValues& out, std::string& error);
  // Only the fixed part's fields of `names` (each once; a name the layout
  // lacks is left out, as Decode leaves it out), after the same checks as
  // Decode: for a reader of a few values, without the whole message's.
  static bool DecodeNamed(std::span<const uint8_t> message, std::span<const std::string_view> names,
                          HostMessageValues& out, std::string& error);
  // Encodes `values` by the layout of values.templateId: unset fields are
  // zero, the length and template id are written from the layout.
  static bool Encode(const HostMessageValues& values, std::vector<uint8_t>& out, std::string& error);
};
