/*
 * Parses the message list and the two definition files into tables, refusing text whose sum,
 * layout or ranges are wrong. ReadDefinitionFile walks the records and hands each field list to
 * ReadFieldList, which unscrambles it line by line. Failures fill a DefinitionFailure with the box
 * to show and return false. The "#P" lines add up in the set over every file read into it, and
 * CheckCatalogCount compares that total with the message table's count, so it must run after both
 * are filled.
 */
#include "gaqd/messages/definition_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "gaqd/messages/definition_format.h"

namespace {

constexpr const char* kAborting = "\nAborting GAQ";


// Runs of blanks and tabs separate words and never give an empty one, so callers may take a word's
// first character. The views point into `line`.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A whole word as a decimal number within [low, high].
std::optional<int64_t> BoundedNumber(std::string_view word, int64_t low, int64_t high) {
  // Twenty characters hold the longest 64-bit value, "-9223372036854775808".
  if (word.empty() || word.size() > 20) return std::nullopt;
  std::string text(word);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old value would refuse a good
  // number. The end test refuses words such as "12x".
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return static_cast<int64_t>(value);
}

// Returns false so that a caller can report and leave in one statement. Line numbers are counted
// from 1.
bool LineError(DefinitionFailure& failure, std::string_view file, size_t lineNumber, const std::string& what) {
  failure.caption = "!Error!";
  failure.text = std::string(file) + " line " + std::to_string(lineNumber) + ": " + what + kAborting;
  return false;
}

std::string Quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

constexpr int64_t kI16Low = std::numeric_limits<int16_t>::min();
constexpr int64_t kI16High = std::numeric_limits<int16_t>::max();
constexpr int64_t kI32Low = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32High = std::numeric_limits<int32_t>::max();

// Reads the field lines of one list, up to and including its closing "#" line.
bool ReadFieldList(const std::vector<std::string_view>& lines, size_t& next, std::string_view file, int32_t recordId,
                   std::vector<FieldDescriptor>& list, int& catalogLines, DefinitionFailure& failure) {
  // Kept so that a list without a closing line is reported where it begins, not at the end of the
  // file.
  const size_t firstLine = next;
  // `index` is part of the key of every field line. It must count from 0 in each list as the
  // writer did; skipping or adding a line would make all later fields unscramble wrongly.
  for (int index = 0;; ++index) {
    if (next >= lines.size()) {
      return LineError(failure, file, firstLine + 1,
                       "the field list of record " + std::to_string(recordId) + " has no closing \"#\" line");
    }
    const size_t lineNumber = next + 1;
    std::string_view line = lines[next++];
    if (line.size() > kMaxDefinitionLine) {
      return LineError(failure, file, lineNumber,
                       "longer than " + std::to_string(kMaxDefinitionLine) + " characters");
    }
    // Tested before the marker is unscrambled. The scrambled alphabet has no '#', so a field line
    // cannot be taken for a closing one. A "#P" line closes the list too and is counted.
    if (line.starts_with("#")) {
      if (line.starts_with("#P")) ++catalogLines;
      return true;
    }
    // Comes after the closing test, so a list of exactly kMaxFields fields is still accepted.
    if (index >= kMaxFields) {
      return LineError(failure, file, lineNumber,
                       "the field list of record " + std::to_string(recordId) + " has more than " +
                           std::to_string(kMaxFields) + " fields");
    }
    if (line.empty()) return LineError(failure, file, lineNumber, "an empty line inside a field list");

    FieldDescriptor d;
    const std::optional<char> marker = UnscrambleFieldLetter(line[0], recordId, index, FieldItem::kMarker);
    if (!marker) return LineError(failure, file, lineNumber, "the marker " + Quoted(line.substr(0, 1)) + " is not one the writer writes");
    d.marker = *marker;
    // The marker stands directly before the width with no blank between, so the words are split
    // from the second character on.
    std::vector<std::string_view> words = Words(line.substr(1));
    if (words.size() != 6) {
      return LineError(failure, file, lineNumber,
                       "a field line has width, kind, offset, extra, source type and name; found " +
                           std::to_string(words.size()) + " words");
    }
    // The stored number is read as 32 bits because the key can lift it past 16: a value of 32767
    // may be stored as up to 33766. The 16-bit range is therefore checked only after unscrambling.
    auto number = [&](std::string_view word, FieldItem item, const char* what, int16_t& out) {
      std::optional<int64_t> stored = BoundedNumber(word, kI32Low, kI32High);
      if (!stored) return LineError(failure, file, lineNumber, std::string("the ") + what + " " + Quoted(word) + " is not a number");
      const int64_t value = UnscrambleFieldNumber(static_cast<int32_t>(*stored), recordId, index, item);
      if (value < kI16Low || value > kI16High) {
        return LineError(failure, file, lineNumber, std::string("the ") + what + " " + Quoted(word) + " is out of range");
      }
      out = static_cast<int16_t>(value);
      return true;
    };
    auto letter = [&](std::string_view word, FieldItem item, const char* what, char& out) {
      std::optional<char> value = word.size() == 1 ? UnscrambleFieldLetter(word[0], recordId, index, item) : std::nullopt;
      if (!value) return LineError(failure, file, lineNumber, std::string("the ") + what + " " + Quoted(word) + " is not one letter");
      out = *value;
      return true;
    };
    if (!number(words[0], FieldItem::kWidth, "width", d.width)) return false;
    if (!letter(words[1], FieldItem::kKind, "kind", d.kind)) return false;
    if (!number(words[2], FieldItem::kOffset, "offset", d.offset)) return false;
    if (!number(words[3], FieldItem::kExtra, "extra", d.extra)) return false;
    if (!letter(words[4], FieldItem::kSource, "source type", d.sourceType)) return false;
    if (words[5].size() > kMaxFieldNameLength) {
      return LineError(failure, file, lineNumber,
                       "the name " + Quoted(words[5]) + " is longer than " + std::to_string(kMaxFieldNameLength) +
                           " characters");
    }
    // Copies the characters without a terminator; the length test above is what bounds it.
    words[5].copy(d.name, words[5].size());
    list.push_back(d);
  }
}

}  // namespace

