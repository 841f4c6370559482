/*
 * Turns incoming bytes into command lines and command lines into one-line answers.
 * ControlLineCutter gathers bytes until a line ends and queues it; the caller hands that text to
 * ControlTable::Answer, which checks it, splits it into words and runs the first verb of that
 * name. The parse helpers serve the verbs' handlers and write their result only on success. Words
 * and rests are views into the caller's line, so they last no longer than it does.
 */
#include "testing/exchange/control_lines.h"

#include <charconv>
#include <cstdint>

namespace testexchange {

// Pieces may break a line anywhere: the unfinished part and the skipping state carry over to the
// next call.
void ControlLineCutter::Append(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n') {
      if (skipping_) {
        skipping_ = false;
      } else {
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        ready_.push_back({false, std::move(pending_)});
      }
      // A moved-from string has no promised content, so it is emptied before the next line starts.
      pending_.clear();
      continue;
    }
    if (skipping_) continue;
    pending_.push_back(c);
    // One byte over the limit may still be the "\r" of a line that fits.
    if (pending_.size() > kMaxControlLine + 1 || (pending_.size() == kMaxControlLine + 1 && c != '\r')) {
      // With the limit at 512, a 513th byte stays only if it is "\r"; if "\n" does not follow it,
      // the 514th byte leads here.
      ready_.push_back({true, {}});
      pending_.clear();
      skipping_ = true;
    }
  }
}

// Lines are moved out by index, and the queue is emptied only once all of them are taken, so
// callers drain it until nullopt.
std::optional<ControlLineCutter::Line> ControlLineCutter::Next() {
  if (next_ >= ready_.size()) {
    ready_.clear();
    next_ = 0;
    return std::nullopt;
  }
  return std::move(ready_[next_++]);
}

// Hands out the queued lines first, so it too is called until nullopt. An overlong line was
// already queued when it passed the limit and is not reported again.
std::optional<ControlLineCutter::Line> ControlLineCutter::Finish() {
  if (auto line = Next()) return line;
  if (skipping_ || pending_.empty()) return std::nullopt;
  if (pending_.back() == '\r') pending_.pop_back();
  // Braced initialisers run left to right: the size is read before the text moves away.
  Line last{pending_.size() > kMaxControlLine, std::move(pending_)};
  pending_.clear();
  if (last.tooLong) last.text.clear();
  return last;
}

ControlWords SplitControlWords(std::string_view line) {
  ControlWords words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// With fewer than `skip` words the index stops at the end and the rest is empty.
std::string_view ControlRest(std::string_view line, size_t skip) {
  size_t i = 0;
  for (size_t w = 0; w < skip; ++w) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string_view rest = line.substr(i);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return rest;
}

// from_chars takes no leading blank or "+", the end check refuses a tail such as "12x", and a
// number too big for 64 bits fails through `ec`.
bool ParseControlNumber(std::string_view text, int64_t low, int64_t high, int64_t& out) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

// `unit` must be a power of ten. At unit 10000, "101.25" gives 101 rupees and 25, padded twice to
// 2500: 1012500. "101." and ".5" are refused.
bool ParseControlPrice(std::string_view text, int64_t unit, int64_t& out) {
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  int decimals = 0;
  for (int64_t u = unit; u > 1; u /= 10) ++decimals;
  int64_t rupees = 0;
  if (whole.empty() || !ParseControlNumber(whole, 0, INT32_MAX, rupees)) return false;
  if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > static_cast<size_t>(decimals))) return false;
  int64_t parts = 0;
  if (!fraction.empty() && !ParseControlNumber(fraction, 0, unit - 1, parts)) return false;
  for (size_t k = fraction.size(); k < static_cast<size_t>(decimals); ++k) parts *= 10;
  const int64_t value = rupees * unit + parts;
  if (value <= 0 || value > INT32_MAX) return false;
  out = value;
  return true;
}

std::string FormatControlPrice(int64_t value, int64_t unit) {
  int decimals = 0;
  for (int64_t u = unit; u > 1; u /= 10) ++decimals;
  // Restores zeros the number lost: 10105 at unit 100 leaves 5, written "05", so the price reads
  // "101.05".
  std::string parts = std::to_string(value % unit);
  while (parts.size() < static_cast<size_t>(decimals)) parts.insert(parts.begin(), '0');
  return std::to_string(value / unit) + (decimals > 0 ? "." + parts : "");
}

void ControlTable::Add(ControlVerb verb) { verbs_.push_back(std::move(verb)); }

std::string ControlTable::TooLong() {
  return "error the line is longer than " + std::to_string(kMaxControlLine) + " bytes; nothing was done";
}

// Length and control characters are checked before the comment test, so a "#" line that fails them
// is answered with an error too.
std::optional<std::string> ControlTable::Answer(std::string_view line) const {
  if (line.size() > kMaxControlLine) return TooLong();
  for (char c : line) {
    // Without the cast, bytes from 0x80 up would count as below 0x20 where char is signed.
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
      return std::string("error the line holds a control character; nothing was done");
    }
  }
  const ControlWords words = SplitControlWords(line);
  if (words.empty() || words.front().front() == '#') return std::nullopt;
  const ControlWords rest(words.begin() + 1, words.end());
  // Tested ahead of the table, so a verb added under the name "help" is never reached.
  if (words.front() == "help") return Help(rest);
  for (const ControlVerb& verb : verbs_) {
    if (verb.name != words.front()) continue;
    if (rest.size() < verb.minWords || rest.size() > verb.maxWords) return "error usage: " + verb.usage;
    return verb.run(rest, line);
  }
  return "error unknown command \"" + std::string(words.front()) + "\" (help lists the commands)";
}

std::string ControlTable::Help(const ControlWords& words) const {
  if (words.empty()) {
    std::string names;
    for (const ControlVerb& verb : verbs_) names += " " + verb.name;
    return "ok commands:" + names + " help (help COMMAND tells more)";
  }
  for (const ControlVerb& verb : verbs_) {
    if (verb.name == words.front()) return "ok " + verb.usage + ": " + verb.what;
  }
  return "error unknown command \"" + std::string(words.front()) + "\" (help lists the commands)";
}

}  // namespace testexchange
