// The older host's share of the administrator's trade download: the odd-lot
// market's trades of the member (50004 with segment kind 604). The answer
// (52 bytes: status at +4, the kind at +8, a text at +12), the trades in pages
// of eight (unsolicited 50004, 972 bytes) and the end (50005: the count at +4,
// the kind at +8). Another kind is refused with its status and text.
//
// Run-time commands: "odd-lot-trade TRADER SCRIP B|S QTY RATE CLIENT" (rate in
// hundredths) seeds a trade; "odd-lot-trades-short" makes the next end count
// one trade more than sent; "odd-lot-trades-refuse STATUS TEXT" refuses the
// next download.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderAdminTradeService();

}  // namespace testexchange
