// One open interest figure set applied to the open interest rows, whichever
// source brought it: the host's download (transaction 1149 pages) or an open
// interest broadcast. A known contract is updated in place; a new one is
// appended, logged to "OIBCast.csv" and listed when the window's filter lets
// it through. The download also writes the figures into the touchline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "workstation/derivatives/open_interest_rows.h"

enum class OpenInterestSource : char { kDownload = 'Q', kBroadcast = 'B' };

struct OpenInterestFigures {
  int32_t scripCode = 0;
  int32_t openInterest = 0;
  int64_t value = 0;  // paise: / 10,000,000 gives lakhs
  int32_t change = 0;
};

// The scrip master index of the contract (its details window may show it),
// or -1 when the entry was skipped (unknown contract, or a new one while the
// table is full).
int32_t ApplyOpenInterestEntry(OpenPositionTable& rows, const OpenInterestFigures& entry,
                               OpenInterestSource source);

// The host's download page (unsolicited 1149): a 12-byte head whose second
// word counts the 32-byte entries used (at most 25).
inline constexpr size_t kOpenInterestPageSize = 812, kOpenInterestPageEntries = 25;
inline constexpr size_t kOpenInterestReplySize = 50;

// The page's entry count as the host gave it, bounded by 0 and 25 and by the
// bytes there are.
int32_t OpenInterestPageCount(std::span<const uint8_t> page);
OpenInterestFigures OpenInterestPageEntry(std::span<const uint8_t> page, int32_t entry);

// Writes the header line before a download page's lines.
void WriteOpenInterestLogHeader(const OpenPositionTable& rows);
