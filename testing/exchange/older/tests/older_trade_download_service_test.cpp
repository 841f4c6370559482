// The older host's earlier-date downloads: the weekdays on offer, one file's
// reply, pages and end, and the commands that shorten, refuse or empty them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "gaqd/messages/zub_packets.h"
#include "protocol/trade_file_download.h"
#include "testing/exchange/older/older_trade_download_service.h"

namespace testexchange {
namespace older_trade_download_service {
namespace {

// One recorded answer. A refusal is stored with key -1 and an empty message, so replies and
// refusals share one ordered list.
struct Sent {
  int32_t key;
  int32_t code;
  std::vector<uint8_t> message;
};

// Records the service's answers in sent_ in the order they arrive. The list grows across requests,
// so a test clears it before it counts the messages of the next one. The service is a member made
// before SetUp sets the date, so these tests need it to read KDP_TODAY when it answers, not when
// it is made.
class TradeDownloadServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_TODAY", "2026-12-14", 1);  // a Monday
    answer_.reply = [this](int32_t key, std::vector<uint8_t> m, int32_t code) { sent_.push_back({key, code, m}); };
    answer_.refuse = [this](int32_t code, const std::string&) { sent_.push_back({-1, code, {}}); };
  }
  // The environment belongs to the whole process, so the fixed date is removed before other tests
  // run.
  void TearDown() override { unsetenv("KDP_TODAY"); }
  void Ask(int32_t code, std::vector<uint8_t> message) {
    OlderHostRequest r;
    r.code = code;
    r.key = 9;
    r.loggedOn = true;
    r.traderId = 101;
    r.message = message;
    service_->Answer(r, answer_);
  }
  void AskFile(char kind) {
    // The date is the 11th of month 12, year 126 counted from 1900, century 20: the Friday that
    // the dates test sees offered first.
    protocol::BrokerQueryFileRequest q{1182, 3u << 16, {11, 12, 126, 20}, kind, {}};
    std::vector<uint8_t> m(sizeof q);
    std::memcpy(m.data(), &q, sizeof q);
    Ask(1182, m);
  }
  // Copies no more than the message holds into a zeroed struct. A short message leaves zeros at
  // the end, and a long one can be read through its head alone.
  template <class T>
  static T As(const Sent& s) {
    T t{};
    std::memcpy(&t, s.message.data(), std::min(sizeof t, s.message.size()));
    return t;
  }
  std::unique_ptr<OlderHostService> service_ = MakeOlderTradeDownloadService();
  OlderHostAnswer answer_;
  std::vector<Sent> sent_;
};

TEST_F(TradeDownloadServiceTest, OffersTheWeekdaysBeforeToday) {
  Ask(1181, std::vector<uint8_t>(8, 0));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].key, 9);
  const auto reply = As<protocol::TradeFileReply>(sent_[0]);
  ASSERT_EQ(reply.dateCount, 3);
  // Going back from Monday the 14th, the 13th and 12th are a weekend and are skipped.
  const int days[3] = {11, 10, 9};  // Friday, Thursday, Wednesday
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reply.dates[i].day, days[i]);
    EXPECT_EQ(reply.dates[i].month, 12);
    EXPECT_EQ(reply.dates[i].year, 126);
    EXPECT_EQ(reply.dates[i].century, 20);
  }
  std::string error;
  // An offer of no dates is a valid setting, while 21 is over the limit.
  EXPECT_EQ(service_->Command("trade-dates 0", error), OlderCommandResult::Done);
  EXPECT_EQ(service_->Command("trade-dates 21", error), OlderCommandResult::Bad);
  sent_.clear();
  Ask(1181, std::vector<uint8_t>(8, 0));
  EXPECT_EQ(As<protocol::TradeFileReply>(sent_[0]).dateCount, 0);
}

