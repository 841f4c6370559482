/*
 * Turns the text of a download list into checked entries and decides which local names are
 * acceptable. ParseDownloadList cuts one line at a time off the front of the text and either
 * appends an entry or records a problem, so a refused line does not stop the lines after it. A
 * local name must pass IsSafeRelativeName before its line is accepted. The folder code is stored
 * as a plain number; FolderForCode maps the ones it does not know to "".
 */
#include "common/masterfiles/download_list.h"

#include <cctype>

#include "common/masterfiles/number_field.h"

namespace masterfiles {

DownloadListParse ParseDownloadList(std::string_view text, const DownloadListLimits& limits) {
  DownloadListParse parse;
  int folderCode = 0;
  size_t lineNumber = 0;
  bool capacityNoted = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may have no LF. npos + 1 would wrap to 0 and read the same text for ever, so
    // that case empties the text instead.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Comments and refused lines count too, so the number in a problem text matches the file.
    ++lineNumber;
    // Done before the empty test, so that a blank CRLF line also ends the list.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;
    if (line.front() == ';') continue;
    const std::string where = "line " + std::to_string(lineNumber);
    if (line.size() > limits.maxLineLength) {
      parse.problems.push_back(where + ": longer than " + std::to_string(limits.maxLineLength) + " characters");
      continue;
    }
    if (parse.lines.size() >= limits.maxLines) {
      if (!capacityNoted) {
        parse.problems.push_back(where + ": more than " + std::to_string(limits.maxLines) + " lines; the rest ignored");
        capacityNoted = true;
      }
      continue;
    }
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
      const size_t bar = line.find('|', start);
      // Empty fields are kept: "a||0" gives "a", "" and "0", and a bar at the end gives one more
      // empty field.
      fields.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
    if (fields.size() < 4) {
      parse.problems.push_back(where + ": fewer than four fields");
      continue;
    }
    DownloadListLine entry;
    entry.remote = std::string(TrimField(fields[0]));
    entry.local = std::string(TrimField(fields[1]));
    const auto mode = ParseInteger(fields[2]);
    const auto size = ParseInteger(fields[3]);
    if (!mode || !size || *size < 0) {
      parse.problems.push_back(where + ": mode or size is not a number");
      continue;
    }
    // Begins with the code carried from the last accepted line. A missing or blank fifth field
    // keeps it; one that does not parse leaves `code` empty and the line is refused.
    std::optional<int64_t> code = folderCode;
    if (fields.size() >= 5 && !TrimField(fields[4]).empty()) code = ParseInteger(fields[4]);
    if (!code) {
      parse.problems.push_back(where + ": folder code is not a number");
      continue;
    }
    // The remote name is the host's business, but it goes into an FTP command.
    bool remoteUsable = !entry.remote.empty();
    for (unsigned char c : entry.remote) remoteUsable = remoteUsable && c >= 0x20 && c != 0x7f;
    if (!remoteUsable || !IsSafeRelativeName(entry.local)) {
      parse.problems.push_back(where + ": a name that is empty, has control characters or leaves the installation folder");
      continue;
    }
    entry.mode = int(*mode);
    entry.size = *size;
    entry.folderCode = int(*code);
    folderCode = entry.folderCode;
    entry.rawLine = std::string(line);
    parse.lines.push_back(std::move(entry));
  }
  return parse;
}

std::string FolderForCode(int code) {
  switch (code) {
    case 1: return "Master files";
    case 2: return "Export";
    case 3: return "Profile";
    case 4: return "Sub Systems";
    case 5: return "LogFiles";
    case 6: return "User";
    default: return "";
  }
}

bool IsSafeRelativeName(std::string_view name) {
  name = TrimField(name);
  if (name.empty()) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  // Catches drive names such as "C:x", which have no leading separator.
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  // Both kinds of slash separate parts, and only a whole part is compared: "a/../b" is refused,
  // "a..b" passes.
  while (start <= name.size()) {
    size_t sep = name.find_first_of("/\\", start);
    if (sep == std::string_view::npos) sep = name.size();
    const std::string_view part = name.substr(start, sep - start);
    if (part == "..") return false;
    start = sep + 1;
  }
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace masterfiles
