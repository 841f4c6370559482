// The log rows' printf-style formats, filled without handing a format to
// printf: every row is a fixed format of the program's own with values taken
// from a message, and a value from the peer must never be read as a format.
//
// Understood: %d %ld %I64d (signed decimal, with an optional '0' flag and a
// width), %c (the value's low byte, a NUL included, as the file would get
// it), %s and %%. A conversion without a value prints nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelm {

using RowValue = std::variant<int64_t, std::string>;

std::string FormatRow(std::string_view format, std::span<const RowValue> values);
std::string FormatRow(std::string_view format, std::initializer_list<RowValue> values);

// The number of conversions in a format (%% not counted), for checking that
// a row's values and its format agree.
int CountConversions(std::string_view format);

}  // namespace zelm
