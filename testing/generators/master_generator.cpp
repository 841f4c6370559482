/*
 * Makes up a consistent market from a plan and turns it into the bytes of the master files that
 * describe it. GenerateMarket builds equities first, then the derivatives that refer to them,
 * lending scrips, currency contracts and the settlement calendar, all into one GeneratedMarket.
 * The ...Bytes functions only read that market, each giving one file's content. WriteMasterFiles
 * stores most of them under dated names, for older generations too; the product and series masters
 * are left to the caller. One Random is passed through the builders, so adding, removing or moving
 * a draw changes everything drawn after it.
 */
#include "testing/generators/master_generator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "testing/generators/generated_dates.h"

namespace testexchange {
namespace {

// A small generator of our own, so a seed gives the same market everywhere.
class Random {
 public:
  // Unsigned arithmetic wraps, which is intended here. The added constant gives seed 0 a non-zero
  // state; the shifts and exclusive-ors in Next() would turn a zero state into zero again.
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // The result lies in 0 to n - 1. For n of 0 or less it is 0 and no number is drawn, so the
  // sequence does not advance.
  int Below(int n) { return n <= 0 ? 0 : int(Next() % uint32_t(n)); }

 private:
  uint32_t state_;
};

constexpr const char* kMonthUpper[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Months count from 1 to 12, and the table is indexed without a check.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
// A day number back to its date (civil calendar).
MasterDate FromDayNumber(int64_t z) {
  // Undoes DayNumber. The shift moves day 0 to 1 March of year 0, so years start in March and a
  // leap day is the last day of its year. Day 0 becomes 719468: era 4, day 135080 of the era, year
  // 369 of it and day 306 of that year, which is 1 January; January and February then add one to
  // the year, giving 1970.
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = int(doy - (153 * mp + 2) / 5 + 1);
  int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {int(y + (m <= 2)), m, d};
}
// Day 0 was a Thursday, and (0 + 11) % 7 = 4. Adding 11 also keeps the sum positive before 1970,
// where the first remainder can be as low as -6.
int Weekday(const MasterDate& d) { return int(((DayNumber(d) % 7) + 11) % 7); }  // 0 Sunday

MasterDate LastThursday(int year, int month) {
  // Starts at the month's end and walks back, at most six days, so the day cannot drop below 1.
  MasterDate d{year, month, DaysInMonth(year, month)};
  while (Weekday(d) != 4) --d.day;
  return d;
}

std::string Ddmmyy(const MasterDate& d) { return TwoDigits(d.day) + TwoDigits(d.month) + TwoDigits(d.year % 100); }
std::string DashDate(const MasterDate& d) { return TwoDigits(d.day) + "-" + TwoDigits(d.month) + "-" + std::to_string(d.year); }
// The lower-case form relies on kMonthUpper holding capitals only, since it shifts each letter
// without a test.
std::string MonthNameDate(const MasterDate& d, bool lower) {
  std::string month = kMonthUpper[d.month - 1];
  if (lower) std::transform(month.begin(), month.end(), month.begin(), [](char c) { return char(c - 'A' + 'a'); });
  return TwoDigits(d.day) + "-" + month + "-" + std::to_string(d.year);
}

// Gives the first day of the target month, so a plan date on the 31st cannot land on a missing
// day. November plus 3 has m = 13, one whole year, month 2; January minus 1 has m = -1, year -1,
// month 12.
MasterDate AddMonths(const MasterDate& d, int months) {
  const int m = d.month - 1 + months, years = m >= 0 ? m / 12 : (m - 11) / 12;  // whole years, rounded down
  return {d.year + years, m - 12 * years + 1, 1};
}

std::string Word(Random& random, int letters) {
  std::string w;
  for (int i = 0; i < letters; ++i) w += char('A' + random.Below(26));
  return w;
}

void Put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, size_t at, int16_t v) {
  for (int i = 0; i < 2; ++i) b[at + size_t(i)] = char((uint16_t(v) >> (8 * i)) & 0xFF);
}
void Put64(std::string& b, size_t at, int64_t v) {
  for (int i = 0; i < 8; ++i) b[at + size_t(i)] = char((uint64_t(v) >> (8 * i)) & 0xFF);
}
// Cuts the text to width - 1 bytes. The closing zero comes from the record, which callers fill
// with zeros first.
void PutText(std::string& b, size_t at, size_t width, const std::string& text) {
  std::memcpy(b.data() + at, text.data(), std::min(text.size(), width - 1));
}

// A CSV line with `columns` columns, filled with a neutral value where unset.
class CsvLine {
 public:
  explicit CsvLine(int columns) : fields_(size_t(columns), "0") {}
  CsvLine& Set(int column, std::string value) {
    // Columns count from 1, as in the file layouts, hence the - 1. A column outside the
    // constructor's count is not caught.
    fields_[size_t(column - 1)] = std::move(value);
    return *this;
  }
  // Callers cast their int32_t and int16_t values to int64_t, because a narrower integer would
  // convert equally well to this overload and to the char one, and the call would be ambiguous.
  CsvLine& Set(int column, int64_t value) { return Set(column, std::to_string(value)); }
  CsvLine& Set(int column, char value) { return Set(column, std::string(1, value)); }
  std::string Text() const {
    std::string line;
    // Fields are joined without quotes or escapes, so a value must not contain a comma.
    for (size_t i = 0; i < fields_.size(); ++i) line += (i ? "," : "") + fields_[i];
    return line + "\n";
  }

