/*
 * Creates the shared touchline and scrip-detail mappings with their in-process side arrays, and
 * gives their rows starting values. Both creators store into the state they are handed, and its
 * row accessors turn a mapping into a span cut to scripCount, so a table reads as empty until both
 * its mapping and the count are set. PrepareMarketDataTables works through those spans and so
 * belongs after both creators. A creator that fails shows a box and returns 0.
 */
#include "workstation/market/market_data_tables.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/window/message_box.h"

namespace {

std::unique_ptr<MarketDataTablesState>& Instance() {
  static std::unique_ptr<MarketDataTablesState> state = std::make_unique<MarketDataTablesState>();
  return state;
}

void ShowError(MarketDataTablesState& state, std::string_view text, std::string_view caption) {
  // With no box function set the failure is silent, and the creator's return of 0 is the remaining
  // sign of it.
  if (state.showBox) state.showBox(state.owner, text, caption, platform::MB_OK | platform::MB_ICONERROR);
}

// The rows a mapping holds whole, at most the scrip count.
template <class Record>
std::span<Record> Rows(SharedMapView* mapping, int32_t scripCount) {
  // A negative count has to be turned away here, because the cast to size_t below would make it
  // huge.
  if (!mapping || !mapping->Data() || scripCount <= 0) return {};
  size_t rows = mapping->Size() / sizeof(Record);
  if (rows > static_cast<size_t>(scripCount)) rows = static_cast<size_t>(scripCount);
  return std::span<Record>(static_cast<Record*>(mapping->Data()), rows);
}

template <class Row>
bool AllocateRows(std::vector<Row>& rows, int32_t n) {
  try {
    // assign replaces whatever was there, so a second call starts again from zeroed rows.
    rows.assign(static_cast<size_t>(n), Row{});
    return true;
  } catch (const std::bad_alloc&) {
    rows.clear();
    return false;
  }
}

}  // namespace

std::span<TouchlineRecord> MarketDataTablesState::Touchline() {
  return Rows<TouchlineRecord>(touchlineMapping.get(), scripCount);
}

std::span<ScripDetailRecord> MarketDataTablesState::ScripDetail() {
  return Rows<ScripDetailRecord>(scripDetailMapping.get(), scripCount);
}

MarketDataTablesState& MarketDataTables() { return *Instance(); }

// The old state is destroyed here, so references taken earlier from MarketDataTables() must not be
// used afterwards.
void ResetMarketDataTables() { Instance() = std::make_unique<MarketDataTablesState>(); }

int CreateTouchlineMap(MarketDataTablesState& state, int32_t n) {
  // Starts as Create so that a count of zero or less, which skips the creator, ends in the
  // allocation box.
  MapFailure failure = MapFailure::Create;
  state.touchlineMapping.reset();
  if (n > 0 && state.createMapping) {
    state.touchlineMapping = state.createMapping(std::string(ipc::kTouchlineMappingName),
                                                 static_cast<size_t>(n) * sizeof(TouchlineRecord), failure);
  }
  if (!state.touchlineMapping) {
    if (failure == MapFailure::Map) {
      ShowError(state, kTlineMapFailedText, kMarketTablesMapCaption);
    } else {
      ShowError(state, kTlineAllocationFailedText, kMarketTablesErrorCaption);
    }
    return 0;
  }
  // Must come before Touchline(), whose span is cut to this count: while it is 0 the loop below
  // would reach no rows.
  state.scripCount = n;
  for (TouchlineRecord& row : state.Touchline()) row.Week52Row = -1;
  if (!AllocateRows(state.marketMovers, n)) {
    ShowError(state, kMarketMoversAllocationFailedText, kMarketTablesErrorCaption);
    return 0;
  }
  if (!AllocateRows(state.previousTouchline, n)) {
    ShowError(state, kPreTouchlineAllocationFailedText, kMarketTablesErrorCaption);
    return 0;
  }
  return 1;
}

int CreateScripDetailMap(MarketDataTablesState& state, int32_t n) {
  MapFailure failure = MapFailure::Create;
  state.scripDetailMapping.reset();
  if (n > 0 && state.createMapping) {
    state.scripDetailMapping = state.createMapping(std::string(ipc::kScripDetailMappingName),
                                                   static_cast<size_t>(n) * sizeof(ScripDetailRecord), failure);
  }
  if (!state.scripDetailMapping) {
    if (failure == MapFailure::Map) {
      ShowError(state, kScripDetailMapFailedText, kMarketTablesMapCaption);
    } else {
      ShowError(state, kScripDetailAllocationFailedText, kMarketTablesErrorCaption);
    }
    return 0;
  }
  // A count set by the touchline stands. With 500 there and n of 600, ScripDetail() gives 500
  // rows.
  if (state.scripCount == 0) state.scripCount = n;
  return 1;
}

void PrepareMarketDataTables(MarketDataTablesState& state, std::span<const ScripMasterRecord> scripMaster) {
  for (ScripDetailRecord& detail : state.ScripDetail()) detail.DepthTag = -1;
  std::span<TouchlineRecord> touchline = state.Touchline();
  for (size_t i = 0; i < touchline.size(); ++i) {
    TouchlineRecord& row = touchline[i];
    // Touchline rows past the end of the scrip master skip the prices but still get the two
    // cost-of-carry values.
    if (i < scripMaster.size() && scripMaster[i].Segment == 'X') {
      row.Close = scripMaster[i].BasePrice;
      row.ReferenceClose = scripMaster[i].BasePrice;
      row.SessionClose = scripMaster[i].BasePrice;
    }
    row.BuyCostOfCarry = kNoCostOfCarry;
    row.SellCostOfCarry = kNoCostOfCarry;
  }
}
