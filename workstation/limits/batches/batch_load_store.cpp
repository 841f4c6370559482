/*
 * Keeps the records of the two lists in vectors that grow in fixed steps, with separate counts
 * telling how many entries are in use. Records are addressed by their index, which the list items
 * hold, so only CompactLoadedRecords moves them. CompareBatchRecords gives the order in which the
 * lists sort those indices.
 */
#include "workstation/limits/batches/batch_load_store.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace {

// A failed resize leaves the vector as it was, so the caller can report the failure and go on with
// the old records.
template <typename T>
bool GrowBy(std::vector<T>& v, size_t step) {
  try {
    v.resize(v.size() + step, T{});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Gives 'D' 0, 'A' 1, 'U' 2 and any other letter 3, so unknown actions sort last.
int ActionRank(char action) {
  const size_t at = std::string_view("DAU").find(action);
  return at == std::string_view::npos ? 3 : int(at);
}

}  // namespace

BatchLimitRecord* NextLoadRecord(BatchLoadStore& s) {
  const size_t at = size_t(std::max(s.loadCount, 0));
  if (at >= s.load.size()) {
    if (!GrowBy(s.load, kLoadStoreStep)) return nullptr;
    if (!GrowBy(s.selection, kLoadStoreStep)) {
      // Undoes the first growth, so that both arrays keep the same length.
      s.load.resize(s.load.size() - kLoadStoreStep);
      return nullptr;
    }
  }
  s.load[at] = BatchLimitRecord{};
  return &s.load[at];
}

bool AppendReportRecord(BatchLoadStore& s, const BatchLimitRecord& record) {
  if (size_t(s.reportCount) >= s.report.size() && !GrowBy(s.report, kReportStoreStep)) return false;
  s.report[size_t(s.reportCount++)] = record;
  return true;
}

void CompactLoadedRecords(BatchLoadStore& s) {
  const auto end = s.load.begin() + std::min<long>(s.loadCount, long(s.load.size()));
  const auto kept = std::stable_partition(s.load.begin(), end, [](const BatchLimitRecord& r) { return r.state != 'D'; });
  std::fill(kept, end, BatchLimitRecord{});
  // Numbers change here: with states V, D, V, record 2 becomes record 1. Lists holding old numbers
  // must be refilled afterwards.
  s.loadCount = int32_t(kept - s.load.begin());
  for (int32_t i = 0; i < s.loadCount; ++i) s.load[size_t(i)].state = 'V';
}

void FreeBatchLoadStore(BatchLoadStore& s) { s = BatchLoadStore{}; }

int CompareBatchRecords(const BatchLimitRecord& a, const BatchLimitRecord& b, SubmitKey key, bool loadTab) {
  auto order = [](int32_t x, int32_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  const int first = key == SubmitKey::kTrader ? order(a.trader, b.trader) : order(a.scripCode, b.scripCode);
  if (first != 0) return first;
  const int second = key == SubmitKey::kTrader ? order(a.scripCode, b.scripCode) : order(a.trader, b.trader);
  if (second != 0 || !loadTab) return second;
  // Reached only when both trader and scrip code are equal.
  return order(ActionRank(a.action), ActionRank(b.action));
}
