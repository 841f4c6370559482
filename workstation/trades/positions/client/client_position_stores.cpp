/*
 * Turns the trade book into net positions per client and, for one selected client, per scrip. A
 * rebuild copies the wanted trades, sorts them so that trades of one key lie together, and folds
 * each run into one row; the trade feed adds a single trade to the rows that stand. Both ways go
 * through the same adding routines. Rows are written before the count that publishes them, and the
 * client side also keeps an index from client key to row that is valid only for the current
 * client-wise store. Whether client types are kept apart depends on the log-on, which the sorting,
 * grouping and key functions must all treat alike.
 */
#include "workstation/trades/positions/client/client_position_stores.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "common/text_ranks.h"
#include "platform/window/message_box.h"
#include "workstation/market/client_types.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/sort_comparators.h"

namespace {

std::unique_ptr<ClientPositionsState> MakeState() {
  auto s = std::make_unique<ClientPositionsState>();
  // An index outside the touchline gives 0, which the profit rules take as an unknown price.
  s->lastTradedPrice = [](int32_t scripIndex) -> int32_t {
    const auto touchline = MarketDataTables().Touchline();
    return scripIndex >= 0 && size_t(scripIndex) < touchline.size() ? touchline[size_t(scripIndex)].LastTradedPrice : 0;
  };
  s->failureBox = [](std::string_view text) { platform::MessageBox(0, text, "Error", platform::MB_OK | platform::MB_ICONSTOP); };
  return s;
}

// The state is made on first use. ResetClientPositions replaces the object, so a reference taken
// from ClientPositions() before a reset must not be used after it.
std::unique_ptr<ClientPositionsState>& StatePointer() {
  static std::unique_ptr<ClientPositionsState> state = MakeState();
  return state;
}

void Fail(std::string_view text) {
  if (ClientPositions().failureBox) ClientPositions().failureBox(text);
}

// Takes the result of a failed lookup as it is: a negative index gives null instead of reading
// outside the master.
const ScripMasterRecord* ScripAt(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

template <size_t N>
std::string_view Text(const char (&field)[N]) {
  return TradeText(field);
}

// Rows can only be valued through the scrip master, so a trade whose scrip is not found there is
// left out of every rebuild, as is a spread trade.
bool Eligible(const TradeRecord& t) {
  return !IsSpreadTrade(t.TradeFlags) && FindScripById(TradeText(t.ScripId)) >= 0;
}

}  // namespace

ClientTradeRecord CopyTradeToClientRow(const TradeRecord& t) {
  ClientTradeRecord r = FreeClientTradeRecord();
  std::memcpy(r.ScripId, t.ScripId, sizeof r.ScripId);
  // The copied bytes may fill the whole field, so the last one is forced to a terminator; a scrip
  // id keeps at most 39 characters and, below, a client id 16.
  r.ScripId[sizeof r.ScripId - 1] = '\0';
  r.TradeNumber = t.TradeNumber;
  r.Rate = t.Rate;
  r.Quantity = t.Quantity;
  r.ConfirmationWord = t.ConfirmationWord;
  r.DealCode = t.DealCode;
  std::memcpy(r.TradeTime, t.TradeTime, 3);
  std::memcpy(r.TradeDate, t.TradeDate, 3);
  std::memcpy(r.ClientId, t.ClientId, sizeof r.ClientId);
  r.ClientId[sizeof r.ClientId - 1] = '\0';
  r.Side = t.Side;
  r.Kind = t.Kind;
  r.OrderId = t.OrderId;
  r.ClientType = t.ClientType;
  r.DmaMarker = t.DmaMarker;
  return r;
}

namespace {

// A scrip trade row; a DMA trade of an administrator's log-on collects under "DMA".
ScripTradeRecord CopyScripTrade(const TradeRecord& t) {
  ScripTradeRecord r = FreeScripTradeRecord();
  r.Trade = CopyTradeToClientRow(t);
  if (t.DmaMarker == 1 && IsAdministratorLogon()) {
    // The scrip's own id must be saved before "DMA" overwrites it, since the valuation later finds
    // the scrip through RealScripId.
    std::memcpy(r.RealScripId, r.Trade.ScripId, sizeof r.RealScripId);
    SetTradeText(r.Trade.ScripId, "DMA");
  }
  return r;
}

// Client types are compared by name, not by code, so two codes with the same name share one row.
// An administrator's rows ignore the type altogether.
bool SameClientKey(std::string_view idA, uint16_t typeA, std::string_view idB, uint16_t typeB, bool admin) {
  return idA == idB && (admin || ClientTypeNameOf(typeA) == ClientTypeNameOf(typeB));
}

// The zero byte keeps id and type name apart: without it, id "AB" with type "C" and id "A" with
// type "BC" would give the same key.
std::string ClientKey(std::string_view id, uint16_t type, bool admin) {
  std::string key(id);
  if (!admin) key.append(1, '\0').append(ClientTypeNameOf(type));
  return key;
}

// Kind 'I' is left out by the live feed but counted by a rebuild, hence the flag.
bool LeftOutOfClientRows(char kind, bool feed) {
  return kind == 'O' || kind == 'D' || kind == 'X' || (feed && kind == 'I');
}

// A rate of 12345 is 123.45 rupees, but for segment 'X' a rate of 835000 is 83.50.
double RateInRupees(int32_t rate, const ScripMasterRecord& scrip) {
  return scrip.Segment == 'X' ? rate / 10000.0 : rate / 100.0;
}

// The trade's value in rupees; quantity x multiplier in 64 bits.
double TradeValue(const ClientTradeRecord& t, const ScripMasterRecord& scrip) {
  const double r = RateInRupees(t.Rate, scrip);
  // Only segment 'X' applies the lot multiplier: 2 lots of 1000 at 83.50 are worth 167000. The
  // product can pass the 32-bit range, as 3000000 lots of 1000 do, so both factors are widened
  // first.
  if (scrip.Segment == 'X') return double(int64_t(t.Quantity) * int64_t(scrip.LotMultiplier)) * r;
  return double(t.Quantity) * r;
}

// Buys and sells accumulate apart and are netted only by the profit rules. A side other than 'B'
// or 'S' changes nothing.
template <class Row>
void AddSide(Row& row, char side, double value, int32_t q) {
  if (side == 'B') {
    row.BuyValue += value;
    row.BuyQty += q;
  } else if (side == 'S') {
    row.SellValue += value;
    row.SellQty += q;
  }
}

// Writes `rows` into a store from row 0 (growing it as needed); false when it could not grow.
template <class Store, class Record>
bool FillStore(Store& store, const std::vector<Record>& rows, const Record& fresh, std::string_view failure) {
  // The count drops to zero before rows are overwritten, so a reader going by the count does not
  // take a half-replaced row for a finished one. If growth fails, the rows written so far stay
  // counted.
  store.count.store(0, std::memory_order_release);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Growth comes one row early so that a free row follows the last one written. With blocks of
    // 1000, writing row 999 already adds the second block. The client trade feed needs this, as it
    // writes at the count without growing the store.
    while (int32_t(i) + 1 > store.LastIndex()) {
      if (!store.Grow(fresh)) {
        Fail(failure);
        return false;
      }
    }
    *store.At(int32_t(i)) = rows[i];
    store.count.store(int32_t(i) + 1, std::memory_order_release);
  }
  return true;
}

std::vector<ClientTradeRecord> EligibleClientTrades() {
  const TradesState& book = Trades();
  std::vector<ClientTradeRecord> rows;
  // The count is read once, so trades booked during the pass are not seen. Kinds the client rows
  // leave out are still copied here; BuildClientNetPositions skips them.
  const int32_t n = book.tradeCount.load(std::memory_order_acquire);
  rows.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i)
    if (const TradeRecord* t = book.book.At(i); t && Eligible(*t)) rows.push_back(CopyTradeToClientRow(*t));
  return rows;
}

