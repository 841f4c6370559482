/*
 * Checks how the order entry fields and the current scrip follow each other. A test usually sets a
 * starting scrip with SetOrderEntryScrip, moves a list's selection, calls the matching On...
 * routine itself, and reads the result from OrderEntryFields().currentScrip and from the controls.
 * The SelectionTest cases cover the currency and derivative lists and may rewrite rows of the
 * shared market to get known dates and strikes, so that fixture copies five tables before each
 * test and restores them after it. The TypeAheadTest cases send characters to the combos and move
 * a manual clock past the typing pause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "workstation/orders/fields/currency_selection.h"
#include "workstation/orders/fields/derivative_selection.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/orders/fields/tests/order_entry_fixture.h"

namespace {

using orderfieldstest::Market;
using orderfieldstest::OrderEntryWindowTest;
using platform::ComboBox;

// Tests that rewrite rows of the shared market put them back afterwards.
class SelectionTest : public OrderEntryWindowTest {
 protected:
  // These five tables are the whole of what gets put back. A test that rewrites another one, such
  // as scripMaster, must have it saved here as well, or later tests see the change.
  void SetUp() override {
    OrderEntryWindowTest::SetUp();
    ScripMasterState& m = Market().state;
    chain = m.optionChain;
    expiryDates = m.optionExpiryDates;
    search = m.dervScripSearch;
    contracts = m.currencyContracts;
    underlyings = m.currencyUnderlyings;
  }
  // gtest runs this even when an ASSERT has ended the test early, so a half-patched table does not
  // reach the next test.
  void TearDown() override {
    ScripMasterState& m = Market().state;
    m.optionChain = chain;
    m.optionExpiryDates = expiryDates;
    m.dervScripSearch = search;
    m.currencyContracts = contracts;
    m.currencyUnderlyings = underlyings;
    OrderEntryWindowTest::TearDown();
  }
  std::vector<std::string> Items(int id) {
    std::vector<std::string> items;
    for (int i = 0; i < Combo(id).Count(); ++i) items.push_back(Combo(id).Text(i));
    return items;
  }
  std::string SelectedText(int id) {
    const int at = Combo(id).CurSel();
    return at < 0 ? std::string() : Combo(id).Text(at);
  }
  // The first stock search row with option chain rows.
  int32_t StockSearchRow() {
    // The result is a row of dervScripSearch, not a master index. Its option rows run from
    // FirstOptionRow to LastOptionRow, both included; a row with a negative FirstOptionRow is
    // passed over.
    const auto& rows = Market().state.dervScripSearch;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ContractClass == 'S' && rows[i].FirstOptionRow >= 0) return int32_t(i);
    }
    return -1;
  }
  int32_t UnderlyingRowOfName(std::string_view name) {
    const auto& rows = Market().state.currencyUnderlyings;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (FieldText(rows[i].UnderlyingName) == name) return int32_t(i);
    }
    return -1;
  }
  std::vector<OptionChainEntry> chain;
  std::vector<OptionExpiryEntry> expiryDates;
  std::vector<ScripSearchRecord> search;
  std::vector<CurrencyContractRecord> contracts;
  std::vector<CurrencyUnderlyingRecord> underlyings;
};

TEST(ReverseDateText, SwapsTheOuterPartsBothWays) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"2014-10-30", "30-10-2014"}, {"30-10-2014", "2014-10-30"}, {"", ""}, {" 2014-10-30", ""},
               {"20141030", "20141030"}};
  // ReverseDateText changes its argument in place, and applying it twice gives a dashed date back.
  // Other tests rely on that to turn listed day-first dates into year-first ones, which sort
  // correctly as plain text. A leading space empties the text, while text without dashes is left
  // alone.
  for (const Case& c : cases) {
    std::string text = c.in;
    ReverseDateText(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST_F(SelectionTest, UsdInrIsTheDefaultUnderlyingOfEveryKind) {
  for (char kind : {'F', 'C', 'P'}) {
    FillCurrencyUnderlyingList(window, kind);
    ComboBox list = Combo(kOrderEntryCurrencyUnderlyingCombo);
    ASSERT_GE(list.CurSel(), 0) << kind;
    // A list position and a currencyUnderlyings row are different numbers. The item data links
    // them, and the two lookups below must be each other's inverse.
    const int32_t row = int32_t(list.ItemData(list.CurSel()));
    EXPECT_EQ(FieldText(Market().state.currencyUnderlyings[size_t(row)].UnderlyingName), "USDINR") << kind;
    EXPECT_EQ(CurrencyRowAtPosition(list.CurSel()), row);
    EXPECT_EQ(CurrencyPositionOfRow(row), list.CurSel());
    EXPECT_EQ(Enabled(kOrderEntryCurrencyStrikeCombo), kind != 'F');
    EXPECT_FALSE(Items(kOrderEntryCurrencyExpiryCombo).empty());
  }
}

TEST_F(SelectionTest, WithoutUsdInrTheFirstListedUnderlyingIsShown) {
  auto& rows = Market().state.currencyUnderlyings;
  const int32_t usd = UnderlyingRowOfName("USDINR");
  ASSERT_GE(usd, 0);
  // With its row renamed, no underlying carries the default's name. The contracts still say
  // USDINR, so the renamed row no longer matches them.
  CopyToField(rows[size_t(usd)].UnderlyingName, "ZZZINR");
  FillCurrencyUnderlyingList(window, 'F');
  ComboBox list = Combo(kOrderEntryCurrencyUnderlyingCombo);
  EXPECT_EQ(list.CurSel(), 0);
  const int32_t row = int32_t(list.ItemData(0));
  const std::string name(FieldText(rows[size_t(row)].UnderlyingName));
  EXPECT_NE(name, "ZZZINR");
  // The expiry list is that underlying's: its first future's expiry is in it.
  const int32_t first = FirstCurrencyContract(name, 'F');
  ASSERT_GE(first, 0);
  // A currency contract's expiry text is read from ExRightsDate; for a stock future, a test
  // further down reads it from RecordDate.
  EXPECT_GE(Combo(kOrderEntryCurrencyExpiryCombo).FindExact(FieldText(Scrip(first).ExRightsDate)), 0);
}

TEST_F(SelectionTest, CurrencyExpiriesAreListedInDateOrder) {
  auto& rows = Market().state.currencyContracts;
  const char* expiries[] = {"27-11-2014", "29-10-2014", "26-12-2014"};
  int patched = 0;
  for (CurrencyContractRecord& c : rows) {
    if (FieldText(c.UnderlyingName) == "USDINR" && c.ContractClass == 'F') {
      // The three dates are dealt out in turn, so a fourth future gets 27-11-2014 again, and the
      // expected list still shows each date once. Sorted as plain text they would come out as
      // 26-12, 27-11, 29-10, the exact reverse of the date order, so a text sort cannot pass.
      CopyToField(c.ExpiryText, expiries[patched++ % 3]);
    }
  }
  ASSERT_GE(patched, 3);
  FillCurrencyExpiryStrike(window, 'F', "USDINR");
  EXPECT_EQ(Items(kOrderEntryCurrencyExpiryCombo),
            (std::vector<std::string>{"29-10-2014", "27-11-2014", "26-12-2014"}));
  EXPECT_TRUE(Items(kOrderEntryCurrencyStrikeCombo).empty());
  EXPECT_GE(CurrencyContractByExpiry("USDINR", 'F', "29-10-2014"), 0);
  // The lookup wants the exact date: one day off finds nothing, not the nearest contract.
  EXPECT_EQ(CurrencyContractByExpiry("USDINR", 'F', "30-10-2014"), -1);
}

TEST_F(SelectionTest, CurrencyStrikesAreFoundByTheirExactValue) {
  auto& rows = Market().state.currencyContracts;
  int32_t call = -1;
  for (CurrencyContractRecord& c : rows) {
    if (FieldText(c.UnderlyingName) == "USDINR" && c.ContractClass == 'C') {
      // Strikes are held in hundredths, so 6250 is listed as 62.50. The value goes into the first
      // USDINR call of the table, and the lookup has to return that row's MasterIndex.
      c.StrikePrice = 6250;
      call = c.MasterIndex;
      break;
    }
  }
  ASSERT_GE(call, 0);
  FillCurrencyExpiryStrike(window, 'C', "USDINR");
  EXPECT_GE(Combo(kOrderEntryCurrencyStrikeCombo).FindExact("62.50"), 0);
  EXPECT_EQ(CurrencyContractByStrike("USDINR", 'C', 6250.0), call);
  EXPECT_EQ(CurrencyContractByStrike("USDINR", 'C', 6251.0), -1);
  EXPECT_EQ(CurrencyContractByStrike("NOSUCH", 'C', 6250.0), -1);
  EXPECT_EQ(CurrencyContractByExpiry("NOSUCH", 'F', "29-10-2014"), -1);
  EXPECT_EQ(FirstCurrencyContract("NOSUCH", 'F'), -1);
}

TEST_F(SelectionTest, ACurrencyOptionSetsItsUnderlyingExpiryAndStrike) {
  const int32_t put = FirstScrip([](const ScripMasterRecord& r) {
    return r.Segment == 'X' && r.ContractClass == 'P' && FieldText(r.UnderlyingName) == "EURINR";
  });
  ASSERT_GE(put, 0);
  SetOrderEntryScrip(window, put, 'T');
  EXPECT_EQ(Combo(kOrderEntryCurrencyKindCombo).CurSel(), 2);
  ComboBox list = Combo(kOrderEntryCurrencyUnderlyingCombo);
  ASSERT_GE(list.CurSel(), 0);
  EXPECT_EQ(FieldText(Market().state.currencyUnderlyings[list.ItemData(list.CurSel())].UnderlyingName), "EURINR");
  EXPECT_EQ(SelectedText(kOrderEntryCurrencyExpiryCombo), FieldText(Scrip(put).ExRightsDate));
  EXPECT_EQ(SelectedText(kOrderEntryCurrencyStrikeCombo), CurrencyStrikeText(Scrip(put).StrikePrice));
  EXPECT_EQ(Text(kOrderEntryMarketLotLine), std::to_string(Scrip(put).LotMultiplier));
  // Another strike of the same expiry selects that contract.
  ComboBox strikes = Combo(kOrderEntryCurrencyStrikeCombo);
  ASSERT_GE(strikes.Count(), 2);
  // Position 0 moves to 1 and any other position moves to 0, so the choice always changes,
  // provided the list has two entries. SetCurSel alone selects no contract; the routine called
  // next does.
  strikes.SetCurSel(strikes.CurSel() == 0 ? 1 : 0);
  OnCurrencyExpiryOrStrikeChanged(window);
  const int32_t now = OrderEntryFields().currentScrip;
  EXPECT_NE(now, put);
  EXPECT_EQ(CurrencyStrikeText(Scrip(now).StrikePrice), SelectedText(kOrderEntryCurrencyStrikeCombo));
}

TEST_F(SelectionTest, ACurrencyContractKeepsTheTypedQuantityOnlyWhenTheListsReselectIt) {
  const int32_t put = FirstScrip([](const ScripMasterRecord& r) {
    return r.Segment == 'X' && r.ContractClass == 'P' && FieldText(r.UnderlyingName) == "EURINR";
  });
  ASSERT_GE(put, 0);
  struct Case {
    const char* what;
    std::function<void()> choose;
    bool cleared;
  };
  // The quantity survives when the lists lead back to the contract already current. A different
  // contract clears it, and so does SetOrderEntryScrip, even for the same scrip.
  const std::vector<Case> cases = {
      {"the same strike re-selected in the lists", [&] { OnCurrencyExpiryOrStrikeChanged(window); }, false},
      {"another strike of the same underlying",
       [&] {
         ComboBox strikes = Combo(kOrderEntryCurrencyStrikeCombo);
         strikes.SetCurSel(strikes.CurSel() == 0 ? 1 : 0);
         OnCurrencyExpiryOrStrikeChanged(window);
       },
       true},
      {"another underlying in the lists",
       [&] {
         ComboBox list = Combo(kOrderEntryCurrencyUnderlyingCombo);
         list.SetCurSel(list.CurSel() == 0 ? 1 : 0);
         OnCurrencyUnderlyingChanged(window);
       },
       true},
      {"the same scrip shown again from another window", [&] { SetOrderEntryScrip(window, put, 'T'); }, true},
  };
  for (const Case& c : cases) {
    // Each round starts from the same put, because the case before may have left another contract
    // current. The quantity is typed after this call, which would otherwise clear it.
    SetOrderEntryScrip(window, put, 'T');
    ASSERT_GE(Combo(kOrderEntryCurrencyStrikeCombo).Count(), 2);
    ASSERT_GE(Combo(kOrderEntryCurrencyUnderlyingCombo).Count(), 2);
    platform::SetDlgItemText(window, kOrderEntryTotalQtyEdit, "7");
    platform::SetDlgItemText(window, kOrderEntryRateEdit, "83.2500");
    c.choose();
    EXPECT_EQ(Text(kOrderEntryTotalQtyEdit).empty(), c.cleared) << c.what;
  }
}

TEST_F(SelectionTest, ACurrencyCallIsPickedByKindUnderlyingExpiryAndStrike) {
  // After a derivative, the currency segment opens on its first future.
  SetOrderEntryScrip(window, FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'C'; }), 'T');
  ShowCurrencyFieldSet(window);
  SetOrderEntryScrip(window, int32_t(Combo(kOrderEntryCurrencyFutureNameCombo).ItemData(0)), 'T');
  EXPECT_FALSE(Enabled(kOrderEntryCurrencyStrikeCombo));
  Combo(kOrderEntryCurrencyKindCombo).SetCurSel(1);
  OnCurrencyKindChanged(window);
  EXPECT_TRUE(Enabled(kOrderEntryCurrencyStrikeCombo));
  EXPECT_EQ(Scrip(OrderEntryFields().currentScrip).ContractClass, 'C');
  Combo(kOrderEntryCurrencyUnderlyingCombo).SetCurSel(0);
  OnCurrencyUnderlyingChanged(window);
  EXPECT_TRUE(Enabled(kOrderEntryCurrencyStrikeCombo));
  Combo(kOrderEntryCurrencyExpiryCombo).SetCurSel(0);
  OnCurrencyExpiryOrStrikeChanged(window);
  EXPECT_TRUE(Enabled(kOrderEntryCurrencyStrikeCombo));
  ASSERT_GT(Combo(kOrderEntryCurrencyStrikeCombo).Count(), 0);
  Combo(kOrderEntryCurrencyStrikeCombo).SetCurSel(0);
  OnCurrencyExpiryOrStrikeChanged(window);
  const ScripMasterRecord& call = Scrip(OrderEntryFields().currentScrip);
  EXPECT_EQ(call.ContractClass, 'C');
  EXPECT_EQ(CurrencyStrikeText(call.StrikePrice), Combo(kOrderEntryCurrencyStrikeCombo).Text(0));
  // The name combo for calls is visible although the currency part of the test began on a future:
  // changing the kind also changes which name combo is shown.
  EXPECT_EQ(Visible(kOrderEntryCurrencyCallNameCombo), true);
}

TEST_F(SelectionTest, OptionExpiriesAreListedInDateOrderWhateverTheChainsOrder) {
  ScripMasterState& m = Market().state;
  const int32_t row = StockSearchRow();
  ASSERT_GE(row, 0);
  const ScripSearchRecord& family = m.dervScripSearch[size_t(row)];
  // The later expiry is put first in the chain, the earlier after it.
  std::vector<std::string> dates;
  for (int32_t i = family.FirstOptionRow; i <= family.LastOptionRow; ++i) {
    const std::string e(FieldText(m.optionChain[size_t(i)].ExpiryText));
    if (std::find(dates.begin(), dates.end(), e) == dates.end()) dates.push_back(e);
  }
  ASSERT_GE(dates.size(), 2u);
  // The chain holds its dates year first, so sorting them as text gives date order, and the first
  // and last entries are the earliest and latest expiry.
  std::sort(dates.begin(), dates.end());
  for (int32_t i = family.FirstOptionRow; i <= family.LastOptionRow; ++i) {
    OptionChainEntry& e = m.optionChain[size_t(i)];
    const std::string text(FieldText(e.ExpiryText));
    // Exchanges the earliest and the latest expiry and leaves any between them alone. With two
    // dates, rows of the first get the second and the other way round.
    const std::string swapped = text == dates.front() ? dates.back() : text == dates.back() ? dates.front() : text;
    // The field is zeroed first so that a shorter text leaves no remains of the old one behind it,
    // and the copy is capped at the field's size.
    std::memset(e.ExpiryText, 0, sizeof e.ExpiryText);
    std::memcpy(e.ExpiryText, swapped.data(), std::min(swapped.size(), sizeof e.ExpiryText));
  }
  // The expiry table is made from the chain as the loading makes it.
  ASSERT_TRUE(LoadOptionExpiryDate(m));
  CollectOptionExpiryDates(m);
  const int32_t call = FindScripByCode(m, m.optionChain[size_t(family.FirstOptionRow)].CallCode);
  ASSERT_GE(call, 0);
  FillExpiryCombo(window, call);
  std::vector<std::string> listed;
  for (std::string item : Items(kOrderEntryExpiryCombo)) {
    ReverseDateText(item);  // back to year first
    listed.push_back(item);
  }
  EXPECT_EQ(listed, dates);
}

TEST_F(SelectionTest, NearestTheMoneyAt112WithAGapOf10) {
  ScripMasterState& m = Market().state;
  const int32_t row = StockSearchRow();
  ASSERT_GE(row, 0);
  ScripSearchRecord& family = m.dervScripSearch[size_t(row)];
  // The family's first expiry gets the strikes 100, 110 and 120.
  const std::string firstExpiry(FieldText(m.optionChain[size_t(family.FirstOptionRow)].ExpiryText));
  std::vector<size_t> rows;
  for (int32_t i = family.FirstOptionRow; i <= family.LastOptionRow; ++i) {
    OptionChainEntry& e = m.optionChain[size_t(i)];
    if (FieldText(e.ExpiryText) == firstExpiry) rows.push_back(size_t(i));
    e.ExpiryCycle = 'M';
  }
  ASSERT_EQ(rows.size(), 3u);
  const int32_t strikes[] = {12000, 10000, 11000};  // out of order, as a chain may hold them
  for (size_t k = 0; k < 3; ++k) m.optionChain[rows[k]].StrikePrice = strikes[k];
  // Reserved holds the family's strike gap in hundredths: 1000 is 10.00, and the last price of
  // 11200 set below is 112.00.
  family.Reserved = 1000;
  const int32_t underlying = FindScripByCode(m, family.ReferenceScripCode);
  ASSERT_GE(underlying, 0);
  touchlines[size_t(underlying)].LastTradedPrice = 11200;

  auto rowOfStrike = [&](int32_t strike) -> const OptionChainEntry& {
    for (size_t k : rows) {
      if (m.optionChain[k].StrikePrice == strike) return m.optionChain[k];
    }
    return m.optionChain[rows[0]];
  };
  // At 112 with strikes 100, 110 and 120, the call takes 110, just below the price, and the put
  // takes 120, just above it, although 110 is closer by distance. So the two classes need separate
  // checks.
  EXPECT_EQ(AtTheMoneySeriesCode(1000, row, 'C'), int32_t(rowOfStrike(11000).CallCode));
  EXPECT_EQ(AtTheMoneySeriesCode(1000, row, 'P'), int32_t(rowOfStrike(12000).PutCode));
  // DefaultContractIndex gives a master index where AtTheMoneySeriesCode gives a scrip code. Here
  // 'B' goes with the family's AssetCode and 'A' with its ReferenceScripCode as the first
  // argument.
  EXPECT_EQ(DefaultContractIndex(family.AssetCode, 'C', 'B'), FindScripByCode(m, rowOfStrike(11000).CallCode));
  EXPECT_EQ(DefaultContractIndex(family.ReferenceScripCode, 'P', 'A'), FindScripByCode(m, rowOfStrike(12000).PutCode));
  EXPECT_EQ(DefaultContractIndex(family.AssetCode, 'X', 'B'), 0);
  EXPECT_EQ(DefaultContractIndex(-77, 'F', 'B'), -1);
  touchlines[size_t(underlying)].LastTradedPrice = 0;
  EXPECT_EQ(AtTheMoneySeriesCode(1000, row, 'C'), -1);  // no price, no nearest strike
  touchlines[size_t(underlying)].LastTradedPrice = 11200;

  // The strike list of a call of that expiry: sorted, in rupees, the gap kept.
  family.Reserved = 0;
  const int32_t call = FindScripByCode(m, rowOfStrike(10000).CallCode);
  ASSERT_GE(call, 0);
  SetOrderEntryScrip(window, call, 'T');
  // The chain alone was given these strikes, not the master, so the list has to come from the
  // chain.
  EXPECT_EQ(Items(kOrderEntryStrikeCombo), (std::vector<std::string>{"100", "110", "120"}));
  EXPECT_EQ(int(family.Reserved), 1000);
  EXPECT_EQ(Combo(kOrderEntryInstrumentCombo).CurSel(), 3);  // "Call Stock"
  EXPECT_EQ(AtTheMoneyStrikeCode(1000, row), int32_t(rowOfStrike(11000).CallCode));
}

TEST_F(SelectionTest, FutureExpiriesInDateOrderAndTheirSwitchKeepsTheQuantity) {
  ScripMasterState& m = Market().state;
  const int32_t future = FirstScrip([](const ScripMasterRecord& r) {
    return r.Segment == 'F' && r.ContractClass == 'S' && r.SpreadFlag != 1;
  });
  ASSERT_GE(future, 0);
  SetOrderEntryScrip(window, future, 'T');
  const std::vector<std::string> listed = Items(kOrderEntryExpiryCombo);
  ASSERT_GE(listed.size(), 2u);
  for (size_t i = 1; i < listed.size(); ++i) {
    std::string a = listed[i - 1], b = listed[i];
    ReverseDateText(a);
    ReverseDateText(b);
    // Strictly less, so a date listed twice fails as well.
    EXPECT_LT(a, b);
  }
  platform::SetDlgItemText(window, kOrderEntryTotalQtyEdit, "200");
  Combo(kOrderEntryExpiryCombo).SetCurSel(1);
  OnExpiryChanged(window);
  const int32_t second = OrderEntryFields().currentScrip;
  ASSERT_GE(second, 0);
  EXPECT_NE(second, future);
  EXPECT_EQ(int32_t(Scrip(second).UnderlyingCode), int32_t(Scrip(future).UnderlyingCode));
  // The master holds RecordDate year first and the list shows it day first, hence the turn before
  // comparing.
  std::string expiry(FieldText(Scrip(second).RecordDate));
  ReverseDateText(expiry);
  EXPECT_EQ(expiry, listed[1]);
  // Another expiry of the same underlying keeps the typed quantity, unlike another strike in the
  // currency lists, which clears it.
  EXPECT_EQ(Text(kOrderEntryTotalQtyEdit), "200");

  // Another underlying is another family: the quantity goes.
  ComboBox underlyingList = Combo(kOrderEntryUnderlyingCombo);
  ASSERT_GE(underlyingList.Count(), 2);
  underlyingList.SetCurSel(underlyingList.CurSel() == 0 ? 1 : 0);
  OnUnderlyingChanged(window);
  const int32_t other = OrderEntryFields().currentScrip;
  EXPECT_NE(int32_t(Scrip(other).UnderlyingCode), int32_t(Scrip(future).UnderlyingCode));
  EXPECT_EQ(Scrip(other).Segment, 'F');
  EXPECT_EQ(Text(kOrderEntryTotalQtyEdit), "");
  (void)m;
}

TEST_F(SelectionTest, DefaultUnderlyingIsTheVmxIndexOrTheFirstStock) {
  ScripMasterState& m = Market().state;
  EXPECT_EQ(DefaultUnderlyingCode('I'), -1);  // the generated index has another name
  for (ScripSearchRecord& row : m.dervScripSearch) {
    if (row.ContractClass != 'I') continue;
    std::string padded = "VMX";
    // The name is padded with spaces to 39 characters, so the default is found only if trailing
    // spaces do not count.
    padded.resize(39, ' ');
    CopyToField(row.Name, padded);
    EXPECT_EQ(DefaultUnderlyingCode('I'), int32_t(row.AssetCode));
    break;
  }
  int32_t firstStock = -1;
  for (const ScripSearchRecord& row : m.dervScripSearch) {
    if (row.ContractClass == 'S') {
      firstStock = row.AssetCode;
      break;
    }
  }
  // For stocks no name is looked for: the first class S row in table order decides.
  EXPECT_EQ(DefaultUnderlyingCode('S'), firstStock);
}

TEST_F(SelectionTest, AChainRangeBeyondTheChainGetsNoStrikeList) {
  // An argument equal to the chain's size is already refused, with 0 and a message. A negative one
  // gives 0 too, and 2 succeeds with 1.
  EXPECT_EQ(AllocStrikeList(int32_t(Market().state.optionChain.size())), 0);
  ASSERT_FALSE(boxTexts.empty());
  EXPECT_EQ(boxTexts.back(), "GlobalAlloc for Dist SP Failed OE");
  EXPECT_EQ(AllocStrikeList(-3), 0);
  EXPECT_EQ(AllocStrikeList(2), 1);
  // A search row whose chain rows run past the chain leaves the list empty.
  ScripSearchRecord& row = Market().state.dervScripSearch[size_t(StockSearchRow())];
  // With 40 chain rows the last valid index is 39, and this row would now claim to end at 45.
  row.LastOptionRow = int16_t(Market().state.optionChain.size() + 5);
  const int32_t call = FirstScrip([&](const ScripMasterRecord& r) {
    return r.Segment == 'C' && r.UnderlyingCode == row.AssetCode;
  });
  ASSERT_GE(call, 0);
  FillExpiryCombo(window, call);
  EXPECT_TRUE(Items(kOrderEntryStrikeCombo).empty());
  EXPECT_TRUE(OrderEntryFields().strikeList.empty());
}

class TypeAheadTest : public OrderEntryWindowTest {
 protected:
  // SendMessage returns after the combo has handled the character, so each key is finished before
  // the next is sent, and currentScrip can be read as soon as Type returns.
  void Type(int combo, const char* text) {
    for (const char* c = text; *c; ++c) {
      platform::SendMessage(platform::GetDlgItem(window, combo), platform::WM_CHAR, platform::WParam(*c), 0);
    }
  }
  // Time moves when a test calls Advance, so the typing pause passes without any waiting.
  platform::ScopedManualClock clock;
};

TEST_F(TypeAheadTest, CodeSearchWithFiveLakhAndTheTwoSecondPause) {
  for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
    InstallScripComboTypeAhead(platform::GetDlgItem(window, pair.nameCombo));
    InstallScripComboTypeAhead(platform::GetDlgItem(window, pair.codeCombo));
  }
  SetOrderEntryScrip(window, FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; }), 'T');
  struct Case {
    bool fiveLakh;
    const char* typed;
    // With the five lakh box on, 500000 is added to the typed number, so 123 finds 500123. Without
    // it 123 is a whole code, and 5001 is the start of one: 500101 and 500123 both begin so, and
    // 500101 is expected.
    int32_t code;
  } cases[] = {{false, "123", 123}, {true, "123", 500123}, {false, "5001", 500101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Check(kOrderEntryFiveLakhBox, c.fiveLakh);
    Type(kOrderEntryEquityCodeCombo, c.typed);
    EXPECT_EQ(Code(OrderEntryFields().currentScrip), c.code);
    ComboBox name = Combo(kOrderEntryEquityNameCombo);
    EXPECT_EQ(int32_t(name.ItemData(name.CurSel())), OrderEntryFields().currentScrip);
    // 2100 ms is just past the two-second pause, and the message pump lets its end take effect. If
    // the typed digits were kept, the second 123 would be searched as 123123.
    clock->Advance(std::chrono::milliseconds(2100));
    platform::PumpMessages();
    EXPECT_TRUE(OrderEntryFields().scripCodeTyped.empty());
  }
}

TEST_F(TypeAheadTest, IdSearchStaysInTheFieldSetsKind) {
  for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
    InstallScripComboTypeAhead(platform::GetDlgItem(window, pair.nameCombo));
  }
  const int32_t twin = FindScripByCode(Market().state, 500123);
  SetOrderEntryScrip(window, FindScripByCode(Market().state, 123), 'T');
  Type(kOrderEntryEquityNameCombo, "twinp");  // typed in lower case
  EXPECT_EQ(OrderEntryFields().currentScrip, twin);
  clock->Advance(std::chrono::milliseconds(2100));
  platform::PumpMessages();
  const int32_t future = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'F' && r.ContractClass == 'S'; });
  SetOrderEntryScrip(window, future, 'T');
  // A stock future's id search finds no equity scrip of the same letters.
  const std::string prefix(FieldText(Scrip(future).ScripId).substr(0, 2));
  Type(Scrip(future).ContractClass == 'S' ? kOrderEntryStockFutureNameCombo : kOrderEntryIndexFutureNameCombo,
       prefix.c_str());
  EXPECT_EQ(Scrip(OrderEntryFields().currentScrip).Segment, 'F');
}

TEST_F(TypeAheadTest, CurrencyUnderlyingLettersSearchUntilTheirPause) {
  const int32_t future = FirstScrip([](const ScripMasterRecord& r) {
    return r.Segment == 'X' && r.ContractClass == 'F' && FieldText(r.UnderlyingName) == "GBPINR";
  });
  ASSERT_GE(future, 0);
  // Starting on GBPINR makes sure that the first letter typed has to change the underlying.
  SetOrderEntryScrip(window, future, 'T');
  InstallUnderlyingTypeAhead(window);
  auto underlying = [&] { return std::string(FieldText(Scrip(OrderEntryFields().currentScrip).UnderlyingName)); };
  Type(kOrderEntryCurrencyUnderlyingCombo, "u");
  EXPECT_EQ(underlying(), "USDINR");
  EXPECT_EQ(Scrip(OrderEntryFields().currentScrip).ContractClass, 'F');
  Type(kOrderEntryCurrencyUnderlyingCombo, "e");  // "UE" names nothing: the choice stays
  EXPECT_EQ(underlying(), "USDINR");
  // After the pause the next e stands alone. Typed sooner, it would only lengthen UE, which
  // matches nothing.
  clock->Advance(std::chrono::milliseconds(2100));
  platform::PumpMessages();
  Type(kOrderEntryCurrencyUnderlyingCombo, "e");
  EXPECT_EQ(underlying(), "EURINR");
  ComboBox list = Combo(kOrderEntryCurrencyUnderlyingCombo);
  EXPECT_EQ(FieldText(Market().state.currencyUnderlyings[list.ItemData(list.CurSel())].UnderlyingName), "EURINR");
}

}  // namespace
