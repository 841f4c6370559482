// The admin trade CSV log: golden lines, the part switch at the size limit,
// the opening past full parts, and the next day's rotation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "workstation/admin/trades/admin_trade_csv.h"

namespace fs = std::filesystem;

namespace {

// Base record the tests change one field at a time. tradeTime holds date and time in one text,
// which the line splits into its Time and Date columns, and the client id carries two trailing
// blanks that the line drops.
AdminTradeRecord GoldenTrade() {
  AdminTradeRecord r{};
  r.exchangeOrderId = 1'234'567'890'123LL;
  r.traderId = 101;
  r.scripCode = 500010;
  r.tradeNumber = 7001;
  r.rate = 75025;
  r.quantity = 100;
  r.dealCode = 55;
  r.clientTypeCode = 30;
  r.kind = 'L';
  r.side = 'B';
  r.scripIndex = 0;
  std::strcpy(r.tradeTime, "2026-12-15:10:11:12");
  std::strcpy(r.clientId, "CL0001  ");
  r.pendingQuantity = 40;
  r.locationId = 123456789012345LL;
  r.settlementNumber = 245;
  return r;
}

// The 15-letter name is longer than the line's scrip column, which cuts it to 11 letters:
// RELIANCELIM. The group keeps its trailing blank, and segment 'E' prints as 1 where 'F' prints as
// 2.
const AdminTradeScripFacts kScrip{"RELIANCELIMITED", "INE002A01018", "A ", 'E'};

TEST(AdminTradeCsv, GoldenHeaderAndLines) {
  EXPECT_EQ(AdminTradeCsvHeader(),
            "MemId,TdrId,SCd,ScId,Rt,Qty,PendQty,Reserve,Time,Date,ClId,TrnId,TrnTyp,Buy/Sell,TradeId,"
            "Client Type,ISINCd,ScrGrp,SettNo,OrdTimestamp,RectFlag,LocationId,Segment\n");
  // After quantity 100 come the pending 40 and the deal code 55 in the Reserve column. The empty
  // field behind settlement 245 is OrdTimestamp.
  const std::string golden =
      "1001,101,500010,RELIANCELIM,75025,100,40,55,10:11:12,2026-12-15,CL0001,1234567890123,L,B,7001,CLIENT,"
      "INE002A01018,A ,245,,11,123456789012345,1\n";
  AdminTradeRecord t = GoldenTrade();
  EXPECT_EQ(AdminTradeCsvLine(1001, t, kScrip, AdminTradeRectFlag(t, false), true), golden);

  // The RectFlag of each state, the pending quantity the host did not give,
  // the deal code the site setting leaves out, a derivative, a formula-like id.
  const struct {
    const char* name;
    const char* status;
    bool rectification;
    int flag;
  } flags[] = {{"trade", "", false, 11}, {"rectification", "", true, 12},
               {"accepted", "A", true, 17}, {"rejected", "R", false, 18}};
  // A status decides the flag before the rectification argument does: "A" with true gives 17
  // rather than 12, and "R" with false still gives 18.
  for (const auto& f : flags) {
    std::strcpy(t.rectStatus, f.status);
    EXPECT_EQ(AdminTradeRectFlag(t, f.rectification), f.flag) << f.name;
  }
  // The loop left "R" in rectStatus, so the record is built anew before the next variation.
  t = GoldenTrade();
  t.pendingQuantity = -1;
  std::strcpy(t.clientId, "=cmd|x");
  const AdminTradeScripFacts future{"NIFTY FUT", "", "", 'F'};
  // The pending -1 prints as 0, and the id starting with '=' gets a leading apostrophe so that a
  // spreadsheet takes it as text. Reserve is 0 although dealCode is 55 and the last argument is
  // true.
  EXPECT_EQ(AdminTradeCsvLine(1001, t, future, 12, true),
            "1001,101,500010,NIFTY FUT,75025,100,0,0,10:11:12,2026-12-15,'=cmd|x,1234567890123,L,B,7001,CLIENT,"
            ",,245,,12,123456789012345,2\n");
  t = GoldenTrade();
  // With the last argument false the same equity trade keeps its pending 40, but its deal code
  // prints as 0.
  EXPECT_NE(AdminTradeCsvLine(1001, t, kScrip, 11, false).find(",100,40,0,10:11:12,"), std::string::npos);
}

// Gives each test a folder of its own, named by process id and test name so that parallel runs do
// not meet. The log is shared state, so it is reset before and after each test; otherwise a small
// partLimit would carry over.
class AdminTradeCsvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("admincsv_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ResetAdminTradeCsv();
  }
  void TearDown() override {
    ResetAdminTradeCsv();
    fs::remove_all(folder_);
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path Part(int n) { return AdminTradeCsvPath(folder_, 1001, 15, n); }
  fs::path folder_;
};

TEST_F(AdminTradeCsvFiles, APartFullInTheMiddleOfABatchIsClosedAfterThatWrite) {
  const std::string header = AdminTradeCsvHeader();
  // The header and 30 more bytes fit. The batch below is 42 bytes, so it crosses the limit by 12
  // inside its second line, yet it must land whole in part 1.
  AdminTradeCsv().partLimit = header.size() + 30;
  ASSERT_TRUE(CreateAdminTradeCsv(folder_, 1001, 15, true));
  EXPECT_EQ(Part(1).filename(), "1001AD2TR1501.csv");
  const std::string batch = std::string(20, 'a') + "\n" + std::string(20, 'b') + "\n";  // one write past the limit
  ASSERT_TRUE(WriteAdminTradeCsv(batch));
  // This write finds part 1 full and opens part 2, which starts with its own header.
  ASSERT_TRUE(WriteAdminTradeCsv("next\n"));
  ASSERT_TRUE(CloseAdminTradeCsv());
  EXPECT_EQ(Read(Part(1)), header + batch);
  EXPECT_EQ(Read(Part(2)), header + "next\n");
  EXPECT_FALSE(WriteAdminTradeCsv("closed\n"));
}

TEST_F(AdminTradeCsvFiles, OpeningMovesPastFullPartsAndAppends) {
  const std::string header = AdminTradeCsvHeader();
  AdminTradeCsv().partLimit = 400;
  // 420 bytes is over the limit and 400 is exactly at it; both count as full. Each stream is a
  // temporary, closed at the end of its statement, so the sizes are on disk before the log looks
  // at them.
  std::ofstream(Part(1)) << std::string(420, 'x');
  std::ofstream(Part(2)) << std::string(400, 'y');
  std::ofstream(Part(3)) << header << "kept\n";
  ASSERT_TRUE(CreateAdminTradeCsv(folder_, 1001, 15, false));
  EXPECT_EQ(AdminTradeCsv().part, 3);
  ASSERT_TRUE(WriteAdminTradeCsv("added\n"));
  ASSERT_TRUE(CloseAdminTradeCsv());
  // Appending to a part that already has content adds no second header.
  EXPECT_EQ(Read(Part(3)), header + "kept\nadded\n");
  EXPECT_EQ(Read(Part(1)), std::string(420, 'x'));
}

TEST_F(AdminTradeCsvFiles, AFolderThatCannotBeWrittenLeavesTheLogClosed) {
  // A plain file used as the folder makes the opening fail whatever rights the test runs with.
  std::ofstream(folder_ / "file") << "not a folder";
  EXPECT_FALSE(CreateAdminTradeCsv(folder_ / "file", 1001, 15, true));
  EXPECT_FALSE(AdminTradeCsv().lastError.empty());
  EXPECT_FALSE(WriteAdminTradeCsv("lost?\n"));
}

TEST_F(AdminTradeCsvFiles, TheNextDayRotatesAndAFullDownloadDeletesToday) {
  std::ofstream(folder_ / "1001AD1TR1401.csv") << "two days ago";
  std::ofstream(folder_ / "1001AD2TR1401.csv") << "yesterday 1";
  std::ofstream(folder_ / "1001AD2TR1402.csv") << "yesterday 2";
  std::ofstream(folder_ / "1002AD2TR1401.csv") << "another member";
  std::ofstream(Part(1)) << "today, earlier";
  // On day 15 the two AD2 files of day 14 are renamed to AD1, and the count returned is 2. The
  // older AD1TR1401 is replaced by yesterday's first part, while today's part and member 1002's
  // file stay as they are.
  EXPECT_EQ(RotateAdminTradeCsvFiles(folder_, 1001, 15), 2);
  EXPECT_EQ(Read(Part(1)), "today, earlier");
  EXPECT_EQ(Read(folder_ / "1001AD1TR1401.csv"), "yesterday 1");
  EXPECT_EQ(Read(folder_ / "1001AD1TR1402.csv"), "yesterday 2");
  EXPECT_FALSE(fs::exists(folder_ / "1001AD2TR1401.csv"));
  EXPECT_TRUE(fs::exists(folder_ / "1002AD2TR1401.csv"));

  // Deletes the one part of day 15 and leaves the rotated files of the day before.
  EXPECT_EQ(DeleteTodayAdminTradeCsv(folder_, 1001, 15), 1);
  EXPECT_FALSE(fs::exists(Part(1)));
  EXPECT_TRUE(fs::exists(folder_ / "1001AD1TR1401.csv"));
}

}  // namespace
