/*
 * Checks limit captions and warning boxes from the plain calculations up to real windows. The
 * first tests call the amount text and the band decision directly, with values and no windows. The
 * fixture tests then run the whole path: a test edits figures_ or a hook, UpdateLimitCaptions
 * reads them through the hooks, and the outcome is read back from window titles, dialog text and
 * visibility. Caption and warning state is shared through LimitCaptions() and LimitWarnings(), so
 * the fixture resets both before and after each of its tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/qt/display.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/warnings/limit_captions.h"
#include "workstation/limits/warnings/limit_warning_boxes.h"

namespace {

using platform::Hwnd;

// The amount is cut, not rounded, to two digits: 99999.99 rupees is 0.9999 lakh and must read
// 0.99, since 1.00 would promise more than is left. A negative amount reads 0.00. The number is
// padded to 13 characters before " L", which 1e13 nearly fills.
TEST(LimitAmountText, LakhsAndTwoDigitsRightAligned) {
  struct Case {
    double rupees;
    const char* text;
  } cases[] = {{-5.0, "         0.00 L"},      {1234567.0, "        12.34 L"}, {25000.0, "         0.25 L"},
               {99999.99, "         0.99 L"},  {0.0, "         0.00 L"},      {1e13, " 100000000.00 L"}};
  for (const Case& c : cases) EXPECT_EQ(LimitAmountText(c.rupees), c.text) << c.rupees;
}

// The percentage is the used share of the limit: with 35000 of 100000 rupees available, 65000 are
// used, which gives 65. Band 60 stands for no warning. Bands 70, 80, 90 and 100 start at their own
// percentage, and 100 also covers everything above it, such as 120.
TEST(GrossWarningBands, SixtyFiveSeventyTwoSeventyFiveEightyOne) {
  // Limit 1 lakh; each row: available rupees, box visible, expected action and percentage.
  struct Case {
    double available;
    bool visible;
    GrossWarningStep::Action action;
    int32_t percent, band;
  } cases[] = {
      {35000, false, GrossWarningStep::kHide, 65, 60},     // 65 %: no band, percentage changed
      {28000, false, GrossWarningStep::kShow, 72, 70},     // 72 %: band 70 entered
      {25000, false, GrossWarningStep::kNothing, 75, 70},  // 75 %, box closed: same band
      {19000, false, GrossWarningStep::kShow, 81, 80},     // 81 %: band 80
      {18000, true, GrossWarningStep::kShow, 82, 80},      // the box is open: the new percentage
      {18000, true, GrossWarningStep::kNothing, 82, 80},   // unchanged
      {9000, false, GrossWarningStep::kShow, 91, 90},
      {0, false, GrossWarningStep::kShow, 100, 100},
      {-20000, false, GrossWarningStep::kNothing, 120, 100},  // same band, box closed
      {-20000, true, GrossWarningStep::kShow, 120, 100},
      {100000, false, GrossWarningStep::kHide, 0, 60},
  };
  // One side runs through all the rows, so each row starts from the percentage and band the row
  // before it left. Reordering or inserting rows changes the expected actions of those that
  // follow.
  GrossWarningSide side;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    const GrossWarningStep step = NextGrossWarning(side, 1, c.available, c.visible);
    EXPECT_EQ(step.action, c.action);
    EXPECT_EQ(step.percent, c.percent);
    EXPECT_EQ(step.band, c.band);
  }
  EXPECT_EQ(side.lastPercent, 0);
}

// A limit of 0 or -1 yields band 60 even with -500000 rupees available, so no percentage is ever
// worked out against such a limit here.
TEST(GrossWarningBands, NoLimitHasNoBand) {
  GrossWarningSide side{72, 70};
  for (int32_t limit : {0, -1}) {
    // A fresh copy per limit makes both start from 72 % in band 70, as if a warning had been
    // given. The second call on the same copy finds that state already cleared and so has nothing
    // to do.
    GrossWarningSide s = side;
    const GrossWarningStep step = NextGrossWarning(s, limit, -500000, true);
    EXPECT_EQ(step.band, 60);
    EXPECT_EQ(step.action, GrossWarningStep::kHide);  // hides a shown box once
    EXPECT_EQ(NextGrossWarning(s, limit, -500000, true).action, GrossWarningStep::kNothing);
  }
}

class LimitCaptionTest : public ::testing::Test {
 protected:
  // The reset comes first because the hooks and box handles set below live in the shared state and
  // would be wiped by a later one.
  void SetUp() override {
    ResetLimitCaptions();
    ResetLimitWarnings();
    orderEntry_ = platform::CreateWindowEx(0, "STATIC", "Order Entry", platform::WS_POPUP, 0, 0, 100, 50, 0, 0, 0, nullptr);
    oddLot_ = platform::CreateWindowEx(0, "STATIC", "Grab Odd Lots", platform::WS_POPUP, 0, 0, 100, 50, 0, 0, 0, nullptr);
    platform::ShowWindow(orderEntry_, platform::SW_SHOW);
    platform::ShowWindow(oddLot_, platform::SW_SHOW);
    // Available buy and sell are in rupees, the two gross limits after them in lakhs. For 'E',
    // 25000 of 1 lakh is left to buy, so 75 % is used; for selling it is 50 %.
    figures_['E'] = {25000.0, 50000.0, 1, 1};
    figures_['X'] = {1234567.0, -3.0, 20, 20};
    figures_['D'] = {500000.0, 500000.0, 10, 10};
    LimitCaptionHooks& h = LimitCaptions().hooks;
    // The map is read on each call, so a test can change figures_ between two updates. A segment
    // without an entry gets a value-initialised one instead of failing.
    h.segmentFigures = [this](char segment) { return figures_[segment]; };
    h.buyLimitCheck = [] { return 'Y'; };
    h.sellLimitCheck = [] { return 'N'; };
    h.orderEntryScrip = [this]() -> const ScripMasterRecord* { return scripSet_ ? &scrip_ : nullptr; };
    h.orderEntryWindow = [this] { return orderEntry_; };
    h.oddLotWindow = [this] { return oddLot_; };
    h.setFastOrderEntryTitle = [this] { ++titles_; };
    h.setStopLossTitle = [this] { ++titles_; };
    CreateBuyLimitWarningBox(0);
    CreateSellLimitWarningBox(0);
  }
  // The box handles are read from LimitWarnings(), so the boxes must be destroyed before the reset
  // forgets them.
  void TearDown() override {
    platform::DestroyWindow(LimitWarnings().buyBox);
    platform::DestroyWindow(LimitWarnings().sellBox);
    platform::DestroyWindow(orderEntry_);
    platform::DestroyWindow(oddLot_);
    ResetLimitCaptions();
    ResetLimitWarnings();
  }
  std::string Text(Hwnd w) { return platform::GetWindowText(w); }

  std::map<char, SegmentLimitFigures> figures_;
  ScripMasterRecord scrip_{};
  bool scripSet_ = false;
  Hwnd orderEntry_ = 0;
  Hwnd oddLot_ = 0;
  int titles_ = 0;
};

// Without a scrip the order entry caption falls back to the equity figures. Segment 'F' must show
// the 'D' figures, 5.00 L each; figures_ has no 'F' entry, so a lookup by the scrip's own letter
// would show 0.00 L.
TEST_F(LimitCaptionTest, CaptionsBySegmentAndIssue) {
  struct Case {
    bool scrip;
    char segment;
    int16_t issue;
    const char* orderEntry;
  } cases[] = {
      {false, 0, 0, " Order Entry EQX -  Buy Limit: [         0.25 L], Sell Limit: [         0.50 L] "},
      {true, 'E', 1, " Order Entry EQX -  Buy Limit: [         0.25 L], Sell Limit: [         0.50 L]  IPO"},
      {true, 'E', 2, " Order Entry EQX -  Buy Limit: [         0.25 L], Sell Limit: [         0.50 L]  Relist"},
      {true, 'F', 3, " Order Entry EDX -  Buy Limit: [         5.00 L], Sell Limit: [         5.00 L]  PCAS"},
      {true, 'X', 0, " Order Entry CDX -  Buy Limit: [        12.34 L], Sell Limit: [         0.00 L] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orderEntry);
    scripSet_ = c.scrip;
    scrip_.Segment = c.segment;
    scrip_.InstrumentType = c.issue;
    UpdateLimitCaptions();
    EXPECT_EQ(Text(orderEntry_), c.orderEntry);
    // The odd lot window keeps the equity figures.
    EXPECT_EQ(Text(oddLot_), " Grab Odd Lots EQX -  Buy Limit: [         0.25 L], Sell Limit: [         0.50 L]");
  }
  EXPECT_EQ(LimitCaptions().current.grossBuyLimit, 20);  // the currency segment's, copied
  // Five rows, each calling both title hooks once.
  EXPECT_EQ(titles_, 10);  // the fast order entry and stop-loss windows each time
}

TEST_F(LimitCaptionTest, BuyBoxShowsOnANewBandAndOkSilencesIt) {
  const Hwnd box = LimitWarnings().buyBox;
  ASSERT_NE(box, Hwnd(0));
  EXPECT_FALSE(platform::IsWindowVisible(box));
  UpdateLimitCaptions();  // 75 % of 1 lakh used
  EXPECT_TRUE(platform::IsWindowVisible(box));
  EXPECT_EQ(platform::GetDlgItemText(box, kBuyWarningText), "Gross Buy Limit utilization reached to 75%");
  EXPECT_EQ(platform::GetWindowText(box), "Warning!");
  EXPECT_FALSE(platform::IsWindowVisible(LimitWarnings().sellBox));  // the sell switch is off

  // OK without the tick: hidden, not silenced; the next band warns again.
  platform::SendMessage(box, platform::WM_COMMAND, platform::IDOK, 0);
  EXPECT_FALSE(platform::IsWindowVisible(box));
  EXPECT_EQ(platform::GetDlgItemText(box, kBuyWarningText), "");
  // 85000 of 100000 is now used. That is 85 %, which enters band 80 from band 70, so the hidden
  // box opens again.
  figures_['E'].availableBuy = 15000.0;
  UpdateLimitCaptions();
  EXPECT_TRUE(platform::IsWindowVisible(box));
  EXPECT_EQ(platform::GetDlgItemText(box, kBuyWarningText), "Gross Buy Limit utilization reached to 85%");

  // OK with the tick: buy warnings stop; the sell box still warns.
  platform::CheckDlgButton(box, kWarningSilenceBox, platform::BST_CHECKED);
  platform::SendMessage(box, platform::WM_COMMAND, platform::IDOK, 0);
  EXPECT_EQ(LimitWarnings().buySilenced, 1);
  // With nothing left to buy, the use is 100 %, a new band that would open the box if the side
  // were not silenced. Selling stands at 95 %.
  figures_['E'].availableBuy = 0.0;
  figures_['E'].availableSell = 5000.0;
  LimitCaptions().hooks.sellLimitCheck = [] { return 'Y'; };
  UpdateLimitCaptions();
  EXPECT_FALSE(platform::IsWindowVisible(box));
  EXPECT_TRUE(platform::IsWindowVisible(LimitWarnings().sellBox));
  EXPECT_EQ(platform::GetDlgItemText(LimitWarnings().sellBox, kSellWarningText),
            "Gross Sell Limit utilization reached to 95%");
}

TEST_F(LimitCaptionTest, AnEmptyTextOrTheOtherSidesMessageLeavesTheBoxHidden) {
  const Hwnd box = LimitWarnings().buyBox;
  SendLimitWarning(kBuyWarningSide, "");
  EXPECT_FALSE(platform::IsWindowVisible(box));
  SendLimitWarning(kSellWarningSide, "Gross Sell Limit utilization reached to 70%");
  // This puts the sell side's number into the buy box itself, whereas SendLimitWarning above picks
  // the box by side. The box has to check wParam, not just the message.
  platform::SendMessage(box, ipc::AM_LIMIT_WARNING, kSellWarningSide, 0);
  EXPECT_FALSE(platform::IsWindowVisible(box));
  platform::DestroyWindow(box);
  EXPECT_EQ(LimitWarnings().buyBox, Hwnd(0));
}

TEST_F(LimitCaptionTest, ScreenshotOfTheBuyWarning) {
  char program[] = "workstation_limits_warnings_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // The renderer shows windows made while it runs.
  for (Hwnd w : {LimitWarnings().buyBox, LimitWarnings().sellBox, orderEntry_, oddLot_}) platform::DestroyWindow(w);
  // The old handles are dead, so they are cleared for the window hooks and for TearDown. With
  // these windows gone and the sell check at 'N', the buy box is the one window left to capture,
  // hence the single screenshot expected below.
  orderEntry_ = oddLot_ = 0;
  CreateBuyLimitWarningBox(0);
  CreateSellLimitWarningBox(0);
  UpdateLimitCaptions();
  platform::PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir)
                                                   : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / program;
  std::filesystem::create_directories(folder);
  const auto shots = display.WriteScreenshots(folder);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].filename().string().find("Warning"), std::string::npos);
  EXPECT_GT(std::filesystem::file_size(shots[0]), 2000u);
}

}  // namespace
