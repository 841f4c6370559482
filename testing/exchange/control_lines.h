// The line protocol of the test exchange's programs at run time (kdp-exchange,
// kdp-feed): one command a line, from standard input or a control socket,
// each answered by one line beginning "ok" or "error".
//
// A command is a verb and its words, separated by blanks. Lines end with
// "\n" (a "\r" before it is dropped); empty lines and lines beginning with
// "#" are not commands and get no answer. A line longer than kMaxControlLine
// bytes, or holding a control character, is answered with an error and
// nothing of it is run. A verb's table entry gives its usage, what it does,
// and how many words it takes; the table answers "help" and bad word counts
// itself, so each verb's handler sees only lines of the right shape and
// checks their words before changing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testexchange {

inline constexpr size_t kMaxControlLine = 512;

// Cuts a byte stream into lines of at most kMaxControlLine bytes. An overlong
// line comes out once, as kTooLong, and the rest of it up to its end is
// dropped.
class ControlLineCutter {
 public:
  struct Line {
    bool tooLong = false;
    std::string text;  // without its ending
  };
  void Append(std::string_view bytes);
  std::optional<Line> Next();
  // What is left when the stream ends (a last line without its ending).
  std::optional<Line> Finish();

 private:
  std::string pending_;
  bool skipping_ = false;  // inside an overlong line already reported
  std::vector<Line> ready_;
  size_t next_ = 0;
};

using ControlWords = std::vector<std::string_view>;

struct ControlVerb {
  std::string name;
  std::string usage;  // "fill ORDER [QTY] [PRICE]"
  std::string what;   // one line of help
  size_t minWords = 0;  // after the verb
  size_t maxWords = 0;  // SIZE_MAX: any number
  // The answer: "ok ..." or "error ...". `words` excludes the verb; `line`
  // is the whole command as given.
  std::function<std::string(const ControlWords& words, std::string_view line)> run;
};

class ControlTable {
 public:
  void Add(ControlVerb verb);
  // The answer to one line; nullopt for an empty line or a comment.
  std::optional<std::string> Answer(std::string_view line) const;
  // The answer to a line the cutter found too long.
  static std::string TooLong();
  const std::vector<ControlVerb>& Verbs() const { return verbs_; }

 private:
  std::string Help(const ControlWords& words) const;
  std::vector<ControlVerb> verbs_;
};

// The words of a line, split at blanks.
ControlWords SplitControlWords(std::string_view line);
// The text after the first `skip` words, as written (trailing blanks dropped).
std::string_view ControlRest(std::string_view line, size_t skip);
// A whole number within [low, high].
bool ParseControlNumber(std::string_view text, int64_t low, int64_t high, int64_t& out);
// A price written in rupees ("101", "101.25") in units of 1/`unit` (100 or
// 10000): false when it is not a positive number, has more decimals than
// the unit holds, or does not fit 31 bits.
bool ParseControlPrice(std::string_view text, int64_t unit, int64_t& out);
// A price in units of 1/`unit` written back in rupees ("101.25").
std::string FormatControlPrice(int64_t value, int64_t unit);

}  // namespace testexchange
