// `Batch6A7AFile` (".UID"): one 6A7A record a line, fields separated by '|'
// (runs of separators are one, separators at the ends are ignored):
// custodian, side, quantity, scrip code, value in hundredths, contract date,
// delivery, [settlement number,] client, contract number, type of deal.
// `ParseBatch6A7ALine` checks one line into a batch record and answers 0 or
// the number of the error text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "workstation/auctions/custodial/entry_6a7a_table.h"
#include "workstation/dormant/custodial6a7a/fast_entry_6a7a.h"

inline constexpr int kBatch6A7AErrors = 23;
// The text of error 1 to 23; empty for another number.
std::string_view Batch6A7AErrorText(int error);

// A line is read with room for 199 characters and its end; a longer one is
// one erroneous line (error 1), never two records.
inline constexpr size_t kBatch6A7ALineRoom = 199;

using SettlementNumberFor = std::function<int16_t(int32_t scripCode)>;

// `record` gets each field that passed; a record without a settlement
// number gets `settlement`'s for its scrip code.
int ParseBatch6A7ALine(std::string_view line, Entry6A7ARecord& record, const Scrip6A7ALookup& scrip,
                       const SettlementNumberFor& settlement);
