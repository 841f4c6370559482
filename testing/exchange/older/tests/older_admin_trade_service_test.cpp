/*
 * Drives the odd-lot trade download through the service's public calls: commands fill or script
 * the host, then Ask sends a request and collects what comes back. The single test runs on one
 * service, so its order matters: the trades added first are still there for the scripted cases,
 * and each scripted setting stays in force for the later requests.
 */
#include "testing/exchange/older/older_admin_trade_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/admin_trades.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_admin_trade_service {
namespace {

using servicetest::I32;
using servicetest::Sent;

// Sends one download request for the given kind as a logged-on trader under key 9. Replies and
// refusals land in one list in the order sent, a refusal marked by key -1.
std::vector<Sent> Ask(OlderHostService& service, int32_t kind) {
  protocol::AdminTradeDownloadRequestRecord q{50004, kind, {}};
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  std::vector<Sent> sent;
  const OlderHostAnswer answer{[&](int32_t key, std::vector<uint8_t> m, int32_t code) { sent.push_back({key, code, m}); },
                               [&](int32_t code, const std::string&) { sent.push_back({-1, code, {}}); }};
  service.Answer(OlderHostRequest{50004, 9, 1001, 200, true, bytes}, answer);
  return sent;
}

TEST(OlderAdminTradeService, TheOddLotTradesComeInPagesOfEightThenTheEnd) {
  auto service = MakeOlderAdminTradeService();
  ASSERT_TRUE(service->Answers(50004));
  std::string error;
  // Nine trades are one more than a page holds, which forces a second page with a single entry.
  for (int i = 0; i < 9; ++i)
    ASSERT_EQ(service->Command("odd-lot-trade 101 500010 B 3 75000 CL" + std::to_string(i), error),
              OlderCommandResult::Done);
  std::vector<Sent> sent = Ask(*service, 604);
  ASSERT_EQ(sent.size(), 4u);  // answer, two pages, end
  EXPECT_EQ(sent[0].key, 9);
  EXPECT_EQ(sent[0].message.size(), 52u);
  // The status is the low 16 bits of the word at 4, hence the narrowing.
  EXPECT_EQ(int16_t(I32(sent[0].message, 4)), 0);
  EXPECT_EQ(I32(sent[0].message, 8), 604);
  EXPECT_EQ(sent[1].message.size(), protocol::kAdminTradePageLength);
  EXPECT_EQ(I32(sent[1].message, 4), 8);
  EXPECT_EQ(I32(sent[2].message, 4), 1);
  protocol::AdminTradeEntry e;
  std::memcpy(&e, sent[2].message.data() + 12, sizeof e);
  EXPECT_EQ(e.traderId, 101);
  EXPECT_EQ(e.kind[0], 'O');
  // Trades were added as CL0 to CL8, so the ninth being alone on page two shows that their order
  // is kept.
  EXPECT_EQ(std::string(e.clientId), "CL8");
  EXPECT_EQ(sent[3].code, 50005);
  EXPECT_EQ(I32(sent[3].message, 4), 9);
  EXPECT_EQ(I32(sent[3].message, 8), 604);

  // Scripted: an end one too many, a refusal with its text, another kind refused.
  ASSERT_EQ(service->Command("odd-lot-trades-short", error), OlderCommandResult::Done);
  // Nine trades are still sent, but the end now claims 10.
  EXPECT_EQ(I32(Ask(*service, 604).back().message, 4), 10);
  ASSERT_EQ(service->Command("odd-lot-trades-refuse 7 Odd lot market closed", error), OlderCommandResult::Done);
  sent = Ask(*service, 604);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(int16_t(I32(sent[0].message, 4)), 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].message.data() + 12)), "Odd lot market closed");
  // The scripted refusal with 7 is still set, yet kind 601 gets status 1: the kind is judged
  // first.
  EXPECT_EQ(int16_t(I32(Ask(*service, 601).front().message, 4)), 1);
  EXPECT_EQ(service->Command("odd-lot-trade 101 x", error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("trade-dates 3", error), OlderCommandResult::NotMine);
}

}  // namespace
}  // namespace older_admin_trade_service
}  // namespace testexchange
