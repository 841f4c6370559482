// The square-off candidate store and the square-off batch: the rows a
// position details window proposes and the rows the batch window
// (SQRORDDETAILS) submits one by one as protected market orders. Both are
// blocks of 500 rows that grow by 500 and never move a row; the batch keeps
// its row count, the worker's position, the count queued by the last Submit
// and the run flag, all atomic: the worker thread reads them beside the
// window thread (the rows themselves are read and changed on the window
// thread only).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/named_hook.h"
#include "workstation/trades/book/trades_state.h"

#pragma pack(push, 1)
// One proposed square-off order.
struct SquareOffCandidate {
  char Side;  // 'B' or 'S': the side of the order to send
  char Reserved;  // the record's 2-byte alignment
  int32_t ScripCode;
  int32_t Quantity;
  char ClientId[12];
  uint16_t ClientType;
  uint16_t SourceCode;  // kSquareOffFromClientDetails or kSquareOffFromNpDetails
};
// One row of the batch: a candidate, its market protection and its status.
struct SquareOffBatchRow {
  char Side;
  char Reserved;
  int32_t ScripCode;
  int32_t Quantity;
  char ClientId[12];
  uint16_t ClientType;
  uint16_t SourceCode;
  int16_t MarketProtection;  // hundredths of a percent; -100 none given
  uint16_t Status;           // kSquareOff...
};
#pragma pack(pop)
static_assert(sizeof(SquareOffCandidate) == 26);
static_assert(sizeof(SquareOffBatchRow) == 30);
static_assert(offsetof(SquareOffBatchRow, ScripCode) == 2);
static_assert(offsetof(SquareOffBatchRow, MarketProtection) == 26);
static_assert(offsetof(SquareOffBatchRow, Status) == 28);

inline constexpr uint16_t kSquareOffFromClientDetails = 202;
inline constexpr uint16_t kSquareOffFromNpDetails = 203;
inline constexpr int16_t kSquareOffStartProtection = 100;  // 1.00 %
inline constexpr int16_t kNoMarketProtection = -100;

inline constexpr uint16_t kSquareOffListed = 301;
inline constexpr uint16_t kSquareOffQueued = 302;
inline constexpr uint16_t kSquareOffSubmitted = 303;
inline constexpr uint16_t kSquareOffDeleted = 304;

inline constexpr int32_t kSquareOffStep = 500;

template <class Row>
struct SquareOffRows {
  BlockStore<Row, kSquareOffStep> rows;
  int32_t highestIndex = -1;
  int32_t limitRows = int32_t(kMaxTradeBlocks) * kSquareOffStep;  // tests lower it to make a growth fail
  Row* At(int32_t i) { return rows.At(i); }
};

struct SquareOffState {
  SquareOffRows<SquareOffCandidate> candidates;
  SquareOffRows<SquareOffBatchRow> batch;
  std::atomic<int32_t> rowCount{0};     // batch rows 0 .. count - 1 are in use
  std::atomic<int32_t> position{0};     // the worker's current row
  std::atomic<int32_t> queuedCount{0};  // rows queued by the last Submit
  std::atomic<bool> run{false};
  // The details windows' next batch row; closing the batch window sets it back to 0.
  int32_t nextDetailsRow = 0;
  // "Retain Square-off facility for a logon session" (RETAINSQRBOX).
  bool retainSquareOff = false;
  // No owner, caption "Error", stop icon.
  NamedHook<void(std::string_view text)> failureBox{"SquareOffState::failureBox"};
};
SquareOffState& SquareOff();
void ResetSquareOff();

// 1 allocated (500 zeroed rows), 0 after the failure box.
int AllocSquareOffCandidates();
int AllocSquareOffBatch();
// 1 grown by 500 zeroed rows, 0 after the failure box (the rows so far stay usable).
int ExpandSquareOffCandidates();
int ExpandSquareOffBatch();
// Zeroes 500 rows from `start`; returns start + 499.
int32_t InitSquareOffCandidates(int32_t start);
int32_t InitSquareOffBatch(int32_t start);
void FreeSquareOffBatch();

// Appends a batch row (status 301, growing the batch when needed); its index or -1.
int32_t AddSquareOffBatchRow(const SquareOffCandidate& candidate, int16_t protection = kSquareOffStartProtection);
SquareOffBatchRow* SquareOffBatchRowAt(int32_t row);
