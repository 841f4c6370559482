// Ring 1: Kolvin has already written the prices into the shared touchline
// and depth tables; this handler snapshots the previous rates, marks the
// scrip changed, passes the last price to the auction and 52-week rows, lets
// the windows that show the scrip refresh, feeds time and sale and the price
// band, and counts and logs the broadcast.
#include <algorithm>

#include "ipc/broadcast_records.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/derivatives/week52_table.h"
#include "workstation/market/broadcast/broadcast_handlers.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/record_access.h"
#include "workstation/market/broadcast/series_yield.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trades_state.h"

namespace {

using namespace ipc::bcast;

// What the per-scrip steps read of any market picture entry.
struct PictureView {
  int32_t scripCode = 0;
  int32_t index = -1;
  int32_t lastTradedPrice = 0;
  // Touchline entries leave this and the two circuits at 0; ApplyPicture does not read them for
  // that code.
  int32_t numberOfTrades = 0;
  int32_t lowerCircuit = 0;
  int32_t upperCircuit = 0;
};

// Turns a record code into its row of the broadcast type table. CountHeader passes the result on
// without testing for -1, so a code newly routed to Pictures or AuctionPictures needs its case
// here as well.
int RowOf(int32_t code) {
  switch (code) {
    case kTouchline:
      return broadcast_row::kTouchline;
    case kMarketPicture:
      return broadcast_row::kPicture;
    case kExtendedPicture:
      return broadcast_row::kExtendedPicture;
    case kPcasPicture:
      return broadcast_row::kPcasPicture;
    case kPcasPicture52020:
      return broadcast_row::kQelPicture;
    case kPcasPicture52021:
      return broadcast_row::kQelSpreadPicture;
    case kPcasPicture62020:
      return broadcast_row::kDervPicture;
    case kPcasPicture62021:
      return broadcast_row::kDervSpreadPicture;
    case kAuctionPicture:
      return broadcast_row::kAuctionPicture;
    case kPcasAuctionPicture:
      return broadcast_row::kPcasAuctionPicture;
    default:
      return -1;
  }
}

// These codes share the PcasPictureRecord layout, so one branch of HandleMarketDataRecord reads
// them all.
bool IsPcasFamily(int32_t code) {
  return code == kPcasPicture || code == kPcasPicture52020 || code == kPcasPicture52021 || code == kPcasPicture62020 ||
         code == kPcasPicture62021;
}

// The header line, and for every kind but 1901 one line per entry with its scrip code.
void CountHeader(BroadcastState& state, int32_t code, int16_t seq, uint32_t value1, size_t count,
                 std::span<const int32_t> entryCodes) {
  const int row = RowOf(code);
  // Clearing the whole block keeps the text and numbers of the previous record out of this line.
  state.block = {};
  state.block.Seq = seq;
  state.block.Value1 = value1;
  state.block.Value2 = static_cast<uint32_t>(count);
  state.block.LineKind = 'l';
  CountAndLog(state, row);
  if (code == kTouchline) return;
  for (int32_t scrip : entryCodes) {
    // Value2 changes meaning here: a market picture with three entries calls CountAndLog once with
    // Value2 3, then LogOnly three times with a scrip code in Value2.
    state.block.Value2 = static_cast<uint32_t>(scrip);
    LogOnly(state, row);
  }
}

// Carries one entry to the tables and windows that follow its scrip. The index is settled first,
// and an entry without a scrip master row is dropped. That index is known to fit scripMaster only,
// so the other tables, which have sizes of their own, are checked before `at` is used on them.
void ApplyPicture(BroadcastState& state, int32_t code, const PictureView& e) {
  const int32_t index = BroadcastScripIndex(e.index, e.scripCode);
  if (index < 0) return;
  const auto at = static_cast<size_t>(index);
  MarketDataTablesState& tables = MarketDataTables();
  ScripMasterState& master = ScripMaster();
  std::span<TouchlineRecord> touchline = tables.Touchline();
  // 2. The rates before this update, for the flash colours.
  if (at < touchline.size() && at < tables.previousTouchline.size()) {
    // The row already holds the new prices, so the old ones come from its Prev fields. The local
    // copy lets the five assignments use one reading of the shared row.
    const TouchlineRecord t = touchline[at];
    PreviousTouchlineEntry& p = tables.previousTouchline[at];
    p.PrevBuyRate = t.PrevBestBuyRate;
    p.PrevBuyQty = t.PrevBestBuyQty;
    p.PrevSellRate = t.PrevBestSellRate;
    p.PrevSellQty = t.PrevBestSellQty;
    p.PrevLastPrice = t.PrevLtpSnapshot;
  }
  // 3. The auction row of the scrip.
  AuctionTablesState& auctions = AuctionTables();
  if (auctions.Loaded()) {
    const int32_t a = FindAuctionScrip(auctions, e.scripCode);
    if (a >= 0) {
      auctions.touchlines[static_cast<size_t>(a)].NormalLtp = e.lastTradedPrice;
      if (auctions.detailsScrip == a) auctions.detailsRefreshMark = '1';
    }
  }
  ScripMasterRecord& scrip = master.scripMaster[at];
  // 4. Not for touchlines: the 52-week row and the detail mark.
  if (code != kTouchline) {
    Week52TableState& week52 = Week52Table();
    if (week52.loaded && at < touchline.size()) {
      // Week52Row links the scrip to its row in the 52-week table; a negative or too large link is
      // passed over.
      const int32_t row = touchline[at].Week52Row;
      if (row >= 0 && static_cast<size_t>(row) < week52.rows.size()) {
        week52.rows[static_cast<size_t>(row)].lowerCircuit = e.lowerCircuit;
        week52.rows[static_cast<size_t>(row)].upperCircuit = e.upperCircuit;
      }
    }
    std::vector<uint8_t>& flags = Frame().loading.detailBroadcastFlags;
    if (at < flags.size()) flags[at] = 1;
  }
  // 5. Changed, for the market watch.
  scrip.RefreshPending = 1;
  if (code == kTouchline) scrip.MarketDataSeen = 1;
  // 6, 9, 10. The windows that show this scrip.
  if (state.hooks.refreshScripWindows) state.hooks.refreshScripWindows(code, index, e.lastTradedPrice);
  // 7. The yield of the series the details window shows, when this is its underlying.
  if (scrip.HasDerivativeSeries == 'Y' && state.hooks.detailsScrip) {
    // The shown scrip is matched through its underlying: if the window shows a series whose
    // UnderlyingScripCode is 500100, a record for scrip 500100 updates the yield. The index handed
    // on is that of the underlying, not of the series.
    const int32_t shown = state.hooks.detailsScrip();
    if (shown >= 0 && static_cast<size_t>(shown) < master.scripMaster.size() &&
        master.scripMaster[static_cast<size_t>(shown)].UnderlyingScripCode == scrip.ScripCode) {
      UpdateDetailsYield(state, index);
    }
  }
  // 8. Touchlines end with the price alerts.
  if (code == kTouchline) {
    if (state.hooks.checkPriceAlert) state.hooks.checkPriceAlert(index);
    return;
  }
  // 11. Time and sale.
  if (e.numberOfTrades != 0 && state.hooks.recordTimeAndSaleTrade)
    state.hooks.recordTimeAndSaleTrade(index, e.scripCode);
  // 12. The price band of an administrator's position: once the risk
  // monitor has set the scrip's band (marker 2), a last traded price outside
  // it (Prices: reference, lower, upper) marks the scrip moved (1) for the
  // monitor's next tick.
  const int32_t trader = HostLink().traderId;
  std::vector<NetPositionEntry>& positions = Trades().netPositions;
  if ((trader == 0 || trader == 200) && at < positions.size()) {
    NetPositionEntry& n = positions[at];
    // Both limits belong to the band: with 9500 and 10500, a price of 10500 changes nothing and
    // 10501 sets the marker to 1. After that the test for 2 fails, so further prices leave the
    // entry alone until the marker is 2 again. A position with neither bought nor sold quantity is
    // skipped.
    if (n.MarkerState == 2 && (n.BuyQty != 0 || n.SellQty != 0) &&
        (e.lastTradedPrice < n.Prices[1] || e.lastTradedPrice > n.Prices[2]))
      n.MarkerState = 1;
  }
}

// Runs one picture record of any layout: the record is loaded from the bytes, its header goes to
// the log, then fill turns each entry into a PictureView for ApplyPicture. Logging comes first, so
// it does not depend on whether ApplyPicture finds the scrip.
template <class Record, class Fill>
void Pictures(BroadcastState& state, int32_t code, std::span<const uint8_t> bytes, int16_t seq, uint32_t value1,
              Fill fill) {
  const auto record = LoadRecord<Record>(bytes);
  // codes and entries both have kCapacity places, so the loops need a count held to that limit,
  // whatever the record says.
  const size_t count = ipc::CapCount(record.count, Record::kCapacity);
  int32_t codes[Record::kCapacity];
  for (size_t k = 0; k < count; ++k) codes[k] = record.entries[k].scripCode;
  CountHeader(state, code, seq, value1, count, std::span<const int32_t>(codes, count));
  for (size_t k = 0; k < count; ++k) {
    // A new view for each entry, so fields that fill leaves out read as their defaults and not as
    // the last entry's values.
    PictureView view;
    fill(record.entries[k], view);
    ApplyPicture(state, code, view);
  }
}

template <class Entry>
void CommonFields(const Entry& e, PictureView& v) {
  v.scripCode = e.scripCode;
  v.index = e.index;
  v.lastTradedPrice = e.lastTradedPrice;
  v.numberOfTrades = e.numberOfTrades;
  v.lowerCircuit = e.lowerCircuit;
  v.upperCircuit = e.upperCircuit;
}

// Writes one auction entry into its row. Both record layouts are first brought into the same six
// fields, in the order RateA to RateD, LowestRate, CumQty, and a caller must keep that order.
void ApplyAuctionRow(AuctionTablesState& auctions, int32_t a, const int32_t (&fields)[6],
                     const ipc::AuctionDepthLevel (&levels)[5]) {
  AuctionTouchlineRecord& row = auctions.touchlines[static_cast<size_t>(a)];
  // The old best offer has to be saved before the loop below overwrites level 0.
  row.PrevBestOfferRate = row.OfferLevels[0].rate;
  row.PrevBestOfferQty = row.OfferLevels[0].quantity;
  row.RateA = fields[0];
  row.RateB = fields[1];
  row.RateC = fields[2];
  row.RateD = fields[3];
  row.LowestRate = fields[4];
  row.CumQty = fields[5];
  // Uses the RateD just stored and the price ApplyPicture left in NormalLtp: 10250 against 10000
  // gives 250. While NormalLtp is 0 the result is 0 and not the full RateD.
  row.PremDisc = row.NormalLtp != 0 ? row.RateD - row.NormalLtp : 0;
  for (int l = 0; l < 5; ++l) row.OfferLevels[l] = {levels[l].rate, levels[l].quantity};
  row.BroadcastMark = 1;
  row.ChangedMark = 1;
  if (auctions.detailsScrip == a) auctions.detailsRefreshMark = '1';
}

void AuctionPictures(BroadcastState& state, int32_t code, std::span<const uint8_t> bytes) {
  AuctionTablesState& auctions = AuctionTables();
  if (!auctions.Loaded()) return;  // no auction scrips: not even counted
  if (code == kAuctionPicture) {
    const auto record = LoadRecord<ipc::AuctionPictureRecord>(bytes);
    const size_t count = ipc::CapCount(record.count, record.kCapacity);
    int32_t codes[ipc::AuctionPictureRecord::kCapacity];
    for (size_t k = 0; k < count; ++k) codes[k] = record.entries[k].scripCode;
    // This layout supplies Seq and no Value1; the other one below passes 0 as Seq and word8 as
    // Value1.
    CountHeader(state, code, record.word4, 0, count, std::span<const int32_t>(codes, count));
    for (size_t k = 0; k < count; ++k) {
      const ipc::AuctionPictureEntry& e = record.entries[k];
      const int32_t a = FindAuctionScrip(auctions, e.scripCode);
      if (a < 0) continue;
      const int32_t fields[6] = {e.quantity8, e.rate, e.price16, e.price20, e.price24, e.quantity28};
      ApplyAuctionRow(auctions, a, fields, e.depth);
    }
    return;
  }
  const auto record = LoadRecord<ipc::PcasAuctionPictureRecord>(bytes);
  const size_t count = ipc::CapCount(record.count, record.kCapacity);
  int32_t codes[ipc::PcasAuctionPictureRecord::kCapacity];
  for (size_t k = 0; k < count; ++k) codes[k] = record.entries[k].scripCode;
  CountHeader(state, code, 0, static_cast<uint32_t>(record.word8), count, std::span<const int32_t>(codes, count));
  for (size_t k = 0; k < count; ++k) {
    const ipc::PcasAuctionPictureEntry& e = record.entries[k];
    const int32_t a = FindAuctionScrip(auctions, e.scripCode);
    if (a < 0) continue;
    // Elements 1 to 6 stand where the other layout has its named fields; element 0 is not used.
    const int32_t fields[6] = {e.words4[1], e.words4[2], e.words4[3], e.words4[4], e.words4[5], e.words4[6]};
    ApplyAuctionRow(auctions, a, fields, e.depth);
  }
}

}  // namespace

