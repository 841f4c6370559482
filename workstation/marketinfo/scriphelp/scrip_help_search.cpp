/*
 * Finds scrips for the scrip help lists, by ISIN position and by typed prefix. BuildIsinIndex()
 * produces an ascending list of scrip master indices, and both FindIsinPosition() and the ISIN
 * branch of the type-ahead rely on it. ScripHelpTypeAheadChar() adds one character to a list's
 * prefix and reports a scrip with its list position; the caller starts the timer when told to and
 * calls ScripHelpTypeAheadTimer() when it fires.
 */
#include "workstation/marketinfo/scriphelp/scrip_help_search.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "protocol/byte_reader.h"
#include "workstation/market/details/scrip_type_ahead.h"

namespace {

std::string_view TrimmedBlanksEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// An empty prefix matches every field; a field shorter than the prefix never matches.
bool StartsWith(std::string_view field, std::string_view prefix) {
  return field.size() >= prefix.size() && field.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Walking the master in order makes the result ascending and free of duplicates, which the binary
// search in FindIsinPosition() needs.
std::vector<int32_t> BuildIsinIndex(const ScripMasterState& master) {
  std::vector<int32_t> index;
  for (size_t i = 0; i < master.scripMaster.size(); ++i)
    if (!TrimmedBlanksEnd(protocol::FixedText(master.scripMaster[i].Isin)).empty()) index.push_back(static_cast<int32_t>(i));
  return index;
}

// Tests against the global ScripMaster(), not against a master passed to the other functions here.
bool IsScripMasterIndex(int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < ScripMaster().scripMaster.size();
}

int32_t FindIsinPosition(std::span<const int32_t> isinIndex, int32_t scrip) {
  if (scrip < 0 || isinIndex.empty()) return -1;
  // Signed bounds let `high` fall to -1 when the scrip is below the first entry, which ends the
  // loop. In {2, 5, 9}, looking for 9 probes position 1, then 2, and returns 2.
  int64_t low = 0, high = static_cast<int64_t>(isinIndex.size()) - 1;
  while (low <= high) {
    const int64_t probe = (low + high + 1) / 2;
    const int32_t value = isinIndex[static_cast<size_t>(probe)];
    if (value == scrip) return static_cast<int32_t>(probe);
    if (scrip < value)
      high = probe - 1;
    else
      low = probe + 1;
  }
  return -1;
}

HelpListRule HelpListRuleOf(HelpList list) {
  switch (list) {
    case HelpList::kScripId: return {39, 808, 2000};
    case HelpList::kScripCode: return {7, 809, 2000};
    case HelpList::kScripName: return {55, 813, 2000};
    case HelpList::kIsin: return {12, 8069, 4000};
  }
  return {0, 0, 0};
}

HelpTypeAheadStep ScripHelpTypeAheadChar(HelpTypeAhead& state, HelpList list, char typed, bool fiveLakh,
                                         const ScripMasterState& master, std::span<const int32_t> isinIndex) {
  HelpTypeAheadStep step;
  std::string& prefix = state.prefix[static_cast<size_t>(list)];
  const HelpListRule rule = HelpListRuleOf(list);
  // A full prefix ignores further characters: no search runs and the timer is left alone.
  if (prefix.size() >= rule.longest) return step;
  // Only the first character asks for a timer, so a prefix's time runs from its first character
  // and later typing does not extend it.
  if (prefix.empty()) {
    step.startTimer = true;
    state.searchStart = 0;
  }
  prefix.push_back(list == HelpList::kScripCode ? typed
                                                : static_cast<char>(std::toupper(static_cast<unsigned char>(typed))));
  const auto& scrips = master.scripMaster;
  switch (list) {
    case HelpList::kScripId:
    case HelpList::kScripName:
      // The search start stays on the match, so a longer prefix tests that record again first.
      // Records passed over failed the shorter prefix and cannot match the longer one.
      for (; state.searchStart < scrips.size(); ++state.searchStart) {
        const ScripMasterRecord& r = scrips[state.searchStart];
        const std::string_view field = list == HelpList::kScripId ? protocol::FixedText(r.ScripId) : protocol::FixedText(r.ScripName);
        if (StartsWith(field, prefix)) {
          step.scrip = step.position = static_cast<int32_t>(state.searchStart);
          return step;
        }
      }
      return step;
    case HelpList::kScripCode: {
      const std::string text = TypeAheadCodeText(prefix, fiveLakh);
      for (size_t k = 0; k < master.scripCodeMap.size(); ++k) {
        const ScripCodeMapEntry entry = master.scripCodeMap[k];
        if (StartsWith(std::to_string(entry.ScripCode), text)) {
          state.searchStart = k;
          // The first matching code ends the search even if its MasterIndex is out of range; the
          // step then reports no scrip.
          if (entry.MasterIndex >= 0 && static_cast<size_t>(entry.MasterIndex) < scrips.size())
            step.scrip = step.position = entry.MasterIndex;
          return step;
        }
      }
      state.searchStart = master.scripCodeMap.size();
      return step;
    }
    case HelpList::kIsin:
      // Here the search start counts ISIN positions, not master indices. With an index of {2, 5,
      // 9}, a match at position 1 reports scrip 5 and position 1.
      for (; state.searchStart < isinIndex.size(); ++state.searchStart) {
        const int32_t at = isinIndex[state.searchStart];
        if (at < 0 || static_cast<size_t>(at) >= scrips.size()) continue;
        if (StartsWith(protocol::FixedText(scrips[static_cast<size_t>(at)].Isin), prefix)) {
          step.scrip = at;
          step.position = static_cast<int32_t>(state.searchStart);
          return step;
        }
      }
      return step;
  }
  return step;
}

void ScripHelpTypeAheadTimer(HelpTypeAhead& state, HelpList list) {
  state.prefix[static_cast<size_t>(list)].clear();
  state.searchStart = 0;
}
