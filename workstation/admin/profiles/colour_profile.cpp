/*
 * Turns the colour table into text and back and works out the two colours the sample shows. A
 * window's place in the ColourWindows list and its row in the table are different numbers:
 * ColourSample chooses its case by the place but takes its colours from the row. Reading and
 * writing go through the cells in the same order, so a table whose values are at most 0xFFFFFF
 * comes back unchanged from its own text.
 */
#include "workstation/admin/profiles/colour_profile.h"

#include <charconv>

const std::vector<ColourWindow>& ColourWindows() {
  // Place and row part after the second entry: Trades is at place 2 but uses row 3. An element's
  // position is its column, so moving a caption changes the cell it edits.
  static const std::vector<ColourWindow> windows = {
      {"TouchLine",
       0,
       {"Background Color", "Uptrend", "Downtrend", "Quantity-Rate", "Fore Ground Color", "Uptrend Flash",
        "Downtrend Flash"}},
      {"Pending Order",
       1,
       {"Background Color", "Buy Order", "Sell Order", "Buy StopLoss Order", "Sell StopLoss Order", "RRM Buy Order",
        "RRM Sell Order"}},
      {"Trades",
       3,
       {"Background Color", "Buy Trade", "Sell Trade", "Buy Spread Trade", "Sell Spread Trade",
        "Spread-Background Color"}},
      {"Time & Sales",
       4,
       {"Scrip List - Background", "Scrip List - Uptrend", "Scrip List - Downtrend", "Scrip Data - Background",
        "Scrip Data - Uptrend", "Scrip Data - Downtrend"}},
  };
  return windows;
}

void ReadColourProfile(std::string_view contents, ColourTable& table) {
  size_t cell = 0;
  while (!contents.empty() && cell < 100) {
    const size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    uint64_t value = 0;
    const auto [at, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error == std::errc() && at == line.data() + line.size() && !line.empty() && value <= 0xFFFFFF)
      table[cell / 10][cell % 10] = uint32_t(value);
    // A refused or blank line still uses up its cell: a bad 13th line leaves table[1][2] alone and
    // the 14th goes to table[1][3].
    ++cell;
  }
}

std::string ColourProfileText(const ColourTable& table) {
  std::string text;
  for (const auto& row : table)
    for (uint32_t colour : row) text += std::to_string(colour) + "\r\n";
  return text;
}

std::pair<uint32_t, uint32_t> ColourSample(const ColourTable& table, int window, int element) {
  const std::vector<ColourWindow>& windows = ColourWindows();
  // With nothing selected (-1) the sample is black on white.
  if (window < 0 || size_t(window) >= windows.size() || element < 0 || element > 9) return {0xFFFFFF, 0};
  const auto& row = table[size_t(windows[size_t(window)].row)];
  const uint32_t colour = row[size_t(element)];
  switch (window) {
    case 0:
      // The two flash elements show the colour behind its complement: 0x0000FF gets the text
      // colour 0xFFFF00.
      if (element == 5 || element == 6) return {colour, 0xFFFFFF - (colour & 0xFFFFFF)};
      return {row[0], colour};
    case 1: return {row[0], colour};
    // The spread elements, 3 to 5, stand on the spread background in column 5.
    case 2: return {element >= 3 ? row[5] : row[0], colour};
    default:
      // Elements 0 and 3 are backgrounds, shown as a plain block; 1 and 2 are drawn on the first,
      // 4 and 5 on the second.
      if (element == 0 || element == 3) return {colour, colour};
      return {element <= 2 ? row[0] : row[3], colour};
  }
}