TEST_F(TradeDownloadServiceTest, AFileIsItsReplyItsPagesAndItsEnd) {
  AskFile('T');
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(As<protocol::BrokerQueryFileReply>(sent_[0]).status, 0);
  EXPECT_EQ(sent_[1].key, kZubKeyUnsolicited);
  EXPECT_EQ(sent_[1].message.size(), 968u);
  EXPECT_EQ(As<protocol::BrokerQueryFilePageHead>(sent_[1]).entryCount, 5);
  EXPECT_EQ(As<protocol::BrokerQueryFileEnd>(sent_[2]).totalRecords, 5);
  std::string kinds;
  for (int i = 0; i < 5; ++i) {
    protocol::TradeDownloadEntry e;
    // Entries follow the 8-byte page head without gaps, so entry i starts at 8 + i * sizeof e.
    std::memcpy(&e, sent_[1].message.data() + 8 + i * sizeof e, sizeof e);
    kinds += e.kind;
    // The first entry has no confirmation, shown as -1 and 0; the others number from their index,
    // so entry 1 has 70002 and 80002.
    EXPECT_EQ(e.confirmationWord, i == 0 ? -1 : 70001 + i) << i;
    EXPECT_EQ(e.secondWord, i == 0 ? 0 : 80001 + i) << i;
  }
  EXPECT_EQ(kinds, "LLODX");  // two normal trades, an odd lot of each kind

  sent_.clear();
  AskFile('B');
  // The reply, pages of at most ten entries, the end with the total.
  ASSERT_EQ(sent_.size(), 2u + 11u);
  std::vector<protocol::BrokerQueryDownloadEntry> entries;
  // Starts after the reply and stops before the end message, so only pages are read. The 104
  // entries make ten full pages and one of 4, hence the 11 pages counted above.
  for (size_t p = 1; p + 1 < sent_.size(); ++p) {
    const int32_t n = As<protocol::BrokerQueryFilePageHead>(sent_[p]).entryCount;
    ASSERT_LE(n, protocol::kBrokerQueryPageEntries);
    for (int32_t i = 0; i < n; ++i) {
      protocol::BrokerQueryDownloadEntry e;
      std::memcpy(&e, sent_[p].message.data() + 8 + size_t(i) * sizeof e, sizeof e);
      entries.push_back(e);
    }
  }
  ASSERT_EQ(entries.size(), 104u);
  EXPECT_EQ(As<protocol::BrokerQueryFileEnd>(sent_.back()).totalRecords, 104);
  std::set<uint32_t> traders;
  std::set<char> orderTypes, sides;
  bool sameTime = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    traders.insert(e.secondWord);
    orderTypes.insert(e.kind);
    sides.insert(e.side);
    EXPECT_EQ(e.confirmationWord, i == 0 ? -1 : int32_t(60001 + i)) << i;
    EXPECT_EQ(e.secondConfirmationWord, i == 0 ? 0 : int32_t(61001 + i)) << i;
    // Looks for at least one pair of neighbours with the same hour, minute and second, so the file
    // is sure to contain entries that time alone cannot put in order.
    if (i > 0 && e.hour == entries[i - 1].hour && e.minute == entries[i - 1].minute && e.second == entries[i - 1].second)
      sameTime = true;
  }
  // Comparing whole sets checks both ways: each expected value occurs somewhere, and no other
  // value does.
  EXPECT_EQ(traders, (std::set<uint32_t>{101u, 102u})) << "the traders' ids at +4";
  EXPECT_EQ(orderTypes, (std::set<char>{'L', 'O', 'G', 'C'}));
  EXPECT_EQ(sides, (std::set<char>{'B', 'S', 'X'}));
  EXPECT_TRUE(sameTime);

  std::string error;
  ASSERT_EQ(service_->Command("trade-file-short", error), OlderCommandResult::Done);
  sent_.clear();
  AskFile('O');
  // Twelve order events in pages of eight, the trader at +4; the short end
  // promises one more.
  ASSERT_EQ(sent_.size(), 4u);
  EXPECT_EQ(As<protocol::BrokerQueryFilePageHead>(sent_[1]).entryCount, 8);
  EXPECT_EQ(As<protocol::BrokerQueryFilePageHead>(sent_[2]).entryCount, 4);
  EXPECT_EQ(As<protocol::BrokerQueryFileEnd>(sent_[3]).totalRecords, 13);
  // Of the trader at +4: an add, a modify and a cancel, an odd-lot add, the
  // stop-loss events 9 to 14 (a trigger, no limit rate), a market add and an
  // unknown code.
  std::vector<uint16_t> events;
  for (size_t p = 1; p <= 2; ++p)
    for (int32_t i = 0; i < As<protocol::BrokerQueryFilePageHead>(sent_[p]).entryCount; ++i) {
      protocol::OrderLogDownloadEntry e;
      std::memcpy(&e, sent_[p].message.data() + 8 + size_t(i) * sizeof e, sizeof e);
      EXPECT_EQ(uint32_t(e.secondWord), 101u) << i;
      const bool stopLoss = e.eventCode >= 9 && e.eventCode <= 14;
      EXPECT_EQ(e.kind, stopLoss ? 'P' : e.eventCode == 4 ? 'O' : 'L') << e.eventCode;
      // The equality holds both ways: a stop-loss event must have a trigger and no limit rate, and
      // any other event must not have that combination.
      EXPECT_EQ(stopLoss, e.triggerRate != 0 && e.limitRate == 0) << e.eventCode;
      events.push_back(e.eventCode);
    }
  // The events are gathered across both pages, so this also checks that order is kept over the
  // page break.
  EXPECT_EQ(events, (std::vector<uint16_t>{1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 7, 16}));

  ASSERT_EQ(service_->Command("trade-file-refuse No file for that date", error), OlderCommandResult::Done);
  sent_.clear();
  AskFile('B');
  // A refused file is a single reply with the text from the command; no page or end follows.
  ASSERT_EQ(sent_.size(), 1u);
  const auto refused = As<protocol::BrokerQueryFileReply>(sent_[0]);
  EXPECT_EQ(refused.status, 1);
  EXPECT_STREQ(refused.errorText, "No file for that date");
}

}  // namespace
}  // namespace older_trade_download_service
}  // namespace testexchange
