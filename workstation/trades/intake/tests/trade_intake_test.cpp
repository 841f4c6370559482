// The trades window's intake: trade download pages (duplicates, odd lot,
// spread flags, unknown scrips, a count that does not fit), the end of the
// download, and the trade query download of rectified trades with its
// mismatch box; ApplyRectificationReply's bounded pages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "workstation/admin/rectification_reply.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/intake/trade_intake.h"
#include "workstation/trades/pipeline/traded_net_value.h"

using namespace tradestest;

namespace {

std::span<const std::byte> Bytes(const auto& record) {
  return {reinterpret_cast<const std::byte*>(&record), sizeof record};
}

// Each test starts from the trades fixture plus an empty intake state. Message boxes are captured
// as "caption: text" and group limit usage is summed, so a test can check both without a window.
class TradeIntakeTest : public TradesTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the two hooks below are placed in the state it
    // prepares. The intake state is a function-local static, so without its own reset, counts from
    // one test would reach the next.
    TradesTest::SetUp();
    ResetTradeIntake();
    Trades().services.showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    Trades().hooks.updateGroupLimitUsage = [this](int32_t, double value, char) { groupUsage_ += value; };
  }
  protocol::TradeConfirmMessage Page(std::initializer_list<Trade> trades) {
    protocol::TradeConfirmMessage m = MessageOf(trades);
    m.code = 1095;
    return m;
  }
  double groupUsage_ = 0;
};

// The cases share one book and run in order, so each expected net value is a running total. The
// buy adds 10 x 100 = 1000, and the sale of 5 x 100 brings it down to 500. The trades after that
// leave it there.
TEST_F(TradeIntakeTest, DownloadPageEntriesByKindFlagsAndScrip) {
  struct Case {
    const char* what;
    Trade trade;
    int32_t booked;
    double netValue;  // equity, hundredths
  };
  const Case cases[] = {
      {"a buy", {.number = 1, .quantity = 10, .rate = 100}, 1, 1000},
      {"the same trade again", {.number = 1, .quantity = 10, .rate = 100}, 0, 1000},
      {"the same number sold", {.number = 1, .side = 'S', .quantity = 5, .rate = 100}, 1, 500},
      {"a spread trade: booked, not valued", {.number = 2, .quantity = 10, .rate = 100, .flags = 32}, 1, 500},
      {"flag 64 likewise", {.number = 3, .quantity = 10, .rate = 100, .flags = 64}, 1, 500},
      {"an unknown scrip", {.code = kUnknown, .number = 4}, 0, 500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyTradeDownloadPage(Page({c.trade})), c.booked) << c.what;
    EXPECT_DOUBLE_EQ(TradedNetValueOf('E'), c.netValue) << c.what;
  }
  EXPECT_EQ(TradeCount(), 4);
  // Usage is handed over unsigned with the side beside it, so the buy's 1000 / 100 and the sale's
  // 500 / 100 add up to 15 here instead of cancelling out.
  EXPECT_DOUBLE_EQ(groupUsage_, 15.0);  // values / 100
}

// The entry arrives with deal code 55 and must be stored with 0, because its kind is 'O'. The
// expected stamp also fixes the text form in which trade times are compared.
TEST_F(TradeIntakeTest, AnOddLotEntryHasDealCodeZeroAndTheLatestTimeMovesOn) {
  ApplyTradeDownloadPage(Page({{.number = 7, .kind = 'O', .dealCode = 55}}));
  ASSERT_EQ(TradeCount(), 1);
  EXPECT_EQ(int32_t(TradeAt(0)->DealCode), 0);
  EXPECT_EQ(TradeText(TradeAt(0)->ClientId), "C1");
  EXPECT_EQ(Trades().latestTradeTime, "2026-12-15:10:11:12");
}

TEST_F(TradeIntakeTest, APageWhoseCountDoesNotFitIsRefusedWhole) {
  protocol::TradeConfirmMessage page = Page({{.number = 1}});
  // A page of 828 bytes has room for (828 - 8) / 82 = 10 entries, so 11 is the first count that
  // cannot fit.
  page.count = 11;
  HandleTradeDownloadPage(Bytes(page));
  page.count = 2;
  // Two entries need 8 + 2 x 82 = 172 bytes and only 90 are passed. The complete first entry is
  // not booked either: a page is taken whole or not at all.
  HandleTradeDownloadPage(Bytes(page).first(8 + 82));  // cut after its first entry
  EXPECT_EQ(TradeCount(), 0);
  EXPECT_EQ(TradeIntake().pagesRefused, 2u);
  page.count = 1;
  HandleTradeDownloadPage(Bytes(page));
  EXPECT_EQ(TradeCount(), 1);
}

// Trades 0 and 1 came with the download, so the trade files resume at index 2, the place of the
// next trade to be booked.
TEST_F(TradeIntakeTest, TheDownloadsEndSetsWhereTheTradeFilesResume) {
  ApplyTradeDownloadPage(Page({{.number = 1}, {.number = 2}}));
  EndTradeDownload();
  EXPECT_EQ(TradeIntake().tradeFilesResumeIndex, 2);
}

