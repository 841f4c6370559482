/*
 * Looks up scrips in the master for the position code: an id is trimmed and padded again to find
 * its index, and an index gives the currency flag, multiplier and last price used for valuing.
 */
#include "workstation/trades/positions/scrip/position_sources.h"

#include <cstring>
#include <string>

#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/positions/client/client_position_stores.h"

std::string_view TrimmedText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

int32_t ScripIndexOf(std::string_view scripId) {
  // The master holds ids blank padded to 39.
  std::string padded(TrimmedText(scripId));
  // Blank ids are refused before padding would turn them into 39 blanks, and longer ones before
  // resize would cut them to a different id.
  if (padded.empty() || padded.size() > 39) return -1;
  padded.resize(39, ' ');
  return FindScripById(padded);
}

bool ValuationOf(int32_t scripIndex, ScripValuation& valuation) {
  const ScripStore& master = ScripMaster().scripMaster;
  // On false, `valuation` is left as the caller passed it.
  if (scripIndex < 0 || size_t(scripIndex) >= master.size()) return false;
  const ScripMasterRecord& scrip = master[size_t(scripIndex)];
  valuation.currency = scrip.Segment == 'X';
  valuation.multiplier = scrip.LotMultiplier;
  const auto& price = ClientPositions().lastTradedPrice;
  // Without a price source the price is 0, which AddTradeToDetailsFigures takes as no unrealised
  // profit.
  valuation.lastTradedPrice = price ? price(scripIndex) : 0;
  return true;
}

