// Trade slips through the print layer's text files: slip 12 in both layouts,
// the odd-lot order id, a currency rate with four decimals, and the timer that
// prints one slip a tick only while online printing is on.
#include <gtest/gtest.h>

#include <string>

#include "workstation/trades/files/tests/trade_files_fixture.h"
#include "workstation/trades/files/trade_files.h"
#include "workstation/trades/files/trade_slips.h"

using namespace tradefilestest;

namespace {

// Each test starts with a fresh slip state whose printer writes text into the test folder. The
// hooks read the three members below at every call, so a test can switch printing, layout or
// trader after SetUp and the next slip follows.
class TradeSlipsTest : public TradeFilesTest {
 protected:
  void SetUp() override {
    TradeFilesTest::SetUp();
    // The reset comes before the reference is taken, since it replaces the state object and would
    // leave an earlier reference dangling.
    ResetTradeSlips();
    TradeSlipState& s = TradeSlips();
    s.settings = platform::ParsePrintSettings((dir_ / "print").string(), "text");
    s.context.onlinePrinting = [this] { return printing_; };
    s.context.newFormat = [this] { return newFormat_; };
    s.context.memberId = [] { return 1001; };
    s.context.traderId = [this] { return trader_; };
    ASSERT_NE(OpenSlipPrinter(), nullptr);
  }
  void TearDown() override {
    // Resetting also drops the hooks that captured this fixture, so none of them outlives it.
    ResetTradeSlips();
    TradeFilesTest::TearDown();
  }
  // Prints the slip of trade `index` and returns the job's text.
  std::string Slip(int32_t index) {
    // Printing reads the index but leaves it where it is; the timer procedure moves it on, so the
    // trade is picked here.
    Trades().nextSlipToPrint = index;
    PrintTradeSlip(TradeSlips().printer.get());
    EXPECT_TRUE(TradeSlips().lastJob.ok) << TradeSlips().lastJob.error;
    return ReadFile(TradeSlips().lastJob.file);
  }
  bool printing_ = true;
  bool newFormat_ = true;
  int32_t trader_ = 101;
};

void BookTwelve() {
  // Eleven trades fill indexes 0 to 10, so trade number 512 lands at index 11 and its slip carries
  // number 12.
  for (uint32_t n = 1; n <= 11; ++n) Book({.number = n});
  Book({.number = 512, .side = 'S', .orderId = 1234000000077, .client = "CL12"});
}

TEST_F(TradeSlipsTest, TheTwelfthSlipInTheNewLayout) {
  BookTwelve();
  // The blanks follow from the field widths: the 17-character date is right-aligned in 85, which
  // leaves 68 blanks, and five more stand in the format before it, giving 73.
  const std::string expected =
      std::string(57, ' ') + "KUDRIN Stock Exchange Ltd.\n"
      "Slip No. : 12                UserId : 1001/101" + std::string(73, ' ') + "Date : 15/12/2026\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "B/S     ScripId               ScripCode     Qty.       Rate    ClientId                OrdId    TrdId    TrdTime  OrdTime\n"
      "\n"
      "\n"
      "S                         AEQ  500010        10     100.00        CL12       1234000000077L   512  10:11:12 09:30:05\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "----------------------------------------------------------------------------------------------------------------------------------\n"
      "\f\n";
  EXPECT_EQ(Slip(11), expected);
}

TEST_F(TradeSlipsTest, TheOldLayoutHasBoughtFromAndSoldToColumns) {
  newFormat_ = false;
  BookTwelve();
  const std::string text = Slip(0);
  EXPECT_NE(text.find("                              Bought From                                                              Sold To\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("\n             10  100.00          C1  1000000001L            AEQ 500010"), std::string::npos)
      << text;
}

TEST(TradeSlipLines, OddLotOrderIdsCurrencyRatesAndTradesLeftOut) {
  ScripMasterRecord equity{}, currency{};
  equity.ScripCode = 500010;
  equity.Segment = 'E';
  currency.ScripCode = 900001;
  currency.Segment = 'X';
  TradeRecord t = FreeTradeRecord();
  SetTradeText(t.ScripId, "AEQ");
  SetTradeText(t.ClientId, "C1");
  t.Side = 'B';
  t.Kind = 'O';
  // An odd-lot id keeps the thousand-millions and puts the trader in the last three digits: 1234 *
  // 1000 + 5 prints as 1234005O.
  t.OrderId = 1234567890123;  // 1234 thousand-millions
  // The same stored rate prints as 4512.34 for the equity, in hundredths, and as 45.1234 for the
  // currency, in ten-thousandths.
  t.Rate = 451234;
  t.Quantity = 3;
  t.TradeNumber = 9;
  const std::string oddLot = SlipTradeLineText(t, &equity, true, 5);
  EXPECT_NE(oddLot.find(" 1234005O "), std::string::npos) << oddLot;
  EXPECT_NE(oddLot.find(" 4512.34 "), std::string::npos) << oddLot;
  t.Kind = 'L';
  const std::string fx = SlipTradeLineText(t, &currency, true, 5);
  EXPECT_NE(fx.find(" 45.1234 "), std::string::npos) << fx;
  EXPECT_EQ(SlipTradeLineText(t, nullptr, true, 5), "");
  t.Side = 'X';
  EXPECT_EQ(SlipTradeLineText(t, &equity, true, 5), "");
}

TEST_F(TradeSlipsTest, TheTimerPrintsOneSlipATickOnlyWhilePrintingIsOn) {
  Book({.number = 1});
  Book({.number = 2});
  Trades().nextSlipToPrint = 0;
  printing_ = false;
  TradeSlipTimerProc(0, 0, kTradeSlipTimer, 0);
  EXPECT_EQ(Trades().nextSlipToPrint, 0);
  printing_ = true;
  TradeSlipTimerProc(0, 0, 805, 0);
  EXPECT_EQ(Trades().nextSlipToPrint, 0);
  // Two trades and three ticks: the third tick finds the index equal to the trade count and prints
  // nothing, which leaves two job files.
  for (int tick = 0; tick < 3; ++tick) TradeSlipTimerProc(0, 0, kTradeSlipTimer, 0);
  EXPECT_EQ(Trades().nextSlipToPrint, 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "print"), std::filesystem::directory_iterator()),
            2);
}

}  // namespace
