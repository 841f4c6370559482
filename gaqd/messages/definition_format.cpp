/*
 * Computes the position-weighted sums that the definition reader compares with expected values,
 * and applies or reverses a keyed shift on the numbers and letters of field lines. Scrambling and
 * unscrambling derive the shift from the same key function, so they undo each other only when
 * record id, line index and item agree on both sides.
 */
#include "gaqd/messages/definition_format.h"

#include <cerrno>
#include <cstdlib>
#include <string>


namespace {

int64_t LineSum(std::string_view counted, int64_t sequence) {
  int64_t sum = 0;
  for (size_t p = 0; p < counted.size(); ++p) {
    unsigned char c = static_cast<unsigned char>(counted[p]);
    if (c == ' ') c = '\t';
    sum += static_cast<int64_t>(c) * static_cast<int64_t>(p + 1) * sequence;
  }
  return sum;
}

std::optional<int64_t> ParseTrailer(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  rest.remove_prefix(i);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  if (rest.empty()) return std::nullopt;
  std::string digits(rest);
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(digits.c_str(), &end, 10);
  if (errno != 0 || end == digits.c_str() || *end != '\0') return std::nullopt;
  return static_cast<int64_t>(value);
}

// The printable characters a scrambled letter may be: '!' to '~' without '#'.
constexpr int kAlphabetSize = 93;
// Skipping '#' closes the gap: '!' is 0, '"' is 1, '$' is 2 and '~' is 92. AlphabetLetter reverses
// this for 0 to 92.
int AlphabetIndex(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < '!' || u > '~' || u == '#') return -1;
  int index = u - '!';
  if (u > '#') --index;
  return index;
}
char AlphabetLetter(int index) {
  int u = '!' + index;
  if (u >= '#') ++u;
  return static_cast<char>(u);
}

// Unsigned arithmetic wraps the same way everywhere. The constants and the order of steps belong
// to the stored format: changing one makes existing files unreadable.
uint32_t FieldKey(int32_t recordId, int lineIndex, FieldItem item) {
  uint32_t x = static_cast<uint32_t>(recordId) * 2654435761u;
  x ^= (static_cast<uint32_t>(lineIndex) + 1u) * 40503u;
  x ^= (static_cast<uint32_t>(item) + 1u) * 2246822519u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  x *= 3266489917u;
  x ^= x >> 16;
  return x;
}

}  // namespace

MessageListSum SumOfMessageList(std::string_view text) {
  MessageListSum result;
  bool trailerSeen = false;
  int64_t sequence = 0;
  for (std::string_view line : SplitLines(text)) {
    if (line.starts_with("#C")) {
      // Only the first "#C" line sets the trailer, and lines after it still count towards the sum.
      if (!trailerSeen) result.trailer = ParseTrailer(line.substr(2));
      trailerSeen = true;
      continue;
    }
    ++sequence;
    result.sum += LineSum(line, sequence);
  }
  return result;
}

int64_t SumOfDefinitionFile(std::string_view text) {
  int64_t sum = 0;
  int64_t sequence = 0;
  for (std::string_view line : SplitLines(text)) {
    // Must come before the general "#" case below, which would count these lines.
    if (line.starts_with("#O") || line.starts_with("#P") || line.starts_with("##") || line.starts_with("#U")) continue;
    ++sequence;
    sum += LineSum(line.starts_with("#") ? line.substr(1) : line, sequence);
  }
  return sum;
}

int32_t ScrambleFieldNumber(int32_t value, int32_t recordId, int lineIndex, FieldItem item) {
  // The key adds 0 to 999.
  return value + static_cast<int32_t>(FieldKey(recordId, lineIndex, item) % 1000u);
}

int32_t UnscrambleFieldNumber(int32_t stored, int32_t recordId, int lineIndex, FieldItem item) {
  return stored - static_cast<int32_t>(FieldKey(recordId, lineIndex, item) % 1000u);
}

std::optional<char> ScrambleFieldLetter(char letter, int32_t recordId, int lineIndex, FieldItem item) {
  const int index = AlphabetIndex(letter);
  if (index < 0) return std::nullopt;
  const int shift = static_cast<int>(FieldKey(recordId, lineIndex, item) % kAlphabetSize);
  return AlphabetLetter((index + shift) % kAlphabetSize);
}

std::optional<char> UnscrambleFieldLetter(char stored, int32_t recordId, int lineIndex, FieldItem item) {
  const int index = AlphabetIndex(stored);
  if (index < 0) return std::nullopt;
  const int shift = static_cast<int>(FieldKey(recordId, lineIndex, item) % kAlphabetSize);
  // Adding the size first keeps the dividend from going negative: index 2 with shift 5 gives 90.
  return AlphabetLetter((index - shift + kAlphabetSize) % kAlphabetSize);
}
