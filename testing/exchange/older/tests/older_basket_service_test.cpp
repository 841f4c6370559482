// The older host's basket orders: the download of a trader's day in pages
// of four and its end, and the deletion of one basket order with a notice
// per scrip order.
#include "testing/exchange/older/older_basket_service.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/baskets.h"
#include "protocol/downloads.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_basket_service {
namespace {

using servicetest::As;
using servicetest::Ask;

// Builds the one download request the tests share; the end notice is expected to echo its segment,
// 604.
std::vector<uint8_t> DownloadRequest() {
  protocol::BasketOrderDownloadRequest q{};
  q.code = protocol::kBasketOrderDownloadCode;
  q.segmentLetter = 'B';
  q.segment = 604;
  return Bytes(q);
}

// Baskets 900 and 901 hold three and two scrip orders. The pages count scrip orders, not baskets,
// so the five come as four and one.
TEST(OlderBasketService, DownloadsTheTradersBasketOrdersInPagesOfFour) {
  auto service = MakeOlderBasketService();
  std::string error;
  ASSERT_EQ(service->Command("basket-order 101 900 11 500010 12 500020 13 500030", error), OlderCommandResult::Done);
  ASSERT_EQ(service->Command("basket-order 101 901 21 500010 22 500020", error), OlderCommandResult::Done);
  ASSERT_EQ(service->Command("basket-order 102 902 31 500010", error), OlderCommandResult::Done);  // another trader's
  // A basket needs at least one pair of order and scrip: a line without orders is bad, and so is
  // an order without its scrip.
  EXPECT_EQ(service->Command("basket-order 101 903", error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("basket-order 101 903 41", error), OlderCommandResult::Bad);

  const auto sent = Ask(*service, DownloadRequest());
  ASSERT_EQ(sent.size(), 4u);  // answer, two pages, end
  EXPECT_EQ(sent[0].key, 9);
  EXPECT_EQ(sent[0].message.size(), 10u);
  const auto first = As<protocol::BasketOrderDownloadRecord>(sent[1]);
  const auto second = As<protocol::BasketOrderDownloadRecord>(sent[2]);
  EXPECT_EQ(sent[1].key, 0);
  EXPECT_EQ(first.entryCount, 4);
  EXPECT_EQ(second.entryCount, 1);
  // Copied to locals because EXPECT_EQ takes its arguments by reference, and a reference cannot
  // bind to a field of a packed record.
  const uint64_t lastId = second.entries[0].basketOrderId;
  const int64_t lastOrder = second.entries[0].exchangeOrderId;
  EXPECT_EQ(lastId, 901u);
  EXPECT_EQ(lastOrder, 22);
  const auto end = As<protocol::DownloadOverNotice>(sent[3]);
  EXPECT_EQ(sent[3].code, 1520);
  // The end counts scrip orders over both pages; the order of trader 102 is not among them.
  EXPECT_EQ(end.count, 5);
  EXPECT_EQ(end.segment, 604);
}

// One service goes through a deletion, a repeat of it, an unknown basket and a request cut short.
TEST(OlderBasketService, DeletesABasketOrderWithANoticePerScripOrder) {
  auto service = MakeOlderBasketService();
  std::string error;
  ASSERT_EQ(service->Command("basket-order 101 900 11 500010 12 500020", error), OlderCommandResult::Done);
  protocol::BasketDeleteRequest q{};
  q.code = protocol::kBasketDeleteCode;
  q.basketOrderId = 900;
  auto sent = Ask(*service, Bytes(q));
  ASSERT_EQ(sent.size(), 3u);
  const auto reply = As<protocol::BasketDeleteReply>(sent[0]);
  EXPECT_EQ(sent[0].key, 9);
  EXPECT_EQ(reply.errorCode, 0);
  for (size_t n = 1; n < 3; ++n) {
    const auto notice = As<protocol::BasketScripNotice>(sent[n]);
    EXPECT_EQ(sent[n].key, 0);
    EXPECT_EQ(notice.errorCode, 0);
    // The orders were added as 11 and 12, so notice n carries order 10 + n.
    EXPECT_EQ(notice.exchangeOrderId, int64_t(10 + n));
  }
  // Deleted once: the second time every scrip order is no longer open.
  sent = Ask(*service, Bytes(q));
  // The basket stays known after its deletion, so the repeat still brings the reply and both
  // notices, now with error 1.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(As<protocol::BasketScripNotice>(sent[1]).errorCode, 1);
  q.basketOrderId = 999;
  sent = Ask(*service, Bytes(q));
  // For an unknown basket the error is in the reply itself and no notice follows.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<protocol::BasketDeleteReply>(sent[0]).errorCode, 1);
  // Keeps a valid code but ends before the full request, so the message reaches the deletion and
  // fails on its length.
  std::vector<uint8_t> torn(12, 0);
  std::memcpy(torn.data(), &q.code, sizeof q.code);
  sent = Ask(*service, torn);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].key, -1) << "a torn request is refused";
}

