// The row of the batch order table: what one line of an uploaded batch file
// becomes, handed to SubmitBatchOrder by value. 168 bytes, packed; the bytes
// after the row number are the batch window's own and travel unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct BatchOrderRow {
  char ScripId[40];
  char Side;       // 'B' or 'S'
  char OrderType;  // 'L' limit, 'K' block deal, 'O' odd lot, 'A', 'G' market with protection, ...
  int32_t Rate;    // hundredths; ten-thousandths for currency contracts
  int32_t TotalQty;
  int32_t RevealedQty;
  char ClientId[12];
  int16_t Retention;  // 2 EOTODY, 1 EOSESS, 0 IOC
  char Status[40];    // at most 39 characters and a NUL
  int16_t ClientTypeCode;
  float MarketProtectionPct;  // -1.0: the protection of its own (value -100)
  int32_t ScripIndex;         // -1: look the scrip up by its id
  int32_t RowNumber;
  uint8_t BatchWindowBytes[46];
};
#pragma pack(pop)

static_assert(sizeof(BatchOrderRow) == 168);
static_assert(offsetof(BatchOrderRow, Side) == 40);
static_assert(offsetof(BatchOrderRow, OrderType) == 41);
static_assert(offsetof(BatchOrderRow, Rate) == 42);
static_assert(offsetof(BatchOrderRow, TotalQty) == 46);
static_assert(offsetof(BatchOrderRow, RevealedQty) == 50);
static_assert(offsetof(BatchOrderRow, ClientId) == 54);
static_assert(offsetof(BatchOrderRow, Retention) == 66);
static_assert(offsetof(BatchOrderRow, Status) == 68);
static_assert(offsetof(BatchOrderRow, ClientTypeCode) == 108);
static_assert(offsetof(BatchOrderRow, MarketProtectionPct) == 110);
static_assert(offsetof(BatchOrderRow, ScripIndex) == 114);
static_assert(offsetof(BatchOrderRow, RowNumber) == 118);
static_assert(offsetof(BatchOrderRow, BatchWindowBytes) == 122);
