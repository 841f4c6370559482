// The single-entry window's one-line record (`ParseFastEntry6A7A`): custodian,
// side, quantity, scrip code, value, contract date, delivery, [settlement
// number,] client, contract number and type of deal, separated by blanks.
// And the value text both the line and the change read ("12.5" is 1250
// hundredths), refused past 18 digits rather than wrapped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/dormant/custodial6a7a/sixaseven_store.h"

// What the window knows of a scrip.
struct Scrip6A7AFacts {
  int32_t marketLot = 0;
  std::string group;    // blanks trimmed
  std::string scripId;  // the display text
};
using Scrip6A7ALookup = std::function<std::optional<Scrip6A7AFacts>(int32_t scripCode)>;

// A block-deal line asks: the too-small box (false) or the Yes/No question (its answer).
enum class BlockDealQuestion { kTooSmall, kConfirm };
using BlockDealAsk = std::function<bool(BlockDealQuestion question)>;

struct FastEntryResult {
  bool passed = false;
  std::string error;  // the status line's text; empty when passed or stopped by a box
  int beeps = 3;
};

// Checks `line` into `record` (the next free record's copy): quantity,
// value, client id cleared first; on success the record has 6A7A number 0
// and settlement type `settlementType`.
FastEntryResult ParseFastEntry6A7A(std::string_view line, char settlementType, const Scrip6A7ALookup& scrip,
                                   const BlockDealAsk& ask, SixASevenARecord& record);

// A value text in hundredths: whole part x 100 plus the first two decimals
// (one decimal counts as tenths); nullopt without a whole part, outside 1 to
// 999,999,999,999,999,999 or past 64 bits.
std::optional<int64_t> SixASevenValueFromText(std::string_view text);
// The digits-only whole part of a value text, capped (for the block-deal test).
int64_t SixASevenWholeRupees(std::string_view text);

bool IsAllDigits(std::string_view text);
// The fields of a line: runs of `separator` are one, those at the ends are ignored.
std::vector<std::string_view> SplitFieldRuns(std::string_view line, char separator);
