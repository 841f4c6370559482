// Ring 3: opening and closing price lists, open interest lists and margin
// percentage lists. Kolvin has already put the prices and the open interest
// into the touchline; this handler marks the scrips changed, refreshes the
// scrip details window, keeps the open interest rows and stores the margins.
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "ipc/broadcast_records.h"
#include "workstation/derivatives/open_interest_rows.h"
#include "workstation/derivatives/openinterest/open_interest_apply.h"
#include "workstation/market/broadcast/broadcast_handlers.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/record_access.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"

namespace {

using namespace ipc::bcast;

bool IsScrip(int32_t index) { return index >= 0 && static_cast<size_t>(index) < ScripMaster().scripMaster.size(); }

void Block(BroadcastState& state, int16_t seq, uint32_t value1, uint32_t value2) {
  state.block = {};
  state.block.Seq = seq;
  state.block.Value1 = value1;
  state.block.Value2 = value2;
  state.block.LineKind = 'l';
}

// Opening (control 342, Open) or closing (343, Close) price of the details window's scrip.
void PriceEntry(BroadcastState& state, int32_t index, bool opening) {
  if (!IsScrip(index)) return;
  // Both hooks are tested before the shown scrip is asked for, as either may be unset.
  if (state.hooks.detailsScrip && state.hooks.setDetailsText && state.hooks.detailsScrip() == index) {
    const std::span<TouchlineRecord> touchline = MarketDataTables().Touchline();
    if (static_cast<size_t>(index) < touchline.size()) {
      const TouchlineRecord t = touchline[static_cast<size_t>(index)];
      char text[32];
      // The price comes from the touchline, in hundredths, and not from the record, which only
      // names the scrip: 123450 is shown as " 1234.50".
      std::snprintf(text, sizeof text, "%8.2f", (opening ? t.Open : t.Close) / 100.0);
      state.hooks.setDetailsText(opening ? 342 : 343, text);
    }
  }
  // Set for each listed scrip, whether or not the details window shows it.
  ScripMaster().scripMaster[static_cast<size_t>(index)].RefreshPending = 1;
}

// 1903 and 2013, or 1904 and the 2014 family: each listed scrip is marked
// for refresh and its price shown where the details window shows it.
template <class Record>
void PriceList(BroadcastState& state, std::span<const uint8_t> bytes, bool opening, int row, bool pcas) {
  const auto r = LoadRecord<Record>(bytes);
  const size_t count = ipc::CapCount(r.count, Record::kCapacity);
  for (size_t k = 0; k < count; ++k) {
    // An entry with index -1 is passed over, and PriceEntry turns away others outside the scrip
    // master. The count logged below still includes them.
    if (r.entries[k].index != -1) PriceEntry(state, r.entries[k].index, opening);
  }
  // The Pcas layout logs the 32-bit value at +8 as Value1 with Seq 0; the other logs the 16-bit
  // number at +4 as Seq with Value1 0.
  Block(state, pcas ? 0 : RecordI16(bytes, 4), pcas ? static_cast<uint32_t>(RecordI32(bytes, 8)) : 0,
        static_cast<uint32_t>(count));
  CountAndLog(state, row);
}

// Fixes the opening flag, which selects the Open field and control 342. Record and pcas have to
// match, since pcas decides the header offsets.
template <class Record>
void ShowOpeningPrices(BroadcastState& state, std::span<const uint8_t> bytes, int row, bool pcas) {
  PriceList<Record>(state, bytes, true, row, pcas);
}

template <class Record>
void ShowClosingPrices(BroadcastState& state, std::span<const uint8_t> bytes, int row, bool pcas) {
  PriceList<Record>(state, bytes, false, row, pcas);
}

void RefreshDetails(BroadcastState& state, int32_t index) {
  if (state.hooks.detailsScrip && state.hooks.refreshScripDetails && state.hooks.detailsScrip() == index)
    state.hooks.refreshScripDetails(index);
}

// An entry with scrip code -1 is passed over. ApplyOpenInterestEntry returns the index that
// RefreshDetails compares with the shown scrip; a negative result refreshes nothing.
void OpenInterestEntry(BroadcastState& state, int32_t scripCode, int32_t openInterest, int64_t value, int32_t change) {
  if (scripCode == -1) return;
  const int32_t index = ApplyOpenInterestEntry(OpenInterestRows(), {scripCode, openInterest, value, change},
                                               OpenInterestSource::kBroadcast);
  if (index >= 0) RefreshDetails(state, index);
}

// One body serves both layouts because their entries name the fields alike; pcas only selects the
// header offsets, as in PriceList. Here the record is counted before its entries are applied.
template <class Record>
void OpenInterest(BroadcastState& state, std::span<const uint8_t> bytes, int row, bool pcas) {
  const auto r = LoadRecord<Record>(bytes);
  const size_t count = ipc::CapCount(r.count, Record::kCapacity);
  Block(state, pcas ? 0 : RecordI16(bytes, 4), pcas ? static_cast<uint32_t>(RecordI32(bytes, 8)) : 0,
        static_cast<uint32_t>(count));
  CountAndLog(state, row);
  for (size_t k = 0; k < count; ++k) {
    const auto& e = r.entries[k];
    OpenInterestEntry(state, e.scripCode, e.openInterest, e.openInterestValue, e.change);
  }
}

// The derivative search rows of one margin record by their reference scrip
// code: one pass over the rows for the record, not one per entry.
class SearchRowsByCode {
 public:
  // The grouping is built on the first call, so a record with equity entries only never scans the
  // table. If rows 3 and 7 both refer to 500101, Of(500101) gives {3, 7}. The lists hold
  // positions, so the table must not be reordered or shortened while the object lives; Margins
  // keeps it for one record.
  const std::vector<int32_t>& Of(int32_t scripCode) {
    if (!built_) {
      const std::vector<ScripSearchRecord>& rows = ScripMaster().dervScripSearch;
      for (size_t i = 0; i < rows.size(); ++i) grouped_[int32_t{rows[i].ReferenceScripCode}].push_back(static_cast<int32_t>(i));
      built_ = true;
    }
    const auto it = grouped_.find(scripCode);
    // none_ gives a code without rows an empty list to loop over, and find() avoids adding that
    // code to the map.
    return it == grouped_.end() ? none_ : it->second;
  }

