/*
 * Chooses which visible rows to repaint and what colours their cells get. RefreshTouchlineRows
 * turns change marks into invalid areas, and the paint that follows calls DrawTouchlineCell for
 * the cells, which sets the live record against the entry saved by TakeTouchlineSnapshot. A
 * difference shows as a flash colour and stays until a repaint after a later snapshot finds the
 * two equal. The live tables, the saved entries and the marks are indexed by the scrip number kept
 * as item data.
 */
#include "workstation/market/watch/touchline_refresh.h"

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/touchline_columns.h"
#include "workstation/market/watch/watch_state.h"

namespace {

// Inverts each colour byte on its own, so 0x00FF00 becomes 0xFF00FF and flash text stands out from
// its flash background.
uint32_t Complement(uint32_t c) {
  return (255 - (c & 0xFF)) | (255 - ((c >> 8) & 0xFF)) << 8 | (255 - ((c >> 16) & 0xFF)) << 16;
}

const PreviousTouchlineEntry* Previous(int32_t scrip) {
  const auto& previous = MarketDataTables().previousTouchline;
  // The saved table has its own size, so it gets its own bounds check; a null result makes the
  // cell paint without a flash.
  if (scrip < 0 || static_cast<size_t>(scrip) >= previous.size()) return nullptr;
  return &previous[static_cast<size_t>(scrip)];
}

}  // namespace

void RefreshTouchlineRows() {
  const WatchState& w = Watch();
  if (w.list == 0) return;
  const platform::ListView list(w.list);
  const int top = list.TopIndex();
  const int count = list.ItemCount();
  const int perPage = list.CountPerPage();
  if (perPage < 1 || count < 1) return;
  // CountPerPage counts fully visible rows only, so the range takes in one more row for a partly
  // visible one, limited to the last item.
  const int last = std::min(top + perPage, count - 1);
  const bool auction = w.marketsCombo == 1;
  for (int row = top; row <= last; ++row) {
    const auto data = static_cast<int32_t>(list.ItemData(row));
    if (data == -1) continue;
    if (auction) {
      AuctionTablesState& a = AuctionTables();
      // The index is tested against scrips but used on touchlines, so the two auction arrays must
      // stay equally long.
      if (a.Loaded() && data >= 0 && static_cast<size_t>(data) < a.scrips.size() &&
          a.touchlines[static_cast<size_t>(data)].ChangedMark == 1) {
        list.RedrawItems(row, row);
        a.touchlines[static_cast<size_t>(data)].ChangedMark = 0;
      }
      continue;
    }
    ScripMasterRecord* scrip = WatchScrip(data);
    const TouchlineRecord* t = WatchTouchline(data);
    if (!scrip || !t) continue;
    if (scrip->RefreshPending == 1) {
      // The mark is cleared before the area is invalidated, and painting reads the record later. A
      // mark set after this line therefore survives to the next pass.
      scrip->RefreshPending = 0;
      const platform::Rect r = list.ItemRect(row);
      platform::InvalidateRect(w.list, &r, false);
    }
    // The premium of a derivative depends on this scrip's price, but the derivative's own record
    // may not have changed, so its row has to be repainted from here. RefillTouchlineRows sets
    // UnderlyingWatched. The search ends at the first derivative found.
    if (scrip->UnderlyingWatched == 'Y' && t->LastTradedPrice != t->PrevLastTradedPrice) {
      for (int other = top; other < last; ++other) {
        ScripMasterRecord* derivative = WatchScrip(static_cast<int32_t>(list.ItemData(other)));
        if (!derivative || derivative->UnderlyingScripCode != scrip->ScripCode) continue;
        derivative->RefreshPending = 0;
        const platform::Rect r = list.ItemRect(other);
        platform::InvalidateRect(w.list, &r, false);
        break;
      }
    }
  }
}

