// The reference price of a scrip: its last traded price, else its previous
// close, in the scrip's price unit (hundredths; ten-thousandths for currency
// contracts); 0 when the scrip is unknown or has neither. Code 1 is the
// flagship index MORVAL, its latest broadcast value; codes 2 to 100 are the
// other indices, read from the index rows (0 until they are loaded).
#pragma once

#include <cstdint>
#include <span>

#include "common/named_hook.h"
#include "ipc/market_tables.h"
#include "workstation/market/scrip_master_state.h"

int32_t GetReferencePrice(const ScripMasterState& master, std::span<const TouchlineRecord> touchlines,
                          int32_t scripCode);
int32_t GetReferencePriceByIndex(std::span<const TouchlineRecord> touchlines, int32_t index);
// Over the workstation's scrip master and touchline table.
int32_t GetReferencePrice(int32_t scripCode);
int32_t GetReferencePriceByIndex(int32_t index);

// Where the index values come from: the broadcast's latest MORVAL value and
// the index rows by index code.
struct ReferencePriceHooks {
  NamedHook<int32_t()> morvalIndexValue{"ReferencePriceHooks::morvalIndexValue"};
  NamedHook<int32_t(int32_t indexCode)> indexValue{"ReferencePriceHooks::indexValue"};
};
ReferencePriceHooks& ReferencePrices();
