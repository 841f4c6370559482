/*
 * Keeps the order records in blocks, with a hash index beside them, and moves orders between the
 * book's list windows. AllocOrderTable must run first; NewOrderRecord then claims a free record,
 * growing the table when none is left, and writes it with exchange order id 0. Once SetOrderKey
 * stores a non-zero id, FindOrderIndex can find the order, until FreeOrderRecord or a new id takes
 * that key out. HighestOrderIndex decides which records readers may touch, so it is raised only
 * after the records behind it are initialised. The row functions at the end work on list windows
 * solely through the hooks in OrderTableState.
 */
#include "workstation/orders/book/order_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ipc/shared_objects.h"
#include "platform/window/message_box.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

// The state is created on first use and replaced as a whole by ResetOrderTable, so a reference
// obtained from OrderTable before a reset must not be used after it.
std::unique_ptr<OrderTableState>& OrderTablePointer() {
  static std::unique_ptr<OrderTableState> state = std::make_unique<OrderTableState>();
  return state;
}

int Box(OrderTableState& s, std::string_view text, std::string_view caption, uint32_t type) {
  return s.services.showBox ? s.services.showBox(text, caption, type) : 0;
}

// The acquire load pairs with the release stores in AllocOrderTable and GrowOrderTable: a thread
// that sees the higher index also sees the initialised records below it.
bool InTable(const OrderTableState& s, int32_t index) {
  return index >= 0 && index <= s.HighestOrderIndex.load(std::memory_order_acquire);
}

// Makes no bounds check against HighestOrderIndex, because InitOrderRecords needs it for records
// that are not yet part of the table. Other callers check InTable or stay within the loaded
// highest index first.
OrderRecord& RecordAt(OrderTableState& s, int32_t index) { return *s.records.At(index); }

