/*
 * Builds a flat table of distinct option expiries, one run per underlying, and finds an
 * underlying's run in it. LoadOptionExpiryDate has to come first, because the capacity it reserves
 * is the limit that CollectOptionExpiryDates fills up to. OptionExpiryRun then depends on the runs
 * being unbroken, which holds because each underlying's entries are appended and sorted before the
 * next one's.
 */
#include "workstation/derivatives/option_expiry_dates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <new>
#include <string>

#include "platform/window/message_box.h"
#include "workstation/market/master_text.h"

namespace {

// A year-first expiry text as a number that orders by date; a text that is
// no date goes after every date.
int64_t ExpiryDateKey(std::string_view yearFirst) {
  const std::string text(yearFirst);
  char year[16] = {}, month[16] = {}, day[16] = {};
  if (std::sscanf(text.c_str(), "%15[^-]-%15[^-]-%15[^-]", year, month, day) != 3) return INT64_MAX;
  // "2026-12-16" becomes 20260000 + 1200 + 16 = 20261216, so comparing the numbers compares the
  // dates.
  return std::atoll(year) * 10000 + std::atoll(month) * 100 + std::atoll(day);
}

}  // namespace

bool LoadOptionExpiryDate(ScripMasterState& master) {
  master.optionExpiryDates.clear();
  try {
    master.optionExpiryDates.reserve(master.optionChain.size());
    return true;
  } catch (const std::bad_alloc&) {
    // A failed reserve leaves the earlier capacity in place; this asks for it to be released too.
    master.optionExpiryDates.shrink_to_fit();
    ShowBox(master, kOptionExpiryTableFailure, "Error", platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
}

void CollectOptionExpiryDates(ScripMasterState& master) {
  auto& table = master.optionExpiryDates;
  table.clear();
  const auto& chain = master.optionChain;
  // Staying within the reserved capacity means push_back does not reallocate here. With no
  // capacity, the table stays empty.
  const size_t room = std::min(table.capacity(), chain.size());
  for (const ScripSearchRecord& underlying : master.dervScripSearch) {
    const int32_t first = underlying.FirstOptionRow, last = underlying.LastOptionRow;
    // An underlying with a negative, reversed or out-of-range row span is passed over and gets no
    // run.
    if (first < 0 || last < first || size_t(last) >= chain.size()) continue;
    const size_t runStart = table.size();
    for (int32_t k = first; k <= last && table.size() < room; ++k) {
      const OptionChainEntry& row = chain[size_t(k)];
      const std::string_view expiry = TextOf(row.ExpiryText);
      // Only this underlying's run can hold the expiry already.
      const bool known = std::any_of(table.begin() + std::ptrdiff_t(runStart), table.end(),
                                     [&](const OptionExpiryEntry& e) { return TextOf(e.ExpiryText) == expiry; });
      if (known) continue;
      OptionExpiryEntry entry{};
      entry.UnderlyingCode = uint32_t(underlying.AssetCode);
      SetText(entry.ExpiryText, expiry);
      entry.Kind = row.ExpiryCycle;
      table.push_back(entry);
    }
    // The chain holds an underlying's rows by expiry text; the run is kept in
    // date order whatever the texts' order.
    std::stable_sort(table.begin() + std::ptrdiff_t(runStart), table.end(),
                     [](const OptionExpiryEntry& a, const OptionExpiryEntry& b) {
                       // Texts that are no date share the key INT64_MAX, so the stable sort leaves
                       // them last, in chain order.
                       return ExpiryDateKey(TextOf(a.ExpiryText)) < ExpiryDateKey(TextOf(b.ExpiryText));
                     });
  }
}

bool OptionExpiryRun(const ScripMasterState& master, int32_t underlyingCode, int32_t& first, int32_t& last) {
  const auto& table = master.optionExpiryDates;
  first = last = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    if (int32_t(table[i].UnderlyingCode) == underlyingCode) {
      if (first < 0) first = int32_t(i);
      last = int32_t(i);
    } else if (first >= 0) {
      break;
    }
  }
  return first >= 0;
}
