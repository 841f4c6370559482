/*
 * Turns scrip master, touchline and trailer records into the display strings of the scrip help
 * window; no window is touched and no state is kept here. BuildScripHelpFields() takes a scrip
 * master index and splits on the segment: an equity looks up a derivative contract for the
 * derivative lot and tick, while any other scrip looks up its underlying for the equity pair. The
 * formatters split scaled integers by division and remainder, so no floating point enters.
 * BuildScripHelpGeneralInfo() describes the master as a whole and does not depend on the other
 * builder.
 */
#include "workstation/marketinfo/scriphelp/scrip_help_fields.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "workstation/market/master_dates.h"
#include "workstation/market/scrip_lookups.h"

namespace {

// A record field may fill all N bytes without a terminator, so the length is bounded by N.
// Trailing blanks are dropped and leading ones stay: "A   " gives "A".
template <size_t N>
std::string Text(const char (&field)[N]) {
  std::string text(field, strnlen(field, N));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Number(int64_t value) { return std::to_string(value); }

// Splits a date stamp after its second and fourth character: "050324" gives "05-03-24". A shorter
// stamp, the empty one included, comes back unchanged, because substr() throws when its start lies
// past the end.
std::string Dashed(const std::string& sixDigits) {
  if (sixDigits.size() < 6) return sixDigits;
  return sixDigits.substr(0, 2) + "-" + sixDigits.substr(2, 2) + "-" + sixDigits.substr(4);
}

// Looks a record up by scrip code; null when the code is not found or the index found lies outside
// the master table.
const ScripMasterRecord* Record(const ScripMasterState& master, int32_t code) {
  const int32_t at = FindScripByCode(master, code);
  if (at < 0 || static_cast<size_t>(at) >= master.scripMaster.size()) return nullptr;
  return &master.scripMaster[static_cast<size_t>(at)];
}

}  // namespace

// A tick of 5 gives "    0.05", and as currency 25 gives "    0.0025": the whole part is padded to
// five characters and the fraction keeps its leading zeros.
std::string TickSizeText(int32_t tick, bool currency) {
  if (tick == 0) return " ";
  char text[40];
  if (currency)
    std::snprintf(text, sizeof text, "%5ld.%04ld", static_cast<long>(tick / 10000), static_cast<long>(tick % 10000));
  else
    std::snprintf(text, sizeof text, "%5ld.%02ld", static_cast<long>(tick / 100), static_cast<long>(tick % 100));
  return text;
}

// For 1250 the unit '%' gives "12.50%", 'R' or 'r' gives "Rs 12.50", and another unit gives the
// bare "12.50".
std::string SpecialMarginText(int32_t margin, char unit) {
  if (margin == 0) return {};
  char number[32];
  std::snprintf(number, sizeof number, "%ld.%02ld", static_cast<long>(margin / 100), static_cast<long>(margin % 100));
  if (unit == '%') return std::string(number) + "%";
  if (unit == 'R' || unit == 'r') return "Rs " + std::string(number);
  return number;
}

std::string Week52Text(int32_t price, const char (&date)[10]) {
  if (price < 1) return {};
  const std::string_view d(date, strnlen(date, sizeof date));
  // Yields an empty part when the date ends before `at`, where substr() would throw. Price 123456
  // with "05032024" gives "1234.56    Dt: 05-03-2024"; an empty date leaves only the two dashes.
  auto part = [&](size_t at, size_t n) { return std::string(at < d.size() ? d.substr(at, n) : std::string_view{}); };
  char text[80];
  std::snprintf(text, sizeof text, "%ld.%02ld    Dt: %s-%s-%s", static_cast<long>(price / 100),
                static_cast<long>(price % 100), part(0, 2).c_str(), part(2, 2).c_str(), part(4, 4).c_str());
  return text;
}

int32_t FindDerivativeContractOfScrip(const ScripMasterState& master, int32_t scripCode) {
  for (const ScripSearchRecord& row : master.dervScripSearch) {
    if (row.ReferenceScripCode != scripCode) continue;
    // The future is tried first, then the call, then the put. A matching row with none of its
    // codes in the master does not end the search; the next matching row is tried.
    for (const int32_t code : {row.FirstFutureCode, row.MonthlyCallCode, row.MonthlyPutCode}) {
      const int32_t at = FindScripByCode(master, code);
      if (at >= 0) return at;
    }
  }
  return -1;
}

ScripHelpFields BuildScripHelpFields(const ScripMasterState& master, std::span<const TouchlineRecord> touchline,
                                     int32_t index, bool week52Loaded) {
  ScripHelpFields f;
  if (index < 0 || static_cast<size_t>(index) >= master.scripMaster.size()) return f;
  const ScripMasterRecord& r = master.scripMaster[static_cast<size_t>(index)];
  // The touchline is indexed like the scrip master but may be shorter; a scrip beyond its end has
  // no line.
  const TouchlineRecord* line =
      static_cast<size_t>(index) < touchline.size() ? &touchline[static_cast<size_t>(index)] : nullptr;
  if (week52Loaded && line) {
    const TouchlineRecord t = *line;
    f.week52High = Week52Text(t.Week52High, t.Week52HighDate);
    f.week52Low = Week52Text(t.Week52Low, t.Week52LowDate);
  }
  f.settlement = r.SettlementForm == 'D' ? "DMAT" : r.SettlementForm == 'P' ? "Physical" : "";
  f.specialMarginBuy = SpecialMarginText(r.SpecialMarginBuy, r.SpecialMarginBuyUnit);
  f.specialMarginSell = SpecialMarginText(r.SpecialMarginSell, r.SpecialMarginSellUnit);
  f.group = Text(r.Group);
  f.status = r.Status == '0' ? "Active" : r.Status == '1' ? "Suspended" : r.Status == '2' ? "Inactive" : "";
  f.equity = r.Segment == 'E';
  if (f.equity) {
    // A face value of 0 leaves the box empty; 1000 shows as "10.00".
    if (r.FaceValue != 0) {
      char text[48];
      std::snprintf(text, sizeof text, "%" PRId64 ".%02ld", static_cast<int64_t>(r.FaceValue / 100),
                    static_cast<long>(r.FaceValue % 100));
      f.faceValueOrOi = text;
    }
  } else if (line) {
    f.faceValueOrOi = Number(line->OpenInterest);
  } else {
    f.faceValueOrOi = "0";
  }
  if (f.equity) {
    f.lotEquity = Number(r.MarketLot);
    f.tickEquity = TickSizeText(r.TickSize, false);
    // The blank stays when there is no contract or its tick is 0; without a contract the
    // derivative lot stays empty too.
    f.tickDerivative = " ";
    const int32_t contract = FindDerivativeContractOfScrip(master, r.ScripCode);
    if (contract >= 0) {
      const ScripMasterRecord& c = master.scripMaster[static_cast<size_t>(contract)];
      if (c.TickSize != 0) f.tickDerivative = TickSizeText(c.TickSize, c.Segment == 'X');
      f.lotDerivative = Number(c.MarketLot);
    }
    return f;
  }
  // Every segment other than 'E' comes here and shows its own lot and tick as the derivative pair.
  // Only 'X' gets four decimals.
  const bool currency = r.Segment == 'X';
  f.lotDerivative = Number(r.MarketLot);  // a currency contract's loader keeps its lot there too
  f.tickDerivative = TickSizeText(r.TickSize, currency);
  f.tickEquity = " ";
  // With the underlying missing from the master, the equity lot stays empty and the equity tick
  // stays blank.
  if (const ScripMasterRecord* u = Record(master, r.UnderlyingScripCode)) {
    f.lotEquity = Number(u->MarketLot);
    if (u->TickSize != 0) f.tickEquity = TickSizeText(u->TickSize, false);
  }
  return f;
}

ScripHelpGeneralInfo BuildScripHelpGeneralInfo(const ScripMasterState& master) {
  ScripHelpGeneralInfo info;
  info.scripCount = Number(static_cast<int64_t>(master.scripMaster.size()));
  char text[96];
  std::snprintf(text, sizeof text, "%d/%d", master.scripTrailer.Version, master.scripTrailer.Release);
  info.versionRelease = text;
  // A master loaded from text files is dated by the stamps in its file names, the corporate action
  // date only when that file was used as well. Otherwise the two trailers supply the dates.
  if (master.textScripMasterFlag == '1') {
    const std::string scrips = Dashed(MasterFileDateStamp(master.newestPath[kScripMasterText].filename().string()));
    const std::string actions =
        master.corpActFlag == '1'
            ? Dashed(MasterFileDateStamp(master.newestPath[kCorporateActions].filename().string()))
            : std::string();
    std::snprintf(text, sizeof text, "ST:%s     CA:%s", scrips.c_str(), actions.c_str());
  } else {
    std::snprintf(text, sizeof text, "N:%s    D:%s", Text(master.scripTrailer.LastUpdate).c_str(),
                  Text(master.detailTrailer.LastUpdate).c_str());
  }
  info.lastUpdation = text;
  return info;
}
