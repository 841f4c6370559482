/*
 * Puts trades into the book from an administrator trade record and from the bytes of a backup
 * file. Both paths fill the record that is next to be booked and then commit it; a record left
 * uncommitted does not count as a trade. They differ in what else they update: the administrator
 * path feeds net positions and open position windows, while the file path feeds the traded net
 * value and group limit usage and leaves positions alone.
 */
#include "workstation/trades/pipeline/other_bookings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "workstation/market/scrip_lookups.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/pipeline/traded_net_value.h"

namespace {
constexpr size_t kBackupHeaderOffset = 4;
constexpr size_t kBackupHeaderSize = 20;
}  // namespace

bool AddAdminTradeToBook(AdminTradeRecord& a) {
  TradesState& s = Trades();
  // The index found is written back to the caller's record, so booking it again skips the search.
  // Any other value is used as it stands.
  if (a.scripIndex == -1) {
    const int32_t found = FindScripByCode(a.scripCode);
    if (found < 0) return false;
    a.scripIndex = found;
  }
  const ScripMasterRecord* scrip = ScripAt(a.scripIndex);
  TradeRecord* t = TradeBeingBooked();
  if (!scrip || !t) return false;
  *t = FreeTradeRecord();
  SetTradeText(t->ScripId, TradeText(scrip->ScripId));
  t->TradeNumber = a.tradeNumber;
  t->Rate = a.rate;
  t->Quantity = a.quantity;
  t->ConfirmationWord = a.confirmationWord;
  t->DealCode = a.dealCode;
  char client[32];
  std::snprintf(client, sizeof client, "Trd Id-%ld", long(a.traderId));
  SetTradeText(t->ClientId, client);
  t->Side = a.side;
  t->Kind = a.kind;
  t->OrderId = a.exchangeOrderId;
  t->TradeFlags = a.tradeFlags;
  t->ClientType = a.clientTypeCode;
  t->DmaMarker = int16_t(a.dmaMarker);
  // Kinds 'O' and 'I' are booked without touching the scrip's net position.
  if (t->Kind != 'O' && t->Kind != 'I') UpdateNetPositionEntry(a.scripIndex);
  if (s.services.findWindow && s.services.findWindow("CPOSITION") != 0 && !IsSpreadTrade(t->TradeFlags))
    AddTradeToOpenPositionWindows(*t);
  CommitBookedTrade();
  return true;
}

int32_t LoadTradesFromFile(std::span<const std::byte> file) {
  TradesState& s = Trades();
  if (file.size() < kBackupHeaderOffset + kBackupHeaderSize) return 0;
  int32_t booked = 0;
  // Records start at byte 24, and one is read only if it fits whole. Four records and 60 stray
  // bytes make 580; the fifth would end at 644, so the loop stops.
  for (size_t at = kBackupHeaderOffset + kBackupHeaderSize; at + sizeof(TradeRecord) <= file.size();
       at += sizeof(TradeRecord)) {
    TradeRecord* t = TradeBeingBooked();
    if (!t) {
      // The number logged includes the record at hand, since it was not loaded either.
      TradesLog("trade backup file: the trade book is full; " + std::to_string((file.size() - at) / sizeof(TradeRecord)) +
                " trades not loaded");
      break;
    }
    std::memcpy(t, file.data() + at, sizeof(TradeRecord));
    // Text from the file may fill its fields completely, so terminators are forced before anything
    // reads them as strings.
    t->ScripId[sizeof t->ScripId - 1] = '\0';
    t->ClientId[sizeof t->ClientId - 1] = '\0';
    t->OrderTime[sizeof t->OrderTime - 1] = '\0';
    const ScripMasterRecord* scrip = ScripAt(FindScripById(TradeText(t->ScripId)));
    // A trade the book holds already (the file read again in one run) is booked once.
    const uint32_t number = t->TradeNumber;
    // The file's bytes already sit in the booking record, so a skipped trade must be wiped from it
    // before moving on.
    if (!scrip || scrip->Segment == 'X' || IsTradeBooked(TradeText(t->ScripId), number, t->Side)) {
      *t = FreeTradeRecord();
      continue;
    }
    if (!IsSpreadTrade(t->TradeFlags)) {
      // A buy of 2 at 100 adds 200 to its segment, and a sale of 3 at 100 takes 300 from its own.
      const double value = TradeValueForNetValue(*t, *scrip);
      AccumulateTradedNetValue(value, std::string(1, t->Side), scrip->Segment);
      s.hooks.updateGroupLimitUsage(scrip->ScripCode, value / 100, t->Side);
    }
    CommitBookedTrade();
    ++booked;
  }
  return booked;
}
