#pragma once

#include <cstddef>

namespace testsupport {

// A field of a packed record may sit at any address, and a check such as
// EXPECT_EQ binds a reference to its arguments, which the compiler takes to be
// aligned. This hands the check a copy instead:
//   EXPECT_EQ(Value(record.LastTradedPrice), 125000);
template <class T>
T Value(T v) {
  return v;
}

// A text field would be compared as a pointer: use its own text helper.
template <class T, std::size_t N>
void Value(const T (&)[N]) = delete;

}  // namespace testsupport
