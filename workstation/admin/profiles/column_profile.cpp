/*
 * Keeps the working list of column numbers and turns it into slots, captions and file bytes. A
 * column number is also an index into the captions, so the ways in (Take, Add, AddAll and Load)
 * let through only numbers below the caption count; SelectedCaptions relies on this and does not
 * check again. Edits answer with an outcome for the page to show, and a refused edit leaves the
 * list unchanged.
 */
#include "workstation/admin/profiles/column_profile.h"

#include <algorithm>

namespace {

ColumnEditOutcome RefusedColumnEdit(std::string text) { return {false, std::move(text), 9}; }

}  // namespace

void ColumnProfile::Take(const uint16_t* list, size_t slots) {
  columns_.clear();
  // Ends at the first of three limits: the caller's count, 125 entries or the end mark.
  for (size_t i = 0; i < slots && i < kColumnListSlots && list[i] != kColumnListEnd; ++i)
    if (list[i] < captions_.size()) columns_.push_back(list[i]);
}

TouchlineColumnList ColumnProfile::Slots() const {
  TouchlineColumnList slots;
  slots.fill(kColumnListEnd);
  for (size_t i = 0; i < columns_.size() && i < slots.size(); ++i) slots[i] = columns_[i];
  return slots;
}

std::vector<std::string> ColumnProfile::SelectedCaptions() const {
  std::vector<std::string> shown;
  for (uint16_t c : columns_) shown.push_back(captions_[c]);
  return shown;
}

ColumnEditOutcome ColumnProfile::Add(int available) {
  if (available < 0 || size_t(available) >= captions_.size())
    return RefusedColumnEdit("Select column from Available Columns please");
  if (std::find(columns_.begin(), columns_.end(), uint16_t(available)) != columns_.end())
    return RefusedColumnEdit("Selected column has already been added");
  // One slot is kept for the end mark, so the list holds at most 124 columns: the 124th is taken,
  // the 125th refused.
  if (columns_.size() + 1 >= kColumnListSlots) return RefusedColumnEdit("Selected Columns Box is full");
  columns_.push_back(uint16_t(available));
  return {true, "", 0};
}

ColumnEditOutcome ColumnProfile::Remove(int selected) {
  if (columns_.empty()) return RefusedColumnEdit("Selected Columns Box is empty");
  if (selected < 0 || size_t(selected) >= columns_.size())
    return RefusedColumnEdit("Select column from Selected Columns please");
  columns_.erase(columns_.begin() + selected);
  return {true, "", 0};
}

// Replaces the list, so an order chosen by hand gives way to column number order.
ColumnEditOutcome ColumnProfile::AddAll() {
  columns_.clear();
  for (size_t i = 0; i < captions_.size() && i + 1 < kColumnListSlots; ++i) columns_.push_back(uint16_t(i));
  return {true, "All the Available Columns have been added", 0};
}

bool ColumnProfile::Load(std::string_view bytes) {
  // The old list goes before reading starts, so a file cut short still replaces it. An empty file
  // gives an empty list and counts as read.
  columns_.clear();
  size_t at = 0;
  for (; at + 1 < bytes.size() && columns_.size() + 1 < kColumnListSlots; at += 2) {
    // The casts through uint8_t keep a byte above 0x7F from being sign-extended. Bytes 05 01 give
    // 261, and FF FF gives -1, the end mark.
    const int16_t value = int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8);
    if (value == -1) return true;
    // Unlike Add, this does not look for duplicates: a number that is twice in the file is twice
    // in the list.
    if (value >= 0 && size_t(value) < captions_.size()) columns_.push_back(uint16_t(value));
  }
  // A lone last byte is a value cut short.
  return !(at < bytes.size() && at + 1 == bytes.size() && columns_.size() + 1 < kColumnListSlots);
}

// The low byte goes first, as Load expects: columns 2 and 261 become 02 00 05 01 FF FF.
std::string ColumnProfile::FileBytes() const {
  std::string bytes;
  for (uint16_t c : columns_) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  bytes.push_back(char(0xFF));
  bytes.push_back(char(0xFF));
  return bytes;
}
