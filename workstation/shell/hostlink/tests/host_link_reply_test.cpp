// Replies from a fake Zelm in another process reach the routed receiver under
// its own message number, refusals as 1174 with the host's text afterwards,
// and reply_semaphore is given back exactly once per answer, also when a
// receiver waits for a further answer in a modal box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace hostlinktest {
namespace {

// Drives requests through a child process playing Zelm and checks what the receivers, the request
// slots and reply_semaphore look like afterwards. ReplyTest starts the EchoZelm child, RoundTrip
// sends a request and pumps this thread's queue until the dispatch counter moves, and
// ExpectSettled checks that slots and semaphore are back at rest. Receivers can be given
// behaviours that pump the queue again from inside a dispatch, which is how the nested answers are
// produced. The ReplyRouting tests need no child: they prepare HostLinkState and call RouteReply
// directly.
std::vector<uint8_t> Request(int32_t code, size_t length = 64) {
  // Zero fill matters: byte 8 of an end-of-log-on request stays 0, so EchoZelm refuses it only
  // when a test sets that byte.
  std::vector<uint8_t> message(length, 0);
  protocol::StoreLe32(message.data(), static_cast<uint32_t>(code));
  return message;
}

// Zelm against an echoing host that refuses order cancellations (1013).
KDP_CHILD_ROLE(EchoZelm) {
  testpeers::FakeZelm zelm;
  // Exit code 100 tells a failed start from a normal end; TearDown expects 0 and so reports it.
  if (!zelm.Open() || !testpeers::PublishFakeZelmThread()) return 100;
  testpeers::ServeRequests(
      zelm,
      [](std::span<const uint8_t> request) {
        int32_t code = 0;
        std::memcpy(&code, request.data(), 4);
        // An end-of-log-on request marked at byte 8 is refused.
        if (code == 1013 || (code == 1184 && request.size() > 8 && request[8] == 1)) {
          // The record starts with 804, so a refused 1013 shows up in the recorder with code 804,
          // not 1013.
          testpeers::ScriptedReply refusal;
          refusal.message = testpeers::FakeZelm::RefusalRecord(804, 1, 804, "Order Refused");
          refusal.refused = true;
          return refusal;
        }
        return testpeers::EchoReply(request);
      },
      1000);
  return 0;
}

class ReplyTest : public HostLinkTest {
 protected:
  // The order is fixed: the base class makes the shared objects the child opens and records the
  // main thread id passed in its environment. Until the child's thread is known, the postMessage
  // service returns false for the Zelm window.
  void SetUp() override {
    HostLinkTest::SetUp();
    zelm_.emplace(StartZelm("EchoZelm"));
    ASSERT_TRUE(LearnZelmThread());
  }
  // The quit message must precede the wait, or the child would go on serving until the ten seconds
  // run out. The host link is reset last, once the child has ended.
  void TearDown() override {
    platform::PostThreadMessage(zelmThread_, testpeers::kFakeZelmQuit, 0, 0);
    if (zelm_) {
      EXPECT_EQ(zelm_->Wait(std::chrono::seconds(10)), 0);
    }
    HostLinkTest::TearDown();
  }
  // Sends one request and dispatches until its answer has been handled.
  void RoundTrip(int32_t code) { RoundTrip(Request(code)); }
  // Returns after the dispatch that moved the counter has finished, since `done` is tested between
  // messages, not during one. A dropped answer moves the counter too, so a code without a receiver
  // does not hang here.
  void RoundTrip(const std::vector<uint8_t>& message) {
    const uint64_t before = HostLink().repliesDispatched;
    ASSERT_GE(SendHostRequest(message.data(), static_cast<int>(message.size()), 0, kRequestingDialog), 0);
    ASSERT_TRUE(PumpMainWindow([&] { return HostLink().repliesDispatched > before; }));
  }
  // A count of 1 means the semaphore is free and was given back as often as it was taken. Any box
  // whose text mentions a semaphore counts as a failure as well.
  void ExpectSettled() {
    HostLinkState& s = HostLink();
    for (const ipc::RequestSlot& slot : s.requestView->slots) EXPECT_EQ(slot.status, 'F');
    EXPECT_EQ(s.reply_semaphore.Count(), 1);
    EXPECT_FALSE(s.replySemaphoreHeld);
    for (const Box& box : recorder_.Boxes()) EXPECT_EQ(box.text.find("Semaphore"), std::string::npos) << box.text;
  }

