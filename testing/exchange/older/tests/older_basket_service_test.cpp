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
namespace {

using servicetest::As;
using servicetest::Ask;
using servicetest::Bytes;

std::vector<uint8_t> DownloadRequest() {
  protocol::BasketOrderDownloadRequest q{};
  q.code = protocol::kBasketOrderDownloadCode;
  q.segmentLetter = 'B';
  q.segment = 604;
  return Bytes(q);
}

TEST(OlderBasketService, DownloadsTheTradersBasketOrdersInPagesOfFour) {
  auto service = MakeOlderBasketService();
  std::string error;
  ASSERT_EQ(service->Command("basket-order 101 900 11 500010 12 500020 13 500030", error), OlderCommandResult::Done);
  ASSERT_EQ(service->Command("basket-order 101 901 21 500010 22 500020", error), OlderCommandResult::Done);
  ASSERT_EQ(service->Command("basket-order 102 902 31 500010", error), OlderCommandResult::Done);  // another trader's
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
  const uint64_t lastId = second.entries[0].basketOrderId;
  const int64_t lastOrder = second.entries[0].exchangeOrderId;
  EXPECT_EQ(lastId, 901u);
  EXPECT_EQ(lastOrder, 22);
  const auto end = As<protocol::DownloadOverNotice>(sent[3]);
  EXPECT_EQ(sent[3].code, 1520);
  EXPECT_EQ(end.count, 5);
  EXPECT_EQ(end.segment, 604);
}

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
    EXPECT_EQ(notice.exchangeOrderId, int64_t(10 + n));
  }
  // Deleted once: the second time every scrip order is no longer open.
  sent = Ask(*service, Bytes(q));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(As<protocol::BasketScripNotice>(sent[1]).errorCode, 1);
  q.basketOrderId = 999;
  sent = Ask(*service, Bytes(q));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<protocol::BasketDeleteReply>(sent[0]).errorCode, 1);
  std::vector<uint8_t> torn(12, 0);
  std::memcpy(torn.data(), &q.code, sizeof q.code);
  sent = Ask(*service, torn);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].key, -1) << "a torn request is refused";
}

}  // namespace
}  // namespace testexchange
