/*
 * Drives the option positions service through two doors: text commands that load positions or
 * script refusals, and binary requests built as protocol structs, copied into byte vectors and
 * sent through the shared Ask helper. The messages that come back are kept in order, so the tests
 * read them by index: reply first, then pages, then the end. State lives in the service object, so
 * each test makes a fresh one, and the order of calls within a test matters.
 */
#include "testing/exchange/older/older_option_positions_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/option_positions.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_option_positions_service {
namespace {

using servicetest::As;
using servicetest::Sent;

std::vector<Sent> Download(OlderHostService& service) {
  const protocol::OptionPositionRequest q{protocol::kOptionPositionCode, 0, 0, 3};
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  return servicetest::Ask(service, bytes);
}

std::vector<Sent> Exercise(OlderHostService& service, const char* client, int32_t scrip, int32_t quantity) {
  protocol::OptionExerciseRequest q{};
  q.code = protocol::kOptionExerciseCode;
  // The struct starts zeroed and at most size minus one characters are copied, so the client id
  // keeps its terminating null.
  std::strncpy(q.clientId, client, sizeof q.clientId - 1);
  q.clientType = 30;
  q.scripCode = scrip;
  q.quantity = quantity;
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  return servicetest::Ask(service, bytes);
}

TEST(OlderOptionPositionsService, TheTradersPositionsInPagesOfFiveThenTheEnd) {
  auto service = MakeOlderOptionPositionsService();
  std::string error;
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(service->Command("option-position 101 C" + std::to_string(i) + " 880001 300 0 0 12500", error),
              OlderCommandResult::Done)
        << error;
  // Loaded for trader 102, so it must not show in the download, whose total stays 6.
  ASSERT_EQ(service->Command("option-position 102 X 880001 300 0 0 12500", error), OlderCommandResult::Done);
  EXPECT_EQ(service->Command("option-position 101 C 880001 -1 0 0 1", error), OlderCommandResult::Bad);
  const std::vector<Sent> sent = Download(*service);
  // Six positions at five a page give the reply, a page of 5, a page of 1 and the end.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(As<protocol::OptionPositionReply>(sent[0]).status, 0);
  EXPECT_EQ(sent[1].message.size(), 212u);
  EXPECT_EQ(As<protocol::OptionPositionPage>(sent[1]).count, 5);
  EXPECT_EQ(As<protocol::OptionPositionPage>(sent[2]).count, 1);
  EXPECT_EQ(sent[3].code, protocol::kOptionPositionEndCode);
  EXPECT_EQ(As<protocol::OptionPositionEnd>(sent[3]).total, 6);
}

TEST(OlderOptionPositionsService, ExercisesMoveTheQuantityAndScriptedRefusalsAnswerOnce) {
  auto service = MakeOlderOptionPositionsService();
  std::string error;
  ASSERT_EQ(service->Command("option-position 101 C1 880001 300 0 0 12500", error), OlderCommandResult::Done);
  ASSERT_EQ(service->Command("option-exercise-refuse C1 Exercise Not Allowed", error), OlderCommandResult::Done);
  std::vector<Sent> sent = Exercise(*service, "C1", 880001, 100);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(As<protocol::OptionPositionReply>(sent[0]).status, 1);
  EXPECT_STREQ(As<protocol::OptionPositionReply>(sent[0]).text, "Exercise Not Allowed");
  sent = Exercise(*service, "C1", 880001, 100);
  EXPECT_EQ(As<protocol::OptionPositionReply>(sent[0]).status, 0);
  EXPECT_STREQ(As<protocol::OptionPositionReply>(sent[0]).text, "Exercise Accepted");
  // Of 300 held, 100 are exercised already, so another 300 does not fit.
  EXPECT_EQ(As<protocol::OptionPositionReply>(Exercise(*service, "C1", 880001, 300)[0]).status, 2);
  // A negative quantity takes an exercise back: 100 - 100 leaves the 0 the download shows next.
  EXPECT_EQ(As<protocol::OptionPositionReply>(Exercise(*service, "C1", 880001, -100)[0]).status, 0);
  sent = Download(*service);
  EXPECT_EQ(As<protocol::OptionPositionPage>(sent[1]).entries[0].exercisedQuantity, 0);
}

}  // namespace
}  // namespace older_option_positions_service
}  // namespace testexchange
