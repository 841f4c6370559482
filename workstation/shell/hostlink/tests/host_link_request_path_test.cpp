// The request path: five slots bound the requests in flight, a request that
// does not fit is refused with its status text, and the message-screen copies
// never write past their slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace hostlinktest {
namespace {

// Checks how SendHostRequest, its cancel variant and the message-screen copies lay bytes into
// shared memory, and what happens when they cannot. Only the five-slot test starts a child to read
// the requests; the others look into requestView and cmwView directly, through the fixture's own
// mapping. In a request slot the status is at byte 0, the length at byte 2 and the message from
// byte 6, which the offsets below rely on.
std::vector<uint8_t> Request(int32_t code, size_t length, uint8_t fill) {
  std::vector<uint8_t> message(length, fill);
  protocol::StoreLe32(message.data(), static_cast<uint32_t>(code));
  return message;
}

// Zelm's side: five requests arrive in the slots named by AM_SEND_REQUEST,
// each with its own bytes. The exit code counts what did not match.
KDP_CHILD_ROLE(ZelmReadsFiveRequests) {
  testpeers::FakeZelm zelm;
  if (!zelm.Open() || !testpeers::PublishFakeZelmThread()) return 100;
  int wrong = 0;
  int seen = 0;
  const int served = testpeers::ServeRequests(
      zelm,
      [&](std::span<const uint8_t> request) {
        // Expects the requests in sending order: 0x40 for the first up to 0x44 for the fifth,
        // matching the fill the test gives them.
        const uint8_t fill = static_cast<uint8_t>(0x40 + seen++);
        const std::vector<uint8_t> expected = Request(1025, 128, fill);
        if (request.size() != expected.size() || !std::equal(request.begin(), request.end(), expected.begin())) {
          ++wrong;
        }
        testpeers::ScriptedReply none;
        // With no answer sent the slots stay busy, which is what leaves the sixth request without
        // one.
        none.send = false;
        return none;
      },
      5);
  // At most five mismatches can add up, so a code of 50 or more means the number served was wrong,
  // and 100 that the child did not start. For example, 52 is two mismatches and a short count.
  return wrong + (served == 5 ? 0 : 50);
}

TEST_F(HostLinkTest, FiveRequestsFillTheSlotsAndTheSixthFindsNoFreeSession) {
  testsupport::ChildProcess zelm = StartZelm("ZelmReadsFiveRequests");
  ASSERT_TRUE(LearnZelmThread());
  for (int i = 0; i < 5; ++i) {
    const std::vector<uint8_t> message = Request(1025, 128, static_cast<uint8_t>(0x40 + i));
    EXPECT_EQ(SendHostRequest(message.data(), 128, 0, kRequestingDialog), i);
  }
  const std::vector<uint8_t> sixth = Request(1025, 128, 0x50);
  EXPECT_EQ(SendHostRequest(sixth.data(), 128, 0, kRequestingDialog), -1);
  // The fixture records a status as control id, colon and text, so 77 is the dialog control
  // written to.
  EXPECT_EQ(recorder_.Statuses(), std::vector<std::string>{"77:No Free Sessions"});
  EXPECT_EQ(recorder_.beeps, 1);
  EXPECT_EQ(HostLink().lastRequestSlot.load(), -1);
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);

  // A freed slot is the next one taken.
  FreeRequestSlot(3);
  // The child has served its five and exited by now; the request is queued in the slot all the
  // same.
  EXPECT_EQ(SendHostRequest(sixth.data(), 128, 0, kRequestingDialog), 3);
}

struct SizeCase {
  int length;
  int slot;                 // expected result
  std::string_view status;  // expected status text, empty when queued
};

TEST_F(HostLinkTest, RequestSizesAreBoundedByTheSlot) {
  // 1014 bytes is the longest that is taken: from byte 6 it ends at byte 1019 of the slot. A
  // length of 3 cannot hold the four-byte code and fails with a different text from one that is
  // too large.
  const SizeCase cases[] = {
      {1014, 0, ""},
      {1015, -1, "Data Too Large To Fit In SHM"},
      {4000, -1, "Data Too Large To Fit In SHM"},
      {3, -1, "Failed To Put in SHM"},
      {-1, -1, "Failed To Put in SHM"},
  };
  HostLinkState& s = HostLink();
  std::vector<uint8_t> message = Request(1131, 4000, 0x5A);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.length);
    // Frees the slot the accepted case filled, so each case starts with slot 0 open and the
    // refused ones can be checked for leaving no slot taken.
    InitRequestSlots();
    const size_t statuses = recorder_.Statuses().size();
    EXPECT_EQ(SendHostRequest(message.data(), c.length, 0, kRequestingDialog), c.slot);
    if (c.status.empty()) {
      EXPECT_EQ(recorder_.Statuses().size(), statuses);
      const auto* slot = reinterpret_cast<const uint8_t*>(&s.requestView->slots[c.slot]);
      EXPECT_EQ(slot[0], 'B');
      EXPECT_EQ(protocol::LoadLe32(slot + 2), static_cast<uint32_t>(c.length));
      EXPECT_EQ(std::memcmp(slot + 6, message.data(), static_cast<size_t>(c.length)), 0);
    } else {
      EXPECT_EQ(recorder_.Statuses().back(), "77:" + std::string(c.status));
      for (const ipc::RequestSlot& slot : s.requestView->slots) EXPECT_EQ(slot.status, 'F');
    }
  }
}

