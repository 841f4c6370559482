// The older host's downloads of an earlier date's files: the dates on offer
// (1181: the weekdays before today, three by default) and one file of one
// date (1182: its reply, its pages as unsolicited 1182 and the end 1183).
// Trades: two normal trades and one odd lot of each kind 'O', 'D' and 'X';
// broker query (the trader's id in the second word) and order log: two
// records each, all of the scrip the commands name. The first trade and the
// first broker query record carry no confirmation words (-1), the others
// non-zero ones.
// Run-time commands: "trade-dates N" (0 to 20 dates on offer),
// "trade-file-scrip CODE", "trade-file-short" (the next end counts one record
// more than sent), "trade-file-refuse TEXT" (the next file request refused).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderTradeDownloadService();

}  // namespace testexchange
