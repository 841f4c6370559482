// The communication log's message rows: one row per request sent, per reply
// delivered and per unsolicited message stored (one per entry for messages
// that carry a list), chosen by transaction code.
//
// Rows are made from the message exactly as it travelled, and only from the
// bytes it really had: a field beyond the message's length reads as zero
// (or empty text), and a list entry that does not lie wholly inside the
// message is not logged. When a count from the peer promises more entries
// than the message holds, the rows that fit are written and one more row
// says how many were promised. The two rows that repeat one line count
// times stop at kMaxRepeatedRows, also with that note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zelm/zelm_logs.h"

namespace zelm {

struct RowCounters {
  int32_t sendCounter = 0;     // requests sent since the connection attempt
  int32_t receiveCounter = 0;  // frame headers read since the connection attempt
  int32_t slot = 0;            // request or reply slot, 1..5
  int32_t queueSlot = 0;       // the USHMQ entry just filled
};

inline constexpr int kMaxRepeatedRows = 100;
// What a password becomes in a log row, whatever it was.
inline constexpr const char* kPasswordMask = "********";

std::vector<std::string> RequestRows(std::span<const std::byte> request, const RowCounters& counters,
                                     const LogTime& t);
std::vector<std::string> ReplyRows(std::span<const std::byte> reply, const RowCounters& counters,
                                   const LogTime& t);
std::vector<std::string> UmsRows(std::span<const std::byte> message, const RowCounters& counters,
                                 const LogTime& t);

// For checking the catalogue itself: every row whose format and values
// disagree in number, as "<table> <code>" lines.
std::vector<std::string> InconsistentRowShapes();

}  // namespace zelm
