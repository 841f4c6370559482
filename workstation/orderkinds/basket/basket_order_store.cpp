/*
 * Holds the records of scrip orders placed through baskets, copies of their killed orders and the
 * client list, as vectors that grow in steps of ten with separate counts of the slots in use. A
 * record is appended, matched to its order by slot and scrip code, moved to the killed copies when
 * its order dies, and finally dropped or kept by compaction. Code that changes keys or moves
 * records has to rebuild the key snapshot afterwards, because lookups by exchange order id read
 * only that snapshot. Pointers into a vector last only until it next grows.
 */
#include "workstation/orderkinds/basket/basket_order_store.h"

#include <cstring>
#include <functional>
#include <new>
#include <unordered_set>

#include "platform/window/message_box.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/trades/book/trade_book.h"

namespace {

// Replaced as a whole by ResetBasketStore, so a reference taken from BasketStore() must not be
// held across a reset.
BasketStoreState* g_store = new BasketStoreState;

constexpr std::string_view kErrorCaption = "Error";

void ErrorBox(platform::Hwnd owner, std::string_view text) {
  const auto& box = BasketStore().services.showBox;
  if (box) box(owner, text, kErrorCaption, platform::MB_OK);
  else platform::MessageBox(owner, text, kErrorCaption, platform::MB_OK);
}

// Grows `items` by one step of zeroed `fill` items; false (unchanged) past the limit or without memory.
template <class T>
bool GrowByStep(std::vector<T>& items, const T& fill) {
  // The limit is tested before the resize and a full step must fit: with the limit 1,000,000, a
  // size of 999,990 still grows and 1,000,000 does not.
  if (items.size() + kBasketStoreStep > size_t(BasketStore().memoryLimit)) return false;
  try {
    items.resize(items.size() + kBasketStoreStep, fill);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Starts the store over: old items and the count go first, then one step of ten is allocated. The
// count stays 0 because allocated slots are not yet in use.
template <class T>
int Alloc(std::vector<T>& items, int32_t& count, const T& fill, std::string_view failure) {
  items.clear();
  count = 0;
  if (!GrowByStep(items, fill)) {
    ErrorBox(0, failure);
    return 0;
  }
  return 1;
}

template <class T>
int Grow(std::vector<T>& items, const T& fill, std::string_view failure) {
  if (GrowByStep(items, fill)) return 1;
  ErrorBox(0, failure);
  return 0;
}

// Compaction also compares the basket order id, which BasketKey leaves out, so equal exchange ids
// and scrips in two basket orders are not duplicates.
struct CompactKey {
  uint64_t basketOrderId;
  int64_t exchangeOrderId;
  int32_t scripCode;
  bool operator==(const CompactKey&) const = default;
};
struct CompactKeyHash {
  size_t operator()(const CompactKey& k) const noexcept {
    return std::hash<uint64_t>{}(k.basketOrderId) ^ (std::hash<int64_t>{}(k.exchangeOrderId) * 31) ^
           (std::hash<int32_t>{}(k.scripCode) * 1000003);
  }
};

}  // namespace

size_t BasketKeyHash::operator()(const BasketKey& key) const noexcept {
  return std::hash<int64_t>{}(key.exchangeOrderId) ^ (std::hash<int32_t>{}(key.scripCode) * 1000003);
}

BasketStoreState& BasketStore() { return *g_store; }

void ResetBasketStore() {
  delete g_store;
  g_store = new BasketStoreState;
}

// The index must be set apart from the zeroing, since 0 would name the first order slot while -1
// means no order.
BasketOrderRecord EmptyBasketOrderRecord() {
  BasketOrderRecord r{};
  r.OrderIndex = -1;
  return r;
}

int AllocBasketOrderStore() {
  BasketStoreState& s = BasketStore();
  return Alloc(s.records, s.count, EmptyBasketOrderRecord(), kBasketAllocationFailureText);
}
int GrowBasketOrderStore() { return Grow(BasketStore().records, EmptyBasketOrderRecord(), kBasketExpansionFailureText); }
int AllocKilledBasketOrders() {
  BasketStoreState& s = BasketStore();
  return Alloc(s.killed, s.killedCount, OrderRecord{}, kKilledAllocationFailureText);
}
int GrowKilledBasketOrders() { return Grow(BasketStore().killed, OrderRecord{}, kKilledExpansionFailureText); }

int AllocBasketClientList() {
  BasketStoreState& s = BasketStore();
  if (!Alloc(s.clients, s.clientCount, BasketClientEntry{}, kClientAllocationFailureText)) return 0;
  // Entry 0 keeps basket order id 0, so BuildBasketClientList finds that id already listed and
  // adds no entry for records still without a host number.
  CopyBasketText(s.clients[0].ClientId, kAllClientsText);
  s.clientCount = 1;
  return 1;
}
int GrowBasketClientList() { return Grow(BasketStore().clients, BasketClientEntry{}, kClientExpansionFailureText); }

int EnsureBasketRecord(int32_t index) {
  BasketStoreState& s = BasketStore();
  if (index < 0) return 0;
  // Grows step by step: index 25 in a store of 10 records takes two steps, to 20 and then 30.
  while (size_t(index) >= s.records.size())
    if (!GrowBasketOrderStore()) return 0;
  return 1;
}

BasketOrderRecord* BasketRecordAt(int32_t index) {
  auto& records = BasketStore().records;
  return index >= 0 && size_t(index) < records.size() ? &records[size_t(index)] : nullptr;
}

BasketOrderRecord* AppendBasketOrderRecord() {
  BasketStoreState& s = BasketStore();
  if (!EnsureBasketRecord(s.count)) return nullptr;
  BasketOrderRecord& r = s.records[size_t(s.count++)];
  // The slot may hold bytes of an earlier use, so it is reset here. The returned pointer is valid
  // until the store grows again.
  r = EmptyBasketOrderRecord();
  return &r;
}

// A slot can be reused, so the index alone proves nothing; the slot must be occupied and carry the
// same scrip code.
bool BasketRecordHoldsItsOrder(const BasketOrderRecord& record) {
  const OrderRecord* o = OrderAt(record.OrderIndex);
  return o && o->State != kOrderFree && o->ScripCode == record.ScripCode;
}

// Needs the record's index to still point into the order table, so it must run before the order's
// slot is freed. It changes the record's index but not its Status; the caller has to set a killed
// status, which tells readers that the index now refers to the copies.
int CopyToKilledBasketOrders(int32_t recordIndex) {
  BasketStoreState& s = BasketStore();
  BasketOrderRecord* r = BasketRecordAt(recordIndex);
  if (!r) return 0;
  const OrderRecord* order = OrderAt(r->OrderIndex);
  if (!order) return 0;
  while (size_t(s.killedCount) >= s.killed.size())
    if (!GrowKilledBasketOrders()) return 0;
  OrderRecord& copy = s.killed[size_t(s.killedCount)];
  copy = *order;
  copy.State = kBasketKilled;
  r->OrderIndex = s.killedCount++;
  return 1;
}

const OrderRecord* KilledBasketOrderAt(int32_t index) {
  const BasketStoreState& s = BasketStore();
  return index >= 0 && index < s.killedCount ? &s.killed[size_t(index)] : nullptr;
}

void UndoBasketBuild() {
  BasketStoreState& s = BasketStore();
  // Each order is freed before its record is cleared, because clearing loses the index.
  // NextOrderSlot ends at the lowest freed slot if that lies below its old value. LocationId alone
  // survives the clearing.
  for (int32_t i = s.basketFirstRecord; i < s.count; ++i) {
    BasketOrderRecord& r = s.records[size_t(i)];
    if (OrderAt(r.OrderIndex)) {
      FreeOrderRecord(r.OrderIndex);
      // The freed slot is the next one taken again.
      if (r.OrderIndex < OrderTable().NextOrderSlot) OrderTable().NextOrderSlot = r.OrderIndex;
    }
    const int64_t location = r.LocationId;
    r = EmptyBasketOrderRecord();
    r.LocationId = location;
  }
  s.count = s.basketFirstRecord;
  s.nextRecordToSend = s.basketFirstRecord;
  RefreshBasketKeyIndex();
}

int CompactBasketOrderStore() {
  BasketStoreState& s = BasketStore();
  std::unordered_set<CompactKey, CompactKeyHash> seen;
  // The first record of each key stays as it is; later ones get status 0, which the copying pass
  // below leaves out.
  for (int32_t i = 0; i < s.count; ++i) {
    BasketOrderRecord& r = s.records[size_t(i)];
    if (!seen.insert({r.BasketOrderId, r.ExchangeOrderId, r.ScripCode}).second) r.Status = kBasketNoOrder;
  }
  std::vector<BasketOrderRecord> kept;
  try {
    kept.reserve(size_t(s.count));
  } catch (const std::bad_alloc&) {
    ErrorBox(s.basketWindow, "Memory allocation failure");
    return 0;
  }
  for (int32_t i = 0; i < s.count; ++i)
    if (IsKeptBasketStatus(s.records[size_t(i)].Status)) kept.push_back(s.records[size_t(i)]);
  for (int32_t i = 0; i < s.count; ++i) s.records[size_t(i)] = BasketOrderRecord{};
  // Kept records close up in their old order: statuses 1, 19, 84 become 1, 84, and the third
  // record moves from index 2 to 1. Indices therefore change, which is why the key snapshot is
  // rebuilt next.
  for (size_t i = 0; i < kept.size(); ++i) s.records[i] = kept[i];
  s.count = int32_t(kept.size());
  RefreshBasketKeyIndex();
  return 1;
}

int BuildBasketClientList() {
  BasketStoreState& s = BasketStore();
  std::unordered_set<uint64_t> listed;
  // Seeding with the present entries makes repeated calls add only new ids.
  for (int32_t e = 0; e < s.clientCount; ++e) listed.insert(uint64_t(s.clients[size_t(e)].BasketOrderId));
  for (int32_t i = 0; i < s.count; ++i) {
    const BasketOrderRecord& r = s.records[size_t(i)];
    if (r.ClientId[0] == '\0' || listed.count(uint64_t(r.BasketOrderId))) continue;
    while (size_t(s.clientCount) >= s.clients.size())
      if (!GrowBasketClientList()) return 0;
    BasketClientEntry& e = s.clients[size_t(s.clientCount++)];
    e = BasketClientEntry{};
    CopyBasketText(e.ClientId, BasketText(r.ClientId));
    CopyBasketText(e.Tag, BasketText(r.Tag));
    e.BasketOrderId = r.BasketOrderId;
    listed.insert(uint64_t(r.BasketOrderId));
  }
  for (int32_t e = 0; e < s.clientCount; ++e) {
    BasketClientEntry& entry = s.clients[size_t(e)];
    if (BasketText(entry.ClientId).find_first_not_of(" \t") == std::string_view::npos)
      CopyBasketText(entry.ClientId, kAllClientsText);
  }
  return 1;
}

double GetBasketExecutedAmount(uint64_t basketOrderId) {
  const BasketStoreState& s = BasketStore();
  // Records of the basket order by key; a key two records carry counts twice.
  std::unordered_map<BasketKey, int32_t, BasketKeyHash> mine;
  for (int32_t i = 0; i < s.count; ++i) {
    const BasketOrderRecord& r = s.records[size_t(i)];
    // Counting per key lets the trade loop below run once over the trade book with a single lookup
    // per trade.
    if (r.BasketOrderId == basketOrderId) ++mine[{r.ExchangeOrderId, r.ScripCode}];
  }
  // -1.0 tells "no such basket order" apart from 0.0, which means its records have no trades yet.
  if (mine.empty()) return -1.0;
  const auto& master = ScripMaster().scripMaster;
  int64_t sum = 0;
  for (int32_t t = 0; t < TradeCount(); ++t) {
    const TradeRecord* trade = TradeAt(t);
    const int32_t scrip = FindScripById(TradeText(trade->ScripId));
    if (scrip < 0 || size_t(scrip) >= master.size()) continue;
    const auto it = mine.find({trade->OrderId, master[size_t(scrip)].ScripCode});
    // The sum stays in integers and is scaled once at the end: a rate of 250,000 times a quantity
    // of 40 gives 10,000,000, returned as 1.0.
    if (it != mine.end()) sum += int64_t(trade->Rate) * trade->Quantity * it->second;
  }
  return double(sum) / 10'000'000.0;
}

void RefreshBasketKeyIndex() {
  BasketStoreState& s = BasketStore();
  std::unordered_map<BasketKey, int32_t, BasketKeyHash> index;
  index.reserve(size_t(s.count));
  for (int32_t i = 0; i < s.count; ++i) {
    const BasketOrderRecord& r = s.records[size_t(i)];
    // A record without a status or an exchange order id names no order (while
    // a basket is built the field holds a market value).
    if (r.Status == kBasketNoOrder || r.ExchangeOrderId == 0) continue;
    // emplace leaves an existing key alone, so the lowest record index wins when two records share
    // a key.
    index.emplace(BasketKey{r.ExchangeOrderId, r.ScripCode}, i);
  }
  // The map is built without the lock and only swapped under it, so the trade thread waits
  // briefly. The old map is destroyed after the lock is released.
  std::lock_guard lock(s.keyMutex);
  s.firstByKey.swap(index);
}

// The answer is as old as the last refresh. Note that the parameters come in the opposite order to
// the fields of the key.
int32_t FindBasketRecord(int32_t scripCode, int64_t exchangeOrderId) {
  BasketStoreState& s = BasketStore();
  std::lock_guard lock(s.keyMutex);
  const auto it = s.firstByKey.find({exchangeOrderId, scripCode});
  return it == s.firstByKey.end() ? -1 : it->second;
}
