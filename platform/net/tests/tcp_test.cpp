/*
 * Exercises stream sockets and AsyncSelect over real loopback connections, checking return values,
 * last-error codes and the notices that reach the calling thread's queue. A typical test opens a
 * listener or a connected pair, registers one end for a message number, acts on the other end, and
 * takes the expected notices in order before checking that none is left. The order of calls
 * matters throughout: a receive, an accept or a send that found no room is what allows the next
 * notice of its kind. The closing test covers connects that are bounded by a time-out and a stop
 * flag.
 */
#include "platform/net/tcp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/async_select.h"
#include "platform/net/tests/net_test_support.h"

namespace platform {
namespace {

using namespace nettest;

// Two numbers share one queue, so a test can wait for the connecting side and for the listening
// side independently of each other.
constexpr uint32_t kClientMsg = 1200;
constexpr uint32_t kListenMsg = 1201;

TEST(AsyncSelect, ConnectToListenerPostsConnectThenWriteAndAcceptedSocketTakesOverTheRequest) {
  Listener listener = OpenListener();
  // A listener has no use for read, write and close itself. They are asked for here because the
  // accepted socket takes over this request, and the FD_WRITE and FD_READ expected of it below
  // depend on that.
  ASSERT_EQ(AsyncSelect(listener.socket, kWindow, kListenMsg, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  Owned client(OpenTcpSocket());
  ASSERT_EQ(AsyncSelect(client, kWindow, kClientMsg, FD_CONNECT | FD_WRITE | FD_READ | FD_CLOSE), 0);

  // The request above made the socket non-blocking, so Connect returns before the outcome is known
  // and FD_CONNECT brings the result. FD_WRITE must follow it, never come before it.
  ASSERT_EQ(Connect(client, listener.Address()), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(Expect(kClientMsg, client, FD_CONNECT, 0));
  EXPECT_TRUE(Expect(kClientMsg, client, FD_WRITE, 0));

  EXPECT_TRUE(Expect(kListenMsg, listener.socket, FD_ACCEPT));
  // Accept must report the client's own end of the connection. The client was never bound, so its
  // port is known only after connecting and is read back for the comparison.
  SocketAddress peer;
  Owned accepted(Accept(listener.socket, &peer));
  ASSERT_NE(static_cast<Socket>(accepted), INVALID_SOCKET);
  EXPECT_EQ(peer.ip, kInaddrLoopback);
  SocketAddress clientLocal;
  ASSERT_EQ(GetLocalAddress(client, clientLocal), 0);
  EXPECT_EQ(peer.port, clientLocal.port);
  // The accepted connection posts under the listener's request, naming itself.
  EXPECT_TRUE(Expect(kListenMsg, accepted, FD_WRITE));
  ASSERT_EQ(Send(client, "hi", 2), 2);
  EXPECT_TRUE(Expect(kListenMsg, accepted, FD_READ));
  char got[8];
  // The buffer has room for 8 bytes but 2 are waiting: the receive returns what is there, and
  // since that empties the stream neither side has anything more to announce.
  EXPECT_EQ(Receive(accepted, got, sizeof got), 2);
  EXPECT_TRUE(NothingMore(kClientMsg));
  EXPECT_TRUE(NothingMore(kListenMsg));
}

TEST(AsyncSelect, ConnectToClosedPortPostsRefusalAndTheSameSocketCanTryAgain) {
  // A bound port that nobody listens on refuses at once.
  Owned reserved(OpenTcpSocket());
  // Port 0 lets the system choose a free port. The bound socket stays open for the whole test,
  // which keeps the port from being given to some other listener.
  ASSERT_EQ(Bind(reserved, {kInaddrLoopback, 0}), 0);
  SocketAddress closed;
  ASSERT_EQ(GetLocalAddress(reserved, closed), 0);

  Owned client(OpenTcpSocket());
  ASSERT_EQ(AsyncSelect(client, kWindow, kClientMsg, FD_CONNECT | FD_WRITE | FD_READ | FD_CLOSE), 0);
  ASSERT_EQ(Connect(client, closed), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(Expect(kClientMsg, client, FD_CONNECT, WSAECONNREFUSED));
  EXPECT_TRUE(NothingMore(kClientMsg));  // no FD_WRITE, no FD_CLOSE for a connection never made

  // The programs' connect cycles try again on the socket they have.
  Listener listener = OpenListener();
  // There is no second AsyncSelect call: the request made before the refusal must still be in
  // force, and this attempt must bring its own FD_CONNECT and FD_WRITE.
  ASSERT_EQ(Connect(client, listener.Address()), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(Expect(kClientMsg, client, FD_CONNECT, 0));
  EXPECT_TRUE(Expect(kClientMsg, client, FD_WRITE, 0));
}

TEST(Tcp, BlockingConnectReportsRefusalAtOnceAndSuccessWithTheLocalAddress) {
  Owned reserved(OpenTcpSocket());
  ASSERT_EQ(Bind(reserved, {kInaddrLoopback, 0}), 0);
  SocketAddress closed;
  ASSERT_EQ(GetLocalAddress(reserved, closed), 0);
  Owned refused(OpenTcpSocket());
  // Without a notice request the socket is still blocking, so the refusal comes back from Connect
  // itself and not as WSAEWOULDBLOCK followed by a notice.
  EXPECT_EQ(Connect(refused, closed), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAECONNREFUSED);

  Listener listener = OpenListener();
  Owned client(OpenTcpSocket());
  ASSERT_EQ(Connect(client, listener.Address()), 0);
  SocketAddress local;
  ASSERT_EQ(GetLocalAddress(client, local), 0);
  EXPECT_EQ(FormatIpv4(local.ip), "127.0.0.1");
  EXPECT_NE(local.port, 0);
}

TEST(Tcp, WaitForStreamDataTellsDataAndThePeersCloseApartFromTheTimeOut) {
  Pair p = ConnectPair();
  // The wait answers 0 when the time runs out and 1 when a receive would not block. Here nothing
  // has been sent, so the 20 ms pass.
  EXPECT_EQ(WaitForStreamData(p.near, 20), 0);
  ASSERT_TRUE(SendAll(p.far, "ab", 2));
  EXPECT_EQ(WaitForStreamData(p.near, 5000), 1);
  char buffer[4];
  EXPECT_EQ(Receive(p.near, buffer, sizeof buffer), 2);
  // A time-out of 0 only polls. Both bytes were taken above, so the answer is 0 again.
  EXPECT_EQ(WaitForStreamData(p.near, 0), 0);
  // Assigning an empty Owned closes the far end. The end of the stream counts as readable, so the
  // wait alone cannot tell it from data; only the receive that returns 0 does.
  p.far = Owned();
  EXPECT_EQ(WaitForStreamData(p.near, 5000), 1);
  EXPECT_EQ(Receive(p.near, buffer, sizeof buffer), 0);
  Owned datagram(OpenUdpSocket());
  EXPECT_EQ(WaitForStreamData(datagram, 0), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAENOPROTOOPT);
}

TEST(Tcp, ListenerNeedsABindingAndPortZeroGetsAPortThatWorks) {
  Owned unbound(OpenTcpSocket());
  // Linux would pick a port by itself for an unbound listening socket. This layer must refuse
  // instead, as Winsock does.
  EXPECT_EQ(Listen(unbound, 1), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEINVAL);

  Listener listener = OpenListener(1);
  EXPECT_NE(listener.port, 0);
  Owned client(OpenTcpSocket());
  EXPECT_EQ(Connect(client, listener.Address()), 0);
  Owned accepted(Accept(listener.socket, nullptr));
  EXPECT_NE(static_cast<Socket>(accepted), INVALID_SOCKET);
}

TEST(AsyncSelect, AcceptIsPostedOnceAndAgainOnlyAfterAccept) {
  Listener listener = OpenListener();
  ASSERT_EQ(AsyncSelect(listener.socket, kWindow, kListenMsg, FD_ACCEPT), 0);
  Owned first(OpenTcpSocket()), second(OpenTcpSocket());
  // Both blocking connects succeed before any Accept, because the host completes the handshake for
  // connections that wait in the listen queue.
  ASSERT_EQ(Connect(first, listener.Address()), 0);
  ASSERT_EQ(Connect(second, listener.Address()), 0);

  EXPECT_TRUE(Expect(kListenMsg, listener.socket, FD_ACCEPT));
  EXPECT_TRUE(NothingMore(kListenMsg));  // two wait, one notice until the program accepts
  Owned a1(Accept(listener.socket, nullptr));
  ASSERT_NE(static_cast<Socket>(a1), INVALID_SOCKET);
  // The accept above allows a new notice, and as the second connection is already waiting it comes
  // without any further connect.
  EXPECT_TRUE(Expect(kListenMsg, listener.socket, FD_ACCEPT));
  Owned a2(Accept(listener.socket, nullptr));
  ASSERT_NE(static_cast<Socket>(a2), INVALID_SOCKET);
  EXPECT_TRUE(NothingMore(kListenMsg));
  // The request made the listener non-blocking, so an accept with nobody waiting fails at once
  // where a blocking listener would hang the test.
  EXPECT_EQ(Accept(listener.socket, nullptr), INVALID_SOCKET);
  EXPECT_EQ(LastSocketError(), WSAEWOULDBLOCK);
}

TEST(AsyncSelect, ReadIsPostedOnceAndAgainAfterEachReceiveWhileDataWaits) {
  Pair p = ConnectPair();
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_READ | FD_CLOSE), 0);
  std::string sent;
  // The letters run in a cycle of 26, so neighbouring bytes differ and a piece lost, repeated or
  // out of order shows when the whole text is compared at the end.
  for (int i = 0; i < 150; ++i) sent.push_back(static_cast<char>('A' + i % 26));
  ASSERT_TRUE(SendAll(p.far, sent.data(), 100));
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  ASSERT_TRUE(SendAll(p.far, sent.data() + 100, 50));
  EXPECT_TRUE(NothingMore(kClientMsg));  // more data, but no receive yet: no second notice

  std::string got;
  char buffer[100];
  // With 150 bytes waiting, the three receives take 30, 100 and 20 and leave 120, 20 and 0. The
  // first two must each bring a new FD_READ because bytes remain; the last must not.
  int n = Receive(p.near, buffer, 30);
  ASSERT_EQ(n, 30);
  got.append(buffer, n);
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  n = Receive(p.near, buffer, 100);
  ASSERT_EQ(n, 100);
  got.append(buffer, n);
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  n = Receive(p.near, buffer, 100);
  ASSERT_EQ(n, 20);
  got.append(buffer, n);
  EXPECT_EQ(got, sent);
  EXPECT_TRUE(NothingMore(kClientMsg));
  // A spurious receive finds nothing and changes nothing.
  EXPECT_EQ(Receive(p.near, buffer, 100), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(NothingMore(kClientMsg));
}

// Reads frames of an 8-byte header {channel, length} and a body the way the
// communication process does: exactly one receive per notice, for the bytes
// still missing of the part being read.
struct FrameReader {
  Socket socket = INVALID_SOCKET;
  char header[8] = {};
  // Header bytes held so far, 0 to 8. Each receive asks for 8 - headerFill at most, so it can
  // never run into the body.
  int headerFill = 0;
  // Gets its full size as soon as the header is complete, so that bodyFill can serve both as the
  // write position and as the count of bytes received.
  std::string body;
  int bodyFill = 0;
  // Chooses the part that the next notice serves. It changes only when the current part is
  // complete, so a short receive simply continues at the next call.
  bool inBody = false;
  std::vector<std::string> frames;
  int notices = 0;

  // Makes one receive at most and leaves the rest to the next notice, which comes as long as data
  // waits. A frame with a 20-byte body that arrived whole therefore takes two calls, one for 8
  // bytes and one for 20. A receive that returns 0 or an error leaves the position as it was.
  void OnRead() {
    ++notices;
    if (!inBody) {
      int n = Receive(socket, header + headerFill, 8 - headerFill);
      if (n <= 0) return;
      headerFill += n;
      if (headerFill == 8) {
        int32_t length;
        // The length sits in bytes 4 to 7 in the host's byte order, just as Frame writes it.
        // Copying avoids reading an integer through a char pointer that may not be aligned for it.
        std::memcpy(&length, header + 4, 4);
        body.assign(static_cast<size_t>(length), '\0');
        bodyFill = 0;
        inBody = true;
      }
      return;
    }
    int n = Receive(socket, body.data() + bodyFill, static_cast<int>(body.size()) - bodyFill);
    if (n <= 0) return;
    bodyFill += n;
    if (bodyFill == static_cast<int>(body.size())) {
      frames.push_back(body);
      // The header position starts again from 0 for the next frame. The old body may stay, since
      // the next complete header replaces it.
      headerFill = 0;
      inBody = false;
    }
  }
};

// Builds what FrameReader takes apart: channel at offset 0, length at offset 4, then the body. The
// length leaves out the header, so "bbbbb" gives a length of 5 in a frame of 13 bytes.
std::string Frame(int32_t channel, const std::string& body) {
  std::string f(8, '\0');
  int32_t length = static_cast<int32_t>(body.size());
  std::memcpy(f.data(), &channel, 4);
  std::memcpy(f.data() + 4, &length, 4);
  return f + body;
}

::testing::AssertionResult HandleNotices(FrameReader& reader, uint32_t message, int count) {
  // Each notice is answered by one OnRead before the next is awaited, since the receive is what
  // lets the next one be posted.
  for (int i = 0; i < count; ++i) {
    auto n = NextNotice(message);
    if (!n) return ::testing::AssertionFailure() << "notice " << i + 1 << " of " << count << " missing";
    if (n->event != FD_READ) return ::testing::AssertionFailure() << "event " << n->event << " instead of FD_READ";
    reader.OnRead();
  }
  // The count is exact: one notice too many fails the check just as a missing one does.
  return NothingMore(message);
}

TEST(AsyncSelect, OneReceivePerNoticeDrainsCoalescedFramesAndReassemblesSplitOnes) {
  Pair p = ConnectPair();
  // Without this the sender could hold back a small piece to join it with the next, while the
  // split frame below needs its pieces to go out separately.
  ASSERT_EQ(SetNoDelay(p.far, true), 0);
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_READ | FD_CLOSE), 0);
  FrameReader reader;
  reader.socket = p.near;

  // Two frames in one segment: header, body, header, body at four notices.
  std::string a = Frame(1, std::string(20, 'a')), b = Frame(0, "bbbbb");
  std::string both = a + b;
  // The two frames make 28 + 13 = 41 bytes. The receives take 8, 20, 8 and 5 of them, and the
  // fifth notice must not come because the stream is then empty.
  ASSERT_TRUE(SendAll(p.far, both.data(), static_cast<int>(both.size())));
  EXPECT_TRUE(HandleNotices(reader, kClientMsg, 4));
  ASSERT_EQ(reader.frames.size(), 2u);
  EXPECT_EQ(reader.frames[0], std::string(20, 'a'));
  EXPECT_EQ(reader.frames[1], "bbbbb");

  // One frame in three pieces: part of the header; the rest of it and part
  // of the body; the rest of the body.
  std::string c = Frame(-1, "0123456789");
  ASSERT_TRUE(SendAll(p.far, c.data(), 3));
  EXPECT_TRUE(HandleNotices(reader, kClientMsg, 1));
  // The frame has 18 bytes. The first 3 only started the header; of these 9, 5 complete it and 4
  // begin the body, which takes two notices. The remaining 6 finish the body at one more.
  ASSERT_TRUE(SendAll(p.far, c.data() + 3, 9));
  EXPECT_TRUE(HandleNotices(reader, kClientMsg, 2));
  ASSERT_TRUE(SendAll(p.far, c.data() + 12, static_cast<int>(c.size()) - 12));
  EXPECT_TRUE(HandleNotices(reader, kClientMsg, 1));
  ASSERT_EQ(reader.frames.size(), 3u);
  EXPECT_EQ(reader.frames[2], "0123456789");
}

TEST(AsyncSelect, WhatComesWhileAReadNoticeWaitsIsToldAfterTheReceiveAndNothingIsLost) {
  Pair p = ConnectPair();
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_READ | FD_CLOSE), 0);
  ASSERT_TRUE(SendAll(p.far, "aaaa", 4));
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  ASSERT_TRUE(SendAll(p.far, "bbbb", 4));
  EXPECT_TRUE(NothingMore(kClientMsg));  // it came while the notice waited
  char buffer[16];
  // Taking 2 of the 8 bytes leaves 6 from both sends, so a notice must follow although nothing new
  // arrives. This is how the silent arrival of "bbbb" gets told.
  ASSERT_EQ(Receive(p.near, buffer, 2), 2);
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  ASSERT_EQ(Receive(p.near, buffer, sizeof buffer), 6);  // emptied: no notice until more comes
  EXPECT_TRUE(NothingMore(kClientMsg));
  // The stream was emptied by the last receive, so this arrival must bring a notice on its own,
  // with no call from the program in between.
  ASSERT_TRUE(SendAll(p.far, "cc", 2));
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  ASSERT_TRUE(SendAll(p.far, "dd", 2));
  p.far.Reset();
  // Both pieces and the end came before this receive, which takes them all.
  EXPECT_TRUE(NothingMore(kClientMsg));
  ASSERT_EQ(Receive(p.near, buffer, sizeof buffer), 4);
  // The close was held back while data was unread. The receive of 4 bytes, "cc" and "dd", empties
  // the stream, and only now may FD_CLOSE be posted.
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_CLOSE, 0));
  EXPECT_EQ(Receive(p.near, buffer, sizeof buffer), 0);
  EXPECT_TRUE(NothingMore(kClientMsg));
}

