// The host's limits notices of the main window against a small world, and
// the two download requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "workstation/limits/engine/limit_notices.h"
#include "workstation/limits/engine/tests/limit_fixture.h"

namespace {

// The notice hooks are shared by the whole process and capture this world, so only one such world
// can be in use at a time. The constructor resets what an earlier test left, and the destructor
// drops the hooks before they would point to a dead object.
struct NoticeWorld : LimitWorld {
  std::vector<std::pair<std::string, std::string>> boxes;  // text, caption
  std::vector<std::vector<uint8_t>> sent;
  bool administrator = false;
  bool slotFree = true;
  bool noticeSequenceOpen = false;

  NoticeWorld() {
    ResetLimitNotices();
    LimitNoticeHooks& h = LimitNotices().hooks;
    h.inform = [this](const std::string& t, const std::string& c) { boxes.emplace_back(t, c); };
    h.error = h.inform;
    h.administrator = [this] { return administrator; };
    // The two trader ids differ on purpose of the check in DownloadRequests, where each request
    // must carry the right one.
    h.traderId = [] { return 101; };
    h.scripWiseTrader = [] { return 102; };
    h.markScripNoticeSequence = [this](bool open) { noticeSequenceOpen = open; };
    // With no free slot it answers -1 and records nothing; otherwise it copies the bytes, since
    // the caller's buffer need not outlast the call.
    h.sendHostRequest = [this](const uint8_t* r, int n, int) {
      if (!slotFree) return -1;
      sent.emplace_back(r, r + n);
      return 0;
    };
  }
  ~NoticeWorld() { LimitNotices().hooks = {}; }

  void Notice(uint32_t notice, std::vector<uint8_t> body) {
    // Growing the body fills the rest with zeros, so a handler reading past the short message
    // finds zeros and not stray memory.
    body.resize(1028);  // the queue entry the body arrives in
    HandleLimitsNotice(engine, notice, body.data());
  }
};

// Builds a message from zeroed bytes; each setter returns the object so that fields can be
// chained. Numbers are copied in the machine's own byte order, and the caller keeps each offset
// inside the size. Text writes no terminator and relies on the zeros around it.
struct Bytes {
  std::vector<uint8_t> b;
  explicit Bytes(size_t n) : b(n) {}
  Bytes& I32(size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); return *this; }
  Bytes& I64(size_t at, int64_t v) { std::memcpy(&b[at], &v, 8); return *this; }
  Bytes& Text(size_t at, const char* t) { std::memcpy(&b[at], t, std::strlen(t)); return *this; }
};

// The limits are in lakhs: buy at 28, sell at 32 and net value at 36. The four fields after them
// are -1, no limit.
std::vector<uint8_t> TraderLimits(int32_t segment, int32_t buy, int32_t sell, int32_t net) {
  return Bytes(56).I32(0, 22001).I32(4, segment).I32(20, 0x1FFFFFFF).I32(28, buy).I32(32, sell).I32(36, net)
      .I32(40, -1).I32(44, -1).I32(48, -1).I32(52, -1).b;
}

// A page is a 12-byte header and rows of 12 bytes, so 612 bytes hold 50 rows, the second starting
// at 24. The default count -2 stands for the real number of rows; -1 could not, as the tests send
// it as a count of its own.
std::vector<uint8_t> ScripPage(std::vector<std::array<int32_t, 3>> rows, int32_t count = -2) {
  Bytes page(612);
  page.I32(0, 22006).I32(4, 601).I32(8, count == -2 ? int32_t(rows.size()) : count);
  for (size_t i = 0; i < rows.size(); ++i)
    page.I32(12 + 12 * i, rows[i][0]).I32(16 + 12 * i, rows[i][1]).I32(20 + 12 * i, rows[i][2]);
  return page.b;
}

// The total is what the pages before it must add up to, unless it is -1.
std::vector<uint8_t> ScripEnd(int32_t total) { return Bytes(12).I32(0, 22015).I32(4, total).I32(8, 601).b; }

