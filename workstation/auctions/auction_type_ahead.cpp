/*
 * Finds the auction scrip a user means from the characters typed so far. Both lookups add the
 * character to the prefix in AuctionTypeAhead and return an auction table index; the id lookup
 * resumes at its last match, while the code lookup goes through the code map from its start each
 * time.
 */
#include "workstation/auctions/auction_type_ahead.h"

#include <cctype>
#include <cstdlib>

namespace {

bool Begins(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

int32_t TypeIntoScripIdList(const AuctionTablesState& tables, AuctionTypeAhead& ahead, char c, bool& first) {
  first = false;
  if (ahead.typed.size() >= kScripIdTypeAheadMax) return -1;
  first = ahead.typed.empty();
  if (first) ahead.searchFrom = 0;
  ahead.typed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto count = static_cast<int32_t>(tables.scrips.size());
  // A longer prefix can match only where the shorter one did, so passed rows need no second look.
  // After a miss the position stays at the end, giving -1 until Reset.
  for (; ahead.searchFrom >= 0 && ahead.searchFrom < count; ++ahead.searchFrom)
    if (Begins(tables.scrips[static_cast<size_t>(ahead.searchFrom)].scripId, ahead.typed)) return ahead.searchFrom;
  return -1;
}

std::string ScripCodePrefix(const std::string& typed, bool fiveLakh) {
  if (!fiveLakh || typed.empty()) return typed;
  const long number = std::strtol(typed.c_str(), nullptr, 10);
  // "325" becomes "500325".
  return number < 100000 ? std::to_string(number + 500000) : typed;
}

int32_t TypeIntoScripCodeList(const AuctionTablesState& tables, AuctionTypeAhead& ahead, char c, bool fiveLakh,
                              bool& first) {
  first = false;
  if (ahead.typed.size() >= kScripCodeTypeAheadMax) return -1;
  first = ahead.typed.empty();
  ahead.typed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string prefix = ScripCodePrefix(ahead.typed, fiveLakh);
  for (const auto& [code, index] : tables.codeMap)
    if (Begins(std::to_string(code), prefix)) return index;
  return -1;
}
