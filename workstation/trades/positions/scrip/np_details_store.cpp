#include "workstation/trades/positions/scrip/np_details_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "workstation/market/client_types.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/scrip/position_sources.h"

namespace {

constexpr std::string_view kTradeAllocText = "Client NetPos : Memory Allocation Failure";
constexpr std::string_view kTradeGrowText = "Client Trade Data : Memory Expansion Failure";
constexpr std::string_view kRowAllocText = "ClientWise Net Position: Memory Allocation Failure";
constexpr std::string_view kRowGrowText = "Realloc Failed in NPdetails";

NpDetailsNetPosRecord EmptyRow() {
  NpDetailsNetPosRecord r;
  std::memset(r.ClientId, 0, sizeof r.ClientId);
  r.ClientType = 0;
  r.figures = {};
  return r;
}

// The client trade store's first block (AllocNpClientTradeData) or one more.
bool ExpandNpClientTradeData(NpDetailsStore& s) {
  if (!s.trades.AddBlock(FreeClientTradeRecord(), s.memoryLimitRows)) {
    TradesBox(s.allocated ? kTradeGrowText : kTradeAllocText, "Error");
    return false;
  }
  s.lastTrade = s.trades.Capacity() - 1;
  return true;
}

// The per-client rows' first block, each row cleared.
bool AllocNpNetPositions(NpDetailsStore& s) {
  if (s.rows.AddBlock(EmptyRow(), s.memoryLimitRows)) return true;
  TradesBox(kRowAllocText, "Error");
  return false;
}

// 200 more rows, each cleared; the rows so far stay where they are.
bool ExpandNpNetPosition(NpDetailsStore& s) {
  if (s.rows.AddBlock(EmptyRow(), s.memoryLimitRows)) return true;
  TradesBox(kRowGrowText, "");
  return false;
}

bool SameGroup(const ClientTradeRecord& a, const ClientTradeRecord& b, bool admin) {
  if (TradeText(a.ClientId) != TradeText(b.ClientId)) return false;
  return admin || ClientTypeNameOf(a.ClientType) == ClientTypeNameOf(b.ClientType);
}

int CompareTradeRows(const ClientTradeRecord& a, const ClientTradeRecord& b, bool admin) {
  const int byClient = CompareLocaleText(TradeText(a.ClientId), TradeText(b.ClientId));
  if (byClient != 0 || admin) return byClient;
  return CompareLocaleText(GetClientTypeName(int16_t(a.ClientType)), GetClientTypeName(int16_t(b.ClientType)));
}

// AddTradeToNpNetPosition: the client trade into row N, valued with the trade's own scrip.
bool AddToRow(NpDetailsNetPosRecord& row, const ClientTradeRecord& t) {
  ScripValuation valuation;
  if (!ValuationOf(ScripIndexOf(TradeText(t.ScripId)), valuation)) return false;
  std::memcpy(row.ClientId, t.ClientId, sizeof t.ClientId);
  row.ClientId[sizeof row.ClientId - 1] = '\0';
  row.ClientType = t.ClientType;
  AddTradeToDetailsFigures(row.figures, t.Side, t.Quantity, t.Rate, valuation);
  return true;
}

bool TakenByBuild(const TradeRecord& t, const NpDetailsScrip& scrip, bool admin) {
  if (t.Kind == 'O' || KeptOutOfPositions(t)) return false;
  if (ScripIndexOf(TradeText(t.ScripId)) < 0) return false;
  if (scrip.Dma()) return admin && t.DmaMarker == 1;
  return t.DmaMarker != 1 && TrimmedText(TradeText(t.ScripId)) == TrimmedText(scrip.scripId);
}

}  // namespace

NpDetailsStore& NpDetails() {
  static NpDetailsStore store;
  return store;
}

const NpDetailsNetPosRecord* NpDetailsRow(int32_t index) {
  NpDetailsStore& s = NpDetails();
  if (index < 0 || index >= s.rowCount.load(std::memory_order_acquire)) return nullptr;
  return s.rows.At(index);
}