  // Optional because the child can be started only after the base SetUp has made the objects it
  // opens.
  std::optional<testsupport::ChildProcess> zelm_;
};

TEST_F(ReplyTest, AnswersReachTheRoutedReceiverUnderItsOwnNumber) {
  HostLinkState& s = HostLink();
  // The identity decides where 1184 goes: trader 5 gets it in the log-on details window as 2084,
  // while an administrator's goes to the main window as 2085.
  s.traderId = 5;  // a trader of category 0, not an administrator
  const platform::Hwnd pending = Receiver(kPendingOrdersReceiver);
  const platform::Hwnd limitsPassword = Receiver(kLimitsPasswordReceiver);
  const platform::Hwnd logonDetails = Receiver(kLogonDetailsReceiver);
  const platform::Hwnd allIndex = Receiver(kAllIndexReceiver);
  RoundTrip(1025);
  RoundTrip(22009);
  RoundTrip(1184);
  RoundTrip(7777);  // no receiver: dropped, slot freed, semaphore released
  RoundTrip(1013);  // refused by the host

  const std::vector<Delivery> d = recorder_.Deliveries();
  ASSERT_EQ(d.size(), 5u);
  // Five requests give five deliveries, but not one each: 1184 makes two, the second a bare 3026
  // to the all-index window without a message, and 7777 makes none.
  const Delivery expected[] = {
      {pending, 1133, 1130, 1025, {}},      {limitsPassword, 1991, 1130, 22009, {}},
      {logonDetails, 2084, 1130, 1184, {}}, {allIndex, 3026, 0, 0, {}},
      {pending, 1137, 1174, 804, {}},  // a refusal: the record is the protocol message
  };
  for (size_t i = 0; i < d.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d[i].hwnd, expected[i].hwnd);
    EXPECT_EQ(d[i].message, expected[i].message);
    EXPECT_EQ(d[i].wParam, expected[i].wParam);
    EXPECT_EQ(d[i].code, expected[i].code);
  }
  // The refusal's text comes after the receiver, from the main window.
  const std::vector<Box> boxes = recorder_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Order Refused");
  EXPECT_EQ(boxes[0].caption, "!Error!");
  EXPECT_EQ(boxes[0].owner, kMainWindow);
  // Each round trip ends before the next request is sent, so slot 0 is free again each time and is
  // the slot of the last answer.
  EXPECT_EQ(s.CurrentReplySlot, 0);
  ExpectSettled();
}

// The end-of-log-on answer keeps the scrip code at bytes 16-19 for the
// market watch; a refusal keeps the code it had. Both start the dynamic
// profiles' log-on pass.
TEST_F(ReplyTest, TheEndOfLogOnAnswerKeepsThePinnedScripCode) {
  HostLinkState& s = HostLink();
  s.traderId = 5;
  Receiver(kLogonDetailsReceiver);
  Receiver(kAllIndexReceiver);
  int passes = 0;
  s.hooks.loadDynamicProfiles = [&] { ++passes; };
  std::vector<uint8_t> answer = Request(1184);
  // The child echoes the request, so a code stored at byte 16 here is what the answer carries
  // back.
  protocol::StoreLe32(answer.data() + 16, 500123u);
  RoundTrip(answer);
  EXPECT_EQ(s.pinnedScripCode, 500123);
  answer[8] = 1;  // refused
  // The second request carries 0 at the same place, so a pinned code still at 500123 shows that
  // the refusal did not overwrite it.
  protocol::StoreLe32(answer.data() + 16, 0u);
  RoundTrip(answer);
  EXPECT_EQ(s.pinnedScripCode, 500123);
  // One pass for the accepted answer and one for the refused one.
  EXPECT_EQ(passes, 2);
  ExpectSettled();
}

// The expired-password road: the receiver gives reply_semaphore back before
// its modal box, asks for the password change, and the answer is dispatched
// inside the box; the outer dispatch then releases nothing more.
TEST_F(ReplyTest, AnAnswerAwaitedInAModalBoxIsDispatchedInsideIt) {
  const platform::Hwnd limitsPassword = Receiver(kLimitsPasswordReceiver);
  const platform::Hwnd expiredBox = Receiver(kExpiredPasswordReceiver);
  bool answeredInsideBox = false;
  recorder_.behaviours[limitsPassword] = [&](uint32_t, platform::WParam, platform::LParam) {
    // Without this the inner answer would be held back until the outer dispatch ended, while the
    // outer dispatch waits here for that answer; the pump below would run to its limit.
    ReleaseReplySemaphoreBeforeModal();
    const std::vector<uint8_t> change = Request(22011);
    ASSERT_GE(SendHostRequest(change.data(), 64, 0, limitsPassword), 0);
    // Plays the modal box's message loop: it dispatches from within the receiver until the
    // password-change answer has been delivered.
    answeredInsideBox = PumpMainWindow([&] {
      for (const Delivery& d : recorder_.Deliveries()) {
        if (d.hwnd == expiredBox) return true;
      }
      return false;
    });
    // The inner dispatch has ended and the outer one is still running, so the depth is back to 1
    // and not 0.
    EXPECT_EQ(HostLink().dispatchDepth, 1);
  };
  RoundTrip(22009);
  EXPECT_TRUE(answeredInsideBox);
  const std::vector<Delivery> d = recorder_.Deliveries();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].message, 1200u);
  EXPECT_EQ(d[1].code, 22011);
  // Counted from the fixture's reset: the inner answer and the outer one.
  EXPECT_EQ(HostLink().repliesDispatched, 2u);
  ExpectSettled();
}

