/*
 * Asks the news service for its headlines and checks the run of messages that comes back: a status
 * under the request's key, the pages under key 0, then the end. The logon-news command sets
 * beforehand how many headlines there are, or makes the next request fail. The status and the
 * pages share code 1124, so they are told apart by key and size, and only the end has a code of
 * its own, 1125.
 */
#include "testing/exchange/older/older_news_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/main_window_messages.h"
#include "testing/exchange/older/older_host.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_news_service {
namespace {

using servicetest::As;
using servicetest::Ask;
using servicetest::Sent;

std::vector<uint8_t> NewsRequest() {
  protocol::NewsHeadlineDownloadRequest request{1124, 0};
  return Bytes(request);
}

// The answer with the request's key, pages of at most fourteen headlines
// (key 0), the end with the count; the description carries each to the
// host's byte order and back unchanged.
TEST(OlderNewsService, TheHeadlinesComeInPagesOfFourteenAndTheEndCountsThem) {
  const auto service = MakeOlderNewsService();
  std::string error;
  struct Case {
    int headlines;
    std::vector<int> pages;
  };
  // 16 spills two headlines onto a second page, 28 fills two pages exactly and must not bring an
  // empty third, and 0 brings no page at all.
  for (const Case& c : {Case{3, {3}}, Case{16, {14, 2}}, Case{28, {14, 14}}, Case{0, {}}}) {
    // One service runs through the cases, so each command must replace the count set before it.
    ASSERT_EQ(service->Command("logon-news " + std::to_string(c.headlines), error), OlderCommandResult::Done);
    const std::vector<Sent> sent = Ask(*service, NewsRequest());
    // The two beyond the pages are the status in front and the end behind, so 16 headlines make
    // four messages.
    ASSERT_EQ(sent.size(), c.pages.size() + 2) << c.headlines;
    EXPECT_EQ(sent[0].key, 9);
    EXPECT_EQ(sent[0].code, 1124);
    ASSERT_EQ(sent[0].message.size(), sizeof(protocol::StatusReply10));
    EXPECT_EQ(As<protocol::StatusReply10>(sent[0]).status, 0);
    int number = 0;
    for (size_t p = 0; p < c.pages.size(); ++p) {
      const Sent& page = sent[p + 1];
      EXPECT_EQ(page.key, 0);
      EXPECT_EQ(page.code, 1124);
      ASSERT_EQ(page.message.size(), sizeof(protocol::NewsHeadlinePage));
      const auto headlines = As<protocol::NewsHeadlinePage>(page);
      ASSERT_EQ(headlines.count, c.pages[p]);
      for (int i = 0; i < headlines.count; ++i) {
        EXPECT_EQ(headlines.entries[i].type, 1);
        // The number runs on across pages: with 16 headlines the second page starts at 15.
        EXPECT_EQ(std::string(headlines.entries[i].text), "NEWS HEADLINE " + std::to_string(++number));
      }
    }
    EXPECT_EQ(sent.back().code, 1125);
    ASSERT_EQ(sent.back().message.size(), sizeof(protocol::DownloadEndNotice));
    EXPECT_EQ(As<protocol::DownloadEndNotice>(sent.back()).total, c.headlines);
    for (const Sent& s : sent) {
      std::vector<uint8_t> wire = s.message;
      ToHostLayout(s.code, true, wire);
      // Guards against a conversion that leaves the bytes alone, which the way back could not
      // reveal.
      EXPECT_NE(wire, s.message) << s.code;
      FromHostLayout(s.code, true, wire);
      EXPECT_EQ(wire, s.message) << s.code;
    }
  }
}

TEST(OlderNewsService, ARefusalAnswersOnceWithItsStatusAndNoHeadlines) {
  const auto service = MakeOlderNewsService();
  std::string error;
  // 200 is the highest count not ruled out here, and a refusal must name a number other than 0,
  // the status of success.
  for (const char* bad : {"logon-news", "logon-news 201", "logon-news -1", "logon-news 3 4", "logon-news refuse",
                          "logon-news refuse 0", "logon-news refuse x"})
    EXPECT_EQ(service->Command(bad, error), OlderCommandResult::Bad) << bad;
  EXPECT_EQ(service->Command("index-history 400 190", error), OlderCommandResult::NotMine);
  ASSERT_EQ(service->Command("logon-news refuse 7", error), OlderCommandResult::Done);
  std::vector<Sent> sent = Ask(*service, NewsRequest());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<protocol::StatusReply10>(sent[0]).status, 7);
  // The refusal is used up by one request, and the count is still that of the start, untouched by
  // the bad commands above.
  sent = Ask(*service, NewsRequest());
  ASSERT_EQ(sent.size(), 3u);  // the three headlines of the start again: one page
  EXPECT_EQ(As<protocol::StatusReply10>(sent[0]).status, 0);
}

}  // namespace
}  // namespace older_news_service
}  // namespace testexchange
