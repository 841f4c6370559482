// What a market picture or scrip detail reply changes beyond the scrip's
// records and the details window: the auction row and the auction details,
// the 52-week row's circuits, an administrator's price-move mark (while the
// risk monitor exists), and then the windows that show the scrip: the order
// windows' best rates and the yield (refreshDependants), the option chain
// (chainPicture), the order entry's reference price or the fast form's title
// (orderEntryReference) and the market watch rows of the scrip and of the
// contracts it underlies.
#include <cstddef>
#include <vector>

#include "ipc/market_tables.h"
#include "platform/window/controls/listview.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/derivatives/week52_table.h"
#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/market/details/details_window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trades_state.h"

namespace {

void AuctionPicture(int32_t code, int32_t lastTraded) {
  AuctionTablesState& auctions = AuctionTables();
  if (!auctions.Loaded() || !AuctionWindows().detailsWindowMade) return;
  const int32_t a = FindAuctionScrip(auctions, code);
  if (a < 0 || static_cast<size_t>(a) >= auctions.touchlines.size()) return;
  auctions.touchlines[static_cast<size_t>(a)].NormalLtp = lastTraded;
  if (auctions.detailsScrip == a) ShowAuctionDetails(a);
}

void Week52Circuits(const TouchlineRecord& t) {
  Week52TableState& week52 = Week52Table();
  const int32_t row = t.Week52Row;
  if (!week52.loaded || row < 0 || static_cast<size_t>(row) >= week52.rows.size()) return;
  week52.rows[static_cast<size_t>(row)].lowerCircuit = t.LowerCircuit;
  week52.rows[static_cast<size_t>(row)].upperCircuit = t.UpperCircuit;
}

void PriceMove(int32_t index, int32_t lastTraded) {
  const int32_t trader = HostLink().traderId;
  std::vector<NetPositionEntry>& positions = Trades().netPositions;
  if ((trader != 0 && trader != 200) || index < 0 || static_cast<size_t>(index) >= positions.size()) return;
  if (!DetailsWindows().hooks.riskMonitorExists()) return;
  NetPositionEntry& n = positions[static_cast<size_t>(index)];
  if (n.BuyQty == 0 && n.SellQty == 0) return;
  const PriceMoveMark next = NextPriceMoveMark({n.MarkerState, n.Prices[0], n.Prices[1], n.Prices[2]}, lastTraded,
                                               RaisePriceHalfPercent(lastTraded), LowerPriceHalfPercent(lastTraded));
  n.MarkerState = next.state;
  n.Prices[0] = next.reference;
  n.Prices[1] = next.lower;
  n.Prices[2] = next.upper;
}

// The market watch rows of the scrip, and of every contract it underlies.
void RedrawWatchRows(int32_t index) {
  const platform::Hwnd list = Watch().list;
  const auto& master = ScripMaster().scripMaster;
  if (!list || index < 0 || static_cast<size_t>(index) >= master.size()) return;
  const ScripMasterRecord& scrip = master[static_cast<size_t>(index)];
  const bool underlying = scrip.UnderlyingWatched == 'Y';
  const int32_t code = scrip.ScripCode;
  const platform::ListView view(list);
  const int rows = view.ItemCount();
  for (int row = 0; row < rows; ++row) {
    const auto data = static_cast<int64_t>(view.ItemData(row));
    bool redraw = data == index;
    if (!redraw && underlying && data >= 0 && static_cast<size_t>(data) < master.size())
      redraw = master[static_cast<size_t>(data)].UnderlyingScripCode == code;
    if (redraw) view.RedrawItems(row, row);
  }
}

}  // namespace

void ApplyPictureSideEffects(int32_t index) {
  const TouchlineRecord* tp = WatchTouchline(index);
  const auto& master = ScripMaster().scripMaster;
  if (!tp || index < 0 || static_cast<size_t>(index) >= master.size()) return;
  const TouchlineRecord t = *tp;
  AuctionPicture(master[static_cast<size_t>(index)].ScripCode, t.LastTradedPrice);
  Week52Circuits(t);
  PriceMove(index, t.LastTradedPrice);
}

void RefreshPictureDependants(int32_t index, bool scripDetailReply) {
  DetailsHooks& h = DetailsWindows().hooks;
  h.refreshDependants(index);
  h.chainPicture(index, scripDetailReply);
  h.orderEntryReference(index);
  RedrawWatchRows(index);
}