TEST(AsyncSelect, PeerCloseIsPostedOnceAfterTheLastByteIsRead) {
  Pair p = ConnectPair();
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_READ | FD_CLOSE), 0);
  ASSERT_TRUE(SendAll(p.far, "0123456789", 10));
  p.far.Reset();

  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  char buffer[16];
  // Of 10 bytes 6 remain, with the peer's close already behind them. The next notice must still be
  // FD_READ: a program that stops reading at FD_CLOSE would otherwise lose those 6 bytes.
  ASSERT_EQ(Receive(p.near, buffer, 4), 4);
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  ASSERT_EQ(Receive(p.near, buffer, sizeof buffer), 6);
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_CLOSE, 0));
  // The end of the stream can still be read after FD_CLOSE. It returns 0 and must not cause a
  // second close notice.
  EXPECT_EQ(Receive(p.near, buffer, sizeof buffer), 0);
  EXPECT_TRUE(NothingMore(kClientMsg));
}

TEST(AsyncSelect, ResetIsPostedAsCloseWithConnectionResetAndLaterCallsSayTheSame) {
  Pair p = ConnectPair();
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_READ | FD_CLOSE), 0);
  // Without this option the close would be orderly, and the notice would carry error 0 as in the
  // test before.
  ASSERT_EQ(SetLinger(p.far, true, 0), 0);  // closing discards and resets
  p.far.Reset();

  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_CLOSE, WSAECONNRESET));
  EXPECT_TRUE(NothingMore(kClientMsg));
  char buffer[4];
  // The host reports a pending socket error once and then clears it. Getting the same code here
  // and again from the send shows that the reset outlives the notice that announced it.
  EXPECT_EQ(Receive(p.near, buffer, sizeof buffer), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAECONNRESET);
  // A send to a peer that has gone fails; it does not end the process.
  EXPECT_EQ(Send(p.near, "x", 1), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAECONNRESET);
}

