// The trades window's saves: which trades each binary save takes, the
// currency save's text, the boxes of an empty list, a book without currency
// trades, a missing scrip, and a file that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/trades/files/tests/trade_files_fixture.h"
#include "workstation/trades/saves/trade_saves.h"

using namespace tradefilestest;

namespace {

// Stands in for the window: rows_ is the list's row count, with a negative value for a list that
// cannot be read, and path_ is the file the user picks. Dialog kinds and box texts are recorded in
// order for the tests to compare.
class TradeSavesTest : public TradeFilesTest {
 protected:
  void SetUp() override {
    TradeFilesTest::SetUp();
    ResetTradeSaves();
    TradeSavesContext& c = TradeSaves();
    c.session = TestSession;
    c.listRowCount = [this]() -> std::optional<int32_t> {
      if (rows_ < 0) return std::nullopt;
      return rows_;
    };
    c.chooseSaveFile = [this](int kind) {
      dialogs_.push_back(kind);
      return path_;
    };
    c.showBox = [this](std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    c.waitCursor = [](bool) {};
    c.focusList = [] {};
    c.beep = [] {};
    path_ = (dir_ / "save.bin").string();
  }
  void TearDown() override {
    // The hooks capture this fixture, so they must be gone before it is destroyed.
    ResetTradeSaves();
    TradeFilesTest::TearDown();
  }
  // The trade numbers of a binary save's records, after its header.
  std::vector<uint32_t> SavedNumbers() {
    const std::vector<uint8_t> b = FileBytes(path_);
    std::vector<uint32_t> numbers;
    // The result {0} marks a short file or a wrong header; no case expects trade number 0, so the
    // comparison then fails.
    if (b.size() < 24 || std::vector<uint8_t>(b.begin(), b.begin() + 24) != GoldenHeader('V', 'T')) return {0};
    // Records are 144 bytes behind a 24-byte header. Only one byte of the trade number is read, so
    // the test's numbers must stay below 256.
    for (size_t at = 24; at + 144 <= b.size(); at += 144) numbers.push_back(b[at + 16]);
    return numbers;
  }
  int32_t rows_ = 0;
  std::string path_;
  std::vector<int> dialogs_;
  std::vector<std::string> boxes_;
};

// One book holds a trade of every sort, and each save must pick exactly its own from it.
TEST_F(TradeSavesTest, EachBinarySaveTakesItsKindOfTrade) {
  Book({.scripId = "AEQ", .number = 1});                      // normal
  Book({.scripId = "AEQ", .number = 2, .kind = 'O'});         // odd lot
  Book({.scripId = "EFUT", .number = 3});                     // derivative
  Book({.scripId = "EFUT", .number = 4, .kind = 'O'});        // an odd lot of a derivative: in no save
  Book({.scripId = "CUSDINR", .number = 5});                  // currency: text save only
  Book({.scripId = "NOSUCH", .number = 6});                   // unknown scrip
  Book({.scripId = "AEQ", .number = 7});                      // beyond the list's rows
  // Trade 7 sits at index 6 and would pass as a normal trade. Its absence from the first save
  // shows that the list's row count is the limit, not the book's length.
  rows_ = 6;
  const struct {
    uint32_t command;
    int dialog;
    std::vector<uint32_t> numbers;
    const char* saved;
  } cases[] = {{kSaveNormalTrades, 4, {1}, "MESSAGE: Normal Trades saved in file : "},
               {kSaveOddLotTrades, 5, {2}, "MESSAGE: Oddlot Trades saved in file : "},
               {kSaveDerivativeTrades, 4, {3}, "MESSAGE: Derivative Trades saved in file : "}};
  // All three saves go to the same path, so each must also replace the contents of the one before.
  for (const auto& c : cases) {
    boxes_.clear();
    dialogs_.clear();
    EXPECT_TRUE(SaveTradesFromMenu(c.command));
    EXPECT_EQ(dialogs_, std::vector<int>{c.dialog}) << c.command;
    EXPECT_EQ(SavedNumbers(), c.numbers) << c.command;
    EXPECT_EQ(boxes_, std::vector<std::string>{c.saved + path_}) << c.command;
  }
  // A command that belongs to no save is reported as not handled.
  EXPECT_FALSE(SaveTradesFromMenu(1207));
}

// The normal trade is left out, while the odd lot is taken: the currency save looks at the
// segment, not at the kind. The kind letter follows the order id directly, and rate 451234 comes
// out as 4512.34.
TEST_F(TradeSavesTest, CurrencySaveText) {
  Book({.scripId = "AEQ", .number = 1});
  Book({.scripId = "CUSDINR", .number = 2, .side = 'S', .kind = 'O', .quantity = 3, .rate = 451234,
        .orderId = 1234000000009, .client = "FX1"});
  rows_ = 2;
  path_ = (dir_ / "fx.csv").string();
  EXPECT_EQ(SaveCurrencyTrades(), 1);
  EXPECT_EQ(dialogs_, std::vector<int>{31});
  EXPECT_EQ(ReadFile(path_),
            "Trader Id,Buy/Sell,Quantity, Scrip Code,Rate,Order ID,Trade ID,Client Id,Client Type,Deal Code\n"
            "101,S,3,900001,4512.34,1234000000009O,2,FX1,CLIENT,7\n");
  EXPECT_EQ(boxes_, std::vector<std::string>{"MESSAGE: Currency Trades Saved in File " + path_});
}

TEST_F(TradeSavesTest, NothingToSaveAndFailuresShowTheirBoxesAndNoSuccess) {
  rows_ = 0;
  for (uint32_t command : {kSaveNormalTrades, kSaveOddLotTrades, kSaveDerivativeTrades, kSaveCurrencyTrades})
    SaveTradesFromMenu(command);
  // With an empty list the user is told so before any file is asked for.
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Info: No Normal Trades present!!", "Info: No Trades present!!",
                                              "Info: No Derivative Trades present!!",
                                              "Info: Currency Trades are not present in Saudas!"}));
  boxes_.clear();
  // Makes the row count hook return nullopt, which has its own box, apart from that of an empty
  // list.
  rows_ = -1;
  SaveTradesFromMenu(kSaveOddLotTrades);
  EXPECT_EQ(boxes_, std::vector<std::string>{
                        "ERROR: Unable to read from list View\n Can not Save Odd Lot Trades !!"});

  Book({.scripId = "AEQ", .number = 1});
  rows_ = 1;
  boxes_.clear();
  // The folder does not exist, so the open itself fails.
  path_ = (dir_ / "no-folder" / "save.bin").string();
  SaveTradesFromMenu(kSaveNormalTrades);
  EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: Can't Open Normal Trades Save-file :  " + path_});

  boxes_.clear();
  // This Linux device opens normally but refuses the data, which reaches the write failure path.
  // Header and one record are only 168 bytes, so the error may not show until the buffer is
  // flushed at the close.
  path_ = "/dev/full";
  SaveTradesFromMenu(kSaveNormalTrades);
  EXPECT_EQ(boxes_, std::vector<std::string>{"ERROR: Error writing to file /dev/full"});
}

// An unknown scrip ends the save in the middle, with one error box and no success box.
TEST_F(TradeSavesTest, CurrencySaveStopsAtAMissingScrip) {
  Book({.scripId = "CUSDINR", .number = 1});
  Book({.scripId = "NOSUCH", .number = 2});
  Book({.scripId = "CUSDINR", .number = 3});
  rows_ = 3;
  path_ = (dir_ / "fx.csv").string();
  EXPECT_EQ(SaveCurrencyTrades(), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Error: Scrip not present"});
  const std::string text = ReadFile(path_);
  // The two lines are the column line and trade 1; trade 3 is never reached, and the partial file
  // is kept.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

}  // namespace
