// The touchline's column profile: the working list the page edits (column
// numbers, positions among the touchline's columns of COLUMN.MAS) and its
// file (default.clp or any *.clp): little-endian u16 values up to and
// including the end mark 0xFFFF, at most 125 values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint16_t kColumnListEnd = 0xFFFF;
inline constexpr size_t kColumnListSlots = 125;
// The touchline's active column list: column numbers up to the end mark.
using TouchlineColumnList = std::array<uint16_t, kColumnListSlots>;

struct ColumnEditOutcome {
  bool done = false;
  std::string reply;
  int beeps = 0;  // 9 for a refusal
};

class ColumnProfile {
 public:
  // `captions`: the touchline's columns in column number order.
  explicit ColumnProfile(std::vector<std::string> captions) : captions_(std::move(captions)) {}

  // The working list from a list ending at its end mark (or its slots); entries
  // without a touchline column are left out.
  void Take(const uint16_t* list, size_t slots);
  // The working list with its end mark, padded with end marks to 125 slots.
  TouchlineColumnList Slots() const;
  const std::vector<uint16_t>& Columns() const { return columns_; }
  const std::vector<std::string>& Captions() const { return captions_; }
  // The Selected list's captions, in list order.
  std::vector<std::string> SelectedCaptions() const;

  ColumnEditOutcome Add(int available);  // -1: none selected
  ColumnEditOutcome Remove(int selected);  // -1: none selected
  ColumnEditOutcome AddAll();
  // A file's values: those not below the column count are dropped; reading ends at the end mark or the file's end.
  // False when the last value was cut short (the values before it are taken).
  bool Load(std::string_view bytes);
  // The file's bytes (the list and its end mark).
  std::string FileBytes() const;

 private:
  std::vector<std::string> captions_;
  std::vector<uint16_t> columns_;
};
