// The texts of the scrip details windows' fields, from the scrip's records:
// prices, the traded value with its unit, the change against the close, the
// net position with its average, and the circuit limits' red mark. Each
// takes the values it shows (copied out of the packed records), never the
// records themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "%8.2f" of hundredths, "%8.4f" of ten-thousandths for segment 'X';
// empty for a value of 0 or below.
std::string DetailsPriceText(int32_t value, char segment);
// The traded value (hundredths) with its unit letter: "%-8.2f %c"; for
// segment 'X' the units 'c'/'C' and 'l'/'L' are written in capitals.
std::string DetailsValueText(int32_t value, char unit, char segment);
// The change of the last traded price: against the previous close while the
// market status is 1 to 3, against the reference close after the close
// (status above 3) when the 52-week data is loaded; "+1.25 %" / "-0.40 %",
// empty otherwise or without both prices above 0.
std::string DetailsChangeText(int32_t lastTraded, int32_t previousClose, int32_t referenceClose, int marketStatus,
                              bool week52Loaded);
// "quantity@average": the net quantity (empty when flat) and the average
// rate of the net value in rupees, rounded half away from zero to
// hundredths (empty when the net value or quantity is 0); an average between
// -1 and 0 keeps its sign.
std::string DetailsNetPositionText(int32_t buyQty, double buyValue, int32_t sellQty, double sellValue);
// A circuit limit shown in red: more than 9 % away from a positive open.
bool DetailsCircuitMarked(int32_t open, int32_t limit, bool lower);
// A contract record's price: "%8.2f" / "%8.4f" whatever its sign.
std::string DetailsSignedPriceText(int32_t value, char segment);
// A contract record's change: against the same price as DetailsChangeText,
// divided by its absolute value; empty when the last traded quantity is
// below 1 or there is no price to compare with.
std::string DetailsContractChangeText(int32_t lastTraded, int32_t previousClose, int32_t referenceClose,
                                      int marketStatus, bool week52Loaded, int32_t lastTradedQty);
// "Details -- " + the id as stored + "[code : name]" and the state: listing
// state 1 " IPO", 2 " Relist", 3 (or phase 20 of an ordinary scrip) the PCAS
// phase for a scrip, " Call Auction" for a contract; an aggregation level of 0
// or above appended as "-- Aggregation Level: %d".
std::string DetailsCaptionText(std::string_view id, int32_t code, std::string_view name, int listingState,
                               int phase, int pcasPhase, bool contract, int aggregation);
