/*
 * Generates small markets, writes them as master files and checks what the loader makes of them,
 * field by field, against the generator's own data. LoadedMarket ties together a temporary
 * installation, recorded message boxes and the loader's state; a test builds one, calls Load and
 * then looks scrips up by code. Further tests cover the derived contract tables, a pinned sort
 * order, reloading, and refused shared maps. The last group reads the shared maps from a second
 * process, which gets its expectations through environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"
#include "workstation/market/contract_masters.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/market/tests/market_test_support.h"
#include "workstation/shell/scrip_master_loading.h"
#include "testing/support/packed_value.h"

namespace {

using testsupport::Value;

using markettest::BoxRecorder;
using markettest::Prepare;
using markettest::TempInstall;
using testexchange::GeneratedMarket;

std::string Padded(const std::string& text, size_t width) {
  // The text is cut before it is padded, so the subtraction below cannot go under zero. With width
  // 5, "ABB" gains two blanks and "ABCDEFG" becomes "ABCDE".
  std::string t = text.substr(0, width);
  return t + std::string(width - t.size(), ' ');
}

std::string DerivativeDate(const std::string& monthName) { return DerivativeExpiry(monthName); }

// Owns everything one load needs, so tests do not share scrips or files. The constructor prepares
// the load and Load runs it, which lets a test pass its own map creator or check the result of the
// load itself.
struct LoadedMarket {
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  ScripLoadingState loading;
  GeneratedMarket market;

  explicit LoadedMarket(bool textMaster, SharedMapCreator creator = markettest::MemoryMaps()) {
    testexchange::MarketPlan plan;
    // The date is fixed because it shows up in results, such as the name of the relist file that
    // ends in 15-01-2024.
    plan.date = {2024, 1, 15};
    plan.writeTextMaster = textMaster;
    market = testexchange::GenerateMarket(plan);
    // The files must be on disk before Load is called. The map creator is set after Prepare so
    // that the one passed in is the one in force.
    testexchange::WriteMasterFiles(market, install.Masters());
    Prepare(state, install, boxes);
    state.createSharedMap = std::move(creator);
  }
  bool Load() { return LoadMasterFilesAtStartup(state, loading); }
  const ScripMasterRecord& Code(int32_t code) {
    int32_t index = FindScripByCode(state, code);
    EXPECT_GE(index, 0) << code;
    // A missing code is reported as a failure, and the caller gets an empty record instead of an
    // access at index -1. The test can then go on and report the rest.
    static ScripMasterRecord none{};
    return index < 0 ? none : state.scripMaster[size_t(index)];
  }
  // Each generated item should become one master record, so the sizes of the five lists add up to
  // the expected number of scrips.
  size_t Expected() const {
    return market.equities.size() + market.derivativeContracts.size() + market.derivativeSpreads.size() +
           market.currencyContracts.size() + market.currencySpreads.size();
  }
};

// Checks the rules that the two binary lookups rest on: records ordered by id, the code map
// ordered by code, and each record knowing its own position. Both kinds of master file are held to
// it.
void ExpectSortedAndIndexed(const ScripMasterState& state) {
  const auto& master = state.scripMaster;
  ASSERT_EQ(state.scripCodeMap.size(), master.size());
  for (size_t i = 0; i < master.size(); ++i) {
    EXPECT_EQ(Value(master[i].MasterIndex), int32_t(i));
    if (i > 0) {
      // Neighbours may be equal in both orders, so a repeated id or code is not an error here.
      EXPECT_LE(CompareScripId(master[i - 1], master[i]), 0);
      EXPECT_LE(Value(state.scripCodeMap[i - 1].ScripCode), Value(state.scripCodeMap[i].ScripCode));
    }
    EXPECT_EQ(FindScripById(state, TextOf(master[i].ScripId)) >= 0, true);
    int32_t byCode = FindScripByCode(state, master[i].ScripCode);
    ASSERT_GE(byCode, 0);
    // The code of the record found is compared, not its position, since with equal codes the
    // search may stop at either record.
    EXPECT_EQ(Value(master[size_t(byCode)].ScripCode), Value(master[i].ScripCode));
  }
}

TEST(LoadMasterFilesAtStartup, LoadsTheTextMasterAgainstTheGeneratorsTruth) {
  LoadedMarket m(true);
  ASSERT_TRUE(m.Load());
  // The message after << is evaluated when the check fails, which means there is at least one box,
  // so front() has an element to return.
  EXPECT_TRUE(m.boxes.boxes.empty()) << m.boxes.boxes.front().text;
  EXPECT_TRUE(m.state.problems.empty());
  ASSERT_EQ(m.state.scripMaster.size(), m.Expected());
  EXPECT_EQ(Value(m.state.grownScrips), 0);
  ExpectSortedAndIndexed(m.state);

  std::map<int32_t, int> marks;
  // A corporate action of kind 'B' counts 2 and the others 1. The marks add up by scrip, so one of
  // each gives 3.
  for (const auto& a : m.market.corpActions) marks[a.code] += a.kind == 'B' ? 2 : 1;
  for (const testexchange::GeneratedEquity& e : m.market.equities) {
    const ScripMasterRecord& r = m.Code(e.code);
    SCOPED_TRACE(e.code);
    EXPECT_EQ(TextOf(r.ScripId), Padded(e.id, 39));
    // The name is compared just for scrips without a corporate action; for the others the loaded
    // name may differ from the generated one.
    if (marks.count(e.code) == 0) {
      EXPECT_EQ(TextOf(r.ScripName), Padded(e.name, 36));
    }
    EXPECT_EQ(TextOf(r.Group), Padded(e.group, 2));
    EXPECT_EQ(Value(r.PartitionId), Value(e.partition));
    EXPECT_EQ(Value(r.ProductId), Value(e.product));
    EXPECT_EQ(Value(r.FaceValue), Value(e.faceValuePaise));
    EXPECT_EQ(Value(r.MarketLot), Value(e.marketLot));
    EXPECT_EQ(Value(r.TickSize), Value(e.tickPaise));
    EXPECT_EQ(Value(r.Status), Value(e.status));
    EXPECT_EQ(TextOf(r.Isin), Value(e.isin));
    EXPECT_EQ(Value(r.InstrumentType), Value(e.instrumentType));
    // For a scrip without an action, operator[] inserts a 0, which is the value expected. It also
    // adds the key, so this line has to stay below the count() test on the same map.
    EXPECT_EQ(Value(r.CorpActionMarks), marks[e.code]);
    EXPECT_EQ(Value(r.Segment), 'E');
    EXPECT_EQ(Value(r.LotMultiplier), 1);
    EXPECT_EQ(Value(r.VarMarginPercent), -1);
    EXPECT_EQ(Value(r.IndexFutureTickerMark), 0xFFFF);
    EXPECT_EQ(Value(r.IndexMembership), '0');
    EXPECT_EQ(Value(r.AvmFlag), 'N');
    // Codes 123 and 500123 lie 500000 apart and are linked as a pair, one marked 'D' and the other
    // 'P'. The other scrips keep 0.
    EXPECT_EQ(Value(r.SettlementForm), e.code == 123 ? 'D' : (e.code == 500123 ? 'P' : 0));
    EXPECT_EQ(TextOf(r.DisplayName), TextOf(r.ScripId));
  }
  for (const testexchange::GeneratedContract& c : m.market.derivativeContracts) {
    const ScripMasterRecord& r = m.Code(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Value(r.UnderlyingScripCode), Value(c.asset));
    EXPECT_EQ(Value(r.UnderlyingCode), Value(c.asset));
    // An instrument whose type starts with 'I' gets class 'I', and the rest get 'S'.
    EXPECT_EQ(Value(r.ContractClass), c.instrument[0] == 'I' ? 'I' : 'S');
    // The symbol is cut to ten characters before it is padded to 39, so a longer symbol loses its
    // end. The contract id below is cut to eleven in the same way.
    EXPECT_EQ(TextOf(r.UnderlyingName), Padded(c.symbol.substr(0, 10), 39));
    EXPECT_EQ(TextOf(r.RecordDate), DerivativeDate(c.expiry));
    EXPECT_EQ(Value(r.StrikePrice), Value(c.strikeColumn));
    // CE and PE become 'C' and 'P', and whatever else the option type says is taken as a future,
    // 'F'.
    EXPECT_EQ(Value(r.Segment), c.optionType == "CE" ? 'C' : (c.optionType == "PE" ? 'P' : 'F'));
    EXPECT_EQ(Value(r.OptionKind), Value(r.Segment));
    EXPECT_EQ(Value(r.ProductId), Value(c.product));
    EXPECT_EQ(Value(r.MarketLot), Value(c.marketLot));
    EXPECT_EQ(Value(r.TickSize), Value(c.tickColumn));
    EXPECT_EQ(TextOf(r.ScripId), Padded(c.contractId.substr(0, 11), 39));
    EXPECT_EQ(TextOf(r.ScripName), Value(c.name));
    EXPECT_EQ(Value(r.ContractColumn58), Value(c.column58));
    EXPECT_EQ(Value(r.ExpiryCycle), Value(c.cycle));
    EXPECT_EQ(Value(r.BasePrice), Value(c.baseColumn));
    EXPECT_EQ(Value(r.ContractColumn69), Value(c.column69));
    EXPECT_EQ(Value(r.ContractState), 'N');
    EXPECT_EQ(TextOf(r.Group), "DF");
    EXPECT_EQ(Value(r.PartitionId), -1);
    EXPECT_EQ(Value(r.SettlementForm), 0);  // only equity scrips have twins
  }
  for (const testexchange::GeneratedSpread& s : m.market.derivativeSpreads) {
    const ScripMasterRecord& r = m.Code(s.code);
    SCOPED_TRACE(s.code);
    EXPECT_EQ(Value(r.SpreadLeg1Code), Value(s.leg1));
    EXPECT_EQ(Value(r.SpreadLeg2Code), Value(s.leg2));
    // A spread has no underlying of its own in the generated data. The expected value is read from
    // the loaded record of its first leg, so that leg must have been found in the master.
    EXPECT_EQ(Value(r.UnderlyingCode), Value(m.Code(s.leg1).UnderlyingScripCode));
    EXPECT_EQ(Value(r.UnderlyingScripCode), Value(m.Code(s.leg1).UnderlyingScripCode));
    EXPECT_EQ(TextOf(r.ScripId), Padded(s.contractId, 39));
    EXPECT_EQ(TextOf(r.RecordDate), DerivativeDate(s.expiry1));
    EXPECT_EQ(Value(r.SpreadFlag), 1);
    EXPECT_EQ(Value(r.Segment), 'F');
    EXPECT_EQ(Value(r.ContractState), 'S');
    EXPECT_EQ(Value(r.SpreadColumn28), Value(s.column28));
    EXPECT_EQ(Value(r.ContractColumn69), Value(s.column29));
  }
  for (const testexchange::GeneratedContract& c : m.market.currencyContracts) {
    const ScripMasterRecord& r = m.Code(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Value(r.UnderlyingCode), Value(c.asset));
    EXPECT_EQ(TextOf(r.UnderlyingName), Value(c.symbol));
    // Currency contracts keep their expiry in ExRightsDate, whereas the derivative contracts above
    // keep it in RecordDate.
    EXPECT_EQ(TextOf(r.ExRightsDate), CurrencyExpiry(c.expiry));
    // Currency columns are scaled down while derivative columns are stored as they come. A strike
    // column of 8200000 becomes 82, and the tick and base columns are divided by 1000.
    EXPECT_EQ(Value(r.StrikePrice), c.strikeColumn / 100000);
    // Segment is 'X' for every currency contract, so the split into calls, puts and futures is
    // held in ContractClass.
    EXPECT_EQ(Value(r.ContractClass), c.optionType == "CE" ? 'C' : (c.optionType == "PE" ? 'P' : 'F'));
    // A lot below 1 in the file is raised to 1.
    EXPECT_EQ(Value(r.MarketLot), std::max(c.marketLot, 1));
    EXPECT_EQ(Value(r.TickSize), c.tickColumn / 1000);
    EXPECT_EQ(Value(r.LotMultiplier), Value(c.lotMultiplier));
    EXPECT_EQ(Value(r.BasePrice), c.baseColumn / 1000);
    EXPECT_EQ(TextOf(r.ScripId), Padded(c.name, 39));
    EXPECT_EQ(Value(r.Segment), 'X');
    EXPECT_EQ(Value(r.OptionKind), 'B');
  }
  for (const testexchange::GeneratedSpread& s : m.market.currencySpreads) {
    const ScripMasterRecord& r = m.Code(s.code);
    SCOPED_TRACE(s.code);
    EXPECT_EQ(TextOf(r.ScripName), Value(s.name));  // column 35 replaces column 32
    // A spread has more dates than a plain contract, so the second and third expiry are kept in
    // the bonus and dividend date fields.
    EXPECT_EQ(TextOf(r.ExBonusDate), CurrencyExpiry(s.expiry2));
    EXPECT_EQ(TextOf(r.ExDividendDate), CurrencyExpiry(s.expiry3));
    EXPECT_EQ(Value(r.LotMultiplier), Value(m.Code(s.leg1).LotMultiplier));  // from the first leg
    EXPECT_EQ(Value(r.UnderlyingCode), Value(m.Code(s.leg1).UnderlyingCode));
    EXPECT_EQ(Value(r.ContractState), 'S');
  }
}

TEST(LoadMasterFilesAtStartup, LoadsTheRecordMastersAgainstTheGeneratorsTruth) {
  LoadedMarket m(false);
  ASSERT_TRUE(m.Load());
  // Without a text master the trader is asked, and Yes goes on with the records.
  ASSERT_EQ(m.boxes.boxes.size(), 1u);
  EXPECT_EQ(Value(m.boxes.boxes[0].text), "SCRIP TXT File not found\nDo you wish to continue with existing Masters?");
  ASSERT_EQ(m.state.scripMaster.size(), m.Expected());
  ExpectSortedAndIndexed(m.state);
  EXPECT_EQ(Value(m.state.scripTrailer.Version), Value(m.market.masterVersion));
  EXPECT_EQ(std::string(m.state.detailTrailer.LastUpdate), Value(m.market.lastUpdate));
  std::string relisted;
  for (const testexchange::GeneratedEquity& e : m.market.equities) {
    const ScripMasterRecord& r = m.Code(e.code);
    SCOPED_TRACE(e.code);
    std::string name = e.name;
    // The marker takes the place of the last four characters, so the length stays the same: "ABB
    // LTD PLC" with 'Y' becomes "ABB LTD--ND". A name shorter than four characters is replaced by
    // the marker alone.
    if (e.exMarker == 'Y' || e.exMarker == 'E' || e.exMarker == 'e') {
      std::string marker = e.exMarker == 'Y' ? "--ND" : "--EX";
      name = (name.size() < 4 ? "" : name.substr(0, name.size() - 4)) + marker;
      EXPECT_EQ(TextOf(r.NoDeliveryStart), Padded(e.noDeliveryStart, 10));
    }
    // The expected relist text is gathered in the order of the generated equities, one id to a
    // line, for instrument types 1 and 2. The file must list them in that same order.
    if (e.instrumentType == 1 || e.instrumentType == 2) relisted += e.id + "\r\n";
    EXPECT_EQ(TextOf(r.ScripName), name);
    EXPECT_EQ(TextOf(r.ScripId), Padded(e.id, 39));
    EXPECT_EQ(Value(r.MarketLot), Value(e.marketLot));
    EXPECT_EQ(Value(r.MarketDataSeen), Value(e.word14));
    EXPECT_EQ(Value(r.AvmBuyMargin), Value(e.avmBuy));
    EXPECT_EQ(Value(r.AvmSellMargin), Value(e.avmSell));
    EXPECT_EQ(Value(r.IndexMembership), Value(e.indexMembership));
    EXPECT_EQ(Value(r.AvmFlag), Value(e.avmFlag));
    EXPECT_EQ(Value(r.Status), Value(e.status));
    EXPECT_EQ(Value(r.SpecialMarginBuy), Value(e.specialMarginBuy));
    EXPECT_EQ(Value(r.SpecialMarginSell), Value(e.specialMarginSell));
    EXPECT_EQ(Value(r.DividendPercent), Value(e.dividendPercent));
    EXPECT_EQ(Value(r.CorpActionMarks), Value(e.corpActionMarks));
    EXPECT_EQ(TextOf(r.SpotStart), Value(e.spotStart));
    EXPECT_EQ(TextOf(r.ExRightsDate), Value(e.exRights));
    EXPECT_EQ(TextOf(r.Isin), Value(e.isin));
    EXPECT_EQ(TextOf(r.FinancialYear), Value(e.financialYear));
    EXPECT_EQ(TextOf(r.Purpose), Value(e.purpose));
    EXPECT_EQ(Value(r.SpecialMarginBuyUnit), Value(e.marginBuyUnit));
    EXPECT_EQ(Value(r.FaceValue), Value(e.faceValuePaise));
    EXPECT_EQ(Value(r.TickSize), Value(e.tickPaise));
  }
  // The file is opened as binary so that the line ends are compared exactly as they were written.
  std::ifstream in(m.install.Root() / "Profile" / "IPORelist_15-01-2024_c.spr", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), relisted);
}

TEST(LoadScrips, BuildsTheDerivedContractTables) {
  LoadedMarket m(true);
  ASSERT_TRUE(m.Load());
  const ScripMasterState& s = m.state;
  // Currency: one underlying per pair, calls, futures and puts in disjoint ranges.
  ASSERT_EQ(Value(s.currencyUnderlyingCount), Value(m.market.plan.currencyPairs));
  ASSERT_EQ(s.currencyUnderlyings.size(), size_t(m.market.plan.currencyPairs));
  EXPECT_EQ(TextOf(s.currencyUnderlyings[size_t(s.defaultCurrencyUnderlying)].UnderlyingName), "USDINR");
  for (const CurrencyUnderlyingRecord& u : s.currencyUnderlyings) {
    SCOPED_TRACE(TextOf(u.UnderlyingName));
    struct Range {
      int32_t first, last;
      char cls;
    } ranges[] = {{u.FirstCall, u.LastCall, 'C'}, {u.FirstFuture, u.LastFuture, 'F'}, {u.FirstPut, u.LastPut, 'P'}};
    // The bounds are inclusive at both ends. The two ASSERT checks come before the loop because a
    // first row of -1, or a last row before it, would lead outside the table or hide an empty
    // range.
    for (const Range& r : ranges) {
      ASSERT_GE(Value(r.first), 0);
      ASSERT_GE(Value(r.last), Value(r.first));
      for (int32_t i = r.first; i <= r.last; ++i) {
        EXPECT_EQ(Value(s.currencyContracts[size_t(i)].ContractClass), Value(r.cls));
        EXPECT_EQ(TextOf(s.currencyContracts[size_t(i)].UnderlyingName), TextOf(u.UnderlyingName));
      }
    }
    // Within one pair the calls come first, then the futures, then the puts, and the ranges do not
    // touch.
    EXPECT_LT(Value(u.LastCall), Value(u.FirstFuture));
    EXPECT_LT(Value(u.LastFuture), Value(u.FirstPut));
  }
  EXPECT_EQ(s.referenceRates.size(), s.currencyUnderlyings.size());
  // There is one future for each pair and expiry, so 4 pairs with 3 expiries would give 12 rows.
  EXPECT_EQ(s.currencyFutureSeries.size(), size_t(m.market.plan.currencyPairs * m.market.plan.expiries));
  // Equity derivatives: one search row per family, named by its underlying scrip.
  ASSERT_EQ(s.dervScripSearch.size(), size_t(m.market.plan.derivativeFamilies));
  for (size_t i = 1; i < s.dervScripSearch.size(); ++i) {
    EXPECT_LE(CompareSearchRowId(s.dervScripSearch[i - 1], s.dervScripSearch[i]), 0);
  }
  for (const ScripSearchRecord& row : s.dervScripSearch) {
    SCOPED_TRACE(Value(row.AssetCode));
    // A reference code above 100 is that of a real scrip, whose id names the row and whose record
    // must point back to the family. The other rows belong to an index and carry the fixed name.
    if (row.ReferenceScripCode > 100) {
      const ScripMasterRecord& underlying = m.Code(row.ReferenceScripCode);
      EXPECT_EQ(TextOf(row.Name), TextOf(underlying.ScripId));
      EXPECT_EQ(Value(underlying.HasDerivativeSeries), 'Y');
      EXPECT_EQ(Value(underlying.DerivativeFamilyCode), Value(row.AssetCode));
    } else {
      EXPECT_EQ(TextOf(row.Name), Padded("VRXINDEX", 39));
    }
    ASSERT_GE(Value(row.FirstOptionRow), 0);
    // The option rows of a family lie side by side, and both ends belong to it.
    for (int i = row.FirstOptionRow; i <= row.LastOptionRow; ++i) EXPECT_EQ(Value(s.optionChain[size_t(i)].AssetCode), Value(row.AssetCode));
    const ScripMasterRecord& call = m.Code(row.MonthlyCallCode);
    EXPECT_EQ(Value(call.Segment), 'C');
    EXPECT_EQ(Value(call.ExpiryCycle), 'M');
    EXPECT_EQ(Value(m.Code(row.MonthlyPutCode).Segment), 'P');
    EXPECT_EQ(Value(m.Code(row.FirstFutureCode).UnderlyingCode), Value(row.AssetCode));
    EXPECT_EQ(Value(row.FutureMarks[0]), 0xFFFF);
    EXPECT_EQ(Value(row.MarginPercent[0]), -1);
  }
  size_t futures = 0;
  // The comparison gives 0 or 1, so the sum counts the contracts of type "XX", which are the
  // futures. Spreads are added to it because they get rows in the same table.
  for (const auto& c : m.market.derivativeContracts) futures += c.optionType == "XX";
  EXPECT_EQ(s.dervFutureSeries.size(), futures + m.market.derivativeSpreads.size());
  for (const FutureSeriesEntry& f : s.dervFutureSeries) {
    // The position must be checked before it is used as an index in the two lines below.
    ASSERT_GE(Value(f.MasterIndex), 0);
    EXPECT_EQ(Value(s.scripMaster[size_t(f.MasterIndex)].ScripCode), Value(f.ContractCode));
    EXPECT_EQ(Value(f.State), s.scripMaster[size_t(f.MasterIndex)].SpreadFlag ? 'S' : 'A');
  }
  // Spread map rows resolved to indexes and sorted by spread code.
  ASSERT_EQ(Value(s.spreadMapCount), int32_t(m.market.derivativeSpreads.size() + m.market.currencySpreads.size()));
  for (int32_t i = 0; i < s.spreadMapCount; ++i) {
    const SpreadMapEntry& row = s.spreadMap[size_t(i)];
    EXPECT_EQ(Value(s.scripMaster[size_t(row.SpreadIndex)].ScripCode), Value(row.SpreadCode));
    EXPECT_EQ(Value(s.scripMaster[size_t(row.Leg1Index)].ScripCode), Value(row.Leg1Code));
    // The search must return exactly row i, not just a row with the right code. That holds when
    // the table is sorted by spread code and no code occurs twice.
    EXPECT_EQ(FindSpreadMapEntry(s, row.SpreadCode), i);
  }
}

// FNV-1a over bytes, so an order can be pinned by one number.
struct OrderHash {
  uint64_t value = 1469598103934665603ull;
  // Each byte is mixed into the running value before the multiplication, so the result depends on
  // the order of the bytes and of the calls. Overflow is intended: unsigned arithmetic wraps at 64
  // bits.
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  // Hashes the bytes of the value as they lie in memory. Callers cast to int32_t first, which
  // fixes the width at four bytes; another type or byte order would change the pinned numbers.
  template <class T>
  void AddValue(T v) {
    Add(&v, sizeof v);
  }
};

// The master order and the option chains of a market big enough to have
// families beyond the small plan's, pinned to the order the loader gave when
// these numbers were taken. A faster load must give the same bytes.
TEST(LoadScrips, KeepsThePinnedMasterOrder) {
  // Both rows hold the same two numbers: the text form and the record form of one market must lead
  // to the same order.
  struct Case {
    bool textMaster;
    uint64_t master;
    uint64_t chains;
  } cases[] = {{true, 0x06acf841494cbb5cull, 0x2c42170f9f4b9749ull}, {false, 0x06acf841494cbb5cull, 0x2c42170f9f4b9749ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textMaster ? "text master" : "record master");
    TempInstall install;
    BoxRecorder boxes;
    ScripMasterState state;
    ScripLoadingState loading;
    testexchange::MarketPlan plan;
    plan.date = {2024, 1, 15};
    // The plan and its seed decide which scrips exist, so a change to any value here calls for new
    // pinned numbers even if the loader is untouched.
    plan.equities = 1500;
    plan.derivativeFamilies = 30;
    plan.strikesPerExpiry = 6;
    plan.currencyPairs = 5;
    plan.currencyStrikes = 3;
    plan.olderGenerations = 0;
    plan.writeTextMaster = c.textMaster;
    plan.seed = 7;
    testexchange::WriteMasterFiles(testexchange::GenerateMarket(plan), install.Masters());
    Prepare(state, install, boxes);
    ASSERT_TRUE(LoadMasterFilesAtStartup(state, loading));
    OrderHash master, chains;
    for (const ScripMasterRecord& r : state.scripMaster) {
      // The whole id field is hashed, padding included, and then the code. The code pins the order
      // of scrips that share an id, which the id alone would not show.
      master.Add(r.ScripId, sizeof r.ScripId);
      master.AddValue(int32_t(r.ScripCode));
    }
    // Both option tables run into one hash, equity first and currency second, so a row that moved
    // from one to the other can change it too.
    for (const auto* table : {&state.optionChain, &state.currencyOptionChain}) {
      for (const OptionChainEntry& row : *table) {
        chains.AddValue(int32_t(row.AssetCode));
        chains.AddValue(int32_t(row.StrikePrice));
        chains.Add(row.ExpiryText, sizeof row.ExpiryText);
        chains.AddValue(int32_t(row.CallCode));
        chains.AddValue(int32_t(row.PutCode));
      }
    }
    EXPECT_EQ(Value(master.value), Value(c.master));
    EXPECT_EQ(Value(chains.value), Value(c.chains));
  }
}

TEST(BuildSegmentLists, ListsEquitiesOutsideTheReservedCodeRanges) {
  ScripMasterState state;
  ScripLoadingState loading;
  // The codes sit on both sides of the limits. 800001 is listed and 800002 is not, 820000 is not
  // and 820001 is, 900000 is listed and 900001 is not.
  for (int32_t code : {800001, 800002, 820000, 820001, 900000, 900001, 999999}) {
    ScripMasterRecord& r = state.scripMaster[size_t(AppendScripRecord(state))];
    r.ScripCode = code;
    r.Segment = 'E';
    SetPadded(r.ScripId, std::to_string(code), 39);
  }
  // The code map is built by hand because no load has run. The codes were appended in rising
  // order, so the map is already sorted.
  for (size_t i = 0; i < state.scripMaster.size(); ++i) state.scripCodeMap.push_back({state.scripMaster[i].ScripCode, int32_t(i)});
  BuildSegmentLists(state, loading);
  // A set is used since the test is about which codes are listed, not about their order.
  std::set<int32_t> listed;
  for (int32_t index : loading.segmentLists.equity) listed.insert(Value(state.scripMaster[size_t(index)].ScripCode));
  EXPECT_EQ(listed, (std::set<int32_t>{800001, 820001, 900000}));
}

TEST(LoadScrips, ShowsTheScripDetMapRefusals) {
  struct Case {
    MapFailure failAt;
    const char* text;
    const char* caption;
  } cases[] = {{MapFailure::Create, "ScripDetMap Data : Memory Allocation Failure", "Error"},
               {MapFailure::Map, "Get Pointer to the ScripDetMap Data Memory Map Failed", "MapViewOfFile"}};
  for (const Case& c : cases) {
    // The failure is tied to the name of this one map, at the stage given by failAt: creating it
    // or mapping it into memory.
    LoadedMarket m(true, markettest::MemoryMaps("scripdetmap_msgmapfile", c.failAt));
    // The result is left aside here. What counts is the single box, the absent map and the state
    // in which the scrips were left.
    m.Load();
    ASSERT_EQ(m.boxes.boxes.size(), 1u);
    EXPECT_EQ(Value(m.boxes.boxes[0].text), Value(c.text));
    EXPECT_EQ(Value(m.boxes.boxes[0].caption), Value(c.caption));
    EXPECT_FALSE(m.state.scripDetMap);
    EXPECT_EQ(Value(m.Code(123).SettlementForm), 0);  // the routine ended before the twins were linked
  }
}

TEST(ReloadScripMaster, ReadsTheRecordsOfScripMas) {
  LoadedMarket m(true);
  ASSERT_TRUE(m.Load());
  // There is room for 101 records of 97 bytes, but the loop fills just the first 100. The last
  // stays all zero, and the expected size of 100 shows that it does not become a scrip.
  std::string bytes(97 * 101, '\0');
  for (int i = 0; i < 100; ++i) {
    int32_t code = 600000 + i;
    std::memcpy(&bytes[size_t(i) * 97], &code, 4);
    std::string id = "RELOAD" + std::to_string(i);
    // The id starts at byte 22 of its record. The bytes around it stay zero, as the buffer was
    // created that way.
    std::memcpy(&bytes[size_t(i) * 97 + 22], id.data(), id.size());
  }
  m.install.Write("Master files/scrip.mas", bytes);
  EXPECT_EQ(ReloadScripMaster(m.state, m.loading), 1);
  EXPECT_EQ(m.state.scripMaster.size(), 100u);
  EXPECT_GE(FindScripByCode(m.state, 600042), 0);
  // The reload replaces the scrips instead of adding to them, so a code from the first load is
  // gone.
  EXPECT_EQ(FindScripByCode(m.state, 123), -1);
}

TEST(ReloadScripMaster, RefusesAFileThatIsNotAScripMasterAndKeepsTheScripsItHas) {
  LoadedMarket m(true);
  ASSERT_TRUE(m.Load());
  const size_t before = m.state.scripMaster.size();
  ASSERT_GE(FindScripByCode(m.state, 123), 0);
  // Clearing the list makes the count of one box below refer to the reload alone.
  m.boxes.boxes.clear();
  // A text file where the record form belongs.
  std::string text;
  while (text.size() < 97 * 3) text += "500001|ABB|ABB LTD|A|1|Y\n";
  // The text is at least 291 bytes, as long as three records, so there is enough of it to be read
  // in the record form.
  m.install.Write("Master files/scrip.mas", text);
  EXPECT_EQ(ReloadScripMaster(m.state, m.loading), 0);
  ASSERT_EQ(m.boxes.boxes.size(), 1u);
  EXPECT_TRUE(Value(m.boxes.boxes[0].text).starts_with("File Read Error\n\n"));
  EXPECT_TRUE(Value(m.boxes.boxes[0].text).ends_with("scrip.mas")) << Value(m.boxes.boxes[0].text);
  // A refused file must leave the master as it was: the same number of scrips, and code 123 still
  // found.
  EXPECT_EQ(m.state.scripMaster.size(), before);
  EXPECT_GE(FindScripByCode(m.state, 123), 0);
}

// The broadcast receiver's side: opens the three maps by name, checks their
// order and finds the expected entries. Expectations arrive as
// "code:index ..." and "id:code ...".
KDP_CHILD_ROLE(ReadScripMaps) {
  // The sizes come from the parent, since the maps are opened with a length worked out from them:
  // 8 bytes for a code entry and 16 for the other two kinds. The variables must be set, because
  // atoi cannot take a null pointer.
  int32_t scrips = std::atoi(std::getenv("KDP_TEST_SCRIPS"));
  int32_t qel = std::atoi(std::getenv("KDP_TEST_QEL"));
  int32_t qeld = std::atoi(std::getenv("KDP_TEST_QELD"));
  auto detMap = OpenSharedMapForReading(std::string(kScripDetMapName), size_t(scrips) * 8);
  auto qelMap = OpenSharedMapForReading(std::string(kQelScripDataName), size_t(qel) * 16);
  auto qeldMap = OpenSharedMapForReading(std::string(kQelDervScripDataName), size_t(qeld) * 16);
  // Each kind of failure has its own exit code, from 10 to 15, so the value reported by the parent
  // tells which check went wrong.
  if (!detMap || !qelMap || !qeldMap) return 10;
  auto* det = static_cast<const ScripCodeMapEntry*>(detMap->Data());
  for (int32_t i = 1; i < scrips; ++i) {
    if (det[i - 1].ScripCode > det[i].ScripCode) return 11;
  }
  auto findCode = [&](int32_t code) {
    ScripCodeMapEntry key{code, 0};
    int32_t row = ProbeSearch(scrips, [&](int32_t i) { return CompareCodeIndexPair(key, det[i]); });
    // A search without a hit gives a negative row, which is turned into -1 before the table is
    // touched.
    return row < 0 ? -1 : det[row].MasterIndex;
  };
  std::istringstream codes(std::getenv("KDP_TEST_CODES"));
  std::string pair;
  while (codes >> pair) {
    int32_t code = std::stoi(pair.substr(0, pair.find(':')));
    int32_t index = std::stoi(pair.substr(pair.find(':') + 1));
    if (findCode(code) != index) return 12;
  }
  for (SharedMapView* view : {qelMap.get(), qeldMap.get()}) {
    int32_t count = view == qelMap.get() ? qel : qeld;
    auto* entries = static_cast<const QelScripMapEntry*>(view->Data());
    for (int32_t i = 0; i < count; ++i) {
      // Instrument ids must rise strictly, so a repeated id fails here, while the code map above
      // accepts equal neighbours.
      if (i > 0 && entries[i - 1].InstrumentId >= entries[i].InstrumentId) return 13;
      // The test for a negative index is needed as well. For an unknown code findCode returns -1,
      // which would agree with an entry that itself holds -1.
      if (findCode(entries[i].ScripCode) != entries[i].MasterIndex || entries[i].MasterIndex < 0) return 14;
    }
  }
  std::istringstream ids(std::getenv("KDP_TEST_IDS"));
  while (ids >> pair) {
    int64_t id = std::stoll(pair.substr(0, pair.find(':')));
    int32_t code = std::stoi(pair.substr(pair.find(':') + 1));
    // An id may sit in either map, so both are searched and one hit with the right code is enough.
    bool found = false;
    for (SharedMapView* view : {qelMap.get(), qeldMap.get()}) {
      int32_t count = view == qelMap.get() ? qel : qeld;
      auto* entries = static_cast<const QelScripMapEntry*>(view->Data());
      QelScripMapEntry key{0, 0, id};
      int32_t row = ProbeSearch(count, [&](int32_t i) { return CompareQelInstrumentId(key, entries[i]); });
      found = found || (row >= 0 && entries[row].ScripCode == code);
    }
    if (!found) return 15;
  }
  return 0;
}

TEST(ScripDetMap, IsReadBackByASecondProcess) {
  std::string ns = testsupport::UniqueNamespace();
  // The namespace is set before the load creates the maps, and the same value is handed to the
  // child. Without that, the two would look for the maps under different names, and parallel runs
  // could meet each other's.
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
  // The platform's own creator is used here in place of the in-memory default, because a second
  // process has to open the maps by name.
  LoadedMarket m(true, PlatformSharedMapCreator());
  ASSERT_TRUE(m.Load());
  ASSERT_TRUE(m.state.scripDetMap && m.state.qelScripDetMap && m.state.qelDervScripMap);
  std::string codes, ids;
  // Every seventh scrip is passed on, as its code and its position in the sorted master, which is
  // the index the child must find.
  for (size_t i = 0; i < m.state.scripMaster.size(); i += 7) {
    codes += std::to_string(m.state.scripMaster[i].ScripCode) + ":" + std::to_string(i) + " ";
  }
  // The ids come from the generator and not from the loaded maps, so the child compares the maps
  // with independent data.
  for (const auto& s : m.market.derivativeSpreads) ids += std::to_string(s.instrumentId) + ":" + std::to_string(s.code) + " ";
  for (const auto& s : m.market.currencySpreads) ids += std::to_string(s.instrumentId) + ":" + std::to_string(s.code) + " ";
  testsupport::ChildProcess child = testsupport::ChildProcess::Start(
      "ReadScripMaps", {{"KDP_NAMESPACE", ns},
                        {"KDP_TEST_SCRIPS", std::to_string(m.state.scripMaster.size())},
                        {"KDP_TEST_QEL", std::to_string(m.state.qelScripDetCount)},
                        {"KDP_TEST_QELD", std::to_string(m.state.qelDervScripCount)},
                        {"KDP_TEST_CODES", codes},
                        {"KDP_TEST_IDS", ids}});
  // The child exits with 0 when all its checks pass. The market object must live until then, as
  // its state holds the maps the child reads.
  EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 0);
}

}  // namespace

namespace {

// Every loaded scrip of a generated market is found again by its padded id:
// the master's order after loading is the one its search assumes.
TEST(ScripMasterLoading, EveryScripIsFoundByItsId) {
  LoadedMarket m(false);
  ASSERT_TRUE(m.Load());
  // Misses are counted and the first is kept, so a wrong order gives one short message instead of
  // a failure for each scrip.
  int missed = 0;
  std::string first;
  for (size_t i = 0; i < m.state.scripMaster.size(); ++i) {
    // The id as the master pads it, the form trades and positions keep.
    const std::string_view padded = TextOf(m.state.scripMaster[i].ScripId);
    const int32_t found = FindScripById(m.state, padded);
    // The id found is compared, not the position, so scrips that share an id all count as found.
    // The size check on found comes first and keeps -1 from being used as an index.
    if (found < 0 || TextOf(m.state.scripMaster[size_t(found)].ScripId) != padded) {
      if (missed++ == 0) first = std::string(padded);
    }
  }
  EXPECT_EQ(missed, 0) << "first missed: " << first;
}

}  // namespace
