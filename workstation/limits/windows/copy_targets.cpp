/*
 * Turns the typed list of traders into target ids, or into one error text with no targets. The
 * text is cut at commas and each token passes its checks in a fixed order, so the first failure
 * decides the message. Single numbers and ranges are then matched against a sorted copy of the
 * trader ids. An unlisted trader is only noted during the loop and reported after it, so a
 * malformed token later in the text takes precedence.
 */
#include "workstation/limits/windows/copy_targets.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "workstation/limits/windows/scrip_limit_checks.h"

namespace {

// The number a token starts with, as the edit's text is read: optional
// minus, then digits (none: 0). Tokens are at most 9 characters here.
long LeadingNumber(std::string_view s) { return std::strtol(std::string(s).c_str(), nullptr, 10); }

// The pieces of a range between its '-' (empty pieces are not pieces).
std::vector<std::string_view> RangeParts(std::string_view token) {
  // Examples: "7-9" gives 7 and 9, "5-" gives just 5, and "-" gives nothing. The parts are views
  // into the token's text and must not outlive it.
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= token.size()) {
    const size_t dash = token.find('-', start);
    const size_t end = dash == std::string_view::npos ? token.size() : dash;
    if (end > start) parts.push_back(token.substr(start, end - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return parts;
}

}  // namespace

// Only capacity is reserved; the size stays as it was. With `held` at 20, room for 40 is made, so
// the next 20 additions need no allocation, and a failed one is reported here as false instead of
// thrown.
bool GrowCopyTargets(std::vector<int32_t>& targets, size_t held) {
  if (held % 20 != 0) return true;
  try {
    targets.reserve(held + 20);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

CopyTargets ParseCopyTargets(std::string_view text, std::span<const int32_t> traderIds) {
  CopyTargets r;
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    r.error = kNoTargetsText;
    return r;
  }
  // Sorting serves the binary searches, and dropping duplicates keeps the range count right: a
  // trader listed twice would otherwise make up for a missing one.
  std::vector<int32_t> listed(traderIds.begin(), traderIds.end());
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  auto add = [&](int32_t trader) {
    if (!GrowCopyTargets(r.targets, r.targets.size())) return false;
    r.targets.push_back(trader);
    return true;
  };
  bool single_unlisted = false;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view token = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (token.empty()) {
      // A leading, doubled or trailing comma ends up here, as in "5,", whose last token is empty.
      r.error = "trader no. can not be null";
    } else if (!std::all_of(token.begin(), token.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; })) {
      r.error = "Invalid chars in place of trader no.";
    } else if (LeadingNumber(token) == 0 && token.front() != '-') {
      r.error = "Limits can not be set for trader no.'0'";
    } else if (token.size() > 9) {
      // The nine characters include the dash, so "1000-20000" is refused too. A number that passes
      // is at most 999999999 and fits an int32_t.
      r.error = "Invalid trader no.";
    } else if (token.find('-') == std::string_view::npos) {
      const int32_t trader = int32_t(LeadingNumber(token));
      single_unlisted |= !std::binary_search(listed.begin(), listed.end(), trader);
      if (!add(trader)) r.error = "Memory allocation failed";
    } else {
      const std::vector<std::string_view> parts = RangeParts(token);
      if (parts.empty()) {
        r.error = "improper range";
      } else if (parts.size() > 2) {
        r.error = "Specified range contains ilvalid information";
      } else if (!std::all_of(parts.begin(), parts.end(), AllDigits)) {
        r.error = "Invalid chars in specified range";
      } else if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return LeadingNumber(p) == 0; })) {
        r.error = "trader no.'0' specified in range";
      } else if (parts.size() == 1) {
        // A range with one end only ("5-", "-5"): that end is the target.
        const int32_t trader = int32_t(LeadingNumber(parts[0]));
        single_unlisted |= !std::binary_search(listed.begin(), listed.end(), trader);
        if (!add(trader)) r.error = "Memory allocation failed";
      } else {
        const long low = LeadingNumber(parts[0]), high = LeadingNumber(parts[1]);
        if (high <= low) {
          r.error = "Specified range is either not proper or cotains '0'";
        } else {
          // Every number of the range must be a listed trader: the listed ids
          // inside it (the list is sorted and holds each id once) are counted,
          // not the range walked.
          const auto first = std::lower_bound(listed.begin(), listed.end(), int32_t(low));
          const auto last = std::upper_bound(first, listed.end(), int32_t(high));
          // For 7-9 three ids are needed; if only 7 and 9 are listed the count is 2 and the whole
          // request is refused.
          if (last - first != high - low + 1) single_unlisted = true;
          for (auto it = first; it != last && r.ok() && !single_unlisted; ++it) {
            if (!add(*it)) r.error = "Memory allocation failed";
          }
        }
      }
    }
    if (!r.ok()) {
      // Targets taken from earlier tokens are dropped, so a result with an error never carries a
      // partial list.
      r.targets.clear();
      return r;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (single_unlisted || r.targets.empty()) {
    r.targets.clear();
    r.error = kInvalidTargetsText;
  }
  return r;
}
