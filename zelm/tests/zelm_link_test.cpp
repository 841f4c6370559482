// The link's rules, driven through Zelm's message handlers with a scripted
// socket and the workstation's real shared objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ipc/link_blocks.h"
#include "zelm/tests/zelm_test_support.h"

namespace zelmtest {
namespace {

using Status = std::pair<intptr_t, intptr_t>;

class ZelmLink : public ZelmBench {};

TEST_F(ZelmLink, RegistrationFollowsTheConnectWithMemberAndTraderIds) {
  // The request's number carries two ids split by thousands: 1234005 gives member 1234 and trader
  // 5, the last two words of the registration.
  zelm::Zelm& z = Connected(1234'005);
  EXPECT_EQ(env_.LastSocket().sent, Frame(-1, Bytes({7, -1, 1234, 5})));
  EXPECT_EQ(env_.Statuses(), (std::vector<Status>{{31, 1}}));
  EXPECT_EQ(env_.LastSocket().selectedEvents, platform::FD_READ | platform::FD_CLOSE);
  EXPECT_TRUE(env_.timerRunning);
  EXPECT_EQ(env_.timerInterval, 30'000u);
  EXPECT_EQ(z.Link().cycleCount, 0) << "a connection made ends the cycles";
  const auto& block = *reinterpret_cast<const ipc::SocketAddressBlock*>(ipadd_.Data());
  EXPECT_EQ(ipc::SocketAddressText(block), "127.0.0.1");
}

// A cycle is one primary attempt (31, n) and one alternate attempt (32, n), so three cycles make
// six attempts before (0, 0) reports failure. The later attempts are messages Zelm posts to
// itself, which RunSelfPosts delivers; without it the round would stop early.
TEST_F(ZelmLink, UnreachablePeerGivesThreeCyclesThenFailure) {
  CreateSharedObjects();
  env_.refuseConnects = true;
  zelm::Zelm& z = MakeZelm();
  z.OnConnectRequest(1001);
  RunSelfPosts(z, env_);
  EXPECT_EQ(env_.Statuses(),
            (std::vector<Status>{{31, 1}, {32, 1}, {31, 2}, {32, 2}, {31, 3}, {32, 3}, {0, 0}}));
  // The whole log is compared, so wording, spacing and row order all count. The clock is fixed,
  // which is why all rows carry the same time.
  std::string expected = "Date,System Time,Error Description,Error Code\n";
  for (int cycle = 1; cycle <= 3; ++cycle) {
    const std::string c = std::to_string(cycle);
    expected += "15-03, 09:05:07:042, AM_CONNECT_REQ->1, ," + c + ",6001 - - 127.0.0.1\n";
    expected += "15-03, 09:05:07:042, Connect failed in OpenHostConnection , , Error is [10061]\n";
    expected += "15-03, 09:05:07:042, AM_ALT_CONNECT, , " + c + ",6001 - - 127.0.0.1\n";
    expected += "15-03, 09:05:07:042, Connect failed in OpenHostConnection , , Error is [10061]\n";
    // This row stands between two cycles, so the third and last cycle has none.
    if (cycle < 3) expected += "CycleCount- " + c + " \n";
  }
  expected += "15-03, 09:05:07:042, CONNECTION_REFUSED,, 0,6001 - - 127.0.0.1\n";
  EXPECT_EQ(ErrorLog(), expected);
  // The workstation's retry begins a fresh round.
  env_.toWorkstation.clear();
  z.OnConnectRequest(1001);
  // Self posts are not run here, so this looks only at the first attempt: the count is back at 1
  // and does not go on from 3.
  EXPECT_EQ(env_.Statuses().front(), (Status{31, 1}));
}

TEST_F(ZelmLink, EachConnectRequestClosesTheOldLinkAndStartsAtCycleOne) {
  zelm::Zelm& z = Connected();
  // With the connection made by Connected, four more requests give five sockets and five times
  // (31, 1). The number stays 1 because a successful connect sets the cycle count back to 0.
  for (int i = 0; i < 4; ++i) z.OnConnectRequest(1234'005);
  EXPECT_EQ(env_.Statuses(), (std::vector<Status>(5, Status{31, 1})));
  ASSERT_EQ(env_.sockets.size(), 5u);
  for (size_t i = 0; i + 1 < env_.sockets.size(); ++i) EXPECT_TRUE(env_.sockets[i]->closed) << i;
  EXPECT_FALSE(env_.LastSocket().closed);
  // A close notice still queued for an old socket is not the new link's.
  z.OnSocket(env_.sockets[0]->handle, platform::FD_CLOSE);
  EXPECT_TRUE(z.LinkOpen());
  EXPECT_EQ(env_.Statuses().back(), (Status{31, 1}));
}

TEST_F(ZelmLink, MissingPortIsReportedOnceThenTriedAsPortZero) {
  // The section exists but has no GAQPort. The first request stops at the port check with (301, 0)
  // and (302, 0) and opens no socket; the second skips that report and runs the full three cycles.
  WriteSiteFile("[RSC]\n");
  CreateSharedObjects();
  zelm::Zelm& z = MakeZelm();
  z.OnConnectRequest(1001);
  RunSelfPosts(z, env_);
  EXPECT_EQ(env_.Statuses(), (std::vector<Status>{{301, 0}, {302, 0}}));
  EXPECT_TRUE(env_.sockets.empty());
  // Clearing the record lets the next comparison cover the second request alone.
  env_.toWorkstation.clear();
  z.OnConnectRequest(1001);
  RunSelfPosts(z, env_);
  EXPECT_EQ(env_.Statuses(),
            (std::vector<Status>{{31, 1}, {32, 1}, {31, 2}, {32, 2}, {31, 3}, {32, 3}, {0, 0}}));
}

TEST_F(ZelmLink, ConnectReplyFreesEverySlotAndReportsLinkUp) {
  zelm::Zelm& z = Connected();
  // All slots start out busy, so a slot found free afterwards was freed by the connect reply.
  for (ipc::RequestSlot& slot : Requests().slots) slot.status = ipc::kSlotBusy;
  Deliver(Frame(-1, ControlBody(0, -1)));
  for (const ipc::RequestSlot& slot : Requests().slots) EXPECT_EQ(slot.status, ipc::kSlotFree);
  EXPECT_EQ(env_.Statuses().back(), (Status{1, 0}));
  // A second connect reply (after a reconnection) is handled the same way.
  Requests().slots[2].status = ipc::kSlotBusy;
  // Code 10 has the same effect as code 0 above: slots are freed and (1, 0) is reported again,
  // with the link left open.
  Deliver(Frame(-1, ControlBody(10, -1)));
  EXPECT_EQ(Requests().slots[2].status, ipc::kSlotFree);
  EXPECT_EQ(env_.Statuses(), (std::vector<Status>{{31, 1}, {1, 0}, {1, 0}}));
  EXPECT_TRUE(z.LinkOpen());
}

// One row of the control message table: the code and channel that go in, and the effects expected
// on statuses, slots, link and error log.
struct ControlCase {
  int32_t code;
  // Channel -1 is the control channel, where the slot number comes from the message body. Another
  // channel is itself the slot number.
  int32_t channel;
  std::vector<Status> statuses;  // after the connect's (31, 1)
  int32_t failedSlot;            // 0: no AM_REQUEST_FAILED
  bool linkOpen;
  // Matched up to its line end, so a row with further text behind it does not pass.
  std::string errorRow;          // the row's text after the time
};

TEST_F(ZelmLink, EachControlCodeHasItsEffect) {
  CreateSharedObjects();
  // The codes fall into groups. 300 and 800 close the link and report (800, code); 302 and 402
  // close it without a status; 301 and 401 are only logged. The rows with a failedSlot keep the
  // link open and fail that one request. The last row, 555, stands for a code that has no handling
  // of its own.
  const std::vector<ControlCase> cases = {
      {33, -1, {{0, 33}}, 0, true, "Duplicate Termid msg Rcvd from Host, 33"},
      {100, -1, {}, 2, true, "Invalid msg was sent to Host, 100"},
      {200, -1, {}, 3, true, "Error rcvd from GAQ, 200"},
      {300, -1, {{800, 300}}, 0, false, "Connection Refused by remote Host, 800, 300"},
      {301, -1, {}, 0, true, "PortNo is invalid, 301"},
      {302, -1, {}, 0, false, "PortNo1 and PortNo2 are invalid, 302"},
      {401, -1, {}, 0, true, "IP Address is invalid, 401"},
      {402, -1, {}, 0, false, "PR IP and DR IP are invalid, 402"},
      {500, -1, {}, 4, true, "Error rcvd from GAQ, 500"},
      {800, -1, {{800, 800}}, 0, false, "Connection Refused by remote Host, 800, 800"},
      {802, -1, {}, 1, true, "Pathway error rcvd from Host, 802"},
      {804, -1, {}, 5, true, "Error rcvd from GAQ, 804"},
      {805, -1, {}, 2, true, "Error rcvd from GAQ, 805"},
      {901, -1, {}, 3, true, "Error rcvd from GAQ, 901"},
      {1000, -1, {}, 4, true, "Error rcvd from GAQ, 1000"},
      {4001, -1, {}, 5, true, "Error rcvd from GAQ, 4001"},
      // A request error on the request's own channel names no slot in its record.
      {200, 2, {}, 2, true, "Error rcvd from GAQ, 200"},
      {555, -1, {}, 0, true, "Msg type Not yet implemeted on FEND rcvd.."},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.code);
    // Statuses and replies are recorded in env_, so a fresh one keeps the previous case out of the
    // exact comparisons below. The log directory goes for the same reason: an old row could
    // satisfy the search at the end.
    env_ = FakeEnvironment{};
    std::filesystem::remove_all(dir_ / "LogFiles");
    zelm::Zelm& z = MakeZelm();
    z.OnConnectRequest(1234'005);
    const std::string text = "Refused " + std::to_string(c.code);
    // A case without a failed slot sends -1 in the slot field, which names no slot.
    const int32_t recordSlot = c.failedSlot ? c.failedSlot : -1;
    // For the row on channel 2 the body's slot field is 0, so slot 2 can only have come from the
    // channel.
    Deliver(Frame(c.channel, ControlBody(c.code, c.channel == -1 ? recordSlot : 0, text)));
    std::vector<Status> statuses{{31, 1}};
    statuses.insert(statuses.end(), c.statuses.begin(), c.statuses.end());
    EXPECT_EQ(env_.Statuses(), statuses);
    if (c.failedSlot) {
      ASSERT_EQ(env_.Replies(), (std::vector<Posted>{{kKdp, ipc::AM_REQUEST_FAILED, 0, c.failedSlot}}));
      // Slot numbers in messages count from 1 and the shared array from 0, hence the minus one. In
      // the record the code stands at offset 0 and the text at offset 16.
      const auto record = ipc::ReplyRecord(Replies().slots[c.failedSlot - 1]);
      EXPECT_EQ(protocol::LoadLe32(record.data()), static_cast<uint32_t>(c.code));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 16), text);
    } else {
      EXPECT_TRUE(env_.Replies().empty());
    }
    EXPECT_EQ(z.LinkOpen(), c.linkOpen);
    // The log also holds rows for the connect and for protocol messages, so the expected row is
    // searched for rather than compared with the whole file.
    EXPECT_NE(ErrorLog().find("15-03, 09:05:07:042, " + c.errorRow + "\n"), std::string::npos) << ErrorLog();
  }
}

// Code 402 closes the link with no status of its own. The workstation first hears of it when the
// keep-alive timer finds no open link and reports (-1, 0).
TEST_F(ZelmLink, RefusalCodesCloseTheLinkSoTheNextKeepAliveReportsASendError) {
  zelm::Zelm& z = Connected();
  Deliver(Frame(-1, ControlBody(402, -1)));
  EXPECT_FALSE(z.LinkOpen());
  EXPECT_EQ(z.Shell().closingFlag, 1);
  z.OnKeepAliveTimer();
  EXPECT_EQ(env_.Statuses().back(), (Status{-1, 0}));
  EXPECT_NE(ErrorLog().find("15-03, 09:05:07:042, Error sending Data To Host\n"), std::string::npos);
}

TEST_F(ZelmLink, ReplyFillsItsSlotWithOnlyTheBytesTheFrameCarried) {
  Connected();
  // The slots are filled with 0xEE so that leftovers show: a record byte that Zelm failed to clear
  // would still read 0xEE.
  for (ipc::ReplySlot& slot : Replies().slots) std::memset(&slot, 0xEE, sizeof slot);
  // Five requests in flight, answered in another order.
  for (int32_t slot : {4, 1, 5, 3, 2}) Deliver(Frame(slot, Bytes({2000 + slot, slot * 11, 7})));
  const std::vector<Posted> replies = env_.Replies();
  ASSERT_EQ(replies.size(), 5u);
  const int32_t order[] = {4, 1, 5, 3, 2};
  // Each says its length (12 bytes), which the slot does not keep.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(replies[i], (Posted{kKdp, ipc::AM_REPLY_READY, 12, order[i]}));
  for (int32_t slot = 1; slot <= 5; ++slot) {
    const ipc::ReplySlot& s = Replies().slots[slot - 1];
    EXPECT_EQ(s.unused0, 0xEE) << "byte 0 is left alone";
    const auto record = ipc::ReplyRecord(s);
    EXPECT_EQ(protocol::LoadLe32(record.data()), static_cast<uint32_t>(2000 + slot));
    EXPECT_EQ(protocol::LoadLe32(record.data() + 4), static_cast<uint32_t>(slot * 11));
    // The frame carried three words, so from byte 12 to the record's end everything must be zero,
    // or a reader would see the tail of an earlier reply.
    for (size_t i = 12; i < record.size(); ++i) ASSERT_EQ(record[i], std::byte{0}) << slot << " at " << i;
  }
}

// The two sizes sit on either side of the limit: 1,023 bytes fit and 1,024 do not. The larger
// reply still has to be answered, so the slot gets an error record and AM_REQUEST_FAILED instead
// of a shortened body.
TEST_F(ZelmLink, ReplyTooLargeForItsSlotIsRefusedNotCut) {
  Connected();
  std::vector<std::byte> big(1'024, std::byte{0x41});
  protocol::StoreLe32(big.data(), 2001);
  Deliver(Frame(1, big));
  std::vector<std::byte> fits(1'023, std::byte{0x42});
  protocol::StoreLe32(fits.data(), 2002);
  Deliver(Frame(2, fits));
  EXPECT_EQ(env_.Replies(), (std::vector<Posted>{{kKdp, ipc::AM_REQUEST_FAILED, 0, 1},
                                                 {kKdp, ipc::AM_REPLY_READY, 1'023, 2}}));
  const auto refused = ipc::ReplyRecord(Replies().slots[0]);
  // Zelm writes this record itself in the form of a control message: code 200, slot 1 at offset 4
  // and the text at offset 16.
  EXPECT_EQ(protocol::LoadLe32(refused.data()), 200u);
  EXPECT_EQ(protocol::LoadLe32(refused.data() + 4), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(refused.data()) + 16), "Reply Too Large To Fit In SHM");
  EXPECT_EQ(std::memcmp(ipc::ReplyRecord(Replies().slots[1]).data(), fits.data(), fits.size()), 0);
  EXPECT_NE(ErrorLog().find("Reply Too Large To Fit In SHM, , Slot no[1], Length = [1024]\n"), std::string::npos);
}

TEST_F(ZelmLink, ProtocolMessageNamingNoSlotIsLoggedAndNotAnnounced) {
  Connected();
  // Code 100 normally fails a slot, but here the slot field is -1. There is no request to announce
  // as failed, so the two log rows are the only trace.
  Deliver(Frame(-1, ControlBody(100, -1, "Bad")));
  EXPECT_TRUE(env_.Replies().empty());
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("15-03, 09:05:07:042, Protocol Msg was rcvd.., , PROTOCOL MSG: Slot no[-1] , Errno=[100], "
                     "ErrTxt=[Bad]\n15-03, 09:05:07:042, Errro in Slot number sent from Host\n"),
            std::string::npos)
      << log;
}

// Does the workstation's part of a request: marks the slot busy and stores the message.
// ASSERT_TRUE leaves only this helper, so a failed write does not stop the calling test.
void PutRequest(ipc::RequestSlot& slot, const std::vector<std::byte>& message) {
  slot.status = ipc::kSlotBusy;
  ASSERT_TRUE(ipc::WriteRequestMessage(slot, message));
}

TEST_F(ZelmLink, RequestGoesOutWholeOnItsSlotsChannel) {
  zelm::Zelm& z = Connected();
  // The registration went out while connecting; it is dropped so that sent holds just the request.
  env_.LastSocket().sent.clear();
  std::vector<std::byte> longest(1'014);
  // The values change from byte to byte and repeat only after 256, so a lost, doubled or shifted
  // piece would not compare equal. The next line then overwrites the first four bytes with the
  // request code.
  for (size_t i = 0; i < longest.size(); ++i) longest[i] = static_cast<std::byte>(i * 7);
  protocol::StoreLe32(longest.data(), 1025);
  PutRequest(Requests().slots[2], longest);
  const int timerSets = env_.timerSets;
  z.OnSendRequest(3);
  EXPECT_EQ(env_.LastSocket().sent, Frame(3, longest));
  EXPECT_EQ(Requests().slots[2].status, ipc::kSlotBusy) << "the workstation frees the slot";
  EXPECT_EQ(env_.timerSets, timerSets + 1) << "the keep-alive restarts after every frame";
  // The registration was sent earlier on this link, yet the counter is 1, so it is not part of
  // this count.
  EXPECT_EQ(z.Delivery().sendCounter, 1);
}

// The host gets each password; the shared slot keeps the request without
// them from the moment Zelm has taken it.
TEST_F(ZelmLink, PasswordsGoToTheHostAndLeaveTheSharedSlotOnceTaken) {
  struct Case {
    int32_t code;
    // Byte ranges within the request, counted from its start, where the 4-byte code comes first.
    std::vector<std::pair<size_t, size_t>> secrets;  // offset, size
    size_t size;
  };
  const std::vector<Case> cases = {
      {1131, {{4, 11}}, 20},
      {1132, {{4, 11}}, 20},
      {1133, {{4, 11}, {15, 11}}, 30},
      {1134, {{4, 11}, {15, 11}}, 30},
      {22010, {{4, 11}, {15, 11}}, 30},
      {1025, {}, 30},  // not a password request: left alone
  };
  zelm::Zelm& z = Connected();
  for (const Case& c : cases) {
    // Filling with 'x' makes the edges of the cleared ranges visible. For 1133 bytes 4 to 25
    // become zero, while the code before them and bytes 26 to 29 behind them must stay as they
    // were.
    std::vector<std::byte> request(c.size, std::byte{'x'});
    protocol::StoreLe32(request.data(), static_cast<uint32_t>(c.code));
    env_.LastSocket().sent.clear();
    PutRequest(Requests().slots[0], request);
    z.OnSendRequest(1);
    // The frame is compared with the request as first written, so the clearing must not reach the
    // bytes bound for the host.
    EXPECT_EQ(env_.LastSocket().sent, Frame(1, request)) << c.code;
    std::vector<std::byte> expected = request;
    for (auto [offset, size] : c.secrets) std::fill_n(expected.begin() + static_cast<long>(offset), size, std::byte{0});
    const auto left = ipc::ReadRequestMessage(Requests().slots[0]);
    ASSERT_TRUE(left) << c.code;
    EXPECT_EQ(std::vector<std::byte>(left->begin(), left->end()), expected) << c.code;
    // Clearing the passwords does not release the slot; it stays busy, as with other requests.
    EXPECT_EQ(Requests().slots[0].status, ipc::kSlotBusy);
  }
}

TEST_F(ZelmLink, RequestSlotThatNoRequestCouldFillIsRefusedNotSent) {
  zelm::Zelm& z = Connected();
  env_.LastSocket().sent.clear();
  Requests().slots[1].status = ipc::kSlotBusy;
  // The length is set directly because 5,000 is more than a slot's message can hold. Zelm must
  // check this shared value before it reads that many bytes.
  Requests().slots[1].length = 5'000;
  z.OnSendRequest(2);
  // Slots are numbered from 1 to 5, so 9 and 0 have no reply slot to carry an error. They are
  // dropped without a post, and only slot 2 is reported as failed.
  z.OnSendRequest(9);
  z.OnSendRequest(0);
  EXPECT_TRUE(env_.LastSocket().sent.empty());
  EXPECT_EQ(env_.Replies(), (std::vector<Posted>{{kKdp, ipc::AM_REQUEST_FAILED, 0, 2}}));
}

TEST_F(ZelmLink, PartialSendsAreFinished) {
  zelm::Zelm& z = Connected();
  SocketScript& s = env_.LastSocket();
  s.sent.clear();
  // The frame is 8 header bytes and seven words, 36 bytes in all. At 5 bytes a send that takes
  // eight sends, besides the three that would block.
  s.sendChunk = 5;
  s.wouldBlockSends = 3;
  const std::vector<std::byte> request = Bytes({1131, 1, 2, 3, 4, 5, 6});
  PutRequest(Requests().slots[0], request);
  z.OnSendRequest(1);
  EXPECT_EQ(s.sent, Frame(1, request));
  // A send that would block is tried again and is not a failure, so neither (-1, 0) nor a lost
  // link is reported.
  EXPECT_EQ(env_.Statuses(), (std::vector<Status>{{31, 1}}));
}

TEST_F(ZelmLink, KeepAliveGoesOnChannelZeroAndAfterPeerCloseReportsSendError) {
  zelm::Zelm& z = Connected();
  SocketScript& s = env_.LastSocket();
  s.sent.clear();
  z.OnKeepAliveTimer();
  // The keep-alive is a frame like the others, with a body of the single word 13.
  EXPECT_EQ(s.sent, Frame(0, Bytes({13})));
  s.peerClosed = true;
  z.OnSocket(s.handle, platform::FD_CLOSE);
  EXPECT_EQ(env_.Statuses().back(), (Status{0, 1111}));
  EXPECT_FALSE(z.LinkOpen());
  // The timer may still fire after the link is lost. The send then fails, and the workstation gets
  // (-1, 0) on top of the (0, 1111) sent at the close.
  z.OnKeepAliveTimer();
  EXPECT_EQ(env_.Statuses().back(), (Status{-1, 0}));
  EXPECT_NE(ErrorLog().find("15-03, 09:05:07:042, Connection closed by remote Host\n"), std::string::npos);
}

TEST_F(ZelmLink, HeaderWithImpossibleLengthEndsTheLink) {
  zelm::Zelm& z = Connected();
  SocketScript& s = env_.LastSocket();
  std::vector<std::byte> bytes = Bytes({0, 5'000});
  // Just 100 of the announced 5,000 bytes follow. Zelm must end the link on the header alone;
  // waiting for the full body would leave it stuck.
  bytes.resize(bytes.size() + 100, std::byte{0x33});
  s.incoming.insert(s.incoming.end(), bytes.begin(), bytes.end());
  z.OnSocket(s.handle, platform::FD_READ);
  EXPECT_FALSE(z.LinkOpen());
  EXPECT_TRUE(s.closed);
  // What was read ahead behind the header is dropped with the link, never a frame.
  EXPECT_TRUE(env_.toThreads.empty());
  EXPECT_TRUE(env_.Replies().empty());
  EXPECT_EQ(env_.Statuses().back(), (Status{0, 1111}));
  EXPECT_NE(ErrorLog().find("Invalid Frame Length rcvd from Host, , Channel = [0], Length = [5000]\n"),
            std::string::npos);
}

TEST_F(ZelmLink, UnsolicitedMessageGoesToTheNextRingEntryAndWakesTheCollector) {
  Connected();
  // Entry 2,999 is the ring's last, so the first message goes there and the second wraps to entry
  // 0, which leaves nextWrite at 1.
  RingHeader().nextWrite = 2'999;
  Ring().entries[2'999].message[500] = 0x77;  // an old message's tail
  Deliver(Frame(0, Bytes({1521, 1, 2})));
  Deliver(Frame(0, Bytes({1520, 9})));
  EXPECT_EQ(uint32_t(Ring().entries[2'999].full), 1u);
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[2'999].message), 1521u);
  // The new message has 12 bytes, so byte 500 is far behind it. It must be cleared, since the
  // entry itself could otherwise show part of the old message.
  EXPECT_EQ(Ring().entries[2'999].message[500], 0);
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[0].message), 1520u);
  EXPECT_EQ(uint32_t(RingHeader().nextWrite), 1u);
  // The two frames came in separate deliveries, so the collector is woken twice; frames that share
  // a notice share a wake, as the next test shows.
  EXPECT_EQ(env_.toThreads, (std::vector<Posted>(2, Posted{kCollector, ipc::AM_UMS_READY, 0, 0})));
}

TEST_F(ZelmLink, FramesReadInOneNoticeWakeTheCollectorOnceAfterTheBatch) {
  zelm::Zelm& z = Connected();
  RingHeader().nextWrite = 0;
  std::vector<std::byte> three;
  for (int32_t code : {1521, 1520, 1522}) {
    const std::vector<std::byte> frame = Frame(0, Bytes({code, 7}));
    three.insert(three.end(), frame.begin(), frame.end());
  }
  SocketScript& s = env_.LastSocket();
  // All three frames are queued before the notice, so a single OnSocket call finds them together.
  s.incoming.insert(s.incoming.end(), three.begin(), three.end());
  z.OnSocket(s.handle, platform::FD_READ);
  EXPECT_TRUE(s.incoming.empty());
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[0].message), 1521u);
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[1].message), 1520u);
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[2].message), 1522u);
  EXPECT_EQ(uint32_t(RingHeader().nextWrite), 3u);
  // The wake carries no count or index. The collector has to work through the ring until it meets
  // a free entry, not take one message per wake.
  EXPECT_EQ(env_.toThreads, (std::vector<Posted>{Posted{kCollector, ipc::AM_UMS_READY, 0, 0}}));
}

TEST_F(ZelmLink, ANoticeReadsTheSocketUntilAReceiveComesBackShorterThanTheBuffer) {
  // Unsolicited frames of 8 + 1,000 bytes: 3 fit one receive of 16 KB with
  // room to spare; 20 fill it and leave the rest to a second, shorter one.
  // The socket tells the next arrival itself: no receive finds it empty.
  const struct {
    int frames;
    int receives;
  } cases[] = {{3, 1}, {20, 2}};
  // A frame is 1,008 bytes. Three make 3,024, less than the 16,384-byte buffer, so that short
  // receive ends the reading. Twenty make 20,160: the first receive is full, and the second brings
  // the remaining 3,776.
  for (const auto& c : cases) {
    zelm::Zelm& z = Connected();
    RingHeader().nextWrite = 0;
    SocketScript& s = env_.LastSocket();
    for (int32_t i = 0; i < c.frames; ++i) {
      std::vector<std::byte> body = Bytes({1521, i});
      body.resize(1000);
      const std::vector<std::byte> frame = Frame(0, body);
      s.incoming.insert(s.incoming.end(), frame.begin(), frame.end());
    }
    // Connecting may have used receives of its own, so only the difference over this notice is
    // compared.
    const int before = s.receives.load();
    z.OnSocket(s.handle, platform::FD_READ);
    EXPECT_TRUE(s.incoming.empty()) << c.frames;
    EXPECT_EQ(uint32_t(RingHeader().nextWrite), uint32_t(c.frames));
    // One receive more than this would be a call made just to find the socket empty.
    EXPECT_EQ(s.receives.load() - before, c.receives) << c.frames << " frames";
  }
}

TEST_F(ZelmLink, AReplyAmidABatchLeavesTheMessagesBeforeItInTheRingFirst) {
  zelm::Zelm& z = Connected();
  RingHeader().nextWrite = 0;
  std::vector<std::byte> mixed;
  for (const std::vector<std::byte>& frame : {Frame(0, Bytes({1521, 1})), Frame(0, Bytes({1520, 2})),
                                              Frame(1, Bytes({1025, 3})), Frame(0, Bytes({1522, 4}))})
    mixed.insert(mixed.end(), frame.begin(), frame.end());
  std::vector<uint32_t> writeAtReply;
  // The hook reads nextWrite at the moment the reply is posted; after OnSocket has returned, the
  // order could no longer be seen.
  env_.onWorkstationPost = [&](const Posted& p) {
    if (p.message == ipc::AM_REPLY_READY) writeAtReply.push_back(RingHeader().nextWrite);
  };
  SocketScript& s = env_.LastSocket();
  s.incoming.insert(s.incoming.end(), mixed.begin(), mixed.end());
  z.OnSocket(s.handle, platform::FD_READ);
  // The two messages ahead of the reply are already published when the workstation hears of it, so
  // nextWrite is 2. The message behind the reply is not yet in the ring.
  EXPECT_EQ(writeAtReply, std::vector<uint32_t>{2u});
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[2].message), 1522u);
  EXPECT_EQ(uint32_t(RingHeader().nextWrite), 3u);
  // The reply does not split the batch: the three messages around it still give one wake.
  EXPECT_EQ(env_.toThreads, (std::vector<Posted>{Posted{kCollector, ipc::AM_UMS_READY, 0, 0}}));
}

TEST_F(ZelmLink, AFloodIsReadInBoundedBatchesAndWhatWasReadAheadGetsANoticeOfItsOwn) {
  zelm::Zelm& z = Connected();
  RingHeader().nextWrite = 0;
  std::vector<std::byte> flood;
  // A frame is 16 bytes, so 300 make 4,800 and fit a single receive. The socket is then empty and
  // would give no further read notice, although 44 frames still wait in Zelm's buffer.
  for (int32_t i = 0; i < 300; ++i) {
    const std::vector<std::byte> frame = Frame(0, Bytes({1521, i}));
    flood.insert(flood.end(), frame.begin(), frame.end());
  }
  SocketScript& s = env_.LastSocket();
  s.incoming.insert(s.incoming.end(), flood.begin(), flood.end());
  // Posts left over from connecting are dropped, so the one found below must come from the flood.
  env_.toSelf.clear();
  z.OnSocket(s.handle, platform::FD_READ);
  EXPECT_EQ(uint32_t(RingHeader().nextWrite), 256u) << "a wake takes at most 256 frames";
  EXPECT_EQ(env_.toThreads.size(), 1u);
  ASSERT_EQ(env_.toSelf.size(), 1u);
  EXPECT_EQ(env_.toSelf[0].message, ipc::AM_ZELM_SOCKET);
  EXPECT_EQ(platform::SelectEvent(env_.toSelf[0].lParam), platform::FD_READ);
  // The posted notice goes back through OnSocket with its own handle and event, as the window
  // would pass it on. It brings in the other 44 frames, from 256 to 300.
  z.OnSocket(static_cast<zelm::WParam>(env_.toSelf[0].wParam), env_.toSelf[0].lParam);
  EXPECT_EQ(uint32_t(RingHeader().nextWrite), 300u);
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[299].message + 4), 299u);
  EXPECT_EQ(env_.toThreads.size(), 2u);
}

TEST_F(ZelmLink, ThePeersCloseHandlesTheFramesReadAheadBeforeTheLinkEnds) {
  zelm::Zelm& z = Connected();
  RingHeader().nextWrite = 0;
  std::vector<std::byte> flood;
  for (int32_t i = 0; i < 300; ++i) {
    const std::vector<std::byte> frame = Frame(0, Bytes({1521, i}));
    flood.insert(flood.end(), frame.begin(), frame.end());
  }
  SocketScript& s = env_.LastSocket();
  s.incoming.insert(s.incoming.end(), flood.begin(), flood.end());
  z.OnSocket(s.handle, platform::FD_READ);
  // This makes sure that 44 frames are still buffered when the close arrives; otherwise the test
  // would show nothing.
  ASSERT_EQ(uint32_t(RingHeader().nextWrite), 256u);
  s.peerClosed = true;
  // The follow-up notice that Zelm posted to itself is not run here, so the close handler alone
  // has to store the remaining frames. It must do so before it drops the link, as the buffer goes
  // with it.
  z.OnSocket(s.handle, platform::FD_CLOSE);
  EXPECT_EQ(uint32_t(RingHeader().nextWrite), 300u) << "nothing read is lost";
  EXPECT_EQ(env_.toThreads.size(), 2u);
  EXPECT_FALSE(z.LinkOpen());
  EXPECT_EQ(env_.Statuses().back(), (Status{0, 1111}));
}

TEST_F(ZelmLink, FullRingMakesZelmWaitWithoutReadingAndLosesNothing) {
  Connected();
  // Every entry is full, so each of the two frames needs its own entry freed: first 5, then 6.
  for (ipc::UmsQueueEntry& e : Ring().entries) e.full = ipc::kEntryFull;
  RingHeader().nextWrite = 5;
  std::vector<std::byte> both = Frame(0, Bytes({1521, 1}));
  const std::vector<std::byte> second = Frame(0, Bytes({1522, 2}));
  both.insert(both.end(), second.begin(), second.end());

  SocketScript& s = env_.LastSocket();
  const int before = s.receives.load();
  // The start value -1 cannot equal a receive count, so the check below fails if the thread never
  // stored one.
  std::atomic<int> receivesWhileWaiting{-1};
  // Zelm's wait blocks the calling thread inside Deliver, so the part of the collector needs a
  // second thread, started beforehand. The main thread compares the ring only after join.
  std::thread collector([&] {
    platform::Semaphore ums = platform::Semaphore::Open(ipc::kUmsSemaphoreName);
    auto until = [](auto done) {
      // The loop gives up after 5,000 sleeps of 1 ms, so a wait that is never met ends in failed
      // checks and not in an endless thread.
      for (int i = 0; i < 5'000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    until([&] { return s.receives.load() >= before + 1; });
    // The pause gives a mistaken second receive time to happen before the count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    receivesWhileWaiting = s.receives.load();
    // The entry's full flag is changed while holding the semaphore that guards the ring, as the
    // real collector would have to; Zelm can take it here only because its wait does not hold on
    // to it.
    ums.Wait();
    FullFlag(Ring().entries[5]).store(ipc::kEntryFree);
    ums.Release();
    // The flag turns full again once Zelm has stored the first frame here. Only then is entry 6
    // freed, so the second frame has to wait in its turn.
    until([&] { return FullFlag(Ring().entries[5]).load() == ipc::kEntryFull; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ums.Wait();
    FullFlag(Ring().entries[6]).store(ipc::kEntryFree);
    ums.Release();
  });
  Deliver(both);
  collector.join();
  // Both frames came in one read ahead; nothing more is read while the ring is full.
  EXPECT_EQ(receivesWhileWaiting.load(), before + 1) << "nothing is read while the ring is full";
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[5].message), 1521u);
  EXPECT_EQ(protocol::LoadLe32(Ring().entries[6].message), 1522u);
  EXPECT_EQ(uint32_t(RingHeader().nextWrite), 7u);
  // One read gives two wakes here, while a batch that meets free entries gives one. The count of
  // wakes per batch therefore does not hold when the ring is full.
  EXPECT_EQ(env_.toThreads.size(), 2u);
}

}  // namespace
}  // namespace zelmtest
