// What a test (or a demo) asks of the test exchange's NARVPlus host beyond
// its ordinary behaviour, per segment. The same commands come from the
// command line, from a script file (one command a line, "#" comments) and
// from the C++ API (NarvPlusHost::Script):
//
//   refuse-logon SEG CODE TEXT...   the session log-on is answered by error
//                                   CODE with TEXT (CODE 0 ends the refusal)
//   throttle SEG COUNT [WINDOW-MS]  at most COUNT order requests per window
//                                   (default 1000 ms); the rest are refused
//                                   with "Throttle limit exceeded"; the log-on
//                                   reply reports COUNT as the order rate
//                                   (COUNT 0 ends the throttle)
//   hold SEG [COUNT] [RELEASE-MS]   the next COUNT order adds (default 1, -1
//                                   every one) are held for a risk check:
//                                   answered with status 221 and released
//                                   after RELEASE-MS (default: only when the
//                                   API releases them) by an order event
//   drop SEG after N                the host closes a link at its N-th
//                                   message, which it does not answer
//   drop SEG on ID                  ... at a message with this id (ID 0
//                                   and N 0 end the drop)
//   drop SEG now                    closes the segment's links at once (API)
//   picture SEG throttle|refuse|hold [COUNT]
//                                   the next COUNT market picture requests
//                                   10046 (default 1, -1 every one) are
//                                   refused with "Throttle limit exceeded",
//                                   refused with another error, or held and
//                                   never answered
//   picture SEG answer              market pictures are answered again
//   refuse-order SEG add|modify|cancel COUNT CODE TEXT...
//                                   the next COUNT order requests of that
//                                   kind (-1 every one) are refused by error
//                                   CODE with TEXT (COUNT 0 ends it)
//   check-accept SEG [COUNT]        the next COUNT order adds that rest
//                                   (default 1, -1 every one) are accepted
//                                   under the risk check: status 215
//   market-remainder SEG [TRADED] [COUNT]
//                                   the next COUNT market orders (default 1)
//                                   trade only TRADED (default 0); the rest
//                                   rests as a limit order at the order's
//                                   protection price, answered with status 135
//
// SEG is EQ, DER, CUR or ALL.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testexchange {

enum class HostSegment : int { kEquity = 0, kDerivatives = 1, kCurrency = 2 };
inline constexpr int kHostSegmentCount = 3;

// "EQ", "DER", "CUR".
const char* HostSegmentName(HostSegment segment);
std::optional<HostSegment> ParseHostSegment(std::string_view name);

struct LogonRefusal {
  int32_t code = 0;
  std::string text;
};

struct OrderRefusal {
  int32_t count = 0;  // requests still to refuse; -1 every one
  int32_t code = 0;
  std::string text;
};
enum class OrderRequestKind : int { kAdd = 0, kModify = 1, kCancel = 2 };

struct SegmentScript {
  std::optional<LogonRefusal> refuseLogon;
  int32_t throttleCount = 0;  // 0: no throttle
  int32_t throttleWindowMs = 1000;
  int32_t holdCount = 0;      // order adds still to hold; -1 every one
  int32_t holdReleaseMs = -1; // -1: released only through the API
  int32_t dropAfter = 0;      // 0: never
  int32_t dropOn = 0;         // message id, 0: none
  enum class Picture { kAnswer, kThrottle, kRefuse, kHold };
  Picture picture = Picture::kAnswer;  // what the next market pictures get
  int32_t pictureCount = 0;            // how many more; -1 every one
  std::array<OrderRefusal, 3> refuseOrder;  // by OrderRequestKind
  OrderRefusal& RefusalOf(OrderRequestKind k) { return refuseOrder[static_cast<size_t>(k)]; }
  int32_t checkAcceptCount = 0;     // resting adds still to answer with 215; -1 every one
  int32_t remainderCount = 0;       // market orders still to leave a remainder; -1 every one
  int32_t remainderTraded = 0;      // what the counterparty trades of each
};

struct HostScript {
  std::array<SegmentScript, kHostSegmentCount> segments;
  SegmentScript& Of(HostSegment s) { return segments[static_cast<size_t>(s)]; }
  const SegmentScript& Of(HostSegment s) const { return segments[static_cast<size_t>(s)]; }
};

// One command, applied to `script`. "drop SEG now" cannot be scripted ahead
// and is refused here. False with the reason when the line is not a command.
bool ApplyScriptCommand(std::string_view line, HostScript& script, std::string& error);
// A whole script text; the first bad line stops it (its number in the error).
bool ApplyScriptText(std::string_view text, HostScript& script, std::string& error);

}  // namespace testexchange
