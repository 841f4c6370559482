/*
 * Drives the admin trade view from raw host messages to its store, the trade book, the CSV log and
 * the message boxes, with the outside services replaced by lambdas that record their calls. A
 * request goes out, pages fill the store, and an end call checks the count and asks for the next
 * segment or finishes. Trades reach the book after the download is over, and online trades queued
 * meanwhile are read then. The view and the CSV log are shared state, so the fixture resets the
 * view around each test, and the logging test resets the log itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ipc/ums_queue.h"
#include "platform/window/message_box.h"
#include "workstation/admin/rectification_reply.h"
#include "protocol/admin_trades.h"
#include "workstation/admin/trades/admin_trade_pages.h"
#include "workstation/admin/trades/admin_trade_view.h"

namespace {

// The fields a test chooses for one trade; Message fills in the rest of the entry.
struct Trade {
  int32_t trader, scrip, number, rate, qty;
  char side;
};

// Means "write the real number of trades". It is the lowest int32_t so that other negative counts,
// such as -5, can still be passed as bad input.
constexpr int32_t kCountOfTrades = INT32_MIN;

// Builds a host message: the code at byte 0, the count at byte 4, then the entries. The count may
// disagree with the entries on purpose, but length must have room for those passed. Bytes not
// written stay zero.
std::vector<uint8_t> Message(int32_t code, const std::vector<Trade>& trades, int32_t count = kCountOfTrades,
                             size_t length = ipc::kUmsMessageSize) {
  std::vector<uint8_t> m(length, 0);
  std::memcpy(m.data(), &code, 4);
  const int32_t n = count != kCountOfTrades ? count : int32_t(trades.size());
  std::memcpy(m.data() + 4, &n, 4);
  for (size_t i = 0; i < trades.size(); ++i) {
    protocol::AdminTradeEntry e{};
    e.traderId = trades[i].trader;
    e.scripCode = trades[i].scrip;
    e.tradeNumber = trades[i].number;
    e.rate = trades[i].rate;
    e.quantity = trades[i].qty;
    // Three times the quantity, so a reader taking the wrong field would give 300 instead of 100.
    e.cumulativeQty = trades[i].qty * 3;  // an order filled over several trades
    e.side[0] = trades[i].side;
    e.kind[0] = 'E';
    std::memcpy(m.data() + protocol::kAdminTradeEntriesAt + i * sizeof e, &e, sizeof e);
  }
  return m;
}

TEST(AdminTradePages, ReadsWhatFitsAndRefusesTheRest) {
  const std::vector<Trade> one{{101, 500010, 7, 75000, 100, 'B'}};
  const std::vector<Trade> eight(8, Trade{102, 500020, 9, 1000, 5, 'S'});
  // The refused cases each break one rule: two entries announced in 140 bytes that hold one, nine
  // where a page holds eight, a negative count, a foreign code, and a message that ends after the
  // count.
  struct Case {
    const char* what;
    std::vector<uint8_t> message;
    int expected;  // -1: refused
  } cases[] = {
      {"online notice", Message(50010, one, kCountOfTrades, 140), 1},
      {"full page", Message(50004, eight, kCountOfTrades, protocol::kAdminTradePageLength), 8},
      {"empty page", Message(50004, {}), 0},
      {"count past the message", Message(50004, one, 2, 140), -1},
      {"count past a page", Message(50004, eight, 9), -1},
      {"negative count", Message(50004, one, -5), -1},
      {"another code", Message(1521, one), -1},
      {"torn head", Message(50010, {}, 0, 8), -1},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto records = ReadAdminTradeMessage(c.message.data(), c.message.size(), error);
    // A refusal must also say why, so an empty error text fails the case.
    if (c.expected < 0) {
      EXPECT_FALSE(records) << c.what;
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    ASSERT_TRUE(records) << c.what << ": " << error;
    EXPECT_EQ(int(records->size()), c.expected) << c.what;
  }
  std::string error;
  // The message is a temporary that is gone after this statement, so the records read below must
  // be copies and not point into it.
  const auto r = ReadAdminTradeMessage(Message(50010, one).data(), ipc::kUmsMessageSize, error);
  ASSERT_TRUE(r);
  const AdminTradeRecord& t = r->front();
  EXPECT_EQ(int32_t(t.traderId), 101);
  EXPECT_EQ(int32_t(t.scripCode), 500010);
  EXPECT_EQ(uint32_t(t.tradeNumber), 7u);
  EXPECT_EQ(int32_t(t.rate), 75000);
  EXPECT_EQ(int32_t(t.quantity), 100);  // the trade's own quantity, not the order's running total
  EXPECT_EQ(t.side, 'B');
  // The reader does not look the scrip up; -1 marks the index as not yet found.
  EXPECT_EQ(int32_t(t.scripIndex), -1);
}

// The view with a fake host link and trade book.
class AdminTradeViewTest : public ::testing::Test {
 protected:
  // Installs the fakes after the reset. One test calls this again to get a new view for each of
  // its cases, but the recording members below keep their contents.
  void SetUp() override {
    ResetAdminTradeView();
    AdminTradeViewServices& v = AdminTradeView().services;
    AdminTradeView().window = platform::Hwnd{7};
    v.isAdministratorTerminal = [] { return true; };
    // Records the request even when it then reports -1 for no free slot, so a test can count
    // attempts as well as successes.
    v.sendRequest = [this](const void* r, int length, platform::Hwnd) {
      requests.emplace_back(static_cast<const uint8_t*>(r), static_cast<const uint8_t*>(r) + length);
      return slotFree ? 0 : -1;
    };
    // The view is handed a pointer into the book. Adding at the end of a deque leaves pointers to
    // its earlier elements valid, which a growing vector would not.
    v.book = [this](AdminTradeRecord& r) -> const TradeRecord* {
      booked.push_back(r);
      TradeRecord& t = book.emplace_back();
      t = TradeRecord{};
      return &t;
    };
    v.tradeToPnl = [this](const TradeRecord&, int32_t trader) { pnlTraders.push_back(trader); };
    v.buildRiskTables = [this] { return ++builds > 0; };
    // Copies a full message length, so what a test queues must be kUmsMessageSize bytes long.
    v.nextQueuedTrade = [this](uint8_t* m) {
      if (queue.empty()) return false;
      std::memcpy(m, queue.front().data(), ipc::kUmsMessageSize);
      queue.pop_front();
      return true;
    };
    v.setDownloadOver = [this](bool over) { collectorOver = over; };
    v.resumeRiskMonitor = [this] { ++resumed; };
  }
  void TearDown() override { ResetAdminTradeView(); }

  std::vector<std::vector<uint8_t>> requests;
  bool slotFree = true;
  std::vector<AdminTradeRecord> booked;
  std::deque<TradeRecord> book;
  std::vector<int32_t> pnlTraders;
  int builds = 0;
  std::deque<std::vector<uint8_t>> queue;
  bool collectorOver = false;
  int resumed = 0;
};

TEST_F(AdminTradeViewTest, TheRiskMonitorWaitsForTheDownloadThenTheCollectedTradesFollow) {
  // Before a download has run, the risk monitor's command has to wait.
  ASSERT_TRUE(AdminTradesPending());
  StartAdminTradeDownloadForRiskMonitor();
  ASSERT_EQ(requests.size(), 1u);
  const auto* r = reinterpret_cast<const protocol::AdminTradeDownloadRequestRecord*>(requests[0].data());
  EXPECT_EQ(int32_t(r->code), 50004);
  EXPECT_EQ(int32_t(r->subKind), 601);
  EXPECT_FALSE(collectorOver);

  // 0x54 0xc3 is 50004 with the low byte first, and the zero status after it means accepted.
  // Acceptance does not let the monitor go on; the end of the download does.
  const uint8_t accepted[52] = {0x54, 0xc3, 0, 0, 0, 0, 0, 0};  // a whole answer, as the host sends it
  TakeAdminTradeDownloadAnswer(accepted);
  EXPECT_EQ(resumed, 0);
  // An online trade arrives while the download runs: collected, not read yet.
  queue.push_back(Message(50010, {{101, 500010, 2, 75000, 40, 'S'}}));
  queue.push_back(Message(50010, {{103, 500030, 3, 1000, 10, 'B'}}));
  // Returns 0 and leaves both messages in the queue while the download runs, so they can be
  // checked against the downloaded trades later.
  EXPECT_EQ(TakeQueuedAdminTrades(), 0);
  EXPECT_EQ(TakeAdminTradeMessage(Message(50004, {{101, 500010, 1, 75000, 100, 'B'}, {101, 500010, 2, 75000, 40, 'S'},
                                                  {102, 500020, 1, 2000, 5, 'B'}}).data(),
                                  ipc::kUmsMessageSize),
            3);
  EXPECT_EQ(builds, 1);
  // Ends the download and then reads the queue. Of its two trades, trader 101's trade 2 is already
  // stored and is dropped, and trader 103's is new: 3 + 1 = 4 booked.
  EndAdminTradeDownload();
  EXPECT_TRUE(collectorOver);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(AdminTradesPending());
  // The collected trade already downloaded is not booked twice.
  ASSERT_EQ(booked.size(), 4u);
  EXPECT_EQ(int32_t(booked.back().traderId), 103);
  EXPECT_EQ(pnlTraders, (std::vector<int32_t>{101, 101, 102, 103}));
  EXPECT_EQ(AdminTradeView().store.size(), 4u);

  // Later online trades are read as they come.
  queue.push_back(Message(50010, {{1234, 500010, 9, 75100, 1, 'B'}}));
  // With the download over, the same call now reads the queue at once.
  EXPECT_EQ(TakeQueuedAdminTrades(), 1);
  EXPECT_EQ(pnlTraders.back(), 1234);
}

// A failure must not hold the risk monitor for good, nor count as a finished download.
TEST_F(AdminTradeViewTest, AFailedDownloadLetsTheRiskMonitorGoOnOnceAndIsAskedAgainLater) {
  struct Case {
    const char* what;
    bool slotFree;
    bool refusedByHost;
  } cases[] = {{"no free slot", false, false}, {"host refuses", true, true}};
  for (const Case& c : cases) {
    SetUp();
    slotFree = c.slotFree;
    // With no free slot the monitor is resumed inside this call. When the request does go out, it
    // waits for the host's answer.
    StartAdminTradeDownloadForRiskMonitor();
    if (c.refusedByHost) {
      EXPECT_EQ(resumed, 0) << c.what;
      // A whole answer: its status and kind, and an empty host text behind them.
      const uint8_t refused[52] = {0x54, 0xc3, 0, 0, 1, 0, 0, 0};
      TakeAdminTradeDownloadAnswer(refused);
      EXPECT_TRUE(collectorOver) << c.what;
    }
    EXPECT_EQ(resumed, 1) << c.what;
    // The order of these two calls matters, because the first uses up the one pass that the
    // failure gave. After that the trades are pending again.
    EXPECT_FALSE(AdminTradesPending()) << c.what << ": the waiting command goes on";
    EXPECT_TRUE(AdminTradesPending()) << c.what << ": the next command asks again";
    // SetUp renews the view but not these members, so they are cleared by hand for the next case.
    resumed = 0;
    requests.clear();
  }
}

TEST_F(AdminTradeViewTest, AMessageThatDoesNotReadIsCountedAndChangesNothing) {
  // The count of 40 is more than a page holds, so the whole message is refused and not even its
  // one good entry is taken.
  EXPECT_EQ(TakeAdminTradeMessage(Message(50004, {{101, 1, 1, 1, 1, 'B'}}, 40).data(), ipc::kUmsMessageSize), 0);
  EXPECT_EQ(AdminTradeView().refused, 1);
  EXPECT_TRUE(booked.empty());
  EXPECT_EQ(builds, 0);
}

// A rectification notice of one entry.
std::vector<uint8_t> RectificationNotice(int32_t scrip, int32_t trade, char side, const char* client, const char* status) {
  AdminRectificationPage page{};
  page.code = 1194;
  page.count = 1;
  page.entries[0].scripCode = scrip;
  page.entries[0].tradeId = trade;
  page.entries[0].side = side;
  std::strcpy(page.entries[0].newClientId, client);
  std::strcpy(page.entries[0].statusText, status);
  page.entries[0].newClientType = 90;
  // Padded to a full message because the queue copies that many bytes.
  std::vector<uint8_t> m(ipc::kUmsMessageSize, 0);
  std::memcpy(m.data(), &page, sizeof page);
  return m;
}

TEST_F(AdminTradeViewTest, EveryStoredTradeAndEachRectificationStepIsLogged) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("adminview_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  AdminTradeViewServices& v = AdminTradeView().services;
  v.memberId = [] { return int32_t(1001); };
  v.settlementNumber = [] { return uint16_t(245); };
  // Scrip 999 gets no facts, so its trade is stored without a log line.
  v.scripFacts = [](int32_t code, AdminTradeScripFacts& f) {
    if (code != 500010) return false;
    f = {"RELIANCE", "INE002A01018", "A", 'E'};
    return true;
  };
  int failures = 0;
  v.csvLoggingFailed = [&failures](const std::string&) { ++failures; };
  ASSERT_TRUE(CreateAdminTradeCsv(folder, 1001, 15, true));

  // The unknown scrip is stored but writes no line; the repeated trade is stored once.
  TakeAdminTradeMessage(Message(50004, {{101, 500010, 1, 75000, 100, 'B'}, {102, 999, 1, 5, 5, 'B'}}).data(),
                        ipc::kUmsMessageSize);
  // The downloaded trade comes again as an online notice. It must neither add to the store nor
  // write a second line.
  TakeAdminTradeMessage(Message(50010, {{101, 500010, 1, 75000, 100, 'B'}}).data(), ipc::kUmsMessageSize);
  EXPECT_EQ(AdminTradeView().store.size(), 2u);
  const uint16_t settlement = AdminTradeView().store[0].settlementNumber;
  EXPECT_EQ(settlement, 245);
  // Rectified: pending (12), then accepted by the notice (17); a notice of no stored trade changes nothing.
  EXPECT_EQ(ApplyAdminRectificationPage(RectificationNotice(500010, 1, 'B', "NEWCL", "").data(), 808), 1);
  // This notice goes through the queue, which carries rectifications as well as trades, and the
  // end of the download reads it.
  queue.push_back(RectificationNotice(500010, 1, 'B', "NEWCL", "A"));
  EndAdminTradeDownload();
  // Scrip and trade number match the stored trade but the side does not, so no trade is found and
  // no line is written.
  EXPECT_EQ(ApplyAdminRectificationPage(RectificationNotice(500010, 1, 'S', "X", "A").data(), 808), 0);
  ASSERT_TRUE(CloseAdminTradeCsv());

  std::ifstream in(AdminTradeCsvPath(folder, 1001, 15, 1));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The header, the trade, and its two rectification steps.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 12), "MemId,TdrId,");
  // Returns the RectFlag and client id columns, numbers 20 and 10 counted from zero. A line
  // without 23 fields returns its field count instead, so the failure shows it and no missing
  // field is read.
  const auto rectFlag = [](const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
    return fields.size() == 23 ? fields[20] + " " + fields[10] : "fields: " + std::to_string(fields.size());
  };
  // Message sets no client id, so nothing follows the flag.
  EXPECT_EQ(rectFlag(lines[1]), "11 ");
  EXPECT_EQ(rectFlag(lines[2]), "12 NEWCL");
  EXPECT_EQ(rectFlag(lines[3]), "17 NEWCL");
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(std::string(AdminTradeView().store[0].rectStatus), "A");
  const uint16_t clientType = AdminTradeView().store[0].clientTypeCode;
  EXPECT_EQ(clientType, 90);

  // A log that cannot be written keeps the line, says so once, and writes it when it can.
  TakeAdminTradeMessage(Message(50010, {{101, 500010, 5, 75000, 1, 'S'}}).data(), ipc::kUmsMessageSize);
  TakeAdminTradeMessage(Message(50010, {{101, 500010, 6, 75000, 1, 'S'}}).data(), ipc::kUmsMessageSize);
  EXPECT_EQ(failures, 1);
  // Opened with false, the log goes on in the existing part. The flush then adds the two kept
  // lines to the four already there, which makes six.
  ASSERT_TRUE(CreateAdminTradeCsv(folder, 1001, 15, false));
  FlushAdminTradeLog();
  ASSERT_TRUE(CloseAdminTradeCsv());
  std::ifstream again(AdminTradeCsvPath(folder, 1001, 15, 1));
  lines.clear();
  for (std::string line; std::getline(again, line);) lines.push_back(line);
  EXPECT_EQ(lines.size(), 6u);
  ResetAdminTradeCsv();
  std::filesystem::remove_all(folder);
}

TEST_F(AdminTradeViewTest, TheMessageScreensCopyAsksItsStepAndLeavesTheViewAlone) {
  std::vector<std::string> boxes;
  AdminTradeView().services.showBox = [&boxes](platform::Hwnd, std::string_view text, std::string_view caption,
                                               uint32_t) {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
    return 0;
  };
  ASSERT_TRUE(SendAdminTradesQuery(605));
  ASSERT_EQ(requests.size(), 1u);
  // The query is 11 bytes: the code 50004, then the kind 605 as 0x5d 0x02, low byte first, and
  // zeros.
  EXPECT_EQ(requests[0], (std::vector<uint8_t>{0x54, 0xc3, 0, 0, 0x5d, 0x02, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(AdminTradeView().downloading);
  std::vector<uint8_t> copy = Message(50004, {{101, 500010, 1, 75000, 100, 'B'}});
  const int32_t kind = 605;
  // A page carries its kind at byte 8. With 605 there, the page answers the message screen's
  // query, so the view returns 0 and stores nothing.
  std::memcpy(copy.data() + 8, &kind, 4);
  EXPECT_EQ(TakeAdminTradeMessage(copy.data(), copy.size()), 0);
  EXPECT_TRUE(AdminTradeView().store.empty());
  slotFree = false;
  EXPECT_FALSE(SendAdminTradesQuery(606));
  // The first query found a slot and showed no box; the single box comes from the second.
  EXPECT_EQ(boxes, std::vector<std::string>{"ERR: Cannot send Query. All Slots Full!!"});
}

TEST_F(AdminTradeViewTest, TheRectificationDownloadEndsWhenItsCountHoldsAndClosesWhenNot) {
  std::vector<std::string> boxes;
  AdminTradeView().services.showBox = [&boxes](platform::Hwnd, std::string_view text, std::string_view caption,
                                               uint32_t) {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
    return 0;
  };
  // The end message holds the number of records sent at byte 8, not at byte 4 where a page has its
  // count.
  auto end = [](int32_t expected) {
    std::vector<uint8_t> m(ipc::kUmsMessageSize, 0);
    const int32_t code = 1197;
    std::memcpy(m.data(), &code, 4);
    std::memcpy(m.data() + 8, &expected, 4);
    return m;
  };
  const platform::Hwnd view = AdminTradeView().window;
  std::vector<uint8_t> page = RectificationNotice(500010, 1, 'B', "NEWCL", "A");
  // Message 2058 brings a page and 2059 the end. One record came and one was announced, so no box
  // appears.
  AdminTradeViewMessage(view, 2058, 1130, reinterpret_cast<platform::LParam>(page.data()));
  std::vector<uint8_t> one = end(1);
  AdminTradeViewMessage(view, 2059, 1130, reinterpret_cast<platform::LParam>(one.data()));
  EXPECT_TRUE(boxes.empty());
  AdminTradeViewMessage(view, 2058, 1130, reinterpret_cast<platform::LParam>(page.data()));
  // The second round also brings one record but announces two. Had the count not started again
  // after the first end, it would stand at 2 and the mismatch would go unseen.
  std::vector<uint8_t> two = end(2);
  AdminTradeViewMessage(view, 2059, 1130, reinterpret_cast<platform::LParam>(two.data()));
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Client Rectification : Error: Mismatch in no of downloaded records.\nPlease Relogin to KDP."});
}

TEST(AdminDownloadKinds, EachSegmentFollowsInItsOrderWhenItIsOn) {
  struct Case {
    bool equity, derivatives, currency, oddLot;
    std::vector<int32_t> kinds;  // the download's segments in order
  } cases[] = {
      {true, true, true, true, {601, 602, 603, 604}},
      {true, false, false, false, {601}},
      {true, false, true, false, {601, 603}},
      {false, true, false, true, {602, 604}},
      {false, false, true, false, {603}},
      {false, false, false, true, {604}},
      {true, false, false, true, {601, 604}},
      {false, false, false, false, {}},
  };
  for (const Case& c : cases) {
    const AdminDownloadSegments on{c.equity, c.derivatives, c.currency, c.oddLot};
    std::vector<int32_t> kinds;
    // A kind of 0 ends the walk. There are four segments, so the limit of five stops a walk that
    // never ends and still shows the extra kind in the comparison.
    for (int32_t k = FirstAdminDownloadKind(on); k != 0 && kinds.size() < 5; k = NextAdminDownloadKind(k, on))
      kinds.push_back(k);
    EXPECT_EQ(kinds, c.kinds) << c.equity << c.derivatives << c.currency << c.oddLot;
  }
}

// The download walks the segments that are on; a refused segment's Ignore
// and a miscounted segment's Retry and Ignore, with boxes answered in turn.
TEST_F(AdminTradeViewTest, TheDownloadAsksEachSegmentInTurnAndItsBoxesDecideTheNext) {
  std::vector<std::string> boxes;
  std::deque<int> answers;
  AdminTradeViewServices& v = AdminTradeView().services;
  // Currency is off, so the walk is 601, 602, 604.
  v.downloadSegments = [] { return AdminDownloadSegments{true, true, false, true}; };
  v.showBox = [&](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
    boxes.emplace_back(text);
    // Once the prepared answers run out, each box is answered with Ignore; the refusal and the
    // last mismatch below rely on that.
    const int answer = answers.empty() ? platform::IDIGNORE : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  };
  auto kindOf = [this](size_t i) {
    // at() throws if the request was never sent, so the test fails there instead of reading past
    // the end.
    return int32_t(reinterpret_cast<const protocol::AdminTradeDownloadRequestRecord*>(requests.at(i).data())->subKind);
  };
  auto page = [](int32_t kind, const std::vector<Trade>& trades) {
    std::vector<uint8_t> m = Message(50004, trades);
    std::memcpy(m.data() + 8, &kind, 4);
    return m;
  };
  ASSERT_TRUE(SendAdminTradeDownload());
  EXPECT_EQ(kindOf(0), 601);
  TakeAdminTradeMessage(page(601, {{101, 500010, 1, 75000, 100, 'B'}}).data(), ipc::kUmsMessageSize);
  // Announced one more than came: Retry asks for the equity segment again.
  answers = {platform::IDRETRY};
  EndAdminTradeDownload(2, 601);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(kindOf(1), 601);
  // The retried segment sends the same trade again. The store keeps it once, yet the announced
  // count of 1 holds, so the records are counted afresh for each attempt and not taken from the
  // store's size.
  TakeAdminTradeMessage(page(601, {{101, 500010, 1, 75000, 100, 'B'}}).data(), ipc::kUmsMessageSize);
  EndAdminTradeDownload(1, 601);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(kindOf(2), 602);
  EXPECT_TRUE(AdminTradeView().downloading);
  // The derivatives segment is refused: Ignore goes on with the odd-lot market.
  uint8_t refused[52] = {0x54, 0xc3, 0, 0, 7, 0, 0, 0, 0x5a, 0x02, 0, 0};
  TakeAdminTradeDownloadAnswer(refused);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(kindOf(3), 604);
  EXPECT_TRUE(AdminTradeView().downloading);
  TakeAdminTradeMessage(page(604, {{102, 500020, 9001, 1000, 5, 'S'}}).data(), ipc::kUmsMessageSize);
  // Miscounted again: Ignore on the last segment ends the download with what came.
  EndAdminTradeDownload(3, 604);
  EXPECT_EQ(requests.size(), 4u);
  EXPECT_FALSE(AdminTradeView().downloading);
  EXPECT_TRUE(AdminTradeView().downloadOver);
  EXPECT_FALSE(AdminTradesPending());
  // One equity trade, although it was sent twice, and one odd-lot trade.
  EXPECT_EQ(AdminTradeView().store.size(), 2u);
  // The third box belongs to the odd-lot segment 604, which shares the equity text.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Mismatch in No Of Records Downloaded For Equity",
                                             "Failure In DownLoad Of Trades For Derivative's",
                                             "Mismatch in No Of Records Downloaded For Equity"}));
}

TEST_F(AdminTradeViewTest, TheDownloadsTradesReachTheBookAThousandATickAndLaterOnesAtOnce) {
  ASSERT_TRUE(SendAdminTradeDownload());
  for (int32_t page = 0; page < 313; ++page) {  // 2,504 trades in pages of eight
    std::vector<Trade> trades;
    // Numbers run from 1 to 2504 without a repeat, so no trade is dropped as already stored.
    for (int32_t i = 0; i < 8; ++i) trades.push_back({101, 500010, page * 8 + i + 1, 75000, 1, 'B'});
    TakeAdminTradeMessage(Message(50004, trades).data(), ipc::kUmsMessageSize);
  }
  EXPECT_TRUE(booked.empty()) << "nothing reaches the book while the download runs";
  // The end itself hands over the first thousand. The two calls after it take 1000 and 504, and a
  // further call finds nothing left.
  EndAdminTradeDownload(2504, 601);
  EXPECT_EQ(booked.size(), 1000u);
  EXPECT_EQ(HandAdminTradesToBook(), 1000u);
  EXPECT_EQ(HandAdminTradesToBook(), 504u);
  EXPECT_EQ(HandAdminTradesToBook(), 0u);
  ASSERT_EQ(booked.size(), 2504u);
  // The second batch starts where the first stopped: place 1000 holds trade 1001.
  EXPECT_EQ(uint32_t(booked[1000].tradeNumber), 1001u) << "in store order";
  EXPECT_EQ(pnlTraders.size(), 2504u);
  // With the backlog gone, an online trade reaches the book within this call and needs no further
  // hand-over.
  TakeAdminTradeMessage(Message(50010, {{102, 500010, 9, 75100, 1, 'S'}}).data(), ipc::kUmsMessageSize);
  EXPECT_EQ(booked.size(), 2505u);
  EXPECT_EQ(pnlTraders.back(), 102);
}

TEST_F(AdminTradeViewTest, WithNoSegmentOnTheDownloadEndsAtOnceWithNoTrades) {
  AdminTradeView().services.downloadSegments = [] { return AdminDownloadSegments{}; };
  // Succeeds without sending a request. No answer will come to end the download, so this call must
  // itself mark it over and tell the collector, or waiting commands would stay blocked.
  ASSERT_TRUE(SendAdminTradeDownload());
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(AdminTradeView().downloading);
  EXPECT_TRUE(AdminTradeView().downloadOver);
  EXPECT_TRUE(collectorOver);
  EXPECT_FALSE(AdminTradesPending());
}

}  // namespace
