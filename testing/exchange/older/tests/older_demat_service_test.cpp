// The older host's demat break-up: the net positions in pages of 39 and the
// details in pages of 14 with their ends, a change accepted (its quantities
// kept) or refused by script, a change of the wrong count refused; and the
// clearing house's 5001 answered with its transaction id, refused by script
// or left unanswered, its trade then listed by 50001. Golden wire bytes of
// the answers.
#include "testing/exchange/older/older_demat_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/clearing_house.h"
#include "protocol/clearing_house_view.h"
#include "testing/exchange/older/older_deliveries_service.h"
#include "testing/exchange/older/older_host.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_demat_service {
namespace {

using servicetest::Ask;
using servicetest::As;
using servicetest::Sent;

// The code alone selects the download: 1301 brings the net positions, 1302 their details.
std::vector<uint8_t> Query(int32_t code) { return Bytes(protocol::DematBreakupQueryRequest{code, 0, 3}); }

TEST(OlderDematService, NetPositionsDetailsAndTheirEnds) {
  auto service = MakeOlderDematService();
  std::vector<Sent> sent = Ask(*service, Query(1301));
  ASSERT_EQ(sent.size(), 3u);  // answer, one page, end
  EXPECT_EQ(sent[0].message.size(), 92u);
  EXPECT_EQ(As<protocol::DematBreakupReply>(sent[0]).status, 0);
  ASSERT_EQ(sent[1].message.size(), 792u);
  EXPECT_EQ(sent[1].code, 1301);
  // As reads from the start of a message, so the bytes after the 12-byte page header are wrapped
  // in a temporary Sent to read the first entry.
  const auto first = As<protocol::DematBreakupScripEntry>({0, 0, {sent[1].message.begin() + 12, sent[1].message.end()}});
  EXPECT_EQ(first.scripCode, 500102);
  EXPECT_EQ(first.detailCount, 2);
  EXPECT_EQ(sent[2].code, 1305);
  EXPECT_EQ(As<protocol::DematBreakupEnd>(sent[2]).count, 3);

  sent = Ask(*service, Query(1302));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].message.size(), 796u);
  int32_t n = 0;
  std::memcpy(&n, sent[1].message.data() + 4, 4);
  // The three scrips' details are counted together, not per scrip; 13 still fit one page of 14.
  EXPECT_EQ(n, 13);  // 2 + 1 + 10
  EXPECT_EQ(As<protocol::DematBreakupEnd>(sent[2]).count, 13);

  std::string error;
  ASSERT_EQ(service->Command("demat details-short", error), OlderCommandResult::Done);
  // The end now announces 14 while there are still 13 details, so a reader that trusts the total
  // sees one missing.
  EXPECT_EQ(As<protocol::DematBreakupEnd>(Ask(*service, Query(1302)).back()).count, 14);
  ASSERT_EQ(service->Command("demat unknown-code 500111", error), OlderCommandResult::Done);
  // The scripted scrip is added to the three net positions, so this end's 4 is a true count,
  // unlike the one above.
  EXPECT_EQ(As<protocol::DematBreakupEnd>(Ask(*service, Query(1301)).back()).count, 4);
  EXPECT_EQ(service->Command("demat", error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("delivery 1 2 3 X", error), OlderCommandResult::NotMine);
}

