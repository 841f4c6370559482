// The administrator's client profit and loss: one AdminClientPnlRecord per
// trader and scrip in the store "Client Profit/Loss (Admin)", built from the
// trade book when the risk monitor window is created, recomputed on each
// tick of its timer for the scrips whose last traded price left their
// half-percent band, and fed each later admin trade. The changes go into the
// profitLoss of the trader's risk monitor rows.
//
// Records of a scrip are found through an index, so a tick costs the moved
// scrips' records, not every record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/named_hook.h"
#include "workstation/trades/book/trade_record.h"
#include "workstation/trades/book/trades_state.h"

struct AdminClientPnlRecord {
  int32_t traderId = -1;
  char scripId[40] = {};
  int32_t scripCode = -1;
  double buyValue = 0;
  int32_t buyQty = 0;
  double sellValue = 0;
  int32_t sellQty = 0;
  double mtmProfit = 0;
  double unrealisedProfit = 0;
  double realisedProfit = 0;
  int32_t scripIndex = -1;
};

// Mark-to-market, realised and unrealised profit of the record's position at
// last traded price L (hundredths).
void RunAdminPositionArithmetic(AdminClientPnlRecord& r, int32_t lastTradedPrice);

// What the store reads of the workstation.
struct AdminPnlSources {
  NamedHook<bool()> isAdministrator{"AdminPnlSources::isAdministrator"};  // trader id 0 or 200
  NamedHook<int32_t()> tradeCount{"AdminPnlSources::tradeCount"};
  NamedHook<const TradeRecord*(int32_t i)> tradeAt{"AdminPnlSources::tradeAt"};
  NamedHook<int32_t()> clientRowCount{"AdminPnlSources::clientRowCount"};
  NamedHook<std::string(int32_t row)> clientIdOfRow{"AdminPnlSources::clientIdOfRow"};
  NamedHook<int32_t(std::string_view scripId)> findScripById{"AdminPnlSources::findScripById"};  // -1 unknown (an ordered search)
  NamedHook<int32_t()> scripCount{"AdminPnlSources::scripCount"};  // the master's rows, looked through when the search misses
  NamedHook<int32_t(int32_t scripIndex)> scripCode{"AdminPnlSources::scripCode"};
  NamedHook<std::string(int32_t scripIndex)> scripId{"AdminPnlSources::scripId"};
  NamedHook<int32_t(int32_t scripIndex)> lastTradedPrice{"AdminPnlSources::lastTradedPrice"};
  NamedHook<NetPositionEntry*(int32_t scripIndex)> bandOf{"AdminPnlSources::bandOf"};  // the scrip's price band
};

struct AdminPnlState {
  std::vector<AdminClientPnlRecord> records;  // capacity in steps of 1000
  int32_t count = 0;
  bool allocated = false;
  int32_t capacityLimit = 1 << 30;  // tests lower it to make a growth fail
  std::unordered_map<int32_t, std::vector<int32_t>> recordsOfScrip;
  std::unordered_map<int64_t, int32_t> recordOfTraderScrip;  // (trader, scrip code)
  // The scrips a refresh found moved: kept between the timer's ticks, so a
  // tick allocates nothing once it has seen its largest move.
  std::vector<int32_t> movedScrips;
  AdminPnlSources sources;
};
AdminPnlState& AdminPnl();
void ResetAdminPnl();

int AllocateAdminClientPnl();
int ExpandAdminClientPnl();
void FreeAdminClientPnl();
void BuildAdminClientPnl();
void RefreshAdminClientPnl();
// A new admin trade: its record (found or appended), the band re-based, the
// change of profit added to the trader's rows.
void ApplyAdminTradeToPnl(const TradeRecord& trade, int32_t traderId);