TEST(AsyncSelect, CloseOnlyRequestHearsThePeerCloseWithDataUnread) {
  Pair p = ConnectPair();
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_CLOSE), 0);
  // With FD_READ not asked for, no receive can be expected to empty the stream, so unread bytes
  // must not hold the close back as they do when both events are requested.
  ASSERT_TRUE(SendAll(p.far, "unread", 6));
  p.far.Reset();
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_CLOSE, 0));
  EXPECT_TRUE(NothingMore(kClientMsg));
}

TEST(AsyncSelect, RequestAfterBlockingConnectHearsAPeerThatClosedAtOnce) {
  Listener listener = OpenListener();
  Owned client(OpenTcpSocket());
  ASSERT_EQ(Connect(client, listener.Address()), 0);
  // The communication process's set-up of its link.
  EXPECT_EQ(SetLinger(client, true, 0), 0);
  EXPECT_EQ(SetNoDelay(client, true), 0);
  EXPECT_EQ(SetReceiveBufferSize(client, 32768), 0);
  Owned accepted(Accept(listener.socket, nullptr));
  // The peer is gone before the request is made, so no later change on the connection can trigger
  // the notice. AsyncSelect has to take account of the state it finds.
  accepted.Reset();
  ASSERT_EQ(AsyncSelect(client, kWindow, kClientMsg, FD_READ | FD_CLOSE), 0);
  EXPECT_TRUE(Expect(kClientMsg, client, FD_CLOSE, 0));
  EXPECT_TRUE(NothingMore(kClientMsg));
}

