/*
 * These tests put a scrip into the order entry window and check which controls it shows and what
 * they hold. Scrips are picked from the master by segment and kind, and market data is written
 * into the touchline row of the same index before the window is asked to show it. From there the
 * tests follow default rates, reference prices, button states, an order copied back, and
 * broadcasts that refresh the lines. Rates are whole numbers in the scrip's own unit: hundredths,
 * or ten-thousandths for currency.
 */
#include <gtest/gtest.h>

#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_broadcast.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/orders/fields/tests/order_entry_fixture.h"

namespace {

using orderfieldstest::OrderEntryWindowTest;

class FieldSetsTest : public OrderEntryWindowTest {};

TEST_F(FieldSetsTest, SetOrderEntryScripShowsTheFieldSetOfEachKind) {
  // The pair is the name and code combo that belongs to the kind. In derivatives the instrument
  // row picks the kind within the segment, so an index put is row 4 there.
  struct Case {
    const char* what;
    char segment;
    char kind;  // ContractClass
    int segmentRow;
    int instrumentRow;  // -1: not read
    OrderEntryComboPair pair;
    const char* totalCaption;
    bool oddLotShown;
    bool dervChainShown;
    int keepClientBox;
  } cases[] = {
      {"equity", 'E', 0, kSegmentEquity, -1, kOrderEntryScripComboPairs[0], "Total Qty", true, false,
       kOrderEntryKeepEquityClientBox},
      {"stock future", 'F', 'S', kSegmentDerivative, 1, kOrderEntryScripComboPairs[3], "Total Qty", false, true,
       kOrderEntryKeepDerivativeClientBox},
      {"index future", 'F', 'I', kSegmentDerivative, 0, kOrderEntryScripComboPairs[2], "Total Qty", false, true,
       kOrderEntryKeepDerivativeClientBox},
      {"index put", 'P', 'I', kSegmentDerivative, 4, kOrderEntryScripComboPairs[6], "Total Qty", false, true,
       kOrderEntryKeepDerivativeClientBox},
      {"stock call", 'C', 'S', kSegmentDerivative, 3, kOrderEntryScripComboPairs[5], "Total Qty", false, true,
       kOrderEntryKeepDerivativeClientBox},
      {"currency future", 'X', 'F', kSegmentCurrency, -1, kOrderEntryScripComboPairs[8], "Total Lot", false, false,
       kOrderEntryKeepCurrencyClientBox},
      {"currency put", 'X', 'P', kSegmentCurrency, -1, kOrderEntryScripComboPairs[10], "Total Lot", false, false,
       kOrderEntryKeepCurrencyClientBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Kind 0 accepts any contract class, which the equity case needs. Spreads are passed over,
    // since they would match the same segment and class.
    const int32_t index = FirstScrip([&](const ScripMasterRecord& r) {
      return r.Segment == c.segment && (c.kind == 0 || r.ContractClass == c.kind) && r.SpreadFlag != 1;
    });
    // Without such a scrip the remaining checks would index with -1, so the test stops here.
    ASSERT_GE(index, 0);
    SetOrderEntryScrip(window, index, 'T');
    const OrderEntryFieldsState& s = OrderEntryFields();
    EXPECT_EQ(s.currentScrip, index);
    EXPECT_EQ(Combo(kOrderEntrySegmentCombo).CurSel(), c.segmentRow);
    if (c.instrumentRow >= 0) {
      EXPECT_EQ(Combo(kOrderEntryInstrumentCombo).CurSel(), c.instrumentRow);
    }
    EXPECT_EQ(s.currentPair.nameCombo, c.pair.nameCombo);
    EXPECT_TRUE(Visible(c.pair.nameCombo));
    EXPECT_TRUE(Visible(c.pair.codeCombo));
    // The selected row of the code combo must lead back to the same master index, so that choosing
    // by code and choosing by name mean one scrip.
    EXPECT_EQ(int32_t(Combo(c.pair.codeCombo).ItemData(Combo(c.pair.codeCombo).CurSel())), index);
    // The cases share one window, so this also proves that the pair shown for the previous kind
    // was hidden again.
    int shownPairs = 0;
    for (const OrderEntryComboPair& p : kOrderEntryScripComboPairs) shownPairs += Visible(p.nameCombo) ? 1 : 0;
    EXPECT_EQ(shownPairs, 1);
    EXPECT_EQ(Text(kOrderEntryTotalQtyCaption), c.totalCaption);
    EXPECT_EQ(Visible(kOrderEntryOddLotButton), c.oddLotShown);
    // Odd lot and block deal share one expectation because both belong to equity alone among these
    // cases.
    EXPECT_EQ(Visible(kOrderEntryBlockDealButton), c.oddLotShown);
    EXPECT_EQ(Visible(kOrderEntryDervChainButton), c.dervChainShown);
    EXPECT_TRUE(Visible(c.keepClientBox));
    EXPECT_EQ(Text(kOrderEntryScripNameLine), TrimBlanks(FieldText(Scrip(index).ScripName)));
  }
}

TEST_F(FieldSetsTest, ASwitchToAnotherEquityScripEmptiesTheQuantityAndRate) {
  const int32_t first = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; });
  // The second scrip is chosen by a different code, so the switch below is a real change.
  const int32_t second = FirstScrip([&](const ScripMasterRecord& r) { return r.Segment == 'E' && Code(first) != r.ScripCode; });
  SetOrderEntryScrip(window, first, 'T');
  platform::SetDlgItemText(window, kOrderEntryTotalQtyEdit, "100");
  platform::SetDlgItemText(window, kOrderEntryRateEdit, "12.50");
  // Setting the same scrip again must not cost the trader what has been typed.
  SetOrderEntryScrip(window, first, 'T');
  EXPECT_EQ(Text(kOrderEntryTotalQtyEdit), "100");
  // A quantity and rate meant for one scrip must not be sent for another, so both are emptied.
  SetOrderEntryScrip(window, second, 'T');
  EXPECT_EQ(Text(kOrderEntryTotalQtyEdit), "");
  EXPECT_EQ(Text(kOrderEntryRateEdit), "");
}

