/*
 * Holds the table of toolbar pictures and draws any entry of it in memory as palette indices.
 * `DrawToolbarPicture` paints on a `Canvas` from back to front: the sheet, its folded corner, the
 * print lines, then the band and its letters, each step covering what lies below. The letters come
 * from a small built-in font, and the band's colour decides their ink. `PaletteOf` gives the
 * colours the indices stand for, so the two must be used with the same entry. Nothing here changes
 * shared state, so equal entries give equal pixels.
 */
#include "dorvik/pictures/toolbar_pictures.h"

#include <algorithm>

namespace dorvik::pictures {
namespace {

// The report table's bitmaps, in toolbar order: trades, net position, SLB
// position, auction, touchlines, trader limits, 6A7A, break-up, broker query,
// convert, delivery statement, MUNTO trades, MUNTO net position, order log,
// quote log, admin log.
constexpr std::array<ToolbarPicture, 16> kPictures = {{
    {183, 24, 24, 4, 4, "TRD", "trades printing"},
    {196, 24, 24, 4, 2, "NP", "net position printing"},
    {200, 24, 25, 8, kOrangeIndex, "SLB", "position printing of the lending scheme"},
    {184, 24, 24, 4, 5, "AUC", "auction report printing"},
    {192, 24, 24, 4, 6, "TL", "touchlines printing"},
    {195, 24, 24, 4, 1, "LIM", "trader limits printing"},
    {194, 24, 24, 4, 3, "6A7", "6A 7A report printing"},
    {189, 24, 24, 4, 8, "BUP", "break-up data printing"},
    {187, 24, 24, 4, 12, "BQ", "broker query printing"},
    {188, 24, 24, 4, 0, "CNV", "convert"},
    {190, 24, 24, 4, 13, "DLV", "auction delivery statement printing"},
    {185, 24, 24, 4, 9, "MT", "MUNTO trades printing"},
    {186, 24, 24, 4, 10, "MNP", "MUNTO net position printing"},
    {191, 24, 24, 4, 14, "OL", "order log printing"},
    {197, 24, 24, 4, 11, "QL", "quote log printing"},
    {202, 24, 24, 4, 9, "AL", "admin log printing"},
}};

// Five by seven letters, a row a byte, the leftmost pixel in bit 4.
struct Glyph {
  char c;
  std::array<uint8_t, 7> rows;
};
// Only the characters that the labels above use are here. A label with a new character needs its
// glyph added and the array size raised, or the character stays blank on the band.
constexpr std::array<Glyph, 18> kFont = {{
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
}};
constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

// The match is exact, so a small letter does not find its capital. The result points into the
// constant table and stays valid for the whole run.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

// Dark bands carry white letters, light ones black.
uint8_t LetterColour(uint8_t band) {
  // These are the light indices of the base palette. Index 14 gets black ink, for example, while
  // the orange of index 16 is not listed and gets white.
  return band == 7 || band == 10 || band == 11 || band == 14 || band == kWhite ? kBlack : kWhite;
}

// A grid of palette indices stored row by row, all background at first. Later drawing overwrites
// earlier drawing.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), kBackground) {}
  void Set(int x, int y, uint8_t colour) {
    // Points outside the grid are dropped, which keeps every write inside the vector, since `Fill`
    // and `Frame` draw through here alone. On a 24 wide canvas (3, 2) is element 2 * 24 + 3 = 51.
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<size_t>(y * width_ + x)] = colour;
  }
  // Both corners are included. A right edge left of the left edge draws nothing, and the folded
  // corner below relies on that.
  void Fill(int left, int top, int right, int bottom, uint8_t colour) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) Set(x, y, colour);
  }
  void Frame(int left, int top, int right, int bottom, uint8_t colour) {
    for (int x = left; x <= right; ++x) Set(x, top, colour), Set(x, bottom, colour);
    for (int y = top; y <= bottom; ++y) Set(left, y, colour), Set(right, y, colour);
  }
  // Moves the pixels out and leaves the canvas without any, so it must be the last call on it.
  std::vector<uint8_t> Take() { return std::move(pixels_); }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace

