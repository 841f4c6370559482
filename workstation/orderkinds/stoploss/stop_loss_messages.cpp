/*
 * Applies the host's stop-loss pages and notices to the record table, the list rows and the group
 * limits. The download loaders turn entries into pending or returned records; the trigger handler
 * and the return functions move existing records out of the book. Orders are looked up by scrip
 * code and exchange order id, and the resulting record index is what table and lists share.
 * BookGroupValue takes or gives back a value computed from the record's present fields, so giving
 * back must come before those fields change.
 */
#include "workstation/orderkinds/stoploss/stop_loss_messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "protocol/byte_reader.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/book/scrip_master_record_at.h"

namespace {

bool Spread(const ScripMasterRecord& s) { return s.SpreadColumn28 == 'C' || s.SpreadColumn28 == 'S'; }

// The entries a page may hold: its count, bounded by 11 and by its bytes.
int EntryCount(const protocol::ByteReader& page) {
  // The header is 8 bytes, with the count at offset 4. A count of 9 on a page with room for 3
  // whole entries gives 3; a negative count or a page under 8 bytes gives 0.
  const int32_t count = page.At<int32_t>(4).value_or(0);
  const size_t fit = page.Length() < 8 ? 0 : (page.Length() - 8) / protocol::kStopLossDownloadEntrySize;
  return std::clamp<int32_t>(count, 0, int32_t(std::min<size_t>(fit, protocol::kStopLossPageMost)));
}

protocol::StopLossDownloadEntry EntryAt(const uint8_t* page, int i) {
  // Copied out because an entry may lie at an unaligned address; i must stay below EntryCount, as
  // no bound is tested here.
  protocol::StopLossDownloadEntry e;
  std::memcpy(&e, page + 8 + size_t(i) * sizeof e, sizeof e);
  return e;
}

// The record takes the entry's fields; the dates from the host's year-first order to the record's.
void Fill(StopLossRecord& r, const protocol::StopLossDownloadEntry& e, int32_t scripIndex) {
  // The key, the market protection and the state are left to the caller.
  r.scripIndex = scripIndex;
  r.triggerRate = e.triggerRate;
  r.limitRate = e.limitRate;
  r.totalQty = e.totalQty;
  r.revealedQty = e.revealedQty;
  r.retention = e.retention;
  r.side = char(std::toupper(static_cast<unsigned char>(e.side)));
  // An entry dated 24, 3, 15 is stored as 15, 3, 24.
  r.date[0] = e.date[2];
  r.date[1] = e.date[1];
  r.date[2] = e.date[0];
  std::memcpy(r.time, e.time, sizeof r.time);
  std::memset(r.clientId, 0, sizeof r.clientId);
  std::memcpy(r.clientId, e.clientId, strnlen(e.clientId, sizeof e.clientId - 1));
  r.clientType = e.clientType;
  r.locationId = e.locationId;
}

// The group-wise limits take (+1) or give back (-1) what the record books;
// false when a spread's limits refuse.
bool BookGroupValue(int32_t index, int sign) {
  StopLossBookState& b = StopLossBook();
  const StopLossRecord* r = StopLossAt(index);
  const ScripMasterRecord* s = r ? ScripMasterRecordAt(r->scripIndex) : nullptr;
  if (!s) return true;
  // Spreads are booked by signed quantity and can be refused; anything else is booked by rupee
  // value and succeeds. For a quantity of 100 at rate 25050, the value 2505000 becomes 25050
  // rupees, taken with +1 and given back with -1.
  if (Spread(*s)) return b.hooks.applySpreadOrderLimits(r->scripIndex, sign * r->totalQty, r->side) != 0;
  // Rupees both ways: a currency contract's rates are in ten-thousandths, so
  // what is booked here is what its return gives back.
  const double scale = s->Segment == 'X' ? 10000.0 : 100.0;
  b.hooks.updateGroupLimitUsage(r->scripCode, sign * StopLossLimitValue(index) / scale, r->side);
  return true;
}

}  // namespace

double StopLossLimitValue(int32_t index) {
  const StopLossRecord* r = StopLossAt(index);
  if (!r) return 0;
  const ScripMasterRecord* s = ScripMasterRecordAt(r->scripIndex);
  // A market-type order is valued at its trigger rate.
  const int32_t rate = r->limitRate != 0 ? r->limitRate : r->triggerRate;
  if (s) {
    const bool option = s->Segment == 'P' || s->Segment == 'C' ||
                        (s->Segment == 'X' && (s->OptionKind == 'P' || s->OptionKind == 'C'));
    if (option && r->side == 'S') return StopLossBook().hooks.exposureValue(r->scripIndex, r->totalQty, rate);
    // Currency buys are scaled by the lot, taken as at least 1: rate 825000, quantity 2 and lot
    // 1000 give 1650000000. The product is formed in double because larger orders would pass the
    // int32 range.
    if (s->Segment == 'X' && r->side == 'B') return double(rate) * r->totalQty * std::max(int32_t(s->MarketLot), 1);
  }
  return double(rate) * r->totalQty;
}

