// The client-wise position stores: the client trade store (allocated at
// start-up, one block of 1,000 rows more each time the trade book grows), the
// client-wise store of the "Net Position - Client Wise" window (steps of 200
// rows), and the scrip trade and scrip-wise stores of the selected client that
// the "CP DETAILS" window shows (steps of 1,000 and 200 rows).
//
// Every store is made of fixed blocks: a growth adds a block and never moves
// a row, so a window holding a row index keeps a valid row while the trade
// thread appends. Counts are atomic and move only after their row is written.
// A failed growth leaves the store as it was and usable: the trade that needed
// the room is not added and the failure box says so.
//
// Rebuilds and the trade feed run while their caller holds MutexToNetPosData
// (HostLink().g_hTradeNetPosMutex); the operations here take no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/controls/listview.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/client/client_position_records.h"

inline constexpr int32_t kClientTradeStep = 1000;
inline constexpr int32_t kPositionRowStep = 200;

inline constexpr std::string_view kClientNetPosAllocationFailureText = "Client NetPos : Memory Allocation Failure";
inline constexpr std::string_view kClientTradeExpansionFailureText = "Client Trade Data : Memory Expansion Failure";
inline constexpr std::string_view kClientWiseAllocationFailureText = "ClientWise Net Position: Memory Allocation Failure";
inline constexpr std::string_view kClientWiseExpansionFailureText = "Client Net Pos Data : Memory Expansion Failure";
inline constexpr std::string_view kScripNetPosAllocationFailureText = "Scrip NetPos : Memory Allocation Failure";
inline constexpr std::string_view kScripTradeExpansionFailureText = "Scrip Trade Data : Memory Expansion Failure";
inline constexpr std::string_view kScripWiseAllocationFailureText = "ScripWise Net Position: Memory Allocation Failure";
inline constexpr std::string_view kScripWiseExpansionFailureText = "ScripWise Net Position: Memory ReAllocation Failure";

// A store of fixed blocks with its row count.
template <class Record, int32_t Step>
struct PositionStore {
  BlockStore<Record, Step> rows;
  std::atomic<int32_t> count{0};
  bool allocated = false;
  int32_t limitRows = int32_t(kMaxTradeBlocks) * Step;  // tests lower it to make a growth fail

  int32_t Count() const { return count.load(std::memory_order_acquire); }
  int32_t LastIndex() const { return rows.Capacity() - 1; }
  Record* At(int32_t i) { return i < rows.Capacity() ? rows.At(i) : nullptr; }
  const Record* At(int32_t i) const { return rows.At(i); }
  // One block more of fresh rows; false without room (nothing changes).
  bool Grow(const Record& fresh) { return rows.AddBlock(fresh, limitRows); }
  void Release() {
    count.store(0, std::memory_order_release);
    rows.Clear();
    allocated = false;
  }
};

// The client whose scrips the details window shows.
struct SelectedClient {
  std::string clientId;
  uint16_t clientType = 0;
  int32_t row = -1;  // its client-wise row
};

struct ProfitTotals {
  double net = 0;
  double realised = 0;
  double unrealised = 0;
};

// The risk monitor's side of an administrator's trades (its tables are its own).
struct RiskMonitorHooks {
  // The log-on reply's user type is 0 (with an administrator's log-on the monitor follows the trades).
  NamedHook<bool()> userTypeZero{"RiskMonitorHooks::userTypeZero"};
  // True when the monitor's trader, branch-group and branch tables are built,
  // building them first when they are not (BuildRiskMonitorTables).
  NamedHook<bool()> buildTables{"RiskMonitorHooks::buildTables"};
  // Its trader registry exists (RiskMonitorTraderRegistry).
  NamedHook<bool()> registryExists{"RiskMonitorHooks::registryExists"};
  // Registry entry [trader] := {trader, client-wise row}, then UpdateRiskMonitorTrader and
  // RecalculateRiskMonitorPercentages of the trader.
  NamedHook<void(int32_t trader, int32_t clientWiseRow)> updateTrader{"RiskMonitorHooks::updateTrader"};
};