// Stable, so trades with equal keys keep their book order.
template <class Row, class Less>
void SortRows(std::vector<Row>& rows, Less less) {
  std::stable_sort(rows.begin(), rows.end(), less);
}

}  // namespace

ClientPositionsState& ClientPositions() { return *StatePointer(); }
void ResetClientPositions() { StatePointer() = MakeState(); }

bool IsAdministratorLogon() {
  const TradesServices& s = Trades().services;
  // Without the hook the log-on counts as a trader's, and client types are kept apart.
  return s.isAdministrator && s.isAdministrator();
}

std::string_view ClientTypeNameOf(uint16_t code) { return GetClientTypeName(int16_t(code)); }

ClientTradeRecord FreeClientTradeRecord() {
  ClientTradeRecord r{};
  r.Side = ' ';
  r.Kind = ' ';
  return r;
}
ScripTradeRecord FreeScripTradeRecord() {
  ScripTradeRecord r{};
  r.Trade = FreeClientTradeRecord();
  return r;
}
ClientWiseNetPosRecord FreeClientWiseRecord() { return ClientWiseNetPosRecord{}; }
ScripWiseNetPosRecord FreeScripWiseRecord() {
  ScripWiseNetPosRecord r{};
  // Zero would be a valid scrip index, so a row without a scrip needs -1.
  r.ScripIndex = -1;
  return r;
}

