// The older host's back-office reports: the auction reports in pages of
// their sizes with the end notice, the break-up pages, changes and default,
// the day's broker trades and the news pages and texts.
#include <gtest/gtest.h>

#include "gaqd/messages/zub_definitions.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/auction_messages.h"
#include "protocol/back_office_reports.h"
#include "testing/exchange/older/older_back_office_service.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_back_office_service {
namespace {

using namespace protocol;
using servicetest::As;
using servicetest::Ask;

// Reads the count at byte 4 of each unsolicited message with this code. The first answer carries
// the request's key and is left out, though its code may be the same.
std::vector<int32_t> PageCounts(const std::vector<servicetest::Sent>& sent, int32_t code) {
  std::vector<int32_t> counts;
  for (const auto& s : sent) {
    if (s.key == kZubKeyUnsolicited && s.code == code) {
      int32_t n;
      std::memcpy(&n, s.message.data() + 4, 4);
      counts.push_back(n);
    }
  }
  return counts;
}

// Each report is requested by auction number and checked for its page split, page length and
// closing notice.
TEST(OlderBackOfficeService, AuctionReportsComeInPagesOfTheirSizesAndEnd) {
  auto service = MakeOlderBackOfficeService();
  // The counts are a full page and a remainder: for 10006, ten rows come as 8 and 2. The byte
  // length belongs to the whole page, filled or not.
  struct Case {
    int32_t code;
    std::vector<int32_t> counts;
    size_t pageBytes;
  } cases[] = {{10006, {8, 2}, 846}, {10007, {5, 1}, 734}, {10005, {15, 1}, 854}, {10009, {22, 1}, 852},
               {10010, {10, 1}, 814}};
  for (const Case& c : cases) {
    AuctionReportRequest q{c.code, 0, 12, "X12/2026"};
    const auto sent = Ask(*service, Bytes(q));
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].key, 9);
    EXPECT_EQ(As<BreakupChangeReply>(sent[0]).status, 0);  // status at +8
    EXPECT_EQ(PageCounts(sent, c.code), c.counts) << c.code;
    // sent[1] is the first page, since sent[0] is the answer.
    EXPECT_EQ(sent[1].message.size(), c.pageBytes);
    EXPECT_EQ(sent.back().code, kAuctionReportEndCode);
  }
  // Both the number and the name match no auction here, and the answer carries status 301 instead
  // of 0.
  AuctionReportRequest unknown{10006, 0, 77, "Q"};
  EXPECT_EQ(As<BreakupChangeReply>(Ask(*service, Bytes(unknown))[0]).status, 301);
  const auto numbers = Ask(*service, Bytes(AuctionQueryRequest{10013, 0}));
  const auto reply = As<BackupAuctionNumbersReply>(numbers[0]);
  EXPECT_EQ(reply.count, 2);
  // This is the name used in the requests above, so a client can take it from this list and ask
  // for a report.
  EXPECT_STREQ(reply.entries[0].number, "X12/2026");
}