void FreeNpDetails() {
  NpDetailsStore& s = NpDetails();
  s.allocated = false;
  s.rowCount.store(0, std::memory_order_release);
  s.tradeCount = 0;
  s.lastTrade = -1;
  s.rows.Clear();
  s.trades.Clear();
}

namespace {

// The details scrip's trades of the book, sorted by client (and client type on a trader's log-on).
void BuildNpClientTradeRows(NpDetailsStore& s, bool admin) {
  const int32_t count = TradeCount();
  std::vector<ClientTradeRecord> taken;
  for (int32_t i = 0; i < count; ++i) {
    const TradeRecord* t = TradeAt(i);
    if (t && TakenByBuild(*t, s.scrip, admin)) taken.push_back(CopyTradeToClientRow(*t));
  }
  std::sort(taken.begin(), taken.end(),
            [admin](const ClientTradeRecord& a, const ClientTradeRecord& b) { return CompareTradeRows(a, b, admin) < 0; });
  for (const ClientTradeRecord& row : taken) {
    if (s.tradeCount > s.lastTrade && !ExpandNpClientTradeData(s)) break;
    *s.trades.At(s.tradeCount++) = row;
  }
}

// One row per run of trades of one client (and client type on a trader's log-on).
void BuildNpNetPositions(NpDetailsStore& s, bool admin) {
  int32_t rowCount = 0;
  for (int32_t i = 0; i < s.tradeCount; ++i) {
    AddToRow(*s.rows.At(rowCount), *s.trades.At(i));
    const bool last = i + 1 >= s.tradeCount;
    if (!last && SameGroup(*s.trades.At(i), *s.trades.At(i + 1), admin)) continue;
    ++rowCount;
    s.rowCount.store(rowCount, std::memory_order_release);
    if (rowCount % kNpRowStep == 0 && !ExpandNpNetPosition(s)) break;
  }
}

}  // namespace

bool BuildNpDetails() {
  FreeNpDetails();
  NpDetailsStore& s = NpDetails();
  if (!ExpandNpClientTradeData(s)) return false;
  s.allocated = true;
  const bool admin = IsAdministratorLogon();
  BuildNpClientTradeRows(s, admin);
  if (!AllocNpNetPositions(s)) return false;
  BuildNpNetPositions(s, admin);
  return true;
}

bool TradeBelongsToNpDetails(const TradeRecord& t) {
  const NpDetailsStore& s = NpDetails();
  if (!s.allocated || t.Kind == 'O' || t.Kind == 'I' || KeptOutOfPositions(t)) return false;
  if (s.scrip.Dma()) return IsAdministratorLogon() && t.DmaMarker == 1;
  if (IsAdministratorLogon() && t.DmaMarker == 1) return false;
  return TrimmedText(TradeText(t.ScripId)) == TrimmedText(s.scrip.scripId);
}

int32_t AddTradeToNpDetails(const TradeRecord& trade) {
  NpDetailsStore& s = NpDetails();
  if (!s.allocated) return -1;
  const bool admin = IsAdministratorLogon();
  const ClientTradeRecord copy = CopyTradeToClientRow(trade);
  const int32_t rows = s.rowCount.load(std::memory_order_acquire);
  for (int32_t r = 0; r < rows; ++r) {
    NpDetailsNetPosRecord& row = *s.rows.At(r);
    if (TradeText(row.ClientId) != TradeText(copy.ClientId)) continue;
    if (!admin && ClientTypeNameOf(row.ClientType) != ClientTypeNameOf(copy.ClientType)) continue;
    AddToRow(row, copy);
    return r;
  }
  // A new client: its trade record is kept, the row filled, and only then counted.
  if (s.tradeCount > s.lastTrade && !ExpandNpClientTradeData(s)) return -1;
  if (rows >= s.rows.Capacity() && !ExpandNpNetPosition(s)) return -1;
  NpDetailsNetPosRecord& row = *s.rows.At(rows);
  row = EmptyRow();
  if (!AddToRow(row, copy)) return -1;
  *s.trades.At(s.tradeCount++) = copy;
  s.rowCount.store(rows + 1, std::memory_order_release);
  return rows;
}