// The trader number of an administrator's client id ("Trd Id-%ld"): the
// number after the first '-', 0 without one.
int32_t RiskMonitorTraderNumber(std::string_view clientId);
// The highest trader number the risk monitor keeps a registry entry for.
inline constexpr int32_t kRiskMonitorLastTrader = 99999;

struct ClientPositionsState {
  PositionStore<ClientTradeRecord, kClientTradeStep> clientTrades;
  PositionStore<ClientWiseNetPosRecord, kPositionRowStep> clientWise;
  PositionStore<ScripTradeRecord, kClientTradeStep> scripTrades;
  PositionStore<ScripWiseNetPosRecord, kPositionRowStep> scripWise;
  // The client-wise row of each client key (client id, and the client type name on a trader's log-on).
  std::unordered_map<std::string, int32_t> clientRowIndex;
  SelectedClient selected;
  RiskMonitorHooks riskMonitor;
  ProfitTotals grandTotals;    // the client-wise window's three totals
  ProfitTotals detailsTotals;  // the details window's

  // The last traded price of a scrip (hundredths; ten-thousandths for 'X'), 0 unknown.
  NamedHook<int32_t(int32_t scripIndex)> lastTradedPrice{"ClientPositionsState::lastTradedPrice"};
  NamedHook<void(std::string_view text)> failureBox{"ClientPositionsState::failureBox"};  // no owner, caption "Error", stop icon
  // After a client-side rebuild, under the mutex: the book's count is the one last announced.
  NamedHook<void()> afterRebuild{"ClientPositionsState::afterRebuild"};
};
ClientPositionsState& ClientPositions();
void ResetClientPositions();

bool IsAdministratorLogon();
std::string_view ClientTypeNameOf(uint16_t code);

// A trade's row: every field the two records share, the DMA marker included.
ClientTradeRecord CopyTradeToClientRow(const TradeRecord& trade);

// ---- The client trade store and the client-wise store ----
int AllocClientTradeData();
int ExpandClientTradeData();
void BuildClientTradeRows();
int AllocClientNetPosition();
int ExpandClientNetPosition();
void BuildClientNetPositions();
// The client-side rebuild: trade rows, a fresh client-wise store, its rows.
void RebuildClientSide();
// 1 buy or sell added, 0 other side, -1 unknown scrip (row untouched).
int AddTradeToClientNetPosition(int32_t row, const ClientTradeRecord& trade);

// ---- The scrip stores of the selected client ----
int AllocScripTradeData();
int ExpandScripTradeData();
void BuildScripTradeRows();
int AllocScripNetPosition();
int ExpandScripNetPosition();
void BuildScripNetPositions();
// The scrip-side rebuild for the selected client; also frees both stores first.
void RebuildScripSide();
void ReleaseScripStores();
int AddTradeToScripNetPosition(int32_t row, const ScripTradeRecord& trade);
// The profit rules on one row after a trade (net, realised, unrealised).
int AddScripTradeToRow(ScripWiseNetPosRecord& row, const ScripTradeRecord& trade);

// ---- The trade feed (the trade at the book's count, not yet counted) ----
// The client-wise row the trade went to, -2 for the kinds the rows leave out.
int32_t AddTradeToClientPositions(const TradeRecord& trade);
// The scrip-wise row of the selected client's trade, -1 not added.
int32_t AddTradeToScripPositions(const TradeRecord& trade);

// ---- Comparators ----
int CompareClientTradeRow(const ClientTradeRecord& a, const ClientTradeRecord& b);
int CompareNetPositionByScrip(const ScripTradeRecord& a, const ScripTradeRecord& b);
// Two client-wise rows by index: client id, then (trader's log-on) client type name.
int CompareClientPositionItems(int32_t rowA, int32_t rowB);
// The sort keys of every client-wise row the store holds (by index), made
// once: client ids, then but for an administrator client type names, ranked
// in the locale order. Sorted by them (stable) the rows come in
// CompareClientPositionItems's order; a row past them goes last with
// MissingClientPositionKey.
std::vector<platform::LvSortKey> ClientPositionSortKeys();
platform::LvSortKey MissingClientPositionKey();

// The profit and loss of every client in one grouped pass over the book:
// each client-wise row gets the sums of its scrip-wise figures, the grand
// totals their sum (the figures the per-client scrip-side rebuild gives).
void ComputeClientProfits();
