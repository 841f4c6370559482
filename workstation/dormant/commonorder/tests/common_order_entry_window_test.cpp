/*
 * Drives the common order entry window through its messages and controls and checks the status
 * texts, the enabled state and the day file that result. The fixture builds a generated market and
 * its derivative masters, replaces the window's hooks with lambdas over its own members, and
 * creates the window last. The tests then open the window with AM_COE_OPEN, choose an underlying,
 * fill the derivative half and submit. What leaves the window is seen in two places: the day file
 * in a temporary folder and the list of requested market pictures.
 */
#include "workstation/dormant/commonorder/common_order_entry_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/cross_process.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/series_product_masters.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fields/tests/order_entry_fixture.h"

namespace {

using orderfieldstest::Market;
using namespace platform;

constexpr int32_t kUnderlyingCode = 500102;  // the second stock family's underlying

// The window over the generated market, its series and product masters
// parsed from the generator's files, the outside program's readiness and day
// file under the test's control.
class CommonOrderEntryWindowTest : public ::testing::Test {
 protected:
  // Global state is reset before anything is set, so a test does not depend on what an earlier one
  // left. The masters and hooks have to be in place before the window is created and opened, since
  // the tests rely on both from the first message.
  void SetUp() override {
    ResetOrderEntryFieldsState();
    ResetCommonOrderEntry();
    OrderEntryFieldsState& f = OrderEntryFields();
    f.master = &Market().state;
    touchlines.assign(Market().state.scripMaster.size(), TouchlineRecord{});
    details.assign(Market().state.scripMaster.size(), ScripDetailRecord{});
    // The spans point into the fixture's vectors, which are sized once above, one row for each
    // scrip, and not resized afterwards.
    f.touchlineRows = [this] { return std::span<TouchlineRecord>(touchlines); };
    f.scripDetailRows = [this] { return std::span<ScripDetailRecord>(details); };
    DerivativeSeriesTables& t = DerivativeSeries();
    t.series = ParseSeriesMaster(testexchange::SeriesMasBytes(Market().market));
    t.products = ParseProductMaster(testexchange::ProductMasBytes(Market().market));
    t.seriesMasterLoaded = t.productMasterLoaded = true;
    const auto& scrips = Market().state.scripMaster;
    // The maturity map is built from the scrip master, not from the series file, so both sources
    // must describe the same generated market.
    t.FutureMaturityMap = BuildFutureMaturityMap(std::span<const ScripMasterRecord>(scrips.data(), scrips.size()));
    // The process id in the name keeps test processes that run side by side apart, and the removal
    // drops a day file left by an earlier run under the same id.
    folder = std::filesystem::path(::testing::TempDir()) / ("coe_window_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CommonOrderEntryHooks& h = CommonOrderEntry().hooks;
    h.outsideProgramReady = [this] { return ready; };
    h.qornOrderFile = [this] { return folder / "QornOr150124101.101"; };
    h.marketSession = [] { return 3; };
    h.requestMarketPicture = [this](int32_t index) { asked.push_back(index); };
    window = CreateCommonOrderEntry(0);
    ASSERT_NE(window, 0u);
  }
  // The window goes first, while the state behind it still exists. The resets then drop the hooks,
  // which capture this fixture and must not outlive it.
  void TearDown() override {
    if (window) DestroyWindow(window);
    ResetCommonOrderEntry();
    DerivativeSeries() = DerivativeSeriesTables{};
    ResetOrderEntryFieldsState();
  }

  std::string Text(int id) const { return GetDlgItemText(window, id); }
  bool Checked(int id) const { return IsDlgButtonChecked(window, id) != 0; }
  bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(window, id)); }
  void Command(int id, uint16_t code = BN_CLICKED) const { SendMessage(window, WM_COMMAND, MAKEWPARAM(uint16_t(id), code), 0); }

  // Chooses the underlying in the code list as a selection end does.
  void ChooseUnderlying() {
    const int32_t index = FindScripByCode(Market().state, kUnderlyingCode);
    ASSERT_GE(index, 0);
    const ComboBox codes(GetDlgItem(window, kCoeCodeList));
    // Each row carries its scrip's index in the item data, so the row is found by that index and
    // not by its text or position.
    int row = -1;
    for (int i = 0; i < codes.Count(); ++i)
      if (int32_t(codes.ItemData(i)) == index) row = i;
    ASSERT_GE(row, 0) << "the underlying is a cash scrip of the lists";
    codes.SetCurSel(row);
    Command(kCoeCodeList, CBN_SELENDOK);
  }

