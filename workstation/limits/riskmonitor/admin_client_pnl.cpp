/*
 * Works out profit and loss for each trader and scrip from trades and carries it up into the
 * trader, group and branch rows of the risk monitor. The build groups the counted trades by client
 * and scrip and makes a record of each group; refresh and trade application then recompute single
 * records and post only the difference from the earlier profit. They share the state behind
 * AdminPnl(), whose two indexes hold positions in the record vector, so records, count and indexes
 * have to change together. A trade is ignored until allocation has succeeded, and the price bands
 * decide which scrips a refresh recomputes.
 */
#include "workstation/limits/riskmonitor/admin_client_pnl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>

#include "platform/window/message_box.h"
#include "workstation/limits/riskmonitor/risk_tables.h"
#include "workstation/limits/rounding/price_rounding.h"

namespace {

constexpr int32_t kRecordStep = 1000;
constexpr int16_t kBandMoved = 1;
constexpr int16_t kBandCurrent = 2;
// The band words of a scrip's net position entry.
constexpr int kReference = 0;
constexpr int kLower = 1;
constexpr int kUpper = 2;

void ErrorBox(std::string_view text) { RiskMonitorBox(text, "Error", platform::MB_OK | platform::MB_ICONSTOP, false); }

// Starts every listed source with a neutral answer, so the functions below run and find nothing
// until the real ones are set. scripCount stays unset, which makes ScripOfTradeId skip its scan of
// the rows.
std::unique_ptr<AdminPnlState> MakeAdminPnlState() {
  auto s = std::make_unique<AdminPnlState>();
  AdminPnlSources& v = s->sources;
  v.isAdministrator = [] { return false; };
  v.tradeCount = [] { return 0; };
  v.tradeAt = [](int32_t) -> const TradeRecord* { return nullptr; };
  v.clientRowCount = [] { return 0; };
  v.clientIdOfRow = [](int32_t) { return std::string(); };
  v.findScripById = [](std::string_view) { return -1; };
  v.scripCode = [](int32_t) { return -1; };
  v.scripId = [](int32_t) { return std::string(); };
  v.lastTradedPrice = [](int32_t) { return 0; };
  v.bandOf = [](int32_t) -> NetPositionEntry* { return nullptr; };
  return s;
}

std::unique_ptr<AdminPnlState>& AdminPnlStatePointer() {
  static std::unique_ptr<AdminPnlState> state = MakeAdminPnlState();
  return state;
}

// The length is bounded by the field size, so a field filled to its last byte needs no terminator.
// Trailing blanks go, leading ones stay: "AB  " gives "AB".
std::string Text(const char* field, size_t size) {
  std::string text(field, strnlen(field, size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int64_t TraderScripKey(int32_t traderId, int32_t scripCode) {
  // The code passes through uint32_t so that a negative one cannot spread its sign over the
  // trader's half: trader 1 with code -1 gives 0x00000001FFFFFFFF.
  return (int64_t(traderId) << 32) | uint32_t(scripCode);
}

// The band around the scrip's last traded price, in the given state.
void Rebase(int32_t scripIndex, int16_t state) {
  NetPositionEntry* band = AdminPnl().sources.bandOf(scripIndex);
  if (!band) return;
  const int32_t price = AdminPnl().sources.lastTradedPrice(scripIndex);
  band->Prices[kReference] = price;
  band->Prices[kUpper] = RaisePriceHalfPercent(price);
  band->Prices[kLower] = LowerPriceHalfPercent(price);
  band->MarkerState = state;
}

// The risk monitor rows of a trader get a change of profit and loss; the
// caller holds the tables' lock.
void AddToTraderRows(int32_t traderId, double change, bool set) {
  RiskMonitorState& rm = RiskMonitor();
  if (!rm.tradersAllocated || !rm.registryAllocated || traderId < 0 || traderId >= kRiskRegistrySize) return;
  const TraderRegistryEntry& e = rm.registry[size_t(traderId)];
  if (e.traderRow < 0 || e.traderRow >= rm.traderCount) return;
  RiskTraderRow& t = rm.traders[size_t(e.traderRow)];
  if (set)
    t.profitLoss = change;
  else
    t.profitLoss += change;
  if (t.groupRow < 0 || t.groupRow >= rm.groupCount) return;
  RiskBranchGroupRow& g = rm.groups[size_t(t.groupRow)];
  g.profitLoss += change;
  if (g.branchRow >= 0 && g.branchRow < rm.branchCount) rm.branches[size_t(g.branchRow)].profitLoss += change;
}

void AddTrade(AdminClientPnlRecord& p, const TradeRecord& t) {
  // Rates are in hundredths: 10 at 12550 gives 1255.00. Converting before the multiplication keeps
  // a large product from overflowing an integer.
  const double value = double(t.Quantity) * double(t.Rate) / 100.0;
  if (t.Side == 'B') {
    p.buyValue += value;
    p.buyQty += t.Quantity;
  } else if (t.Side == 'S') {
    p.sellValue += value;
    p.sellQty += t.Quantity;
  }
}

// A trade with either bit of 0x60 set, or of kind 'O', stays out. Build and ApplyAdminTradeToPnl
// both ask here, so that they agree on which trades make up a position.
bool Counts(const TradeRecord& t) { return t.Kind != 'O' && (t.TradeFlags & 0x60u) == 0; }

// The master row of a trade's scrip id. The ordered search matches the id
// as the master pads it with blanks, and the id here comes without them, so
// a miss looks through the rows themselves, comparing the ids unpadded.
int32_t ScripOfTradeId(const AdminPnlSources& v, const std::string& id) {
  const int32_t found = v.findScripById(id);
  // An empty id is not looked for in the rows, where it would match the first blank one.
  if (found >= 0 || id.empty() || !v.scripCount) return found;
  const int32_t count = v.scripCount();
  for (int32_t i = 0; i < count; ++i) {
    const std::string rowId = v.scripId(i);
    if (Text(rowId.data(), rowId.size()) == id) return i;
  }
  return -1;
}

// Appends a record; -1 when the store cannot grow (after its box).
int32_t AppendRecord(const AdminClientPnlRecord& r) {
  AdminPnlState& s = AdminPnl();
  if (s.count >= int32_t(s.records.size()) && !ExpandAdminClientPnl()) return -1;
  const int32_t index = s.count++;
  s.records[size_t(index)] = r;
  if (r.scripIndex >= 0) s.recordsOfScrip[r.scripIndex].push_back(index);
  s.recordOfTraderScrip[TraderScripKey(r.traderId, r.scripCode)] = index;
  return index;
}

}  // namespace

AdminPnlState& AdminPnl() { return *AdminPnlStatePointer(); }
// Replaces the whole object, sources included, so a reference taken from AdminPnl() earlier must
// not be used afterwards.
void ResetAdminPnl() { AdminPnlStatePointer() = MakeAdminPnlState(); }

// Buy 10 for 1000, sell 4 for 440, last price 10500: n is 6, v is 560 and mark-to-market (105 -
// 560/6) * 6 = 70. The 4 matched units earn 4*110 - 4*100 = 40, which leaves 30 unrealised.
// Realised plus unrealised therefore equals mark-to-market.
void RunAdminPositionArithmetic(AdminClientPnlRecord& p, int32_t lastTradedPrice) {
  const int32_t n = p.buyQty - p.sellQty;
  const double v = p.buyValue - p.sellValue;
  // A flat position is settled first, since the last branch divides by n. An open position without
  // a price counts as 0 rather than as a loss of its full value.
  if (n == 0)
    p.mtmProfit = p.sellValue - p.buyValue;
  else if (lastTradedPrice == 0)
    p.mtmProfit = 0;
  else
    p.mtmProfit = (double(lastTradedPrice) / 100.0 - v / n) * n;
  // With one side only, realisedProfit keeps what it held, which is 0 in a new record.
  if (p.buyQty != 0 && p.sellQty != 0) {
    const double buyRate = p.buyValue / p.buyQty;
    const double sellRate = p.sellValue / p.sellQty;
    if (p.sellQty < p.buyQty)
      p.realisedProfit = p.sellQty * sellRate - p.sellQty * buyRate;
    else if (p.buyQty < p.sellQty)
      p.realisedProfit = p.buyQty * sellRate - p.buyQty * buyRate;
    else
      p.realisedProfit = p.sellValue - p.buyValue;
  }
  p.unrealisedProfit = p.mtmProfit - p.realisedProfit;
}

int AllocateAdminClientPnl() {
  AdminPnlState& s = AdminPnl();
  // Count and indexes are emptied before the allocation, so a failure leaves no position pointing
  // at a dropped record.
  s.count = 0;
  s.recordsOfScrip.clear();
  s.recordOfTraderScrip.clear();
  try {
    if (s.capacityLimit < kRecordStep) throw std::bad_alloc();
    s.records.assign(size_t(kRecordStep), AdminClientPnlRecord{});
  } catch (const std::bad_alloc&) {
    s.records.clear();
    s.allocated = false;
    ErrorBox("Client Profit/Loss (Admin) : Memory Allocation Failure");
    return 0;
  }
  s.allocated = true;
  return 1;
}

int ExpandAdminClientPnl() {
  AdminPnlState& s = AdminPnl();
  try {
    // Raising bad_alloc here sends a reached limit down the same path as a real shortage. With a
    // limit of 1500, growing from 1000 to 2000 fails and the existing records stay usable.
    if (int64_t(s.records.size()) + kRecordStep > s.capacityLimit) throw std::bad_alloc();
    s.records.resize(s.records.size() + size_t(kRecordStep), AdminClientPnlRecord{});
  } catch (const std::bad_alloc&) {
    ErrorBox("Client Profit/Loss (Admin) : Memory Expansion Failure");
    return 0;
  }
  return 1;
}

void FreeAdminClientPnl() {
  AdminPnlState& s = AdminPnl();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<AdminClientPnlRecord>().swap(s.records);
  s.count = 0;
  s.allocated = false;
  s.recordsOfScrip.clear();
  s.recordOfTraderScrip.clear();
  std::vector<int32_t>().swap(s.movedScrips);
}

void BuildAdminClientPnl() {
  AdminPnlState& s = AdminPnl();
  const AdminPnlSources& v = s.sources;
  if (!v.isAdministrator()) return;
  RiskTablesLock lock;  // the trade thread writes the book and the client rows
  if (!AllocateAdminClientPnl()) return;
  // Each client's counted trades, by scrip id, in one pass over the book.
  std::map<std::string, std::map<std::string, std::vector<int32_t>>> tradesOfClient;
  for (int32_t i = 0; i < v.tradeCount(); ++i) {
    const TradeRecord* t = v.tradeAt(i);
    if (!t || !Counts(*t)) continue;
    const std::string scrip = Text(t->ScripId, sizeof t->ScripId);
    // Trades of an unknown scrip drop out here, so the record loop below can use the index without
    // another check.
    if (ScripOfTradeId(v, scrip) < 0) continue;
    tradesOfClient[Text(t->ClientId, sizeof t->ClientId)][scrip].push_back(i);
  }
  std::vector<int32_t> moved;
  bool full = false;
  for (int32_t row = 0; row < v.clientRowCount() && !full; ++row) {
    const std::string client = v.clientIdOfRow(row);
    if (client.empty()) continue;
    const std::optional<int32_t> trader = TraderIdOfClient(client);
    if (!trader) continue;
    const auto found = tradesOfClient.find(client);
    // A client without counted trades still reaches AddToTraderRows, with 0, which clears an older
    // figure in the trader's row.
    double total = 0;
    if (found != tradesOfClient.end()) {
      for (const auto& [scrip, trades] : found->second) {
        const int32_t index = ScripOfTradeId(v, scrip);
        AdminClientPnlRecord r;
        for (int32_t i : trades) AddTrade(r, *v.tradeAt(i));
        RunAdminPositionArithmetic(r, v.lastTradedPrice(index));
        total += r.realisedProfit + r.unrealisedProfit;
        r.traderId = *trader;
        r.scripIndex = index;
        r.scripCode = v.scripCode(index);
        const std::string id = v.scripId(index);
        // At most 39 characters are copied; the zeroed last byte remains as the terminator.
        std::memcpy(r.scripId, id.data(), std::min(id.size(), sizeof r.scripId - 1));
        if (AppendRecord(r) < 0) {
          full = true;
          break;
        }
        moved.push_back(index);
      }
    }
    AddToTraderRows(*trader, total, true);
  }
  // Bands are set once the records exist, and marked current because the records already reflect
  // these prices. A scrip held by several traders is listed repeatedly, which only repeats the
  // same assignment.
  for (int32_t index : moved) Rebase(index, kBandCurrent);
}

void RefreshAdminClientPnl() {
  AdminPnlState& s = AdminPnl();
  const AdminPnlSources& v = s.sources;
  if (s.count == 0 || !v.isAdministrator()) return;
  RiskTablesLock lock;
  std::vector<int32_t>& moved = s.movedScrips;
  moved.clear();
  for (const auto& [index, records] : s.recordsOfScrip) {
    NetPositionEntry* band = v.bandOf(index);
    if (!band) continue;
    const int32_t price = v.lastTradedPrice(index);
    // A price outside the band (both ends inside) marks the scrip moved.
    if (band->MarkerState == kBandCurrent && (price < band->Prices[kLower] || price > band->Prices[kUpper]))
      band->MarkerState = kBandMoved;
    if (band->MarkerState != kBandMoved) continue;
    Rebase(index, kBandMoved);
    moved.push_back(index);
  }
  if (moved.empty()) return;
  for (int32_t index : moved) {
    const int32_t price = v.lastTradedPrice(index);
    for (int32_t r : s.recordsOfScrip[index]) {
      AdminClientPnlRecord& record = s.records[size_t(r)];
      // Only the difference is posted, so the group and branch totals keep the other records'
      // shares: a profit going from 30 to 45 adds 15.
      const double before = record.unrealisedProfit + record.realisedProfit;
      RunAdminPositionArithmetic(record, price);
      AddToTraderRows(record.traderId, (record.unrealisedProfit + record.realisedProfit) - before, false);
    }
    // The mark returns to current after all the scrip's records have been recomputed.
    if (NetPositionEntry* band = v.bandOf(index)) band->MarkerState = kBandCurrent;
  }
}

void ApplyAdminTradeToPnl(const TradeRecord& trade, int32_t traderId) {
  AdminPnlState& s = AdminPnl();
  const AdminPnlSources& v = s.sources;
  if (!s.allocated || !Counts(trade)) return;
  const int32_t index = ScripOfTradeId(v, Text(trade.ScripId, sizeof trade.ScripId));
  if (index < 0) return;
  RiskTablesLock lock;
  const int32_t code = v.scripCode(index);
  int32_t r = -1;
  bool fresh = false;
  if (const auto found = s.recordOfTraderScrip.find(TraderScripKey(traderId, code)); found != s.recordOfTraderScrip.end()) {
    r = found->second;
  } else {
    AdminClientPnlRecord record;
    record.traderId = traderId;
    record.scripCode = code;
    record.scripIndex = index;
    const std::string id = v.scripId(index);
    std::memcpy(record.scripId, id.data(), std::min(id.size(), sizeof record.scripId - 1));
    r = AppendRecord(record);
    fresh = true;
  }
  if (r < 0) return;
  // The reference is taken after AppendRecord, whose growth could have moved the records and left
  // an earlier one dangling.
  AdminClientPnlRecord& record = s.records[size_t(r)];
  const double before = fresh ? 0 : record.unrealisedProfit + record.realisedProfit;
  AddTrade(record, trade);
  Rebase(index, kBandCurrent);
  RunAdminPositionArithmetic(record, v.lastTradedPrice(index));
  // The record is updated even when the tables are not built; only the posting to the rows depends
  // on them.
  if (RiskMonitor().tablesBuilt)
    AddToTraderRows(traderId, (record.unrealisedProfit + record.realisedProfit) - before, false);
}
