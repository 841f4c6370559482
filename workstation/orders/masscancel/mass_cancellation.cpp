/*
 * Carries out a mass cancellation that arrives in one or more parts. ApplyOrderMassCancellation
 * reads each part: the first collects the matching pending orders and stop-loss orders into the
 * store, a later one marks stored entries as spared, and the last, which may also be the first,
 * cancels the rest and frees the store. The store's collecting flag tells a first part from a
 * later one. An entry holds a table index and an exchange order id, and both are checked against
 * the table again before anything is cancelled, since orders can change between parts.
 */
#include "workstation/orders/masscancel/mass_cancellation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/masscancel/mass_cancel_store.h"
#include "workstation/orders/notices/stop_loss_replies.h"

namespace {

// Set while a stop-loss order's booking is given back.
bool g_givingBackStopLoss = false;

std::unique_ptr<MassCancelHooks>& HooksPointer() {
  static std::unique_ptr<MassCancelHooks> hooks = std::make_unique<MassCancelHooks>();
  return hooks;
}

void Log(std::string_view line) {
  if (MassCancellation().log) MassCancellation().log(line);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The two-digit number at `at` of the date-time text; 0 unless both are digits.
uint8_t TwoDigits(std::string_view text, size_t at) {
  // Text that is too short or not numeric gives 0 instead of failing the whole part.
  if (at + 1 >= text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1])) return 0;
  return uint8_t((text[at] - '0') * 10 + (text[at + 1] - '0'));
}

const ScripMasterRecord* ScripAt(int32_t scripIndex) {
  const auto& master = ScripMaster().scripMaster;
  return scripIndex >= 0 && size_t(scripIndex) < master.size() ? &master[size_t(scripIndex)] : nullptr;
}

// The index wins while it points into the scrip master, and the code is looked up only when it
// does not. The result can still be an index without a scrip, which ScripAt turns into nullptr.
int32_t KnownScrip(int32_t scripIndex, int32_t scripCode) {
  return ScripAt(scripIndex) ? scripIndex : FindScripByCode(scripCode);
}

int32_t SegmentNumber(char segment) {
  if (segment == 'P' || segment == 'C' || segment == 'F') return protocol::kMassCancelSegmentDerivatives;
  if (segment == 'X') return protocol::kMassCancelSegmentCurrency;
  // Any other segment letter counts as equity.
  return protocol::kMassCancelSegmentEquity;
}

double Price(int32_t rate, int32_t scripIndex) {
  const ScripMasterRecord* scrip = ScripAt(scripIndex);
  // 12345 becomes 1.2345 in segment 'X' and 123.45 elsewhere, also when the scrip is not found.
  return scrip && scrip->Segment == 'X' ? rate / 10000.0 : rate / 100.0;
}

// Room for one more entry: the first block, or 500 more entries once the count passed the last index.
bool StoreHasRoom() {
  MassCancelStore& s = MassCancelOrders();
  if (s.block.empty()) return AllocMassCancelStore() == 1;
  // A first block of 500 has last index 499, so the entry to be written at count 500 is the first
  // that makes it grow.
  if (s.count > s.lastIndex) return GrowMassCancelStore() == 1;
  return true;
}

// False when the store could not take it (its box was shown).
bool AddEntry(const MassCancelPart& part, char kind, char side, int32_t scripCode, int64_t orderId,
              int32_t scripIndex, int32_t tableIndex) {
  // Room has to be made before the reference below is taken, because growing can move the block.
  if (!StoreHasRoom()) return false;
  MassCancelStore& s = MassCancelOrders();
  MassCancelEntry& e = s.block[size_t(s.count)];
  std::memset(&e, 0, sizeof e);
  e.scripCode = scripCode;
  e.kind = kind;
  e.side = side;
  std::memcpy(e.time, part.time, sizeof e.time);
  std::memcpy(e.date, part.date, sizeof e.date);
  e.exchangeOrderId = orderId;
  e.scripIndex = scripIndex;
  e.tableIndex = tableIndex;
  e.state = kMassCancelToCancel;
  ++s.count;
  return true;
}

// An order spared by the first part itself is turned away here and never enters the store. When
// the reason is end of session, orders with another retention are left out as well.
bool Candidate(const MassCancelPart& part, uint16_t state, uint16_t retention, int32_t scripCode,
               int32_t scripIndex, int64_t orderId) {
  if (state != kOrderPending) return false;
  if (part.reason == protocol::kMassCancelEndOfSession && retention != kRetentionEndOfSession) return false;
  if (!MassCancelMatches(part, scripCode, scripIndex)) return false;
  return !part.spared.contains(orderId);
}

