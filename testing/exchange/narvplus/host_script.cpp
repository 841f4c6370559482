/*
 * Turns text commands into changes to a HostScript, segment by segment. ApplyScriptText cuts a
 * text into lines and hands them in order to ApplyScriptCommand, which splits a line into words,
 * resolves the segment and checks the arguments. A command that passes becomes a small function,
 * run on the chosen segments only at the end, so a refused line leaves the script as it was.
 * Failures come back as false with a text; no state is kept here between calls.
 */
#include "testing/exchange/narvplus/host_script.h"

#include <charconv>
#include <functional>

namespace testexchange {

namespace {

// Runs of spaces and tabs count as one separator, so no word is ever empty. The words are views
// into `line` and last only as long as its characters do.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole text must be a number that fits: "12x" stops at the x and fails, and so does an empty
// text. `out` may already be overwritten on failure, so callers look at the result first.
bool Number(std::string_view text, int32_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The text after the first `skip` words, as written.
std::string Rest(std::string_view line, size_t skip) {
  // Words are skipped by the same separators as in Words, so `skip` matches its indexes. Spacing
  // inside the remaining text is kept.
  size_t i = 0;
  for (size_t w = 0; w < skip; ++w) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string_view rest = line.substr(i);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
  return std::string(rest);
}

}  // namespace

const char* HostSegmentName(HostSegment segment) {
  switch (segment) {
    case HostSegment::kEquity:
      return "EQ";
    case HostSegment::kDerivatives:
      return "DER";
    case HostSegment::kCurrency:
      return "CUR";
  }
  // Reached only by a value outside the enum, for instance from a cast.
  return "?";
}

// Matching is exact and case-sensitive. "ALL" is not a segment here; callers that allow it test
// for it first.
std::optional<HostSegment> ParseHostSegment(std::string_view name) {
  if (name == "EQ") return HostSegment::kEquity;
  if (name == "DER") return HostSegment::kDerivatives;
  if (name == "CUR") return HostSegment::kCurrency;
  return std::nullopt;
}

bool ApplyScriptCommand(std::string_view line, HostScript& script, std::string& error) {
  const std::vector<std::string_view> w = Words(line);
  // Blank lines and comments succeed without touching the script, which lets ApplyScriptText pass
  // them through like commands.
  if (w.empty() || w[0].front() == '#') return true;
  if (w.size() < 2) {
    error = "a command needs a segment: " + std::string(line);
    return false;
  }
  std::vector<HostSegment> segments;
  if (w[1] == "ALL") {
    segments = {HostSegment::kEquity, HostSegment::kDerivatives, HostSegment::kCurrency};
  } else if (auto s = ParseHostSegment(w[1])) {
    segments = {*s};
  } else {
    error = "unknown segment \"" + std::string(w[1]) + "\" (EQ, DER, CUR or ALL)";
    return false;
  }
  // Filled by the branch that accepts the command and called only after all checks, so "ALL" never
  // changes some segments and then fails.
  std::function<void(SegmentScript&)> apply;
  const std::string_view command = w[0];
  if (command == "refuse-logon") {
    int32_t code = 0;
    if (w.size() < 3 || !Number(w[2], code)) {
      error = "refuse-logon SEG CODE TEXT...";
      return false;
    }
    // Three words precede the text: the command, the segment and the code. With code 0 a text is
    // allowed but ignored, since the refusal is simply cleared.
    const std::string text = Rest(line, 3);
    if (code != 0 && text.empty()) {
      error = "refuse-logon needs the text of the refusal";
      return false;
    }
    apply = [code, text](SegmentScript& s) {
      if (code == 0) {
        s.refuseLogon.reset();
      } else {
        s.refuseLogon = LogonRefusal{code, text};
      }
    };
  } else if (command == "throttle") {
    // The window goes back to 1000 ms whenever it is left out, even if an earlier throttle had set
    // another.
    int32_t count = 0, window = 1000;
    if (w.size() < 3 || w.size() > 4 || !Number(w[2], count) || count < 0 ||
        (w.size() == 4 && (!Number(w[3], window) || window <= 0))) {
      error = "throttle SEG COUNT [WINDOW-MS]";
      return false;
    }
    apply = [count, window](SegmentScript& s) {
      s.throttleCount = count;
      s.throttleWindowMs = window;
    };
  } else if (command == "hold") {
    // "hold EQ" gives count 1 and release -1. A typed release must be 0 or more, so -1 is reached
    // only by leaving it out, and a new hold replaces both values.
    int32_t count = 1, release = -1;
    if (w.size() > 4 || (w.size() >= 3 && (!Number(w[2], count) || count < -1)) ||
        (w.size() == 4 && (!Number(w[3], release) || release < 0))) {
      error = "hold SEG [COUNT] [RELEASE-MS]";
      return false;
    }
    apply = [count, release](SegmentScript& s) {
      s.holdCount = count;
      s.holdReleaseMs = release;
    };
  } else if (command == "drop") {
    int32_t n = 0;
    if (w.size() == 3 && w[2] == "now") {
      error = "\"drop SEG now\" acts on live links: give it through the API";
      return false;
    }
    if (w.size() != 4 || !Number(w[3], n) || n < 0 || (w[2] != "after" && w[2] != "on")) {
      error = "drop SEG after N | drop SEG on ID";
      return false;
    }
    const bool after = w[2] == "after";
    // Only the named field is written, so "drop EQ after 5" leaves an earlier "drop EQ on ID" in
    // force, and each is ended by its own 0.
    apply = [after, n](SegmentScript& s) { (after ? s.dropAfter : s.dropOn) = n; };
  } else if (command == "picture") {
    using Picture = SegmentScript::Picture;
    int32_t count = 1;
    const std::string_view how = w.size() >= 3 ? w[2] : std::string_view{};
    // An unknown or absent word also lands on kAnswer; the check below tells it from a real
    // "answer" by looking at the word again.
    const Picture picture = how == "throttle" ? Picture::kThrottle
                            : how == "refuse" ? Picture::kRefuse
                            : how == "hold"   ? Picture::kHold
                                              : Picture::kAnswer;
    if (w.size() < 3 || w.size() > 4 || (picture == Picture::kAnswer && how != "answer") ||
        (w.size() == 4 && (picture == Picture::kAnswer || !Number(w[3], count) || count < -1 || count == 0))) {
      error = "picture SEG throttle|refuse|hold [COUNT] | picture SEG answer";
      return false;
    }
    apply = [picture, count](SegmentScript& s) {
      s.picture = picture;
      s.pictureCount = picture == Picture::kAnswer ? 0 : count;
    };
  } else if (command == "refuse-order") {
    static constexpr const char* kUsage = "refuse-order SEG add|modify|cancel COUNT CODE TEXT...";
    const std::string_view kind = w.size() >= 3 ? w[2] : std::string_view{};
    // An unknown kind falls through to kAdd here and is turned down by the next check before
    // `which` is used.
    const OrderRequestKind which = kind == "modify" ? OrderRequestKind::kModify
                                   : kind == "cancel" ? OrderRequestKind::kCancel
                                                      : OrderRequestKind::kAdd;
    int32_t count = 0, code = 0;
    if (w.size() < 4 || (kind != "add" && kind != "modify" && kind != "cancel") || !Number(w[3], count) ||
        count < -1) {
      error = kUsage;
      return false;
    }
    // Five words precede the text. "refuse-order EQ add 2 101 No funds" gives count 2, code 101
    // and the text "No funds".
    const std::string text = count == 0 ? std::string() : Rest(line, 5);
    if (count != 0 && (w.size() < 6 || !Number(w[4], code) || code == 0 || text.empty())) {
      error = std::string(kUsage) + " (a CODE other than 0 and the text of the refusal)";
      return false;
    }
    if (count == 0 && w.size() != 4) {
      error = "refuse-order SEG add|modify|cancel 0 ends the refusal and takes nothing more";
      return false;
    }
    // The record of this kind is replaced whole, so a count of 0 also clears the old code and
    // text; the other two kinds keep theirs.
    apply = [which, count, code, text](SegmentScript& s) { s.RefusalOf(which) = OrderRefusal{count, code, text}; };
  } else if (command == "check-accept") {
    int32_t count = 1;
    if (w.size() > 3 || (w.size() == 3 && (!Number(w[2], count) || count < -1))) {
      error = "check-accept SEG [COUNT]";
      return false;
    }
    apply = [count](SegmentScript& s) { s.checkAcceptCount = count; };
  } else if (command == "market-remainder") {
    // "market-remainder DER 10 -1" sets 10 traded for every market order; with no numbers it is 0
    // traded, once.
    int32_t traded = 0, count = 1;
    if (w.size() > 4 || (w.size() >= 3 && (!Number(w[2], traded) || traded < 0)) ||
        (w.size() == 4 && (!Number(w[3], count) || count < -1))) {
      error = "market-remainder SEG [TRADED] [COUNT]";
      return false;
    }
    apply = [traded, count](SegmentScript& s) {
      s.remainderTraded = traded;
      s.remainderCount = count;
    };
  } else {
    error = "unknown command \"" + std::string(command) + "\"";
    return false;
  }
  for (HostSegment s : segments) apply(script.Of(s));
  return true;
}

// Lines before a bad one stay applied. Blank and comment lines are counted too, so the number in
// the error matches the text as an editor shows it.
bool ApplyScriptText(std::string_view text, HostScript& script, std::string& error) {
  size_t start = 0;
  int number = 0;
  // Equality is let in so that an empty text, or the empty piece after a final newline, is handled
  // as one blank line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Without this a CRLF text would leave the carriage return on the last word, and "answer" or a
    // number would no longer match.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (!ApplyScriptCommand(line, script, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return true;
}

}  // namespace testexchange
