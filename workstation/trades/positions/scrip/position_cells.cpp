/*
 * Turns position figures into the text of list cells, total fields and save lines. Both cell
 * functions send columns 2 to 7 to one shared helper and format the others themselves, so the two
 * windows agree on quantities, averages and net value. A currency scrip's values already contain
 * the multiplier, so averages and break-even divide by quantity times multiplier to get back to a
 * rate. Nothing is kept between calls.
 */
#include "workstation/trades/positions/scrip/position_cells.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/market/client_types.h"
#include "workstation/trades/positions/scrip/position_sources.h"

const PositionColumn kScripPositionColumnList[kScripPositionColumns] = {
    {"Scrip", 110, false}, {"SCode", 65, true},  {"BQty", 75, true},     {"BAvRate", 90, true}, {"SQty", 75, true},
    {"SAvRate", 90, true}, {"NetQty", 75, true}, {"NetValue", 100, true}, {"BEP", 75, true}};

const PositionColumn kNpDetailsColumnList[kNpDetailsColumns] = {
    {"Client", 120, false}, {"Client Type", 75, true}, {"BQty", 80, true},     {"BAvRate", 100, true},
    {"SQty", 80, true},     {"SAvRate", 100, true},    {"NetQty", 80, true},   {"NetValue", 100, true},
    {"BEP", 80, true},      {"Net P/L", 80, true},     {"Real P/L", 80, true}, {"Unreal P/L", 80, true}};

namespace {

template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[96];
  const int n = std::snprintf(text, sizeof text, format, args...);
  // snprintf returns the length the text needed, which can exceed the buffer, so the length is
  // capped at 95 to stay inside `text`. A negative return is an error and gives an empty string.
  return n < 0 ? std::string() : std::string(text, size_t(std::min<int>(n, int(sizeof text) - 1)));
}

std::string Quantity(int32_t q) { return q > 0 ? Format("%ld", long(q)) : std::string(); }

double Units(int64_t q, const CellScrip& scrip) { return double(scrip.currency ? q * scrip.multiplier : q); }

std::string AverageRate(double value, int32_t quantity, const CellScrip& scrip) {
  if (quantity <= 0) return {};
  // The check above keeps a zero quantity out of this division. A value of 7250 for 100 plain
  // units is 72.5 and prints as " 72.50", the blank standing where a minus sign would go.
  const double a = value / Units(quantity, scrip);
  if (scrip.currency) return Format("% .4f", double(RoundToNearest4Wide(a * 10000)) / 10000);
  return Format("% .2f", double(RoundToNearest(a * 100)) / 100);
}

// Zero is tested before rounding, so 0.3 shows "0" while an exact zero stays blank.
std::string WholeOrEmpty(double v) { return v == 0 ? std::string() : Format("%" PRId64, RoundToNearest(v)); }

// r / unit with `digits` decimals, the sign kept also when the whole part is 0.
std::string Fixed(int64_t r, int64_t unit, int digits) {
  // With unit 100, r = -45 gives whole 0 and part 45, so the sign has to be added for "-0.45"; r =
  // -1234 gives whole -12, which brings its own sign for "-12.34".
  const int64_t whole = r / unit;
  const int64_t part = std::llabs(r % unit);
  const char* sign = r < 0 && whole == 0 ? "-" : "";
  return Format(digits == 4 ? "%s%" PRId64 ".%04" PRId64 : "%s%" PRId64 ".%02" PRId64, sign, whole, part);
}

// The columns both windows share: BQty, BAvRate, SQty, SAvRate, NetQty, NetValue (2 to 7).
std::string QuantityCell(int column, double bv, int32_t bq, double sv, int32_t sq, const CellScrip& scrip) {
  const int64_t net = int64_t(bq) - sq;
  switch (column) {
    case 2: return Quantity(bq);
    case 3: return AverageRate(bv, bq, scrip);
    case 4: return Quantity(sq);
    case 5: return AverageRate(sv, sq, scrip);
    case 6: return net == 0 ? std::string() : Format("%" PRId64, net);
    case 7: return WholeOrEmpty(bv - sv);
    default: return {};
  }
}

}  // namespace

std::string ScripPositionCell(int column, std::string_view label, int32_t scripCode, double bv, int32_t bq, double sv,
                              int32_t sq, const CellScrip& scrip) {
  const int64_t net = int64_t(bq) - sq;
  const double v = bv - sv;
  switch (column) {
    case 0: return std::string(TrimmedText(label));
    case 1: return label == kDmaScripId ? "999999" : Format("%ld", long(scripCode));
    case 2: case 3: case 4: case 5: case 6: case 7: return QuantityCell(column, bv, bq, sv, sq, scrip);
    case 8: {
      if (net == 0) return {};
      // Break-even spreads the net value over the open quantity: 10000 for 100 bought less 4400
      // for 40 sold leaves 5600 over 60, or 93.33. This window shows "93"; NpDetailsCell shows
      // "93.33".
      const double b = v / Units(net, scrip);
      if (b == 0) return {};
      return Format("%" PRId64, scrip.currency ? RoundToNearest4Wide(b) : RoundToNearest(b));
    }
    default: return {};
  }
}

