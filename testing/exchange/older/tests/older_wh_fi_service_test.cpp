/*
 * Loads trades by command, downloads them in pages and then converts one of them. The conversion
 * changes the stored trade, so repeating the identical request gives a different answer.
 */
#include "testing/exchange/older/older_wh_fi_service.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/wh_fi.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_wh_fi_service {
namespace {

using servicetest::Ask;
using servicetest::Sent;

TEST(OlderWhFiService, DownloadsThePagesAndTheEndThenConvertsATrade) {
  auto service = MakeOlderWhFiService();
  std::string error;
  // Trades are numbered 100 to 119. With 20 of them and a single one on the second page, a full
  // page holds 19.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(service->Command("wh-trade 500010 " + std::to_string(100 + i) + " B 10 12345 CL01 N", error),
              OlderCommandResult::Done);
  // The side X makes the command bad, so this trade is not among the 20 in the total.
  EXPECT_EQ(service->Command("wh-trade 1 2 X 3 4 C N", error), OlderCommandResult::Bad);
  const auto sent = Ask(*service, Bytes(protocol::WhTradeDownloadRequest{26001, 0}));
  ASSERT_EQ(sent.size(), 4u);  // the answer, two pages, the end
  EXPECT_EQ(sent[0].key, 9);
  EXPECT_EQ(sent[0].message.size(), 52u);
  protocol::WhTradeDownloadRecord page;
  std::memcpy(&page, sent[2].message.data(), sizeof page);
  EXPECT_EQ(page.count, 1);
  protocol::WhTradeEnd end;
  std::memcpy(&end, sent[3].message.data(), sizeof end);
  EXPECT_EQ(sent[3].code, 26002);
  EXPECT_EQ(end.total, 20);

  // Names trade 101 from the loop above, with the same scrip, side and N flag it was loaded with;
  // the request has to match the trade as it stands.
  protocol::WhFiSubmitRequest q{};
  q.code = 26004;
  q.scripCode = 500010;
  q.tradeNumber = 101;
  q.side = 'B';
  q.flag = 'N';
  auto converted = Ask(*service, Bytes(q));
  ASSERT_EQ(converted.size(), 1u);
  protocol::WhFiSubmitReply r;
  std::memcpy(&r, converted[0].message.data(), sizeof r);
  EXPECT_EQ(r.status, 0);
  converted = Ask(*service, Bytes(q));  // its mark is FI now: the same request no longer fits
  std::memcpy(&r, converted[0].message.data(), sizeof r);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace older_wh_fi_service
}  // namespace testexchange
