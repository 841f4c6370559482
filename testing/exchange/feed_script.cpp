/*
 * Turns a text script into steps: datagrams ready to send, waits and market counts.
 * ParseFeedScript splits each line into words; ParseLine reads them through a Parser whose
 * position moves forward word by word, fills a broadcast record and has EncodeInPlace make the
 * datagram. A failure returns false up the chain with its reason in Parser::error, and one bad
 * line empties the whole script.
 */
#include "testing/exchange/feed_script.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "testing/exchange/broadcast_encoder.h"

namespace testexchange {
namespace {

struct Parser {
  const GeneratedMarket& market;
  std::vector<std::string> words;
  // The next word to read; words[0] is the verb, so reading starts at 1.
  size_t at = 1;
  std::string error;

  bool More() const { return at < words.size(); }
  // Steps past the word even when it is bad, and may write `out` then too, so callers use `out`
  // only on true.
  bool Number(int64_t& out) {
    if (!More()) return Fail("a number is missing");
    const std::string& w = words[at++];
    char* end = nullptr;
    out = std::strtoll(w.c_str(), &end, 10);
    if (w.empty() || *end) return Fail("'" + w + "' is not a number");
    return true;
  }
  // Takes a plain number, which is not looked up in the market, or a reference into it counted
  // from 0: "$e0" is the first equity, "$c2" the third derivative contract.
  bool Code(int32_t& out) {
    if (!More()) return Fail("a scrip code is missing");
    const std::string w = words[at];
    if (w.size() > 2 && w[0] == '$' && (w[1] == 'e' || w[1] == 'c')) {
      ++at;
      const size_t n = std::strtoul(w.c_str() + 2, nullptr, 10);
      if (w[1] == 'e' && n < market.equities.size())
        out = market.equities[n].code;
      else if (w[1] == 'c' && n < market.derivativeContracts.size())
        out = market.derivativeContracts[n].code;
      else
        return Fail("the market has no " + w);
      return true;
    }
    int64_t v = 0;
    if (!Number(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  // Returns false so that callers can return it directly. The first reason wins: for "wait x",
  // "'x' is not a number" stays and the more general message of the caller is dropped.
  bool Fail(const std::string& what) {
    if (error.empty()) error = what;
    return false;
  }
};

int16_t I16(int64_t v) { return static_cast<int16_t>(v); }

// Needs at least hours, minutes and seconds. The part after the dot is a count of milliseconds,
// not a decimal fraction: ".5" is 5 ms and ".050" is 50.
bool ParseTime(const std::string& text, int& h, int& m, int& s, int& ms) {
  ms = 0;
  const int n = std::sscanf(text.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms);
  return n >= 3 && h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

Datagram TimeDatagram(int32_t code, int64_t msOfDay, int16_t seq) {
  constexpr int64_t kDay = 86'400'000;
  // Wraps into one day in both directions. % keeps the sign, hence the second round: -1000 becomes
  // 86,399,000, which is 23:59:59.000.
  msOfDay = ((msOfDay % kDay) + kDay) % kDay;
  const auto h = I16(msOfDay / 3'600'000), m = I16(msOfDay / 60'000 % 60), s = I16(msOfDay / 1000 % 60),
             ms = I16(msOfDay % 1000);
  // Any code but 1908 is sent as 2001, so the caller checks the code first.
  if (code == 1908) return EncodeInPlace(ipc::TimeRecord{1908, seq, h, m, s, ms});
  ipc::PcasTimeRecord r{};
  r.code = 2001;
  r.word8 = seq;
  r.hour = h;
  r.minute = m;
  r.second = s;
  r.millisecond = ms;
  return EncodeInPlace(r);
}

// Reads one line with at least one word and appends its steps. On false some may already have been
// appended, as leftover words are noticed only at the end; the caller discards them.
bool ParseLine(Parser& p, std::vector<ScriptStep>& steps, int& feed) {
  std::vector<std::string>& w = p.words;
  feed = 1;
  // A last word such as "@3" picks the feed and is removed before anything else is read, so it
  // never counts as an argument or as news text. "@12" is too long to be one and stays a normal
  // word.
  if (w.size() > 1 && w.back().size() == 2 && w.back()[0] == '@') {
    feed = w.back()[1] - '0';
    if (feed < 1 || feed > 4) return p.Fail("no feed " + w.back());
    w.pop_back();
  }
  auto add = [&](Datagram d) { steps.push_back({ScriptStep::Kind::kDatagram, {feed, std::move(d)}, 0}); };
  const std::string& verb = w[0];
  int64_t code = 0;
  if (verb == "wait" || verb == "market") {
    int64_t n = 0;
    if (!p.Number(n) || n < 0) return p.Fail("a count of 0 or more is needed");
    steps.push_back(
        {verb == "wait" ? ScriptStep::Kind::kWait : ScriptStep::Kind::kMarket, {}, static_cast<uint64_t>(n)});
    return true;
  }
  // Every verb from here on has a broadcast code as its first argument.
  if (!p.Number(code)) return false;
  if (verb == "session") {
    int64_t session = 0, kind = 1;
    if (!p.Number(session)) return false;
    if (code == 1905 || code == 10901) {
      add(EncodeInPlace(ipc::SessionChangeRecord{static_cast<int32_t>(code), I16(session), 0}));
    } else if (code == 2002) {
      ipc::PcasSessionRecord r{};
      r.code = 2002;
      r.sessionCode = I16(session);
      // Defaults for a short line: "session 2002 3" sends kind 1 and 'N'. The kind comes before
      // the letter, so giving a letter means giving a kind too.
      r.char36 = 'N';
      if (p.More() && !p.Number(kind)) return false;
      r.sessionKind = I16(kind);
      if (p.More()) r.char36 = w[p.at++][0];
      add(EncodeInPlace(r));
    } else if (code == 2003) {
      ipc::PcasAuctionSessionRecord r{};
      r.code = 2003;
      r.sessionCode = I16(session);
      add(EncodeInPlace(r));
    } else {
      return p.Fail("no session broadcast " + std::to_string(code));
    }
  } else if (verb == "time") {
    if (code != 1908 && code != 2001) return p.Fail("no time broadcast " + std::to_string(code));
    int h = 0, m = 0, s = 0, ms = 0;
    if (!p.More() || !ParseTime(w[p.at++], h, m, s, ms)) return p.Fail("a time hh:mm:ss[.mmm] is needed");
    int64_t step = 0, count = 1;
    if (p.More() && !p.Number(step)) return false;
    if (p.More() && (!p.Number(count) || count < 1)) return p.Fail("a count of 1 or more is needed");
    // 09:15:00.250 is 250 + 0 + 900,000 + 32,400,000 = 33,300,250.
    int64_t t = ms + 1000LL * s + 60'000LL * m + 3'600'000LL * h;
    // "time 1908 23:59:59 1000 3" gives 23:59:59, 00:00:00 and 00:00:01, numbered 1 to 3. The step
    // is in milliseconds and may be negative; without one, the same time repeats.
    for (int64_t n = 0; n < count; ++n, t += step) add(TimeDatagram(static_cast<int32_t>(code), t, I16(n + 1)));
  } else if (verb == "index") {
    int64_t value = 0;
    if (!p.Number(value)) return false;
    if (code == 1947 || code == 1948) {
      ipc::IndexDetailRecord r{};
      r.code = static_cast<int32_t>(code);
      r.count = 1;
      r.marketSession = 3;
      // An entry is the index code, then high, low, open, close and current:
      // the value stands in all five, the flagship's code 1, the first of the others 11.
      r.entries[0].words[0] = code == 1947 ? 1 : 11;
      for (int w = 1; w < 6; ++w) r.entries[0].words[w] = static_cast<int32_t>(value);
      add(EncodeInPlace(r));
    } else if (code == 2011 || code == 2012) {
      ipc::PcasIndexDetailRecord r{};
      r.code = static_cast<int32_t>(code);
      r.count = 1;
      r.marketSession = 3;
      r.entries[0].indexId = 1;
      r.entries[0].indexValue = static_cast<int32_t>(value);
      add(EncodeInPlace(r));
    } else {
      return p.Fail("no index broadcast " + std::to_string(code));
    }
  } else if (verb == "news") {
    int64_t type = 0;
    if (!p.Number(type)) return false;
    // An optional "id=N": the headline's news id (0 without).
    uint32_t newsId = 0;
    if (p.More() && w[p.at].rfind("id=", 0) == 0) {
      char* end = nullptr;
      const unsigned long id = std::strtoul(w[p.at].c_str() + 3, &end, 10);
      // Refuses "id=" without digits, trailing characters, and values over 32 bits where unsigned
      // long is wider.
      if (end == w[p.at].c_str() + 3 || *end != '\0' || id > UINT32_MAX) return p.Fail("bad news id " + w[p.at]);
      newsId = static_cast<uint32_t>(id);
      ++p.at;
    }
    std::string text;
    // Takes all remaining words and joins them with single blanks, so runs of blanks in the script
    // shrink to one.
    for (; p.More(); ++p.at) text += (text.empty() ? "" : " ") + w[p.at];
    if (code == 1902) {
      ipc::NewsHeadlineRecord r{};
      r.code = 1902;
      r.word4 = 1;
      r.entries[0].word0 = I16(type);
      r.entries[0].word4 = static_cast<int32_t>(newsId);
      // Text longer than the field is cut. Shorter text is followed by zeros from the record's
      // initialiser, but text that fills the field has no terminator.
      std::memcpy(r.entries[0].text, text.data(), std::min(text.size(), sizeof r.entries[0].text));
      add(EncodeInPlace(r));
    } else if (code == 2004) {
      ipc::PcasNewsRecord r{};
      r.code = 2004;
      r.tickerWord = I16(type);
      r.word32 = static_cast<int32_t>(newsId);
      std::memcpy(r.text, text.data(), std::min(text.size(), sizeof r.text));
      add(EncodeInPlace(r));
    } else {
      return p.Fail("no news broadcast " + std::to_string(code));
    }
  } else if (verb == "openinterest") {
    if (code != 1949) return p.Fail("open interest lists are 1949");
    ipc::OpenInterestRecord r{};
    r.code = 1949;
    r.word4 = 1;
    while (p.More()) {
      // Checked before the entry is touched, since count is the index of the next free one.
      if (static_cast<size_t>(r.count) == r.kCapacity) return p.Fail("more entries than a record holds");
      int32_t scrip = 0;
      int64_t oi = 0;
      if (!p.Code(scrip) || !p.Number(oi)) return false;
      auto& e = r.entries[r.count++];
      e.scripCode = scrip;
      e.openInterest = static_cast<int32_t>(oi);
      // Value and change are derived, not read: an open interest of 1200 gives 120,000,000 and
      // 120. `oi` is 64-bit, so the product is not cut to 32 bits.
      e.openInterestValue = oi * 100'000;
      e.change = static_cast<int32_t>(oi / 10);
    }
    add(EncodeInPlace(r));
  } else if (verb == "margins") {
    if (code != 2016) return p.Fail("margin lists are 2016");
    ipc::VarPercentagesRecord r{};
    r.code = 2016;
    r.word22 = 1;
    // Entries come in fours: scrip, segment letter, first margin, second margin. Only the first
    // character of the letter word counts, and all entries go out in one datagram.
    while (p.More()) {
      if (static_cast<size_t>(r.count) == r.kCapacity) return p.Fail("more entries than a record holds");
      int32_t scrip = 0;
      int64_t first = 0, second = 0;
      if (!p.Code(scrip)) return false;
      if (!p.More()) return p.Fail("a segment letter is missing");
      const char segment = w[p.at++][0];
      if (!p.Number(first) || !p.Number(second)) return false;
      auto& e = r.entries[r.count++];
      e.scripCode = scrip;
      e.segmentKind = segment;
      e.firstMargin = static_cast<int32_t>(first);
      e.secondMargin = static_cast<int32_t>(second);
    }
    add(EncodeInPlace(r));
  } else {
    return p.Fail("unknown step '" + verb + "'");
  }
  // Catches words the verb did not use, so a surplus argument is an error instead of being
  // ignored.
  if (p.More()) return p.Fail("'" + w[p.at] + "' is too much");
  return true;
}

}  // namespace

// Gives either all steps and an empty error, or no steps and the first bad line's number and
// reason.
FeedScript ParseFeedScript(const std::string& text, const GeneratedMarket& market) {
  FeedScript script;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the text.
    ++number;
    Parser p{market, {}, 1, {}};
    std::istringstream words(line);
    for (std::string word; words >> word;) p.words.push_back(word);
    // ParseLine reads words[0] without a check, so empty lines must stop here.
    if (p.words.empty() || p.words[0][0] == '#') continue;
    int feed = 1;
    if (!ParseLine(p, script.steps, feed)) {
      script.error = "line " + std::to_string(number) + ": " + p.error;
      script.steps.clear();
      return script;
    }
  }
  return script;
}

}  // namespace testexchange