TEST(AsyncSelect, PartialSendsAreReportedAndWriteIsPostedWhenRoomReturns) {
  Pair p = ConnectPair();
  // A small buffer, set before any data is sent, helps to make sure that the megabyte below cannot
  // be taken in one send.
  ASSERT_EQ(SetSendBufferSize(p.near, 16384), 0);
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_WRITE | FD_CLOSE), 0);
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_WRITE));  // connected and writable

  std::vector<char> data(1 << 20);  // more than the peer's window and our buffer hold
  // The second term shifts the 256-byte cycle of the first: i = 0 gives 0 but i = 256 gives 1. A
  // block lost or repeated at such a boundary therefore does not compare equal.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  const int total = static_cast<int>(data.size());

  int sent = Send(p.near, data.data(), total);
  ASSERT_GT(sent, 0);
  ASSERT_LT(sent, total);  // only what fits is taken, and the count says so
  int n = 0;
  // One short send does not prove that there is no room left, as the peer's side may still be
  // taking bytes in. The loop goes on until a send fails, and the limit keeps it from running
  // forever.
  for (int tries = 0; tries < 1000 && n >= 0; ++tries) {
    n = Send(p.near, data.data() + sent, total - sent);
    if (n > 0) sent += n;
  }
  ASSERT_EQ(n, SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEWOULDBLOCK);

  // The peer reads everything; the sender finishes on each FD_WRITE.
  std::vector<char> received;
  // The reader has to run beside the sender, which waits for room that only these receives make.
  // The far end has no notice request, so its receives block. Until the join, the received bytes
  // belong to this thread alone.
  std::thread reader([&] {
    std::vector<char> chunk(65536);
    while (static_cast<int>(received.size()) < total) {
      int got = Receive(p.far, chunk.data(), static_cast<int>(chunk.size()));
      if (got <= 0) return;
      received.insert(received.end(), chunk.begin(), chunk.begin() + got);
    }
  });
  int writeNotices = 0;
  while (sent < total) {
    auto notice = NextNotice(kClientMsg);
    if (!notice) break;
    ASSERT_EQ(notice->event, FD_WRITE);
    ++writeNotices;
    // Winsock promises another FD_WRITE only after a send has failed with WSAEWOULDBLOCK. Stopping
    // after a send that was merely short could leave the outer loop waiting for a notice that is
    // not due.
    for (;;) {
      int k = Send(p.near, data.data() + sent, total - sent);
      if (k == SOCKET_ERROR) {
        ASSERT_EQ(LastSocketError(), WSAEWOULDBLOCK);
        break;
      }
      sent += k;
      if (sent == total) break;
    }
  }
  reader.join();
  EXPECT_EQ(sent, total);
  // At least one notice must have been needed, since the sends before the reader started ended
  // with no room left.
  EXPECT_GE(writeNotices, 1);
  ASSERT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data);
}

