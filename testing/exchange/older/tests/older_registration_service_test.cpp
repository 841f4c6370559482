/*
 * Checks the registration service by downloading its records for a range of branches and by adding
 * or changing users. A download gives a reply, pages of at most two records and an end with the
 * total, while an add or change gets one reply that repeats the caller's record index. A new
 * service already holds four registrations, and the later counts build on them.
 */
#include "testing/exchange/older/older_registration_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/user_registration.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_registration_service {
namespace {

using servicetest::As;
using servicetest::Ask;
using servicetest::Sent;

std::vector<Sent> Download(OlderHostService& service, uint16_t first, uint16_t last) {
  protocol::UserRegistrationDownloadRequest q{};
  q.code = 1163;
  q.firstBranchId = first;
  q.lastBranchId = last;
  return Ask(service, Bytes(q));
}

// Adds up the records on the pages, which are known by code 1163 together with key 0; other
// messages, such as the end with its code 1164, are skipped. A page must hold one or two records,
// so an empty page fails the test too.
int32_t PagedCount(const std::vector<Sent>& sent) {
  int32_t n = 0;
  for (const Sent& s : sent) {
    if (s.code != 1163 || s.key != 0) continue;
    const auto page = As<protocol::UserRegistrationDownloadRecord>(s);
    EXPECT_GE(page.count, 1);
    EXPECT_LE(page.count, 2);
    n += page.count;
  }
  return n;
}

// Builds an add (1161) or a change (1162) with the same body. The index goes into the tag so that
// a reply can be matched to its request.
protocol::UserRegistrationRequest Request(int32_t code, int64_t id, uint16_t index) {
  protocol::UserRegistrationRequest q{};
  q.code = code;
  q.tag = {index, 0};
  q.body.userId = id;
  protocol::SetFixedText(q.body.firstName, "Ravi");
  q.body.active = 'Y';
  return q;
}

TEST(OlderRegistrationService, DownloadsTheBranchRangeInPagesOfTwo) {
  auto service = MakeOlderRegistrationService();
  auto sent = Download(*service, 0, 9999);
  ASSERT_EQ(sent.size(), 4u);  // the reply, two pages, the end
  EXPECT_EQ(As<protocol::UserRegistrationDownloadReply>(sent[0]).status, 0);
  EXPECT_EQ(PagedCount(sent), 4);
  EXPECT_EQ(sent.back().code, 1164);
  EXPECT_EQ(As<protocol::UserRegistrationEnd>(sent.back()).total, 4);
  // Equal bounds select a single branch, so the range includes both ends.
  sent = Download(*service, 12, 12);
  EXPECT_EQ(PagedCount(sent), 2);
  std::string error;
  // The offset is added to the true total: no records in branches 5 to 6 gives 0 + 1 = 1.
  EXPECT_EQ(service->Command("registration total-off 1", error), OlderCommandResult::Done);
  sent = Download(*service, 5, 6);
  ASSERT_EQ(sent.size(), 2u);  // no registration there: the reply and an end that is 1 off
  EXPECT_EQ(As<protocol::UserRegistrationEnd>(sent.back()).total, 1);
}

TEST(OlderRegistrationService, AddsChangesAndRefuses) {
  auto service = MakeOlderRegistrationService();
  const int64_t id = protocol::ComposeRegistrationUserId({560001, 3, 9, 0, 2});
  auto sent = Ask(*service, Bytes(Request(1161, id, 4)));
  ASSERT_EQ(sent.size(), 1u);
  auto reply = As<protocol::UserRegistrationReply>(sent[0]);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.tag.recordIndex, 4);
  EXPECT_EQ(protocol::FixedText(reply.text), kRegistrationAdded);
  EXPECT_GT(reply.stamp.year, 100);
  // The same id a second time is refused as an add, though the change that follows succeeds
  // because the user now exists.
  reply = As<protocol::UserRegistrationReply>(Ask(*service, Bytes(Request(1161, id, 5)))[0]);
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(protocol::FixedText(reply.text), "User Already Registered");
  reply = As<protocol::UserRegistrationReply>(Ask(*service, Bytes(Request(1162, id, 6)))[0]);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.tag.recordIndex, 6);
  std::string error;
  // The scripted text replaces the answer to a change that had just succeeded. The request after
  // it gets its own answer again.
  ASSERT_EQ(service->Command("registration refuse 1 Host Busy", error), OlderCommandResult::Done);
  reply = As<protocol::UserRegistrationReply>(Ask(*service, Bytes(Request(1162, id, 6)))[0]);
  EXPECT_EQ(protocol::FixedText(reply.text), "Host Busy");
  reply = As<protocol::UserRegistrationReply>(Ask(*service, Bytes(Request(1162, id + 1, 6)))[0]);
  EXPECT_EQ(protocol::FixedText(reply.text), "User Not Registered");
  // Four registrations at the start plus the one added make 5; the change and the refusals add
  // none.
  EXPECT_EQ(PagedCount(Download(*service, 0, 9999)), 5);
  EXPECT_EQ(service->Command("registration nonsense", error), OlderCommandResult::Bad);
}

}  // namespace
}  // namespace older_registration_service
}  // namespace testexchange
