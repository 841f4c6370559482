/*
 * Turns download pages into records and records into save lines. StoreChViewTrades checks a whole
 * page before it appends anything, and calls ExpandCHViewBook when `stored` reaches the room.
 * `announced` and `stored` are counted apart so that the end of a download can compare both with
 * the host's total.
 */
#include "workstation/auctions/clearing/clearing_view_store.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "workstation/auctions/clearing/clearing_batch.h"

void ResetChViewStore(ChViewStore& store) {
  // The limit is a setting, not a counter, so it outlives the reset.
  const size_t limit = store.growthLimit;
  store = ChViewStore{};
  store.growthLimit = limit;
}

bool ExpandCHViewBook(ChViewStore& store) {
  const size_t room = store.records.size() + kChViewStep;
  if (room > store.growthLimit) return false;
  try {
    store.records.resize(room);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++store.growths;
  return true;
}

ChViewPageResult StoreChViewTrades(ChViewStore& store, const uint8_t* page, size_t length) {
  using namespace protocol;
  if (!page || length < kClearingHouseViewEntriesAt) return ChViewPageResult::Malformed;
  int32_t n = 0;
  std::memcpy(&n, page + 4, 4);
  // The sign is tested first, because a negative count would become a huge size_t.
  if (n < 0 || size_t(n) > kClearingHouseViewEntriesPerPage ||
      kClearingHouseViewEntriesAt + size_t(n) * sizeof(ClearingHouseViewTrade) > length)
    return ChViewPageResult::Malformed;
  store.announced += n;
  if (n == 0) return ChViewPageResult::Empty;
  for (int32_t i = 0; i < n; ++i) {
    // With 100 stored in a room of 100, the room grows to 200. On failure the page's earlier
    // trades stay, while `announced` already holds its full count.
    if (store.stored == store.records.size() && !ExpandCHViewBook(store)) return ChViewPageResult::GrowthFailed;
    ClearingHouseViewTrade e;
    // Copied out because the page bytes need not be aligned for the struct.
    std::memcpy(&e, page + kClearingHouseViewEntriesAt + size_t(i) * sizeof e, sizeof e);
    ChViewRecord& r = store.records[store.stored++];
    r.scripCode = e.scripCode;
    r.transactionId = e.extraNumber1;
    r.memberId = e.memberId;
    r.receivedQuantity = e.quantity;
    r.settlementNumber = e.settlementNumber;
    // strnlen bounds the read, since the field may fill its bytes without a terminator.
    CopyChText(r.time, sizeof r.time, std::string_view(e.time, strnlen(e.time, sizeof e.time)));
    CopyChText(r.clientId, sizeof r.clientId, std::string_view(e.clientId, strnlen(e.clientId, sizeof e.clientId)));
  }
  return ChViewPageResult::Stored;
}

std::string ChViewSaveLine(const ChViewRecord& r) {
  char line[128];
  std::snprintf(line, sizeof line, "%d|%d|%d|%d|%s|%d|%s|\n", int(r.memberId), int(r.settlementNumber),
                int(r.scripCode), int(r.receivedQuantity), r.clientId, int(r.transactionId), r.time);
  return line;
}

protocol::ClearingHouseViewRequest MakeChViewRequest(uint16_t subTraderId, int32_t scripCode, int16_t settlementNumber) {
  protocol::ClearingHouseViewRequest q{};
  q.code = protocol::code::kClearingHouseViewDownloadRecord;
  q.subTraderId = subTraderId;
  q.scripCode = scripCode;
  q.settlementNumber = settlementNumber;
  return q;
}
