// A small order entry window for the field routines' tests: a dialog with the
// order entry controls (no window procedure of its own), over a market the
// master generator made and the workstation's loader loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "testing/generators/master_generator.h"
#include "workstation/derivatives/option_expiry_dates.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/tests/market_test_support.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/scrip_master_loading.h"

namespace orderfieldstest {

// The generated market, loaded once for the test binary.
struct LoadedMarket {
  markettest::TempInstall install;
  markettest::BoxRecorder boxes;
  ScripMasterState state;
  ScripLoadingState loading;
  testexchange::GeneratedMarket market;
  // The steps build on each other: the market is generated, its master files are written into the
  // install, the state is prepared on that install, and then the startup load runs over it.
  LoadedMarket() {
    testexchange::MarketPlan plan;
    plan.date = {2024, 1, 15};
    plan.currencyStrikes = 3;
    market = testexchange::GenerateMarket(plan);
    testexchange::WriteMasterFiles(market, install.Masters());
    markettest::Prepare(state, install, boxes);
    // The hook has to be set before the load below is given this struct. It captures this, so a
    // LoadedMarket must stay at the address where it was built. The dates are collected only when
    // LoadOptionExpiryDate returns true.
    loading.loadHooks.optionExpiryDates = [this] {
      if (LoadOptionExpiryDate(state)) CollectOptionExpiryDates(state);
    };
    // gtest does not allow ASSERT in a constructor, so a failed load is recorded against the test
    // that first calls Market(), and that test runs on.
    EXPECT_TRUE(LoadMasterFilesAtStartup(state, loading));
  }
};

// Built on the first call and then shared by every test in the process. The reference is not
// const, so a changed row is still changed in the next test unless somebody puts it back.
inline LoadedMarket& Market() {
  static LoadedMarket market;
  return market;
}

inline const platform::DialogTemplate& OrderEntryTestTemplate() {
  using namespace platform;
  static const DialogTemplate dialog = [] {
    std::vector<DialogItem> items;
    // The lists with this style carry row numbers as item data. The tests read a master index from
    // a scrip list and a currencyUnderlyings row from the currency underlying list, instead of
    // comparing their text.
    const uint32_t ownerDrawn = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
    for (const OrderEntryComboPair& pair : kOrderEntryScripComboPairs) {
      items.push_back(dlg::ComboBox(pair.nameCombo, {}, ownerDrawn));
      items.push_back(dlg::ComboBox(pair.codeCombo, {}, ownerDrawn));
    }
    items.push_back(dlg::ComboBox(kOrderEntryUnderlyingCombo, {}, ownerDrawn));
    items.push_back(dlg::ComboBox(kOrderEntryCurrencyUnderlyingCombo, {}, ownerDrawn));
    for (int id : {kOrderEntrySegmentCombo, kOrderEntryInstrumentCombo, kOrderEntryCurrencyKindCombo,
                   kOrderEntryCurrencyExpiryCombo, kOrderEntryCurrencyStrikeCombo, kOrderEntryExpiryCombo,
                   kOrderEntryStrikeCombo, kOrderEntryClientTypeCombo, kOrderEntryRetentionCombo}) {
      items.push_back(dlg::ComboBox(id));
    }
    items.push_back(dlg::ComboBox(kOrderEntryClientIdCombo, {}, CBS_DROPDOWN));
    for (int id : {kOrderEntryTotalQtyEdit, kOrderEntryRevealedQtyEdit, kOrderEntryRateEdit,
                   kOrderEntryMarketProtectionEdit, kOrderEntryMinFillQtyEdit, kOrderEntryClientIdLine,
                   kOrderEntryStatusLine, kOrderEntryMarketLotLine, kOrderEntryScripNameLine, kOrderEntryFaceValueLine,
                   kOrderEntryGroupLine, kOrderEntryAssetValueLine, kOrderEntryVarImLine, kOrderEntryVarEmLine,
                   kOrderEntryAvgBuyRateLine, kOrderEntryBoughtQtyLine, kOrderEntryAvgSellRateLine,
                   kOrderEntrySoldQtyLine, kOrderEntryNetQtyLine, kOrderEntryNetRateLine, kOrderEntryTouchlineLine}) {
      items.push_back(dlg::EditText(id));
    }
    for (int id : {kOrderEntryFaceValueCaption, kOrderEntryMarketLotCaption, kOrderEntryTotalQtyCaption,
                   kOrderEntryRevealedQtyCaption, kOrderEntryEnableRevealedCaption}) {
      items.push_back(dlg::LText("", id));
    }
    items.push_back(dlg::RadioButton("Buy", kOrderEntryBuyRadio));
    items.push_back(dlg::RadioButton("Sell", kOrderEntrySellRadio));
    for (int id : {kOrderEntryEnableRevealedBox, kOrderEntryDefaultProtectionBox, kOrderEntryExtraBox,
                   kOrderEntryFiveLakhBox, kOrderEntryKeepEquityClientBox, kOrderEntryKeepDerivativeClientBox,
                   kOrderEntryKeepDebtClientBox, kOrderEntryKeepCurrencyClientBox, kOrderEntryKeepEquityClientTypeBox,
                   kOrderEntryKeepDerivativeClientTypeBox, kOrderEntryKeepDebtClientTypeBox,
                   kOrderEntryKeepCurrencyClientTypeBox}) {
      items.push_back(dlg::CheckBox("", id));
    }
    for (int id : {kOrderEntryLimitButton, kOrderEntryMarketButton, kOrderEntryOddLotButton, kOrderEntryBlockDealButton,
                   kOrderEntryDervChainButton, kOrderEntryRefreshButton}) {
      items.push_back(dlg::PushButton("", id));
    }
    // WS_VISIBLE is not among the styles, which is why Visible() reads a control's own style bit
    // instead of asking whether it can be seen on the screen.
    return DialogTemplate("OrderEntryFieldsTest", "Order Entry", WS_POPUP | WS_CAPTION, std::move(items));
  }();
  return dialog;
}

// Answering 0 tells the dialog that nothing was handled, so list notifications sent to it start no
// order entry code. A test that moves a selection calls the matching On... routine itself.
inline intptr_t NoProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam) { return 0; }