  // A missing file and an empty one both give "", which lets the tests compare with "" to show
  // that nothing was written.
  std::string DayFile() const {
    std::ifstream in(folder / "QornOr150124101.101", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<TouchlineRecord> touchlines;
  std::vector<ScripDetailRecord> details;
  std::filesystem::path folder;
  std::vector<int32_t> asked;
  bool ready = false;
  Hwnd window = 0;
};

TEST_F(CommonOrderEntryWindowTest, OpenPairsTheSidesAndTheFutureGoesToTheDayFileUntilTheResultReArms) {
  SendMessage(window, ipc::AM_COE_OPEN, 0, 0);
  EXPECT_TRUE(Checked(kCoeCashBuy) && Checked(kCoeDerivSell));
  EXPECT_FALSE(Checked(kCoeCashSell) || Checked(kCoeDerivBuy));
  const ComboBox ids(GetDlgItem(window, kCoeIdList));
  const int listed = ids.Count();
  // The last parameter picks the pairing: 0 gives cash Buy with derivative Sell, 1 the reverse.
  // Opening again must not add the scrips a second time.
  SendMessage(window, ipc::AM_COE_OPEN, 0, 1);
  EXPECT_EQ(ids.Count(), listed) << "a second open lists each cash scrip once";
  EXPECT_TRUE(Checked(kCoeCashSell) && Checked(kCoeDerivBuy));
  // Back to the first pairing, which is why the expected day file line starts with " S".
  SendMessage(window, ipc::AM_COE_OPEN, 0, 0);

  ChooseUnderlying();
  const ComboBox maturities(GetDlgItem(window, kCoeMaturityList));
  ASSERT_EQ(maturities.Count(), 3) << "near, next and far";
  const std::string maturity = maturities.Text(maturities.CurSel());
  EXPECT_EQ(Text(kCoeCashGroup).rfind("NARV-", 0), 0u);

  // The derivative half alone.
  CheckDlgButton(window, kCoeCashSegmentBox, 0);
  // The box is set directly, so the click is sent by hand for the window to act on the new state.
  Command(kCoeCashSegmentBox);
  SetDlgItemText(window, kCoeContractsEdit, "1");
  SetDlgItemText(window, kCoeDerivQtyEdit, "100");
  SetDlgItemText(window, kCoeDerivPriceEdit, "102.25");
  // The first submit meets an outside program that is not ready. Nothing may be written, and the
  // typed fields must survive, because the second submit below uses them without retyping.
  Command(kCoeSubmitButton);
  EXPECT_EQ(Text(kCoeDerivStatus), "Qorn Application not Running");
  EXPECT_TRUE(Enabled(kCoeDerivSegmentBox)) << "the window stays armed";
  EXPECT_EQ(DayFile(), "");

  ready = true;
  Command(kCoeSubmitButton);
  EXPECT_EQ(Text(kCoeDerivStatus), "Please Wait....");
  // The expected series id is looked up in the masters from the maturity shown in the list, so the
  // line is checked against the future the user sees.
  const ProductMasterRecord* product = FindEquityFuturesProduct(DerivativeSeries(), kUnderlyingCode);
  ASSERT_NE(product, nullptr);
  const SeriesMasterRecord* series = FindSeriesByMaturity(DerivativeSeries(), product->productId, maturity);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(DayFile(), " S|" + std::to_string(series->seriesId) + "|100|10225|GFD|0|O|OWN\n");
  EXPECT_FALSE(Enabled(kCoeDerivSegmentBox));

  // The cash half was switched off before the submit, so the derivative answer alone is enough to
  // arm the window again.
  CommonOrderDerivativeResult(false, "Qorn Order Accepted 1");
  EXPECT_EQ(Text(kCoeDerivStatus), "Qorn Order Accepted 1");
  EXPECT_EQ(Text(kCoeContractsEdit), "1");
  EXPECT_EQ(Text(kCoeDerivPriceEdit), "");
  EXPECT_TRUE(Enabled(kCoeDerivSegmentBox) && Enabled(kCoeCashSegmentBox) && Enabled(kCoeSubmitButton))
      << "both halves answered: armed again";
  EXPECT_FALSE(Checked(kCoeCashBuy) || Checked(kCoeDerivSell)) << "the sides are cleared";
}

// One missing master is enough to keep the window hidden, and no market picture may be requested
// either.
TEST_F(CommonOrderEntryWindowTest, OpenWithoutTheMastersShowsNothing) {
  DerivativeSeries().seriesMasterLoaded = false;
  SendMessage(window, ipc::AM_COE_OPEN, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(asked.empty());
}

TEST_F(CommonOrderEntryWindowTest, ValidationFailuresStayInTheDerivativeStatus) {
  ready = true;
  SendMessage(window, ipc::AM_COE_OPEN, 0, 0);
  ChooseUnderlying();
  CheckDlgButton(window, kCoeCashSegmentBox, 0);
  Command(kCoeCashSegmentBox);
  SetDlgItemText(window, kCoeDerivQtyEdit, "100");
  // 100000 lies just above the highest accepted price of 99999.99.
  SetDlgItemText(window, kCoeDerivPriceEdit, "100000");
  Command(kCoeSubmitButton);
  EXPECT_EQ(Text(kCoeDerivStatus), "Invalid Order Price");
  ComboBox(GetDlgItem(window, kCoeDerivClientType)).SetCurSel(1);
  // Row 1 is client type "N", whose typed id counts. The selection is made directly, so its change
  // notification is sent by hand.
  Command(kCoeDerivClientType, CBN_SELCHANGE);
  // The price has to be valid now, or its refusal would come up again before the client id is
  // looked at.
  SetDlgItemText(window, kCoeDerivPriceEdit, "10");
  SetDlgItemText(window, kCoeDerivClientEdit, "C|1");
  Command(kCoeSubmitButton);
  EXPECT_EQ(Text(kCoeDerivStatus), "No ClientId entered Or Invalid Client ID");
  EXPECT_EQ(DayFile(), "") << "a '|' would break the day file's line";
}

TEST_F(CommonOrderEntryWindowTest, ResultCarriedAsBytesFromAnotherProgram) {
  // Eight bytes of header, then five characters and a terminator. The code sits at offset 0, a
  // second number at offset 4 and the text at offset 8.
  std::vector<uint8_t> record(8 + 6, 0);
  const int32_t code = 2070;
  std::memcpy(record.data(), &code, 4);
  std::memcpy(record.data() + 8, "Qorn!", 5);
  CopyDataStruct copy{ipc::AM_COE_DERIV_RESULT, uint32_t(record.size()), record.data()};
  EXPECT_TRUE(CommonOrderCopyData(reinterpret_cast<LParam>(&copy)));
  EXPECT_EQ(Text(kCoeDerivStatus), "Qorn!");
  const int32_t failed = int32_t(ipc::AM_REQUEST_FAILED);
  // The text stays in the record, so the changed status comes from the number at offset 4 alone.
  std::memcpy(record.data() + 4, &failed, 4);
  EXPECT_TRUE(CommonOrderCopyData(reinterpret_cast<LParam>(&copy)));
  EXPECT_EQ(Text(kCoeDerivStatus), "Operation Failed");
  // Six bytes do not even cover the eight-byte header, so the record is refused. The next case has
  // the full length but an unknown message number.
  CopyDataStruct shortRecord{ipc::AM_COE_DERIV_RESULT, 6, record.data()};
  EXPECT_FALSE(CommonOrderCopyData(reinterpret_cast<LParam>(&shortRecord)));
  CopyDataStruct other{1234, uint32_t(record.size()), record.data()};
  EXPECT_FALSE(CommonOrderCopyData(reinterpret_cast<LParam>(&other)));
}

TEST_F(CommonOrderEntryWindowTest, AnotherUnderlyingTakesTheChosenMaturitysFuture) {
  SendMessage(window, ipc::AM_COE_OPEN, 0, 0);  // cash Buy, future Sell
  const ComboBox codes(GetDlgItem(window, kCoeCodeList));
  const ComboBox maturities(GetDlgItem(window, kCoeMaturityList));
  auto choose = [&](int32_t code) {
    const int32_t index = FindScripByCode(Market().state, code);
    for (int i = 0; i < codes.Count(); ++i)
      if (int32_t(codes.ItemData(i)) == index) codes.SetCurSel(i);
    Command(kCoeCodeList, CBN_SELENDOK);
  };
  // Two underlyings in turn show that the second choice replaces the first one's maturities and
  // names instead of adding to them.
  for (const int32_t code : {kUnderlyingCode - 1, kUnderlyingCode}) {
    choose(code);
    const ScripMasterRecord& cash = Market().state.scripMaster[size_t(FindScripByCode(Market().state, code))];
    // The id is a fixed-size array that may be full without a terminator, hence the bounded
    // length.
    const std::string id(TrimBlanks(std::string_view(cash.ScripId, strnlen(cash.ScripId, sizeof cash.ScripId))));
    EXPECT_EQ(Text(kCoeCashGroup), "NARV-" + id + " : " + std::to_string(code));
    // Near, next and far futures: no spread of the same expiry among them.
    ASSERT_EQ(maturities.Count(), 3);
    EXPECT_NE(maturities.Text(0), maturities.Text(1));
    const FutureMaturityRecord* row = FindFutureMaturity(DerivativeSeries(), code);
    ASSERT_NE(row, nullptr);
    // rfind with position 0 tests for a prefix: the group must begin with the nearest contract,
    // and whatever follows is left open.
    EXPECT_EQ(Text(kCoeFutureGroup).rfind("Qorn-" + row->contractIds[0], 0), 0u) << Text(kCoeFutureGroup);
  }
}

}  // namespace
