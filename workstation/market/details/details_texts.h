// The texts of the scrip details windows' fields, from the scrip's records:
// prices, the traded value with its unit, the change against the close, the
// net position with its average, and the circuit limits' red mark. Each
// takes the values it shows (copied out of the packed records), never the
// records themselves.
#pragma once

#include <cstdint>
#include <string>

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
