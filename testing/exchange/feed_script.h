// A scripted broadcast for kdp-feed --script: one step a line, sent in
// order. Blank lines and lines starting with '#' are skipped. Scrip codes may
// be written as $eN (the market's equity N) or $cN (its derivative contract N).
// A record line may end with "@F" to send it on feed F (1..4; default 1).
//
//   session 1905|10901 CODE            market / auction session change
//   session 2002 CODE [KIND [MARK]]    PCAS session (kind 1 and mark 'N' by default;
//                                      kind 20 is the scrip-level session)
//   session 2003 CODE                  PCAS auction session
//   time 1908|2001 HH:MM:SS[.mmm] [STEP_MS [COUNT]]
//                                      COUNT time broadcasts (default 1) from that
//                                      time, each STEP_MS (may be negative) after the last
//   index 1947|1948|2011|2012 VALUE    index detail / all indices with one entry
//   news 1902|2004 TYPE [id=N] TEXT... a headline of that message type (news id N, 0 without)
//   openinterest 1949 CODE OI [CODE OI ...]
//   margins 2016 CODE SEGMENT FIRST SECOND [CODE SEGMENT FIRST SECOND ...]
//                                      SEGMENT 'E' for equity, another letter for derivatives
//   market N                           N datagrams of the moving sample market
//   wait MS                            a pause
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/exchange/sample_feed.h"
#include "testing/generators/master_generator.h"

namespace testexchange {

struct ScriptStep {
  enum class Kind { kDatagram, kMarket, kWait } kind = Kind::kDatagram;
  FeedDatagram datagram;  // kDatagram
  uint64_t amount = 0;    // kMarket: datagrams; kWait: milliseconds
};

struct FeedScript {
  std::vector<ScriptStep> steps;
  std::string error;  // "line N: ..." for the first line that does not parse
  bool ok() const { return error.empty(); }
};

FeedScript ParseFeedScript(const std::string& text, const GeneratedMarket& market);

}  // namespace testexchange
