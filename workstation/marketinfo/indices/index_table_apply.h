// Taking the exchange's index detail broadcasts into the index table
// (NameTables().indexTable) and the texts the index windows draw of a row.
//
// Main thread only; the record belongs to the broadcast dispatcher and is
// read only during the call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ipc/broadcast_records.h"

// The four index detail broadcasts as the index table reads them: 1947 and
// 1948 share one layout, 2011 and 2012 the other.
using MorvalDetailBroadcast = ipc::IndexDetailRecord;
using AllIndicesDetailBroadcast = ipc::IndexDetailRecord;
using PcasMorvalDetailBroadcast = ipc::PcasIndexDetailRecord;
using PcasAllIndicesDetailBroadcast = ipc::PcasIndexDetailRecord;

// The INDEX window's messages for the four index detail broadcasts.
inline constexpr uint32_t kAllIndicesDetailMessage = 2113;      // record 1948
inline constexpr uint32_t kMorvalDetailMessage = 2114;          // record 1947
inline constexpr uint32_t kPcasMorvalDetailMessage = 26024;     // record 2011
inline constexpr uint32_t kPcasAllIndicesDetailMessage = 26025; // record 2012

// The record code a message carries; 0 for any other message.
int32_t IndexRecordCode(uint32_t message);
// Whether the message is one of the flagship pair (2114, 26024).
bool IsFlagshipIndexMessage(uint32_t message);
// The index codes whose dependent windows a message refreshes: {1, 2} for the
// flagship pair, {11, 12, 15} for the all-indices pair.
std::span<const int32_t> IndexDependantCodes(uint32_t message);

// Applies every entry of the record to its row; the rows changed, in entry
// order. A record of the wrong code for its message, or with no entries,
// changes nothing. The entry count is bounded by the record's layout (30 or
// 24) and by the bytes given.
std::vector<int32_t> ApplyIndexBroadcast(uint32_t message, std::span<const uint8_t> record, int32_t marketStatus);

// The row's index master position and display name, from the index master
// when it has the code, else the fallback name.
void ResolveIndexRow(int32_t row, const char* fallbackName);

// "%11.2f" of the hundredths, or "%11s" of a blank for 0.
std::string IndexValueText(int32_t hundredths);
// The row's %CHANGE text ("%33s" of a blank when close is not above 0) and
// its sign: -1 below, +1 above, 0 unchanged.
struct IndexChange {
  std::string text;
  int sign = 0;
};
IndexChange IndexChangeText(int32_t current, int32_t close);
