// The stores of the scrip-wise batch window: the load store (records loaded
// from a file or typed, 100 at a time, with its selection array of the same
// length) and the report store "TempSWRep Data" (downloaded records, 10 at a
// time), and the order both lists keep their items in.
#pragma once

#include <cstdint>
#include <vector>

#include "workstation/limits/batches/sw_limit_lines.h"
#include "workstation/limits/batches/sw_limits_submit_run.h"

inline constexpr size_t kLoadStoreStep = 100;
inline constexpr size_t kReportStoreStep = 10;

struct BatchLoadStore {
  std::vector<BatchLimitRecord> load;  // size: the records allocated
  std::vector<int32_t> selection;      // record numbers of a submission's selected items
  int32_t loadCount = 0;
  std::vector<BatchLimitRecord> report;
  int32_t reportCount = 0;
};

// The record at the load count, the store grown by 100 zeroed records (and
// the selection array with it) when the count has reached its size; null when
// it cannot grow ("Reallocation Failed"). The caller fills it and counts it.
BatchLimitRecord* NextLoadRecord(BatchLoadStore& store);
// Appends a downloaded record to the report store, grown 10 records at a
// time; false when it cannot grow (the record is not kept).
bool AppendReportRecord(BatchLoadStore& store, const BatchLimitRecord& record);
// Drops the records in state 'D' keeping the order, zeroes the freed ones and
// sets the load count; the rest take state 'V'.
void CompactLoadedRecords(BatchLoadStore& store);
void FreeBatchLoadStore(BatchLoadStore& store);

// The lists' order: by trader then scrip code, or by scrip code then trader;
// on the load tab records equal in both go 'D' before 'A' before 'U'.
int CompareBatchRecords(const BatchLimitRecord& a, const BatchLimitRecord& b, SubmitKey key, bool loadTab);