// The zeroed count doubles as the write position, so it ends up equal to the number of entries
// given. Pass no more than the page's 20 entries, as the loop does not check.
AdminRectificationPage RectPage(std::initializer_list<AdminRectificationEntry> entries) {
  AdminRectificationPage page{};
  page.code = 1195;
  for (const AdminRectificationEntry& e : entries) page.entries[page.count++] = e;
  return page;
}

// The client id is copied without a terminator and cut at the field's size. A full-length id
// therefore leaves no NUL in the field, which the bounds test relies on.
AdminRectificationEntry Rect(int32_t code, int32_t tradeId, char side, const char* client, uint16_t type) {
  AdminRectificationEntry e{};
  e.scripCode = code;
  e.tradeId = tradeId;
  e.side = side;
  std::memcpy(e.newClientId, client, std::min(std::strlen(client), sizeof e.newClientId));
  e.newClientType = type;
  return e;
}

TEST_F(TradeIntakeTest, RectificationsChangeTheFirstMatchingTradeOnly) {
  // Three trades share number 1: an equity buy at index 0, an equity sale at 1 and a currency buy
  // at 2. Only scrip, number and side together single out index 1.
  ApplyTradeDownloadPage(Page({{.number = 1}, {.number = 1, .side = 'S'}, {.code = kCurrency, .number = 1}}));
  std::vector<int32_t> repainted;
  Rectification().repaintTradeRow = [&](int32_t index) { repainted.push_back(index); };
  std::vector<std::string> leftClients;
  Rectification().refreshPositionWindows = [&](int32_t, std::string_view old) { leftClients.emplace_back(old); };
  const AdminRectificationPage page =
      RectPage({Rect(kEquity, 1, 'S', "  NEWC  ", 90), Rect(kUnknown, 1, 'B', "X", 40), Rect(kEquity, 9, 'B', "Y", 40)});
  // Of the three entries only the first finds a trade, hence 1; the unknown scrip and the unbooked
  // number 9 are passed over. With 0 as the second argument the changed row is repainted.
  EXPECT_EQ(ApplyRectificationReply(Bytes(page), 0), 1);
  EXPECT_EQ(TradeText(TradeAt(1)->ClientId), "NEWC");
  EXPECT_EQ(uint16_t(TradeAt(1)->ClientType), 90);
  EXPECT_EQ(TradeText(TradeAt(0)->ClientId), "C1");
  EXPECT_EQ(repainted, std::vector<int32_t>{1});
  // The notice names no request of this station: the refresh is told the client the trade left.
  EXPECT_EQ(leftClients, std::vector<std::string>{"C1"});
}

// Covers both limits: a client id that fills its field is cut to eleven characters, and a page's
// count is believed only when its bytes can hold that many entries.
TEST_F(TradeIntakeTest, RectificationPagesAreReadWithinTheirBounds) {
  ApplyTradeDownloadPage(Page({{.number = 1}}));
  AdminRectificationPage page = RectPage({Rect(kEquity, 1, 'B', "ABCDEFGHIJKL", 30)});  // twelve characters, no NUL
  ApplyRectificationReply(Bytes(page), 1);
  EXPECT_EQ(TradeText(TradeAt(0)->ClientId), "ABCDEFGHIJK");  // eleven kept
  struct Case {
    int32_t count;
    size_t bytes;
    int32_t counted;
  };
  // A full page is 8 + 20 x 40 = 808 bytes. Count 21 exceeds the page, -1 is negative, two entries
  // need 88 bytes but get 48, and 6 bytes do not even cover the header; each of these counts as 0.
  const Case cases[] = {{1, 808, 1}, {20, 808, 20}, {21, 808, 0}, {-1, 808, 0}, {2, 8 + 40, 0}, {1, 6, 0}};
  for (const Case& c : cases) {
    page.count = c.count;
    EXPECT_EQ(RectificationPageCount(Bytes(page).first(c.bytes)), c.counted) << c.count << " in " << c.bytes;
  }
}

// The comparison is about entries received, not trades changed: number 5 is not in the book, yet
// both entries count towards the total.
TEST_F(TradeIntakeTest, TheQueryDownloadsEndComparesTheCounts) {
  ApplyTradeDownloadPage(Page({{.number = 1}}));
  AdminRectificationPage page = RectPage({Rect(kEquity, 1, 'B', "Q1", 90), Rect(kEquity, 5, 'B', "Q2", 90)});
  HandleTradeQueryPage(Bytes(page));
  EXPECT_EQ(TradeText(TradeAt(0)->ClientId), "Q1");
  struct End {
    int32_t code, unused, total;
  };
  // The end record's total is its third word. The page brought 2 entries, so a total of 2 passes
  // silently and 3 raises the box. Comparing does not clear the sum, so the second call still sees
  // 2.
  EXPECT_FALSE(HandleTradeQueryEnd(Bytes(End{1197, 0, 2})));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(HandleTradeQueryEnd(Bytes(End{1197, 0, 3})));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], std::string(kRectificationMismatchCaption) + ": " + std::string(kRectificationMismatchText));
}

}  // namespace