TEST(AsyncSelect, NothingIsPostedForASocketOnceCloseSocketHasReturned) {
  ThreadQueue& queue = ThreadQueue::Current();
  // Taken before the first pair is opened, so that the comparison after the loop shows whether any
  // handle was left behind.
  const int openBefore = OpenSocketCount();
  std::set<WParam> closedAndDrained;
  Message m;
  for (int i = 0; i < 40; ++i) {
    Pair p = ConnectPair();
    ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_READ | FD_WRITE | FD_CLOSE), 0);
    ASSERT_TRUE(SendAll(p.far, "x", 1));
    p.far.Reset();  // data and a close race the CloseSocket below
    // Release gives the handle up, so that the explicit close can be checked and the owner does
    // not close it a second time.
    Socket closed = p.near.Release();
    ASSERT_EQ(CloseSocket(closed), 0);
    // Notices queued before this round's close are allowed, which is why the handle joins the set
    // only after the queue is drained. A notice found here for a handle already in the set was
    // posted after its CloseSocket returned.
    while (queue.Peek(m, {kWindow, kClientMsg, kClientMsg})) {
      EXPECT_EQ(closedAndDrained.count(m.wParam), 0u) << "notice for socket " << m.wParam << " after its close";
    }
    closedAndDrained.insert(closed);
  }
  EXPECT_TRUE(NothingMore(kClientMsg));
  EXPECT_EQ(OpenSocketCount(), openBefore);

  // A notice that was queued before the close names a handle nothing else gets.
  Socket old = *closedAndDrained.rbegin();
  char c;
  EXPECT_EQ(Receive(static_cast<Socket>(old), &c, 1), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAENOTSOCK);
  // The host gives out the lowest free descriptor number again and again, so a handle that was
  // merely the descriptor would turn up in the set here.
  Owned fresh(OpenTcpSocket());
  EXPECT_EQ(closedAndDrained.count(fresh), 0u);
}