// ---- Comparators ----

int CompareClientTradeRow(const ClientTradeRecord& a, const ClientTradeRecord& b) {
  // Brings all trades of one client key together, which BuildClientNetPositions needs because it
  // compares a trade only with the last row made. For an administrator, trades of different client
  // types tie and fall into one row.
  if (const int c = CompareLocaleText(Text(a.ClientId), Text(b.ClientId)); c != 0) return c;
  return IsAdministratorLogon() ? 0 : CompareLocaleText(ClientTypeNameOf(a.ClientType), ClientTypeNameOf(b.ClientType));
}

// Sorts by the id the row is shown under, so an administrator's DMA trades of different scrips lie
// together under "DMA".
int CompareNetPositionByScrip(const ScripTradeRecord& a, const ScripTradeRecord& b) {
  if (const int c = CompareLocaleText(Text(a.Trade.ScripId), Text(b.Trade.ScripId)); c != 0) return c;
  return IsAdministratorLogon() ? 0
                                : CompareLocaleText(ClientTypeNameOf(a.Trade.ClientType), ClientTypeNameOf(b.Trade.ClientType));
}

int CompareClientPositionItems(int32_t rowA, int32_t rowB) {
  const auto& store = ClientPositions().clientWise;
  const ClientWiseNetPosRecord* a = store.At(rowA);
  const ClientWiseNetPosRecord* b = store.At(rowB);
  // A missing row sorts after a present one, and two missing rows are equal, which keeps the order
  // consistent for a sort.
  if (!a || !b) return a == b ? 0 : (a ? -1 : 1);
  int c = CompareLocaleText(Text(a->ClientId), Text(b->ClientId));
  if (c == 0 && !IsAdministratorLogon()) c = CompareLocaleText(ClientTypeNameOf(a->ClientType), ClientTypeNameOf(b->ClientType));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::vector<platform::LvSortKey> ClientPositionSortKeys() {
  const auto& store = ClientPositions().clientWise;
  // Keys are made up to the capacity, not the count, so a row index inside the allocated blocks
  // has a key even if its row is not counted yet.
  const int32_t rows = std::max(store.rows.Capacity(), 0);
  std::vector<std::string_view> ids(static_cast<size_t>(rows)), types(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) {
    const ClientWiseNetPosRecord* r = store.At(i);
    ids[size_t(i)] = Text(r->ClientId);
    types[size_t(i)] = ClientTypeNameOf(r->ClientType);
  }
  const std::vector<uint32_t> idRank = RankTexts(ids, CompareLocaleText);
  // Equal ranks for all rows take the client type out of an administrator's order, as
  // CompareClientPositionItems does.
  const std::vector<uint32_t> typeRank = IsAdministratorLogon() ? std::vector<uint32_t>(static_cast<size_t>(rows), 0)
                                                                : RankTexts(types, CompareLocaleText);
  std::vector<platform::LvSortKey> keys(static_cast<size_t>(rows));
  for (size_t i = 0; i < keys.size(); ++i)
    keys[i] = platform::LvSortKeyWriter().Flag(false).Unsigned(idRank[i], 32).Unsigned(typeRank[i], 32).Key();
  return keys;
}

platform::LvSortKey MissingClientPositionKey() { return platform::LvSortKeyWriter().Flag(true).Key(); }

// ---- Client side ----

int AllocClientTradeData() {
  auto& store = ClientPositions().clientTrades;
  store.Release();
  // At least one block, and a row for every record the book has room for.
  do {
    if (!store.Grow(FreeClientTradeRecord())) {
      Fail(kClientNetPosAllocationFailureText);
      // Blocks added before the failure remain, but allocated stays false because Release cleared
      // it above. With a last trade index of 2499, success takes three blocks, the last row index
      // going 999, 1999, 2999.
      return 0;
    }
  } while (store.LastIndex() < Trades().lastTradeIndex.load(std::memory_order_acquire));
  store.allocated = true;
  return 1;
}

int ExpandClientTradeData() {
  auto& store = ClientPositions().clientTrades;
  if (!store.Grow(FreeClientTradeRecord())) {
    Fail(kClientTradeExpansionFailureText);
    return 0;
  }
  store.allocated = true;
  return 1;
}

// The rows are gathered and sorted outside the store and then written over it from row 0, so
// existing blocks are reused. Trades fed afterwards are appended in order of arrival, and the
// store is sorted again only by the next rebuild.
void BuildClientTradeRows() {
  std::vector<ClientTradeRecord> rows = EligibleClientTrades();
  SortRows(rows, [](const ClientTradeRecord& a, const ClientTradeRecord& b) { return CompareClientTradeRow(a, b) < 0; });
  auto& store = ClientPositions().clientTrades;
  FillStore(store, rows, FreeClientTradeRecord(), kClientTradeExpansionFailureText);
  store.allocated = true;
}

int AllocClientNetPosition() {
  auto& store = ClientPositions().clientWise;
  store.Release();
  // The index holds row numbers of the store just released; keeping it would send fed trades to
  // rows that now belong to other clients or to none.
  ClientPositions().clientRowIndex.clear();
  if (!store.Grow(FreeClientWiseRecord())) {
    Fail(kClientWiseAllocationFailureText);
    return 0;
  }
  store.allocated = true;
  return 1;
}

int ExpandClientNetPosition() {
  if (!ClientPositions().clientWise.Grow(FreeClientWiseRecord())) {
    Fail(kClientWiseExpansionFailureText);
    return 0;
  }
  return 1;
}

// Reads the number after the first dash, with optional spaces and sign: "Trd Id-123" gives 123.
// Digits stop once the value reaches 100000, so "Trd Id-1234567" gives 123456. That cannot
// overflow and is still above kRiskMonitorLastTrader, so the caller turns it down.
int32_t RiskMonitorTraderNumber(std::string_view clientId) {
  const size_t dash = clientId.find('-');
  if (dash == std::string_view::npos) return 0;
  int64_t n = 0;
  bool negative = false;
  size_t i = dash + 1;
  while (i < clientId.size() && clientId[i] == ' ') ++i;
  if (i < clientId.size() && (clientId[i] == '-' || clientId[i] == '+')) negative = clientId[i++] == '-';
  for (; i < clientId.size() && clientId[i] >= '0' && clientId[i] <= '9' && n < 100000; ++i) n = n * 10 + (clientId[i] - '0');
  return int32_t(negative ? -n : n);
}

namespace {

// An administrator's trade keeps the risk monitor's trader row current; the
// first trade builds the monitor's tables (the monitor keeps the one flag
// that says so) and is then applied like every later one.
void FollowTradeInRiskMonitor(int32_t row, const ClientWiseNetPosRecord& p) {
  RiskMonitorHooks& rm = ClientPositions().riskMonitor;
  if (!IsAdministratorLogon() || !(rm.userTypeZero && rm.userTypeZero())) return;
  // The tables must be in place before the registry is asked for, and the registry before an entry
  // is written.
  if (!rm.buildTables()) return;
  if (!rm.registryExists()) return;
  const int32_t trader = RiskMonitorTraderNumber(Text(p.ClientId));
  // Keeps negative numbers and numbers past the last registry entry away from the monitor. An id
  // without a dash reads as 0 and is passed on as trader 0.
  if (trader >= 0 && trader <= kRiskMonitorLastTrader) rm.updateTrader(trader, row);
}

}  // namespace

int AddTradeToClientNetPosition(int32_t row, const ClientTradeRecord& t) {
  ClientWiseNetPosRecord* p = ClientPositions().clientWise.At(row);
  const ScripMasterRecord* scrip = ScripAt(FindScripById(Text(t.ScripId)));
  // Both checks come before the first write, so a result of -1 leaves the row as it was and the
  // feed can drop the trade.
  if (!p || !scrip) return -1;
  SetTradeText(p->ClientId, Text(t.ClientId));
  p->ClientType = t.ClientType;
  const int result = (t.Side == 'B' || t.Side == 'S') ? 1 : 0;
  if (result) AddSide(*p, t.Side, TradeValue(t, *scrip), t.Quantity);
  // Comes after the amounts are added, so the monitor is told about an up-to-date row. For a new
  // row the callers raise the count only afterwards, so Count() does not include that row yet.
  FollowTradeInRiskMonitor(row, *p);
  return result;
}

// Needs the client trades sorted by client key and a fresh client-wise store. A new row starts
// when the key differs from the last row's; the local count runs ahead of the published one until
// the row has its first trade.
void BuildClientNetPositions() {
  ClientPositionsState& s = ClientPositions();
  const bool admin = IsAdministratorLogon();
  auto& store = s.clientWise;
  store.count.store(0, std::memory_order_release);
  int32_t count = 0;
  for (int32_t i = 0; i < s.clientTrades.Count(); ++i) {
    const ClientTradeRecord& t = *s.clientTrades.At(i);
    if (LeftOutOfClientRows(t.Kind, false) || Text(t.ClientId).empty()) continue;
    const ClientWiseNetPosRecord* last = count > 0 ? store.At(count - 1) : nullptr;
    if (!last || !SameClientKey(Text(last->ClientId), last->ClientType, Text(t.ClientId), t.ClientType, admin)) {
      // With one block of 200 rows the last index is 199, so the 201st client triggers the growth.
      // If that fails, the rows built so far stay usable.
      if (count > store.LastIndex() && !ExpandClientNetPosition()) return;
      ++count;
      s.clientRowIndex[ClientKey(Text(t.ClientId), t.ClientType, admin)] = count - 1;
    }
    AddTradeToClientNetPosition(count - 1, t);
    store.count.store(count, std::memory_order_release);
  }
}

// The trade rows must be built first because the net positions are folded from them. Profit
// figures are still zero afterwards; ComputeClientProfits fills them in.
void RebuildClientSide() {
  BuildClientTradeRows();
  if (!AllocClientNetPosition()) return;
  BuildClientNetPositions();
}

// ---- Scrip side ----

int AllocScripTradeData() {
  auto& store = ClientPositions().scripTrades;
  store.Release();
  if (!store.Grow(FreeScripTradeRecord())) {
    Fail(kScripNetPosAllocationFailureText);
    return 0;
  }
  store.allocated = true;
  return 1;
}

int ExpandScripTradeData() {
  if (!ClientPositions().scripTrades.Grow(FreeScripTradeRecord())) {
    Fail(kScripTradeExpansionFailureText);
    return 0;
  }
  return 1;
}

int AllocScripNetPosition() {
  auto& store = ClientPositions().scripWise;
  store.Release();
  if (!store.Grow(FreeScripWiseRecord())) {
    Fail(kScripWiseAllocationFailureText);
    return 0;
  }
  store.allocated = true;
  return 1;
}

int ExpandScripNetPosition() {
  if (!ClientPositions().scripWise.Grow(FreeScripWiseRecord())) {
    Fail(kScripWiseExpansionFailureText);
    return 0;
  }
  return 1;
}

// Also clears both allocated flags, so AddTradeToScripPositions turns trades away until the stores
// are rebuilt.
void ReleaseScripStores() {
  ClientPositions().scripTrades.Release();
  ClientPositions().scripWise.Release();
}

void BuildScripTradeRows() {
  const ClientPositionsState& s = ClientPositions();
  const bool admin = IsAdministratorLogon();
  std::vector<ScripTradeRecord> rows;
  const TradesState& book = Trades();
  const int32_t n = book.tradeCount.load(std::memory_order_acquire);
  for (int32_t i = 0; i < n; ++i) {
    const TradeRecord* t = book.book.At(i);
    // Only kind 'O' is left out by kind here, so 'D' and 'X' trades, which the client rows skip,
    // do count in the scrip rows.
    if (!t || t->Kind == 'O' || !Eligible(*t)) continue;
    if (!SameClientKey(TradeText(t->ClientId), t->ClientType, s.selected.clientId, s.selected.clientType, admin)) continue;
    rows.push_back(CopyScripTrade(*t));
  }
  SortRows(rows, [](const ScripTradeRecord& a, const ScripTradeRecord& b) { return CompareNetPositionByScrip(a, b) < 0; });
  FillStore(ClientPositions().scripTrades, rows, FreeScripTradeRecord(), kScripTradeExpansionFailureText);
}

// Adds the trade and then works the profits out afresh from the row's running totals, so the
// figures are current after each trade. An unknown scrip returns before the row is touched.
int AddScripTradeToRow(ScripWiseNetPosRecord& p, const ScripTradeRecord& t) {
  const bool dma = IsAdministratorLogon() && Text(t.Trade.ScripId) == "DMA";
  // "DMA" is not the scrip's own id, so the lookup uses the id saved by CopyScripTrade.
  const int32_t scripIndex = FindScripById(dma ? Text(t.RealScripId) : Text(t.Trade.ScripId));
  const ScripMasterRecord* scrip = ScripAt(scripIndex);
  if (!scrip) return -1;
  SetTradeText(p.ScripId, dma ? std::string_view("DMA") : Text(t.Trade.ScripId));
  p.ScripIndex = scripIndex;
  p.ClientType = t.Trade.ClientType;
  AddSide(p, t.Trade.Side, TradeValue(t.Trade, *scrip), t.Trade.Quantity);

  const bool currency = scrip->Segment == 'X';
  // Values of segment 'X' already contain the lot multiplier while quantities are in lots, so
  // averages must divide by quantity times multiplier to give a price per unit.
  const double m = currency ? double(scrip->LotMultiplier) : 1.0;
  const int64_t net = int64_t(p.BuyQty) - p.SellQty;
  const double netValue = p.BuyValue - p.SellValue;
  // A closed position needs no market price: 100 bought at 50 and sold at 52 give a net value of
  // -200 and so a profit of 200. This branch also keeps the break-even division from dividing by
  // zero.
  if (net == 0) {
    p.NetProfit = -netValue;
  } else {
    // Buying 100 at 50 and selling 40 at 55 leaves 60 with a net value of 2800, so they break even
    // at 46.67. At a last price of 52 the net profit is 320. A short position works too, as net
    // and net value are both negative. Without a known price the net profit is set to 0.
    const double breakEven = netValue / (double(net) * m);
    const int32_t ltp = ClientPositions().lastTradedPrice ? ClientPositions().lastTradedPrice(scripIndex) : 0;
    p.NetProfit = ltp == 0 ? 0.0 : double(net) * (double(float(RateInRupees(ltp, *scrip))) - breakEven) * m;
  }
  // Profit is realised on the smaller of the two quantities, at the difference of the averages: 40
  // sold at 55 against a buying average of 50 realise 200. With one side only, the figure keeps
  // the zero of a fresh row.
  if (p.BuyQty != 0 && p.SellQty != 0) {
    const double buyAverage = p.BuyValue / (double(p.BuyQty) * m);
    const double sellAverage = p.SellValue / (double(p.SellQty) * m);
    if (p.BuyQty > p.SellQty) p.RealisedProfit = (p.SellQty * sellAverage - p.SellQty * buyAverage) * m;
    else if (p.BuyQty < p.SellQty) p.RealisedProfit = (p.BuyQty * sellAverage - p.BuyQty * buyAverage) * m;
    else p.RealisedProfit = p.SellValue - p.BuyValue;
  }
  // In the same example 320 net less 200 realised leaves 120, which is the open 60 times the 2
  // rupees between 52 and 50.
  p.UnrealisedProfit = p.NetProfit - p.RealisedProfit;
  return t.Trade.Side == 'B' || t.Trade.Side == 'S' ? 1 : 0;
}

int AddTradeToScripNetPosition(int32_t row, const ScripTradeRecord& t) {
  ScripWiseNetPosRecord* p = ClientPositions().scripWise.At(row);
  return p ? AddScripTradeToRow(*p, t) : -1;
}

// Relies on the sorted scrip trades: each trade goes to row n, and n moves on when the next trade
// has another scrip or client type. Trades in A, A, B fill row 0 twice and row 1 once.
void BuildScripNetPositions() {
  ClientPositionsState& s = ClientPositions();
  const bool admin = IsAdministratorLogon();
  auto& store = s.scripWise;
  int32_t n = 0;
  store.count.store(0, std::memory_order_release);
  const int32_t rows = s.scripTrades.Count();
  for (int32_t i = 0; i < rows; ++i) {
    const ScripTradeRecord& t = *s.scripTrades.At(i);
    AddTradeToScripNetPosition(n, t);
    const ScripTradeRecord* next = i + 1 < rows ? s.scripTrades.At(i + 1) : nullptr;
    const bool sameGroup = next && Text(next->Trade.ScripId) == Text(t.Trade.ScripId) &&
                           (admin || ClientTypeNameOf(next->Trade.ClientType) == ClientTypeNameOf(t.Trade.ClientType));
    if (!sameGroup) {
      ++n;
      store.count.store(n, std::memory_order_release);
      // Room for the next row is made as soon as a group closes, even the last one, because the
      // loop writes to row n without checking.
      if (n > store.LastIndex() && !ExpandScripNetPosition()) return;
    }
  }
}

// The selected client must be set before the call, as the trade rows are picked by it. Both stores
// are released first, so a failed allocation cannot leave the previous client's rows on show.
void RebuildScripSide() {
  ReleaseScripStores();
  if (!AllocScripTradeData()) return;
  BuildScripTradeRows();
  if (!AllocScripNetPosition()) return;
  BuildScripNetPositions();
}

// ---- The trade feed ----

int32_t AddTradeToClientPositions(const TradeRecord& trade) {
  ClientPositionsState& s = ClientPositions();
  if (!s.clientWise.allocated) return -2;
  auto& trades = s.clientTrades;
  // The feed writes into the spare row and does not grow this store itself.
  const int32_t slot = trades.Count();
  ClientTradeRecord* copy = trades.At(slot);
  if (!copy) return -2;  // the store did not grow with the book: nothing is lost from the book
  *copy = CopyTradeToClientRow(trade);
  // The trade is counted before its kind is tested, so the store also keeps trades that have no
  // part in the client rows.
  trades.count.store(slot + 1, std::memory_order_release);
  if (LeftOutOfClientRows(copy->Kind, true)) return -2;
  auto& rows = s.clientWise;
  const int32_t count = rows.Count();
  std::string key = ClientKey(Text(copy->ClientId), copy->ClientType, IsAdministratorLogon());
  // An index entry is used only if its row is already published.
  if (const auto it = s.clientRowIndex.find(key); it != s.clientRowIndex.end() && it->second < count) {
    AddTradeToClientNetPosition(it->second, *copy);
    return it->second;
  }
  if (count > rows.LastIndex() && !ExpandClientNetPosition()) return -2;
  // Index and count are updated only after the trade is added, so an unknown scrip leaves no empty
  // row behind and no key pointing at it.
  if (AddTradeToClientNetPosition(count, *copy) < 0) return -2;
  s.clientRowIndex[std::move(key)] = count;
  rows.count.store(count + 1, std::memory_order_release);
  return count;
}

int32_t AddTradeToScripPositions(const TradeRecord& trade) {
  ClientPositionsState& s = ClientPositions();
  if (!s.scripWise.allocated || !s.scripTrades.allocated) return -1;
  const ScripTradeRecord copy = CopyScripTrade(trade);
  const bool admin = IsAdministratorLogon();
  auto& rows = s.scripWise;
  const int32_t count = rows.Count();
  // The match is by shown id, so an administrator's DMA trade joins the "DMA" row whatever its
  // scrip.
  for (int32_t r = 0; r < count; ++r) {
    const ScripWiseNetPosRecord* row = rows.At(r);
    if (Text(row->ScripId) == Text(copy.Trade.ScripId) &&
        (admin || ClientTypeNameOf(row->ClientType) == ClientTypeNameOf(copy.Trade.ClientType))) {
      AddTradeToScripNetPosition(r, copy);
      return r;
    }
  }
  // A new row: its first trade is kept as a scrip trade row; both stores keep room for the next one.
  const int32_t slot = s.scripTrades.Count();
  // Both stores get their room before either is written, so a failed growth leaves both counts
  // unchanged.
  if (slot > s.scripTrades.LastIndex() && !ExpandScripTradeData()) return -1;
  if (count > rows.LastIndex() && !ExpandScripNetPosition()) return -1;
  if (AddTradeToScripNetPosition(count, copy) < 0) return -1;
  *s.scripTrades.At(slot) = copy;
  s.scripTrades.count.store(slot + 1, std::memory_order_release);
  rows.count.store(count + 1, std::memory_order_release);
  return count;
}

// ---- Profit and loss of every client ----

void ComputeClientProfits() {
  ClientPositionsState& s = ClientPositions();
  const bool admin = IsAdministratorLogon();
  // Every trade the scrip-side rebuilds read, grouped by client, then by scrip.
  struct Keyed {
    std::string client;
    ScripTradeRecord trade;
  };
  auto clientKey = [admin](std::string_view id, uint16_t type) { return ClientKey(id, type, admin); };
  std::vector<Keyed> trades;
  const TradesState& book = Trades();
  const int32_t n = book.tradeCount.load(std::memory_order_acquire);
  trades.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const TradeRecord* t = book.book.At(i);
    if (!t || t->Kind == 'O' || !Eligible(*t)) continue;
    trades.push_back({clientKey(TradeText(t->ClientId), t->ClientType), CopyScripTrade(*t)});
  }
  // Puts each client's trades together and, within them, each scrip's, so one forward pass can
  // close a group as soon as the key changes.
  std::sort(trades.begin(), trades.end(), [](const Keyed& a, const Keyed& b) {
    if (a.client != b.client) return a.client < b.client;
    return CompareNetPositionByScrip(a.trade, b.trade) < 0;
  });
  std::map<std::string, ProfitTotals, std::less<>> perClient;
  for (size_t i = 0; i < trades.size();) {
    ScripWiseNetPosRecord row = FreeScripWiseRecord();
    size_t j = i;
    // The exact text test stands beside the locale comparison because a locale may rank different
    // texts as equal. The first trade always matches itself, so the group is never empty and the
    // outer loop moves on.
    for (; j < trades.size() && trades[j].client == trades[i].client &&
           CompareNetPositionByScrip(trades[j].trade, trades[i].trade) == 0 &&
           Text(trades[j].trade.Trade.ScripId) == Text(trades[i].trade.Trade.ScripId);
         ++j)
      AddScripTradeToRow(row, trades[j].trade);
    ProfitTotals& sums = perClient[trades[i].client];
    // Only the figures after the group's last trade are taken. A client with scrip rows of 320 and
    // -50 ends at 270 net.
    sums.net += row.NetProfit;
    sums.realised += row.RealisedProfit;
    sums.unrealised += row.UnrealisedProfit;
    i = j;
  }
  // The totals start from zero and sum only clients that have a client-wise row, so they agree
  // with the rows of that store.
  s.grandTotals = {};
  for (int32_t r = 0; r < s.clientWise.Count(); ++r) {
    ClientWiseNetPosRecord* row = s.clientWise.At(r);
    if (Text(row->ClientId).empty()) continue;
    const auto it = perClient.find(clientKey(Text(row->ClientId), row->ClientType));
    // A client without trades in the pass gets zeros, which overwrites figures left from an
    // earlier run.
    const ProfitTotals sums = it == perClient.end() ? ProfitTotals{} : it->second;
    row->NetProfit = sums.net;
    row->RealisedProfit = sums.realised;
    row->UnrealisedProfit = sums.unrealised;
    s.grandTotals.net += sums.net;
    s.grandTotals.realised += sums.realised;
    s.grandTotals.unrealised += sums.unrealised;
  }
}
