/*
 * Translates between the raw bytes of a host message and values held by field name, with the
 * layout tables deciding offset, type and width. Both decoding calls pass through one check of
 * header, template, length and record count before any field is read, so the field readers below
 * do no bounds checks of their own. Encoding runs the other way: it sizes a zeroed buffer from the
 * layout, writes the named values, then fills in the record count and header itself. Failures
 * return false with the reason in the error string.
 */
#include "gaqd/messages/host_message_codec.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

namespace {

// The casts to signed types come before widening to 64 bits, so negative values survive: a kI8
// byte of 0xFF reads as -1, not 255. A text field gives 0; callers test the type first.
int64_t LoadNumber(const uint8_t* p, const HostField& f) {
  switch (f.type) {
    case HostFieldType::kI8: return static_cast<int8_t>(p[0]);
    case HostFieldType::kI16: return static_cast<int16_t>(protocol::LoadLe16(p));
    case HostFieldType::kI32: return static_cast<int32_t>(protocol::LoadLe32(p));
    case HostFieldType::kI64: return static_cast<int64_t>(protocol::LoadLe64(p));
    case HostFieldType::kText: break;
  }
  return 0;
}

// Keeps just the low bytes that the field's type holds: 300 stored in a kI8 field becomes 44. The
// range is for the caller to keep, as no error is reported here.
void StoreNumber(uint8_t* p, const HostField& f, int64_t v) {
  switch (f.type) {
    case HostFieldType::kI8: p[0] = static_cast<uint8_t>(v); break;
    case HostFieldType::kI16: protocol::StoreLe16(p, static_cast<uint16_t>(v)); break;
    case HostFieldType::kI32: protocol::StoreLe32(p, static_cast<uint32_t>(v)); break;
    case HostFieldType::kI64: protocol::StoreLe64(p, static_cast<uint64_t>(v)); break;
    case HostFieldType::kText: break;
  }
}

// Into values that do not hold the field's name yet.
void DecodeField(const HostField& f, const uint8_t* base, HostFieldValues& out) {
  if (f.type == HostFieldType::kText) {
    const char* text = reinterpret_cast<const char*>(base + f.offset);
    // A text that fills its whole width has no terminating zero, so the search for one stops at
    // the width instead of running into the next field.
    out.texts.AppendNew(f.name, std::string(text, strnlen(text, static_cast<size_t>(f.width))));
  } else {
    out.numbers.AppendNew(f.name, LoadNumber(base + f.offset, f));
  }
}

// Into values that hold none of the layout's names yet.
void DecodeFields(const std::vector<HostField>& fields, const uint8_t* base, HostFieldValues& out) {
  // Numbers and texts go to separate containers, so counting the texts first lets each reserve
  // exactly what it will receive.
  const size_t texts = size_t(std::count_if(fields.begin(), fields.end(),
                                            [](const HostField& f) { return f.type == HostFieldType::kText; }));
  out.numbers.reserve(fields.size() - texts);
  out.texts.reserve(texts);
  for (const HostField& f : fields) DecodeField(f, base, out);
}

// Finds fields by name from where the last one was found: values set in
// the layout's order (a decoded message, an order reply) find each field at
// the first look, and any other order finds what FindHostField finds.
class FieldFinder {
 public:
  // Keeps a reference to the fields, so the vector must outlive the finder.
  explicit FieldFinder(const std::vector<HostField>& fields) : fields_(fields) {}
  const HostField* Find(std::string_view name) {
    for (size_t i = next_; i < fields_.size(); ++i) {
      if (fields_[i].name == name) return Found(i);
    }
    // Wraps round to the fields before the last hit. With fields A, B, C, finding C leaves next_
    // at 3; a search for B then skips the first loop and finds it here at index 1, setting next_
    // to 2. A failed search leaves next_ as it was.
    for (size_t i = 0; i < next_; ++i) {
      if (fields_[i].name == name) return Found(i);
    }
    return nullptr;
  }

 private:
  const HostField* Found(size_t i) {
    next_ = i + 1;
    return &fields_[i];
  }
  const std::vector<HostField>& fields_;
  size_t next_ = 0;
};

// The region at base must already be zeroed: fields without a value are not touched and so go out
// as zero. An unknown name or one of the wrong kind stops the encoding, with earlier fields
// already written.
bool EncodeFields(const std::vector<HostField>& fields, const HostFieldValues& values, uint8_t* base,
                  std::string& error) {
  // One finder for each container, so that each walks forward through the layout at its own pace.
  FieldFinder numbers(fields), texts(fields);
  for (const auto& [name, value] : values.numbers) {
    const HostField* found = numbers.Find(name);
    if (!found || found->type == HostFieldType::kText) {
      error = "no number field " + name;
      return false;
    }
    StoreNumber(base + found->offset, *found, value);
  }
  for (const auto& [name, value] : values.texts) {
    const HostField* found = texts.Find(name);
    if (!found || found->type != HostFieldType::kText) {
      error = "no text field " + name;
      return false;
    }
    // A text of exactly the field's width is accepted and stored without a terminating zero, which
    // DecodeField reads back whole.
    if (value.size() > static_cast<size_t>(found->width)) {
      error = "text too long for " + name;
      return false;
    }
    std::memcpy(base + found->offset, value.data(), value.size());
  }
  return true;
}

// The layout of `message` when its length, its template and its group's
// record count are what Decode takes; else nullptr and the reason.
const HostMessageLayout* CheckedLayout(std::span<const uint8_t> message, uint16_t& templateId, std::string& error) {
  // Six bytes cover the i32 length and the u16 template id, the two values read before the layout
  // is known.
  if (message.size() < 6) {
    error = "shorter than the message header";
    return nullptr;
  }
  const int32_t total = static_cast<int32_t>(protocol::LoadLe32(message.data()));
  // Stored before the lookup, so the caller learns the id even when it is unknown.
  templateId = protocol::LoadLe16(message.data() + kHostTemplateOffset);
  const HostMessageLayout* layout = FindHostLayout(templateId);
  if (!layout) {
    error = "unknown template id " + std::to_string(templateId);
    return nullptr;
  }
  // The signed comparison comes first, so a negative total is turned away before the cast to
  // size_t. Bytes beyond the total are allowed and ignored.
  if (total < layout->fixedLength || static_cast<size_t>(total) > message.size()) {
    error = "total length " + std::to_string(total) + " does not fit " + std::string(layout->name);
    return nullptr;
  }
  if (layout->hasGroup) {
    const HostField* countField = layout->Field(layout->group.countField);
    const int64_t count = countField && countField->type != HostFieldType::kText
                              ? LoadNumber(message.data() + countField->offset, *countField)
                              : 0;
    // Records must end within the stated total, not merely within the buffer. With start 40,
    // stride 16 and total 88, a count of 3 fits and 4 does not.
    if (count < 0 || count > layout->group.maxCount ||
        layout->group.start + count * layout->group.stride > total) {
      error = "record count " + std::to_string(count) + " does not fit " + std::string(layout->name);
      return nullptr;
    }
  }
  return layout;
}

}  // namespace