// The first part: every pending order, then every pending stop-loss order, that the notice names.
// A store that cannot grow keeps what it holds: those are cancelled on the last part.
void CollectCandidates(const MassCancelPart& part) {
  const int32_t size = OrderTableSize();
  for (int32_t i = 0; i < size; ++i) {
    const OrderRecord* o = OrderAt(i);
    if (!o || !Candidate(part, o->State, o->Retention, o->ScripCode, o->ScripIndex, o->ExchangeOrderId)) continue;
    if (!AddEntry(part, 'O', o->Side, o->ScripCode, o->ExchangeOrderId, o->ScripIndex, i)) return;
  }
  const std::vector<StopLossRecord>* table = StopLoss().table;
  // Without a stop-loss table the orders collected so far still stand.
  if (!table) return;
  for (size_t i = 0; i < table->size(); ++i) {
    const StopLossRecord& r = (*table)[i];
    if (!Candidate(part, r.state, r.retention, r.scripCode, r.scripIndex, r.exchangeOrderId)) continue;
    if (!AddEntry(part, 'S', r.side, r.scripCode, r.exchangeOrderId, r.scripIndex, int32_t(i))) return;
  }
}

// A later part: the entries it names as spared (and whose scrip it names) stay.
void SpareNamedEntries(const MassCancelPart& part) {
  MassCancelStore& s = MassCancelOrders();
  // Entries are added by the first part alone, so the index built here holds for all later parts.
  // An empty store leaves it empty, and the loop below then finds nothing.
  if (s.byOrderId.empty() && s.count > 0) {
    s.byOrderId.reserve(size_t(s.count));
    for (int32_t i = 0; i < s.count; ++i) s.byOrderId.emplace_back(int64_t(s.block[size_t(i)].exchangeOrderId), i);
    std::sort(s.byOrderId.begin(), s.byOrderId.end());
  }
  for (const int64_t id : part.spared) {
    // INT32_MIN sorts before any entry number, so the search lands on the first pair with this id.
    // The loop then takes all of them, as an order and a stop-loss order could carry the same id.
    auto it = std::lower_bound(s.byOrderId.begin(), s.byOrderId.end(), std::pair<int64_t, int32_t>{id, INT32_MIN});
    for (; it != s.byOrderId.end() && it->first == id; ++it) {
      MassCancelEntry& e = s.block[size_t(it->second)];
      if (e.state != kMassCancelToCancel) continue;
      // Being named is not enough: an entry whose scrip does not match this part's instrument,
      // product and segment is still cancelled.
      if (MassCancelMatches(part, e.scripCode, e.scripIndex)) e.state = kMassCancelSpared;
    }
  }
}

void ToMessageScreen(int32_t kind, const void* record, size_t size) {
  const MassCancelHooks& h = MassCancellation();
  if (!h.copyToMessageScreen) return;
  uint8_t block[kMassCancelScreenBlock] = {};
  // The kind fills the first four bytes and the record follows, cut off if it is longer than the
  // rest; a shorter one leaves zeros behind it.
  std::memcpy(block, &kind, sizeof kind);
  std::memcpy(block + sizeof kind, record, std::min(size, sizeof block - sizeof kind));
  h.copyToMessageScreen(block, kMassCancelScreenBlock);
}

// The entry's order, when it is still the pending order the entry names.
bool CancelOrder(const MassCancelEntry& e, int8_t reason) {
  OrderRecord* o = OrderAt(e.tableIndex);
  // The slot may have been filled, deleted or reused since the first part. The check also stops a
  // second entry for the same order, because the state is changed right after it.
  if (!o || o->State != kOrderPending || o->ExchangeOrderId != e.exchangeOrderId) return false;
  MassCancelHooks& h = MassCancellation();
  o->State = kOrderReturned;
  // Price takes its divisor from the scrip, so the index is put right before the booking is
  // released.
  if (!ScripAt(o->ScripIndex)) o->ScripIndex = FindScripByCode(o->ScripCode);
  h.releaseOrderBooking(o->PendingQty, Price(o->Rate, o->ScripIndex), o->ScripIndex, e.tableIndex);
  h.updateLimitCaptions();
  SetOrderStampTwoDigitYear(*o, e.time[0], e.time[1], e.time[2], e.date[0], e.date[1], e.date[2]);
  o->ReturnReason = kMassCancelReturnReason;
  o->ReturnDetail = reason;
  AddReturnedOrderItem(e.tableIndex);
  RemovePendingOrderItem(e.tableIndex);
  // Sent last, so the screen's copy has the new state, stamp and return reason.
  if (const OrderRecord* after = OrderAt(e.tableIndex)) ToMessageScreen(kMassCancelScreenOrder, after, sizeof *after);
  return true;
}

bool CancelStopLoss(const MassCancelEntry& e) {
  std::vector<StopLossRecord>* table = StopLoss().table;
  if (!table || e.tableIndex < 0 || size_t(e.tableIndex) >= table->size()) return false;
  StopLossRecord& r = (*table)[size_t(e.tableIndex)];
  if (r.state != SlPending || r.exchangeOrderId != e.exchangeOrderId) return false;
  MassCancelHooks& h = MassCancellation();
  r.state = SlReturned;
  // Without a limit rate the trigger rate values the booking: limit 0 and trigger 10550 give 105.5
  // outside segment 'X'.
  const int32_t rate = r.limitRate >= 1 ? r.limitRate : r.triggerRate;
  // The release hook gets a bare table index, which could belong to either table. The flag is up
  // just for this call, so the hook can ask MassCancelGivesBackStopLoss which one is meant.
  g_givingBackStopLoss = true;
  h.releaseOrderBooking(r.totalQty, Price(rate, KnownScrip(r.scripIndex, r.scripCode)), r.scripIndex, e.tableIndex);
  g_givingBackStopLoss = false;
  h.updateLimitCaptions();
  std::memcpy(r.time, e.time, sizeof r.time);
  std::memcpy(r.date, e.date, sizeof r.date);
  h.addReturnedStopLossItem(e.tableIndex);
  h.removeStopLossItem(e.tableIndex);
  return true;
}