TEST(LimitNotices, TraderLimitsOfASegmentAreKeptAndTold) {
  struct Case {
    int32_t segment;
    bool administrator;
    const char* caption;  // nullptr: no box, nothing kept
  };
  for (const Case& c : std::vector<Case>{{601, false, "Equity Trade Limits "},
                                         {602, false, "Equity Derivative Trade Limits "},
                                         {603, false, "Currency Derivative Trade Limits "},
                                         {601, true, nullptr},
                                         {604, false, nullptr}}) {
    // A new world for each case keeps the stored limits and boxes of one from reaching the next.
    NoticeWorld w;
    w.administrator = c.administrator;
    w.orders[1] = {500001, 'L', 'B', 10000, 100};  // 10,000.00 pending in equity
    w.Notice(kTraderLimitsNotice, TraderLimits(c.segment, 3, 2, 7));
    const TraderLimitState s = w.engine.State();
    const SegmentLimitState& g = c.segment == 601 ? s.equity : c.segment == 602 ? s.derivatives : s.currency;
    // An unknown segment must change nothing, so the fixture's 10 lakhs still stand. The
    // administrator's case goes on below: the limits are stored, only the box is left out.
    if (c.segment == 604) {
      EXPECT_EQ(s.equity.grossBuyLimitLakhs, 10);
      EXPECT_TRUE(w.boxes.empty());
      continue;
    }
    EXPECT_EQ(g.grossBuyLimitLakhs, 3) << c.segment;
    EXPECT_EQ(g.grossSellLimitLakhs, 2);
    EXPECT_EQ(g.netValueLimitLakhs, 7);
    if (c.segment == 601) {
      // 3 lakhs are 300,000.00, less the pending 100 x 100.00 = 10,000.00, which leaves
      // 290,000.00.
      EXPECT_DOUBLE_EQ(g.remainingBuyValue, 300000.0 - 10000.0);  // rebuilt from the books
    }
    if (c.caption) {
      ASSERT_EQ(w.boxes.size(), 1u);
      EXPECT_EQ(w.boxes[0], std::make_pair(std::string("Your Trade Limit Settings have been changed"),
                                           std::string(c.caption)));
    } else {
      EXPECT_TRUE(w.boxes.empty());
    }
  }
}

TEST(LimitNotices, ScripWisePagesReplaceTheProfileAtTheirEnd) {
  NoticeWorld w;
  // Currency quantities arrive in units and are kept in lots (1000 a lot);
  // an unknown code is counted but kept nowhere.
  w.Notice(kScripLimitsPageNotice, ScripPage({{500001, 40, 30}, {900001, 5000, -1}}));
  EXPECT_TRUE(w.noticeSequenceOpen);
  w.Notice(kScripLimitsPageNotice, ScripPage({{123456, 1, 1}}));
  // Two rows and one unknown code make 3, so the total agrees only if the unknown one was counted.
  w.Notice(kScripLimitsEndNotice, ScripEnd(3));
  EXPECT_FALSE(w.noticeSequenceOpen);
  EXPECT_EQ(w.engine.SelfRow(kEq).buyLimitQty, 40);
  EXPECT_EQ(w.engine.SelfRow(kEq).limitKind, 'N');
  EXPECT_EQ(w.engine.SelfRow(kCur).buyLimitQty, 5);
  EXPECT_EQ(w.engine.SelfRow(kCur).sellLimitQty, -1);
  ASSERT_EQ(w.boxes.size(), 1u);
  EXPECT_EQ(w.boxes[0].first, "Your Scripwise Profile has been changed");

  // A later profile without ALPHA puts it back to the defaults; a wrong
  // total changes nothing.
  w.boxes.clear();
  w.Notice(kScripLimitsPageNotice, ScripPage({{900001, 2000, 2000}}));
  // One row came but the end claims 2, so the profile is dropped and ALPHA keeps its 40.
  w.Notice(kScripLimitsEndNotice, ScripEnd(2));
  EXPECT_EQ(w.boxes.at(0), std::make_pair(std::string("Mismatch in No Of downloaded Records"), std::string("ERROR!")));
  EXPECT_EQ(w.engine.SelfRow(kEq).buyLimitQty, 40);
  // The page is sent again after the mismatch, and its single row matches a total of 1. That works
  // only if the failed download's count was cleared; otherwise there would be 2.
  w.Notice(kScripLimitsPageNotice, ScripPage({{900001, 2000, 2000}}));
  w.Notice(kScripLimitsEndNotice, ScripEnd(1));
  EXPECT_EQ(w.engine.SelfRow(kEq).buyLimitQty, -1);
  EXPECT_EQ(w.engine.SelfRow(kEq).limitKind, 'Y');
  EXPECT_EQ(w.engine.SelfRow(kCur).buyLimitQty, 2);
  // Total -1: every row back to the defaults, no mismatch.
  w.Notice(kScripLimitsPageNotice, ScripPage({}, -1));
  w.Notice(kScripLimitsEndNotice, ScripEnd(-1));
  EXPECT_EQ(w.engine.SelfRow(kCur).limitKind, 'Y');
  EXPECT_EQ(w.boxes.back().first, "Your Scripwise Profile has been changed");
}

// The page claims 5000 rows but has room for 50. Reading must stop there, so the count falls short
// of the end's 5000 and the whole profile is refused, ALPHA's good row included.
TEST(LimitNotices, APageCountPastItsCapacityIsReadUpToItAndTheEndReportsIt) {
  NoticeWorld w;
  w.Notice(kScripLimitsPageNotice, ScripPage({{500001, 40, 30}}, 5000));
  w.Notice(kScripLimitsEndNotice, ScripEnd(5000));
  EXPECT_EQ(w.boxes.at(0).first, "Mismatch in No Of downloaded Records");
  EXPECT_EQ(w.engine.SelfRow(kEq).limitKind, 'Y');
}