int LoadStopLossDownloadPage(const uint8_t* page, size_t length) {
  StopLossBookState& b = StopLossBook();
  StopLossTableState& t = StopLossTable();
  const protocol::ByteReader reader(page, length);
  b.hooks.forwardToMessageScreen(68, page, int(std::min<size_t>(length, protocol::kStopLossDownloadPageSize)));
  const int count = EntryCount(reader);
  int taken = 0;
  for (int i = 0; i < count; ++i) {
    const protocol::StopLossDownloadEntry e = EntryAt(page, i);
    const int32_t scrip = FindScripByCode(e.scripCode);
    if (!ScripMasterRecordAt(scrip)) continue;
    // A second log-on of the run brings the same orders again: they update their records.
    int32_t index = FindStopLossRecord(e.scripCode, e.exchangeOrderId);
    const bool known = index >= 0 && e.exchangeOrderId != 0;
    // A live record's old booking is given back before Fill overwrites the fields it is computed
    // from; the +1 below then books the new values. An order going from 100 to 60 thus ends with
    // 60 booked, not 160.
    if (known && IsLiveStopLoss(t.records[size_t(index)].state)) BookGroupValue(index, -1);
    else {
      // The record at t.current is used when it is free, otherwise another is taken; if none can
      // be had, the page ends with the entries taken so far.
      index = StopLossAt(t.current) && t.records[size_t(t.current)].state == SlFree ? t.current : TakeStopLossRecord();
      if (index < 0) return taken;
    }
    StopLossRecord& r = t.records[size_t(index)];
    SetStopLossKey(index, e.scripCode, e.exchangeOrderId);
    Fill(r, e, scrip);
    // Cleared before booking, so an order with market protection is valued at its trigger rate.
    if (e.marketProtection != 0) r.limitRate = 0;
    r.marketProtection = int16_t(uint16_t(uint32_t(e.marketProtection) & 0xFFFF));
    r.state = SlPending;
    if (!BookGroupValue(index, 1)) {
      RemoveStopLossItem(index);
      ClearStopLossRecord(index);
      continue;
    }
    AddStopLossItem(index);
    ++taken;
    if (!known) {
      // Stepping past highIndex asks for a larger table; if that fails, the next new order looks
      // at record 0 first.
      ++t.current;
      if (t.current > t.highIndex && !ExpandStopLossTable()) t.current = 0;
    }
  }
  return taken;
}

int LoadReturnedStopLossDownloadPage(const uint8_t* page, size_t length) {
  StopLossTableState& t = StopLossTable();
  const protocol::ByteReader reader(page, length);
  const int count = EntryCount(reader);
  int taken = 0;
  for (int i = 0; i < count; ++i) {
    const protocol::StopLossDownloadEntry e = EntryAt(page, i);
    const int32_t scrip = FindScripByCode(e.scripCode);
    if (!ScripMasterRecordAt(scrip)) continue;
    int32_t index = FindStopLossRecord(e.scripCode, e.exchangeOrderId);
    if (index < 0) {
      index = TakeStopLossRecord();
      if (index < 0) return taken;
      SetStopLossKey(index, e.scripCode, e.exchangeOrderId);
      Fill(t.records[size_t(index)], e, scrip);
      t.records[size_t(index)].marketProtection = int16_t(uint16_t(uint32_t(e.marketProtection) & 0xFFFF));
    } else if (t.records[size_t(index)].state == SlPending) {
      RemoveStopLossItem(index);
    } else {
      // States other than pending are left alone, so a returned order sent twice gets no second
      // row.
      continue;
    }
    t.records[size_t(index)].state = SlReturned;
    AddReturnedStopLossItem(index);
    ++taken;
  }
  // The next new order takes a free record.
  TakeStopLossRecord();
  return taken;
}

int32_t HandleStopLossTriggerNotice(const uint8_t* notice, size_t length) {
  StopLossBookState& b = StopLossBook();
  const protocol::ByteReader reader(notice, length);
  if (length < protocol::kStopLossTriggerNoticeSize) return -1;
  b.hooks.forwardToMessageScreen(1961, notice, int(protocol::kStopLossTriggerNoticeSize));
  const int32_t index = FindStopLossRecord(reader.At<int32_t>(4).value_or(0), reader.At<int64_t>(8).value_or(0));
  StopLossRecord* r = StopLossAt(index);
  if (!r || r->exchangeOrderId == 0) return -1;
  // The pending-order book is told first, while the row is still listed and the state is not yet
  // SlTriggered.
  b.hooks.triggerToPendingOrders(index, notice);
  RemoveStopLossItem(index);
  r->state = SlTriggered;
  ShowSelectAllCaption();
  SetStopLossTitle();
  return index;
}

