/*
 * Plays the custodial download, its confirmations and the error code list against the older host's
 * service. A download is a reply under the request's key, pages of at most five entries under key
 * 0, and an end with the total. Commands script a refusal, a wrong total, more records, or an
 * update during or outside a download. The service keeps its records between calls, so an accepted
 * confirmation or an update shows in the next download, and the order of steps within a test
 * matters.
 */
#include "testing/exchange/older/older_custodial_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/custodial.h"
#include "protocol/downloads.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_custodial_service {
namespace {

using servicetest::As;
using servicetest::Ask;
using servicetest::Sent;

std::vector<Sent> Download(OlderHostService& service) {
  return Ask(service, Bytes(protocol::CustodialDownloadRequest{21601, 0, 0}));
}

// The entries of every download page (21601) sent, in order.
std::vector<protocol::CustodialConfirmEntry> PagedEntries(const std::vector<Sent>& sent) {
  std::vector<protocol::CustodialConfirmEntry> entries;
  for (const Sent& s : sent) {
    // The reply has code 21601 as well, and only its key tells it from a page. Updates, sent as
    // 21603, are left out too, so the result is the download's own records.
    if (s.code != 21601 || s.key != 0) continue;
    const auto page = As<protocol::CustodialDownloadPage>(s);
    EXPECT_GE(page.count, 1);
    EXPECT_LE(page.count, 5);
    // The second bound keeps the index inside the page's five entries even when the count is
    // wrong, because a failed EXPECT above does not stop the loop.
    for (int i = 0; i < page.count && i < 5; ++i) entries.push_back(page.entries[i]);
  }
  return entries;
}

// Builds a confirmation with the fields the tests vary; the rest stay zero. The record index
// matters only as a value the reply must bring back.
protocol::CustodialConfirmRequest Confirmation(int32_t ctid, uint16_t index, char flag) {
  protocol::CustodialConfirmRequest q{};
  q.code = 21605;
  q.recordIndex = index;
  q.entry.confirmationId = ctid;
  q.entry.counterpartyCode = 1002;
  q.entry.confirmFlag = flag;
  return q;
}

TEST(OlderCustodialService, DownloadsInPagesOfFiveAndEndsWithTheTotal) {
  auto service = MakeOlderCustodialService();
  const auto sent = Download(*service);
  ASSERT_EQ(sent.size(), 4u);  // the reply, pages of five and one, the end
  EXPECT_EQ(sent[0].key, 9);
  EXPECT_EQ(As<protocol::CustodialDownloadReply>(sent[0]).status, 0);
  const auto entries = PagedEntries(sent);
  ASSERT_EQ(entries.size(), 6u);
  // The third entry is the first page's middle one and the sixth sits alone on the second page, so
  // the checks rely on PagedEntries keeping the order sent.
  EXPECT_EQ(int32_t(entries[2].confirmationId), 70003);
  EXPECT_EQ(uint16_t(entries[2].blockDeal), 1);
  EXPECT_EQ(int32_t(entries[3].scripCode), 599999);
  EXPECT_EQ(sent[3].code, 21602);
  EXPECT_EQ(As<protocol::CustodialEnd>(sent[3]).total, 6);
}

TEST(OlderCustodialService, ScriptedDownloadsAreRefusedMiscountedGrownOrUpdatedOnce) {
  auto service = MakeOlderCustodialService();
  std::string error;
  ASSERT_EQ(service->Command("custodial refuse-download Download Not Allowed Now", error), OlderCommandResult::Done);
  auto sent = Download(*service);
  ASSERT_EQ(sent.size(), 1u);
  const auto refused = As<protocol::CustodialDownloadReply>(sent[0]);
  EXPECT_EQ(refused.status, 1);
  EXPECT_STREQ(refused.text, "Download Not Allowed Now");

  ASSERT_EQ(service->Command("custodial total-off 1", error), OlderCommandResult::Done);
  sent = Download(*service);
  // Six records plus the scripted 1 make a total of 7, while the pages themselves are unchanged.
  EXPECT_EQ(As<protocol::CustodialEnd>(sent.back()).total, 7);
  EXPECT_EQ(As<protocol::CustodialEnd>(Download(*service).back()).total, 6) << "the wrong total is for one download";

  ASSERT_EQ(service->Command("custodial update-in-download 70006 40", error), OlderCommandResult::Done);
  sent = Download(*service);
  ASSERT_GE(sent.size(), 3u);
  // The reply is message 0 and the first page message 1, so the update lands between the two
  // pages, before 70006, the sixth record, has been sent with its old quantity.
  EXPECT_EQ(sent[2].code, 21603) << "the update follows the first page";
  const auto update = As<protocol::CustodialDownloadPage>(sent[2]);
  ASSERT_EQ(update.count, 1);
  EXPECT_EQ(int32_t(update.entries[0].quantity), 40);
  EXPECT_EQ(int32_t(PagedEntries(sent).back().quantity), 10) << "the download still brings the record as it was";
  EXPECT_EQ(int32_t(PagedEntries(Download(*service)).back().quantity), 40) << "the next one brings it updated";

  ASSERT_EQ(service->Command("custodial more 2995", error), OlderCommandResult::Done);
  sent = Download(*service);
  // 6 + 2995 = 3001 records, one more than a multiple of five, so the last page again holds a
  // single entry.
  EXPECT_EQ(PagedEntries(sent).size(), 3001u);
  EXPECT_EQ(As<protocol::CustodialEnd>(sent.back()).total, 3001);

  ASSERT_EQ(service->Command("custodial update 70002 7", error), OlderCommandResult::Done);
  // Outside a download there is no answer to carry the update, so it waits in the service until
  // its pushes are taken.
  const auto pushes = service->TakePushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].first, 21603);

  // Each line starts with the service's own word, so it must come back as Bad and not as NotMine:
  // counts out of range, an unknown confirmation id, a missing text, an unknown verb.
  for (const char* bad : {"custodial more 0", "custodial more 40000", "custodial update 99999 1",
                          "custodial total-off 5000", "custodial refuse-download", "custodial frob"})
    EXPECT_EQ(service->Command(bad, error), OlderCommandResult::Bad) << bad;
  EXPECT_EQ(service->Command("deliveries more 3", error), OlderCommandResult::NotMine);
}

