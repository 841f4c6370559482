// The checks "&Apply" of "Trader Limit Details" makes on the detail panel
// before a trader limits change goes to the host, in the order the reply line
// reports them, and the values (rights word, limits, alias, branch and group)
// the change then carries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "workstation/limits/admin/trader_limit_tables.h"

// The panel as the administrator left it.
struct ApplyLimitsForm {
  std::string trader, name, branch, group;
  std::string grossBuy, grossSell, netValue, netBuyQty, netSellQty, singleOrderQty, singleOrderValue, tolerableLoss;
  bool unrestrictedRights = false, scripMasterDownload = false, slb = false;
  bool unrestrictedNetQty = false, unrestrictedGroup = false;
  // The rights boxes by their ClearUncheckedRight column (0-12).
  std::array<bool, 13> rights{};
};

// What the change is for.
struct ApplyLimitsScope {
  bool allTraders = false;  // one request with target 0
  bool oneTrader = false;   // Name, Branch and Trader Group come from the panel
  // The trader's rights word as the host sent it (its detail row), when known.
  std::optional<uint32_t> traderWord;
  uint32_t lastWord = 0;    // the word built last, when the trader has no detail row
  std::string rowAlias;     // the trader's alias, for all traders and batches
};

struct ApplyLimitsOutcome {
  bool ok = false;
  std::string reply;  // the reply line's text of a refusal
  int beeps = 0;
  TraderLimitEdit edit;  // the values to send (traderId = the current trader)
};

ApplyLimitsOutcome CheckApplyLimits(const ApplyLimitsForm& form, const ApplyLimitsScope& scope);

// The rights word of the panel over the trader's word (bit 24 kept).
uint32_t ApplyRightsWord(const ApplyLimitsForm& form, const ApplyLimitsScope& scope);