// A buyer is offered the best sell rate and a seller the best buy rate.
TEST_F(FieldSetsTest, TheSidesDefaultRateComesFromTheOppositeBestRate) {
  const int32_t index = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; });
  touchlines[size_t(index)].BestBuyRate = 0;
  touchlines[size_t(index)].BestSellRate = 12550;
  // The side is ticked before the scrip is set, so the rate is filled as part of setting it: 12550
  // becomes 125.50.
  Check(kOrderEntryBuyRadio, true);
  SetOrderEntryScrip(window, index, 'T');
  EXPECT_EQ(Text(kOrderEntryRateEdit), "125.50");
  Check(kOrderEntryBuyRadio, false);
  Check(kOrderEntrySellRadio, true);
  // Changing the radios alone does not fill the rate here, so it is asked for directly.
  FillOrderEntryRate(window, index);
  EXPECT_EQ(Text(kOrderEntryRateEdit), "");  // a best buy rate of 0 leaves it empty
}

TEST_F(FieldSetsTest, ReferencePriceTakesTheLastTradeElseTheCloseInTheScripsUnit) {
  const int32_t equity = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; });
  const int32_t currency = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'X'; });
  // Only the close is set at first, so 9950 is shown as 99.50, with a leading blank that belongs
  // to the text.
  touchlines[size_t(equity)].Close = 9950;
  ShowOrderEntryReferencePrice(window, Code(equity), 0);
  EXPECT_EQ(Text(kOrderEntryAssetValueLine), " 99.50");
  // Once there is a last trade it goes before the close, although the close is still in the row.
  touchlines[size_t(equity)].LastTradedPrice = 10025;
  ShowOrderEntryReferencePrice(window, Code(equity), 0);  // the same call again looks again
  EXPECT_EQ(Text(kOrderEntryAssetValueLine), " 100.25");
  // A currency rate has four decimals: 832525 is 83.2525, where two decimals would give 8325.25.
  touchlines[size_t(currency)].LastTradedPrice = 832525;
  ShowOrderEntryReferencePrice(window, Code(currency), 0);
  EXPECT_EQ(Text(kOrderEntryAssetValueLine), " 83.2525");
  // A marker text shows that an unknown code leaves the line untouched instead of emptying it.
  platform::SetDlgItemText(window, kOrderEntryAssetValueLine, "kept");
  ShowOrderEntryReferencePrice(window, 424242, 0);  // unknown: nothing to show
  EXPECT_EQ(Text(kOrderEntryAssetValueLine), "kept");
}

TEST_F(FieldSetsTest, EnableOrderEntryButtonsLeavesOddLotAloneInDerivatives) {
  const int32_t future = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'F' && r.SpreadFlag != 1; });
  SetOrderEntryScrip(window, future, 'T');
  // Disabled by hand first, so that the call below would be seen if it enabled the button.
  EnableControl(window, kOrderEntryOddLotButton, false);
  EnableOrderEntryButtons(window, 1);
  EXPECT_TRUE(Enabled(kOrderEntryLimitButton));
  EXPECT_FALSE(Enabled(kOrderEntryOddLotButton));
  EnableOrderEntryButtons(window, 0);
  EXPECT_FALSE(Enabled(kOrderEntryMarketButton));
  const int32_t equity = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; });
  // The same call does reach the odd lot button once an equity scrip is shown, so the current
  // segment decides.
  SetOrderEntryScrip(window, equity, 'T');
  EnableOrderEntryButtons(window, 1);
  EXPECT_TRUE(Enabled(kOrderEntryOddLotButton));
  EXPECT_TRUE(Enabled(kOrderEntryBlockDealButton));
}

