/*
 * Answers boxes from a rule file: FindScriptAnswer loads the script named by KDP_MSGBOX_SCRIPT,
 * has it parsed line by line with a Cursor, and returns the first usable rule whose kind, caption
 * and text all fit. The rules and a mark for each used one sit in one process-wide LoadedScript
 * under g_scriptMutex, and stay until another path is named or ResetMessageBoxScript is called.
 * Writing the transcript is separate and keeps no state: it reads KDP_MSGBOX_LOG and opens the
 * file anew for each line.
 */
#include "platform/window/msgbox_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kernel/diagnostics.h"

namespace platform {
namespace {

// Reads one line from left to right. `i` never passes s.size(), which Take relies on, since substr
// throws for a start beyond the end.
struct Cursor {
  std::string_view s;
  size_t i = 0;
  void SkipBlanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool AtEnd() {
    SkipBlanks();
    return i >= s.size();
  }
  bool Peek(char c) {
    SkipBlanks();
    return i < s.size() && s[i] == c;
  }
  bool Take(std::string_view word) {
    SkipBlanks();
    if (s.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  }
  // Stops at a quote mark as well as at a blank, so it can return an empty string without moving.
  // Loops over words must treat that as an error or they would never end.
  std::string Word() {
    SkipBlanks();
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '"') ++i;
    return std::string(s.substr(start, i - start));
  }
  // A double-quoted string with escapes; false when unterminated.
  bool Quoted(std::string* out) {
    SkipBlanks();
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out->clear();
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      // A backslash before a character not listed yields that character, which covers \" and \\.
      // As the last character of the line it is kept, and the string then fails as unterminated.
      if (c == '\\' && i < s.size()) {
        char e = s[i++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case 'r': c = '\r'; break;
          default: c = e; break;
        }
      }
      *out += c;
    }
    if (i >= s.size()) return false;
    ++i;
    return true;
  }
};

bool KindOfWord(std::string_view w, ScriptKind* kind) {
  static const std::pair<std::string_view, ScriptKind> kinds[] = {
      {"box", ScriptKind::kBox},       {"dialog", ScriptKind::kDialog}, {"open", ScriptKind::kOpen},
      {"save", ScriptKind::kSave},     {"font", ScriptKind::kFont},     {"colour", ScriptKind::kColour},
      {"color", ScriptKind::kColour},  {"print", ScriptKind::kPrint},   {"menu", ScriptKind::kMenu}};
  for (auto& [name, k] : kinds) {
    if (w == name) {
      *kind = k;
      return true;
    }
  }
  return false;
}

// An unquoted * is a token by itself: *foo leaves foo unread, and the line then fails at the
// arrow.
bool ParsePattern(Cursor& c, std::string* out) {
  if (c.Peek('"')) return c.Quoted(out);
  if (c.Peek('*')) {
    c.i++;
    *out = "*";
    return true;
  }
  return false;
}

struct LoadedScript {
  std::string path;
  bool loaded = false;
  std::vector<ScriptRule> rules;
  std::vector<bool> used;
};

std::mutex g_scriptMutex;
LoadedScript& Script() {
  // Never deleted, so it can still be used while static objects are destroyed at exit.
  static auto* s = new LoadedScript();
  return *s;
}

}  // namespace