std::string VersionMismatchText(std::string_view fileLine) {
  char head[64];
  std::snprintf(head, sizeof head, "Your system is running GAQ version %d.%d\n", kGatewayVersionMajor,
                kGatewayVersionMinor);
  return std::string(head) + std::string(fileLine) + "\nPlease install Latest GAQ Version\nAborting GAQ";
}

bool ReadMessageList(std::string_view text, int64_t expectedSum, MessageTable& table, DefinitionFailure& failure) {
  const MessageListSum sum = SumOfMessageList(text);
  // The trailer shows that the file agrees with itself, the expected sum that it is the list the
  // caller wants. Both must hold, and until they do `table` is left untouched.
  if (!sum.trailer || *sum.trailer != sum.sum || sum.sum != expectedSum) {
    failure.caption = "!Error!";
    failure.text = "GAQMsg.txt file corrupted!!!! \n  Aborting GAQ";
    return false;
  }

  table = MessageTable{};
  const std::vector<std::string_view> lines = SplitLines(text);
  int count = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    const size_t lineNumber = n + 1;
    // Lines after the first "#C" are not parsed, although the sum above counted them.
    if (line.starts_with("#C")) break;
    if (line.size() > kMaxMessageListLine) {
      return LineError(failure, "GAQMsg.txt", lineNumber,
                       "longer than " + std::to_string(kMaxMessageListLine) + " characters");
    }
    if (count >= kMessageTableSize) {
      return LineError(failure, "GAQMsg.txt", lineNumber,
                       "more than " + std::to_string(kMessageTableSize) + " entries before the \"#C\" line");
    }
    const std::vector<std::string_view> words = Words(line);
    // A sixth word is allowed and not read. An empty line has no words, so it is refused here as
    // well.
    if (words.size() < 5 || words.size() > 6) {
      return LineError(failure, "GAQMsg.txt", lineNumber,
                       "an entry has code, length, sub-type, second letter and host message id; found " +
                           std::to_string(words.size()) + " words");
    }
    MessageTableEntry e;
    std::optional<int64_t> code = BoundedNumber(words[0], kI32Low, kI32High);
    if (!code) return LineError(failure, "GAQMsg.txt", lineNumber, "the code " + Quoted(words[0]) + " is not a number");
    std::optional<int64_t> length = BoundedNumber(words[1], kI16Low, kI16High);
    if (!length) return LineError(failure, "GAQMsg.txt", lineNumber, "the length " + Quoted(words[1]) + " is not a 16-bit number");
    std::optional<int64_t> hostId = BoundedNumber(words[4], kI16Low, kI16High);
    if (!hostId) {
      return LineError(failure, "GAQMsg.txt", lineNumber, "the host message id " + Quoted(words[4]) + " is not a 16-bit number");
    }
    e.code = static_cast<int32_t>(*code);
    e.length = static_cast<int16_t>(*length);
    // Only the first character of the sub-type and second-letter words is kept.
    e.subType = words[2][0];
    e.secondLetter = words[3][0];
    e.hostMessageId = static_cast<int16_t>(*hostId);
    table.entries[size_t(count++)] = e;
  }
  table.count = static_cast<int16_t>(count);

  // Runs last because it needs the finished entries and count; a result of 0 or more means a
  // difference. The table stays filled after this failure.
  if (FirstDifferenceFromBuiltIn(table) >= 0) {
    failure.caption = "!Error!";
    failure.text = VersionMismatchText("Version mis-match for GAQMsg.txt");
    return false;
  }
  return true;
}