TEST(AsyncSelect, NoticeWaitsForRoomInAFullQueueAndIsNotLost) {
  ThreadQueue& queue = ThreadQueue::Current();
  Pair p = ConnectPair();
  ASSERT_EQ(AsyncSelect(p.near, kWindow, kClientMsg, FD_READ), 0);
  constexpr uint32_t kFiller = 1;
  // The fillers are posted to no window under a number of their own, so they fill the queue
  // completely without being mistaken for notices.
  for (size_t i = 0; i < ThreadQueue::kCapacity; ++i) ASSERT_TRUE(queue.Post(0, kFiller, i, 0));
  ASSERT_TRUE(SendAll(p.far, "data", 4));
  std::this_thread::sleep_for(kSettle);  // the poller finds the queue full meanwhile

  Message m;
  // Removing the fillers makes room, and the notice held up by the full queue must then arrive
  // without any new data and without being counted as dropped.
  for (size_t i = 0; i < ThreadQueue::kCapacity; ++i)
    ASSERT_TRUE(queue.Peek(m, {kThreadMessagesOnly, kFiller, kFiller}));
  EXPECT_TRUE(Expect(kClientMsg, p.near, FD_READ));
  EXPECT_EQ(queue.DroppedCount(), 0u);
}

struct BadCall {
  const char* what;
  // Held as a function so that the call is made in the loop, after the last error has been
  // cleared, and not while the table is built.
  std::function<int()> call;
  int error;
};

