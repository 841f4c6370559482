// dorvik_draw_toolbar <folder>: draws dorvik32's toolbar pictures into
// <folder> as "<bitmap>.bmp" (uncompressed, 4 bits a pixel for the 16-colour
// pictures, 8 for the 256-colour one), then writes "pictures.txt", a line per
// picture (file, width, height, meaning). The index comes last, so a build
// that stopped half way has none and draws again.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dorvik/pictures/toolbar_pictures.h"

namespace fs = std::filesystem;
using namespace dorvik::pictures;

namespace {

// Lowest byte first, whatever the byte order of the machine: 118 in four bytes is 76 00 00 00 in
// hex.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A bottom-up, palette-indexed bitmap file.
std::string BitmapFile(const ToolbarPicture& picture) {
  const std::vector<uint8_t> pixels = DrawToolbarPicture(picture);
  const std::vector<Rgb> palette = PaletteOf(picture);
  const uint32_t colours = picture.bitsPerPixel == 4 ? 16u : 256u;
  // Rows are padded to a multiple of four bytes, as the bitmap format demands. 24 pixels take 12
  // bytes at 4 bits each and 24 bytes at 8 bits.
  const uint32_t rowBytes = ((static_cast<uint32_t>(picture.width) * picture.bitsPerPixel + 31) / 32) * 4;
  // The two headers and the colour table come before the pixels: 14 + 40 + 4 * 16 = 118 bytes for
  // 16 colours, 1078 for 256.
  const uint32_t offset = 14 + 40 + 4 * colours;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(picture.height);
  std::string out;
  out += "BM";
  PutLe(out, offset + imageBytes, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(picture.width), 4);
  // A positive height means that the bottom row is stored first, so the pixel loop below has to
  // run from the last row up.
  PutLe(out, static_cast<uint32_t>(picture.height), 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(picture.bitsPerPixel), 2);
  PutLe(out, 0, 4);  // no compression
  PutLe(out, imageBytes, 4);
  PutLe(out, 2835, 4);  // 72 dots an inch
  PutLe(out, 2835, 4);
  PutLe(out, colours, 4);
  PutLe(out, 0, 4);
  for (uint32_t i = 0; i < colours; ++i) {
    // The table must have as many entries as the header says, or the pixels would not start at
    // `offset`. The 8-bit palette has 17 colours, so entries 17 to 255 are filled with black.
    const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
    // The format stores blue first, then green and red, then a zero byte.
    out.push_back(static_cast<char>(c.b));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.r));
    out.push_back(0);
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t index = pixels[static_cast<size_t>(y * picture.width + x)];
      if (picture.bitsPerPixel == 8) {
        row[static_cast<size_t>(x)] = static_cast<char>(index);
      } else {
        char& byte = row[static_cast<size_t>(x / 2)];
        // The left pixel of a pair goes into the high half: indices 8 and 15 give 0x8F. The row
        // starts as zeros, so both halves can be merged in with an or.
        byte = static_cast<char>(byte | (x % 2 == 0 ? (index & 0x0F) << 4 : (index & 0x0F)));
      }
    }
    out += row;
  }
  return out;
}

bool Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test after it also sees a write that fails only
  // then, as on a full disk. A failed open shows there too.
  out.close();
  if (out) return true;
  std::fprintf(stderr, "dorvik_draw_toolbar: cannot write %s\n", file.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: dorvik_draw_toolbar <folder>\n");
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "dorvik_draw_toolbar: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  // The old index goes before the first picture is touched, so an early return below cannot leave
  // it beside new pictures. A missing index is no error here.
  fs::remove(folder / kIndexName, ec);
  std::string index;
  for (const ToolbarPicture& picture : ToolbarPictures()) {
    const std::string name = std::to_string(picture.bitmap) + ".bmp";
    if (!Write(folder / name, BitmapFile(picture))) return 1;
    index += name + " " + std::to_string(picture.width) + " " + std::to_string(picture.height) + " " +
             std::string(picture.meaning) + "\n";
  }
  // The index is written under another name and then renamed, so "pictures.txt" does not appear
  // with only part of its lines.
  const fs::path partial = folder / (std::string(kIndexName) + ".part");
  if (!Write(partial, index)) return 1;
  fs::rename(partial, folder / kIndexName, ec);
  if (ec) {
    std::fprintf(stderr, "dorvik_draw_toolbar: cannot write %s: %s\n", (folder / kIndexName).c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
