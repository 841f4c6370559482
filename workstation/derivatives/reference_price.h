// The reference price of a scrip: its last traded price, else its previous
// close, in the scrip's price unit (hundredths; ten-thousandths for currency
// contracts); 0 when the scrip is unknown or has neither.
#pragma once

#include <cstdint>
#include <span>

#include "ipc/market_tables.h"
#include "workstation/market/scrip_master_state.h"

int32_t GetReferencePrice(const ScripMasterState& master, std::span<const TouchlineRecord> touchlines,
                          int32_t scripCode);
int32_t GetReferencePriceByIndex(std::span<const TouchlineRecord> touchlines, int32_t index);
// Over the workstation's scrip master and touchline table.
int32_t GetReferencePrice(int32_t scripCode);
int32_t GetReferencePriceByIndex(int32_t index);
