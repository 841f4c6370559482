// The order checks as the trader meets them: the rate text rules, the price
// reasonability bands, and ValidateOrderEntry behind the "Order Entry"
// window's buttons (status line, beeps, focus, and whether anything reached
// the request slots).
#include <functional>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/validation/tests/validation_fixture.h"

using namespace platform;
using namespace checks;

namespace {

// Each text goes through both checkers and must give 0 when accepted, 1 for a second point or too
// many decimals, 2 for a minus sign that is doubled or not in front, and 3 when no digit follows
// the last point or sign. The two differ in one row: "1.2.3" in segment 'X' is 1 for the plain
// check and 0 for the batch check.
TEST(RateTextTest, PointsDecimalsAndMinusSignsAsBothTwinsJudgeThem) {
  struct Case {
    const char* text;
    char segment;
    int plain;
    int batch;
    const char* trimmed;
  };
  // Segment 'E' stops at two decimals ("1.234" gives 1), segment 'X' at four ("1.2345" gives 0,
  // "1.23456" gives 1). Blanks and tabs are cut from both ends before judging. An empty text
  // counts as well formed here, so a caller that needs a rate must refuse emptiness itself, as
  // ValidateOrderEntry does in the "no rate" case below.
  const Case cases[] = {
      {"-12.50", 'E', 0, 0, "-12.50"}, {"12-", 'E', 2, 2, "12-"},     {"--5", 'E', 2, 2, "--5"},
      {"12.", 'E', 3, 3, "12."},       {".", 'E', 3, 3, "."},         {"-", 'E', 3, 3, "-"},
      {"1.2.3", 'E', 1, 1, "1.2.3"},   {"1.2.3", 'X', 1, 0, "1.2.3"}, {"1.234", 'E', 1, 1, "1.234"},
      {"1.2345", 'X', 0, 0, "1.2345"}, {"1.23456", 'X', 1, 1, "1.23456"}, {" \t12.5  ", 'E', 0, 0, "12.5"},
      {"1..5", 'E', 1, 1, "1..5"},     {"12.-5", 'E', 2, 2, "12.-5"}, {"  -12.50 ", 'E', 0, 0, "-12.50"},
      {"", 'E', 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.segment);
    // Both functions trim their argument in place, so each gets its own copy and the trimmed text
    // is compared for both.
    std::string plain = c.text, batch = c.text;
    EXPECT_EQ(CheckRateText(plain, c.segment), c.plain);
    EXPECT_EQ(CheckBatchRateText(batch, c.segment), c.batch);
    EXPECT_EQ(plain, c.trimmed);
    EXPECT_EQ(batch, c.trimmed);
  }
}

// The allowed range is the reference price plus and minus a margin, with both bounds themselves
// refused. At 10000 units (100.00) and a band of 3.0 percent the margin is 3.00, so 97.00 and
// 103.00 answer 0 while 97.01 and 102.99 answer 1.
TEST_F(OrderChecksTest, PriceReasonabilityBandsAroundTheReferencePrice) {
  struct Case {
    const char* name;
    int32_t scrip;
    int32_t reference;  // last traded price in units; 0 none
    int32_t tick;
    // Runs after the common band of 3.0 is set, so a case can replace that band as well as add to
    // it.
    std::function<void(PriceReasonabilitySettings&)> settings;
    double rate;
    int answer;
  };
  auto none = [](PriceReasonabilitySettings&) {};
  auto band1At5 = [](PriceReasonabilitySettings& s) { s.bands[0] = "5.0"; };
  // The margin is the larger of the percentage and the tick: 5.0 percent of 200 units is 10, so a
  // tick of 5 leaves 1.90 to 2.10, while a tick of 25 widens it to 1.75 to 2.25. A band of 0 skips
  // that floor and refuses even the base price. The band is picked by the reference: 5.00 still
  // uses bands[0], 5.01 uses bands[1], and 100.00 uses bands[2]. Currency counts 10000 units to
  // one, so 800000 is 80.0000 and its upper bound 82.4000.
  const Case cases[] = {
      {"lower bound out", kAbc, 10000, 5, none, 97.00, 0},
      {"just above the lower bound", kAbc, 10000, 5, none, 97.01, 1},
      {"just below the upper bound", kAbc, 10000, 5, none, 102.99, 1},
      {"upper bound out", kAbc, 10000, 5, none, 103.00, 0},
      {"margin above a small tick stays", kAbc, 200, 5, band1At5, 1.90, 0},
      {"margin above a small tick, inside", kAbc, 200, 5, band1At5, 1.91, 1},
      {"a larger tick is the margin", kAbc, 200, 25, band1At5, 1.76, 1},
      {"a larger tick is the margin, its bound out", kAbc, 200, 25, band1At5, 2.25, 0},
      {"band 0 refuses the base itself", kAbc, 10000, 5, [](PriceReasonabilitySettings& s) { s.bands[2] = "0"; },
       100.00, 0},
      {"band 0 has no tick floor", kAbc, 10000, 500, [](PriceReasonabilitySettings& s) { s.bands[2] = "0"; },
       100.01, 0},
      {"the check off", kAbc, 10000, 5, [](PriceReasonabilitySettings& s) { s.onFlag = 44; }, 50.00, 1},
      {"5.00 belongs to the lower band", kAbc, 500, 1, [](PriceReasonabilitySettings& s) { s.bands[1] = "0"; },
       5.00, 1},
      {"5.01 to the next", kAbc, 501, 1, [](PriceReasonabilitySettings& s) { s.bands[1] = "0"; }, 5.01, 0},
      {"currency in ten-thousandths, inside", kCurrency, 800000, 25, none, 82.3999, 1},
      {"currency in ten-thousandths, bound out", kCurrency, 800000, 25, none, 82.4000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PriceReasonabilitySettings s;
    s.bands[2] = "3.0";
    c.settings(s);
    // With fixedSettings filled the check takes these values; the per-trader file comes into play
    // once it is reset, as the test of the defaults further down does.
    OrderValidation().fixedSettings = s;
    MarketDataTables().Touchline()[static_cast<size_t>(c.scrip)].LastTradedPrice = c.reference;
    ScripMaster().scripMaster[static_cast<size_t>(c.scrip)].TickSize = c.tick;
    boxes_.clear();
    EXPECT_EQ(CheckPriceReasonability(c.rate, c.scrip), c.answer);
    // Out of range is reported by the return value alone. The question to the trader belongs to
    // the order's validation, so a box here would mean asking twice.
    EXPECT_TRUE(boxes_.empty());
  }
}

TEST_F(OrderChecksTest, WithoutABasePriceTheRangeIsNotCheckedAndABoxSaysSo) {
  MarketDataTables().Touchline()[kAbc].LastTradedPrice = 0;
  MarketDataTables().Touchline()[kAbc].Close = 0;
  EXPECT_EQ(CheckPriceReasonability(1.0, kAbc), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "WARNING");
  EXPECT_EQ(boxes_[0].text, kNoBasePriceText);
}

// Each row rewrites the trader's ini file and checks again without any reset in between, so the
// settings have to be read anew on each call. DPR_3 fills the band used at 100.00: with 1.0 the
// rate 98.50 falls below 99.00 and is refused. An unreadable or absent value falls back to 3.0, so
// 97.50 passes and 96.00 does not. A flag of 44 turns the check off, while 0 leaves it on.
TEST_F(OrderChecksTest, TheBandsComeFromThePerTraderFileWithTheirDefaults) {
  // Named after the transcript, which carries the process id and a serial number, so test runs
  // side by side do not share an install folder.
  const std::filesystem::path folder = transcript_.parent_path() / (transcript_.stem().string() + "-install");
  std::filesystem::create_directories(folder / "PROFILE");
  Logon().installFolder = folder;
  HostLink().memberId = 1001;
  HostLink().traderId = 101;
  // The fixture fills fixedSettings for the other tests; left in place, it would hide the file.
  OrderValidation().fixedSettings.reset();
  // The file name ends in the member id 1001 followed directly by the trader id 101, matching the
  // two values set above.
  const std::filesystem::path file = folder / "PROFILE" / "KDPPRO1001101.ini";
  struct Case {
    const char* file;
    double rate;
    int answer;
  };
  const Case cases[] = {
      {"[OE Settings]\nDPRonFlag=33\nDPR_3=1.0\n", 98.50, 0},
      {"[OE Settings]\nDPRonFlag=\nDPR_3=1.0\n", 99.50, 1},
      {"[OE Settings]\nDPRonFlag=44\nDPR_3=1.0\n", 50.00, 1},
      {"[OE Settings]\nDPR_3=abc\n", 97.50, 1},  // the default 3.0
      {"[OE Settings]\nDPRonFlag=0\n", 96.00, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before the check opens it.
    std::ofstream(file) << c.file;
    EXPECT_EQ(CheckPriceReasonability(c.rate, kAbc), c.answer);
  }
  std::filesystem::remove_all(folder);
}

class ValidateOrderEntryTest : public OrderChecksTest {
 protected:
  // The base set-up must come first because it resets the order entry window state, hooks
  // included. The hook is then in place before the window exists, so a button press runs the real
  // ValidateOrderEntry.
  void SetUp() override {
    OrderChecksTest::SetUp();
    OrderEntryWindow().hooks.validateOrderEntry = [](int32_t scrip, int origin) {
      return ValidateOrderEntry(scrip, origin);
    };
    window_ = CreateOrderWindows(0);
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
  }
  // Clearing the handle makes a second call harmless. That matters because the table test below
  // calls TearDown and SetUp itself, and the framework calls TearDown once more at the end.
  void TearDown() override {
    if (window_ != 0) DestroyWindow(window_);
    window_ = 0;
    OrderChecksTest::TearDown();
  }
  void Type(int id, std::string_view text) { SetDlgItemText(window_, id, text); }
  Hwnd window_ = 0;
};

// Drives the whole path from a button press: the window reads its controls, the hook runs
// ValidateOrderEntry, and the outcome is read back from the status line, the beeps, the focus and
// the request slots. A refused row must leave its own text and no busy slot; a row that passes
// shows " Please Wait..." and takes one slot.
TEST_F(ValidateOrderEntryTest, EachStepStopsTheOrderWithItsTextBeepsAndFocus) {
  enum Side { kNone, kBuy, kSell };
  struct Case {
    const char* name;
    int button;
    int32_t scrip;
    Side side;
    const char* qty;
    const char* revealed;  // nullptr: the revealed quantity box unticked
    const char* rate;
    const char* protection;
    int retention;
    // Changes session or scrip data for one case; it may be empty.
    std::function<void()> before;
    // The reply given to yes/no boxes, whether or not one is expected. IDNO on a row with no
    // question proves that nothing was asked, since a No would have stopped the order.
    int answer;
    const char* status;
    const char* beeps;
    int focus;  // 0 not checked
    bool asked;  // the price reasonability question came
    bool sent;
  };
  const int L = kOrderEntryLimitButton, M = kOrderEntryMarketButton, O = kOrderEntryOddLotButton,
            K = kOrderEntryBlockDealButton;
  const int qty = kOrderEntryTotalQtyEdit, rev = kOrderEntryRevealedQtyEdit, rateId = kOrderEntryRateEdit;
  // Most rows break one rule and keep the rest valid, so the status text names the step that
  // stopped the order. Some limits sit side by side: an odd lot of 50 with a market lot of 50 is
  // refused and 49 passes, yet 1 with a lot of 1 passes too. A rate of 0.004 is under half a unit
  // of 0.01 and so counts as no rate, with one beep where an empty text gives three. Market orders
  // leave the rate empty and skip the range question.
  const Case cases[] = {
      {"a limit order inside the range", L, kAbc, kBuy, "10", nullptr, "100.00", "1.00", 0, {}, IDYES,
       " Please Wait...", "", 0, false, true},
      {"letters in the total", L, kAbc, kBuy, "12a", nullptr, "100.00", "1.00", 0, {}, IDYES,
       "Invalid Total Quantity", "ok ok ok", qty, false, false},
      {"a total of ten digits", L, kAbc, kBuy, "1234567890", nullptr, "100.00", "1.00", 0, {}, IDYES,
       "TotalQty Invalid or Too Large", "*", qty, false, false},
      {"a total of 0", L, kAbc, kBuy, "0", nullptr, "100.00", "1.00", 0, {}, IDYES, "TotalQty Invalid or Too Large",
       "*", qty, false, false},
      {"letters in the revealed quantity", L, kAbc, kBuy, "10", "5x", "100.00", "1.00", 0, {}, IDYES,
       "Invalid Revealed Quantity", "ok ok ok", rev, false, false},
      {"revealed above the total", L, kAbc, kBuy, "10", "20", "100.00", "1.00", 0, {}, IDYES,
       "RevQty should be Less Than TotalQty", "*", rev, false, false},
      {"75 of a lot of 50", L, kLot50, kBuy, "75", nullptr, "100.00", "1.00", 0, {}, IDYES,
       "TotalQuantity Not Multiple of Mkt Lot", "*", 0, false, false},
      {"100 of a lot of 50", L, kLot50, kBuy, "100", nullptr, "100.00", "1.00", 0, {}, IDYES, " Please Wait...", "",
       0, false, true},
      {"revealed 30 of a lot of 50", L, kLot50, kBuy, "100", "30", "100.00", "1.00", 0, {}, IDYES,
       "RevQty Not Multiple of Mkt Lot", "*", rev, false, false},
      {"an odd lot of one market lot", O, kLot50, kBuy, "50", nullptr, "100.00", "1.00", 0, {}, IDYES,
       "Qty should not be equal to Mkt Lot.", "*", 0, false, false},
      {"an odd lot of 49", O, kLot50, kBuy, "49", nullptr, "100.00", "1.00", 0, {}, IDYES, " Please Wait...", "", 0,
       false, true},
      {"an odd lot of 1 with a lot of 1", O, kAbc, kBuy, "1", nullptr, "100.00", "1.00", 0, {}, IDYES,
       " Please Wait...", "", 0, false, true},
      {"an odd lot without the equity log-in", O, kAbc, kBuy, "5", nullptr, "100.00", "1.00", 0,
       [] { Logon().segmentLogonFlags[0] = 0; }, IDYES, " Please Wait...", "", 0, false, true},
      {"an odd lot revealing less", O, kAbc, kBuy, "10", "5", "100.00", "1.00", 0, {}, IDYES,
       "RevQty Should be Equal To TotalQty", "*", rev, false, false},
      {"an odd lot to the session's end", O, kAbc, kBuy, "5", nullptr, "100.00", "1.00", 1, {}, IDYES,
       "Invalid Retention.", "ok", 0, false, false},
      {"a block deal, immediate or cancel", K, kAbc, kSell, "5", nullptr, "100.00", "1.00", 2, {}, IDYES,
       "Invalid Retention.", "ok", 0, false, false},
      {"no rate", L, kAbc, kBuy, "10", nullptr, "", "1.00", 0, {}, IDYES, "Invalid Order Rate", "ok ok ok", rateId,
       false, false},
      {"a letter in the rate", L, kAbc, kBuy, "10", nullptr, "99.5a", "1.00", 0, {}, IDYES,
       "Illegal Characters in Rate", "ok ok ok", rateId, false, false},
      {"a minus sign for a plain scrip", L, kAbc, kBuy, "10", nullptr, "-99", "1.00", 0, {}, IDYES,
       "Illegal Characters in Rate", "ok ok ok", rateId, false, false},
      {"three decimals of a plain scrip are kept", L, kAbc, kBuy, "10", nullptr, "99.505", "1.00", 0, {}, IDYES,
       " Please Wait...", "", 0, false, true},
      {"three decimals of a spread", L, kSpread, kBuy, "10", nullptr, "12.505", "1.00", 0, {}, IDYES,
       "Rate more than 2 decimal places.", "ok ok ok", rateId, false, false},
      {"two points", L, kAbc, kBuy, "10", nullptr, "99.5.1", "1.00", 0, {}, IDYES, "Invalid Order Rate", "ok ok ok",
       rateId, false, false},
      {"a rate below half a paisa", L, kAbc, kBuy, "10", nullptr, "0.004", "1.00", 0, {}, IDYES, "Invalid Order Rate",
       "ok", rateId, false, false},
      {"an odd-lot partition while the odd-lot market is off", L, kAbc, kBuy, "10", nullptr, "100.00", "1.00", 0,
       [] { Session().OddLotMarketOff = 1; }, IDYES, "You are not Logged in to OddLot Mkt.", "", 0, false, false},
      {"an ordinary partition while the odd-lot market is off", L, kAbc, kBuy, "10", nullptr, "100.00", "1.00", 0,
       [] {
         Session().OddLotMarketOff = 1;
         // The row before differs only in the partition and is refused, so this change alone lets
         // the order through while the odd-lot market is off.
         ScripMaster().scripMaster[kAbc].PartitionId = 1;
       },
       IDYES, " Please Wait...", "", 0, false, true},
      {"a trailing minus sign of a spread", L, kSpread, kBuy, "10", nullptr, "12-", "1.00", 0, {}, IDYES,
       "Rate having illegal -ve sign.", "ok ok ok", rateId, false, false},
      {"a rate of 0", L, kAbc, kBuy, "10", nullptr, "0", "1.00", 0, {}, IDYES, "Invalid Order Rate", "ok", rateId,
       false, false},
      {"out of range, No", L, kAbc, kBuy, "10", nullptr, "103.00", "1.00", 0, {}, IDNO, "", "", 0, true, false},
      {"out of range, Yes", L, kAbc, kBuy, "10", nullptr, "97.00", "1.00", 0, {}, IDYES, " Please Wait...", "", 0,
       true, true},
      {"no side", L, kAbc, kNone, "10", nullptr, "100.00", "1.00", 0, {}, IDYES, "Order Type Not Selected", "ok", 0,
       false, false},
      {"protection of 100", M, kAbc, kBuy, "10", nullptr, "", "100", 0, {}, IDYES,
       "MarketProtection : MProt can't greater than  99.00 %", "*", 0, false, false},
      {"protection of 99.99", M, kAbc, kBuy, "10", nullptr, "", "99.99", 0, {}, IDYES, " Please Wait...", "", 0,
       false, true},
      {"a market order is not asked about the range", M, kAbc, kBuy, "10", nullptr, "", "20", 0, {}, IDNO,
       " Please Wait...", "", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so each case tears that down and builds a fresh
    // desk. Without this, changes made by a "before" step and the slot taken by a sent order would
    // leak into the next row.
    TearDown();
    SetUp();
    SetOrderEntryScrip(window_, c.scrip, 'T');
    if (c.side == kNone) {
      CheckDlgButton(window_, kOrderEntryBuyRadio, 0);
      CheckDlgButton(window_, kOrderEntrySellRadio, 0);
    } else {
      CheckRadioButton(window_, kOrderEntryBuyRadio, kOrderEntrySellRadio,
                       c.side == kBuy ? kOrderEntryBuyRadio : kOrderEntrySellRadio);
    }
    Type(qty, c.qty);
    CheckDlgButton(window_, kOrderEntryEnableRevealedBox, c.revealed ? 1 : 0);
    Type(rev, c.revealed ? c.revealed : "");
    Type(rateId, c.rate);
    Type(kOrderEntryMarketProtectionEdit, c.protection);
    Type(kOrderEntryClientIdCombo, "C001");
    ComboBox(GetDlgItem(window_, kOrderEntryRetentionCombo)).SetCurSel(c.retention);
    Type(kOrderEntryStatusLine, "");
    // Runs after the rebuild and the typing, because SetUp would otherwise undo its changes to the
    // session and the scrip master.
    if (c.before) c.before();
    yesNo_ = c.answer;
    // Boxes and beeps caused by filling in the window are dropped here, so what follows counts
    // only the effects of the click.
    boxes_.clear();
    ClearTranscript();
    // No row expects the focus on the client field, so finding it on the expected control proves
    // that the validation moved it.
    SetFocus(GetDlgItem(window_, kOrderEntryClientIdCombo));

    Button(GetDlgItem(window_, c.button)).Click();

    EXPECT_EQ(GetDlgItemText(window_, kOrderEntryStatusLine), c.status);
    EXPECT_EQ(Beeps(), c.beeps);
    if (c.focus != 0) {
      EXPECT_EQ(GetFocus(), GetDlgItem(window_, c.focus));
    }
    bool asked = false;
    // Only the range question with its exact text and caption counts; another box in the same run
    // does not set the flag.
    for (const Box& b : boxes_) asked |= b.text == kOutOfRangeQuestion && b.caption == "WARNING";
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(BusySlots(), c.sent ? 1 : 0);
  }
}

// A currency rate is held in ten-thousandths in 32 bits: 214748.3647 becomes 2147483647, the
// largest value that fits, and 214748.3648 is one unit too many. At the other end 0.00001 is a
// tenth of a unit and is refused with the same text.
TEST_F(ValidateOrderEntryTest, ACurrencyRateWhoseUnitsPass32BitsIsOutOfBounds) {
  // Turns the price range check off, since rates this far from 80.0000 would otherwise raise its
  // question.
  OrderValidation().fixedSettings->onFlag = 44;
  SetOrderEntryScrip(window_, kAbc, 'T');
  // The equity pair made to show the currency contract.
  for (int id : {kOrderEntryEquityNameCombo, kOrderEntryEquityCodeCombo}) {
    const ComboBox combo(GetDlgItem(window_, id));
    combo.SetItemData(combo.CurSel(), kCurrency);
  }
  // ValidateOrderEntry is called directly here, with no button press to read the controls, so the
  // texts it judges are put straight into the window state.
  OrderEntryReadTexts& t = OrderEntryWindow().texts;
  t.QtyText = t.RevQtyText = "1";
  t.SideText = "BUY";
  struct Case {
    const char* rate;
    int result;
    const char* status;
  };
  const Case cases[] = {{"214748.3647", 1, ""}, {"214748.3648", 0, "Invalid Order Rate"}, {"0.00001", 0, "Invalid Order Rate"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Type(kOrderEntryStatusLine, "");
    t.RateText = c.rate;
    EXPECT_EQ(ValidateOrderEntry(kCurrency, kOriginLimit), c.result);
    EXPECT_EQ(GetDlgItemText(window_, kOrderEntryStatusLine), c.status);
  }
  // Validation by itself takes no request slot, even for the rate it accepts; sending is a later
  // step.
  EXPECT_EQ(BusySlots(), 0);
}

}  // namespace
