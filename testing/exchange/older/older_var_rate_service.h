// The older host's VaR rate download, sent unasked on a command: pages of at
// most 60 rates (1285) and the end (1286) with a total the command gives.
//
// Run-time command: "var CODE VAR ELM SEGMENT TOTAL N ..." sends one page of
// N entries for each N (0 to 60), every entry the scrip or underlying code
// CODE with the VaR and extreme loss percentages VAR and ELM (hundredths) and
// the segment letter, then the end with TOTAL.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderVarRateService();

}  // namespace testexchange
