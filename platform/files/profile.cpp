/*
 * Reads and changes single entries of INI files, keeping no state: each call works from the file
 * as it is on disk. A read resolves the path, splits the text into lines and scans them in
 * FindValue. A write checks the entry, then has RewriteFile call back with the current text, which
 * ChangedLines edits and JoinLines puts together again. Both sides sort lines with Classify, so
 * they agree on what a section or key is. An absent optional means "not found" on the read side
 * and "leave the file alone" on the write side.
 */
#include "platform/files/profile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/ini_entry.h"
#include "platform/files/install_path.h"
#include "platform/files/text_file.h"
#include "platform/kernel/diagnostics.h"

namespace platform {

namespace {

// CR and LF count as blanks, so a CR left at the end of a line cannot become part of a value.
bool IsProfileBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsProfileBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The views point into the line given to Classify and are valid only while that line stays
// unchanged; callers must finish with them before moving or replacing it.
struct ProfileLine {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section name or key
  std::string_view value;  // key lines: trimmed, quotes still on
};

// Text after "]" is ignored and a missing "]" is tolerated: "[ Main ] x" and "[Main" both open
// "Main". The first "=" divides a key line, so "a=b=c" has the key "a" and the value "b=c".
ProfileLine Classify(std::string_view line) {
  std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return {};
  if (text.front() == '[') {
    std::string_view inner = text.substr(1);
    size_t close = inner.find(']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    return {ProfileLine::kSection, Trim(inner), {}};
  }
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {ProfileLine::kKey, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

// Takes off one pair only, and needs two characters so that a lone quote stays. The value was
// trimmed before, so blanks inside the quotes survive.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::vector<std::string>> ReadProfileLines(const char* path) {
  // A null path becomes the empty name, which the resolver refuses.
  ResolvedPath resolved = ResolveInstallPath(path ? path : "");
  if (!resolved.ok()) return std::nullopt;
  std::optional<std::string> text = ReadWholeFile(resolved.path);
  if (!text) return std::nullopt;
  return SplitTextLines(*text);
}

std::optional<std::string> FindValue(const char* section, const char* key, const char* path) {
  std::optional<std::vector<std::string>> lines = ReadProfileLines(path);
  if (!lines) return std::nullopt;
  std::string_view wantedSection = Trim(section);
  std::string_view wantedKey = Trim(key);
  // Starts false, so key lines above the first header never match.
  bool inSection = false;
  for (const std::string& line : *lines) {
    ProfileLine parsed = Classify(line);
    if (parsed.kind == ProfileLine::kSection) {
      inSection = EqualsIgnoringCase(parsed.name, wantedSection);
    } else if (parsed.kind == ProfileLine::kKey && inSection && EqualsIgnoringCase(parsed.name, wantedKey)) {
      // The first match ends the search, even if later instances repeat the key. A copy is
      // returned because the views end with lines.
      return std::string(Unquoted(parsed.value));
    }
  }
  return std::nullopt;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// The new lines of the file, or nullopt when nothing changes.
std::optional<std::vector<std::string>> ChangedLines(std::vector<std::string> lines, std::string_view section,
                                                     const char* key, const char* value) {
  // A null key removes the section, a null value removes the key, and otherwise the key is set.
  // The flag stays false when the removal finds nothing, so the caller can skip the rewrite.
  bool changed = false;
  if (!key) {
    // Every instance of the section goes, header to the line before the next header.
    std::vector<std::string> kept;
    bool dropping = false;
    for (std::string& line : lines) {
      ProfileLine parsed = Classify(line);
      if (parsed.kind == ProfileLine::kSection) dropping = EqualsIgnoringCase(parsed.name, section);
      // Comments and blank lines inside the section are dropped with it.
      if (dropping) {
        changed = true;
      } else {
        kept.push_back(std::move(line));
      }
    }
    return changed ? std::optional(std::move(kept)) : std::nullopt;
  }

  std::string_view wantedKey = Trim(key);
  if (!value) {
    std::vector<std::string> kept;
    bool inSection = false;
    for (std::string& line : lines) {
      ProfileLine parsed = Classify(line);
      if (parsed.kind == ProfileLine::kSection) inSection = EqualsIgnoringCase(parsed.name, section);
      // Goes through the whole file, so duplicates of the key are removed from every instance of
      // the section; removing just the first would bring the next one to light for FindValue.
      if (parsed.kind == ProfileLine::kKey && inSection && EqualsIgnoringCase(parsed.name, wantedKey)) {
        changed = true;
      } else {
        kept.push_back(std::move(line));
      }
    }
    return changed ? std::optional(std::move(kept)) : std::nullopt;
  }

  std::string keyLine = std::string(wantedKey) + "=" + value;
  std::optional<size_t> found;
  std::optional<size_t> firstHeader;
  // Where a new key goes: after the last key line of the first instance, or after its header if it
  // has no keys. For "[A]", "x=1", "", "[B]" this ends as 1, so the key is inserted at 2, above
  // the blank line.
  size_t lastKeyOfFirst = 0;
  bool inSection = false;
  bool inFirst = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    ProfileLine parsed = Classify(lines[i]);
    if (parsed.kind == ProfileLine::kSection) {
      inSection = EqualsIgnoringCase(parsed.name, section);
      // Must be worked out before firstHeader is set; a second header of the same name then gives
      // false.
      inFirst = inSection && !firstHeader;
      if (inFirst) {
        firstHeader = i;
        lastKeyOfFirst = i;
      }
    } else if (parsed.kind == ProfileLine::kKey && inSection) {
      if (inFirst) lastKeyOfFirst = i;
      // Keeps the first match across all instances, the one a read would return; later duplicates
      // stay as they are.
      if (!found && EqualsIgnoringCase(parsed.name, wantedKey)) found = i;
    }
  }
  if (found) {
    // Only an identical line counts as unchanged. "Key = 1" is replaced by "Key=1", and the key
    // takes the caller's spelling.
    if (lines[*found] == keyLine) return std::nullopt;
    lines[*found] = std::move(keyLine);
  } else if (firstHeader) {
    lines.insert(lines.begin() + static_cast<long>(lastKeyOfFirst + 1), std::move(keyLine));
  } else {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::move(keyLine));
  }
  return lines;
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* out,
                                 uint32_t size, const char* path) {
  if (!out || size == 0) return 0;
  if (!section || !key) {
    out[0] = '\0';
    return 0;
  }
  std::optional<std::string> value = FindValue(section, key, path);
  std::string_view text;
  // An entry with an empty value takes this branch, so the default does not replace it.
  if (value) {
    text = *value;
  } else {
    text = defaultText ? std::string_view(defaultText) : std::string_view();
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  // The size includes the NUL: with size 5, "abcdef" is stored as "abcd" and 4 is returned.
  size_t copied = std::min<size_t>(text.size(), size - 1);
  if (copied > 0) std::memcpy(out, text.data(), copied);
  out[copied] = '\0';
  return static_cast<uint32_t>(copied);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
  if (!section || !key) return defaultValue;
  std::optional<std::string> value = FindValue(section, key, path);
  if (!value || value->empty()) return defaultValue;
  std::string_view text = *value;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The cap of 2^32 keeps a long run of digits from overflowing int64_t, yet lies outside the
    // 32-bit range, so the clamp below still sees it as too large: "-99999999999" becomes
    // -4294967296 and then -2147483648. Reading stops at the first other character, so "12abc"
    // gives 12 and "abc" gives 0, not the default.
    number = std::min<int64_t>(number * 10 + (c - '0'), int64_t{1} << 32);
  }
  if (negative) number = -number;
  number = std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(number);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* path) {
  const char* shownPath = path ? path : "(no file)";
  if (!section) {
    Diagnostic("WritePrivateProfileString %s: no section", shownPath);
    return false;
  }
  // Without a key the value is not written, so it is not checked and cannot block the removal of a
  // section.
  std::string problem = IniEntryProblem(section, key, key ? value : nullptr);
  if (!problem.empty()) {
    Diagnostic("WritePrivateProfileString %s: %s", shownPath, problem.c_str());
    return false;
  }
  ResolvedPath resolved = ResolveInstallPath(path ? path : "");
  if (!resolved.ok()) {
    Diagnostic("WritePrivateProfileString: %s", resolved.error.c_str());
    return false;
  }
  std::string_view wantedSection = Trim(section);
  std::string error;
  RewriteOutcome outcome = RewriteFile(
      resolved.path,
      [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        // Deleting from a file that does not exist leaves it not existing.
        if (!current && (!key || !value)) return std::nullopt;
        // A missing file counts as one without lines, so setting a key yields just a header and
        // the key line.
        std::vector<std::string> lines = current ? SplitTextLines(*current) : std::vector<std::string>();
        std::optional<std::vector<std::string>> changed = ChangedLines(std::move(lines), wantedSection, key, value);
        if (!changed) return std::nullopt;
        return JoinLines(*changed);
      },
      &error);
  if (outcome == RewriteOutcome::kFailed) {
    Diagnostic("WritePrivateProfileString: %s", error.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