// Returns a valid scrip master index or -1, so ApplyPicture needs only a sign test. An index of 5
// is kept if row 5 holds scripCode; if that row holds another code, or 5 is past the end, the
// search by code decides.
int32_t BroadcastScripIndex(int32_t index, int32_t scripCode) {
  const ScripMasterState& master = ScripMaster();
  const size_t rows = master.scripMaster.size();
  auto fits = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < rows; };
  // An index the receiver gives is trusted only when it names this scrip.
  if (fits(index) && master.scripMaster[static_cast<size_t>(index)].ScripCode == scripCode) return index;
  const int32_t found = FindScripByCode(master, scripCode);
  return fits(found) ? found : -1;
}

// Picks the record layout from the code and reads the log fields at that layout's offsets: a
// 16-bit sequence at +4 for touchline and market picture, a 32-bit value at +4 for the extended
// picture and at +8 for the Pcas family. A code without a branch here is neither counted nor
// logged.
void HandleMarketDataRecord(BroadcastState& state, int32_t code, std::span<const uint8_t> record) {
  switch (code) {
    case kTouchline:
      Pictures<ipc::TouchlineBroadcastRecord>(state, code, record, RecordI16(record, 4), 0,
                                              [](const ipc::TouchlineBroadcastEntry& e, PictureView& v) {
                                                v.scripCode = e.scripCode;
                                                v.index = e.index;
                                                v.lastTradedPrice = e.lastTradedPrice;
                                              });
      return;
    case kMarketPicture:
      Pictures<ipc::MarketPictureRecord>(state, code, record, RecordI16(record, 4), 0,
                                         [](const ipc::MarketPictureEntry& e, PictureView& v) { CommonFields(e, v); });
      return;
    case kExtendedPicture:
      Pictures<ipc::ExtendedPictureRecord>(
          state, code, record, 0, static_cast<uint32_t>(RecordI32(record, 4)),
          [](const ipc::ExtendedPictureEntry& e, PictureView& v) { CommonFields(e, v); });
      return;
    case kAuctionPicture:
    case kPcasAuctionPicture:
      AuctionPictures(state, code, record);
      return;
    default:
      if (IsPcasFamily(code)) {
        Pictures<ipc::PcasPictureRecord>(state, code, record, 0, static_cast<uint32_t>(RecordI32(record, 8)),
                                         [](const ipc::PcasPictureEntry& e, PictureView& v) { CommonFields(e, v); });
      }
      return;
  }
}
