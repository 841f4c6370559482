// The older host's WH and FI marks of the trader's trades: the download
// (26001: the answer, then pages of at most 19 trades and the end 26002 with
// the total) and the conversion of one trade (26004: its mark switched).
// Run-time command: "wh-trade SCRIP TRADE B|S QTY RATE CLIENT N|Y" adds a
// trade of the day (rate in paise; N is WH, Y is FI).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderWhFiService();

}  // namespace testexchange
