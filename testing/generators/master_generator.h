// A realistic "Master files" folder for the test exchange: equity scrip
// masters in both forms, scrip detail and corporate actions, the four contract
// masters and the settlement master, for one exchange date and a few older
// generations. The generated market is also the truth that tests compare a
// load with, field by field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testexchange {

struct MasterDate {
  int year = 0;   // four digits
  int month = 0;  // 1..12
  int day = 0;
};

struct MarketPlan {
  MasterDate date;               // the exchange date of the newest generation
  int equities = 40;             // equity scrips (twins included)
  int derivativeFamilies = 4;    // equity derivative underlyings (the first is an index)
  int strikesPerExpiry = 3;      // option strikes per family and expiry
  int expiries = 3;              // monthly expiries per family
  int currencyPairs = 3;         // USDINR, EURINR, GBPINR, JPYINR, EURUSD ...
  int currencyStrikes = 2;       // option strikes per currency pair and expiry
  int olderGenerations = 2;      // older dated copies of every master
  bool writeTextMaster = true;   // SCRIP_*.TXT and CORPACT_*.TXT (the workstation prefers them)
  bool writeRecordMaster = true; // SCRIP_*.MAS and SCRIPDET_*.MAS
  int lendingScrips = 0;         // equities of group "S" (lending and borrowing), codes from 590001
  uint32_t seed = 1;
};

// One equity scrip: the fields of the fixed-record master, the detail master
// and the text master.
struct GeneratedEquity {
  int32_t code = 0;
  std::string id;    // at most 11 characters
  std::string name;  // at most 30 characters
  std::string group; // two characters
  int32_t marketLot = 1;
  int16_t partition = 1;
  int16_t instrumentType = 0;  // 1 and 2: new and relisted issues
  int16_t product = 0;
  int16_t word14 = 0, word16 = 0;
  int16_t avmBuy = 0, avmSell = 0;
  char exMarker = 'N';  // 'Y' "--ND", 'E' "--EX"
  std::string noDeliveryStart, noDeliveryEnd;
  char status = '0';      // '0' active, '1' suspended, '2' inactive
  char indexMembership = 'A';
  char avmFlag = 'N';
  // Detail master.
  int32_t specialMarginBuy = 0, specialMarginSell = 0;
  int16_t dividendPercent = 0, corpActionMarks = 0;
  std::string spotStart, spotEnd, exRights, exBonus, exDividend, isin, financialYear;
  std::string bookClosureStart, bookClosureEnd, recordDate, purpose;
  char marginBuyUnit = '%', marginSellUnit = '%';
  int64_t faceValuePaise = 1000;
  int32_t tickPaise = 5;
};

// One corporate action line of CORPACT_*.TXT.
struct GeneratedCorpAction {
  int32_t code = 0;
  char kind = 'B';  // 'B' book closure, 'R' record date
  std::string date1, date2, purpose, date4, field7, date11, date12, marker;
};

// One line of a contract master (equity derivative or currency).
struct GeneratedContract {
  int32_t code = 0;
  int32_t asset = 0;                // column 2
  std::string instrument;           // column 3: "IF", "IO", "SF", "SO" / "FUTCUR", "OPTCUR"
  std::string symbol;               // column 4
  std::string expiry;               // column 7: "27-JAN-2014"
  int64_t strikeColumn = 0;         // column 8 as written
  std::string optionType;           // column 9: "CE", "PE", "XX"
  int16_t product = 0;              // column 29
  int32_t marketLot = 1;            // column 31
  int64_t tickColumn = 0;           // column 33 as written
  int32_t lotMultiplier = 0;        // column 52 (currency)
  std::string contractId;           // column 53 (equity derivatives)
  std::string name;                 // column 54
  int32_t column58 = 0;
  char cycle = 'M';                 // column 60
  int64_t baseColumn = 0;           // column 68 as written
  char column69 = 'N';
};

// One line of a spread master.
struct GeneratedSpread {
  int32_t code = 0;                 // column 30
  int32_t leg1 = 0, leg2 = 0;       // columns 1, 2
  std::string instrument;           // columns 3 and 31
  int64_t instrumentId = 0;         // column 7
  int16_t product = 0;              // column 14
  std::string contractId;           // column 15 (equity derivatives)
  int32_t marketLot = 1;            // column 23
  int64_t tickColumn = 0;           // column 24
  char column28 = 'A', column29 = 'B';
  std::string symbol;               // column 32 (equity) / column 4 (currency)
  std::string expiry1, expiry2, expiry3;  // equity: column 34; currency: 6, 13, 34
  std::string name;                 // column 35 (and 32 for currency)
};

struct SettlementLine {
  std::string kind;  // "NA", "RA"
  int32_t number = 0;
  int32_t financialYear = 0;
  std::string date;  // "05-Mar-2014"
};

struct GeneratedMarket {
  MarketPlan plan;
  std::vector<GeneratedEquity> equities;
  std::vector<GeneratedCorpAction> corpActions;
  std::vector<GeneratedContract> derivativeContracts;
  std::vector<GeneratedSpread> derivativeSpreads;
  std::vector<GeneratedContract> currencyContracts;
  std::vector<GeneratedSpread> currencySpreads;
  std::vector<SettlementLine> settlement;
  uint8_t masterVersion = 3, masterRelease = 1;
  std::string lastUpdate;  // the trailer's text, "15/01/2024"
  int32_t todaySettlementNumber = 0;
  int32_t todayFinancialYear = 0;
};

GeneratedMarket GenerateMarket(const MarketPlan& plan);

// The demo's sample market (5,000 equities, 400 derivative families with 20
// strikes over 3 expiries, 5 currency pairs): the masters, the broadcast
// feed and the test exchange's host all make it from this one plan, so the
// scrips the feed moves are the ones the workstation loads and the host trades.
void UseDemoMarket(MarketPlan& plan);

// File names of one generation ("SCRIP_150124.MAS", "SETLMAS_1501.TXT").
struct MasterFileNames {
  std::string scripMas, scripDet, scripTxt, corpAct, eqdContracts, eqdSpreads, vfxContracts, vfxSpreads, settlement;
};
MasterFileNames MasterFileNamesFor(const MasterDate& date);

// The date `days` before `date`.
MasterDate DaysBefore(const MasterDate& date, int days);

// Writes the newest generation of `market` and the older generations into
// `folder` (created when missing); returns the newest generation's names.
MasterFileNames WriteMasterFiles(const GeneratedMarket& market, const std::filesystem::path& folder);

// The bytes of each file, for tests that write their own variants.
std::string ScripMasBytes(const GeneratedMarket& market);
std::string ScripDetBytes(const GeneratedMarket& market);
std::string ScripTxtBytes(const GeneratedMarket& market);
std::string CorpActBytes(const GeneratedMarket& market);
std::string DerivativeContractBytes(const GeneratedMarket& market);
std::string DerivativeSpreadBytes(const GeneratedMarket& market);
std::string CurrencyContractBytes(const GeneratedMarket& market);
std::string CurrencySpreadBytes(const GeneratedMarket& market);
std::string SettlementBytes(const GeneratedMarket& market);
// The derivative product master "product.mas" (one "EF" or "IF" product per
// underlying of the futures) and series master "series.mas" (one line per
// future: product, contract id, code, market lot, name, maturity "27JAN14"),
// '|' fields after a header line, ended by two trailer lines.
std::string ProductMasBytes(const GeneratedMarket& market);
std::string SeriesMasBytes(const GeneratedMarket& market);

}  // namespace testexchange