struct CancelCase {
  int32_t tableKind;
  char kind;
  char side;
  int result;
  int32_t code;
};

// The cancel request: its code by table, kind and side, the row word with
// the sub-trader id, and nothing queued for a table kind it does not know.
TEST_F(HostLinkTest, CancelRequestsCarryTheirCodeRowAndOrderId) {
  // An unknown side and an unknown table differ: side 'X' is still queued, with code 0 and result
  // 1, while table 13 gives result 0 and queues nothing.
  const CancelCase cases[] = {
      {12, 'L', 'B', 1, 1013}, {12, 'O', 'S', 1, 20006}, {67, 'L', 'S', 1, 2506}, {12, 'L', 'X', 1, 0}, {13, 'L', 'B', 0, 0},
  };
  HostLinkState& s = HostLink();
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.kind);
    InitRequestSlots();
    const CancelRowFields row{500112, c.kind, c.side, 1234567890123LL};
    // Neither a slot index nor -1, so the checks below show that the call wrote the result even
    // when it queued nothing.
    int slot = -7;
    ASSERT_EQ(SendOrderCancelRequest(c.tableKind, 0x12345, row, 9, kRequestingDialog, &slot), c.result);
    if (c.result != 1) {
      EXPECT_EQ(slot, -1);
      for (const ipc::RequestSlot& one : s.requestView->slots) EXPECT_EQ(one.status, 'F');
      continue;
    }
    ASSERT_EQ(slot, 0);
    const uint8_t* m = s.requestView->slots[0].message;
    // Code, scrip code and row word take four bytes each and the order id eight: 4 + 4 + 4 + 8 =
    // 20.
    EXPECT_EQ(uint32_t(s.requestView->slots[0].length), 20u);
    EXPECT_EQ(int32_t(protocol::LoadLe32(m)), c.code);
    EXPECT_EQ(protocol::LoadLe32(m + 4), 500112u);
    // The sub-trader id 9 sits in the upper 16 bits, above 0x2345, the low 16 bits of row 0x12345.
    EXPECT_EQ(protocol::LoadLe32(m + 8), 0x00092345u);
    int64_t id = 0;
    // Copied rather than read through a pointer, because the id starts at byte 12 of the message
    // and need not be aligned for eight bytes.
    std::memcpy(&id, m + 12, 8);
    EXPECT_EQ(id, 1234567890123LL);
  }
}

TEST_F(HostLinkTest, ARequestZeroFillsItsSlotUpToTheLastWrittenByte) {
  HostLinkState& s = HostLink();
  auto* slot = reinterpret_cast<uint8_t*>(&s.requestView->slots[0]);
  // Dirties the slot from byte 1 on but leaves the status byte, so the slot still counts as free.
  std::memset(slot + 1, 0xAA, ipc::kSlotSize - 1);
  const std::vector<uint8_t> message = Request(1025, 100, 0x11);
  ASSERT_EQ(SendHostRequest(message.data(), 100, 0, kRequestingDialog), 0);
  // The message ends at 6 + 100 = 106; from there to byte 1021 the old 0xAA must be gone.
  for (size_t i = 106; i <= 1021; ++i) ASSERT_EQ(slot[i], 0) << i;
  EXPECT_EQ(slot[1022], 0xAA);
  EXPECT_EQ(slot[1023], 0xAA);
  EXPECT_EQ(s.replyArrived, 0);
}

