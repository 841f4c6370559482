/*
 * Looks up and sets single keys in INI text, working on the whole file split into lines. Readers
 * go through ReadFile and then scan the lines. Writers first pass Refused, which checks the entry
 * and resolves the path, and then give RewriteFile a callback that turns the current text into the
 * new text, or returns nullopt when there is nothing to write. The only state kept between calls
 * is the installed hook set, guarded by HooksMutex. Hooks run from a copy after the mutex is
 * released, so a hook may call back into these functions.
 */
#include "common/ini_file.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/ini_entry.h"
#include "platform/files/install_path.h"
#include "platform/files/text_file.h"
#include "platform/kernel/diagnostics.h"

using platform::EqualsIgnoringCase;

namespace {

// Tests the characters directly because std::isspace depends on the locale and is undefined for
// negative char values.
bool IsIniSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into the caller's text, so that text must outlive it. The same holds for
// TrimEnd and Trim.
std::string_view TrimStart(std::string_view text) {
  while (!text.empty() && IsIniSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && IsIniSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) { return TrimEnd(TrimStart(text)); }

// Building a string_view from a null pointer is undefined, so every C string that may be null
// passes through here first.
std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// --- hooks -------------------------------------------------------------------

std::mutex& HooksMutex() {
  // A function-local static is built on first use, so hooks can be installed during static
  // initialisation of another source file.
  static std::mutex mutex;
  return mutex;
}

IniFileHooks& InstalledHooks() {
  static IniFileHooks hooks;
  return hooks;
}

// Returns a copy so that the lock is held only while copying. The mutex is not recursive: a hook
// run under it could not call SetIniFileHooks without blocking itself.
IniFileHooks CurrentHooks() {
  std::lock_guard lock(HooksMutex());
  return InstalledHooks();
}

// --- reading -----------------------------------------------------------------

void CopyCut(std::string_view text, char* out, int32_t size) {
  // Leaving on a size of zero or less also keeps size - 1 in the next line from wrapping to a huge
  // count.
  if (!out || size <= 0) return;
  // One place is kept for the NUL: "kettle" with size 5 copies min(6, 4) = 4 characters and gives
  // "kett"; size 1 gives just the NUL.
  size_t copied = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memmove(out, text.data(), copied);  // the default may be the caller's buffer
  out[copied] = '\0';
}

// A path that does not resolve and a file that cannot be read both give nullopt, so callers treat
// them alike.
std::optional<std::string> ReadFile(const char* path) {
  platform::ResolvedPath resolved = platform::ResolveInstallPath(OrEmpty(path));
  if (!resolved.ok()) return std::nullopt;
  return platform::ReadWholeFile(resolved.path);
}

// A header as the reader sees it: the trimmed line begins with "[" and ends with "]".
std::optional<std::string_view> HeaderName(std::string_view trimmed) {
  // The length is tested first because front() and back() need at least one character. "[]" passes
  // and yields an empty name.
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return std::nullopt;
  return Trim(trimmed.substr(1, trimmed.size() - 2));
}

// Walks the lines once with inSection as its only state and returns the first non-empty value. An
// empty value closes this instance of the section: with "[a]", "k=", "k=1", "[a]", "k=2" the line
// "k=1" is passed over and the result is "2".
std::optional<std::string> FindValue(const std::vector<std::string>& lines, std::string_view section,
                                     std::string_view key) {
  bool inSection = false;
  for (const std::string& line : lines) {
    if (!inSection) {
      // Looking for a header of the section: lines trimmed, comments skipped.
      std::string_view trimmed = Trim(line);
      if (trimmed.empty() || trimmed.front() == ';') continue;
      std::optional<std::string_view> name = HeaderName(trimmed);
      if (name && EqualsIgnoringCase(*name, section)) inSection = true;
      continue;
    }
    // Inside the section: lines as read.
    if (line.empty() || line.front() == ';') continue;
    if (std::optional<std::string_view> name = HeaderName(Trim(line))) {
      // Another section's keys are not this section's.
      inSection = EqualsIgnoringCase(*name, section);
      continue;
    }
    std::string_view text = line;
    size_t equals = text.find('=');
    // Without a "=", equals is npos and substr takes the whole line, so a bare line "key" counts
    // as that key with an empty value.
    if (!EqualsIgnoringCase(Trim(text.substr(0, equals)), key)) continue;
    std::string_view value = (equals == std::string_view::npos) ? std::string_view() : Trim(text.substr(equals + 1));
    // The value is copied into its own string because the caller's vector of lines may be gone
    // before the result is used.
    if (!value.empty()) return std::string(value);
    // An empty value: a later header of the same section may still hold one.
    inSection = false;
  }
  return std::nullopt;
}

// --- rewriting ---------------------------------------------------------------

std::string JoinLines(const std::vector<std::string>& lines) {
  // Puts an LF after every line, the last one included.
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// True means the caller must stop, and the reason has then been logged. `resolved` is filled only
// once the entry itself has passed, and it is fit for use only when this returns false.
bool Refused(const char* function, const char* section, const char* key, const char* value, const char* path,
             platform::ResolvedPath* resolved) {
  // The null test comes first because the callers later build strings from these pointers.
  std::string problem = (!section || !key || !value) ? std::string("a null section, key or value")
                                                      : platform::IniEntryProblem(section, key, value);
  if (!problem.empty()) {
    platform::Diagnostic("%s %s: %s", function, path ? path : "(no file)", problem.c_str());
    return true;
  }
  *resolved = platform::ResolveInstallPath(OrEmpty(path));
  if (!resolved->ok()) {
    platform::Diagnostic("%s: %s", function, resolved->error.c_str());
    return true;
  }
  return false;
}

// The name in a header line of the window-position kind: the trimmed line
// begins with "["; the name runs to the first "]".
std::optional<std::string_view> PairHeaderName(std::string_view line) {
  // Looser than HeaderName, since nothing need close the bracket or end the line there: "[Main"
  // and "[Main] x" both give "Main".
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  std::string_view inner = trimmed.substr(1);
  return Trim(inner.substr(0, inner.find(']')));
}

// Works on its own copy of the lines and changes only the first section with this name. Later
// sections of the same name stay as they are.
std::string SetOneKeyLine(std::vector<std::string> lines, std::string_view section, std::string_view key,
                          std::string keyLine) {
  for (size_t header = 0; header < lines.size(); ++header) {
    std::optional<std::string_view> name = PairHeaderName(lines[header]);
    if (!name || !EqualsIgnoringCase(*name, section)) continue;
    // `end` becomes the index of the next header, or the line count, so the key search cannot run
    // into another section.
    size_t end = header + 1;
    while (end < lines.size() && !PairHeaderName(lines[end])) ++end;
    for (size_t i = header + 1; i < end; ++i) {
      std::string_view text = lines[i];
      size_t equals = text.find('=');
      // Both keys are trimmed, so " x = 10" is found for "x". The first match is replaced and any
      // repeat below it stays.
      if (equals != std::string_view::npos && EqualsIgnoringCase(Trim(text.substr(0, equals)), Trim(key))) {
        lines[i] = std::move(keyLine);
        return JoinLines(lines);
      }
    }
    if (header + 1 < end && Trim(lines[header + 1]).empty()) {
      lines[header + 1] = std::move(keyLine);  // the pair's empty key place
    } else {
      // The new line goes directly under the header: "[a]", "x=1" becomes "[a]", "k=v", "x=1".
      lines.insert(lines.begin() + static_cast<long>(header + 1), std::move(keyLine));
    }
    return JoinLines(lines);
  }
  lines.push_back("[" + std::string(section) + "]");
  lines.push_back(std::move(keyLine));
  return JoinLines(lines);
}

// One line of a general INI file as UpdateIniValue reads and writes it.
struct IniLineRecord {
  enum Kind { SECTION, KEYVALUE, COMMENT } kind = COMMENT;
  std::string section;  // the latest header's name at or before this line
  std::string key;      // KEYVALUE
  std::string text;     // SECTION: its name; KEYVALUE: the value; COMMENT: the line
};

// Sorts each line into a header, a key line or a comment, in that order of tests. Whatever is
// neither a comment, a header nor a line with "=" is kept as COMMENT, so blank lines survive the
// rewrite.
std::vector<IniLineRecord> ParseRecords(const std::vector<std::string>& lines) {
  std::vector<IniLineRecord> records;
  // The two extra places are for the header and key line that UpdateRecords may append.
  records.reserve(lines.size() + 2);
  std::string current;
  for (const std::string& line : lines) {
    std::string_view text = TrimStart(line);
    IniLineRecord record;
    if (!text.empty() && text.front() == ';') {
      record.kind = IniLineRecord::COMMENT;
      record.text = text;
    } else if (!text.empty() && text.front() == '[') {
      std::string_view inner = text.substr(1);
      // Carried forward to the lines that follow. It is empty until the first header, so keys
      // above any header belong to the section "".
      current = Trim(inner.substr(0, inner.find(']')));
      record.kind = IniLineRecord::SECTION;
      record.text = current;
    } else if (size_t equals = text.find('='); equals != std::string_view::npos) {
      record.kind = IniLineRecord::KEYVALUE;
      record.key = Trim(text.substr(0, equals));
      // Only the start of the value is trimmed; blanks at its end are written back: "k = v " comes
      // out as "k=v ".
      record.text = TrimStart(text.substr(equals + 1));
    } else {
      record.kind = IniLineRecord::COMMENT;
      record.text = text;
    }
    // Set after the branches, so that a header record carries its own name and not the previous
    // section's.
    record.section = current;
    records.push_back(std::move(record));
  }
  return records;
}

std::string WriteRecords(const std::vector<IniLineRecord>& records) {
  std::string out;
  for (const IniLineRecord& record : records) {
    switch (record.kind) {
      case IniLineRecord::SECTION:
        out += "[" + record.text + "]\n";
        break;
      case IniLineRecord::KEYVALUE:
        out += record.key + "=" + record.text + "\n";
        break;
      case IniLineRecord::COMMENT:
        out += record.text + "\n";
        break;
    }
  }
  return out;
}

// Tries a replacement over all records first and inserts only if none matched. keyLine is moved
// from at most once, because each path that uses it returns.
std::string UpdateRecords(std::vector<IniLineRecord> records, const char* section, const char* key,
                          const char* value) {
  IniLineRecord keyLine;
  keyLine.kind = IniLineRecord::KEYVALUE;
  keyLine.section = section;
  keyLine.key = key;
  keyLine.text = value;

  for (IniLineRecord& record : records) {
    // Compares the section stored in each record, so a key under a later header of the same name
    // is also found before a new line is inserted under the first one.
    if (record.kind == IniLineRecord::KEYVALUE && EqualsIgnoringCase(record.section, section) &&
        EqualsIgnoringCase(record.key, key)) {
      // The whole record is replaced, so the key takes the caller's spelling. Later repeats of the
      // key keep their values.
      record = std::move(keyLine);
      return WriteRecords(records);
    }
  }
  // A key the section lacks goes after the section's last key line (or its
  // header), so that it is read as the section's; a missing section is added.
  for (size_t header = 0; header < records.size(); ++header) {
    if (records[header].kind != IniLineRecord::SECTION || !EqualsIgnoringCase(records[header].text, section))
      continue;
    // Starts just below the header for a section without keys. With the header at 0, a key at 1
    // and a blank line at 2, `at` ends as 2 and the new key goes before the blank line.
    size_t at = header + 1;
    for (size_t i = header + 1; i < records.size() && records[i].kind != IniLineRecord::SECTION; ++i) {
      if (records[i].kind == IniLineRecord::KEYVALUE) at = i + 1;
    }
    records.insert(records.begin() + static_cast<long>(at), std::move(keyLine));
    return WriteRecords(records);
  }
  IniLineRecord header;
  header.kind = IniLineRecord::SECTION;
  header.section = section;
  header.text = section;
  records.push_back(std::move(header));
  records.push_back(std::move(keyLine));
  return WriteRecords(records);
}

}  // namespace

// The swap is made under the lock, so a concurrent CurrentHooks gets either the whole old set or
// the whole new one.
IniFileHooks SetIniFileHooks(IniFileHooks hooks) {
  std::lock_guard lock(HooksMutex());
  std::swap(InstalledHooks(), hooks);
  return hooks;
}

int32_t ReadIniValue(const char* section, const char* key, const char* defaultText, char* out, int32_t size,
                     const char* path) {
  std::string_view fallback = OrEmpty(defaultText);
  std::optional<std::string> text = ReadFile(path);
  // Goes round as long as the file cannot be read and the hook answers true; the hook alone can
  // end the wait for a file that never appears.
  while (!text) {
    // Fetched again on each round, so hooks replaced while the question was open take effect.
    IniFileHooks hooks = CurrentHooks();
    if (!hooks.fileMissing.Available()) {
      CopyCut(fallback, out, size);
      return size;
    }
    if (!hooks.fileMissing(path ? path : "")) {
      CopyCut(fallback, out, size);
      return 0;
    }
    text = ReadFile(path);
  }
  std::optional<std::string> value = FindValue(platform::SplitTextLines(*text), OrEmpty(section), OrEmpty(key));
  // Nothing is written to `out` before this point, so a default text that lies in the same buffer
  // is still intact.
  CopyCut(value ? std::string_view(*value) : fallback, out, size);
  // This is the buffer size passed in, not the length of the text copied.
  return size;
}

int32_t WriteIniValue(const char* section, const char* key, const char* value, const char* path) {
  platform::ResolvedPath resolved;
  if (Refused("WriteIniValue", section, key, value, path, &resolved)) return 0;
  std::string keyLine = std::string(key) + "=" + value;
  bool missing = false;
  std::string error;
  platform::RewriteOutcome outcome = platform::RewriteFile(
      resolved.path,
      [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        if (!current) {
          missing = true;  // the file must exist already
          return std::nullopt;
        }
        if (current->empty()) return "[" + std::string(section) + "]\n" + keyLine + "\n";
        return SetOneKeyLine(platform::SplitTextLines(*current), section, key, keyLine);
      },
      &error);
  // The callback only sets the flag; the message is written after RewriteFile has returned.
  if (missing) platform::Diagnostic("WriteIniValue %s: no such file", resolved.path.c_str());
  if (outcome == platform::RewriteOutcome::kFailed) {
    platform::Diagnostic("WriteIniValue: %s", error.c_str());
  }
  // Any outcome other than kWritten gives 0, including a callback that returned nullopt.
  return outcome == platform::RewriteOutcome::kWritten ? 1 : 0;
}

int32_t UpdateIniValue(const char* section, const char* key, const char* value, const char* path) {
  platform::ResolvedPath resolved;
  if (Refused("UpdateIniValue", section, key, value, path, &resolved)) return 0;
  bool empty = false;
  bool missing = false;
  std::string error;
  platform::RewriteOutcome outcome = platform::RewriteFile(
      resolved.path,
      [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        if (!current) {
          missing = true;
          return std::nullopt;
        }
        if (current->empty()) {
          empty = true;
          return std::nullopt;
        }
        return UpdateRecords(ParseRecords(platform::SplitTextLines(*current)), section, key, value);
      },
      &error);
  // The hook may show a message box and wait for the user, so it runs after RewriteFile has
  // returned and not inside the callback.
  if (empty) {
    IniFileHooks hooks = CurrentHooks();
    if (hooks.emptyFile.Available()) {
      hooks.emptyFile(path);
    } else {
      platform::Diagnostic("UpdateIniValue %s: Error in INI file read operation (the file is empty)", path);
    }
    return 0;
  }
  if (missing) platform::Diagnostic("UpdateIniValue %s: no such file", resolved.path.c_str());
  if (outcome == platform::RewriteOutcome::kFailed) {
    platform::Diagnostic("UpdateIniValue: %s", error.c_str());
  }
  return outcome == platform::RewriteOutcome::kWritten ? 1 : 0;
}

// Takes no notice of sections and trims nothing: for the key "Mode", "Mode=31" gives '3', while
// "Mode =31" does not match.
char ReadIniKeyChar(const char* path, const char* key) {
  std::optional<std::string> text = ReadFile(path);
  if (!text || text->empty()) return '2';
  std::string_view wanted = OrEmpty(key);
  for (const std::string& line : platform::SplitTextLines(*text)) {
    if (line.empty() || line.front() == ';') continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (std::string_view(line).substr(0, equals) != wanted) continue;
    // The first line with the key decides. If nothing follows its "=", the answer is '2' and later
    // lines are not tried.
    return equals + 1 < line.size() ? line[equals + 1] : '2';
  }
  return '2';
}

std::string TrimRight(const char* text) { return std::string(TrimEnd(OrEmpty(text))); }

std::string TrimLeft(const char* text) { return std::string(TrimStart(OrEmpty(text))); }
