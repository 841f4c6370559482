/*
 * Turns a field name into a byte offset and reads it from a message whose bytes the caller must
 * keep alive. The constructor picks the layout by the 16-bit id at byte 4; without a layout, reads
 * give 0, empty text or no records. Find does not check a record number against the announced
 * count, so callers take the limit from Records().
 */
#include "gaqd/hosts/host_fields.h"

#include "protocol/byte_reader.h"

HostFields::HostFields(std::span<const uint8_t> message) : message_(message) {
  if (message.size() >= 6) layout_ = FindHostLayout(protocol::LoadLe16(message.data() + 4));
}

const HostField* HostFields::Find(std::string_view name, int record, size_t& at) const {
  if (!layout_) return nullptr;
  if (record >= 0) {
    if (!layout_->hasGroup) return nullptr;
    for (const HostField& f : layout_->group.fields) {
      if (f.name == name) {
        // With start 40, stride 20 and offset 4, record 2 lies at 40 + 2 * 20 + 4 = 84.
        at = size_t(layout_->group.start) + size_t(record) * size_t(layout_->group.stride) + size_t(f.offset);
        return &f;
      }
    }
    return nullptr;
  }
  const HostField* f = layout_->Field(name);
  if (f) at = size_t(f->offset);
  return f;
}

int64_t HostFields::Get(std::string_view name, int record) const {
  size_t at = 0;
  const HostField* f = Find(name, record, at);
  if (!f || at > message_.size() || message_.size() - at < size_t(f->width)) return 0;
  const uint8_t* p = message_.data() + at;
  switch (f->width) {
    // One byte is not sign-extended: 0xFF reads as 255, while 0xFFFF in two bytes reads as -1.
    case 1: return *p;
    case 2: return int16_t(protocol::LoadLe16(p));
    case 4: return int32_t(protocol::LoadLe32(p));
    case 8: return int64_t(protocol::LoadLe64(p));
    default: return 0;
  }
}

std::string HostFields::Text(std::string_view name, int record) const {
  size_t at = 0;
  const HostField* f = Find(name, record, at);
  if (!f || at > message_.size()) return {};
  std::string text;
  for (size_t i = at; i < message_.size() && i < at + size_t(f->width) && message_[i] != 0; ++i) {
    text += char(message_[i]);
  }
  return text;
}

int HostFields::Records() const {
  if (!layout_ || !layout_->hasGroup) return 0;
  const int64_t count = Get(layout_->group.countField);
  if (count < 0 || count > layout_->group.maxCount) return -1;
  const size_t start = size_t(layout_->group.start), stride = size_t(layout_->group.stride);
  // With 100 bytes, start 40 and stride 20, three records fit, so a count of 4 gives -1. A zero
  // stride skips the division.
  if (message_.size() < start || (stride && size_t(count) > (message_.size() - start) / stride)) return -1;
  return int(count);
}
