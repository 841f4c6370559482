/*
 * Keeps the proposed square-off orders and the batch built from them in one process-wide state,
 * created on first use. Both stores share the allocate and grow templates, which add zeroed blocks
 * of 500 rows and answer a failure with a box and 0. Appending to the batch allocates or grows it
 * on demand and then raises the row count, which decides the rows a lookup hands out.
 */
#include "workstation/trades/positions/squareoff/square_off_store.h"

#include <cstring>
#include <memory>

#include "platform/window/message_box.h"

namespace {

std::unique_ptr<SquareOffState> MakeSquareOffState() {
  auto s = std::make_unique<SquareOffState>();
  s->failureBox = [](std::string_view text) {
    platform::MessageBox(0, text, "Error", platform::MB_OK | platform::MB_ICONSTOP);
  };
  return s;
}

std::unique_ptr<SquareOffState>& SquareOffPointer() {
  static std::unique_ptr<SquareOffState> state = MakeSquareOffState();
  return state;
}

template <class Row>
Row Zeroed() {
  Row r;
  std::memset(&r, 0, sizeof r);
  return r;
}

template <class Row>
int Alloc(SquareOffRows<Row>& store, std::string_view failure) {
  // The old rows go first and highestIndex stays -1 until a block arrives, so after a failure the
  // next batch append allocates again.
  store.rows.Clear();
  store.highestIndex = -1;
  if (!store.rows.AddBlock(Zeroed<Row>(), store.limitRows)) {
    SquareOff().failureBox(failure);
    return 0;
  }
  store.highestIndex = kSquareOffStep - 1;
  return 1;
}

template <class Row>
int Expand(SquareOffRows<Row>& store, std::string_view failure) {
  // The bound moves only after the block is added, so a failed growth leaves it matching the
  // earlier rows.
  if (!store.rows.AddBlock(Zeroed<Row>(), store.limitRows)) {
    SquareOff().failureBox(failure);
    return 0;
  }
  store.highestIndex += kSquareOffStep;
  return 1;
}

}  // namespace

SquareOffState& SquareOff() { return *SquareOffPointer(); }
// Destroys the old state: references and row pointers taken from it dangle, and a replaced
// failureBox returns to the default.
void ResetSquareOff() { SquareOffPointer() = MakeSquareOffState(); }

int AllocSquareOffCandidates() {
  return Alloc(SquareOff().candidates, "Square Off Order : Memory Allocation Failure");
}
int AllocSquareOffBatch() {
  SquareOff().rowCount.store(0);
  return Alloc(SquareOff().batch, "Square Off Batch Order : Memory Allocation Failure");
}
int ExpandSquareOffCandidates() {
  return Expand(SquareOff().candidates, "Square Off Order : Memory Expansion Failure");
}
int ExpandSquareOffBatch() { return Expand(SquareOff().batch, "Square Off Batch Order : Memory Expansion Failure"); }

int32_t InitSquareOffCandidates(int32_t start) {
  for (int32_t i = start; i < start + kSquareOffStep; ++i)
    if (SquareOffCandidate* r = SquareOff().candidates.At(i)) *r = Zeroed<SquareOffCandidate>();
  return start + kSquareOffStep - 1;
}

int32_t InitSquareOffBatch(int32_t start) {
  for (int32_t i = start; i < start + kSquareOffStep; ++i)
    if (SquareOffBatchRow* r = SquareOff().batch.At(i)) *r = Zeroed<SquareOffBatchRow>();
  return start + kSquareOffStep - 1;
}

void FreeSquareOffBatch() {
  SquareOffState& s = SquareOff();
  s.rowCount.store(0);
  s.position.store(0);
  s.batch.rows.Clear();
  s.batch.highestIndex = -1;
}

int32_t AddSquareOffBatchRow(const SquareOffCandidate& c, int16_t protection) {
  SquareOffState& s = SquareOff();
  if (s.batch.highestIndex < 0 && !AllocSquareOffBatch()) return -1;
  const int32_t row = s.rowCount.load();
  // One block gives highestIndex 499, so row 499 still fits and row 500 grows the batch to 999.
  if (row > s.batch.highestIndex && !ExpandSquareOffBatch()) return -1;
  SquareOffBatchRow& r = *s.batch.At(row);
  r.Side = c.Side;
  r.ScripCode = c.ScripCode;
  r.Quantity = c.Quantity;
  std::memcpy(r.ClientId, c.ClientId, sizeof r.ClientId);
  r.ClientId[sizeof r.ClientId - 1] = 0;
  r.ClientType = c.ClientType;
  r.SourceCode = c.SourceCode;
  r.MarketProtection = protection;
  r.Status = kSquareOffListed;
  // Raised last, so SquareOffBatchRowAt returns null for this row until its fields are filled.
  s.rowCount.store(row + 1);
  return row;
}

SquareOffBatchRow* SquareOffBatchRowAt(int32_t row) {
  SquareOffState& s = SquareOff();
  return row >= 0 && row < s.rowCount.load() ? s.batch.At(row) : nullptr;
}
