/*
 * Builds the bytes of a trade save file in memory: an export header, then one fixed-size record
 * for each trade of the wanted segment. Pointers to the trades are sorted, so the caller's records
 * stay in place. Each trade is then looked up through the source's scrip function, filtered by
 * segment and copied field by field.
 */
#include "workstation/admin/trades/admin_trade_save.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/admin/trades/admin_trade_sort.h"
#include "workstation/market/client_types.h"

int CompareAdminTradeFull(const AdminTradeRecord& a, const AdminTradeRecord& b) {
  // The date and time are compared as text, which gives time order because year, month, day and
  // clock stand in that order at fixed width.
  if (const int c = protocol::FixedText(a.tradeTime).compare(protocol::FixedText(b.tradeTime))) return c < 0 ? -1 : 1;
  const int32_t scripA = a.scripCode, scripB = b.scripCode;
  if (scripA != scripB) return scripA < scripB ? -1 : 1;
  const uint32_t tradeA = a.tradeNumber, tradeB = b.tradeNumber;
  if (tradeA != tradeB) return tradeA < tradeB ? -1 : 1;
  return (a.side != 'B') - (b.side != 'B');
}

std::string AdminTradeSaveBytes(std::span<const AdminTradeRecord> trades, bool equity,
                                const AdminTradeSaveSource& source, size_t* saved) {
  std::vector<const AdminTradeRecord*> order;
  order.reserve(trades.size());
  for (const AdminTradeRecord& t : trades) order.push_back(&t);
  // Stable, so trades equal in all four keys keep the order they were passed in.
  std::stable_sort(order.begin(), order.end(), [](const AdminTradeRecord* a, const AdminTradeRecord* b) {
    return CompareAdminTradeFull(*a, *b) < 0;
  });
  const protocol::ExportFileHeader header = MakeExportFileHeader('V', 'A', source.session);
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  size_t count = 0;
  for (const AdminTradeRecord* t : order) {
    AdminTradeScripFacts facts;
    // Without a lookup function no trade passes, and the result is the header alone with a count
    // of 0.
    if (!source.scrip || !source.scrip(t->scripCode, facts)) continue;
    if ((facts.instrumentKind == 'E') != equity) continue;
    const bool dma = t->dmaMarker == 1;
    AdminTradeSaveRecord r{};
    r.memberId = source.session.memberId;
    r.traderId = t->traderId;
    // Only the written code and id are replaced for such a trade; its place in the file, its
    // segment, ISIN and group still follow the real scrip code.
    r.scripCode = dma ? 999999 : t->scripCode;
    CopyFileText(r.scripId, dma ? std::string_view("DMA        ") : std::string_view(facts.scripId).substr(0, 11));
    r.tradeId = int32_t(t->tradeNumber);
    r.rate = t->rate;
    r.quantity = t->quantity;
    // -1 marks no pending quantity and is written as 0, as in the CSV line.
    r.pendingQuantity = t->pendingQuantity == -1 ? 0 : t->pendingQuantity;
    const std::string_view time = protocol::FixedText(t->tradeTime);
    CopyFileText(r.time, time.size() > 11 ? time.substr(11, 8) : std::string_view());
    CopyFileText(r.date, time.substr(0, 10));
    CopyFileText(r.orderTimeStamp, protocol::FixedText(t->orderTimeStamp));
    CopyFileText(r.clientId, protocol::FixedText(t->clientId));
    r.side = t->side;
    r.transactionType = t->kind;
    r.orderId = t->exchangeOrderId;
    CopyFileText(r.clientTypeName, GetClientTypeName(int16_t(t->clientTypeCode)));
    CopyFileText(r.isin, facts.isin);
    r.settlementNumber = t->settlementNumber;
    r.settlementSecond = source.settlementSecond;
    CopyFileText(r.group, facts.group);
    r.locationId = t->locationId;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    ++count;
  }
  if (saved) *saved = count;
  return bytes;
}