// An answer announced before this thread took the semaphore arrives while a
// receiver's box runs its loop: it is held back, not waited for, and
// dispatched once the first answer has given the semaphore back.
TEST_F(ReplyTest, AnAnswerAnnouncedWhileTheSemaphoreIsHeldIsHeldBack) {
  const platform::Hwnd pending = Receiver(kPendingOrdersReceiver);
  const platform::Hwnd tradeLimit = Receiver(kTradeLimitReceiver);
  size_t heldDuringBox = 0;
  bool secondSeenDuringBox = false;
  // Unlike the expired-password receiver, this one keeps the semaphore while it pumps, so the
  // second answer can only be put in heldBackReplies. What it sees is stored in locals, because
  // the list has been worked off by the time the test checks.
  recorder_.behaviours[pending] = [&](uint32_t, platform::WParam, platform::LParam) {
    PumpMainWindow([&] { return !HostLink().heldBackReplies.empty(); }, platform::seconds(10));
    heldDuringBox = HostLink().heldBackReplies.size();
    for (const Delivery& d : recorder_.Deliveries()) secondSeenDuringBox |= d.hwnd == tradeLimit;
  };
  const std::vector<uint8_t> first = Request(1025);
  const std::vector<uint8_t> second = Request(22007);
  ASSERT_EQ(SendHostRequest(first.data(), 64, 0, kRequestingDialog), 0);
  ASSERT_EQ(SendHostRequest(second.data(), 64, 0, kRequestingDialog), 1);
  // Both answers are written and announced before the first is dispatched.
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  // Waits up to 2000 times 5 ms, ten seconds, without taking anything off the queue. Both
  // announcements must already be posted when pumping starts, or the second might not arrive in
  // the way this test needs.
  for (int i = 0; i < 2000 && queue.PostedCount() < 2; ++i) platform::SleepFor(platform::milliseconds(5));
  ASSERT_EQ(queue.PostedCount(), 2u);
  ASSERT_TRUE(PumpMainWindow([] { return HostLink().repliesDispatched == 2; }));
  EXPECT_EQ(heldDuringBox, 1u);
  EXPECT_FALSE(secondSeenDuringBox);
  const std::vector<Delivery> d = recorder_.Deliveries();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].hwnd, pending);
  EXPECT_EQ(d[1].hwnd, tradeLimit);
  EXPECT_EQ(d[1].message, 1984u);
  ExpectSettled();
}

// `setUp` prepares a freshly reset state before routing. `receiver` and `message` are compared
// only for kSend and kPendingOffers; in the other rows they are placeholders.
struct RouteCase {
  const char* what;
  int32_t code;
  std::function<void(HostLinkState&)> setUp;
  ReplyHandling handling;
  std::string_view receiver;
  uint32_t message;
};