bool ReturnStopLossRecord(int32_t index) {
  StopLossRecord* r = StopLossAt(index);
  if (!r) return false;
  r->state = SlReturned;
  // BookGroupValue books nothing for a scrip index the master does not hold, so such an index is
  // first looked up again by code.
  if (!ScripMasterRecordAt(r->scripIndex)) r->scripIndex = FindScripByCode(r->scripCode);
  if (!BookGroupValue(index, -1)) return false;
  AddReturnedStopLossItem(index);
  RemoveStopLossItem(index);
  return true;
}

namespace {

template <class Take>
int ReturnLive(Take take) {
  StopLossBookState& b = StopLossBook();
  StopLossTableState& t = StopLossTable();
  int returned = 0;
  for (int32_t i = 0; i <= t.highIndex && size_t(i) < t.records.size(); ++i) {
    const StopLossRecord& r = t.records[size_t(i)];
    if (!IsLiveStopLoss(r.state) || r.scripIndex == -1) continue;
    const ScripMasterRecord* s = ScripMasterRecordAt(r.scripIndex);
    if (!s || s->Segment == 'X' || !take(r)) continue;
    ReturnStopLossRecord(i);
    ++returned;
  }
  b.hooks.recalculateLimits();
  b.hooks.updateLimitCaptions();
  return returned;
}

}  // namespace

int ReturnStopLossOrdersAtEndOfDay() {
  return ReturnLive([](const StopLossRecord&) { return true; });
}

int ReturnStopLossOrdersOnSession(int32_t newSession) {
  StopLossBookState& b = StopLossBook();
  const int32_t current = b.hooks.marketSession();
  // Amounts to a current session of 1 to 3 and a new session of 4: 3 to 4 returns orders, while 4
  // to 4 and 5 to 4 return none.
  if (current < 1 || current > 6 || newSession < 1 || newSession > 6 || newSession <= current || newSession != 4)
    return 0;
  return ReturnLive([](const StopLossRecord& r) { return r.retention == 1; });
}

int ReturnStopLossOrdersOfSuspendedScrip(const uint8_t* message, size_t length, bool copyToScreen) {
  StopLossBookState& b = StopLossBook();
  const protocol::ByteReader reader(message, length);
  if (copyToScreen) b.hooks.forwardToMessageScreen(1131, message, int(std::min<size_t>(length, 94)));
  const std::optional<int32_t> code = reader.At<int32_t>(4);
  if (!code || FindScripByCode(*code) < 0) return 0;
  StopLossTableState& t = StopLossTable();
  int returned = 0;
  for (int32_t i = 0; i <= t.highIndex && size_t(i) < t.records.size(); ++i) {
    const StopLossRecord& r = t.records[size_t(i)];
    // Takes live and other states alike, and currency scrips too, unlike ReturnLive.
    if (r.scripCode != *code || r.state == SlReturned || r.state == SlFree) continue;
    ReturnStopLossRecord(i);
    ++returned;
  }
  return returned;
}

bool ReturnStopLossEntry(uint32_t message, int entry, const uint8_t* notice, size_t length) {
  StopLossBookState& b = StopLossBook();
  const protocol::ByteReader reader(notice, length);
  if (entry < 0) return false;
  const bool classic = message == kStopLossReturnedEntryMessage;
  // The two notices differ in layout. Entry 1 has its code at 40 and its id at 44 in the classic
  // one, at 72 and 104 in the other; a field past the end reads as empty and the entry is refused.
  const size_t codeAt = classic ? 6 + 34 * size_t(entry) : 8 + 64 * size_t(entry);
  const size_t idAt = classic ? 10 + 34 * size_t(entry) : 40 + 64 * size_t(entry);
  const std::optional<int32_t> code = reader.At<int32_t>(codeAt);
  const std::optional<int64_t> id = reader.At<int64_t>(idAt);
  if (!code || !id) return false;
  const int32_t index = FindStopLossRecord(*code, *id);
  StopLossRecord* r = StopLossAt(index);
  if (!r || *id == 0) return false;
  const int32_t rate = r->limitRate > 0 ? r->limitRate : r->triggerRate;
  const ScripMasterRecord* s = ScripMasterRecordAt(r->scripIndex);
  const double rupees = rate / (s && s->Segment == 'X' ? 10000.0 : 100.0);
  // Gives the booking back through its own hook, as a quantity and a rate in rupees, instead of
  // the total value BookGroupValue passes.
  b.hooks.releaseReturnedBooking(r->totalQty, rupees, r->scripIndex, index);
  b.hooks.updateLimitCaptions();
  RemoveStopLossItem(index);
  ClearStopLossFields();
  r->state = SlReturned;
  AddReturnedStopLossItem(index);
  return true;
}
