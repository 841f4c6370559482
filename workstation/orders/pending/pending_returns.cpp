/*
 * Handles the notice that returns whole scrips: it reads the scrip codes from the message bytes,
 * walks the order table once and turns each live order of a listed scrip into a returned one. For
 * such an order it works out the value its limits held, marks the record, gives the value back
 * through the limit hook and moves the row from the pending list to the returned list. The limit
 * totals and captions are refreshed once, after the walk, and only if an order was returned.
 */
#include "workstation/orders/pending/pending_returns.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_state.h"

// The division by 100 is on integers, so the fraction is dropped before the product: rate 7550,
// quantity 3 and lot 1000 give 75 x 3 x 1000 = 225000 for segment 'X', while other segments give
// 7550 x 3 = 22650 and ignore the lot.
double ReturnedOrderValue(int32_t rate, int32_t pendingQty, char segment, int32_t lot) {
  if (segment == 'X') return double(rate / 100) * double(pendingQty) * double(lot);
  return double(rate) * double(pendingQty);
}

int ReturnOrdersOfScrips(const uint8_t* message, size_t size) {
  using Record = protocol::ReturnedOrderDownloadRecord1169;
  constexpr size_t kCodesAt = offsetof(Record, scripCodes);
  if (!message || size < kCodesAt) return 0;
  int16_t count = 0;
  std::memcpy(&count, message + offsetof(Record, count), sizeof count);
  // A count past the bytes received takes the codes that came.
  const int codes = std::clamp(int(count), 0, std::min(kReturnedScripsMaxCodes, int((size - kCodesAt) / 4)));
  PendingHooks& hooks = Pending().hooks;
  const auto& master = ScripMaster().scripMaster;
  int returned = 0;
  // One walk of the table for all the codes of the message.
  std::unordered_set<int32_t> listed;
  for (int c = 0; c < codes; ++c) {
    int32_t code = 0;
    std::memcpy(&code, message + kCodesAt + 4 * size_t(c), sizeof code);
    // A code repeated in the message collapses here, so an order is still met only once in the
    // walk.
    listed.insert(code);
  }
  {
    for (int32_t i = 0; i < OrderTableSize(); ++i) {
      OrderRecord* o = OrderAt(i);
      if (!o || o->ExchangeOrderId == 0 || !listed.count(int32_t(o->ScripCode))) continue;
      const int32_t code = o->ScripCode;
      const uint16_t state = o->State;
      // An order already marked returned is passed over, so a repeated notice does not give its
      // limits back twice.
      if (state == kOrderFree || state == kOrderDeleted || state == kOrderReturned || state == kOrderExecuted) continue;
      // A stale scrip index is looked up again by code and stored in the order. The lookup may
      // still find nothing, so the index is checked once more before the record is taken.
      if (o->ScripIndex < 0 || size_t(o->ScripIndex) >= master.size()) o->ScripIndex = FindScripByCode(code);
      const ScripMasterRecord* scrip =
          o->ScripIndex >= 0 && size_t(o->ScripIndex) < master.size() ? &master[size_t(o->ScripIndex)] : nullptr;
      const bool soldOption =
          scrip && o->Side == 'S' &&
          (scrip->Segment == 'C' || scrip->Segment == 'P' ||
           (scrip->Segment == 'X' && (scrip->OptionKind == 'C' || scrip->OptionKind == 'P')));
      // Without a scrip record the value falls back to plain rate x quantity, and the order is
      // still returned.
      const double value = ReturnedOrderValue(o->Rate, o->PendingQty, scrip ? scrip->Segment : 0,
                                              scrip ? scrip->MarketLot : 1);
      o->ReturnReason = kReturnedScripsNotice;
      o->State = kOrderReturned;
      hooks.returnOrderLimits(i, value, soldOption);
      // The order is returned whatever the limits made of it: it leaves the pending book.
      RemovePendingOrderItem(i);
      AddReturnedOrderItem(i);
      ++returned;
    }
  }
  if (returned > 0) {
    hooks.recalculateLimits();
    hooks.updateLimitCaptions();
  }
  return returned;
}