TEST(Socket, BadCallsFailWithTheirOwnErrorNumbers) {
  Pair p = ConnectPair();
  Listener listener = OpenListener();
  Owned registered(OpenTcpSocket());
  ASSERT_EQ(AsyncSelect(registered, kWindow, kClientMsg, FD_CONNECT), 0);
  Owned shut(OpenTcpSocket());
  Owned udp(OpenUdpSocket());
  // Kept after its close for the rows that use a dead handle. They count on the value not being
  // given to a socket opened later.
  Socket gone = OpenTcpSocket();
  ASSERT_EQ(CloseSocket(gone), 0);
  Pair halfClosed = ConnectPair();
  ASSERT_EQ(ShutdownSocket(halfClosed.near, SD_SEND), 0);
  char buffer[4];
  // Accept returns a handle and not an int, so its failure value is translated for the check that
  // all rows share.
  auto accepted = [](Socket s) { return Accept(s, nullptr) == INVALID_SOCKET ? SOCKET_ERROR : 0; };

  // The rows share their sockets and run in order, so a refused call must leave its socket as it
  // was. The connected pair, for instance, serves many rows and must stay connected through them.
  const BadCall cases[] = {
      {"send from no buffer", [&] { return Send(p.near, nullptr, 4); }, WSAEFAULT},
      {"send a negative length", [&] { return Send(p.near, "x", -1); }, WSAEINVAL},
      {"receive into no buffer", [&] { return Receive(p.near, nullptr, 4); }, WSAEFAULT},
      {"receive on a listener", [&] { return Receive(listener.socket, buffer, 4); }, WSAENOTCONN},
      {"accept on a connection", [&] { return accepted(p.near); }, WSAEINVAL},
      {"connect to 0.0.0.0", [&] { return Connect(shut, {kInaddrAny, 80}); }, WSAEADDRNOTAVAIL},
      {"connect to port 0", [&] { return Connect(shut, {kInaddrLoopback, 0}); }, WSAEADDRNOTAVAIL},
      {"connect a connected socket", [&] { return Connect(p.near, listener.Address()); }, WSAEISCONN},
      {"ask for an unknown event", [&] { return AsyncSelect(p.near, kWindow, kClientMsg, 0x40); }, WSAEINVAL},
      {"block a socket with notices on", [&] { return SetSocketNonBlocking(registered, false); }, WSAEINVAL},
      {"shut down an unknown way", [&] { return ShutdownSocket(p.near, 7); }, WSAEINVAL},
      {"linger a negative time", [&] { return SetLinger(p.near, true, -1); }, WSAEINVAL},
      {"send after shutting sending down", [&] { return Send(halfClosed.near, "x", 1); }, WSAESHUTDOWN},
      {"no delay on a datagram socket", [&] { return SetNoDelay(udp, true); }, WSAENOPROTOOPT},
      {"join a group on a stream socket",
       [&] { return JoinMulticastGroup(p.near, InetAddr("239.1.1.1"), kInaddrLoopback); }, WSAENOPROTOOPT},
      {"receive on a closed handle", [&] { return Receive(gone, buffer, 4); }, WSAENOTSOCK},
      {"send on a closed handle", [&] { return Send(gone, "x", 1); }, WSAENOTSOCK},
      {"select on a closed handle", [&] { return AsyncSelect(gone, kWindow, kClientMsg, FD_READ); }, WSAENOTSOCK},
      {"close a closed handle", [&] { return CloseSocket(gone); }, WSAENOTSOCK},
      {"close the invalid handle", [&] { return CloseSocket(INVALID_SOCKET); }, WSAENOTSOCK},
  };
  for (const auto& c : cases) {
    // Cleared before each call, so that a code left by the previous row cannot pass for this
    // one's.
    SetLastSocketError(0);
    EXPECT_EQ(c.call(), SOCKET_ERROR) << c.what;
    // Comparing names makes a failure readable; the result depends on the codes all the same.
    EXPECT_EQ(SocketErrorName(LastSocketError()), SocketErrorName(c.error)) << c.what;
  }
}