// Five break-ups are added first, and the download, change and detail requests all work on them.
TEST(OlderBackOfficeService, BreakupPagesChangesAndTheDefault) {
  auto service = MakeOlderBackOfficeService();
  std::string error;
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(service->Command("breakup " + std::to_string(500100 + i) + " 1000 40 10 10 10 10", error),
              OlderCommandResult::Done);
  EXPECT_EQ(service->Command("breakup x", error), OlderCommandResult::Bad);
  auto sent = Ask(*service, Bytes(BreakupDownloadRequest{1201, 0}));
  // Five entries at four a page leave one for the second page.
  EXPECT_EQ(PageCounts(sent, 1201), (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(sent.back().code, 1601);
  const auto page = As<BreakupDataPage>(sent[1]);
  // The command's 40 is the net position, and the four 10s after it are the clients' shares, which
  // add up to it.
  EXPECT_EQ(page.entries[0].cumNetPosition, 40);
  // Client codes count from 1, so index 3 holds client 4.
  EXPECT_EQ(page.entries[0].clients[3].clientCode, 4);

  BreakupChangeRequest change{};
  change.code = 1202;
  change.scripCode = 500100;
  // The change is accepted before the refusal is scripted, so the same request afterwards shows
  // the effect of the command alone.
  EXPECT_EQ(As<BreakupChangeReply>(Ask(*service, Bytes(change))[0]).status, 0);
  ASSERT_EQ(service->Command("breakup-refuse 5 Breakup Closed", error), OlderCommandResult::Done);
  const auto refused = As<BreakupChangeReply>(Ask(*service, Bytes(change))[0]);
  EXPECT_EQ(refused.status, 5);
  // The refusal text holds a space, so the command must take the rest of its line and not just one
  // word.
  EXPECT_STREQ(refused.text, "Breakup Closed");

  BreakupDetailRequest detail{};
  detail.code = 1203;
  detail.scripCode = 500101;
  const auto d = As<BreakupDetailReply>(Ask(*service, Bytes(detail))[0]);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.clients[1].pd, 10);
}

// Twelve identical trades are kept as twelve rows; duplicates are not merged.
TEST(OlderBackOfficeService, BrokerTradesInPagesOfTenThenTheDownloadOver) {
  auto service = MakeOlderBackOfficeService();
  std::string error;
  for (int i = 0; i < 12; ++i)
    ASSERT_EQ(service->Command("broker-trade 500112 10 12345 B CL01", error), OlderCommandResult::Done);
  const auto sent = Ask(*service, Bytes(BrokerQueryRequest{1096, 0, 0}));
  EXPECT_EQ(PageCounts(sent, 1096), (std::vector<int32_t>{10, 2}));
  EXPECT_EQ(sent.back().code, 1520);
  EXPECT_EQ(As<BrokerQueryPage>(sent[1]).entries[1].word24, -1);
}

// The host's news has the ids 1001 to 1020, and the last field of a headlines request is the id to
// go on from.
TEST(OlderBackOfficeService, NewsPagesByDirectionAndTexts) {
  auto service = MakeOlderBackOfficeService();
  auto first = As<NewsHeadlinesReply>(Ask(*service, Bytes(NewsHeadlinesRequest{1121, 0, 1, 'N', 0, 0}))[0]);
  // Starting from 0 gives the first 15 headlines, a full reply.
  EXPECT_EQ(first.count, 15);
  EXPECT_EQ(first.entries[0].newsId, 1001u);
  auto next = As<NewsHeadlinesReply>(Ask(*service, Bytes(NewsHeadlinesRequest{1121, 0, 1, 'N', 0, 1015}))[0]);
  // Going on after 1015 leaves 1016 to 1020; the given id itself is not repeated.
  EXPECT_EQ(next.count, 5);
  auto none = As<NewsHeadlinesReply>(Ask(*service, Bytes(NewsHeadlinesRequest{1121, 0, 1, 'N', 0, 1020}))[0]);
  // Asking past the last headline is answered with an empty page.
  EXPECT_EQ(none.count, 0);
  auto back = As<NewsHeadlinesReply>(Ask(*service, Bytes(NewsHeadlinesRequest{1121, 0, 1, 'P', 0, 1016}))[0]);
  EXPECT_EQ(back.count, 15);
  // Going back from 1016 gives 1001 to 1015, still in rising order, so the nearest older headline
  // is the last entry.
  EXPECT_EQ(back.entries[14].newsId, 1015u);
  const auto text = As<NewsDetailReply>(Ask(*service, Bytes(NewsDetailRequest{1122, 0, 1, 1003}))[0]);
  // The semicolons are part of the text as sent, and two in a row are kept.
  EXPECT_STREQ(text.text, "Exchange notice 1003;;Line two of 1003;Line three");
  // An id the host does not have is answered with status 364.
  EXPECT_EQ(As<NewsDetailReply>(Ask(*service, Bytes(NewsDetailRequest{1122, 0, 1, 4}))[0]).status, 364);
  std::string error;
  ASSERT_EQ(service->Command("news-refuse 362", error), OlderCommandResult::Done);
  // The request that gave 15 headlines above now gets the scripted status.
  EXPECT_EQ(As<NewsHeadlinesReply>(Ask(*service, Bytes(NewsHeadlinesRequest{1121, 0, 1, 'N', 0, 0}))[0]).status, 362);
}

// Checks the gateway's layout tables against the codes these reports use, so a code without a
// layout fails here by its number.
TEST(OlderBackOfficeService, TheGatewayKnowsEveryLayout) {
  for (int32_t code : {10005, 10006, 10007, 10009, 10010, 10013, 1201, 1202, 1203, 1096, 1121, 1122}) {
    EXPECT_FALSE(ZubLayout(code, false).empty()) << code;
    EXPECT_FALSE(ZubLayout(code, true).empty()) << code;
  }
  // Notices have a table of their own. It must also know the end codes, such as 10501 and 1601,
  // which are not requests.
  for (int32_t code : {10005, 10006, 10007, 10009, 10010, 10501, 1201, 1601, 1096})
    EXPECT_FALSE(ZubNoticeLayout(code).empty()) << code;
}

}  // namespace
}  // namespace older_back_office_service
}  // namespace testexchange
