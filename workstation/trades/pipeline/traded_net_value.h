// The session's traded net value per segment (buy value less sell value, in
// hundredths of a rupee), which the net value limit checks read.
#pragma once

#include <string_view>

#include "ipc/scrip_master_record.h"
#include "workstation/trades/book/trade_record.h"

// Under MutexToCalNV: "B"/"b" adds, "S"/"s" subtracts, anything else changes nothing.
void AccumulateTradedNetValue(double value, std::string_view side, char instrumentKind);
// The value of a trade for the net value: the exposure of a sold option, else rate x quantity
// (currency: x contract multiplier / 100).
double TradeValueForNetValue(const TradeRecord& trade, const ScripMasterRecord& scrip);
// (strike - price) x quantity; currency options with the price / 100 and x the lot size.
double ExposureValue(const ScripMasterRecord& scrip, int32_t quantity, int32_t price);
// One segment's value, read without the lock (each is one atomic word).
double TradedNetValueOf(char instrumentKind);
