// The dormant order windows' owner-drawn scrip lists (item data = scrip
// master index) and the market data of a scrip, through the order entry's
// tables so a test can give its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/kernel/message.h"

namespace dormant {

// The scrip selected in the list, -1 none.
int32_t SelectedScrip(platform::Hwnd window, int list);
// The list's row of the scrip, -1 when it is not listed.
int ScripListRow(platform::Hwnd window, int list, int32_t index);
const ScripMasterRecord* ScripOf(int32_t index);
const TouchlineRecord* TouchlineOf(int32_t index);
const ScripDetailRecord* ScripDetailOf(int32_t index);
// The type-ahead of a scrip-code list: the first code of the code index whose
// decimal text begins with `typed` (raised by `raiseBy` when `raise` and the
// typed number is below 100000); its scrip master index, -1 when none.
int32_t FirstScripWithCodePrefix(std::string_view typed, bool raise, int32_t raiseBy);
// A touchline's best rates: "B : %ld @ %8.2f " when the buy side has a
// quantity and a rate, then " // S : %ld @ %8.2f " likewise (rates in paise).
std::string BestRatesLine(int64_t bestBuyQty, int32_t bestBuyRate, int64_t bestSellQty, int32_t bestSellRate);

}  // namespace dormant