platform::LResult DrawTouchlineCell(platform::NmLvCustomDraw* draw) {
  if (!draw) return platform::CDRF_DODEFAULT;
  const uint32_t stage = draw->nmcd.dwDrawStage;
  // The list sends the later, finer stages only when asked to, so both outer stages request them;
  // colours are set at the subitem stage.
  if (stage == platform::CDDS_PREPAINT || stage == platform::CDDS_ITEMPREPAINT) return platform::CDRF_NOTIFYSUBITEMDRAW;
  if (stage != (platform::CDDS_ITEMPREPAINT | platform::CDDS_SUBITEM)) return platform::CDRF_DODEFAULT;
  const WatchState& w = Watch();
  const int sub = draw->iSubItem;
  // A column outside the active ones becomes -1, which ends in the default colours.
  const int kind = sub >= 0 && sub < w.columnCount ? w.columnIds[static_cast<size_t>(sub)] : -1;
  const auto scrip = static_cast<int32_t>(draw->nmcd.lItemlParam);
  const bool odd = (draw->nmcd.dwItemSpec & 1) != 0;
  const uint32_t background = TouchlineColourOf(kBackground);
  // Red sits in the lowest byte, as in a Windows colour value.
  const uint32_t rowBack =
      odd ? (static_cast<uint32_t>(w.oddRed) | static_cast<uint32_t>(w.oddGreen) << 8 | static_cast<uint32_t>(w.oddBlue) << 16)
          : background;
  const uint32_t plainText = background == 0 ? 0xFFFFFF : 0x000000;
  // Stores both colours in the notice and gives the result that tells the list to use them.
  auto set = [&](uint32_t text, uint32_t back) {
    draw->clrText = text;
    draw->clrTextBk = back;
    return platform::CDRF_NEWFONT;
  };
  auto plainQ = [&] { return set(TouchlineColourOf(kQuantityRate), rowBack); };
  // A buy quantity going from 500 to 700 takes the uptrend flash, 700 to 500 the downtrend flash,
  // and equal values the plain quantity colour.
  auto flash = [&](auto before, auto now) {
    if (before < now) return set(Complement(TouchlineColourOf(kUptrendFlash)), TouchlineColourOf(kUptrendFlash));
    if (before > now) return set(Complement(TouchlineColourOf(kDowntrendFlash)), TouchlineColourOf(kDowntrendFlash));
    return plainQ();
  };
  if (kind == 23 || kind == 24) {
    // The best offer rate and quantity of an auction row, against their values before the latest auction broadcast.
    const AuctionTablesState& a = AuctionTables();
    const auto row = static_cast<int32_t>(draw->nmcd.lItemlParam);
    if (!a.Loaded() || row < 0 || static_cast<size_t>(row) >= a.scrips.size()) return platform::CDRF_DODEFAULT;
    if (w.classic) return set(TouchlineColourOf(kQuantityRate), background);
    const AuctionTouchlineRecord& r = a.touchlines[static_cast<size_t>(row)];
    const int32_t now = kind == 23 ? r.OfferLevels[0].rate : r.OfferLevels[0].quantity;
    const int32_t before = kind == 23 ? r.PrevBestOfferRate : r.PrevBestOfferQty;
    // An offer that has gone paints plain, not as a fall to zero.
    if (now < 1) return plainQ();
    return flash(before, now);
  }
  const bool flashKind = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7;
  // Classic view does not flash, so these columns are settled before any record is looked up.
  if (w.classic && flashKind) return set(TouchlineColourOf(kQuantityRate), background);
  const ScripMasterRecord* s = WatchScrip(scrip);
  const TouchlineRecord* tp = WatchTouchline(scrip);
  const ScripDetailRecord* d = WatchScripDetail(scrip);
  const PreviousTouchlineEntry* p = Previous(scrip);
  if (!s || !tp || !d) {
    if (w.classic) return set(plainText, background);
    return set(TouchlineColourOf(kForeground), rowBack);
  }
  const TouchlineRecord& t = *tp;
  const bool traded = d->NumberOfTrades > 0;
  const bool spread = s->SpreadFlag == 1;
  switch (kind) {
    case 0:
    case 15: {
      uint32_t text = plainText;
      // Uses the same comparison as TouchlineRowImage, so name, percentage and row image agree in
      // direction.
      if (traded && t.ReferenceClose > t.LastTradedPrice) text = TouchlineColourOf(kDowntrend);
      else if (traded && t.ReferenceClose < t.LastTradedPrice) text = TouchlineColourOf(kUptrend);
      return set(text, w.classic ? background : rowBack);
    }
    case 1:
      if (t.BestBuyQty <= 0 || !p) return plainQ();
      return flash(p->PrevBuyQty, t.BestBuyQty);
    case 4:
      if (t.BestSellQty <= 0 || !p) return plainQ();
      return flash(p->PrevSellQty, t.BestSellQty);
    case 2:
      // Matches the rule by which TouchlineCellText leaves a rate blank, so an empty cell does not
      // flash.
      if ((spread ? t.BestBuyQty <= 0 : t.BestBuyRate < 1) || !p) return plainQ();
      return flash(p->PrevBuyRate, t.BestBuyRate);
    case 3:
      if ((spread ? t.BestSellQty <= 0 : t.BestSellRate < 1) || !p) return plainQ();
      return flash(p->PrevSellRate, t.BestSellRate);
    case 7:
      if ((spread ? !traded : t.LastTradedPrice < 1) || !p) return plainQ();
      return flash(p->PrevLastPrice, t.LastTradedPrice);
    default:
      if (w.classic) return set(plainText, background);
      return set(TouchlineColourOf(kForeground), rowBack);
  }
}

void TakeTouchlineSnapshot() {
  MarketDataTablesState& tables = MarketDataTables();
  const auto touchline = tables.Touchline();
  // The two tables may differ in length, so only indexes present in both are copied.
  const size_t n = std::min(touchline.size(), tables.previousTouchline.size());
  for (size_t i = 0; i < n; ++i) {
    // The record is copied once so that the rates and quantities saved below come from one read of
    // a table that broadcasts keep changing.
    const TouchlineRecord t = touchline[i];
    PreviousTouchlineEntry& e = tables.previousTouchline[i];
    e.PrevBuyRate = t.BestBuyRate;
    e.PrevBuyQty = t.BestBuyQty;
    e.PrevSellRate = t.BestSellRate;
    e.PrevSellQty = t.BestSellQty;
    e.PrevLastPrice = t.LastTradedPrice;
    e.PrevPercentChange = GetPercentChange(touchline, static_cast<int32_t>(i));
  }
}
