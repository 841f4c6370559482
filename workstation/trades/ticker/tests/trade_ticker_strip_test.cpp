// The trades ticker strip: hidden until the first line, then the newest line
// on the right and the one before it on the left with the separator, each in
// its side's colour; its place above the ticker window; an offscreen screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/qt/display.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/ticker/trade_ticker_strip.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

intptr_t PlainProc(Hwnd, uint32_t message, WParam, LParam) { return message == 0x0110 ? 1 : 0; }

const DialogTemplate kMain{"KDPMAIN", "KDP", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, DlgRect{0, 0, 300, 120},
                           DialogFont{"System", 10}, {}};
const DialogTemplate kTicker{"TICKERWIN", "", WS_CHILD | WS_VISIBLE | DS_SETFONT, DlgRect{0, 100, 300, 14},
                             DialogFont{"System", 10}, {}};

class TradeTickerStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTrades();
    ResetTradeTickerStrip();
    ASSERT_EQ(AllocTradeTicker(), 1);
  }
  void TearDown() override {
    if (main_) DestroyWindow(main_);
    ResetTradeTickerStrip();
    ResetTrades();
  }
  void Create() {
    main_ = CreateDialog(kMain, 0, PlainProc);
    ticker_ = CreateDialog(kTicker, main_, PlainProc);
    strip_ = CreateTradeTickerWindow(main_, ticker_);
    ASSERT_NE(strip_, 0u);
  }
  void Line(const char* text, char side) {
    ASSERT_TRUE(AddTickerLine(text, side));
    Trades().tickerShownCount = std::min(2, Trades().tickerShownCount + 1);  // as the booking does
    RefreshTradeTickerStrip();
  }
  Hwnd main_ = 0, ticker_ = 0, strip_ = 0;
};

TEST_F(TradeTickerStripTest, LinesHalvesAndColours) {
  Create();
  EXPECT_FALSE(IsWindowVisible(strip_));
  const Rect item{0, 0, 400, 20};
  const TradesColours colours = DefaultTradesColours();
  EXPECT_TRUE(TradeTickerLines(item, colours).empty());
  Line("B 10 AEQ 123.45", 'B');
  EXPECT_TRUE(IsWindowVisible(strip_));
  auto lines = TradeTickerLines(item, colours);
  ASSERT_EQ(lines.size(), 1u);  // right half only, no separator
  EXPECT_EQ(lines[0].text, "B 10 AEQ 123.45");
  EXPECT_EQ(lines[0].rect.left, 201);
  EXPECT_EQ(lines[0].colour, colours.buy);
  Line("S 5 BSPREAD 1.00", 'S');
  Line("? 1 X 1", 'Q');
  lines = TradeTickerLines(item, colours);
  ASSERT_EQ(lines.size(), 3u);
  struct Expected {
    const char* text;
    ColorRef colour;
    int left, right;
  };
  const Expected expected[] = {{"? 1 X 1", RGB(0, 0, 0), 201, 400},
                               {"S 5 BSPREAD 1.00", colours.sell, 6, 197},
                               {"|", RGB(0, 0, 0), 197, 200}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].text, expected[i].text);
    EXPECT_EQ(lines[i].colour, expected[i].colour) << i;
    EXPECT_EQ(lines[i].rect.left, expected[i].left) << i;
    EXPECT_EQ(lines[i].rect.right, expected[i].right) << i;
  }
  // What other threads read of the strip: the two texts drawn, newest first.
  EXPECT_EQ(TradeTickerShownTexts(), (std::vector<std::string>{"? 1 X 1", "S 5 BSPREAD 1.00"}));
}

TEST_F(TradeTickerStripTest, PlacedDirectlyAboveTheTicker) {
  Create();
  Rect ticker{}, strip{};
  GetWindowRect(ticker_, &ticker);
  GetWindowRect(strip_, &strip);
  const TradeTickerPlacementRecord& p = TradeTickerPlacement();
  EXPECT_EQ(p.tickerWidth, ticker.right - ticker.left);
  EXPECT_EQ(p.height, strip.bottom - strip.top);
  Rect outer{};
  GetWindowRect(main_, &outer);
  EXPECT_EQ(strip.bottom, outer.bottom - (ticker.bottom - ticker.top));
}

TEST_F(TradeTickerStripTest, Screenshot) {
  char program[] = "workstation_trades_ticker_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Create();
  Line("B 10 AEQ 123.45", 'B');
  Line("S 5 CUSDINR 45.1234", 'S');
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path folder = (dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_GT(fs::file_size(written[0]), 1000u);
}

}  // namespace