// An absent name reads as 0, the same as a stored zero; Has tells the two apart.
int64_t HostFieldValues::Number(std::string_view name) const {
  auto it = numbers.find(name);
  return it == numbers.end() ? 0 : it->second;
}

std::string HostFieldValues::Text(std::string_view name) const { return std::string(TextView(name)); }

// The view points into the stored string, so it holds only while that entry stays unchanged.
std::string_view HostFieldValues::TextView(std::string_view name) const {
  auto it = texts.find(name);
  return it == texts.end() ? std::string_view() : std::string_view(it->second);
}

bool HostFieldValues::Has(std::string_view name) const {
  return numbers.find(name) != numbers.end() || texts.find(name) != texts.end();
}

bool HostMessageCodec::Decode(std::span<const uint8_t> message, HostMessageValues& out, std::string& error) {
  // Clearing first drops values from an earlier message, which also meets DecodeFields' need for
  // names not yet present.
  out = HostMessageValues{};
  const HostMessageLayout* layout = CheckedLayout(message, out.templateId, error);
  if (!layout) return false;
  DecodeFields(layout->fields, message.data(), out.fields);
  if (layout->hasGroup) {
    // CheckedLayout has already bounded this same count, so the loop stays inside the message.
    const int64_t count = out.fields.Number(layout->group.countField);
    for (int64_t i = 0; i < count; ++i) {
      HostFieldValues record;
      DecodeFields(layout->group.fields, message.data() + layout->group.start + i * layout->group.stride, record);
      out.records.push_back(std::move(record));
    }
  }
  return true;
}

// Runs the same checks as Decode, the record count included, but reads just the requested fields
// of the fixed part and no records. Names the layout lacks are skipped without an error, so
// callers can ask with Has. A name should not be listed twice, since DecodeField appends without
// looking for an existing entry.
bool HostMessageCodec::DecodeNamed(std::span<const uint8_t> message, std::span<const std::string_view> names,
                                   HostMessageValues& out, std::string& error) {
  out = HostMessageValues{};
  const HostMessageLayout* layout = CheckedLayout(message, out.templateId, error);
  if (!layout) return false;
  for (std::string_view name : names) {
    if (const HostField* f = layout->Field(name)) DecodeField(*f, message.data(), out.fields);
  }
  return true;
}

bool HostMessageCodec::Encode(const HostMessageValues& values, std::vector<uint8_t>& out, std::string& error) {
  const HostMessageLayout* layout = FindHostLayout(values.templateId);
  if (!layout) {
    error = "unknown template id " + std::to_string(values.templateId);
    return false;
  }
  const size_t records = values.records.size();
  if (!values.records.empty() && !layout->hasGroup) {
    error = std::string(layout->name) + " has no records";
    return false;
  }
  if (layout->hasGroup && records > static_cast<size_t>(layout->group.maxCount)) {
    error = "too many records for " + std::string(layout->name);
    return false;
  }
  // Zero filling provides the padding after short texts and the value of unset fields. A fixed
  // length of 40 with 3 records of 16 bytes gives 88 bytes. From here on a failure leaves a partly
  // written buffer in out.
  out.assign(static_cast<size_t>(layout->LengthWith(static_cast<int>(records))), 0);
  if (!EncodeFields(layout->fields, values.fields, out.data(), error)) return false;
  for (size_t i = 0; i < records; ++i) {
    if (!EncodeFields(layout->group.fields, values.records[i],
                      out.data() + layout->group.start + i * layout->group.stride, error)) {
      return false;
    }
  }
  // Written after the fields, so the count and the header below always match the records and
  // buffer, whatever values the caller supplied for them.
  if (layout->hasGroup) {
    const HostField* count = layout->Field(layout->group.countField);
    if (count) StoreNumber(out.data() + count->offset, *count, static_cast<int64_t>(records));
  }
  protocol::StoreLe32(out.data(), static_cast<uint32_t>(out.size()));
  protocol::StoreLe16(out.data() + kHostTemplateOffset, values.templateId);
  return true;
}