OrderRecord FreeRecord() {
  OrderRecord r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// Blocks are added whole; the memory limit of a test counts the table's records.
constexpr int32_t kNoBlockLimit = int32_t(kOrderTableBlocks) * kOrderBlockRecords;

// The caller must hold indexMutex. Takes one record out of a key's holders and leaves the lowest
// remaining index in byKey. An index that is not among the holders changes nothing.
void IndexRemove(OrderTableState& s, const OrderKey& key, int32_t index) {
  if (key.exchangeOrderId == 0) return;
  auto found = s.byKey.find(key);
  if (found == s.byKey.end()) return;
  auto more = s.moreByKey.find(key);
  if (found->second == index) {
    if (more == s.moreByKey.end()) {
      s.byKey.erase(found);
      return;
    }
    // Others are kept in ascending order, so the front is the next lowest holder. With records 7,
    // 12 and 40 under one key, removing 7 moves 12 into byKey and leaves 40 in moreByKey.
    found->second = more->second.front();
    more->second.erase(more->second.begin());
  } else if (more != s.moreByKey.end()) {
    std::vector<int32_t>& others = more->second;
    others.erase(std::remove(others.begin(), others.end(), index), others.end());
  }
  // An empty list must not stay behind: the branch above takes an entry in moreByKey as proof that
  // there is a front element to promote.
  if (more != s.moreByKey.end() && more->second.empty()) s.moreByKey.erase(more);
}

// The caller must hold indexMutex. Id 0 is not indexed, since every free or unaccepted record
// carries it.
void IndexAdd(OrderTableState& s, const OrderKey& key, int32_t index) {
  if (key.exchangeOrderId == 0) return;
  auto [found, added] = s.byKey.try_emplace(key, index);
  if (added) return;
  int32_t other = index;
  // Keeps the lowest index in byKey whatever the order of arrival. If 12 holds the key and 7 is
  // added, 7 takes its place and 12 goes to the sorted list.
  if (index < found->second) std::swap(other, found->second);
  std::vector<int32_t>& others = s.moreByKey[key];
  others.insert(std::lower_bound(others.begin(), others.end(), other), other);
}

// Copies at most 11 characters, NUL-terminated and zero-filled.
void CopyClientId(char (&field)[12], std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// A collision costs only time, as the equality of OrderKey decides the match: id 10 with code 31
// and id 11 with code 0 both hash to 341.
size_t OrderKeyHash::operator()(const OrderKey& key) const noexcept {
  // The host numbers its orders one after the other; the scrip code only
  // tells apart the rare equal numbers of two segments.
  return size_t(uint64_t(key.exchangeOrderId) * 31u + uint32_t(key.scripCode));
}

OrderTableServices PlatformOrderTableServices() {
  OrderTableServices services;
  services.showBox = [](std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(0, text, caption, type);
  };
  services.scripOfIndex = [](int32_t scripIndex, int32_t& scripCode, char& segment) {
    const ScripMasterState& master = ScripMaster();
    // An index outside the scrip master is refused before either output is written.
    if (scripIndex < 0 || size_t(scripIndex) >= master.scripMaster.size()) return false;
    scripCode = master.scripMaster[size_t(scripIndex)].ScripCode;
    segment = master.scripMaster[size_t(scripIndex)].Segment;
    return true;
  };
  services.locationId = [] { return Session().locationId; };
  return services;
}

OrderTableState& OrderTable() { return *OrderTablePointer(); }

void ResetOrderTable() { OrderTablePointer() = std::make_unique<OrderTableState>(); }

int AllocOrderTable() {
  OrderTableState& s = OrderTable();
  // The table is made empty for readers before its blocks are cleared.
  s.HighestOrderIndex.store(-1, std::memory_order_release);
  s.records.Clear();
  {
    // The lock ends with this scope because InitOrderRecords takes the same non-recursive mutex
    // further down.
    std::lock_guard lock(s.indexMutex);
    s.byKey.clear();
    s.moreByKey.clear();
  }
  s.executedRowCount = 0;
  s.returnedRowCount = 0;
  // A limit below one block fails without trying to allocate. The size then stays 0, so OrderAt
  // returns nullptr for every index.
  if (s.memoryLimitRecords < kOrderBlockRecords || !s.records.AddBlock(FreeRecord(), kNoBlockLimit)) {
    s.blockBytes = 0;
    Box(s, kOrdersAllocationFailureText, kOrdersErrorCaption, platform::MB_ICONSTOP);
    return 0;
  }
  const int32_t highest = InitOrderRecords(0);
  s.blockBytes = size_t(highest + 1) * sizeof(OrderRecord);
  s.HighestOrderIndex.store(highest, std::memory_order_release);
  return 1;
}

int32_t InitOrderRecords(int32_t start) {
  OrderTableState& s = OrderTable();
  // The last block is cut short by the index limit: from start 65,000 the end is 65,536, so 536
  // records are initialised and 65,535 is returned.
  const int32_t end = std::min({start + kOrderBlockRecords, s.records.Capacity(), kMaxOrderRecords});
  std::lock_guard lock(s.indexMutex);
  for (int32_t i = start; i < end; ++i) {
    OrderRecord& r = RecordAt(s, i);
    // The key has to leave the index before the record is zeroed, while it can still be read.
    // SetOrderKey cannot do this here: it rejects indexes above HighestOrderIndex and would lock
    // indexMutex a second time.
    IndexRemove(s, {r.ScripCode, r.ExchangeOrderId}, i);
    std::memset(&r, 0, sizeof r);
    r.NextFree = uint16_t(i + 1);
    r.ClientType = kClientTypeClient;
    r.KindTag = kFreeKindTag;
  }
  // Ends the chain inside the block. The test covers a start at or past the capacity, where no
  // record was initialised.
  if (end > start) RecordAt(s, end - 1).NextFree = kLastInBlock;
  // The next search starts in this block, which is how NewOrderRecord finds a slot right after a
  // growth.
  s.NextOrderSlot = start;
  return end - 1;
}

// Only looks and reserves nothing: the same slot is returned again until its State is no longer
// kOrderFree.
int32_t NextFreeOrderSlot() {
  OrderTableState& s = OrderTable();
  if (s.NextOrderSlot < 0) s.NextOrderSlot = 0;
  const int32_t highest = s.HighestOrderIndex.load(std::memory_order_acquire);
  for (int32_t i = s.NextOrderSlot; i <= highest; ++i) {
    if (RecordAt(s, i).State == kOrderFree) return i;
  }
  return -1;
}

int GrowOrderTable() {
  OrderTableState& s = OrderTable();
  const int32_t size = s.HighestOrderIndex + 1;
  // Indexes travel in 16 bits: the table's end, not a memory failure.
  if (size >= kMaxOrderRecords) return 0;
  platform::NamedMutex& mutex = HostLink().g_hGetOrderIndex;
  // A failed wait is reported and the growth goes on, as the trade thread
  // cannot be waiting on a mutex that does not exist.
  const bool held = mutex.Wait() != platform::WaitResult::kFailed;
  if (!held) Box(s, kOrderIndexWaitErrorText, kOrderIndexHandleName, platform::MB_OK);
  // From 1000 records this asks for 2000; from 65,000 it asks for 65,536, not 66,000.
  const int32_t grown = std::min(size + kOrderBlockRecords, kMaxOrderRecords);
  int result = 0;
  // A block that cannot be had leaves the table as it was.
  if (grown <= s.memoryLimitRecords && s.records.AddBlock(FreeRecord(), kNoBlockLimit)) {
    // The new records are initialised before the size shows them to a reader.
    const int32_t highest = InitOrderRecords(size);
    s.blockBytes = size_t(highest + 1) * sizeof(OrderRecord);
    // Published last, so that a reader who passes InTable with a new index finds a finished
    // record.
    s.HighestOrderIndex.store(highest, std::memory_order_release);
    result = 1;
  }
  // Released only if the wait succeeded, since otherwise this thread does not own the mutex.
  if (held && !mutex.Release()) Box(s, kOrderIndexReleaseErrorText, kOrderIndexHandleName, platform::MB_OK);
  // Shown after the release, so that the mutex is not held while the box is open.
  if (!result) Box(s, kOrdersExpansionFailureText, kOrdersErrorCaption, platform::MB_ICONSTOP);
  return result;
}

int32_t QuantityTextToInt(std::string_view text) {
  text = Trim(text);
  // strtol needs a terminating NUL, which a string_view does not promise. A text such as "12abc"
  // gives 12, an empty one 0.
  std::string copy(text);
  return int32_t(std::strtol(copy.c_str(), nullptr, 10));
}

std::optional<int32_t> RateTextToUnits(std::string_view rateText, char segment) {
  std::string copy(Trim(rateText));
  const double value = std::strtod(copy.c_str(), nullptr);
  // strtod also accepts texts such as "inf" and "nan", which have no integer value to convert to.
  if (!std::isfinite(value)) return std::nullopt;
  const bool currency = segment == 'X';
  // Half a unit is added because the conversion to int32_t truncates and a decimal may be stored
  // slightly too low: 0.29 x 100 can come out just under 29, while (0.29 + 0.005) x 100 is about
  // 29.5 and gives 29. For segment 'X', 83.1234 becomes 831234.
  const double units = currency ? (std::fabs(value) + 0.00005) * 10000.0 : (std::fabs(value) + 0.005) * 100.0;
  // The units must fit the record's 32-bit rate whole; their low 32 bits
  // would be another rate.
  if (units >= 2147483648.0) return std::nullopt;
  const auto whole = int32_t(units);
  // Rounding was done on the magnitude, so the sign goes back last and -12.34 gives -1234, the
  // mirror of 12.34. The limit is symmetric too: -21474836.48 is refused like its positive
  // counterpart.
  return value < 0 ? -whole : whole;
}

// Works in two phases: scrip, rate and slot are settled first, each able to refuse, then the
// record is filled without a further way out. EntrySource must already be set by the submitting
// window, as it decides where the client type comes from.
NewOrderResult NewOrderRecord(int32_t scripIndex, int32_t origin, const OrderEntryTexts& texts) {
  OrderTableState& s = OrderTable();
  if (scripIndex == -1) return {-1, kUnknownScripText};
  int32_t scripCode = 0;
  char segment = 0;
  if (!s.services.scripOfIndex || !s.services.scripOfIndex(scripIndex, scripCode, segment)) {
    return {-1, kUnknownScripText};
  }
  // Everything that can refuse the order is settled before a record is touched.
  const std::optional<int32_t> rate = RateTextToUnits(texts.rateText, segment);
  if (!rate) return {-1, kRateTooLargeText};

  int32_t slot = NextFreeOrderSlot();
  if (slot == -1) {
    if (s.HighestOrderIndex + 1 >= kMaxOrderRecords) return {-1, kOrderTableFullText};
    if (!GrowOrderTable()) return {-1, kOrdersExpansionFailureText};
    slot = NextFreeOrderSlot();
    if (slot == -1) return {-1, kOrdersExpansionFailureText};
  }
  // Remembers this slot as the start of the next search. If the order is freed again before
  // another is entered, its record is the first one reused.
  s.NextOrderSlot = slot;

  OrderRecord& r = RecordAt(s, slot);
  r.ScripIndex = scripIndex;
  // The id stays 0 until the exchange order id is known, so the new order is not yet in the index;
  // until then it is reached by its table index.
  SetOrderKey(slot, scripCode, 0);
  r.Side = texts.sideText.empty() ? 0 : texts.sideText.front();
  r.Rate = *rate;
  r.PendingQty = QuantityTextToInt(texts.quantityText);
  r.RevealedQty = QuantityTextToInt(texts.revealedQuantityText);
  // At entry the total, pending and entry quantities are equal, with nothing executed.
  r.TotalQty = r.PendingQty;
  r.EntryQty = uint32_t(r.PendingQty);
  CopyClientId(r.ClientId, Trim(texts.clientIdText));
  r.ExecutedQty = 0;
  r.ExecutedValue = 0;
  r.LastTradeNo = 0;
  std::memset(r.OrderStamp, 0, sizeof r.OrderStamp);
  r.KindTag = 1;
  r.HostTag = 0;
  r.LocationId = s.services.locationId ? s.services.locationId() : 0;

  const int32_t entrySource = OrderRequests().EntrySource;
  if (entrySource == kEntrySourceOrderEntry) {
    // A row outside the table leaves the client type the record already has, which is
    // kClientTypeClient after initialising or freeing.
    if (texts.clientTypeRow >= 0 && size_t(texts.clientTypeRow) < ClientTypeTable.size()) {
      const ClientTypeRow& row = ClientTypeTable[size_t(texts.clientTypeRow)];
      // Depends on Side set above: 'B' takes the buy code, any other side the sell code.
      r.ClientType = uint16_t(r.Side == 'B' ? row.BuyCode : row.SellCode);
    }
  } else if (entrySource == kEntrySourceBatch) {
    r.ClientType = texts.batchClientType;
  }

  switch (texts.retentionRow) {
    case 0: r.Retention = kRetentionEndOfToday; break;
    case 1: r.Retention = kRetentionEndOfSession; break;
    case 2: r.Retention = kRetentionIoc; break;
    default: r.Retention = kRetentionNone; break;
  }

  switch (origin) {
    case kOriginLimit:
    case kOriginLimit21:
    case kOriginSlpLimit:
    case kOriginSlpTakeBorrow:
    case kOriginSlpHitLend: r.OrderType = 'L'; break;
    case kOriginSlpMarket: r.OrderType = 'M'; break;
    case kOriginBasketMarket: r.OrderType = 'M'; break;
    case kOriginProtectedMarket: r.OrderType = 'G'; break;
    case kOriginOddLot: r.OrderType = 'O'; break;
    case kOriginBlockDeal: r.OrderType = 'K'; break;
    case kOriginMinFill17:
    case kOriginMinFill18:
      r.OrderType = 'C';
      // For 'C' orders KindTag carries the minimum fill quantity in place of the 1 set above.
      r.KindTag = QuantityTextToInt(texts.minimumFillText);
      break;
    case kOriginBatch:
      r.OrderType = texts.batchOrderType;
      r.KindTag = 2;
      break;
    // The remaining origins leave OrderType as the record holds it and KindTag at 1.
    default: break;
  }
  // The dormant order windows answer their own orders: a reply to one
  // reaches neither the order entry window's fields nor its buttons.
  if (origin >= kOriginLimit21 && origin <= kOriginSlpHitLend) r.KindTag = kDormantWindowKindTag;
  // Claims the record, so origin must not be 0: until this line State is still kOrderFree and
  // NextFreeOrderSlot would offer the slot again.
  r.State = uint16_t(origin);
  return {slot, {}};
}

OrderRecord* OrderAt(int32_t index) {
  OrderTableState& s = OrderTable();
  return InTable(s, index) ? &RecordAt(s, index) : nullptr;
}

int32_t OrderTableSize() { return OrderTable().HighestOrderIndex.load(std::memory_order_acquire) + 1; }

// Moves the record from its old key to the new one under a single lock, so FindOrderIndex never
// sees the index half changed. The old key is read first, as IndexRemove needs it after the fields
// are due to change. Callers must not hold indexMutex.
void SetOrderKey(int32_t index, int32_t scripCode, int64_t exchangeOrderId) {
  OrderTableState& s = OrderTable();
  if (!InTable(s, index)) return;
  OrderRecord& r = RecordAt(s, index);
  const OrderKey old{r.ScripCode, r.ExchangeOrderId};
  const OrderKey next{scripCode, exchangeOrderId};
  if (old == next) return;
  std::lock_guard lock(s.indexMutex);
  IndexRemove(s, old, index);
  r.ScripCode = scripCode;
  r.ExchangeOrderId = exchangeOrderId;
  IndexAdd(s, next, index);
}

int32_t ScanOrderIndex(int32_t scripCode, int64_t exchangeOrderId) {
  OrderTableState& s = OrderTable();
  const int32_t highest = s.HighestOrderIndex.load(std::memory_order_acquire);
  for (int32_t i = 0; i <= highest; ++i) {
    const OrderRecord& r = RecordAt(s, i);
    if (r.ScripCode == scripCode && r.ExchangeOrderId == exchangeOrderId) return i;
  }
  return -1;
}

// For a non-zero id, byKey holds the lowest index with the key, the same answer the ascending scan
// gives when an id occurs twice.
int32_t FindOrderIndex(int32_t scripCode, int64_t exchangeOrderId) {
  OrderTableState& s = OrderTable();
  // Order id 0 is every free record's: no caller searches with it, and the
  // index leaves it to the scan.
  if (exchangeOrderId == 0) return ScanOrderIndex(scripCode, exchangeOrderId);
  std::lock_guard lock(s.indexMutex);
  auto found = s.byKey.find({scripCode, exchangeOrderId});
  return found == s.byKey.end() ? -1 : found->second;
}

// NextOrderSlot is not moved back, so a record freed below it is not offered again by
// NextFreeOrderSlot.
void FreeOrderRecord(int32_t index) {
  OrderTableState& s = OrderTable();
  if (!InTable(s, index)) return;
  OrderRecord& r = RecordAt(s, index);
  // The link belongs to the block's chain, not to the order, so it is carried over the zeroing.
  const uint16_t link = r.NextFree;
  // Must come before the memset: with the key already zeroed, the index entry could no longer be
  // found and would keep pointing at this record.
  SetOrderKey(index, 0, 0);
  std::memset(&r, 0, sizeof r);
  r.NextFree = link;
  r.ClientType = kClientTypeClient;
  r.KindTag = kFreeKindTag;
}

bool IsLiveOrder(const OrderRecord& record) {
  switch (record.State) {
    case kOrderFree:
    case kOrderDeleted:
    case kOrderReturned:
    case kOrderExecuted: return false;
    // Covers pending orders and those awaiting a modify or delete reply. An add still in process
    // has an origin code as State but id 0, so it is not live.
    default: return record.ExchangeOrderId != 0;
  }
}

// ---- Row moves ----------------------------------------------------------------------------

int AddPendingOrderItem(int32_t orderIndex) {
  // The result is 1 even for an index outside the table or an order the filter leaves out.
  OrderTableState& s = OrderTable();
  if (InTable(s, orderIndex)) s.lists.pendingFilteredInsert(orderIndex);
  return 1;
}

void InsertPendingOrderRow(int32_t orderIndex) {
  OrderTableState& s = OrderTable();
  if (!InTable(s, orderIndex)) return;
  OrderListHooks& l = s.lists;
  if (!l.findPendingRow.Available()) return;
  if (l.findPendingRow(orderIndex) < 0) {
    // Inserted at the top without regard to order; the posted refresh leaves the placing to the
    // sort thread. An order already listed is not inserted twice.
    l.insertPendingRow(0, orderIndex);
    l.postPendingSort(AM_PENDSORT_REFRESH);
  }
  // The new row need not share the focused row's scrip: the footer shows
  // the focused row's totals whatever was inserted.
  l.refreshPendingTotals(-1, 1);
}

// Redraws an order by deleting its row and inserting it at the same position. An order that is not
// listed stays unlisted.
void RefreshPendingOrderItem(int32_t orderIndex, int mode) {
  OrderTableState& s = OrderTable();
  if (!InTable(s, orderIndex)) return;
  OrderListHooks& l = s.lists;
  if (!l.findPendingRow.Available()) return;
  const int row = l.findPendingRow(orderIndex);
  if (row < 0) return;
  l.deletePendingRow(row);
  l.insertPendingRow(row, orderIndex);
  // Deleting the row may have taken the selection with it; focus then returns to the row even when
  // mode is not 0.
  if (mode == 0 || l.selectedPendingRow() < 0) l.setPendingRowFocus(row, true);
}

void RemovePendingOrderItem(int32_t orderIndex) {
  OrderTableState& s = OrderTable();
  OrderListHooks& l = s.lists;
  if (!l.findPendingRow.Available()) return;
  const int row = l.findPendingRow(orderIndex);
  if (row < 0) return;
  // Compared before the delete, because row numbers and the selection can change with it. Only the
  // selected order's values are in the modify panel, so removing another row leaves the panel
  // alone.
  if (row == l.selectedPendingRow()) ClearPendingModifyFields();
  l.deletePendingRow(row);
  if (l.pendingRowCount() == 0) l.blankPendingFooter();
  l.refreshPendingTotals(-1, 1);
  l.postPendingSort(AM_PENDSORT_RESYNC);
}

int AddExecutedOrderItem(int32_t orderIndex) {
  OrderTableState& s = OrderTable();
  if (!InTable(s, orderIndex)) return 1;
  OrderListHooks& l = s.lists;
  OrderRecord& r = RecordAt(s, orderIndex);
  if (r.State == kOrderExecuted) {
    if (r.ExecutedQty != 0 && l.findExecutedRow.Available()) {
      const int row = l.findExecutedRow(orderIndex);
      // A replaced row goes in again at the counter's place; the counter
      // counts it already, unless it had no row before.
      if (row >= 0) l.deleteExecutedRow(row);
      l.insertExecutedRow(s.executedRowCount, orderIndex);
      if (row < 0) ++s.executedRowCount;
    }
  } else {
    // The state changes even when nothing was executed, but only an order with an executed
    // quantity gets a row and is counted.
    r.State = kOrderExecuted;
    if (r.ExecutedQty != 0) {
      l.insertExecutedRow(s.executedRowCount, orderIndex);
      ++s.executedRowCount;
    }
  }
  l.sortExecutedRows();
  return 1;
}

void RemoveExecutedOrderItem(int32_t orderIndex) {
  OrderTableState& s = OrderTable();
  OrderListHooks& l = s.lists;
  if (!l.findExecutedRow.Available()) return;
  const int row = l.findExecutedRow(orderIndex);
  if (row < 0) return;
  l.deleteExecutedRow(row);
  // Kept in step with the list, as the counter is the insert position for the next executed row.
  // The order's State is not changed here.
  if (s.executedRowCount > 0) --s.executedRowCount;
}

void AddReturnedOrderItem(int32_t orderIndex) {
  OrderTableState& s = OrderTable();
  if (!InTable(s, orderIndex)) return;
  // While the list is frozen the order is neither inserted nor counted, so the counter still
  // matches the rows added here.
  if (s.lists.returnedListFrozen.Available() && s.lists.returnedListFrozen()) return;
  s.lists.insertReturnedRow(s.returnedRowCount, orderIndex);
  ++s.returnedRowCount;
}

void ClearPendingModifyFields() { OrderTable().lists.clearModifyPanel(); }