TEST(ReplyRouting, ConditionalRoutesFollowTheMarksAndTheSession) {
  ResetHostLink();
  // Several rows share a code and differ only in state. For 1922 the number stays 2139 while
  // capitalInfoRoute picks the window: group limits by default, else trade limit or client-wise.
  // Rows that need a trader set traderId to 5, since the reset state routes as an administrator,
  // as the 1184 row shows.
  const RouteCase cases[] = {
      {"market picture, touchline asked", 2111, [](HostLinkState& s) { s.marks.touchlineMarketPicture = true; },
       ReplyHandling::kSend, kTouchlineReceiver, 5025},
      {"market picture, details window in use", 2111, [](HostLinkState& s) { s.scripDetailsWindowInUse = "DETAILS1"; },
       ReplyHandling::kSend, "DETAILS1", 5025},
      {"trader limits while TRADELIMIT exists", 22002,
       [](HostLinkState& s) { s.receivers[std::string(kTradeLimitReceiver)] = 9; }, ReplyHandling::kDrop, {}, 0},
      {"trader limits without TRADELIMIT", 22002, [](HostLinkState&) {}, ReplyHandling::kSend,
       kLogonDetailsReceiver, 1655},
      {"rectification kind I", 1847, [](HostLinkState& s) { s.traderId = 5; s.marks.rectificationKind = 'I'; },
       ReplyHandling::kSend, kTradesInfoReceiver, 2112},
      {"rectification kind N", 1847, [](HostLinkState& s) { s.traderId = 5; }, ReplyHandling::kSend,
       kBatchRectReceiver, 2137},
      {"administrator batch rectification", 1847, [](HostLinkState& s) { s.marks.adminBatchRectification = true; },
       ReplyHandling::kSend, kAdminTradesReceiver, 2137},
      {"admin trade download for a trader", 50004, [](HostLinkState& s) { s.traderId = 5; }, ReplyHandling::kDrop,
       {}, 0},
      {"end of log-on for an administrator", 1184, [](HostLinkState&) {}, ReplyHandling::kSend, kMainWindowReceiver,
       2085},
      {"scrip limits while loading", 22005, [](HostLinkState& s) { s.marks.scripLimitLoad = true; },
       ReplyHandling::kSend, kLoadScripLimitsReceiver, 2003},
      {"6A7A entry, second tab", 21504, [](HostLinkState& s) { s.marks.entry6A7AFirstTab = false; },
       ReplyHandling::kSend, kEntry6A7AReceiver, 2045},
      {"personal trade download", 1195, [](HostLinkState& s) { s.traderId = 5; }, ReplyHandling::kDownloadStep, {},
       0},
      {"pending offers", 10008, [](HostLinkState&) {}, ReplyHandling::kPendingOffers, kPendingOffersReceiver, 0},
      {"clearing-house view without the window", 50001, [](HostLinkState& s) { s.userCategory = 10; },
       ReplyHandling::kDrop, {}, 0},
      {"capital information for the CM limits", 1922, [](HostLinkState&) {}, ReplyHandling::kSend,
       kGroupLimitsReceiver, 2139},
      {"capital information for the trade limits", 1922,
       [](HostLinkState& s) { s.marks.capitalInfoRoute = kCapitalRouteTradeLimit; }, ReplyHandling::kSend,
       kTradeLimitReceiver, 2139},
      {"capital information for the client-wise exposure", 1922,
       [](HostLinkState& s) { s.marks.capitalInfoRoute = kCapitalRouteClientWise; }, ReplyHandling::kSend,
       kClientWiseReceiver, 2139},
      {"client exposures", 25005, [](HostLinkState&) {}, ReplyHandling::kSend, kClientWiseReceiver, 2142},
      {"option positions", 51501, [](HostLinkState&) {}, ReplyHandling::kSend, kOptionExerciseReceiver, 2123},
      {"option exercise", 5002, [](HostLinkState&) {}, ReplyHandling::kSend, kOptionExerciseReceiver, 2126},
      {"pending-order deletion 'O'", 1313, [](HostLinkState&) {}, ReplyHandling::kSend, kAdminOrderDeletionReceiver,
       2120},
      {"unknown code", 4242, [](HostLinkState&) {}, ReplyHandling::kDrop, {}, 0},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Marks and registered receivers from one row would change the route of the next, such as
    // TRADELIMIT, whose presence turns 22002 from a send into a drop.
    ResetHostLink();
    c.setUp(HostLink());
    const ReplyRoute route = RouteReply(c.code, HostLink());
    EXPECT_EQ(route.handling, c.handling);
    if (c.handling == ReplyHandling::kSend || c.handling == ReplyHandling::kPendingOffers) {
      EXPECT_EQ(route.receiver, c.receiver);
      EXPECT_EQ(route.message, c.message);
    }
  }
  ResetHostLink();
}

TEST(ReplyRouting, AnAnswerNeverReachesAWindowUnderItsTransactionCode) {
  ResetHostLink();
  HostLinkState& s = HostLink();
  // Walks 59,001 codes under the reset state. A route whose number equals its own code fails at
  // once and prints that code.
  for (int32_t code = 1000; code <= 60000; ++code) {
    const ReplyRoute route = RouteReply(code, s);
    if (route.handling == ReplyHandling::kSend) {
      ASSERT_NE(route.message, static_cast<uint32_t>(code)) << code;
    }
  }
  // Slots run from 0 to 4, so 5 is the first index past the end and -1 is what a failed send
  // returns; both yield code 0 rather than a read outside the array.
  EXPECT_EQ(GetRequestSlotCode(5), 0);
  EXPECT_EQ(GetRequestSlotCode(-1), 0);
}

}  // namespace
}  // namespace hostlinktest
