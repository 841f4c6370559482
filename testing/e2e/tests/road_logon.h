// The log-on a road makes as the trader would: the sample password typed in
// the log-on box and "Logi&n" pressed through the window driver, then the
// wait for the trader's session; and the staged market's active equities a road names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"

namespace e2e {

// False with the reason in `why` when a step fails.
bool LogOnThroughBox(RoadRun& run, testdriver::Driver& driver, std::string& why);

// An administrator's way to "Trader Limit Details": the trade limits command
// 1439, "&ShowAll", the sample password in "Trade Limits Access" and its OK
// (the details window then downloads every trader's limits). False with the
// driver's error in `why`.
bool OpenTraderLimitDetails(testdriver::Driver& driver, std::string& why);

// In the open "Trader Limit Details": "&ResetPassWd", the trader and its new
// password twice in "Trader Password Reset", until its status reads
// "Password Reset successfully"; then the details window's Close. False with
// the driver's error in `why`.
bool ResetTraderPassword(testdriver::Driver& driver, const std::string& trader, const std::string& password,
                         std::string& why);

// The first `count` active equities of the staged market (the scrip codes a
// road's files may name).
std::vector<int32_t> StagedScripCodes(const RoadRun& run, size_t count);

}  // namespace e2e
