// The pictures of dorvik32's sixteen toolbar buttons: a printed sheet over a
// coloured band that carries the report's short name. The book says what each
// shows; `DrawToolbarPicture` turns an entry into palette indices, so the
// build-time drawing tool and the screenshot check draw the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dorvik::pictures {

// Below the installation folder; dorvik32 looks for "<bitmap>.bmp" there.
inline constexpr std::string_view kFolderName = "Resources/dorvik32";
// Written last by the drawing tool: a folder without it was not drawn whole.
inline constexpr std::string_view kIndexName = "pictures.txt";

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The sixteen colours of the 4-bit pictures; the 8-bit ones add their own
// after these.
inline constexpr std::array<Rgb, 16> kBasePalette = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128},
    {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
    {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};
inline constexpr uint8_t kBlack = 0, kFace = 7, kGrey = 8, kWhite = 15;
// The colour the 256-colour picture adds (index 16).
inline constexpr Rgb kOrange = {255, 128, 0};
inline constexpr uint8_t kOrangeIndex = 16;

struct ToolbarPicture {
  int bitmap;              // the bitmap resource number of the report table
  int width, height;       // 24 x 24; bitmap 200 24 x 25
  int bitsPerPixel;        // 4 (16 colours) or 8 (256 colours)
  uint8_t band;            // palette index of the band
  std::string_view label;  // up to three letters or digits
  std::string_view meaning;
};

std::span<const ToolbarPicture> ToolbarPictures();
// The entry of a bitmap number; nullptr when there is none.
const ToolbarPicture* FindToolbarPicture(int bitmap);
// The palette of a picture: the sixteen base colours, then its own.
std::vector<Rgb> PaletteOf(const ToolbarPicture& picture);

// Palette indices, row by row from the top (width * height).
std::vector<uint8_t> DrawToolbarPicture(const ToolbarPicture& picture);
// The background of every picture: pixels of this index show the button face.
inline constexpr uint8_t kBackground = kFace;

}  // namespace dorvik::pictures
