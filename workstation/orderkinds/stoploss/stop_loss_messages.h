// What the host sends about stop-loss orders besides the order replies: the
// two download pages (1097 on message 1959, 1173 on 1960), the trigger notice
// (2507 on 1961), and the returns of the returned stop-loss book: the end of
// the day (2082), the session change (1145), the scrip suspension (1131) and
// the single returned-order entries (2122, 2225).
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/stop_loss_orders.h"

// The value record `index` books against the group-wise limits, in the
// record's rate units: an option sale its exposure, else limit rate x quantity.
double StopLossLimitValue(int32_t index);

// A 1097 page of `length` bytes: each entry of a known scrip becomes a
// pending record and a row of the book. The count is bounded by 11 and by
// the bytes; an entry already in the table (a second log-on) updates its
// record. The entries taken.
int LoadStopLossDownloadPage(const uint8_t* page, size_t length);
// A 1173 page: each entry of a known scrip becomes (or makes) a returned record.
int LoadReturnedStopLossDownloadPage(const uint8_t* page, size_t length);
// Message 1961 at the stop-loss window: the record triggered, handed to the
// pending-order book. The record's index, or -1 for an order not known here.
int32_t HandleStopLossTriggerNotice(const uint8_t* notice, size_t length);

// Returns one record (end of day, session, suspension): false when a spread
// limit refusal kept it listed in the book.
bool ReturnStopLossRecord(int32_t index);
// 2082: every live record of a non-currency scrip. The records returned.
int ReturnStopLossOrdersAtEndOfDay();
// 1145: a change to session 4 returns the live EOSESS records of non-currency scrips.
int ReturnStopLossOrdersOnSession(int32_t newSession);
// 1131: every record of the scrip but the free and the returned ones.
int ReturnStopLossOrdersOfSuspendedScrip(const uint8_t* message, size_t length, bool copyToScreen);
// 2122 (entry `entry` of a 1853/1856 notice) and 2225 (of a 3233 notice):
// the stop-loss order the returned-order book found no order for.
bool ReturnStopLossEntry(uint32_t message, int entry, const uint8_t* notice, size_t length);