// The book learns of orders from the text of answered adds, groups them into baskets and reports
// each through its callback.
TEST(OlderBasketService, ConsecutiveProtectedMarketAddsAreOneBasketOrderWithANoticeEach) {
  auto book = std::make_shared<OlderBasketBook>();
  std::vector<protocol::BasketScripNotice> notices;
  // The callback fills the test's own list by reference, so the notices can be checked right after
  // the adds.
  book->SetNotify([&](int32_t code, std::vector<uint8_t> m) {
    EXPECT_EQ(code, protocol::kBasketOrderNoticeCode);
    notices.push_back(As<protocol::BasketScripNotice>({0, code, m}));
  });
  const auto add = [&](int action, int scrip, const char* answer) {
    // The line must keep the form the book parses. The action sits in the upper 16 bits of word:
    // action 20 gives (20 << 16) | 3 = 1310723.
    book->Answered("add EQ scrip=" + std::to_string(scrip) + " side=B type=5 price=none qty=4 word=" +
                   std::to_string((action << 16) | 3) + " -> " + answer);
  };
  add(20, 500101, "10103 status=0 order=1100000000001");
  add(20, 500102, "10010 error=5");
  add(10, 500103, "10101 status=0 order=1100000000003");  // a limit order ends the basket
  add(21, 500104, "10101 status=0 order=1100000000004");
  // Four adds give three notices, as the limit order with action 10 gets none.
  ASSERT_EQ(notices.size(), 3u);
  const struct {
    uint64_t basket;
    int64_t order;
    int32_t scrip;
    // The refused second add stays in basket 5001 with order 0 and its error 5. The fourth add
    // comes after the limit order and so opens 5002.
    int16_t error;
  } expected[] = {{5001, 1100000000001, 500101, 0}, {5001, 0, 500102, 5}, {5002, 1100000000004, 500104, 0}};
  for (size_t i = 0; i < 3; ++i) {
    const uint64_t basket = notices[i].basketOrderId;
    const int64_t order = notices[i].exchangeOrderId;
    EXPECT_EQ(basket, expected[i].basket) << i;
    EXPECT_EQ(order, expected[i].order) << i;
    const int32_t scrip = notices[i].scripCode;
    const int16_t error = notices[i].errorCode;
    EXPECT_EQ(scrip, expected[i].scrip) << i;
    EXPECT_EQ(error, expected[i].error) << i;
  }
  // The accepted ones are the day's basket orders of the download; "basket-new" starts another.
  auto service = MakeOlderBasketService(book);
  const auto sent = Ask(*service, DownloadRequest());
  // The answer, one page and the end: two accepted orders fit on a single page.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(As<protocol::BasketOrderDownloadRecord>(sent[1]).entryCount, 2);
  std::string error;
  ASSERT_EQ(service->Command("basket-new", error), OlderCommandResult::Done);
  add(21, 500105, "10101 status=0 order=1100000000005");
  // Without "basket-new" this add would have joined 5002, as no other order came between.
  EXPECT_EQ(uint64_t(notices.back().basketOrderId), 5003u);
}

// "basket-master" hands the host the download of "HOSTBKT": notices of up
// to four scrips of one basket, then the end with the entries sent.
TEST(OlderBasketService, TheBasketMasterCommandHandsItsDownloadToTheHost) {
  std::string error;
  EXPECT_EQ(MakeOlderBasketService()->Command("basket-master", error), OlderCommandResult::Bad);  // no scrips
  // Six scrips are more than one notice holds, so the download splits into four and two.
  auto service = MakeOlderBasketService(std::make_shared<OlderBasketBook>(), {11, 12, 13, 14, 15, 16});
  // "total-off" needs its number, and an unknown word is refused as well.
  EXPECT_EQ(service->Command("basket-master total-off", error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("basket-master twice", error), OlderCommandResult::Bad);
  // The refused commands must queue nothing, or the host would send a download nobody asked for.
  EXPECT_TRUE(service->TakePushes().empty());
  ASSERT_EQ(service->Command("basket-master", error), OlderCommandResult::Done);
  const auto pushes = service->TakePushes();
  ASSERT_EQ(pushes.size(), 3u);
  // Taking the messages empties the queue; a second call must not send them again.
  EXPECT_TRUE(service->TakePushes().empty());
  protocol::BasketMasterNotice first{}, second{};
  std::memcpy(&first, pushes[0].second.data(), sizeof first);
  std::memcpy(&second, pushes[1].second.data(), sizeof second);
  EXPECT_EQ(pushes[0].first, protocol::kBasketMasterCode);
  EXPECT_STREQ(first.name, kHostBasketName);
  // Both notices carry one basket id, which lets a receiver join them into a single basket.
  EXPECT_EQ(uint32_t(first.basketId), uint32_t(second.basketId));
  EXPECT_EQ(int16_t(first.entryCount), 4);
  EXPECT_EQ(int16_t(second.entryCount), 2);
  // The second entry of the second notice is the sixth scrip, so the order given at creation is
  // kept.
  EXPECT_EQ(int32_t(second.entries[1].scripCode), 16);
  EXPECT_EQ(int64_t(second.entries[1].value), 10);
  protocol::BasketMasterEnd end{};
  std::memcpy(&end, pushes[2].second.data(), sizeof end);
  EXPECT_EQ(pushes[2].first, protocol::kBasketMasterEndCode);
  EXPECT_EQ(int32_t(end.totalEntries), 6);
  ASSERT_EQ(service->Command("basket-master total-off -1", error), OlderCommandResult::Done);
  // The offset is added to the end's total alone: 6 entries and -1 are reported as 5.
  std::memcpy(&end, service->TakePushes().back().second.data(), sizeof end);
  EXPECT_EQ(int32_t(end.totalEntries), 5);
}

}  // namespace
}  // namespace older_basket_service
}  // namespace testexchange
