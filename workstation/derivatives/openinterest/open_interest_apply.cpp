#include "workstation/derivatives/openinterest/open_interest_apply.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "protocol/byte_reader.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"

namespace {

constexpr size_t kPageHead = 12, kEntrySize = 32;

bool IsScrip(int32_t index) { return index >= 0 && static_cast<size_t>(index) < ScripMaster().scripMaster.size(); }

int32_t TouchlineVolume(int32_t index) {
  const std::span<TouchlineRecord> touchline = MarketDataTables().Touchline();
  return static_cast<size_t>(index) < touchline.size() ? touchline[static_cast<size_t>(index)].Volume : 0;
}

// A currency contract counts in contracts and multiplies them out; the other
// derivatives count in units and divide by the market lot (when there is one).
void FillRow(OpenPositionRecord& row, int32_t index, const OpenInterestFigures& entry) {
  const ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(index)];
  const int32_t volume = TouchlineVolume(index);
  const int32_t marketLot = s.MarketLot;
  row.scripCode = entry.scripCode;
  row.masterIndex = index;
  std::memcpy(row.scripId, s.ScripId, sizeof row.scripId);
  row.valueLakhs = static_cast<double>(entry.value) / 10'000'000.0;
  if (s.Segment == 'X') {
    const int64_t multiplier = s.LotMultiplier;
    row.openInterest = entry.openInterest * multiplier;
    row.change = entry.change * multiplier;
    row.openInterestLots = entry.openInterest;
    row.changeLots = entry.change;
    row.volume = int64_t{volume} * multiplier;
    row.volumeLots = volume;
  } else {
    row.openInterest = entry.openInterest;
    row.change = entry.change;
    row.volume = volume;
    if (marketLot != 0) {
      row.openInterestLots = entry.openInterest / marketLot;
      row.changeLots = entry.change / marketLot;
      row.volumeLots = volume / marketLot;
    }
  }
}

// The download's figures stand in the touchline too (the broadcast receiver
// has already put a broadcast's there).
void CopyToTouchline(const OpenPositionRecord& row) {
  const std::span<TouchlineRecord> touchline = MarketDataTables().Touchline();
  if (static_cast<size_t>(row.masterIndex) >= touchline.size()) return;
  TouchlineRecord& t = touchline[static_cast<size_t>(row.masterIndex)];
  t.OpenInterest = static_cast<int32_t>(row.openInterest);
  t.OpenInterestValue = row.valueLakhs;
  t.OpenInterestChange = static_cast<int32_t>(row.change);
}

void LogNewRow(const OpenPositionTable& rows, const OpenPositionRecord& row, OpenInterestSource source) {
  if (!rows.log) return;
  const ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(row.masterIndex)];
  const long unit = s.Segment == 'X' ? static_cast<long>(s.LotMultiplier) : static_cast<long>(s.MarketLot);
  // The value field is the open interest value in whole lakhs (the row's
  // lakhs cut to an integer), as the line's 64-bit field expects.
  std::fprintf(rows.log, "%ld,%ld,%" PRId64 ",%ld,%ld,%ld,%ld,%ld,%ld,%ld,%s\n", static_cast<long>(row.scripCode),
               static_cast<long>(row.openInterest), static_cast<int64_t>(row.valueLakhs),
               static_cast<long>(row.change), static_cast<long>(row.openInterestLots),
               static_cast<long>(row.changeLots), static_cast<long>(TouchlineVolume(row.masterIndex)),
               static_cast<long>(row.volumeLots), static_cast<long>(row.volume), unit,
               source == OpenInterestSource::kDownload ? "Q" : "B");
  std::fflush(rows.log);
}

}  // namespace

int32_t ApplyOpenInterestEntry(OpenPositionTable& rows, const OpenInterestFigures& entry,
                               OpenInterestSource source) {
  const bool download = source == OpenInterestSource::kDownload;
  const int32_t found = FindOpenInterestRow(rows, entry.scripCode);
  if (found >= 0 && IsScrip(rows.rows[static_cast<size_t>(found)].masterIndex)) {
    OpenPositionRecord& row = rows.rows[static_cast<size_t>(found)];
    const int32_t index = row.masterIndex;
    FillRow(row, index, entry);
    if (download) CopyToTouchline(row);
    ScripMaster().scripMaster[static_cast<size_t>(index)].RefreshPending = 1;
    if (rows.hooks.redrawRow) rows.hooks.redrawRow(found);
    return index;
  }
  const int32_t index = FindScripByCode(ScripMaster(), entry.scripCode);
  if (!IsScrip(index) || rows.full) return -1;
  OpenPositionRecord row{};
  FillRow(row, index, entry);
  if (download) CopyToTouchline(row);
  const int32_t at = AppendOpenInterestRow(rows, row);
  LogNewRow(rows, row, source);
  ScripMaster().scripMaster[static_cast<size_t>(index)].RefreshPending = 1;
  // A new row is listed only when it passes the window's boxes, whichever
  // source brought it: the list never shows what its filter leaves out.
  if (rows.hooks.matchesFilter && rows.hooks.matchesFilter(at)) {
    if (rows.hooks.insertRow) rows.hooks.insertRow(at);
  } else if (rows.hooks.redrawRow) {
    rows.hooks.redrawRow(at);
  }
  // The table keeps a free row after the last one; when it cannot grow, no
  // new scrip is added past its room.
  if (rows.rows.size() >= rows.rows.capacity() && rows.hooks.expandRows && !rows.hooks.expandRows())
    rows.full = true;
  return index;
}

int32_t OpenInterestPageCount(std::span<const uint8_t> page) {
  const protocol::ByteReader reader(page.data(), page.size());
  const int32_t count = reader.At<int32_t>(4).value_or(0);
  const auto room = static_cast<int32_t>(page.size() < kPageHead ? 0 : (page.size() - kPageHead) / kEntrySize);
  return std::clamp(count, 0, std::min(room, static_cast<int32_t>(kOpenInterestPageEntries)));
}

OpenInterestFigures OpenInterestPageEntry(std::span<const uint8_t> page, int32_t entry) {
  const protocol::ByteReader reader(page.data(), page.size());
  const size_t at = kPageHead + kEntrySize * static_cast<size_t>(entry);
  OpenInterestFigures f;
  f.scripCode = reader.At<int32_t>(at).value_or(0);
  f.openInterest = reader.At<int32_t>(at + 4).value_or(0);
  f.value = reader.At<int64_t>(at + 8).value_or(0);
  f.change = reader.At<int32_t>(at + 16).value_or(0);
  return f;
}

void WriteOpenInterestLogHeader(const OpenPositionTable& rows) {
  if (!rows.log) return;
  std::fprintf(rows.log, "%s, %s, %s, %s, %s, %s, %s, %s, %s, %s,%s\n", "SerID_l", "Qty", "OIval", "OIChg", "NofCont",
               "ChgCont", "TLTTV", "TTVCont", "TTQ", "Mlot", "Q/B");
  std::fflush(rows.log);
}
