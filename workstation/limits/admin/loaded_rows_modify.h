// "&Modify " of the file view: the detail panel's rights and limits checked
// and written into the selected rows of the file table. Every check runs
// before any row is written, so a refusal leaves the table as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "workstation/limits/admin/trader_limit_tables.h"

// The panel as the administrator left it.
struct LoadedRowsForm {
  bool unrestrictedRights = false, scripMasterDownload = false, slb = false;
  bool oddLot = false, basket = false, avmScrips = false, blockDeal = false, stopLoss = false, sixA7A = false;
  bool memberQuery = false, clientRegistration = false, auction = false, clientRectify = false, exercise = false;
  bool unrestrictedNetQty = false, unrestrictedGroup = false;
  std::string trader, name, grossBuy, grossSell, netValue, netBuyQty, netSellQty;
  std::string singleOrderQty, singleOrderValue, tolerableLoss, branch, group;
};

struct ModifyOutcome {
  bool written = false;
  std::string reply;  // the reply line's text ("" when written)
  int beeps = 0;
};

// Writes the form into fileRows[r] for each r of `selected`; Name, Branch and
// Trader Group only when one row is selected. `downloaded` tells a trader of
// the main table.
ModifyOutcome ModifyLoadedRows(const LoadedRowsForm& form, std::span<const int> selected,
                               std::span<TraderLimitRecord> fileRows, const std::function<bool(int32_t)>& downloaded);

int CountDecimalPoints(std::string_view text);
