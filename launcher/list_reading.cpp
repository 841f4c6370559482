/*
 * Turns the server's '|' separated text lists into rows of strings and reads single fields from
 * those rows. ReadListFile loads a file and passes its text to ParseListText, which filters the
 * lines and splits the rest with SplitFields. Callers then use FieldInt and FieldText, which
 * accept an index past the end of a short row.
 */
#include "launcher/list_reading.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "launcher/launcher_link.h"

namespace launcher {

// Gives one field more than there are bars, keeping empty ones: "A||B|" becomes "A", "", "B", "",
// and an empty line gives one empty field.
std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t bar = line.find('|', start);
    fields.emplace_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

// Parsing stops at the first character that is no digit, so "12abc" gives 12. The value is read as
// 64 bits and then clamped: "3000000000" gives 2147483647.
int32_t FieldInt(const std::vector<std::string>& fields, size_t index) {
  if (index >= fields.size()) return 0;
  const char* text = fields[index].c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string FieldText(const std::vector<std::string>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsReleaseNotes(std::string_view localName) {
  while (!localName.empty() && (localName.front() == '\\' || localName.front() == '/')) localName.remove_prefix(1);
  return localName == "RELNOTE";
}

std::vector<std::vector<std::string>> ParseListText(std::string_view text, const ListReadLimits& limits,
                                                    std::string_view what) {
  std::vector<std::vector<std::string>> rows;
  bool headerSeen = !limits.skipHeader;
  bool capacityLogged = false;
  size_t pos = 0;
  int lineNumber = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;  // an empty line closes the list
    if (line.size() > limits.maxLineLength) {
      WriteLauncherLog(std::string(what) + ": line " + std::to_string(lineNumber) + " is longer than " +
                       std::to_string(limits.maxLineLength) + " characters; refused");
      continue;
    }
    if (line.front() == ';') continue;
    // The header is dropped before it is split, so its fields are not held to maxFieldLength.
    if (!headerSeen) {
      headerSeen = true;
      continue;
    }
    std::vector<std::string> fields = SplitFields(line);
    bool tooLong = false;
    for (const std::string& field : fields) tooLong = tooLong || field.size() > limits.maxFieldLength;
    if (tooLong) {
      WriteLauncherLog(std::string(what) + ": line " + std::to_string(lineNumber) + " has a field longer than " +
                       std::to_string(limits.maxFieldLength) + " characters; refused");
      continue;
    }
    // Counts kept rows only; comments, the header and refused lines use up no capacity.
    if (rows.size() >= limits.maxLines) {
      if (!capacityLogged)
        WriteLauncherLog(std::string(what) + ": more than " + std::to_string(limits.maxLines) +
                         " entries; the rest are ignored");
      capacityLogged = true;
      continue;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

std::optional<std::vector<std::vector<std::string>>> ReadListFile(const std::filesystem::path& path,
                                                                  const ListReadLimits& limits,
                                                                  std::string_view what) {
  // Binary mode leaves the line ends as sent; ParseListText strips the '\r' itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  // An empty file gives an empty string here, hence an empty list and not nullopt.
  text << in.rdbuf();
  return ParseListText(text.str(), limits, what);
}

}  // namespace launcher