std::string TotalNetValueText(double total) {
  return total == 0 ? "0" : Format("%8.2f", double(RoundToNearest(total * 100)) / 100);
}

std::string TotalAmountText(double total) {
  if (total == 0) return "0";
  const std::string text = Fixed(RoundToNearest(total * 100), 100, 2);
  // Eleven places are eight for the whole part, the point and two decimals: 1234.5 becomes
  // "1234.50" with four blanks in front. Longer amounts are not cut.
  return text.size() < 11 ? std::string(11 - text.size(), ' ') + text : text;
}

std::string NpDetailsCell(int column, const NpDetailsNetPosRecord& row, const CellScrip& scrip, bool admin) {
  const PositionFigures& f = row.figures;
  const int64_t net = int64_t(f.buyQty) - f.sellQty;
  const double v = f.buyValue - f.sellValue;
  switch (column) {
    case 0: return std::string(TrimmedText(TradeText(row.ClientId)));
    case 1: return admin ? std::string() : std::string(GetClientTypeName(int16_t(row.ClientType)));
    case 2: case 3: case 4: case 5: case 6: case 7:
      return QuantityCell(column, f.buyValue, f.buyQty, f.sellValue, f.sellQty, scrip);
    case 8: {
      if (net == 0) return {};
      const double b = v / Units(net, scrip);
      if (b == 0) return {};
      return scrip.currency ? Fixed(RoundToNearest4Wide(b * 10000), 10000, 4) : Fixed(RoundToNearest(b * 100), 100, 2);
    }
    case 9:
      // The two parts are rounded separately so that Net P/L equals the Real and Unreal cells
      // beside it: 10.4 and 10.4 show 10, 10 and 20, where rounding their sum would show 21.
      return f.realisedProfit + f.unrealisedProfit == 0
                 ? std::string()
                 : Format("%" PRId64, RoundToNearest(f.realisedProfit) + RoundToNearest(f.unrealisedProfit));
    case 10: return WholeOrEmpty(f.realisedProfit);
    case 11: return WholeOrEmpty(f.unrealisedProfit);
    default: return {};
  }
}

std::string ScripClientwiseHeaderLine(const ScripClientwiseHeader& h) {
  char text[160];
  std::snprintf(text, sizeof text, "SCRIPCLIENTWISE|%s|%ld|%02d/%02d/%02d|%d:%d:%d|%ld\n", h.scripId.c_str(),
                long(h.memberId), h.day, h.month, h.year, h.hour, h.minute, h.second, long(h.traderId));
  return text;
}

std::string ScripClientwiseLine(const NpDetailsNetPosRecord& row, const CellScrip& scrip, bool admin) {
  const std::string_view client = TradeText(row.ClientId);
  // A '|' or line end inside the id would shift the fields or split the line for whoever reads the
  // file, so the caller gets an empty string for such a row.
  if (client.find_first_of("|\r\n") != std::string_view::npos) return {};
  const PositionFigures& f = row.figures;
  const int64_t n = int64_t(f.buyQty) - f.sellQty;
  const double v = f.buyValue - f.sellValue;
  const double buyAverage = f.buyQty ? f.buyValue / Units(f.buyQty, scrip) : 0;
  const double sellAverage = f.sellQty ? f.sellValue / Units(f.sellQty, scrip) : 0;
  const double breakEven = n ? v / Units(n, scrip) : 0;
  std::string line(client);
  line += '|';
  // An administrator's line leaves out the field together with its separator, so it has eight
  // fields instead of nine.
  if (!admin) line += std::string(GetClientTypeName(int16_t(row.ClientType))) + "|";
  char text[200];
  if (scrip.currency) {
    // Rates are written in hundredths of a rupee. A currency rate keeps two more decimals, so
    // 83.7013 becomes 8370.13, while a plain 72.5 below becomes 7250. The net value stays in
    // rupees in both.
    auto hundredths = [](double x) { return double(RoundToNearest4Wide(x * 10000)) / 100; };
    std::snprintf(text, sizeof text, "%ld|%0.2lf|%ld|%0.2lf|%" PRId64 "|%12.2lf|%0.2lf\n", long(f.buyQty),
                  hundredths(buyAverage), long(f.sellQty), hundredths(sellAverage), n, v, hundredths(breakEven));
  } else {
    std::snprintf(text, sizeof text, "%ld|%" PRId64 "|%ld|%" PRId64 "|%" PRId64 "|%12.2lf|%" PRId64 "\n",
                  long(f.buyQty), RoundToNearest(buyAverage * 100), long(f.sellQty), RoundToNearest(sellAverage * 100),
                  n, v, RoundToNearest(breakEven * 100));
  }
  return line + text;
}

