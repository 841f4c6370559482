// The targets of "Set Same Limits For": trader numbers and ranges a-b
// separated by ',' ("5,7-9"), checked token by token in order; the first
// failing check gives its text. A range takes the traders of the trader id
// list that lie inside it (never every number between its ends, which could
// be a billion); a single number must be in the list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CopyTargets {
  std::vector<int32_t> targets;  // in the order given, ranges ascending
  std::string error;             // empty when the targets are good
  bool ok() const { return error.empty(); }
};

// `traderIds`: the trader id list the trader limits download built (any order).
CopyTargets ParseCopyTargets(std::string_view text, std::span<const int32_t> traderIds);

// The target array grows 20 entries at a time: when `held` is a multiple of
// 20 room for 20 more is made (new entries zero). False when it cannot grow.
bool GrowCopyTargets(std::vector<int32_t>& targets, size_t held);

inline constexpr std::string_view kNoTargetsText = "Please specify traders";
inline constexpr std::string_view kInvalidTargetsText = "Invalid traders specified in request";