 private:
  std::vector<std::string> fields_;
};

std::string Header(int columns) {
  std::string line;
  for (int i = 1; i <= columns; ++i) line += (i > 1 ? ",COL" : "COL") + std::to_string(i);
  return line + "\n";
}

void BuildEquities(GeneratedMarket& m, Random& random) {
  const MarketPlan& plan = m.plan;
  // At least two, since codes 123 and 500123 must both be present.
  int n = std::max(plan.equities, 2);
  std::vector<int32_t> codes = {123};
  for (int i = 0; static_cast<int>(codes.size()) < n; ++i) codes.push_back(500101 + i);
  // The run 500101, 500102, ... reaches 500123 with 24 equities. Below that the last code is
  // overwritten: for two equities, {123, 500101} becomes {123, 500123}.
  if (std::find(codes.begin(), codes.end(), 500123) == codes.end()) codes.back() = 500123;
  // One scrip of group "A" is an institutional one (a code from 600000 to 699999).
  if (codes.size() > 10 && codes[10] != 500123) codes[10] += 100000;
  static const char* kGroups[] = {"A", "B", "T", "Z", "XT"};
  static const char* kPurposes[] = {"DIVIDEND", "BONUS 1:1", "RIGHTS 1:5", "AGM"};
  for (size_t i = 0; i < codes.size(); ++i) {
    GeneratedEquity e;
    e.code = codes[i];
    // The index at the end keeps ids distinct even when the drawn letters agree. The fixed ids
    // below are set after the draw, so they do not disturb the random sequence.
    e.id = Word(random, 3 + random.Below(4)) + std::to_string(i);
    if (i % 9 == 4) std::transform(e.id.begin(), e.id.end(), e.id.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (e.code == 123) e.id = "TWINDEMAT";
    if (e.code == 500123) e.id = "TWINPHYS";
    e.name = Word(random, 5 + random.Below(8)) + " INDUSTRIES LTD";
    // Replaces a name already drawn, so later draws stay the same.
    if (i % 7 == 2) e.name = "ABC";  // a name shorter than a marker
    e.group = kGroups[i % 5];
    e.marketLot = i % 6 == 0 ? 10 : 1;
    e.partition = int16_t(i % 8 == 3 ? 0 : 1);
    e.instrumentType = int16_t(i % 17 == 5 ? 1 : (i % 23 == 7 ? 2 : 0));
    e.product = int16_t(1 + i % 3);
    e.word14 = int16_t(i % 2);
    e.word16 = 0;
    e.avmBuy = int16_t(i % 5);
    e.avmSell = int16_t(i % 4);
    // The first matching rule wins: index 3 gives 'Y', 4 gives 'E', 9 gives 'e', and the rest
    // without a match 'N'.
    e.exMarker = i % 11 == 3 ? 'Y' : (i % 13 == 4 ? 'E' : (i % 31 == 9 ? 'e' : 'N'));
    if (e.exMarker != 'N') {
      // A negative count moves forward, so the no-delivery period runs from two days before the
      // plan date to five days after it and contains that date.
      e.noDeliveryStart = DashDate(DaysBefore(plan.date, 2));
      e.noDeliveryEnd = DashDate(DaysBefore(plan.date, -5));
    }
    e.status = i % 19 == 2 ? '1' : (i % 29 == 3 ? '2' : '0');
    e.indexMembership = char('A' + i % 8);
    e.avmFlag = i % 5 == 1 ? 'Y' : 'N';
    e.specialMarginBuy = int32_t(i % 3 * 250);
    e.specialMarginSell = int32_t(i % 4 * 125);
    e.dividendPercent = int16_t(i % 10 * 10);
    e.corpActionMarks = int16_t(i % 3);
    e.spotStart = DashDate(DaysBefore(plan.date, 10));
    e.spotEnd = DashDate(DaysBefore(plan.date, 8));
    e.exRights = i % 4 == 0 ? DashDate(DaysBefore(plan.date, 30)) : "";
    e.exBonus = i % 5 == 0 ? DashDate(DaysBefore(plan.date, 40)) : "";
    e.exDividend = DashDate(DaysBefore(plan.date, 50));
    char isin[16];
    // The remainder keeps the number within eight digits, so the text is 3 + 8 + 1 characters and
    // fits the 13-byte field with its zero.
    std::snprintf(isin, sizeof isin, "INE%08dA", int(100000 + i) % 100000000);
    e.isin = isin;  // 12 characters
    e.financialYear = std::to_string(plan.date.year - 1) + "-" + TwoDigits(plan.date.year);
    e.bookClosureStart = DashDate(DaysBefore(plan.date, 20));
    e.bookClosureEnd = DashDate(DaysBefore(plan.date, 18));
    e.recordDate = DashDate(DaysBefore(plan.date, 21));
    e.purpose = kPurposes[i % 4];
    e.marginBuyUnit = i % 2 ? '%' : 'R';
    e.marginSellUnit = i % 3 ? '%' : 'r';
    // In paise: 1000, 500, 200 and 100 in turn. The text master divides by 100 and shows 10, 5, 2
    // and 1.
    e.faceValuePaise = int64_t(100) * (i % 4 == 0 ? 10 : (i % 4 == 1 ? 5 : (i % 4 == 2 ? 2 : 1)));
    e.tickPaise = i % 10 == 0 ? 10 : (i % 10 == 1 ? 1 : 5);
    m.equities.push_back(e);
  }
  // Corporate actions for a few scrips; the second scrip gets two book closures.
  for (size_t i = 1; i < m.equities.size() && i < 12; i += 2) {
    const GeneratedEquity& e = m.equities[i];
    GeneratedCorpAction b{e.code, 'B', DashDate(DaysBefore(plan.date, -3)), DashDate(DaysBefore(plan.date, -6)),
                          "FINAL DIVIDEND", DashDate(DaysBefore(plan.date, -2)), i % 4 == 1 ? "ND" : "",
                          DashDate(DaysBefore(plan.date, -1)), DashDate(DaysBefore(plan.date, -7)),
                          i % 4 == 1 ? "Y" : (i % 4 == 3 ? "NX" : "")};
    m.corpActions.push_back(b);
    // The record just stored is altered and stored again, so both closures share the fields not
    // set here.
    if (i == 3) {
      b.date1 = DashDate(DaysBefore(plan.date, -10));
      b.purpose = "INTERIM DIVIDEND";
      b.marker = "Y";
      b.field7 = "ND";
      m.corpActions.push_back(b);
    }
    // Of the odd indexes visited, 3 and 9 pass this test and get an 'R' record besides their 'B'
    // one.
    if (i % 3 == 0) {
      GeneratedCorpAction r{e.code, 'R', DashDate(DaysBefore(plan.date, -4)), "", "BONUS ISSUE",
                            DashDate(DaysBefore(plan.date, -4)), "", DashDate(DaysBefore(plan.date, -5)),
                            DashDate(DaysBefore(plan.date, -6)), ""};
      m.corpActions.push_back(r);
    }
  }
  m.corpActions.push_back({999999, 'B', "01-01-2000", "02-01-2000", "NOT LISTED", "", "", "", "", ""});
}

void BuildDerivatives(GeneratedMarket& m, Random& random) {
  const MarketPlan& plan = m.plan;
  // Contracts and spreads count up from separate bases that are a million apart, which keeps their
  // codes distinct while a market has fewer contracts than that.
  int32_t nextCode = 1000001;
  int32_t nextSpread = 2000001;
  for (int f = 0; f < plan.derivativeFamilies; ++f) {
    bool index = f == 0;
    int32_t asset;
    std::string symbol;
    if (index) {
      asset = 1;  // the exchange's index number
      symbol = "VRXINDEX";
    } else {
      // Families take their underlyings from the second equity on and start over when these run
      // out; the first, code 123, is not used. The equities must therefore be built before.
      const GeneratedEquity& e = m.equities[size_t(1 + (f - 1) % std::max<size_t>(1, m.equities.size() - 1))];
      asset = e.code;
      symbol = e.id.substr(0, 10);
    }
    int32_t lot = index ? 50 : 100 * (1 + f % 3);
    int64_t baseStrike = index ? 2000000 : 10000 * (5 + f);
    int64_t strikeStep = index ? 10000 : 500 * (1 + f % 2);
    std::vector<int32_t> futures;
    std::vector<std::string> futureExpiries;
    for (int e = 0; e < plan.expiries; ++e) {
      MasterDate month = AddMonths(plan.date, e);
      MasterDate expiry = LastThursday(month.year, month.month);
      // The first index expiry is the Thursday on or after the plan date: from a Monday (4 - 1 +
      // 7) % 7 = 3 days ahead, from a Thursday none.
      if (index && e == 0) expiry = DaysBefore(plan.date, -((4 - Weekday(plan.date) + 7) % 7));  // a weekly
      char cycle = index && e == 0 ? 'W' : 'M';
      // The family with f = 1 writes its months in small letters, so readers meet both forms. The
      // stamp used in names stays in capitals.
      std::string expiryText = MonthNameDate(expiry, f == 1);
      std::string stamp = TwoDigits(expiry.day) + kMonthUpper[expiry.month - 1] + TwoDigits(expiry.year);
      GeneratedContract future;
      future.code = nextCode++;
      future.asset = asset;
      future.instrument = index ? "IF" : "SF";
      future.symbol = symbol;
      future.expiry = expiryText;
      future.strikeColumn = 0;
      // "XX" marks a future. FuturesByUnderlying picks contracts by this text, so options must
      // replace it, as they do below.
      future.optionType = "XX";
      future.product = int16_t(index ? 11 : 12);
      future.marketLot = lot;
      future.tickColumn = 5;
      future.contractId = "F" + std::to_string(future.code);
      future.name = symbol + " " + stamp + " FUT";
      future.column58 = 1 + e;
      future.cycle = cycle;
      future.baseColumn = baseStrike + random.Below(1000);
      future.column69 = 'N';
      m.derivativeContracts.push_back(future);
      futures.push_back(future.code);
      futureExpiries.push_back(expiryText);
      for (int k = 0; k < plan.strikesPerExpiry; ++k) {
        // Strikes lie around the base. With 5 they run from -2 to +2 steps; with 20 from -10 to
        // +9, as half of an even count leaves one fewer above.
        int64_t strike = baseStrike + (k - plan.strikesPerExpiry / 2) * strikeStep;
        GeneratedContract call = future;
        call.instrument = index ? "IO" : "SO";
        call.strikeColumn = strike;
        call.optionType = "CE";
        call.product = int16_t(index ? 13 : 14);
        call.tickColumn = 5;
        call.baseColumn = 100 + random.Below(5000);
        call.column69 = 'Y';
        // Copied after the base is drawn, so call and put share it. Code, contract id, name and
        // option type are then set apart, and the call has the lower code even where the put is
        // listed first.
        GeneratedContract put = call;
        call.code = nextCode++;
        put.code = nextCode++;
        call.contractId = "C" + std::to_string(call.code);
        put.contractId = "P" + std::to_string(put.code);
        call.name = symbol + " " + stamp + " CE " + std::to_string(strike / 100);
        put.name = symbol + " " + stamp + " PE " + std::to_string(strike / 100);
        put.optionType = "PE";
        if (k == 1) {  // a put listed before its call
          m.derivativeContracts.push_back(put);
          m.derivativeContracts.push_back(call);
        } else {
          m.derivativeContracts.push_back(call);
          m.derivativeContracts.push_back(put);
        }
      }
    }
    // Each spread joins two neighbouring expiries, so three futures give two spreads and one gives
    // none. Writing e + 1 on the left avoids an unsigned size() - 1 when there are no futures.
    for (size_t e = 0; e + 1 < futures.size(); ++e) {
      GeneratedSpread s;
      s.code = nextSpread++;
      s.leg1 = futures[e];
      s.leg2 = futures[e + 1];
      s.instrument = index ? "IF" : "SF";
      // The last three digits are those of the spread code and the six before them are drawn: code
      // 2000001 gives an id ending in 001.
      s.instrumentId = 1100000000000000LL + int64_t(random.Next() % 1000000) * 1000 + s.code % 1000;
      s.product = int16_t(index ? 21 : 22);
      s.contractId = "S" + std::to_string(s.code);
      s.marketLot = lot;
      s.tickColumn = 5;
      s.column28 = 'A';
      s.column29 = 'N';
      s.symbol = symbol;
      s.expiry1 = futureExpiries[e];
      s.name = symbol + " SPD " + std::to_string(e) + "-" + std::to_string(e + 1);
      m.derivativeSpreads.push_back(s);
    }
  }
}

void BuildCurrency(GeneratedMarket& m, Random& random) {
  const MarketPlan& plan = m.plan;
  static const char* kPairs[] = {"USDINR", "EURINR", "GBPINR", "JPYINR", "EURUSD"};
  static const int kRates[] = {83, 90, 105, 56, 1};
  int32_t nextCode = 3000001;
  int32_t nextSpread = 4000001;
  for (int p = 0; p < plan.currencyPairs && p < 5; ++p) {
    std::string pair = kPairs[p];
    int32_t asset = 101 + p;
    int32_t multiplier = pair == "JPYINR" ? 100000 : 1000;
    std::vector<int32_t> futures;
    std::vector<std::string> expiries;
    for (int e = 0; e < plan.expiries; ++e) {
      MasterDate month = AddMonths(plan.date, e);
      // Two days before the month's last day, for example 29 January, whatever weekday that is.
      MasterDate expiry = {month.year, month.month, DaysInMonth(month.year, month.month) - 2};
      std::string expiryText = MonthNameDate(expiry, false);
      std::string stamp = TwoDigits(expiry.year) + kMonthUpper[expiry.month - 1];
      GeneratedContract future;
      future.code = nextCode++;
      future.asset = asset;
      future.instrument = "FUTCUR";
      future.symbol = pair;
      future.expiry = expiryText;
      future.strikeColumn = 0;
      future.optionType = "XX";
      future.product = int16_t(31 + p);
      future.marketLot = e == 2 ? 0 : 1;  // a lot below 1 is raised to 1
      future.tickColumn = 25000;
      future.lotMultiplier = multiplier;
      future.name = pair + stamp + "FUT";
      future.cycle = 'M';
      future.baseColumn = int64_t(kRates[p]) * 10000000 + random.Below(100000);
      m.currencyContracts.push_back(future);
      futures.push_back(future.code);
      expiries.push_back(expiryText);
      // Options exist for the nearest expiry alone; later months add just their future.
      if (e != 0) continue;
      for (int k = 0; k < plan.currencyStrikes; ++k) {
        int64_t strike = int64_t(kRates[p] + k) * 100000;
        for (const char* type : {"CE", "PE"}) {
          GeneratedContract option = future;
          option.code = nextCode++;
          option.instrument = "OPTCUR";
          option.strikeColumn = strike;
          option.optionType = type;
          option.product = int16_t(41 + p);
          option.marketLot = 1;
          option.name = pair + stamp + std::to_string(kRates[p] + k) + type;
          option.baseColumn = 250000 + random.Below(10000);
          m.currencyContracts.push_back(option);
        }
      }
    }
    for (size_t e = 0; e + 1 < futures.size(); ++e) {
      GeneratedSpread s;
      s.code = nextSpread++;
      s.leg1 = futures[e];
      s.leg2 = futures[e + 1];
      s.instrument = "FUTCUR";
      s.instrumentId = 2200000000000000LL + int64_t(random.Next() % 1000000) * 1000 + s.code % 1000;
      s.product = int16_t(51 + p);
      s.marketLot = 1;
      s.tickColumn = 25000;
      s.symbol = pair;
      s.expiry1 = expiries[e];
      s.expiry2 = expiries[e + 1];
      // The expiry after the second leg, held at the last one available. With three expiries, e =
      // 0 takes index 2, and e = 1 also takes 2, the same as its second leg.
      s.expiry3 = expiries[std::min(e + 2, expiries.size() - 1)];
      s.name = pair + " SPD " + std::to_string(e) + "-" + std::to_string(e + 1);
      m.currencySpreads.push_back(s);
    }
  }
}

void BuildSettlement(GeneratedMarket& m) {
  const MasterDate& today = m.plan.date;
  // Runs from 20 days before the plan date to 20 days after it, so the lines come out in date
  // order. Weekends are skipped; on a weekend plan date the two fields for today are therefore not
  // set here.
  for (int back = 20; back >= -20; --back) {
    MasterDate d = DaysBefore(today, back);
    int weekday = Weekday(d);
    if (weekday == 0 || weekday == 6) continue;
    // The financial year is named by the year it ends in and starts in April: March 2014 gives
    // 2014, April 2014 gives 2015.
    int32_t fy = d.month >= 4 ? d.year + 1 : d.year;
    int32_t number = int32_t(DayNumber(d) % 250) + 1;
    std::string date = TwoDigits(d.day) + "-" + kMonthTitle[d.month - 1] + "-" + std::to_string(d.year);
    if (back == 0) {
      // An auction line for today comes first; the reader skips it.
      m.settlement.push_back({"RA", number + 500, fy, date});
      m.todaySettlementNumber = number;
      m.todayFinancialYear = fy;
    }
    m.settlement.push_back({"NA", number, fy, date});
  }
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps line ends and zero bytes exactly as built, since some platforms translate
  // "\n" in text mode.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

// Going through day numbers carries over month and year ends, and a negative count gives a later
// date.
MasterDate DaysBefore(const MasterDate& date, int days) { return FromDayNumber(DayNumber(date) - days); }

void UseDemoMarket(MarketPlan& plan) {
  // With these sizes there are 400 x 3 x (1 + 2 x 20) = 49200 derivative contracts and 800
  // spreads. The fields not set here, such as date and seed, keep the caller's values.
  plan.equities = 5000;
  plan.derivativeFamilies = 400;
  plan.strikesPerExpiry = 20;
  plan.expiries = 3;
  plan.currencyPairs = 5;
  plan.currencyStrikes = 10;
}

// Scrips marked for lending and borrowing (their group's first letter 'S'),
// after the derivatives so the families keep their underlyings.
void AddLendingScrips(GeneratedMarket& m) {
  const MarketPlan& plan = m.plan;
  for (int i = 0; i < plan.lendingScrips && !m.equities.empty(); ++i) {
    // Copying the first equity fills every field; those not replaced below, the ISIN among them,
    // are the same in all lending scrips.
    GeneratedEquity e = m.equities.front();
    e.code = 590001 + i;
    e.id = "SLPSCRIP" + std::to_string(i + 1);
    e.name = "LENDING SCRIP " + std::to_string(i + 1) + " LTD";
    e.group = "S";
    e.marketLot = 1;
    e.status = '0';
    e.exMarker = 'N';
    e.noDeliveryStart.clear();
    e.noDeliveryEnd.clear();
    m.equities.push_back(e);
  }
}

GeneratedMarket GenerateMarket(const MarketPlan& plan) {
  GeneratedMarket m;
  m.plan = plan;
  Random random(plan.seed);
  m.lastUpdate = TwoDigits(plan.date.day) + "/" + TwoDigits(plan.date.month) + "/" + std::to_string(plan.date.year);
  // The order matters: derivatives look up equities, and lending scrips added before them would
  // change how the families wrap around. Currency draws follow the derivative draws, so the number
  // of strikes also affects currency prices.
  BuildEquities(m, random);
  BuildDerivatives(m, random);
  AddLendingScrips(m);
  BuildCurrency(m, random);
  BuildSettlement(m);
  return m;
}

namespace {
// The futures of the equity derivative master by underlying, in master order.
std::map<int32_t, std::vector<const GeneratedContract*>> FuturesByUnderlying(const GeneratedMarket& m) {
  // The map sorts by underlying, so both masters that walk it number the families alike. It holds
  // pointers into the market's contract list, which must not change while the map is in use.
  std::map<int32_t, std::vector<const GeneratedContract*>> out;
  for (const GeneratedContract& c : m.derivativeContracts)
    if (c.optionType == "XX") out[c.asset].push_back(&c);
  return out;
}

// Takes the position in the sorted map, not the family's number at generation. The index has asset
// 1 and so comes first with 5000.
int32_t ProductIdOf(size_t familyIndex) { return int32_t(5000 + familyIndex); }

// "27-JAN-2014" (or "27-jan-2014") as the series master's maturity "27JAN14".
std::string MaturityOf(const std::string& expiry) {
  // Text that does not have the 11 characters of "dd-mmm-yyyy" is returned as it is.
  if (expiry.size() != 11) return expiry;
  std::string month = expiry.substr(3, 3);
  std::transform(month.begin(), month.end(), month.begin(), [](char c) { return char(std::toupper(c)); });
  return expiry.substr(0, 2) + month + expiry.substr(9, 2);
}
}  // namespace

std::string ProductMasBytes(const GeneratedMarket& m) {
  std::string out = "PRODUCTID|INSTRUMENT|C3|C4|C5|C6|UNDERLYING|C8|C9|C10|C11|C12|STATE\n";
  size_t family = 0;
  for (const auto& [asset, futures] : FuturesByUnderlying(m)) {
    // The front element exists, because an entry of the map is created together with its first
    // future.
    const std::string type = futures.front()->instrument == "SF" ? "EF" : "IF";
    out += std::to_string(ProductIdOf(family++)) + "|" + type + "|x|x|x|x|" + std::to_string(asset) + "|x|x|x|x|x|2\n";
  }
  return out + "END OF FILE\nEND\n";
}

std::string SeriesMasBytes(const GeneratedMarket& m) {
  std::string out = "PRODUCTID|C2|C3|C4|C5|SERIESTEXT|SERIESID|C8|C9|C10|CONTRACTSIZE|C12|C13|C14|C15|C16|C17|C18|NAME|"
                    "MATURITY|STATE\n";
  size_t family = 0;
  for (const auto& [asset, futures] : FuturesByUnderlying(m)) {
    const int32_t product = ProductIdOf(family++);
    // One line per future, tied to its line in the product master by the shared product id. Ids
    // and names are cut to 11 characters, so "VRXINDEX 27JAN14 FUT" becomes "VRXINDEX 27".
    for (const GeneratedContract* c : futures)
      out += std::to_string(product) + "|x|x|x|x|" + c->contractId.substr(0, 11) + "|" + std::to_string(c->code) +
             "|x|x|x|" + std::to_string(c->marketLot) + "|x|x|x|x|x|x|x|" + c->name.substr(0, 11) + "|" +
             MaturityOf(c->expiry) + "|2\n";
  }
  return out + "END OF FILE\nEND\n";
}

MasterFileNames MasterFileNamesFor(const MasterDate& date) {
  std::string d = Ddmmyy(date);
  // The settlement master takes day and month only, "SETLMAS_2701.TXT" for 27 January, where the
  // others carry the year too.
  return {"SCRIP_" + d + ".MAS",  "SCRIPDET_" + d + ".MAS",  "SCRIP_" + d + ".TXT",
          "CORPACT_" + d + ".TXT", "EQD_CO" + d + ".csv",      "EQD_SPD_CO" + d + ".csv",
          "VFX_CO" + d + ".csv",   "VFX_SPD_CO" + d + ".csv",  "SETLMAS_" + d.substr(0, 4) + ".TXT"};
}

std::string ScripMasBytes(const GeneratedMarket& m) {
  std::string out;
  for (const GeneratedEquity& e : m.equities) {
    // Records are 97 bytes with no separator, so a reader finds them by size alone. Bytes 94 to 96
    // stay zero.
    std::string r(97, '\0');
    Put32(r, 0, e.code);
    Put32(r, 4, e.marketLot);
    Put16(r, 8, e.partition);
    Put16(r, 10, e.instrumentType);
    Put16(r, 12, e.product);
    Put16(r, 14, e.word14);
    Put16(r, 16, e.word16);
    Put16(r, 18, e.avmBuy);
    Put16(r, 20, e.avmSell);
    PutText(r, 22, 12, e.id);
    PutText(r, 34, 31, e.name);
    PutText(r, 65, 3, e.group);
    r[68] = e.exMarker;
    PutText(r, 69, 11, e.noDeliveryStart);
    PutText(r, 80, 11, e.noDeliveryEnd);
    r[91] = e.status;
    r[92] = e.indexMembership;
    r[93] = e.avmFlag;
    out += r;
  }
  // The trailer has the size of a record but starts with version, release and update date instead
  // of a scrip code, so the file length stays a multiple of 97.
  std::string trailer(97, '\0');
  trailer[0] = char(m.masterVersion);
  trailer[1] = char(m.masterRelease);
  PutText(trailer, 2, 11, m.lastUpdate);
  return out + trailer;
}

std::string ScripDetBytes(const GeneratedMarket& m) {
  std::string out;
  auto record = [](const GeneratedEquity& e) {
    // Bytes 4 to 7, 162 to 163 and 172 to 211 are not written and stay zero.
    std::string r(216, '\0');
    Put32(r, 0, e.code);
    Put32(r, 8, e.specialMarginBuy);
    Put32(r, 12, e.specialMarginSell);
    Put16(r, 16, e.dividendPercent);
    Put16(r, 18, e.corpActionMarks);
    PutText(r, 20, 11, e.spotStart);
    PutText(r, 31, 11, e.spotEnd);
    PutText(r, 42, 11, e.exRights);
    PutText(r, 53, 11, e.exBonus);
    PutText(r, 64, 11, e.exDividend);
    PutText(r, 75, 13, e.isin);
    PutText(r, 88, 8, e.financialYear);
    PutText(r, 96, 11, e.bookClosureStart);
    PutText(r, 107, 11, e.bookClosureEnd);
    PutText(r, 118, 11, e.recordDate);
    PutText(r, 129, 31, e.purpose);
    r[160] = e.marginBuyUnit;
    r[161] = e.marginSellUnit;
    Put64(r, 164, e.faceValuePaise);
    Put32(r, 212, e.tickPaise);
    return r;
  };
  for (const GeneratedEquity& e : m.equities) out += record(e);
  GeneratedEquity stranger;  // a detail record for a code the master does not list
  stranger.code = 777;
  out += record(stranger);
  std::string trailer(216, '\0');
  trailer[0] = char(m.masterVersion);
  trailer[1] = char(m.masterRelease);
  PutText(trailer, 2, 11, m.lastUpdate);
  return out + trailer;
}

std::string ScripTxtBytes(const GeneratedMarket& m) {
  std::string out;
  for (const GeneratedEquity& e : m.equities) {
    const char* statusLetter = e.status == '1' ? "S" : (e.status == '2' ? "I" : "A");
    char tick[32];
    // Paise become rupees with two decimals, so a tick of 5 is written "0.05".
    std::snprintf(tick, sizeof tick, "%d.%02d", e.tickPaise / 100, e.tickPaise % 100);
    out += std::to_string(e.code) + "|X|" + e.id + "|" + e.name + "|" + std::to_string(e.partition) + "-" +
           std::to_string(e.product) + "|x|" + e.group + "|x|" + std::to_string(e.faceValuePaise / 100) + "|" +
           std::to_string(e.marketLot) + "|" + tick + "|x|" + statusLetter + "|x|x|x|x|" + e.isin + "|" +
           std::to_string(e.instrumentType) + "\r\n";
  }
  return out;
}

std::string CorpActBytes(const GeneratedMarket& m) {
  std::string out = "#CODE|DATE1|DATE2|PURPOSE|DATE4|X|KIND|TEXT|X|X|X|DATE11|DATE12|MARKER\n";
  for (const GeneratedCorpAction& a : m.corpActions) {
    out += std::to_string(a.code) + "|" + a.date1 + "|" + a.date2 + "|" + a.purpose + "|" + a.date4 + "|x|" +
           std::string(1, a.kind) + "|" + a.field7 + "|x|x|x|" + a.date11 + "|" + a.date12 + "|" + a.marker + "\n";
  }
  return out;
}

// The gateway reads the contract masters too, counting columns from 0: the
// price precision code (its column 9, our 10; 4 means prices in ten-thousandths,
// as for currency) and the session id (its column 12, our 13). One session per
// segment, on the segment's first contract, so a download walks one session.
constexpr int kGatewayPrecisionColumn = 10;
constexpr int kGatewaySessionColumn = 13;
constexpr int64_t kDerivativePrecisionCode = 2;
constexpr int64_t kCurrencyPrecisionCode = 4;
constexpr int64_t kDerivativeSessionId = 1;
constexpr int64_t kCurrencySessionId = 1;

std::string DerivativeContractBytes(const GeneratedMarket& m) {
  std::string out = Header(70);
  bool first = true;
  for (const GeneratedContract& c : m.derivativeContracts) {
    CsvLine line(70);
    // The first contract alone gets the session id; the others get 0. `first` must be cleared in
    // every pass for that to hold.
    line.Set(kGatewayPrecisionColumn, kDerivativePrecisionCode)
        .Set(kGatewaySessionColumn, first ? kDerivativeSessionId : int64_t{0});
    first = false;
    line.Set(1, int64_t(c.code)).Set(2, int64_t(c.asset)).Set(3, c.instrument).Set(4, c.symbol).Set(7, c.expiry)
        .Set(8, c.strikeColumn).Set(9, c.optionType).Set(29, int64_t(c.product)).Set(31, int64_t(c.marketLot))
        .Set(33, c.tickColumn).Set(53, c.contractId).Set(54, c.name).Set(58, int64_t(c.column58)).Set(60, c.cycle)
        .Set(68, c.baseColumn).Set(69, c.column69);
    out += line.Text();
  }
  return out;
}

std::string DerivativeSpreadBytes(const GeneratedMarket& m) {
  std::string out = Header(36);
  for (const GeneratedSpread& s : m.derivativeSpreads) {
    CsvLine line(36);
    // The legs come first and the spread's own code is in column 30, so column 1 is not the key of
    // a spread line. The instrument is written twice, in 3 and 31.
    line.Set(1, int64_t(s.leg1)).Set(2, int64_t(s.leg2)).Set(3, s.instrument).Set(7, s.instrumentId)
        .Set(14, int64_t(s.product)).Set(15, s.contractId).Set(23, int64_t(s.marketLot)).Set(24, s.tickColumn)
        .Set(28, s.column28).Set(29, s.column29).Set(30, int64_t(s.code)).Set(31, s.instrument).Set(32, s.symbol)
        .Set(34, s.expiry1).Set(35, s.name);
    out += line.Text();
  }
  return out;
}

std::string CurrencyContractBytes(const GeneratedMarket& m) {
  std::string out = Header(70);
  bool first = true;
  for (const GeneratedContract& c : m.currencyContracts) {
    CsvLine line(70);
    line.Set(kGatewayPrecisionColumn, kCurrencyPrecisionCode)
        .Set(kGatewaySessionColumn, first ? kCurrencySessionId : int64_t{0});
    first = false;
    // The lot multiplier goes in column 52, which derivative lines leave at "0". Contract id and
    // columns 58 and 69 are not set here and read "0" in turn.
    line.Set(1, int64_t(c.code)).Set(2, int64_t(c.asset)).Set(3, c.instrument).Set(4, c.symbol).Set(7, c.expiry)
        .Set(8, c.strikeColumn).Set(9, c.optionType).Set(29, int64_t(c.product)).Set(31, int64_t(c.marketLot))
        .Set(33, c.tickColumn).Set(52, int64_t(c.lotMultiplier)).Set(54, c.name).Set(60, c.cycle)
        .Set(68, c.baseColumn);
    out += line.Text();
  }
  return out;
}

std::string CurrencySpreadBytes(const GeneratedMarket& m) {
  std::string out = Header(36);
  for (const GeneratedSpread& s : m.currencySpreads) {
    CsvLine line(36);
    // Column 32 gets the name with " OLD" added and column 35 the name itself, so a reader using
    // the wrong column can be told apart. The three expiries go to 6, 13 and 34.
    line.Set(1, int64_t(s.leg1)).Set(2, int64_t(s.leg2)).Set(4, s.symbol).Set(6, s.expiry1).Set(7, s.instrumentId)
        .Set(13, s.expiry2).Set(14, int64_t(s.product)).Set(23, int64_t(s.marketLot)).Set(24, s.tickColumn)
        .Set(30, int64_t(s.code)).Set(32, s.name + " OLD").Set(34, s.expiry3).Set(35, s.name);
    out += line.Text();
  }
  return out;
}

std::string SettlementBytes(const GeneratedMarket& m) {
  std::string out;
  for (const SettlementLine& l : m.settlement) {
    // A line looks like "NA,42/2014,27-Jan-2014,T+1,EOD", with number and financial year in one
    // field.
    out += l.kind + "," + std::to_string(l.number) + "/" + std::to_string(l.financialYear) + "," + l.date +
           ",T+1,EOD\n";
  }
  return out;
}

MasterFileNames WriteMasterFiles(const GeneratedMarket& market, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  auto write = [&](const GeneratedMarket& m) {
    MasterFileNames names = MasterFileNamesFor(m.plan.date);
    // The plan can ask for the record form, the text form, both or neither of the scrip masters;
    // contract, spread and settlement files are written in each case.
    if (m.plan.writeRecordMaster) {
      WriteFile(folder / names.scripMas, ScripMasBytes(m));
      WriteFile(folder / names.scripDet, ScripDetBytes(m));
    }
    if (m.plan.writeTextMaster) {
      WriteFile(folder / names.scripTxt, ScripTxtBytes(m));
      WriteFile(folder / names.corpAct, CorpActBytes(m));
    }
    WriteFile(folder / names.eqdContracts, DerivativeContractBytes(m));
    WriteFile(folder / names.eqdSpreads, DerivativeSpreadBytes(m));
    WriteFile(folder / names.vfxContracts, CurrencyContractBytes(m));
    WriteFile(folder / names.vfxSpreads, CurrencySpreadBytes(m));
    WriteFile(folder / names.settlement, SettlementBytes(m));
    return names;
  };
  // Older generations: earlier dates, a slightly different market.
  for (int g = market.plan.olderGenerations; g >= 1; --g) {
    MarketPlan older = market.plan;
    // Each generation lies 3 days further back, has its own seed and one equity fewer, though not
    // below two. With two generations the files dated 6 days earlier are written first, then those
    // dated 3 days earlier.
    older.date = DaysBefore(market.plan.date, 3 * g);
    older.seed = market.plan.seed + uint32_t(g);
    older.equities = std::max(2, market.plan.equities - g);
    older.olderGenerations = 0;
    write(GenerateMarket(older));
  }
  // The current market is written last, and its names are the ones returned; those of the older
  // files are not reported.
  return write(market);
}

}  // namespace testexchange