// Selector 'I' reads records with two field lists into the definitions; any other value reads
// records with one list into the formats. Records are appended to `set` as they are completed, so
// after a failure it may hold the earlier ones.
bool ReadDefinitionFile(std::string_view text, char selector, int64_t expectedSum, DefinitionSet& set,
                        DefinitionFailure& failure) {
  const bool definitions = selector == 'I';
  const std::string_view file = definitions ? "gaq.dat" : "ums.dat";
  if ((selector == 'I' || selector == 'U') && SumOfDefinitionFile(text) != expectedSum) {
    failure.caption = "!Error!";
    failure.text = VersionMismatchText(definitions ? "Version mis-match for Gaq.Dat" : "Version mis-match for Ums.dat");
    return false;
  }

  const std::vector<std::string_view> lines = SplitLines(text);
  size_t next = 0;
  int records = 0;
  while (next < lines.size()) {
    const size_t lineNumber = next + 1;
    std::string_view header = lines[next++];
    if (header.size() > kMaxDefinitionLine) {
      return LineError(failure, file, lineNumber, "longer than " + std::to_string(kMaxDefinitionLine) + " characters");
    }
    if (header.starts_with("#P")) {  // the end of the records
      ++set.catalogLines;
      break;
    }
    // A line without "#" gives no words and so fails the count test below, along with headers that
    // have too few or too many numbers.
    const std::vector<std::string_view> words =
        header.starts_with("#") ? Words(header.substr(1)) : std::vector<std::string_view>{};
    int64_t numbers[3] = {0, 0, 0};
    bool headerOk = words.size() == 3;
    for (size_t i = 0; headerOk && i < 3; ++i) {
      const std::optional<int64_t> n = BoundedNumber(words[i], kI32Low, kI32High);
      headerOk = n.has_value();
      if (headerOk) numbers[i] = *n;
    }
    if (!headerOk) {
      return LineError(failure, file, lineNumber, "a record begins with \"#\" and three numbers; found " + Quoted(header));
    }
    const int32_t id = static_cast<int32_t>(numbers[0]);
    const int32_t limit = static_cast<int32_t>(numbers[1]);
    const int32_t kind = static_cast<int32_t>(numbers[2]);
    if (records >= kMaxDefinitions) {
      return LineError(failure, file, lineNumber, "more than " + std::to_string(kMaxDefinitions) + " records");
    }
    if (next >= lines.size()) {
      return LineError(failure, file, lineNumber, "record " + std::to_string(id) + " ends after its header");
    }
    // The line after a header is consumed whatever it holds. If it begins with "#P" it is counted
    // but does not end the records, as it would in the header's place.
    if (lines[next].starts_with("#P")) ++set.catalogLines;
    ++next;  // the name line, which nothing reads

    if (definitions) {
      MessageDefinition d;
      d.id = id;
      d.limit = limit;
      d.kind = kind;
      // The id must be set before this call, since it is part of the key. The line index starts
      // again at 0 for the second list, so equal positions in both lists share their keys.
      if (!ReadFieldList(lines, next, file, d.id, d.listOne, set.catalogLines, failure)) return false;
      if (!ReadFieldList(lines, next, file, d.id, d.listTwo, set.catalogLines, failure)) return false;
      set.definitions.push_back(std::move(d));
    } else {
      UmsFormat f;
      f.id = id;
      f.limit = limit;
      f.kind = kind;
      if (!ReadFieldList(lines, next, file, f.id, f.listOne, set.catalogLines, failure)) return false;
      set.formats.push_back(std::move(f));
    }
    // Counts this call's records only, so kMaxDefinitions limits each file and not the whole set.
    ++records;
  }
  return true;
}

bool CheckCatalogCount(const DefinitionSet& set, DefinitionFailure& failure) {
  // One "#P" line more than there are table entries is required: 40 entries need 41.
  if (set.catalogLines == set.table.count + 1) return true;
  failure.caption = "!Error!";
  failure.text = "Mismatch in GAQMsg.txt and gaq.dat file!!!! \n  Aborting GAQ";
  return false;
}
