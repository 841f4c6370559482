// The older host's back-office reports:
// - auction reports: a normal auction (11, "N11/2026") and a bad-delivery one
//   (12, "X12/2026"); each report of each auction in pages of its size (8
//   money, 5 delivery, 15 offer status, 22 close-out, 10 rejected
//   entitlement entries) after the 52-byte answer, then the end notice
//   10501; the backup auction numbers (10013) list both, or are refused
//   once by "zub auction-numbers-refuse STATUS TEXT";
// - client break-up: per member the scrips "zub breakup" seeded, in pages of
//   four (1201) ended by the notice 1601; a change (1202) is accepted and
//   kept, or refused once by "zub breakup-refuse STATUS TEXT"; the default
//   break-up (1203) is the seeded one;
// - the day's broker query (1096): the trades "zub broker-trade" added, in
//   pages of ten, then the 1520 with their count;
// - news: twenty headlines per category 0 to 3, pages of fifteen by direction
//   (1121), each headline's text with ';' between its lines (1122); an
//   unknown news id gives 364, "zub news-refuse STATUS" refuses the next
//   news request with 361, 362 or 364.
//
// Commands (after "zub "):
//   breakup SCRIP RATE NETPOS PD1 PD2 PD3 PD4    a scrip of the member's break-up
//   breakup-refuse STATUS TEXT                  the next change refused
//   broker-trade SCRIP QTY RATE SIDE CLIENT     one trade of the day
//   news-refuse STATUS                          the next news request refused
//   auction-numbers-refuse STATUS TEXT          the next backup auction numbers refused
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderBackOfficeService();

}  // namespace testexchange