// A fresh window system, field state and window, filled as the window's
// creation fills it.
class OrderEntryWindowTest : public ::testing::Test {
 protected:
  // The field state is reset before it is pointed at this test's tables, so nothing set here is
  // wiped. The window comes next, and the fixed lists get their names before the scrip lists are
  // filled.
  void SetUp() override {
    ResetOrderEntryFieldsState();
    OrderEntryFieldsState& s = OrderEntryFields();
    s.master = &Market().state;
    s.clients = &clients;
    // Both tables get one blank record per master row, so a master index also finds that scrip's
    // touchline and details. With 500 scrips, rows 0 to 499 exist in each.
    touchlines.assign(Market().state.scripMaster.size(), TouchlineRecord{});
    details.assign(Market().state.scripMaster.size(), ScripDetailRecord{});
    s.touchlineRows = [this] { return std::span<TouchlineRecord>(touchlines); };
    s.scripDetailRows = [this] { return std::span<ScripDetailRecord>(details); };
    // Stands in for a message box: the text is kept for checks and boxAnswer is returned at once,
    // so no test waits for a click.
    s.showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxTexts.emplace_back(text);
      return boxAnswer;
    };
    window = platform::CreateDialog(OrderEntryTestTemplate(), 0, NoProc);
    ASSERT_NE(window, 0u);
    // Positions carry meaning: later tests choose 1 of the currency kinds for a call and expect 2
    // for a put, and expect 3 of the instruments for a stock call.
    for (std::string_view name : kOrderEntrySegmentNames) Combo(kOrderEntrySegmentCombo).AddString(name);
    for (std::string_view name : kOrderEntryInstrumentNames) Combo(kOrderEntryInstrumentCombo).AddString(name);
    for (std::string_view name : kOrderEntryCurrencyKindNames) Combo(kOrderEntryCurrencyKindCombo).AddString(name);
    for (std::string_view name : kOrderEntryRetentionNames) Combo(kOrderEntryRetentionCombo).AddString(name);
    for (std::string_view name : {"CLIENT", "INST", "OWN", "SPLCLI"}) Combo(kOrderEntryClientTypeCombo).AddString(name);
    Combo(kOrderEntryClientTypeCombo).SetCurSel(0);
    Combo(kOrderEntryRetentionCombo).SetCurSel(0);
    FillOrderEntryScripCombos(window);
  }
  // Nothing of this test (its tables, its box recorder) outlives it.
  void TearDown() override { ResetOrderEntryFieldsState(); }

  platform::ComboBox Combo(int id) const { return platform::ComboBox(platform::GetDlgItem(window, id)); }
  std::string Text(int id) const { return platform::GetDlgItemText(window, id); }
  // The control's own visibility (the test window itself stays hidden).
  bool Visible(int id) const { return (platform::GetWindowStyle(platform::GetDlgItem(window, id)) & platform::WS_VISIBLE) != 0; }
  bool Enabled(int id) const { return platform::IsWindowEnabled(platform::GetDlgItem(window, id)); }
  void Check(int id, bool on) const { platform::CheckDlgButton(window, id, on ? 1 : 0); }

  // The first scrip of the master that `match` accepts; -1 when none.
  template <class Match>
  int32_t FirstScrip(Match match) const {
    const auto& master = Market().state.scripMaster;
    for (size_t i = 0; i < master.size(); ++i) {
      if (match(master[i])) return int32_t(i);
    }
    return -1;
  }
  // The index must be a real row. FirstScrip's -1 cast to size_t becomes the largest value, far
  // past the table.
  const ScripMasterRecord& Scrip(int32_t index) const { return Market().state.scripMaster[size_t(index)]; }
  int32_t Code(int32_t index) const { return Scrip(index).ScripCode; }

  platform::ScopedWindowSystem system;
  ShortClientLists clients;
  std::vector<TouchlineRecord> touchlines;
  std::vector<ScripDetailRecord> details;
  std::vector<std::string> boxTexts;
  int boxAnswer = platform::IDYES;
  platform::Hwnd window = 0;
};

}  // namespace orderfieldstest
