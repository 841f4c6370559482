/*
 * Resolves a scrip code to a price: codes up to 100 go to the index hooks, higher ones through the
 * scrip master to a touchline row. The overloads without table parameters supply the workstation's
 * shared tables and defer to the others.
 */
#include "workstation/derivatives/reference_price.h"

#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"

int32_t GetReferencePriceByIndex(std::span<const TouchlineRecord> touchlines, int32_t index) {
  if (index < 0 || size_t(index) >= touchlines.size()) return 0;
  // The table is written in place by the broadcast receiver: read each field once.
  const int32_t last = touchlines[size_t(index)].LastTradedPrice;
  if (last != 0) return last;
  return touchlines[size_t(index)].Close;
}

ReferencePriceHooks& ReferencePrices() {
  // Built on the first call and shared from then on, so a hook set through this reference is what
  // GetReferencePrice calls.
  static ReferencePriceHooks hooks;
  return hooks;
}

int32_t GetReferencePrice(const ScripMasterState& master, std::span<const TouchlineRecord> touchlines,
                          int32_t scripCode) {
  if (scripCode <= 0) return 0;
  const ReferencePriceHooks& hooks = ReferencePrices();
  if (scripCode == 1) return hooks.morvalIndexValue.Available() ? hooks.morvalIndexValue() : 0;
  if (scripCode <= 100) return hooks.indexValue.Available() ? hooks.indexValue(scripCode) : 0;
  // A negative index from the lookup needs no test here: GetReferencePriceByIndex turns it into 0.
  return GetReferencePriceByIndex(touchlines, FindScripByCode(master, scripCode));
}

int32_t GetReferencePrice(int32_t scripCode) {
  return GetReferencePrice(ScripMaster(), MarketDataTables().Touchline(), scripCode);
}

int32_t GetReferencePriceByIndex(int32_t index) {
  return GetReferencePriceByIndex(MarketDataTables().Touchline(), index);
}