// On a mismatch after a star, the star swallows one more character and matching resumes behind it.
// With *ab against aab, the first a fits, b fails on the second a, so `mark` goes to 1 and ab fits
// from there.
bool GlobMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::vector<ScriptRule>> ParseMessageBoxScript(std::string_view text, std::string* error) {
  std::vector<ScriptRule> rules;
  int lineNo = 0;
  size_t pos = 0;
  // With <=, a text that ends in a newline yields one last empty line, which ends the loop; an
  // empty text gives no rules and no error.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    ++lineNo;
    Cursor c{line};
    if (c.AtEnd() || c.Peek('#')) {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](const char* why) -> std::optional<std::vector<ScriptRule>> {
      if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    ScriptRule rule;
    rule.line = lineNo;
    if (!c.Peek('"') && !c.Peek('*')) {
      std::string word = c.Word();
      if (!KindOfWord(word, &rule.kind)) return fail("unknown kind (box, dialog, open, save, font, colour, print, menu)");
    }
    if (!ParsePattern(c, &rule.caption)) return fail("expected a caption pattern in double quotes");
    if (c.Peek('"') || c.Peek('*')) {
      if (!ParsePattern(c, &rule.text)) return fail("unterminated text pattern");
    }
    if (!c.Take("->")) return fail("expected ->");
    if (c.Peek('"')) {
      if (!c.Quoted(&rule.answer)) return fail("unterminated answer");
      rule.answerQuoted = true;
      // A font answer continues after the face.
      std::string rest;
      while (!c.AtEnd()) {
        // The word is put back, because `after` and `once` belong to the option loop below.
        size_t save = c.i;
        std::string w = c.Word();
        if (w == "after" || w == "once") {
          c.i = save;
          break;
        }
        if (w.empty()) return fail("unexpected text after the answer");
        rest += (rest.empty() ? "" : " ") + w;
      }
      // The face gets its quotes back so that it stays apart from what follows: "Arial" 12 bold is
      // stored as "Arial" 12 bold, quotes included.
      if (!rest.empty()) rule.answer = "\"" + rule.answer + "\" " + rest;
    } else {
      rule.answer = c.Word();
      if (rule.answer.empty()) return fail("expected an answer after ->");
    }
    while (!c.AtEnd()) {
      std::string w = c.Word();
      if (w == "once") {
        rule.once = true;
      } else if (w == "after") {
        std::string ms = c.Word();
        if (ms.size() < 3 || ms.substr(ms.size() - 2) != "ms") return fail("after takes a time like 250ms");
        std::string digits = ms.substr(0, ms.size() - 2);
        // At most seven digits, so the largest value, 9999999, fits the int that std::stoi
        // returns.
        if (digits.empty() || digits.size() > 7) return fail("bad time after 'after'");
        for (char d : digits)
          if (!std::isdigit(static_cast<unsigned char>(d))) return fail("bad time after 'after'");
        rule.delayMs = std::stoi(digits);
      } else {
        return fail("unexpected word after the answer (after <n>ms, once)");
      }
    }
    rules.push_back(std::move(rule));
    if (end == text.size()) break;
  }
  return rules;
}

std::optional<ScriptAnswer> FindScriptAnswer(ScriptKind kind, std::string_view caption, std::string_view text) {
  const char* env = std::getenv("KDP_MSGBOX_SCRIPT");
  std::string path = env ? env : "";
  std::lock_guard lock(g_scriptMutex);
  LoadedScript& s = Script();
  if (path.empty()) return std::nullopt;
  if (!s.loaded || s.path != path) {
    s = LoadedScript{};
    s.path = path;
    // Set before reading, so an unreadable or faulty file is reported once and not tried again for
    // each box.
    s.loaded = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Diagnostic("message box script %s cannot be read; boxes take their default answers", path.c_str());
    } else {
      std::stringstream buffer;
      buffer << in.rdbuf();
      std::string error;
      auto rules = ParseMessageBoxScript(buffer.str(), &error);
      if (!rules) {
        Diagnostic("message box script %s: %s; the script answers nothing", path.c_str(), error.c_str());
      } else {
        s.rules = std::move(*rules);
        s.used.assign(s.rules.size(), false);
      }
    }
  }
  for (size_t i = 0; i < s.rules.size(); ++i) {
    const ScriptRule& r = s.rules[i];
    // A `once` rule is passed over after its first use, so a later rule can answer the next box of
    // the same kind.
    if (r.kind != kind || (r.once && s.used[i])) continue;
    if (!GlobMatch(r.caption, caption) || !GlobMatch(r.text, text)) continue;
    s.used[i] = true;
    return ScriptAnswer{r.answer, r.answerQuoted, r.delayMs, r.line};
  }
  return std::nullopt;
}

void ResetMessageBoxScript() {
  std::lock_guard lock(g_scriptMutex);
  Script() = LoadedScript{};
}

// Writes the escapes that Cursor::Quoted reads, so a quoted text parses back unchanged: C:\a is
// written as "C:\\a".
std::string QuoteForTranscript(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

void AppendTranscript(std::string_view line) {
  const char* path = std::getenv("KDP_MSGBOX_LOG");
  if (!path || !*path) return;
  // O_APPEND places each write at the current end of the file even when several processes have it
  // open; O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    Diagnostic("message box transcript %s cannot be opened", path);
    return;
  }
  // One write per line, so lines of several processes never interleave.
  std::string text(line);
  text += '\n';
  ssize_t n = ::write(fd, text.data(), text.size());
  (void)n;
  ::close(fd);
}

}  // namespace platform
