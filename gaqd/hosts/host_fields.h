// A NARVPlus message read by the names of its host layout: numbers are
// signed and read at the width the layout gives; a field the message does
// not hold reads as 0, and a repeating group counts only the records that
// fit both the message and the layout's limit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gaqd/messages/host_layouts.h"

class HostFields {
 public:
  explicit HostFields(std::span<const uint8_t> message);

  bool Known() const { return layout_ != nullptr; }
  int64_t Get(std::string_view name, int record = -1) const;
  std::string Text(std::string_view name, int record = -1) const;
  // The group's record count as the message announces it, or -1 when that
  // count passes the message or the layout's limit (the message is refused).
  int Records() const;

 private:
  const HostField* Find(std::string_view name, int record, size_t& at) const;
  std::span<const uint8_t> message_;
  const HostMessageLayout* layout_ = nullptr;
};
