/*
 * Drives zelm::ReceiveStep with a Stream that plays the socket, where one Step stands for one
 * receive notice. A step makes a single receive call and finishes at most a header or a body, so a
 * frame needs at least two steps. The tests follow the outcomes and the fields of
 * FrameReceiveState that carry a frame over from step to step.
 */
#include <gtest/gtest.h>

#include <deque>

#include "platform/net/socket.h"
#include "zelm/frame_receiver.h"
#include "zelm/tests/zelm_test_support.h"

namespace {

using zelm::ReceiveOutcome;
using zelmtest::Bytes;
using zelmtest::Frame;

// A stream that hands out at most what is asked and what has arrived.
struct Stream {
  std::deque<std::byte> data;
  int error = 0;
  int calls = 0;
  zelm::ReceiveResult Step(zelm::FrameReceiveState& state) {
    return zelm::ReceiveStep(
        state,
        [this](void* buffer, int length) {
          ++calls;
          // With nothing left it answers as a non-blocking socket does, with SOCKET_ERROR and
          // WSAEWOULDBLOCK as the error.
          if (data.empty()) {
            error = platform::WSAEWOULDBLOCK;
            return platform::SOCKET_ERROR;
          }
          int n = 0;
          while (n < length && !data.empty()) {
            static_cast<std::byte*>(buffer)[n++] = data.front();
            data.pop_front();
          }
          return n;
        },
        [this] { return error; });
  }
  void Push(const std::vector<std::byte>& bytes) { data.insert(data.end(), bytes.begin(), bytes.end()); }
};

TEST(ZelmFrameReceive, FrameInPiecesIsReassembledAndDispatchedOnce) {
  zelm::FrameReceiveState state;
  Stream s;
  const std::vector<std::byte> frame = Frame(3, Bytes({1025, 77, 88}));
  // Header split 3 + 5, body 5 + 4 + 3.
  const size_t cuts[] = {3, 8, 13, 17, 20};
  std::vector<ReceiveOutcome> outcomes;
  size_t from = 0;
  for (size_t cut : cuts) {
    s.Push(std::vector<std::byte>(frame.begin() + from, frame.begin() + cut));
    from = cut;
    outcomes.push_back(s.Step(state).outcome);
  }
  EXPECT_EQ(outcomes, (std::vector<ReceiveOutcome>{ReceiveOutcome::kPartial, ReceiveOutcome::kHeaderComplete,
                                                   ReceiveOutcome::kPartial, ReceiveOutcome::kPartial,
                                                   ReceiveOutcome::kFrameComplete}));
  EXPECT_EQ(state.receiveCounter, 1);
  // After the body the state is back where it began, waiting for the 8 header bytes of the next
  // frame.
  EXPECT_FALSE(state.bodyPhase);
  EXPECT_EQ(state.headerMissing, 8);
}

TEST(ZelmFrameReceive, TwoFramesInOneSegmentTakeFourNotices) {
  zelm::FrameReceiveState state;
  Stream s;
  std::vector<std::byte> both = Frame(1, Bytes({2001, 1}));
  const std::vector<std::byte> second = Frame(0, Bytes({1521, 2, 3}));
  both.insert(both.end(), second.begin(), second.end());
  s.Push(both);
  // Both frames are waiting, yet the first step stops at the header: 8 + 8 and 8 + 12 bytes are
  // taken in four calls.
  EXPECT_EQ(s.Step(state).outcome, ReceiveOutcome::kHeaderComplete);
  zelm::ReceiveResult first = s.Step(state);
  ASSERT_EQ(first.outcome, ReceiveOutcome::kFrameComplete);
  EXPECT_EQ(int32_t(first.header.channel), 1);
  EXPECT_EQ(first.body.size(), 8u);
  EXPECT_EQ(s.Step(state).outcome, ReceiveOutcome::kHeaderComplete);
  zelm::ReceiveResult last = s.Step(state);
  ASSERT_EQ(last.outcome, ReceiveOutcome::kFrameComplete);
  EXPECT_EQ(int32_t(last.header.channel), 0);
  EXPECT_EQ(last.body.size(), 12u);
  EXPECT_EQ(s.calls, 4);
  EXPECT_EQ(state.receiveCounter, 2);
}

TEST(ZelmFrameReceive, ShorterFrameAfterLongerOneLeavesNoOldBytesBehindIt) {
  zelm::FrameReceiveState state;
  Stream s;
  s.Push(Frame(2, Bytes({3000, 11, 12, 13})));
  s.Push(Frame(2, Bytes({3001})));
  // Header, body and the second header; the fourth step brings the second body.
  for (int i = 0; i < 3; ++i) s.Step(state);
  zelm::ReceiveResult r = s.Step(state);
  ASSERT_EQ(r.outcome, ReceiveOutcome::kFrameComplete);
  ASSERT_EQ(r.body.size(), 4u);
  // The first frame filled 16 body bytes, so bytes 4 to 15 would still hold its words 11, 12 and
  // 13 if they were not cleared.
  for (size_t i = 4; i < state.body.size(); ++i) ASSERT_EQ(state.body[i], std::byte{0}) << i;
}

TEST(ZelmFrameReceive, BodyLengthOutsideOneTo1028IsRefusedBeforeAnyBodyIsRead) {
  // The values lie on both sides of the range: 0 and 1029 are the nearest refused ones.
  for (int32_t length : {0, -1, -1000, 1029, 70000}) {
    zelm::FrameReceiveState state;
    Stream s;
    s.Push(Bytes({0, length}));
    s.Push(std::vector<std::byte>(2000, std::byte{0x5A}));
    zelm::ReceiveResult r = s.Step(state);
    EXPECT_EQ(r.outcome, ReceiveOutcome::kBadLength) << length;
    EXPECT_EQ(int32_t(r.header.length), length);
    EXPECT_FALSE(state.bodyPhase);
    EXPECT_EQ(s.data.size(), 2000u) << "nothing of the body is read";
  }
  zelm::FrameReceiveState state;
  Stream s;
  // 1028 is the longest body accepted.
  s.Push(Frame(0, std::vector<std::byte>(1028, std::byte{1})));
  EXPECT_EQ(s.Step(state).outcome, ReceiveOutcome::kHeaderComplete);
  EXPECT_EQ(s.Step(state).outcome, ReceiveOutcome::kFrameComplete);
}

TEST(ZelmFrameReceive, SpuriousNoticeAndErrorLeaveTheStateAsItWas) {
  zelm::FrameReceiveState state;
  Stream s;
  // Five of the 8 header bytes arrive, so 3 are missing; the empty read after them must not change
  // either number.
  s.Push(std::vector<std::byte>(5, std::byte{0}));
  s.Step(state);
  EXPECT_EQ(s.Step(state).outcome, ReceiveOutcome::kWouldBlock);
  EXPECT_EQ(state.headerMissing, 3);
  EXPECT_EQ(state.headerFill, 5);

  zelm::FrameReceiveState other;
  int calls = 0;
  // A reset connection is told apart from would-block, and its code is handed back in the result.
  zelm::ReceiveResult r = zelm::ReceiveStep(
      other, [&](void*, int) { ++calls; return platform::SOCKET_ERROR; }, [] { return platform::WSAECONNRESET; });
  EXPECT_EQ(r.outcome, ReceiveOutcome::kError);
  EXPECT_EQ(r.error, platform::WSAECONNRESET);
  EXPECT_EQ(other.headerMissing, 8);
  EXPECT_EQ(other.receiveCounter, 0);
}

}  // namespace