TEST_F(HostLinkTest, AFreedSlotKeepsNothingOfItsRequest) {
  HostLinkState& s = HostLink();
  auto* slot = reinterpret_cast<uint8_t*>(&s.requestView->slots[2]);
  std::memset(slot + 1022, 0xAA, 2);
  // The log-off request carries the password, as the log-on does.
  std::vector<uint8_t> logoff = Request(1132, 200, 0x20);
  std::memcpy(logoff.data() + 20, "Kdp@2026", 8);
  InitRequestSlots();
  // Taking slots 0 and 1 steers the request into slot 2. This has to follow InitRequestSlots,
  // which would free them again.
  s.requestView->slots[0].status = ipc::kSlotBusy;
  s.requestView->slots[1].status = ipc::kSlotBusy;
  ASSERT_EQ(SendHostRequest(logoff.data(), 200, 0, kRequestingDialog), 2);
  // Proves the password was in the slot before it is freed; otherwise the zero check below could
  // pass without showing anything.
  ASSERT_EQ(std::memcmp(slot + 6 + 20, "Kdp@2026", 8), 0);
  FreeRequestSlot(2);
  EXPECT_EQ(slot[0], 'F');
  for (size_t i = 2; i <= 1021; ++i) ASSERT_EQ(slot[i], 0) << "byte " << i << " of the freed slot";
  EXPECT_EQ(slot[1022], 0xAA);  // never written, by the request or its freeing
  EXPECT_EQ(slot[1023], 0xAA);
}

TEST_F(HostLinkTest, MessageScreenCopiesAreCutToTheirSlotAndLogged) {
  HostLinkState& s = HostLink();
  s.messageScreenState = 1;
  s.memberId = 612;
  s.traderId = 7;
  s.hostHour = 9;
  s.hostMinute = 5;
  s.hostSecond = 3;
  const std::vector<uint8_t> request = Request(1025, 128, 0x21);
  ASSERT_EQ(SendHostRequest(request.data(), 128, 0, kRequestingDialog), 0);
  const ipc::CmwSlot& first = s.cmwView->slots[0];
  EXPECT_EQ(uint32_t(first.inUse), 1u);
  EXPECT_EQ(uint16_t(first.kind), ipc::kCmwRequest);
  EXPECT_EQ(uint32_t(first.reference), 0u);
  // Member 612 times 1000 plus trader 7 gives 612007.
  EXPECT_EQ(uint32_t(first.terminalId), 612'007u);
  EXPECT_STREQ(first.exchangeTime, "09:05:03");
  EXPECT_EQ(std::memcmp(first.message, request.data(), 128), 0);

  // A record larger than the slot's 1,402 bytes: what fits, and a log line.
  std::vector<uint8_t> large = Request(2058, 2032, 0x77);
  std::vector<uint8_t> guard(sizeof(ipc::CmwSlot), 0);
  // Snapshot of the slot after the one about to be written: an uncut copy would run 2032 - 1402 =
  // 630 bytes past the message area.
  std::memcpy(&guard[0], &s.cmwView->slots[2], sizeof(ipc::CmwSlot));
  EXPECT_EQ(CopyToMessageScreen(ipc::kCmwOtherMessage, large.data(), {}, 2032, 0), 1);
  const ipc::CmwSlot& copy = s.cmwView->slots[1];
  EXPECT_EQ(copy.message[ipc::kCmwMessageCapacity - 1], 0x77);
  EXPECT_EQ(std::memcmp(&s.cmwView->slots[2], guard.data(), sizeof(ipc::CmwSlot)), 0);
  bool logged = false;
  for (const std::string& line : recorder_.Logs()) logged = logged || line.find("cut from 2032 to 1402") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(HostLinkTest, TheFirstCopyAfterAReplyIsTaggedAsTheReply) {
  HostLinkState& s = HostLink();
  s.messageScreenState = 1;
  s.CurrentReplySlot = 3;
  s.currentOuqEntry = 17;
  const std::vector<uint8_t> notice = Request(4026, 168, 1);
  // The flag is used up by one copy. That copy refers to the reply slot, 3, and the later one to
  // the queue entry, 17.
  s.firstCopyFlag = 1;
  ForwardReplyToMessageScreen(4026, notice.data(), 168);  // first copy: kind 2 even for 4026
  ForwardReplyToMessageScreen(4026, notice.data(), 168);  // not a first copy: 4026 is not copied
  ForwardReplyToMessageScreen(1142, notice.data(), 168);  // kind 3
  EXPECT_EQ(uint16_t(s.cmwView->slots[0].kind), ipc::kCmwFirstReplyCopy);
  EXPECT_EQ(uint32_t(s.cmwView->slots[0].reference), 3u);
  EXPECT_EQ(uint16_t(s.cmwView->slots[1].kind), ipc::kCmwOtherMessage);
  EXPECT_EQ(uint32_t(s.cmwView->slots[1].reference), 17u);
  // Three calls made two copies; the skipped 4026 did not use up a slot.
  EXPECT_EQ(uint32_t(s.cmwView->slots[2].inUse), 0u);
  EXPECT_EQ(s.firstCopyFlag, 0);
}

}  // namespace
}  // namespace hostlinktest
