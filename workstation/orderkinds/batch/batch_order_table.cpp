/*
 * Owns the one block of batch order records and reads the shape of batch files. A record's Status
 * says whether it is free, loaded or listed: the search hands out free positions, the release
 * takes back loaded ones, and compaction closes the gaps so that a position can serve as a list
 * row. The header check and the line splitter work on text alone and touch no record.
 */
#include "workstation/orderkinds/batch/batch_order_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "common/upper_text.h"
#include "platform/window/message_box.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_window_state.h"

namespace {

std::unique_ptr<BatchOrderTable> g_table;

constexpr std::array<std::string_view, 9> kHeaderNames = {
    "BUY/SELL", "QTY", "REV.QTY", "SCRIP CODE", "RATE", "SHORT/CLIENT ID", "RETENTION STATUS", "CLIENT TYPE",
    "ORDER TYPE"};

}  // namespace

BatchOrderTable* BatchTable() { return g_table.get(); }

int AllocateBatchOrderTable() {
  if (g_table) return 1;
  // The nothrow form turns a failed allocation into a null that the next test can report instead
  // of an exception.
  g_table.reset(new (std::nothrow) BatchOrderTable{});
  if (!g_table) {
    BatchOrderWindow().hooks.box(BatchOrderWindow().mainWindow, "GlobalAlloc for DataInfo Failed", "error", platform::MB_OK);
    return 0;
  }
  return 1;
}

void FreeBatchOrderTable() { g_table.reset(); }

BatchOrderRecord* BatchRecordAt(int32_t position) {
  if (!g_table || position < 0 || position >= kBatchTableSize) return nullptr;
  return &(*g_table)[static_cast<size_t>(position)];
}

int32_t FindFreeBatchOrderRecord(int32_t start) {
  if (!g_table) return -1;
  for (int32_t i = std::max(start, 0); i < kBatchTableSize; ++i)
    if ((*g_table)[static_cast<size_t>(i)].Status == kBatchRecordFree) return i;
  return -1;
}

void ReleaseLoadedBatchOrders() {
  if (!g_table) return;
  for (BatchOrderRecord& r : *g_table)
    if (r.Status == kBatchRecordLoaded) r.Status = kBatchRecordFree;
}

void CompactBatchOrderTable() {
  if (!g_table) return;
  int32_t to = 0;
  for (int32_t from = 0; from < kBatchTableSize; ++from) {
    BatchOrderRecord& r = (*g_table)[static_cast<size_t>(from)];
    if (r.Status == kBatchRecordFree) continue;
    // `to` never passes `from`, so a copy only overwrites a slot already dealt with: with
    // positions 0 and 2 taken, record 2 moves to 1 and gets index 1.
    if (to != from) (*g_table)[static_cast<size_t>(to)] = r;
    (*g_table)[static_cast<size_t>(to)].RecordIndex = to;
    ++to;
  }
  for (int32_t i = to; i < kBatchTableSize; ++i) (*g_table)[static_cast<size_t>(i)] = BatchOrderRecord{};
}

BatchFileFormat BatchFileFormatOf(std::string_view fileName) {
  const size_t point = fileName.rfind('.');
  if (point == std::string_view::npos) return BatchFileFormat::Pipe;
  const std::string_view extension = fileName.substr(point + 1);
  return extension == "CSV" || extension == "csv" ? BatchFileFormat::Csv : BatchFileFormat::Pipe;
}

bool CheckCsvBatchHeader(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  size_t count = 0;
  size_t start = 0;
  // The last piece ends at the line's size, which puts `start` one past it and ends the loop.
  while (start <= line.size()) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) comma = line.size();
    const std::string_view piece = line.substr(start, comma - start);
    start = comma + 1;
    if (piece.empty()) {
      if (comma == line.size()) break;
      continue;
    }
    // A tenth non-empty piece is refused here, before it could index past the nine names.
    if (count >= kHeaderNames.size()) return false;
    std::string upper = UpperText(piece);
    // Only the first ten characters of the ninth name count.
    if (count == 8 && upper.size() > 10) upper.resize(10);
    if (upper != kHeaderNames[count]) return false;
    ++count;
  }
  return count == kHeaderNames.size();
}

std::vector<BatchFileLine> SplitBatchFileLines(std::string_view content) {
  std::vector<BatchFileLine> lines;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = content.size();
    std::string_view line = content.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({std::string(line.substr(0, kBatchLineWidth)), line.size() > kBatchLineWidth});
    // A final newline opens no further line: "a\nb\n" gives two lines, while an empty line in the
    // middle is kept as an empty entry.
    at = last ? content.size() : end + 1;
  }
  return lines;
}