TEST(Socket, OptionsTheProgramsSetAreTaken) {
  Owned tcp(OpenTcpSocket());
  Owned udp(OpenUdpSocket());
  // A row passes when the setter returns 0. The value is not read back, so this shows that the
  // option is accepted and not what it does.
  const std::pair<const char*, std::function<int()>> cases[] = {
      {"linger off", [&] { return SetLinger(tcp, false, 0); }},
      {"linger on, 0 s", [&] { return SetLinger(tcp, true, 0); }},
      {"no delay", [&] { return SetNoDelay(tcp, true); }},
      {"keep-alive", [&] { return SetKeepAlive(tcp, true); }},
      {"receive buffer", [&] { return SetReceiveBufferSize(tcp, 32768); }},
      {"send buffer", [&] { return SetSendBufferSize(tcp, 32768); }},
      {"reuse address", [&] { return SetReuseAddress(tcp, true); }},
      {"datagram linger", [&] { return SetLinger(udp, true, 0); }},
      {"datagram receive buffer", [&] { return SetReceiveBufferSize(udp, 32768); }},
      {"datagram reuse address", [&] { return SetReuseAddress(udp, true); }},
      {"multicast interface", [&] { return SetMulticastInterface(udp, kInaddrLoopback); }},
      {"multicast TTL 0", [&] { return SetMulticastTtl(udp, 0); }},
      {"multicast loop", [&] { return SetMulticastLoop(udp, true); }},
      {"non-blocking and back", [&] { return SetSocketNonBlocking(tcp, true) | SetSocketNonBlocking(tcp, false); }},
  };
  for (const auto& [what, call] : cases) EXPECT_EQ(call(), 0) << what << ": " << SocketErrorName(LastSocketError());
}

}  // namespace
}  // namespace platform

namespace platform::nettest {
namespace {

// A listener that accepts nobody: once its queue is full the host answers no
// further connect, as a stalled server does.
TEST(ConnectWithin, ConnectsRefusesTimesOutAndGivesUpWhenStopped) {
  Listener silent = OpenListener(0);
  // Keeps the successful sockets open while the queue fills; without the move each would close at
  // the end of its round.
  std::vector<Owned> queued;
  int timedOut = 0;
  // How many connects a backlog of 0 lets in is the host's affair, so the loop goes on until one
  // times out, with 8 tries of 300 ms each as the limit.
  for (int i = 0; i < 8 && timedOut == 0; ++i) {
    Owned s(OpenTcpSocket());
    const int r = ConnectWithin(s, {kInaddrLoopback, silent.port}, 300);
    if (r == 0) queued.push_back(std::move(s));
    else if (LastSocketError() == WSAETIMEDOUT) ++timedOut;
    else ADD_FAILURE() << "connect " << i << ": " << SocketErrorName(LastSocketError());
  }
  EXPECT_FALSE(queued.empty()) << "the first connect is taken into the queue";
  ASSERT_EQ(timedOut, 1) << "a full queue never timed a connect out";

  // The same wait, long, is given up once the stop flag is set.
  std::atomic<bool> stop{false};
  // The flag is set after 100 ms, far short of the 60,000 ms allowed, so WSAEINTR below can only
  // mean that the flag was noticed during the wait.
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.store(true);
  });
  Owned stalled(OpenTcpSocket());
  EXPECT_EQ(ConnectWithin(stalled, {kInaddrLoopback, silent.port}, 60'000, &stop), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEINTR);
  // The thread holds a reference to the local flag, so it must have ended before the flag goes out
  // of scope.
  stopper.join();

  // A port nobody listens on refuses; a listener takes the connection.
  Owned reserved(OpenTcpSocket());
  ASSERT_EQ(Bind(reserved, {kInaddrLoopback, 0}), 0);
  SocketAddress closed;
  ASSERT_EQ(GetLocalAddress(reserved, closed), 0);
  Owned refused(OpenTcpSocket());
  EXPECT_EQ(ConnectWithin(refused, closed, 2000), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAECONNREFUSED);
  Listener open = OpenListener();
  Owned client(OpenTcpSocket());
  ASSERT_EQ(ConnectWithin(client, {kInaddrLoopback, open.port}, 2000), 0);
  // Sending a byte shows that the socket is really connected and usable once the bounded connect
  // has returned.
  const char byte = 'k';
  EXPECT_EQ(Send(client, &byte, 1), 1);
}

}  // namespace
}  // namespace platform::nettest
