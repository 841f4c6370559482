/*
 * Keeps broadcast headlines in blocks of fixed size and finds a news id by its text. Allocate
 * comes before the first Add, since Add refuses when no free entry is left, and GrowWhenFull
 * follows each Add to provide the next one.
 */
#include "workstation/marketinfo/news/headline_table.h"

#include <cstring>
#include <new>

#include "protocol/byte_reader.h"

namespace {

// Where each layout keeps its fields in the broadcast record.
struct HeadlineLayout {
  size_t tickerWord, newsId, text, textLength;
};
constexpr HeadlineLayout kLayouts[] = {{8, 12, 16, 40}, {28, 32, 36, 44}};

}  // namespace

bool HeadlineTable::Allocate() {
  // Pointers that Add returned earlier lead into the blocks dropped here and must not be used
  // afterwards.
  blocks.clear();
  count = 0;
  try {
    blocks.push_back(std::make_unique<Block>());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

const HeadlineEntry* HeadlineTable::Add(const uint8_t* record, int layout) {
  if (!record || (layout != 0 && layout != 1) || count >= Capacity()) return nullptr;
  const HeadlineLayout& at = kLayouts[layout];
  // Entry 250, for example, is entry 50 of block 2.
  HeadlineEntry& e = (*blocks[count / kHeadlineGrowth])[count % kHeadlineGrowth];
  // Zeroed first, so layout 0 keeps a zero header and the text, at most 44 of 80 bytes, is
  // followed by a NUL.
  e = HeadlineEntry{};
  if (layout == 1)
    for (size_t i = 0; i < 4; ++i) e.header[i] = protocol::LoadLe16(record + 14 + 2 * i);
  e.tickerWord = protocol::LoadLe16(record + at.tickerWord);
  e.newsId = protocol::LoadLe32(record + at.newsId);
  const std::string_view text = protocol::FixedText(reinterpret_cast<const char*>(record + at.text), at.textLength);
  std::memcpy(e.text, text.data(), text.size());
  ++count;
  return &e;
}

bool HeadlineTable::GrowWhenFull() {
  if (count < Capacity()) return true;
  try {
    blocks.push_back(std::make_unique<Block>());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::optional<uint32_t> HeadlineTable::FindNewsId(std::string_view text) const {
  for (size_t i = 0; i < count; ++i) {
    const HeadlineEntry& e = Entry(i);
    if (std::string_view(e.text, strnlen(e.text, kHeadlineTextLength)) == text) return e.newsId;
  }
  return std::nullopt;
}
