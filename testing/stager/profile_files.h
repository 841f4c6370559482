// The "PROFILE" folder an installation ships with, in the formats the
// workstation's start-up reads them: the colour profile "default.cpr", the
// window and column masters "WINDOW.MAS" and "COLUMN.MAS", the touchline's
// column profile "default.clp", the alerts profile "default.apr", the short
// client list "Default.ctp" (one client without a short id), the scrip
// lists "default.spr" and "MarketWatch1.spr" to "MarketWatch3.spr" of the
// generated market, and the time and sale's watched scrips "TNSScripFile".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/generators/master_generator.h"

namespace teststager {

// Writes every file into `profileFolder` (which must exist); the paths made
// are appended to `made`. False with `error` set when one cannot be written.
bool WriteShippedProfiles(const std::filesystem::path& profileFolder, const testexchange::GeneratedMarket& market,
                          std::vector<std::filesystem::path>& made, std::string& error);

// The touchline's columns of COLUMN.MAS, in file order, and the column ids
// default.clp shows (without its end mark).
inline constexpr int kShippedTouchlineColumns = 22;
std::vector<uint16_t> ShippedTouchlineColumnProfile();
// How many scrips each shipped market watch list names (fewer in a small market).
inline constexpr size_t kShippedMarketWatchRows = 10;
// The scrip ids of "MarketWatch1.spr", in file order: the market's mix for
// the market watch: equities of group "A" (the institutional one among them)
// and the underlying of a stock future, that future, a currency future (four
// decimals) and the two spreads the feed holds at 0 and below; equities fill
// what the market lacks. "MarketWatch2.spr" and "MarketWatch3.spr" list the
// 11th to 20th and 21st to 30th equities.
std::vector<std::string> ShippedMarketWatchIds(const testexchange::GeneratedMarket& market);

}  // namespace teststager