 private:
  // A separate flag, as an empty grouped_ could also mean that the table has no rows.
  bool built_ = false;
  std::unordered_map<int32_t, std::vector<int32_t>> grouped_;
  const std::vector<int32_t> none_;
};

// Stores the margins of one record, equity pairs in the scrip master and the others in the
// derivative search rows, then asks the windows to show them.
void Margins(BroadcastState& state, std::span<const uint8_t> bytes) {
  const auto r = LoadRecord<ipc::VarPercentagesRecord>(bytes);
  const size_t count = ipc::CapCount(r.count, r.kCapacity);
  Block(state, r.word22, 0, static_cast<uint32_t>(count));
  CountAndLog(state, broadcast_row::kVarPercentages);
  ScripMasterState& master = ScripMaster();
  SearchRowsByCode searchRows;
  for (size_t k = 0; k < count; ++k) {
    const ipc::VarPercentagesEntry& e = r.entries[k];
    int32_t index = -1;
    // Codes up to 100 are not looked up and keep index -1. A higher code missing from the scrip
    // master skips the entry, even a derivative one.
    if (e.scripCode > 100) {
      index = FindScripByCode(master, e.scripCode);
      if (!IsScrip(index)) continue;
    }
    if (e.segmentKind == 'E') {
      // Tested again because a code up to 100 still has index -1 here, which must not reach
      // scripMaster.
      if (e.scripCode > 100) {
        ScripMasterRecord& s = master.scripMaster[static_cast<size_t>(index)];
        s.VarMarginPercent = e.firstMargin;
        s.ExtremeLossMarginPercent = e.secondMargin;
      }
    } else {
      for (int32_t row : searchRows.Of(e.scripCode)) {
        master.dervScripSearch[static_cast<size_t>(row)].MarginPercent[0] = e.firstMargin;
        master.dervScripSearch[static_cast<size_t>(row)].MarginPercent[1] = e.secondMargin;
      }
    }
  }
  // Called once after the loop, so that the windows find all the percentages of the record stored;
  // a record with no entries calls it too.
  if (state.hooks.showReceivedMargins) state.hooks.showReceivedMargins();
  state.marginsReceived = true;
}

}  // namespace

// Connects each code to its layout, its type row and the pcas flag. The 52014, 62014, 52015 and
// 62015 codes reuse the Pcas layouts and change only the row. Other codes are ignored without
// being counted.
void HandlePriceRecord(BroadcastState& state, int32_t code, std::span<const uint8_t> record) {
  switch (code) {
    case kOpenPriceList:
      ShowOpeningPrices<ipc::PriceListRecord>(state, record, broadcast_row::kOpenPrice, false);
      return;
    case kClosePriceList:
      ShowClosingPrices<ipc::PriceListRecord>(state, record, broadcast_row::kClosePrice, false);
      return;
    case kPcasOpenPriceList:
      ShowOpeningPrices<ipc::PcasPriceListRecord>(state, record, broadcast_row::kPcasOpenPrice, true);
      return;
    case kPcasClosePriceList:
      ShowClosingPrices<ipc::PcasPriceListRecord>(state, record, broadcast_row::kPcasClosePrice, true);
      return;
    case kPcasClosePriceList52014:
      ShowClosingPrices<ipc::PcasPriceListRecord>(state, record, broadcast_row::kQelClosePrice, true);
      return;
    case kPcasClosePriceList62014:
      ShowClosingPrices<ipc::PcasPriceListRecord>(state, record, broadcast_row::kDervClosePrice, true);
      return;
    case kOpenInterest:
      OpenInterest<ipc::OpenInterestRecord>(state, record, broadcast_row::kOpenInterest, false);
      return;
    case kPcasOpenInterest:
      OpenInterest<ipc::PcasOpenInterestRecord>(state, record, broadcast_row::kPcasOpenInterest, true);
      return;
    case kPcasOpenInterest52015:
      OpenInterest<ipc::PcasOpenInterestRecord>(state, record, broadcast_row::kQelOpenInterest, true);
      return;
    case kPcasOpenInterest62015:
      OpenInterest<ipc::PcasOpenInterestRecord>(state, record, broadcast_row::kDervOpenInterest, true);
      return;
    case kVarPercentages:
      Margins(state, record);
      return;
    default:
      return;
  }
}