TEST(LimitNotices, GroupLimitsOfEquityStartFromNoLimit) {
  NoticeWorld w;
  // Group name at 12, then the two limits as 64-bit numbers at 16 and 24.
  auto notice = [](int32_t segment, const char* group, int64_t buy, int64_t sell) {
    return Bytes(512).I32(0, 22016).I32(4, segment).I32(8, 1).Text(12, group).I64(16, buy).I64(24, sell).b;
  };
  w.Notice(kGroupLimitsNotice, notice(602, "F", 4, 5));
  // A second derivatives notice must add to the first: F still has its 4 afterwards.
  w.Notice(kGroupLimitsNotice, notice(602, "G", 6, -1));
  EXPECT_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("F"))].buyLimitLakhs, 4.0);
  EXPECT_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("G"))].sellLimitLakhs, -1.0);
  EXPECT_EQ(w.boxes.back(), std::make_pair(std::string("Your Groupwise Limit Settings have been changed"),
                                           std::string("Equity Derivative Trade Limits ")));
  w.Notice(kGroupLimitsNotice, notice(601, "A", 1, 2));
  // The equity notice names only A, yet F falls back to -1, because equity starts the whole table
  // again from no limit. Equity must therefore arrive before the derivatives groups, or theirs are
  // lost.
  EXPECT_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("F"))].buyLimitLakhs, -1.0);
  EXPECT_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("A"))].sellLimitLakhs, 2.0);
  EXPECT_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("A"))].traderId, 101);
}

TEST(LimitNotices, OneScripWiseChange) {
  NoticeWorld w;
  w.netPositions[kEq] = {10, 0};
  w.orders[1] = {500001, 'L', 'B', 10000, 5};
  auto change = [](int32_t code, int32_t buy, int32_t sell, char action) {
    Bytes b(22);
    b.I32(0, 22017).I32(8, code).I32(12, buy).I32(16, sell);
    b.b[20] = uint8_t(action);
    return b.b;
  };
  w.Notice(kScripLimitChangeNotice, change(500001, 100, 50, 'A'));
  // The 10 bought and the 5 pending both use up the buy limit, which leaves 85. For sales only the
  // 10 already bought count, raising 50 to 60; the pending purchase adds nothing.
  EXPECT_EQ(w.engine.SelfRow(kEq).availBuyQty, 100 - 10 - 5);
  EXPECT_EQ(w.engine.SelfRow(kEq).availSellQty, 50 + 10);
  EXPECT_EQ(w.engine.FindScripLimitRow(500001), 0);
  EXPECT_EQ(w.boxes.back(), std::make_pair(std::string("Your Scripwise Limit Settings have been changed"),
                                           std::string("Trade Limits ")));
  // Deleting puts the row back to the defaults, -1 and 'Y', and the zeros sent with it are not
  // taken as limits.
  w.Notice(kScripLimitChangeNotice, change(500001, 0, 0, 'D'));
  EXPECT_EQ(w.engine.SelfRow(kEq).buyLimitQty, -1);
  EXPECT_EQ(w.engine.SelfRow(kEq).limitKind, 'Y');
  // A code outside the scrip master gives an error box that names it, even for a deletion.
  w.Notice(kScripLimitChangeNotice, change(777, 1, 1, 'D'));
  EXPECT_EQ(w.boxes.back(), std::make_pair(std::string("Scripwise Limit scrip (777) absent in Scrip Master"),
                                           std::string("Error")));
}

TEST(LimitNotices, DownloadRequests) {
  NoticeWorld w;
  auto words = [](const std::vector<uint8_t>& r) {
    std::array<int32_t, 3> v{};
    std::memcpy(v.data(), r.data(), 12);
    return v;
  };
  EXPECT_EQ(SendGroupLimitDownloadQuery(602), 1);
  EXPECT_EQ(SendScripLimitDownloadQuery(603), 1);
  ASSERT_EQ(w.sent.size(), 2u);
  // The words are message code, segment and trader: the group request carries 101 from traderId,
  // the scripwise one 102 from scripWiseTrader.
  EXPECT_EQ(words(w.sent[0]), (std::array<int32_t, 3>{22012, 602, 101}));
  EXPECT_EQ(words(w.sent[1]), (std::array<int32_t, 3>{22005, 603, 102}));
  // An unknown segment and a full queue both answer 0, and the count of sent requests stays at 2,
  // so neither leaves a message behind.
  EXPECT_EQ(SendGroupLimitDownloadQuery(604), 0);
  w.slotFree = false;
  EXPECT_EQ(SendGroupLimitDownloadQuery(601), 0);
  EXPECT_EQ(w.sent.size(), 2u);
}

}  // namespace