TEST(OlderDematService, AChangeIsKeptOrRefusedAndItsAnswerHasItsGoldenBytes) {
  auto service = MakeOlderDematService();
  protocol::DematBreakupChangeRequest q{};
  q.code = 1307;
  q.scripCode = 500102;
  q.count = 2;
  std::strcpy(q.entries[0].isin, "INE500102A01");
  // The third quantity, 300, is the one read back as deliveryCds after the change, which ties the
  // order of this list to the entry's fields.
  q.entries[0].quantities = {0, 100, 300, 0, 0, 0, 0, 0, 0};
  std::strcpy(q.entries[1].isin, "INE500102A02");
  q.entries[1].quantities = {0, 0, 0, 0, 0, 0, 0, 0, 100};
  std::vector<Sent> sent = Ask(*service, Bytes(q));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<protocol::DematBreakupReply>(sent[0]).status, 0);
  std::vector<uint8_t> wire = sent[0].message;
  // Converts the reply in place from the service's own number layout to the host's, so that the
  // comparison covers the bytes as they are sent.
  ToHostLayout(1307, true, wire);
  std::vector<uint8_t> golden(92, 0);
  // Code 1307 is 0x051B, high byte first, followed by a 16-bit status of 0. The bytes up to the
  // text at offset 12 stay zero, as does the rest of the 92 after it.
  const std::vector<uint8_t> head = {0, 0, 0x05, 0x1B, 0, 0};
  std::copy(head.begin(), head.end(), golden.begin());
  const std::string text = "Demat Breakup Accepted";
  std::copy(text.begin(), text.end(), golden.begin() + 12);
  EXPECT_EQ(wire, golden);
  // The change is what the next download brings.
  sent = Ask(*service, Query(1302));
  // The first detail belongs to 500102, the scrip just changed, so its quantity must come from the
  // request and not from the data the service started with.
  const auto detail = As<protocol::DematBreakupDetailEntry>({0, 0, {sent[1].message.begin() + 12, sent[1].message.end()}});
  EXPECT_EQ(detail.quantities.deliveryCds, 300);

  std::string error;
  ASSERT_EQ(service->Command("demat refuse 500102 Breakup Not Allowed", error), OlderCommandResult::Done);
  sent = Ask(*service, Bytes(q));
  EXPECT_EQ(As<protocol::DematBreakupReply>(sent[0]).status, 1);
  EXPECT_STREQ(As<protocol::DematBreakupReply>(sent[0]).text, "Breakup Not Allowed");
  q.count = 10;
  // A change with a count of 10 gets status 2, which sets it apart from the scripted refusal's 1.
  EXPECT_EQ(As<protocol::DematBreakupReply>(Ask(*service, Bytes(q))[0]).status, 2);
}

TEST(OlderDeliveriesService, TheClearingHousesTradeIsAnsweredWithItsIdThenListed) {
  auto service = MakeOlderDeliveriesService();
  protocol::ClearingHouseTradeEntryRequest q{5001, 500102, 245, {}, 1001, -100, "AB12"};
  std::vector<Sent> sent = Ask(*service, Bytes(q));
  ASSERT_EQ(sent.size(), 1u);
  const auto reply = As<protocol::ClearingHouseTradeEntryReply>(sent[0]);
  EXPECT_EQ(reply.status, 0);
  // Ids start at 7001 in a new service. The golden bytes and the listing below both depend on this
  // being the first trade it is given.
  EXPECT_EQ(reply.transactionId, 7001);
  std::vector<uint8_t> wire = sent[0].message;
  ASSERT_EQ(wire.size(), 52u);
  ToHostLayout(5001, true, wire);
  // Code 5001 is 0x1389 and the transaction id 7001 is 0x1B59, both high byte first, with the
  // status and padding between them zero.
  const std::vector<uint8_t> head = {0, 0, 0x13, 0x89, 0, 0, 0, 0, 0, 0, 0x1B, 0x59};
  EXPECT_EQ(std::vector<uint8_t>(wire.begin(), wire.begin() + 12), head);

  std::string error;
  ASSERT_EQ(service->Command("clearing-refuse 500103 Scrip Not In Settlement", error), OlderCommandResult::Done);
  q.scripCode = 500103;
  sent = Ask(*service, Bytes(q));
  EXPECT_EQ(As<protocol::ClearingHouseTradeEntryReply>(sent[0]).status, 1);
  EXPECT_STREQ(As<protocol::ClearingHouseTradeEntryReply>(sent[0]).text, "Scrip Not In Settlement");
  ASSERT_EQ(service->Command("clearing-silent", error), OlderCommandResult::Done);
  // The silent command leaves the trade without any message at all, not even a refusal, as a
  // gateway waiting on its answer would find it.
  EXPECT_TRUE(Ask(*service, Bytes(q)).empty());

  // Asks for scrip 500102 in settlement 245, the values of the accepted trade, so exactly one
  // entry is expected on the page.
  const std::vector<Sent> view = Ask(*service, Bytes(protocol::ClearingHouseViewRequest{50001, 0, 3, 500102, 245, {}}));
  ASSERT_EQ(view.size(), 3u);  // answer, one page, end
  const auto entry = As<protocol::ClearingHouseViewEntry>({0, 0, {view[1].message.begin() + 12, view[1].message.end()}});
  // The listing carries the id from the trade's reply in extraNumber1, which is how the two can be
  // matched. The quantity keeps its minus sign.
  EXPECT_EQ(entry.extraNumber1, 7001);
  EXPECT_EQ(entry.memberId, 1001);
  EXPECT_EQ(entry.quantity, -100);
  EXPECT_STREQ(entry.clientId, "AB12");
}

}  // namespace
}  // namespace older_demat_service
}  // namespace testexchange
