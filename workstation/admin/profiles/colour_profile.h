// The colour profile's working table and file: 10 rows of 10 colours
// (0x00BBGGRR), one row per window, one decimal value a line in the file
// (default.cpr or any *.cpr), row by row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using ColourTable = std::array<std::array<uint32_t, 10>, 10>;

// The windows the page offers, with their row of the table and their elements.
struct ColourWindow {
  std::string_view name;
  int row;
  std::vector<std::string_view> elements;
};
const std::vector<ColourWindow>& ColourWindows();

// A file's values into `table`, from its first cell on, as a page's Load
// reads them (no start-up defaults). A file is outside input: a line that
// is not a number or holds more than 0xFFFFFF leaves its cell as it was.
// Stops after 100 values; cells not reached keep their values.
void ReadColourProfile(std::string_view contents, ColourTable& table);
// The 100 lines of a table ("%lu" and CR LF each).
std::string ColourProfileText(const ColourTable& table);

// The sample's background and text colour for window `window` (index in
// ColourWindows()) and element `element`.
std::pair<uint32_t, uint32_t> ColourSample(const ColourTable& table, int window, int element);
