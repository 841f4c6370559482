/*
 * Turns client position records into the text of list cells, '|' files and CSV saves. The cell
 * functions pick their figure by column number, and the CSV builders call those same functions, so
 * a saved cell reads like the one on screen. The '|' builders work from the raw figures instead,
 * with their own scaling. Segment 'X' marks a currency scrip, whose averages are also divided by
 * the lot multiplier and carry four decimals. No state is kept here; the caller passes rows that
 * must not change during the call.
 */
#include "workstation/trades/positions/client/client_position_texts.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/book/trade_record.h"

namespace {

// snprintf returns the length the full text would need, so the result is capped at the 255
// characters that fit. A line that ends in a newline loses it when it grows past that. An encoding
// error gives an empty string.
template <class... A>
std::string Format(const char* format, A... args) {
  char text[256];
  const int n = std::snprintf(text, sizeof text, format, args...);
  return n <= 0 ? std::string() : std::string(text, size_t(std::min(n, int(sizeof text) - 1)));
}

std::string Whole(int64_t value) { return Format("%" PRId64, value); }

// Rupees as whole hundredths, cut toward zero; 64 bits hold every amount a day can reach.
int64_t Hundredths(double rupees) {
  // Truncation turns 12.345 into 1234 and -12.345 into -1234.
  const double h = std::trunc(rupees * 100.0);
  // NaN is the one value unequal to itself. It has to go before the cast, because converting NaN
  // or an out-of-range double to int64_t is undefined; the two limits below clamp for the same
  // reason.
  if (!(h == h)) return 0;
  if (h >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (h <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return int64_t(h);
}

// Blank unless the value is above zero. The space flag in the format leaves a blank where a minus
// would stand, so 1234.5 becomes " 1234.50".
std::string GrossText(double value) {
  return value > 0 ? Format("% 5.2f", double(RoundToNearest(value * 100)) / 100.0) : std::string();
}

// An average rate: two decimals, four for a currency scrip.
std::string AverageText(double value, int32_t quantity, const ScripMasterRecord* scrip) {
  // A side without quantity has no average, and leaving here also keeps the divisions below away
  // from zero quantity.
  if (quantity < 1) return {};
  const bool currency = scrip && scrip->Segment == 'X';
  if (currency) {
    // Value 836250 for quantity 10 with multiplier 1000 gives 83.625, which scales to 836250 and
    // prints as "83.6250".
    const double a = value / (double(quantity) * double(scrip->LotMultiplier));
    const int64_t r = RoundToNearest4Wide(a * 10000);
    return Format("%" PRId64 ".%04" PRId64, r / 10000, std::llabs(r % 10000));
  }
  const int64_t r = RoundToNearest(value / quantity * 100);
  // The remainder takes the sign of r, so llabs keeps a second minus out of the decimals: -1234
  // prints as "-12.34".
  return Format("%" PRId64 ".%02" PRId64, r / 100, std::llabs(r % 100));
}

std::string_view TypeName(uint16_t code) { return GetClientTypeName(int16_t(code)); }

std::string Date(const ExchangeDateTime& d) { return Format("%02d/%02d/%02d", d.day, d.month, d.year % 100); }

}  // namespace

// The position in this table is the column number that ClientWiseCellText switches on, and
// ClientWiseCsvText repeats the titles in its header line. Reorder all three together.
const PositionColumn kClientWiseColumns[kClientWiseColumnCount] = {
    {"Client", 150, false},      {"Client Type", 75, false}, {"Gr.Purchase", 120, true}, {"Gr.Sale", 120, true},
    {"NetValue", 95, true},      {"Net P/L", 110, true},     {"Real P/L", 110, true},    {"Unreal P/L", 110, true}};

// Same order as the cases of ClientDetailsCellText; ClientDetailsCellColour also relies on 9 and
// 10 being the two P/L columns.
const PositionColumn kClientDetailsColumns[kClientDetailsColumnCount] = {
    {"Scrip", 100, false}, {"Net P/L", 75, true},  {"BQty", 75, true},      {"BAvRate", 75, true},
    {"SQty", 90, true},    {"SAvRate", 75, true},  {"NetQty", 90, true},    {"NetValue", 75, true},
    {"BEP", 100, true},    {"Real P/L", 75, true}, {"Unreal P/L", 80, true}};

// The result points into the scrip master's own storage, so use it at once rather than keep it
// across a change of the master.
const ScripMasterRecord* PositionScrip(int32_t scripIndex) {
  const auto& master = ScripMaster().scripMaster;
  return scripIndex >= 0 && size_t(scripIndex) < master.size() ? &master[size_t(scripIndex)] : nullptr;
}

std::string PositionScripName(const ScripMasterRecord* scrip) {
  if (!scrip) return {};
  // Only the view shrinks while trimming; the copy is made at the end. A name of nothing but
  // blanks and tabs comes out empty.
  std::string_view name = TradeText(scrip->DisplayName);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return std::string(name);
}

// A zero net value gives a blank cell, while the three P/L columns print "0".
std::string ClientWiseCellText(const ClientWiseNetPosRecord& row, int column, bool administrator) {
  switch (column) {
    case 0: return std::string(TradeText(row.ClientId));
    case 1: return administrator ? std::string() : std::string(TypeName(row.ClientType));
    case 2: return GrossText(row.BuyValue);
    case 3: return GrossText(row.SellValue);
    case 4: {
      const double net = row.BuyValue - row.SellValue;
      return net != 0 ? Whole(RoundToNearest(net)) : std::string();
    }
    // The parts are rounded before they are added, so the cell equals the sum of the two columns
    // beside it: 10.4 and 10.4 show as 10, 10 and 20, not 21.
    case 5: return Whole(RoundToNearest(row.UnrealisedProfit) + RoundToNearest(row.RealisedProfit));
    case 6: return Whole(RoundToNearest(row.RealisedProfit));
    case 7: return Whole(RoundToNearest(row.UnrealisedProfit));
    default: return {};
  }
}

std::string ClientDetailsCellText(const ScripWiseNetPosRecord& row, const ScripMasterRecord* scrip, int column) {
  const bool currency = scrip && scrip->Segment == 'X';
  // Widened before subtracting, so two large 32-bit quantities of opposite sign can't overflow.
  const int64_t net = int64_t(row.BuyQty) - row.SellQty;
  switch (column) {
    case 0: return PositionScripName(scrip);
    case 1:
      // The blank test looks at the unrounded sum: 5 and -5 leave the cell empty, while 0.2 and
      // 0.1 print "0".
      return row.UnrealisedProfit + row.RealisedProfit == 0
                 ? std::string()
                 : Whole(RoundToNearest(row.UnrealisedProfit) + RoundToNearest(row.RealisedProfit));
    case 2: return row.BuyQty < 1 ? std::string() : Format("%d", row.BuyQty);
    case 3: return AverageText(row.BuyValue, row.BuyQty, scrip);
    case 4: return row.SellQty < 1 ? std::string() : Format("%d", row.SellQty);
    case 5: return AverageText(row.SellValue, row.SellQty, scrip);
    case 6: return net == 0 ? std::string() : Whole(net);
    case 7: {
      const double value = row.BuyValue - row.SellValue;
      return value == 0 ? std::string() : Whole(RoundToNearest(value));
    }
    case 8: {
      // A closed position has no break-even rate, and returning here avoids dividing by zero.
      // Bought for 1000 and sold for 500 with 6 left gives 83.33, shown as 83.
      if (net == 0) return {};
      const double m = currency ? double(scrip->LotMultiplier) : 1.0;
      const double b = (row.BuyValue - row.SellValue) / (double(net) * m);
      if (b == 0 || !std::isfinite(b)) return {};
      return Whole(currency ? RoundToNearest4Wide(b) : RoundToNearest(b));
    }
    case 9: return row.RealisedProfit == 0 ? std::string() : Whole(RoundToNearest(row.RealisedProfit));
    case 10: return row.UnrealisedProfit == 0 ? std::string() : Whole(RoundToNearest(row.UnrealisedProfit));
    default: return {};
  }
}

// The sign is taken before rounding, so -0.2 shows as a red "0". An exact zero counts as green,
// though its cell is blank.
platform::ColorRef ClientDetailsCellColour(const ScripWiseNetPosRecord& row, int column) {
  const auto signColour = [](double figure) { return figure >= 0 ? platform::RGB(0, 180, 0) : platform::RGB(255, 0, 0); };
  if (column == 9) return signColour(row.RealisedProfit);
  if (column == 10) return signColour(row.UnrealisedProfit);
  return platform::RGB(0, 0, 0);
}

std::string ClientWiseFileText(std::span<const ClientWiseNetPosRecord> rows, const PositionFileContext& c) {
  std::string text = Format("CLIENTWISE|%d|%s|%d\n", c.memberId, Date(c.now).c_str(), c.traderId);
  for (const ClientWiseNetPosRecord& row : rows) {
    const std::string id(TradeText(row.ClientId));
    const int64_t buy = Hundredths(row.BuyValue);
    const int64_t sell = Hundredths(row.SellValue);
    // Cut from the exact difference, not from the two cut amounts, so it can differ from buy minus
    // sell by one: 10.001 and 5.009 give 1000, 500 and 499.
    const int64_t net = Hundredths(row.BuyValue - row.SellValue);
    // For an administrator the client type field is dropped altogether, not left empty, so a
    // reader finds one field fewer per line.
    text += c.administrator
                ? Format("%s|%" PRId64 "|%" PRId64 "|%" PRId64 "|\n", id.c_str(), buy, sell, net)
                : Format("%s|%s|%" PRId64 "|%" PRId64 "|%" PRId64 "|\n", id.c_str(),
                         std::string(TypeName(row.ClientType)).c_str(), buy, sell, net);
  }
  return text;
}

std::string ClientWiseCsvText(std::span<const ClientWiseNetPosRecord* const> rows, bool administrator) {
  std::string text = "Client,Client Type,Gr.Purchase,Gr.Sale,NetValue,Net P/L,Real P/L,Unreal P/L\n";
  for (const ClientWiseNetPosRecord* row : rows) {
    // An administrator's rows keep an empty Client Type cell, so they still line up with the fixed
    // header.
    for (int c = 0; c < kClientWiseColumnCount; ++c) {
      text += ClientWiseCellText(*row, c, administrator);
      text += c + 1 < kClientWiseColumnCount ? "," : "\n";
    }
  }
  return text;
}

std::string ClientScripFileText(std::string_view clientId, std::span<const ScripWiseNetPosRecord> rows,
                                double netProfitTotal, const PositionFileContext& c) {
  const std::string id(clientId);
  std::string text = Format("CLIENTSCRIPWISE|%s|%d|%s|%02d:%02d:%02d|%d|%" PRId64 "\n", id.c_str(), c.memberId,
                            Date(c.now).c_str(), c.now.hour, c.now.minute, c.now.second, c.traderId,
                            RoundToNearest(netProfitTotal * 100));
  for (const ScripWiseNetPosRecord& row : rows) {
    const ScripMasterRecord* scrip = PositionScrip(row.ScripIndex);
    // An index beyond the master's end passes this test: its row is written with a null scrip and
    // treated as non-currency.
    if (row.ScripIndex < 0) continue;
    const bool currency = scrip && scrip->Segment == 'X';
    const double m = currency ? double(scrip->LotMultiplier) : 1.0;
    const int64_t net = int64_t(row.BuyQty) - row.SellQty;
    const double value = row.BuyValue - row.SellValue;
    const double buyAverage = row.BuyQty ? row.BuyValue / (row.BuyQty * m) : 0;
    const double sellAverage = row.SellQty ? row.SellValue / (row.SellQty * m) : 0;
    const double breakEven = net ? value / (double(net) * m) : 0;
    const std::string scripId(TradeText(row.ScripId));
    // The separator travels with the type, so an administrator's line lacks the whole field.
    const std::string type = c.administrator ? std::string() : std::string(TypeName(row.ClientType)) + "|";
    const int64_t profit = RoundToNearest(row.NetProfit * 100);
    if (currency) {
      // Gives hundredths with two decimals, so four decimals of the rate survive: 83.625 becomes
      // 8362.50. The other branch writes whole hundredths. In both, the net value stays in rupees,
      // padded to twelve characters.
      const auto four = [](double v) { return double(RoundToNearest4Wide(v * 10000)) / 100.0; };
      text += Format("%s|%s%" PRId64 "|%d|%0.2f|%d|%0.2f|%" PRId64 "|%12.2f|%0.2f\n", scripId.c_str(), type.c_str(),
                     profit, row.BuyQty, four(buyAverage), row.SellQty, four(sellAverage), net, value, four(breakEven));
    } else {
      text += Format("%s|%s%" PRId64 "|%d|%" PRId64 "|%d|%" PRId64 "|%" PRId64 "|%12.2f|%" PRId64 "\n", scripId.c_str(),
                     type.c_str(), profit, row.BuyQty, RoundToNearest(buyAverage * 100), row.SellQty,
                     RoundToNearest(sellAverage * 100), net, value, RoundToNearest(breakEven * 100));
    }
  }
  return text;
}

std::string ClientDetailsCsvText(std::string_view clientId, std::span<const ScripWiseNetPosRecord> rows) {
  std::string text = "Client,Scrip Id,Net P/L,BQty,BavRate,SQty,SAvRate,NetQty,NetValue,BEP,Real P/L,Unreal P/L\n";
  for (const ScripWiseNetPosRecord& row : rows) {
    const ScripMasterRecord* scrip = PositionScrip(row.ScripIndex);
    text += std::string(clientId) + "," + PositionScripName(scrip);
    // Starts at 1 because the scrip name, column 0, is already in the line.
    for (int c = 1; c < kClientDetailsColumnCount; ++c) text += "," + ClientDetailsCellText(row, scrip, c);
    text += "\n";
  }
  return text;
}
