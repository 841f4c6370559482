#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "workstation/market/client_types.h"
#include "workstation/market/contract_masters.h"
#include "workstation/market/master_dates.h"
#include "workstation/market/master_folder.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"
#include "testing/support/packed_value.h"

namespace {

using testsupport::Value;

TEST(CompareDdmmDates, ComparesWithTheYear) {
  struct Case {
    const char* a;
    const char* b;
    int todayDay, todayMonth, todayYear;
    int expected;
  } cases[] = {
      {"010124", "311223", 0, 0, 0, 1},  // across the year end, six digits
      {"150124", "140224", 0, 0, 0, 0},  // a later month of the same year
      {"311299", "010100", 0, 0, 0, 1},  // two-digit years compare as numbers
      {"150124", "150124", 0, 0, 0, 1},  // the same date
      {"0101", "3112", 2, 1, 2024, 1},   // four digits: 31 December was last year
      {"0101", "3112", 0, 0, 0, 0},      // without an exchange date only day and month count
      {"3112", "0201", 2, 1, 2024, 0},
      {"xx01", "0101", 2, 1, 2024, 0},   // not a date: the earliest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareDdmmDates(c.a, c.b, c.todayDay, c.todayMonth, c.todayYear), Value(c.expected)) << c.a << " vs " << c.b;
  }
}

TEST(MasterFileDateStamp, TakesTheSixCharactersBeforeTxt) {
  EXPECT_EQ(MasterFileDateStamp("SCRIP_150124.TXT"), "150124");
  EXPECT_EQ(MasterFileDateStamp("corpact_150124.txt"), "150124");
  EXPECT_EQ(GetMasterNameDate("/x/Master files/CORPACT_010224.TXT"), "010224");
  EXPECT_EQ(MasterFileDateStamp("NODATE"), "NODATE");
}

TEST(ParseScaledDecimal, RoundsToTheNearestUnit) {
  struct Case {
    const char* text;
    std::optional<int64_t> expected;
  } cases[] = {{"0.29", 29}, {"0.05", 5},  {"0.057", 6},  {"12", 1200}, {"", 0},
               {"-0.5", -50}, {"1.005", 101}, {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {".", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseScaledDecimal(c.text, 2), Value(c.expected)) << c.text;
}

TEST(ParseInteger, RefusesWhatIsNotANumber) {
  EXPECT_EQ(ParseInt32(" 42 "), 42);
  EXPECT_EQ(ParseInt32(""), 0);
  EXPECT_EQ(ParseInt32("12a"), std::nullopt);
  EXPECT_EQ(ParseInt32("4294967296"), std::nullopt);
  EXPECT_EQ(ParseInteger("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseInteger("9223372036854775808"), std::nullopt);
  EXPECT_EQ(ParseInteger("123456789012345678"), 123456789012345678);
  EXPECT_EQ(ParseInteger("000000000000000042"), 42);
  EXPECT_EQ(ParseInteger("+7"), 7);
  EXPECT_EQ(ParseInteger("7-"), std::nullopt);
  EXPECT_EQ(ParseInteger("-"), std::nullopt);
}

TEST(ContractExpiry, RewritesMonthNames) {
  EXPECT_EQ(CurrencyExpiry("27-JAN-2014"), "27-01-2014");
  EXPECT_EQ(DerivativeExpiry("27-jan-2014"), "2014-01-27");
  EXPECT_EQ(DerivativeExpiry("05-Dec-2024"), "2024-12-05");
  EXPECT_EQ(CurrencyExpiry("27JAN2014"), "27-00-2014");
  EXPECT_EQ(CurrencyExpiry("27-XYZ-2014"), "27-00-2014");
  EXPECT_EQ(CurrencyExpiry("27-sEp-2014"), "27-09-2014");
  EXPECT_EQ(CurrencyExpiry("27-JA-2014"), "27-00-2014");  // two letters and the dash are no month
  EXPECT_EQ(MonthNumber("SEPT"), 0);
  EXPECT_EQ(MonthNumber(""), 0);
}

TEST(FieldLineReader, SplitsAsLinesThenFieldsWouldInOnePass) {
  const char* texts[] = {"",         "a,b,c",       "a,b,c\n",     "a,,c\r\nd,e\n", ",\n,\r\n\r\n",
                         "x,y,\r\n", "\n\nlast,one", "a\rb,c\r\n", "only\r",        "1,2\n3,4\r\n5",
                         // Lines past a word of eight bytes: separators at every place in a word, at
                         // a word's ends, in runs, and bytes that differ from the separator by the top bit only.
                         "alpha,beta,gamma,delta,,epsilon\r\n,,,,,,,,,,,,,,,,,\nabcdefgh,ijklmnop,\r\n12345678,",
                         "a,bc,def,ghij,klmno,pqrstu,vwxyzAB,\xAC\xFF\x2D,\x2C\xAC,\x80,end\r",
                         "0123456,89abcde,ghijklmn\r\r\n,0123456\n"};
  // And texts of separators, line ends and letters in every mix, up to a few words long.
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  uint32_t seed = 12345;
  for (int n = 0; n < 300; ++n) {
    std::string text;
    for (int k = int(seed % 70); k-- > 0;) {
      seed = seed * 1103515245u + 12345u;
      text += ",,\n\rab\xAC"[(seed >> 16) % 7];
    }
    seed = seed * 1103515245u + 12345u;
    all.push_back(text);
  }
  // Lines with more fields than any line before them, one of them far more.
  all.push_back("a,b\n" + std::string(200, ',') + "\nx" + std::string(1000, ',') + "y\r\nz,");
  for (const std::string& text : all) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    FieldLineReader reader(text, ',');
    for (std::string_view line : SplitLines(text)) {
      ASSERT_TRUE(reader.Next());
      EXPECT_EQ(reader.Line(), line);
      const LineFields fields = reader.Fields();
      EXPECT_EQ(std::vector<std::string_view>(fields.begin(), fields.end()), SplitFields(line, ','));
    }
    EXPECT_FALSE(reader.Next());
  }
}

TEST(SortByScripId, GivesTheComparatorsOrderAndKeepsLoadOrderOfEqualIds) {
  // Ids that differ in the first eight characters, only beyond them, only in
  // case, and not at all; bytes above 127 too.
  const std::vector<std::pair<int32_t, std::string>> scrips = {
      {1, "RELIANCEINDS"}, {2, "RELIANCEIND"}, {3, "reliance"}, {4, "RELIANCE"}, {5, "Reliance"}, {6, "ZED"},
      {7, "RELIANCEINDS"}, {8, "A"},           {9, "\xC9" "CU"},   {10, "RELIANCE"}, {11, ""},        {12, "AB CD"}};
  // The ids read from the records, and the keys the loaders note as they set them.
  std::vector<int32_t> orders[2];
  for (const bool noted : {false, true}) {
    SCOPED_TRACE(noted ? "noted keys" : "ids read");
    ScripMasterState state;
    for (const auto& [code, id] : scrips) {
      const int32_t index = AppendScripRecord(state);
      ScripMasterRecord& r = state.scripMaster[size_t(index)];
      r.ScripCode = code;
      if (noted) {
        SetScripId(state, index, id);
      } else {
        SetPadded(r.ScripId, id, 39);
      }
    }
    EXPECT_EQ(NotedScripIdKeys(state) != nullptr, noted);
    SortScripStore(state);
    EXPECT_EQ(NotedScripIdKeys(state), nullptr);  // the keys do not follow the records
    ASSERT_EQ(state.scripMaster.size(), scrips.size());
    for (size_t i = 1; i < state.scripMaster.size(); ++i) {
      const ScripMasterRecord& a = state.scripMaster[i - 1];
      const ScripMasterRecord& b = state.scripMaster[i];
      const int c = CompareScripId(a, b);
      EXPECT_LE(c, 0) << TextOf(a.ScripId) << " before " << TextOf(b.ScripId);
      if (c == 0) {
        EXPECT_LT(Value(a.ScripCode), Value(b.ScripCode));  // loaded first, placed first
      }
    }
    for (const ScripMasterRecord& r : state.scripMaster) orders[noted].push_back(r.ScripCode);
  }
  EXPECT_EQ(orders[0], orders[1]);
}

TEST(FixedTexts, PadCutAndTerminate) {
  char id[40];
  SetPadded(id, "RELIANCE", 39);
  EXPECT_EQ(std::string_view(id, 40), std::string("RELIANCE") + std::string(31, ' ') + '\0');
  SetPadded(id, std::string(45, 'X'), 39);
  EXPECT_EQ(TextOf(id), std::string(39, 'X'));
  char name[37];
  SetText(name, std::string(50, 'N'));
  EXPECT_EQ(TextOf(name).size(), 36u);
}

TEST(NameMarker, ReplacesTheLastFourCharacters) {
  ScripMasterRecord r{};
  SetText(r.ScripName, "RELIANCE INDUSTRIES");
  ApplyNameMarker(r, "--ND");
  EXPECT_EQ(TextOf(r.ScripName), "RELIANCE INDUST--ND");
  SetText(r.ScripName, "ABC");
  ApplyNameMarker(r, "--EX");
  EXPECT_EQ(TextOf(r.ScripName), "--EX");
}

TEST(MatchesPattern, IsCaseBlindWithWildcards) {
  EXPECT_TRUE(MatchesPattern("scrip_150124.mas", "SCRIP_*.MAS"));
  EXPECT_FALSE(MatchesPattern("SCRIPDET_150124.MAS", "SCRIP_*.MAS"));
  EXPECT_TRUE(MatchesPattern("EQD_CO150124.csv", "EQD_CO*.csv"));
  EXPECT_FALSE(MatchesPattern("EQD_SPD_CO150124.csv", "EQD_CO*.csv"));
  EXPECT_TRUE(MatchesPattern("EQD_SPD_CO150124.csv", "EQD_*.csv"));
}

TEST(CompareLocaleText, PutsLettersTogetherWhateverTheirCase) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {{"abc", "ABD", -1}, {"ABD", "abe", -1}, {"abc", "ABC", -1}, {"ABC", "ABC", 0},
               {"AB ", "ABC", -1}, {"A1", "AB", -1},   {"ABC", "AB", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompareLocaleText(c.a, c.b), Value(c.expected)) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareLocaleText(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

ScripMasterState MasterOf(std::vector<std::pair<int32_t, std::string>> scrips) {
  ScripMasterState state;
  for (auto& [code, id] : scrips) {
    ScripMasterRecord& r = state.scripMaster[size_t(AppendScripRecord(state))];
    r.ScripCode = code;
    SetPadded(r.ScripId, id, 39);
    SetText(r.DisplayName, id + "  ");
  }
  SortRows(state.scripMaster, CompareScripId);
  for (size_t i = 0; i < state.scripMaster.size(); ++i) state.scripCodeMap.push_back({state.scripMaster[i].ScripCode, int32_t(i)});
  SortRows(state.scripCodeMap, CompareCodeIndexPair);
  return state;
}

TEST(ScripLookups, FindEveryScripByCodeAndById) {
  ScripMasterState state = MasterOf({{500325, "RELIANCE"}, {532540, "tcs"}, {500180, "HDFCBANK"}, {123, "TWIN"},
                                     {-5, "NEGATIVE"}, {500209, "INFY"}, {500112, "SBIN"}});
  for (size_t i = 0; i < state.scripMaster.size(); ++i) {
    const ScripMasterRecord& r = state.scripMaster[i];
    EXPECT_EQ(FindScripByCode(state, r.ScripCode), int32_t(i));
    EXPECT_EQ(FindScripById(state, TextOf(r.ScripId)), int32_t(i));
    if (i > 0) {
      EXPECT_LT(CompareScripId(state.scripMaster[i - 1], r), 0);
    }
  }
  EXPECT_EQ(FindScripByCode(state, 999), -1);
  EXPECT_EQ(FindScripById(state, "RELIANCE"), -1);  // without its blank padding
  EXPECT_GE(FindScripByIdPrefix(state, "RELIANCE"), 0);
  EXPECT_GE(FindScripByDisplayName(state, "  INFY "), 0);
  EXPECT_EQ(FindScripByDisplayName(state, "INF"), -1);
  ScripMasterState empty;
  EXPECT_EQ(FindScripByCode(empty, 1), -1);
  EXPECT_EQ(FindScripById(empty, "X"), -1);
  EXPECT_EQ(FindSeriesById(empty, "SERIES01"), -1);
  EXPECT_EQ(FindContractGroupByCode(empty, 1), -1);
  EXPECT_EQ(FindUnderlyingIndex(empty, 7), 0);
}

TEST(ClientTypes, AnswerFromTheTable) {
  EXPECT_EQ(GetClientTypeCode("INST", 'S'), 90);
  EXPECT_EQ(GetClientTypeCode("own", 'B'), 30);
  EXPECT_EQ(GetClientTypeCode("OWN", 'B'), 20);
  EXPECT_EQ(GetClientTypeName(40), "SPLCLI");
  EXPECT_EQ(GetClientTypeName(77), "CLIENT");
  EXPECT_EQ(GetClientTypeIndex(77), 0);
  EXPECT_EQ(CompareClientTypeKey(90, 30, 200), 0);
  EXPECT_GT(CompareClientTypeKey(90, 30, 7), 0);  // "CLIENT" sorts before "INST"
}

TEST(SortFutureAndChainEntries, GiveTheOrderOfTheirComparators) {
  // Names and expiries that differ in case only, in length only, after the
  // eighth character, and not at all; negative asset codes among positive ones.
  const std::vector<std::string> names = {"NIFTY", "nifty", "NIFTYBANK", "NIFTYBANKX", "Nifty", "", "A", "NIFTYBANK"};
  const std::vector<std::string> expiries = {"2024-01-25", "2024-01-25x", "2024-01-2", "", "2024-JAN-25"};
  const std::vector<char> states = {'A', 'C', 'c'};
  const std::vector<int32_t> assets = {7, -3, 0, 7, 1 << 30, -(1 << 30)};
  std::vector<FutureSeriesEntry> futures;
  std::vector<OptionChainEntry> chain;
  for (size_t i = 0; i < 60; ++i) {
    FutureSeriesEntry f{};
    SetText(f.UnderlyingName, names[i % names.size()]);
    SetText(f.ExpiryText, expiries[i % expiries.size()]);
    f.State = states[i % states.size()];
    futures.push_back(f);
    OptionChainEntry o{};
    o.AssetCode = assets[i % assets.size()];
    SetText(o.ExpiryText, expiries[(i / 2) % expiries.size()]);
    chain.push_back(o);
  }
  SortFutureEntries(futures.data(), futures.size());
  SortOptionChainEntries(chain.data(), chain.size());
  for (size_t i = 1; i < futures.size(); ++i) {
    EXPECT_LE(CompareFutureEntry(futures[i - 1], futures[i]), 0) << i;
    EXPECT_LE(CompareOptionChainEntry(chain[i - 1], chain[i]), 0) << i;
  }
}

TEST(SortFutureEntries, PutsTheRowsWhereASortByTheirComparatorPutsThem) {
  // The rows come out where a sort of their places by CompareFutureEntry puts
  // them, rows it ties included (each row is told apart by its contract
  // code): names that tie but for case, that share 39 of their 40 characters,
  // that are a whole field long, that begin one another, with bytes above
  // 127; expiries that tie but for case or begin one another; the state
  // deciding; rows of one name and expiry spread apart or side by side.
  const std::string longName(40, 'N');
  const std::string longTwin = std::string(39, 'N') + "M";
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> expiries;
    std::vector<char> states;
    size_t rowsOfOneKey;  // side by side before the sort
  } cases[] = {
      {"ties but for case", {"NIFTY", "nifty", "Nifty", "BANK"}, {"25JAN2024", "25jan2024"}, {'A'}, 1},
      {"long shared prefixes", {longName, longTwin, longName.substr(0, 20), longTwin.substr(0, 39)},
       {"25JAN2024", "25JAN202", ""}, {'A', 'C'}, 1},
      {"names beginning one another", {"NIFTY", "NIFTYBANK", "NIFTYBANKX", "", "A"}, {"2024-01-25", "2024-01-2"},
       {'A', 'c', 'C'}, 2},
      {"bytes above 127", {"\xC9" "CU", "\xE9" "cu", "ECU", "_A"}, {"\xE9T\xE9", "ETE"}, {'A', '\xF0'}, 3},
      {"the expiry and the state deciding", {"GOLD"}, {"05FEB2025", "05feb2025", "5FEB2025", "29JAN2025"},
       {'A', 'B', 'S'}, 1},
      {"one key", {"SILVER"}, {"27MAR2025"}, {'A'}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FutureSeriesEntry> rows;
    for (size_t i = 0; i < 240; ++i) {
      const size_t k = i / c.rowsOfOneKey;
      FutureSeriesEntry row{};
      row.ContractCode = int32_t(i);
      SetText(row.UnderlyingName, c.names[k % c.names.size()]);
      SetText(row.ExpiryText, c.expiries[(k / 2 + k) % c.expiries.size()]);
      row.State = c.states[(k / 3 + k) % c.states.size()];
      rows.push_back(row);
    }
    std::vector<uint32_t> places(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) places[i] = uint32_t(i);
    std::sort(places.begin(), places.end(),
              [&](uint32_t a, uint32_t b) { return CompareFutureEntry(rows[a], rows[b]) < 0; });
    SortFutureEntries(rows.data(), rows.size());
    std::vector<uint32_t> codes;
    for (const FutureSeriesEntry& row : rows) codes.push_back(uint32_t(row.ContractCode));
    EXPECT_EQ(codes, places);
  }
}

TEST(OrderRowsByKey, MakesTheMovesAComparisonOfTheWholeKeysMakes) {
  // Keys compared on the bytes that differ between rows make every comparison
  // come out as the whole keys' memcmp does, so the sort moves the rows as a
  // sort of the whole keys would, tied keys included: keys that differ only
  // past sixteen bytes, in fewer than sixteen bytes spread along the key, in
  // more than sixteen, only in their last byte, and not at all.
  constexpr size_t kWidth = 40;
  using Key = std::array<unsigned char, kWidth>;
  auto keysOf = [](size_t count, const std::vector<size_t>& varying, unsigned values) {
    std::vector<Key> keys(count);
    for (size_t i = 0; i < count; ++i) {
      keys[i].fill('k');
      for (size_t v = 0; v < varying.size(); ++v) keys[i][varying[v]] = (unsigned char)('a' + (i * 7 + v * 3) % values);
    }
    return keys;
  };
  std::vector<size_t> many;
  for (size_t b = 0; b < kWidth; b += 2) many.push_back(b);
  const std::vector<std::pair<const char*, std::vector<Key>>> cases = {
      {"past sixteen bytes", keysOf(300, {20, 33}, 5)},
      {"spread along the key", keysOf(300, {0, 9, 17, 39}, 3)},
      {"in more than sixteen", keysOf(300, many, 2)},
      {"in the last byte only", keysOf(300, {39}, 4)},
      {"all alike", keysOf(300, {}, 1)},
      {"one key", keysOf(1, {3}, 2)},
  };
  for (const auto& [name, keys] : cases) {
    SCOPED_TRACE(name);
    std::vector<uint32_t> expected(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) expected[i] = uint32_t(i);
    std::sort(expected.begin(), expected.end(),
              [&](uint32_t a, uint32_t b) { return std::memcmp(keys[a].data(), keys[b].data(), kWidth) < 0; });
    bool tied = false;
    const std::vector<uint32_t> order = OrderRowsByKey<kWidth>(
        keys.data(), keys.size(), [](const Key& key, unsigned char* out) { std::memcpy(out, key.data(), kWidth); },
        &tied);
    EXPECT_EQ(order, expected);
    bool expectTied = false;
    for (size_t i = 1; i < keys.size(); ++i) expectTied |= keys[expected[i - 1]] == keys[expected[i]];
    EXPECT_EQ(tied, expectTied);
  }
}

TEST(SortSearchRowsAndCodeMap, GiveTheOrderOfTheComparisonSorts) {
  // Names that differ in case only (at one place and at several), in length
  // only, beyond sixteen characters, by bytes above 127; then the same with
  // two equal names, which the comparison sort itself orders.
  const std::vector<std::string> distinct = {"NIFTY", "nifty", "NiFTY", "NIfty", "NIFTYBANK", "NIFTYBANKXXXXXXXXX1",
                                             "NIFTYBANKXXXXXXXXX2", "niftybankxxxxxxxxx1", "", "A", "a", "_A",
                                             "\xC9" "CU", "\xE9" "cu", "Z Z", "ZZ"};
  for (const bool withTwin : {false, true}) {
    std::vector<std::string> names = distinct;
    if (withTwin) names.push_back("nifty");
    std::vector<ScripSearchRecord> rows;
    for (size_t i = 0; i < names.size(); ++i) {
      ScripSearchRecord row{};
      row.AssetCode = int32_t(i);  // which row is which, where names tie
      SetText(row.Name, names[(i * 7) % names.size()]);
      rows.push_back(row);
    }
    std::vector<ScripSearchRecord> expected = rows;
    SortRows(expected, CompareSearchRowId);
    SortSearchRowsByName(rows.data(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(Value(rows[i].AssetCode), Value(expected[i].AssetCode)) << withTwin << " " << i;
    }
  }
  // Codes negative and positive, apart by a byte and by a sign; then one repeated.
  for (const bool withTwin : {false, true}) {
    std::vector<ScripCodeMapEntry> map;
    const int32_t codes[] = {500112, -1, 0, 256, 1, INT32_MIN, INT32_MAX, 65536, 511, -256, 1000001, 3000001};
    for (int32_t i = 0; i < 12; ++i) map.push_back({codes[(i * 5) % 12], i});
    if (withTwin) map.push_back({256, 12});
    std::vector<ScripCodeMapEntry> expected = map;
    SortRows<CompareCodeIndexPair>(expected);
    SortCodeMap(map);
    for (size_t i = 0; i < map.size(); ++i) {
      EXPECT_EQ(Value(map[i].ScripCode), Value(expected[i].ScripCode)) << withTwin << " " << i;
      EXPECT_EQ(Value(map[i].MasterIndex), Value(expected[i].MasterIndex)) << withTwin << " " << i;
    }
  }
}

TEST(ScripCodeHashScope, AnswersAsTheCodeMapAndGoesWithTheOutermostScope) {
  // Unique codes, a code held three times, one with an index the map should
  // not hold, codes whose slots collide, and codes the map lacks.
  ScripMasterState state;
  const int32_t codes[] = {500112, 7, 7, 7, 1 << 20, (1 << 20) + 1024, -5, 0, 3000001, 12};
  for (int32_t i = 0; i < 10; ++i) state.scripCodeMap.push_back({codes[i], i == 9 ? -4 : i});
  SortRows<CompareCodeIndexPair>(state.scripCodeMap);
  const int32_t asked[] = {500112, 7, 1 << 20, (1 << 20) + 1024, -5, 0, 3000001, 12, 8, -6, 500113, INT32_MIN};
  std::vector<int32_t> expected;
  for (int32_t code : asked) expected.push_back(FindScripByCode(state, code));
  {
    ScripCodeHashScope outer(state);
    {
      ScripCodeHashScope inner(state);
      HashScripCodes(state);
      ASSERT_FALSE(state.codeHash.empty());
    }
    ASSERT_FALSE(state.codeHash.empty());  // the outer scope still holds it
    for (size_t i = 0; i < std::size(asked); ++i) EXPECT_EQ(FindScripByCode(state, asked[i]), expected[i]) << asked[i];
  }
  EXPECT_TRUE(state.codeHash.empty());
  HashScripCodes(state);  // outside every scope: nothing
  EXPECT_TRUE(state.codeHash.empty());
}

TEST(Comparators, OrderTheirTables) {
  CurrencyContractRecord usd{}, eur{};
  SetText(usd.UnderlyingName, "USDINR");
  SetText(eur.UnderlyingName, "eurinr");
  EXPECT_LT(CompareCurrencyContract(usd, eur), 0);  // the later name first
  DepthRow a{100, 5, 0}, b{100, 9, 0};
  EXPECT_GT(CompareDepthRowAsc(a, b), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  QelScripMapEntry low{1, 0, -5}, high{2, 0, int64_t(1) << 40};
  EXPECT_LT(CompareQelInstrumentId(low, high), 0);
  EXPECT_EQ(CompareShortDesc(3, 1), -1);
}

}  // namespace