TEST_F(FieldSetsTest, AnOrderCopiedBackShowsItsRateRetentionTypeAndSide) {
  const int32_t equity = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'E'; });
  const int32_t currency = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'X'; });
  // Retention 0, 1 and 2 select rows 2, 1 and 0, so the value is not the row. Client types 90 and
  // 20 select rows 1 and 2, and 77, which is not known, falls back to row 0. The rate 5 checks the
  // padding: 0.05.
  struct Case {
    OrderShownInEntry order;
    const char* rate;
    int retentionRow;
    int typeRow;
    bool buy;
  } cases[] = {
      {{equity, 12345, 40, 40, "CLIENT12345X", 0, 90, 'S'}, "123.45", 2, 1, false},  // IOC, INST
      {{equity, 5, 10, 5, "C1", 1, 20, 'B'}, "0.05", 1, 2, true},                    // EOSESS, OWN
      {{currency, 832500, 3, 1, "C2", 2, 77, 'B'}, "83.2500", 0, 0, true},           // unknown type: CLIENT
  };
  for (const Case& c : cases) {
    ShowOrderInOrderEntry(window, c.order);
    EXPECT_EQ(Text(kOrderEntryRateEdit), c.rate);
    EXPECT_EQ(Text(kOrderEntryTotalQtyEdit), std::to_string(c.order.pendingQty));
    EXPECT_EQ(Text(kOrderEntryRevealedQtyEdit), std::to_string(c.order.revealedQty));
    // The first client id has twelve characters and loses its last: CLIENT12345X is shown as
    // CLIENT12345.
    EXPECT_EQ(Text(kOrderEntryClientIdLine), c.order.clientId.substr(0, 11));
    EXPECT_EQ(Combo(kOrderEntryRetentionCombo).CurSel(), c.retentionRow);
    EXPECT_EQ(Combo(kOrderEntryClientTypeCombo).CurSel(), c.typeRow);
    // Both radios are read, because each case follows another in the same window and the earlier
    // side must be cleared.
    EXPECT_EQ(platform::IsDlgButtonChecked(window, kOrderEntryBuyRadio) != 0, c.buy);
    EXPECT_EQ(platform::IsDlgButtonChecked(window, kOrderEntrySellRadio) != 0, !c.buy);
  }
}

TEST_F(FieldSetsTest, BroadcastsRefreshTheShownScripsLineAndItsUnderlyingsValue) {
  // A stock future is needed, because the second half of the test refreshes the value of its
  // underlying scrip.
  const int32_t future = FirstScrip([](const ScripMasterRecord& r) {
    return r.Segment == 'F' && r.ContractClass == 'S' && r.SpreadFlag != 1;
  });
  SetOrderEntryScrip(window, future, 'T');
  // The contract names its underlying by code, while touchlines and refreshes work by index, so
  // the code is looked up first.
  const int32_t underlying = FindScripByCode(*OrderEntryFields().master, Scrip(future).UnderlyingScripCode);
  ASSERT_GE(underlying, 0);
  touchlines[size_t(future)].BestBuyQty = 50;
  touchlines[size_t(future)].BestBuyRate = 10100;
  // The fixture's window is not visible yet, so the refresh leaves the line empty and sets the
  // mark to '1' to record that it is out of date.
  RefreshOrderEntryForScrip(window, future, 0);  // hidden: only the mark
  EXPECT_EQ(OrderEntryFields().bestRatesMark, '1');
  EXPECT_EQ(Text(kOrderEntryTouchlineLine), "");
  platform::ShowWindow(window, platform::SW_SHOW);
  // The same refresh on a visible window writes the line and puts the mark back to '0'. Only the
  // buy side has data, so no sell part follows.
  RefreshOrderEntryForScrip(window, future, 0);
  EXPECT_EQ(Text(kOrderEntryTouchlineLine), "B : 50 @  101.00");
  EXPECT_EQ(OrderEntryFields().bestRatesMark, '0');
  // The refreshed scrip is not the one shown but its underlying, so the asset value changes: 23450
  // becomes 234.50.
  RefreshOrderEntryForScrip(window, underlying, 23450);
  EXPECT_EQ(Text(kOrderEntryAssetValueLine), " 234.50");
  // A currency underlying's rate shows only beside a contract of it.
  EXPECT_FALSE(ShowOrderEntryUnderlyingRate(window, 101, " 83.2500"));
  const int32_t currency = FirstScrip([](const ScripMasterRecord& r) { return r.Segment == 'X'; });
  SetOrderEntryScrip(window, currency, 'T');
  // The result tells whether the rate was shown: true for the contract's own underlying code,
  // false for a code 1000 higher.
  EXPECT_TRUE(ShowOrderEntryUnderlyingRate(window, Scrip(currency).UnderlyingCode, " 83.2500"));
  EXPECT_EQ(Text(kOrderEntryAssetValueLine), " 83.2500");
  EXPECT_FALSE(ShowOrderEntryUnderlyingRate(window, Scrip(currency).UnderlyingCode + 1000, " 1.0000"));
}

}  // namespace