int CancelCollected(int8_t reason) {
  MassCancelStore& s = MassCancelOrders();
  int cancelled = 0;
  for (int32_t i = 0; i < s.count; ++i) {
    // A copy, so the values stay good while the hooks run, whatever happens to the block.
    const MassCancelEntry e = s.block[size_t(i)];
    if (e.state != kMassCancelToCancel) continue;
    // Only orders that were really returned are counted; an entry that no longer fits its table is
    // passed over.
    if (e.kind == 'O' ? CancelOrder(e, reason) : e.kind == 'S' && CancelStopLoss(e)) ++cancelled;
  }
  // This also lowers the collecting flag, so the next notice starts a new collection.
  FreeMassCancelStore();
  return cancelled;
}

}  // namespace

bool MassCancelGivesBackStopLoss() { return g_givingBackStopLoss; }

MassCancelHooks& MassCancellation() { return *HooksPointer(); }

void ResetMassCancellation() { HooksPointer() = std::make_unique<MassCancelHooks>(); }

std::optional<MassCancelPart> ReadMassCancelPart(const uint8_t* notice, size_t length) {
  protocol::OrderMassCancellationNotice head{};
  protocol::ByteReader reader(notice, length);
  if (!reader.ReadRecord(head)) return std::nullopt;
  // The count is checked against the bytes received and the maximum before it is used to reserve
  // memory.
  const std::optional<size_t> count = protocol::BoundedCount(
      head.sparedCount, protocol::kMassCancelSparedOffset, sizeof(protocol::SparedOrder), length, kMaxSparedOrders);
  if (!count) return std::nullopt;
  MassCancelPart part;
  part.lastPart = head.lastPart == 1;
  part.reason = head.reason;
  const std::string_view when = protocol::FixedText(head.when);
  // Offset 2 skips the first two digits of a four-digit year. A time of 09:30:07 at offset 11
  // gives 9, 30 and 7.
  part.date[2] = TwoDigits(when, 2);
  part.date[1] = TwoDigits(when, 5);
  part.date[0] = TwoDigits(when, 8);
  part.time[0] = TwoDigits(when, 11);
  part.time[1] = TwoDigits(when, 14);
  part.time[2] = TwoDigits(when, 17);
  part.instrument = head.instrument;
  part.product = head.product;
  part.segment = head.segment;
  part.spared.reserve(*count);
  for (size_t i = 0; i < *count; ++i) {
    protocol::SparedOrder spared{};
    // A record that cannot be read refuses the whole part, since a shortened spared list would let
    // too many orders be cancelled.
    if (!reader.ReadRecord(spared)) return std::nullopt;
    part.spared.insert(int64_t(spared.exchangeOrderId));
  }
  return part;
}

bool MassCancelMatches(const MassCancelPart& part, int32_t scripCode, int32_t scripIndex) {
  // A part that names neither an instrument nor a product matches nothing, rather than everything.
  if (part.instrument == 0 && part.product == 0) return false;
  if (part.instrument != 0 && int64_t(scripCode) != part.instrument) return false;
  const ScripMasterRecord* scrip = ScripAt(KnownScrip(scripIndex, scripCode));
  // A scrip the master does not hold has neither product nor segment to match.
  if (!scrip) return false;
  if (part.product != 0 && part.product != int32_t(scrip->ProductId)) return false;
  // The segment must agree even when the instrument was named by its code.
  return SegmentNumber(scrip->Segment) == part.segment;
}

// Returns -1 for a refused part, 0 while more parts are to come, and the number of cancelled
// orders after the last one. A refused part leaves the store and its collecting flag as they were.
int ApplyOrderMassCancellation(const uint8_t* notice, size_t length) {
  const std::optional<MassCancelPart> part = ReadMassCancelPart(notice, length);
  if (!part) {
    // Cancelling without the spared list would return orders the host kept.
    Log("mass cancellation 1927 refused: shorter than its head or a spared count past its bytes");
    return -1;
  }
  // The first part collects. A later part only spares: were a part after a
  // first one that found nothing (or whose store failed) to collect anew, it
  // would return the orders the earlier parts spared.
  MassCancelStore& store = MassCancelOrders();
  if (!store.collecting) {
    CollectCandidates(*part);
    store.collecting = true;
  } else {
    SpareNamedEntries(*part);
  }
  // A notice of a single part reaches this straight after collecting, so its orders are cancelled
  // in the same call.
  if (!part->lastPart) return 0;
  return CancelCollected(part->reason);
}