// The span looks at the constant table itself, so it and pointers to its entries never go stale.
std::span<const ToolbarPicture> ToolbarPictures() { return kPictures; }

const ToolbarPicture* FindToolbarPicture(int bitmap) {
  for (const ToolbarPicture& p : kPictures)
    if (p.bitmap == bitmap) return &p;
  return nullptr;
}

std::vector<Rgb> PaletteOf(const ToolbarPicture& picture) {
  std::vector<Rgb> palette(kBasePalette.begin(), kBasePalette.end());
  // The added colour lands at index 16, which is `kOrangeIndex`. The palette then has 17 entries,
  // not 256, so a writer of a full colour table must fill up the rest.
  if (picture.bitsPerPixel == 8) palette.push_back(kOrange);
  return palette;
}

std::vector<uint8_t> DrawToolbarPicture(const ToolbarPicture& picture) {
  const int w = picture.width, h = picture.height;
  Canvas canvas(w, h);
  // The printed sheet, its corner folded, three lines of print.
  const int sheetLeft = w / 2 - 6, sheetRight = w / 2 + 5, sheetBottom = 11;
  canvas.Fill(sheetLeft, 1, sheetRight, sheetBottom, kWhite);
  canvas.Frame(sheetLeft, 1, sheetRight, sheetBottom, kBlack);
  // Row 1 + i has its black diagonal at sheetRight - 3 + i, button face to the right and grey to
  // the left. With a width of 24 sheetRight is 17: row 2 is grey at 14, black at 15 and face at 16
  // and 17. The face must come after the frame, as it wipes out the sheet's square corner.
  for (int i = 0; i <= 3; ++i) {
    canvas.Fill(sheetRight - 3 + i + 1, 1 + i, sheetRight, 1 + i, kFace);
    canvas.Fill(sheetRight - 3, 1 + i, sheetRight - 3 + i - 1, 1 + i, kGrey);
    canvas.Set(sheetRight - 3 + i, 1 + i, kBlack);
  }
  canvas.Set(sheetRight - 3, 1, kBlack);
  // The lines lie in rows 4, 6 and 8. The first ends two pixels earlier, at column 13 for a width
  // of 24, because the fold still covers row 4 from column 14.
  for (int y = 4; y <= 9; y += 2) canvas.Fill(sheetLeft + 2, y, sheetRight - (y == 4 ? 4 : 2), y, kGrey);
  // The band with the report's short name.
  const int bandTop = 13, bandBottom = h - 2;
  canvas.Fill(1, bandTop, w - 2, bandBottom, picture.band);
  canvas.Frame(1, bandTop, w - 2, bandBottom, kBlack);
  // Letters past the third are left out. Three letters take 3 * 5 + 2 = 17 pixels with their gaps,
  // so in a width of 24 they start at column 3; two take 11 and start at column 6.
  const int letters = static_cast<int>(std::min<size_t>(picture.label.size(), 3));
  const int textWidth = letters * kGlyphWidth + std::max(0, letters - 1);
  const int textLeft = (w - textWidth) / 2;
  // Centres the letters inside the frame, rounding up the page: a height of 24 gives (22 - 13 - 1
  // - 7) / 2 = 0 and row 14, a height of 25 gives row 15.
  const int textTop = bandTop + 1 + (bandBottom - bandTop - 1 - kGlyphHeight) / 2;
  const uint8_t ink = LetterColour(picture.band);
  for (int i = 0; i < letters; ++i) {
    const Glyph* glyph = FindGlyph(picture.label[static_cast<size_t>(i)]);
    // A character without a glyph keeps its place as a gap, since each position is worked out from
    // `i`.
    if (!glyph) continue;
    // Column 0 tests bit 4 and column 4 tests bit 0. Only set bits are painted, so the band shows
    // through between the strokes.
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col)
        if (glyph->rows[static_cast<size_t>(row)] & (0x10 >> col))
          canvas.Set(textLeft + i * (kGlyphWidth + 1) + col, textTop + row, ink);
  }
  return canvas.Take();
}

}  // namespace dorvik::pictures