TEST(OlderCustodialService, ConfirmationsAreAcceptedRefusedOrLeftUnanswered) {
  auto service = MakeOlderCustodialService();
  std::string error;
  ASSERT_EQ(service->Command("custodial refuse 70005 Client Code Mismatch", error), OlderCommandResult::Done);
  ASSERT_EQ(service->Command("custodial silent 70006", error), OlderCommandResult::Done);
  struct Case {
    int32_t ctid;
    size_t answers;
    int16_t status;
    const char* text;
  } cases[] = {{70001, 1, 0, kCustodialAccepted}, {70005, 1, 1, "Client Code Mismatch"}, {70006, 0, 0, ""}};
  for (const Case& c : cases) {
    const auto sent = Ask(*service, Bytes(Confirmation(c.ctid, 17, 'Y')));
    ASSERT_EQ(sent.size(), c.answers) << c.ctid;
    // For 70006 the expected number of answers is zero, so there is no reply to read, and its
    // status and text in the table are not compared.
    if (!c.answers) continue;
    const auto reply = As<protocol::CustodialConfirmReply>(sent[0]);
    EXPECT_EQ(reply.status, c.status) << c.ctid;
    EXPECT_EQ(reply.recordIndex, 17);
    EXPECT_STREQ(reply.text, c.text);
  }
  // The accepted 'Y' is downloaded confirmed next time.
  const auto entries = PagedEntries(Download(*service));
  // Entry 0 is 70001, confirmed with 'Y' in the loop above.
  EXPECT_EQ(entries[0].confirmFlag, 'Y');
  EXPECT_EQ(entries[0].confirmState, 2);

  auto add = Confirmation(0, 3, 'N');
  // The same request layout is sent under another code, and the reply must come back under that
  // code, not 21605.
  add.code = 21504;
  const auto added = Ask(*service, Bytes(add));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].code, 21504);
  EXPECT_EQ(As<protocol::CustodialConfirmReply>(added[0]).status, 0);
}

TEST(OlderCustodialService, TheErrorCodesCarryTheCommentCodes) {
  auto service = MakeOlderCustodialService();
  const auto sent = Ask(*service, Bytes(protocol::ErrorCodesDownloadRequest{1192, 0}));
  ASSERT_EQ(sent.size(), 1u);
  const auto reply = As<protocol::ErrorCodesDownloadReply>(sent[0]);
  // The ASSERT comes first because the entries are a fixed array: reading entry 1 means something
  // only if the count covers it.
  ASSERT_EQ(reply.count, 4);
  EXPECT_EQ(reply.entries[1].code, 2);
  EXPECT_STREQ(reply.entries[1].text, "SHORT DELIVERY");
}

}  // namespace
}  // namespace older_custodial_service
}  // namespace testexchange
