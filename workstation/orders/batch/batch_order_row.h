// The record of the batch order table: one order of the batch order window,
// as a line of a batch file or the fast entry field made it, handed to
// SubmitBatchOrder by value. Packed; read through copies, never through
// references to its fields.
#pragma once

#include <cstddef>
#include <cstdint>

// A record's status.
inline constexpr uint16_t kBatchRecordFree = 0;
inline constexpr uint16_t kBatchRecordListed = 1;
inline constexpr uint16_t kBatchRecordLoaded = 2;    // stored by a file load, not yet listed
inline constexpr uint16_t kBatchRecordAccepted = 8;  // the host accepted its order

// Retention codes.
inline constexpr uint16_t kBatchRetentionIoc = 0;
inline constexpr uint16_t kBatchRetentionSession = 1;
inline constexpr uint16_t kBatchRetentionDay = 2;     // EOTODY, the default
inline constexpr uint16_t kBatchRetentionNone = 65535;  // fast entry found no usable choice

inline constexpr size_t kBatchRemarksWidth = 44;

#pragma pack(push, 1)
struct BatchOrderRecord {
  char ScripId[40];  // as the scrip master holds it (blank padded); empty for an unknown code
  char Side;         // 'B' or 'S'
  char OrderType;    // 'L' limit, 'G' market with protection, 'K' block deal, 'O' odd lot
  int32_t Rate;      // hundredths; ten-thousandths for currency contracts; 0 for 'G'
  int32_t TotalQty;
  int32_t RevealedQty;
  char ClientId[12];   // at most 11 characters
  uint16_t Retention;  // 2 EOTODY, 1 EOSESS, 0 IOC, 65535 none
  uint16_t Status;     // kBatchRecord...
  char Remarks[kBatchRemarksWidth + 1];  // the last refusal or failure text
  uint16_t ClientTypeCode;
  float MarketProtectionPct;  // -1.0: the protection of its own (value -100)
  int32_t ScripIndex;         // -1: look the scrip up by its id
  int32_t RecordIndex;        // its own position in the table
};
#pragma pack(pop)

// The table and its window call it a record; the order path a row.
using BatchOrderRow = BatchOrderRecord;

static_assert(sizeof(BatchOrderRecord) == 129);
static_assert(offsetof(BatchOrderRecord, Rate) == 42);
static_assert(offsetof(BatchOrderRecord, ClientId) == 54);
static_assert(offsetof(BatchOrderRecord, Retention) == 66);
static_assert(offsetof(BatchOrderRecord, Status) == 68);
static_assert(offsetof(BatchOrderRecord, Remarks) == 70);
static_assert(offsetof(BatchOrderRecord, ClientTypeCode) == 115);
static_assert(offsetof(BatchOrderRecord, MarketProtectionPct) == 117);
static_assert(offsetof(BatchOrderRecord, ScripIndex) == 121);
static_assert(offsetof(BatchOrderRecord, RecordIndex) == 125);
