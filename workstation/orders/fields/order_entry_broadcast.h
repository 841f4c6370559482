// What the broadcast intake refreshes in the order entry window: the best
// rates line of the scrip the window shows, and the "Asset Value" of the
// underlying it names.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"

// After a market-data record of the scrip at `index`: the window's current
// scrip gets its best-rates mark and, while the window is shown, its line
// again; the underlying whose price 8020 shows gets the new last price.
void RefreshOrderEntryForScrip(platform::Hwnd window, int32_t index, int32_t lastTradedPrice);
// A currency underlying's reference rate, already as text: shown in 8020 when
// the window's currency contract is of that underlying (true), else false.
bool ShowOrderEntryUnderlyingRate(platform::Hwnd window, int32_t underlyingCode, std::string_view text);
