#include "testing/stager/profile_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace teststager {
namespace fs = std::filesystem;
namespace {

struct ColumnLine {
  uint16_t id;
  const char* caption;
  uint16_t width;
};

// The touchline's column catalogue of the profile and movers views (kind 1).
constexpr ColumnLine kTouchlineColumns[kShippedTouchlineColumns] = {
    {0, " Scrip ID", 121}, {1, "BQty", 76},       {2, "BRate", 76},      {3, "ORate", 76},
    {4, "OQty", 76},       {5, "Open", 70},       {6, "Close", 72},      {7, "LTP", 70},
    {8, "High", 72},       {9, "Low", 72},        {10, "52Wk High", 72}, {11, "52Wk Low", 72},
    {12, "Corp. Action", 100}, {13, "C.T.Vol", 80}, {14, "Prem/Disc", 82}, {15, "% Change", 80},
    {16, "LTQ", 80},       {17, "O.I Qty", 80},   {18, "OI Value", 80},  {19, "OI Change", 80},
    {20, "IndPrice", 105}, {21, "IndQty", 80},
};

// Colours are 0x00BBGGRR. Rows: 0 touchline, 1 pending orders, 3 trades, 4 time and sale.
constexpr uint32_t kColours[5][7] = {
    {0x000000, 0xFFFF00, 0x0000FF, 0x00FFFF, 0xFFFFFF, 0xFF0000, 0x0000FF},
    {0xFFFFFF, 0xFF0000, 0x0000FF, 0x800000, 0x000080, 0x404080, 0x8000FF},
    {0, 0, 0, 0, 0, 0, 0},
    {0xFFFFFF, 0xFF0000, 0x0000FF, 0x800000, 0x000080, 0x5F5F5F, 0},
    {0xFFFFFF, 0x008000, 0x000080, 0xFFFFFF, 0x008000, 0x000080, 0},
};

constexpr size_t kAlertsRecordSize = 114;
constexpr size_t kAlertsIdBytes = 40;

bool Write(const fs::path& path, const std::string& bytes, std::vector<fs::path>& made, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  made.push_back(path);
  return true;
}

void PutU16(std::string& bytes, uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

void PutI32(std::string& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Scrip ids of equities [first, first + count), one per line.
std::string ScripList(const testexchange::GeneratedMarket& market, size_t first) {
  std::string text;
  const auto& equities = market.equities;
  for (size_t i = first; i < equities.size() && i < first + kShippedMarketWatchRows; ++i) text += equities[i].id + "\r\n";
  return text;
}

}  // namespace

std::vector<std::string> ShippedMarketWatchIds(const testexchange::GeneratedMarket& market) {
  std::vector<std::string> ids;
  auto add = [&](const std::string& id) {
    if (ids.size() < kShippedMarketWatchRows && !id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
  };
  const auto& equities = market.equities;
  // Equities 0 (group "A"), 1 (the first stock future's underlying), 2, 3, 5
  // (group "A") and 10 (group "A", institutional).
  for (size_t i : {0, 1, 2, 3, 5, 10})
    if (i < equities.size()) add(equities[i].id);
  for (const testexchange::GeneratedContract& c : market.derivativeContracts) {
    if (c.instrument != "SF" || equities.size() < 2 || c.asset != equities[1].code) continue;
    add(c.contractId);
    break;
  }
  for (const testexchange::GeneratedContract& c : market.currencyContracts) {
    if (c.instrument != "FUTCUR") continue;
    add(c.name);
    break;
  }
  for (size_t s = 0; s < 2 && s < market.derivativeSpreads.size(); ++s) add(market.derivativeSpreads[s].contractId);
  for (size_t i = 0; i < equities.size() && ids.size() < kShippedMarketWatchRows; ++i) add(equities[i].id);
  return ids;
}

std::vector<uint16_t> ShippedTouchlineColumnProfile() { return {0, 1, 2, 3, 4, 7, 16, 5, 8, 9, 6, 15, 13}; }

bool WriteShippedProfiles(const fs::path& folder, const testexchange::GeneratedMarket& market,
                          std::vector<fs::path>& made, std::string& error) {
  std::string colours;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      const uint32_t value = row < 5 && column < 7 ? kColours[row][column] : 0;
      colours += std::to_string(value) + "\r\n";
    }
  }
  if (!Write(folder / "default.cpr", colours, made, error)) return false;

  const std::string windows = "1|Touchline|Y|Y\r\n2|PendingOrds|N|N\r\n4|Trades|N|N\r\n";
  if (!Write(folder / "WINDOW.MAS", windows, made, error)) return false;

  std::string columns;
  for (const ColumnLine& c : kTouchlineColumns)
    columns += std::to_string(c.id) + "|1|" + c.caption + "|" + std::to_string(c.width) + "\r\n";
  if (!Write(folder / "COLUMN.MAS", columns, made, error)) return false;

  std::string profile;
  for (uint16_t id : ShippedTouchlineColumnProfile()) PutU16(profile, id);
  PutU16(profile, 0xFFFF);
  if (!Write(folder / "default.clp", profile, made, error)) return false;

  // One record per equity with no alert set: both prices 0, the two
  // counters at 15, as the workstation makes a row for a scrip it lacks.
  std::string alerts;
  for (const testexchange::GeneratedEquity& equity : market.equities) {
    std::string record(kAlertsRecordSize, '\0');
    std::memcpy(record.data(), equity.id.data(), std::min(equity.id.size(), kAlertsIdBytes - 1));
    PutI32(record, 68, 15);
    PutI32(record, 72, 15);
    alerts += record;
  }
  if (!Write(folder / "default.apr", alerts, made, error)) return false;

  // The short client list: one client without a short id, listed at start-up
  // but not in force, so order entry finds no client until one is applied.
  if (!Write(folder / "Default.ctp", " |C000|STAGED              CLIENT|\r\n", made, error)) return false;

  // The market watch lists: the market's mix (default.spr the first ten
  // equities), then the next ten equities and the ten after.
  if (!Write(folder / "default.spr", ScripList(market, 0), made, error)) return false;
  std::string mix;
  for (const std::string& id : ShippedMarketWatchIds(market)) mix += id + "\r\n";
  if (!Write(folder / "MarketWatch1.spr", mix, made, error)) return false;
  if (!Write(folder / "MarketWatch2.spr", ScripList(market, kShippedMarketWatchRows), made, error)) return false;
  if (!Write(folder / "MarketWatch3.spr", ScripList(market, 2 * kShippedMarketWatchRows), made, error)) return false;

  // The time and sale watches the first four equities.
  std::string watched(4 * std::min<size_t>(market.equities.size(), 4), '\0');
  for (size_t i = 0; i * 4 < watched.size(); ++i) PutI32(watched, i * 4, market.equities[i].code);
  return Write(folder / "TNSScripFile", watched, made, error);
}

}  // namespace teststager
