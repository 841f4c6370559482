/*
 * Runs the client exposure download of the older host's service against entries put in by command.
 * A download is an answer with a status, pages of at most twelve entries and an end with a count.
 * Entries stay in the service from one command to the next, so the commands before a query decide
 * its pages. A scripted refusal replaces the whole download with the answer alone.
 */
#include "testing/exchange/older/older_client_exposure_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/capital_info.h"
#include "protocol/client_exposure.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_client_exposure_service {
namespace {

using servicetest::As;
using servicetest::Sent;

// Copies the request struct byte for byte into the message, then calls the shared Ask by its
// qualified name, because this function hides it here.
std::vector<Sent> Ask(OlderHostService& service) {
  const protocol::ClientExposureRequest q{protocol::kClientExposureCode, 0, 3u << 16};
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  return servicetest::Ask(service, bytes);
}

TEST(OlderClientExposureService, PagesOfTwelveWithOtherMembersAndTheMembersCount) {
  auto service = MakeOlderClientExposureService();
  std::string error;
  for (int i = 0; i < 12; ++i)
    ASSERT_EQ(service->Command("client-exposure 1001 C" + std::to_string(i) + " N " + std::to_string(1000 * i), error),
              OlderCommandResult::Done);
  ASSERT_EQ(service->Command("client-exposure 1002 X T 5", error), OlderCommandResult::Done);
  // The unknown letter must add nothing: another entry for 1001 would raise the end's count to 13.
  EXPECT_EQ(service->Command("client-exposure 1001 C Q 5", error), OlderCommandResult::Bad);
  std::vector<Sent> sent = Ask(*service);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(As<protocol::CapitalReply>(sent[0]).status, 0);
  EXPECT_EQ(sent[1].message.size(), 408u);
  EXPECT_EQ(As<protocol::ClientExposureDownloadRecord>(sent[1]).count, 12);
  // Twelve entries of 1001 fill the first page, so the thirteenth, of 1002, opens the second.
  EXPECT_EQ(As<protocol::ClientExposureDownloadRecord>(sent[2]).entries[0].memberCode, 1002);
  EXPECT_EQ(sent[3].code, protocol::kClientExposureEndCode);
  // The end counts 1001's twelve entries, not the thirteen that were sent.
  EXPECT_EQ(As<protocol::ClientExposureEnd>(sent[3]).count, 12);
  ASSERT_EQ(service->Command("client-exposure-refuse Not Allowed", error), OlderCommandResult::Done);
  sent = Ask(*service);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<protocol::CapitalReply>(sent[0]).status, 1);
}

}  // namespace
}  // namespace older_client_exposure_service
}  // namespace testexchange
