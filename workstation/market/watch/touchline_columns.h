// The market watch's columns and cell texts: the 31-column catalogue, the
// building of the list's columns from the active ids, the text of every cell
// and the row image, asked for by the list when it paints, and the
// corporate-action purpose table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window/controls/listview.h"

struct TouchlineColumn {
  std::string_view caption;  // also the sort key of a column click
  int width;
  bool right;
};
extern const std::array<TouchlineColumn, 31> kTouchlineColumns;

// Row images of the list's small image list.
inline constexpr int kImageRising = 0, kImageFalling = 1;

// One list column per id of Watch().columnIds up to the first -1 or 50
// columns; ids outside 0..30 are skipped. Answers the columns made.
int BuildTouchlineColumns(int unused = 0);

// Loads Watch().columnIds from the saved column ids of the column profile
// (-1 or 0xFFFF ends them, ids outside 0..30 skipped, at most 50).
void LoadTouchlineColumnIds();

// The text of column id `column` for the row whose item data is `row`;
// empty optional where the list's own text stays (an auction id without an
// auction row). A row outside the scrip tables gives "".
std::optional<std::string> TouchlineCellText(int column, int32_t row);
// Image 0 rising, 1 falling, -1 none.
int TouchlineRowImage(int32_t row);
// Premium or discount over the underlying; " " where it does not apply.
std::string PremiumDiscountText(int32_t scrip);
// Percentage change against the session's base; " " where it does not apply.
std::string PercentChangeText(int32_t scrip);
// Hundredths of a percent of |p - b| / |b| (halves away from zero).
int32_t PercentChangeHundredths(int32_t price, int32_t base);

// The list's display-information request for one cell.
void FormatTouchlineCell(platform::NmLvDispInfo* info);

void InitCorpActionPurposes();
