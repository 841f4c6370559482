/*
 * Checks datagram sockets end to end: a multicast round trip on loopback, the handling of
 * datagrams longer than the buffer, and the refusal of bad multicast arguments. The round trip is
 * a plain function that returns the reason for failure as text, so it can run both inside a test
 * and in a child process. The child is this same program started again in a network namespace,
 * with an environment variable choosing its role and the exit code carrying the result.
 */
#include "platform/net/udp.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/net/async_select.h"
#include "platform/net/tests/net_test_support.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

using namespace nettest;

constexpr uint32_t kFeedMsg = 900;

// A group of this process's own; the receiver's port is the system's choice,
// so parallel runs never hear each other.
uint32_t TestGroup() {
  // The low 16 bits of the process id become the last two bytes of the group. Process 4660, which
  // is 0x1234, gets 239.255.18.52.
  uint32_t pid = static_cast<uint32_t>(getpid());
  return (239u << 24) | (255u << 16) | ((pid >> 8) & 0xFF) << 8 | (pid & 0xFF);
}

// The broadcast road as the feeds use it: a receiver bound to any address
// joins the group on 127.0.0.1; the sender sends through 127.0.0.1, TTL 0,
// loop-back on. Empty when all went well, else what failed.
std::string MulticastRoundTrip() {
  Owned receiver(OpenUdpSocket());
  if (Bind(receiver, {kInaddrAny, 0}) != 0) return "bind: " + SocketErrorName(LastSocketError());
  SocketAddress bound;
  GetLocalAddress(receiver, bound);
  if (SetReceiveBufferSize(receiver, 32768) != 0) return "receive buffer";
  if (JoinMulticastGroup(receiver, TestGroup(), kInaddrLoopback) != 0)
    return "join: " + SocketErrorName(LastSocketError());
  if (AsyncSelect(receiver, kWindow, kFeedMsg, FD_READ | FD_CLOSE) != 0) return "select";

  Owned sender(OpenUdpSocket());
  if (SetMulticastInterface(sender, kInaddrLoopback) != 0 || SetMulticastTtl(sender, 0) != 0 ||
      SetMulticastLoop(sender, true) != 0)
    return "sender options: " + SocketErrorName(LastSocketError());
  // The middle datagram fills the 2048-byte receive buffer exactly, the longest that still arrives
  // uncut.
  const std::string datagrams[] = {"first", std::string(2048, 'x'), "third"};
  for (const auto& d : datagrams) {
    if (SendTo(sender, d.data(), static_cast<int>(d.size()), {TestGroup(), bound.port}) !=
        static_cast<int>(d.size()))
      return "send: " + SocketErrorName(LastSocketError());
  }
  // One datagram per notice; the notice comes again while datagrams wait.
  for (const auto& d : datagrams) {
    auto n = NextNotice(kFeedMsg);
    if (!n) return "no FD_READ for \"" + d.substr(0, 8) + "\"";
    if (n->socket != receiver || n->event != FD_READ) return "wrong notice " + std::to_string(n->event);
    char buffer[2048];
    SocketAddress from;
    // This single receive is also what allows the notice for the next datagram, so the loop must
    // not skip it.
    int got = ReceiveFrom(receiver, buffer, sizeof buffer, &from);
    if (got != static_cast<int>(d.size()) || std::string(buffer, got) != d)
      return "datagram differs: " + std::to_string(got) + " bytes";
    if (from.ip != kInaddrLoopback) return "sender address " + FormatIpv4(from.ip);
  }
  if (auto n = NextNotice(kFeedMsg, kSettle)) return "notice after the last datagram";
  return "";
}

TEST(Udp, MulticastOnLoopbackReachesTheSocketJoinedOnTheLoopbackInterface) {
  EXPECT_EQ(MulticastRoundTrip(), "");
}

KDP_CHILD_ROLE(MulticastRoundTripRole) {
  // The text cannot cross the process boundary, so the reason goes to the error stream and the
  // parent sees just 0 or 1.
  std::string why = MulticastRoundTrip();
  if (!why.empty()) std::fprintf(stderr, "multicast in a namespace: %s\n", why.c_str());
  return why.empty() ? 0 : 1;
}

// Runs a shell command line under `unshare -rn` (a network namespace of its
// own, unprivileged), waiting a bounded time; the exit code, or -1.
int RunInNetworkNamespace(const std::string& script, const char* role) {
  char self[PATH_MAX];
  // readlink writes no terminator, so one byte is kept free for the one added below.
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return -1;
  self[len] = '\0';
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, so the parent's own environment stays unchanged.
    if (role) setenv("KDP_TEST_CHILD", role, 1);
    // The argument after the script becomes $0 in the shell, which is how the script can start
    // this program again without quoting its path.
    execlp("unshare", "unshare", "-rn", "sh", "-c", script.c_str(), self, static_cast<char*>(nullptr));
    // Reached only if unshare could not be started. _exit skips the exit handlers that the child
    // inherited from the test program.
    _exit(127);
  }
  if (pid < 0) return -1;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    int status = 0;
    // Polling with WNOHANG is what makes the 30-second limit possible. A child that overruns it is
    // killed and then reaped, so that no zombie remains.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(Udp, MulticastOnLoopbackWorksInANetworkNamespaceOfItsOwn) {
  // A trial run without a role finds out whether the host allows this at all. Only after it
  // succeeds does a failure of the real run count against the code.
  if (RunInNetworkNamespace("ip link set lo up", nullptr) != 0)
    GTEST_SKIP() << "no unprivileged network namespace with ip(8) here";
  EXPECT_EQ(RunInNetworkNamespace("ip link set lo up && exec \"$0\"", "MulticastRoundTripRole"), 0);
}

TEST(Udp, DatagramLongerThanTheBufferIsReportedNotCut) {
  Owned receiver(OpenUdpSocket());
  ASSERT_EQ(Bind(receiver, {kInaddrLoopback, 0}), 0);
  SocketAddress bound;
  ASSERT_EQ(GetLocalAddress(receiver, bound), 0);
  Owned sender(OpenUdpSocket());
  std::string big(3000, 'b');
  ASSERT_EQ(SendTo(sender, big.data(), static_cast<int>(big.size()), bound), 3000);
  ASSERT_EQ(SendTo(sender, "ok", 2, bound), 2);
  int waiting = 0;
  ASSERT_EQ(AvailableBytes(receiver, waiting), 0);
  // The count covers the first waiting datagram alone: 3000, not 3002.
  EXPECT_EQ(waiting, 3000);

  char buffer[2048];
  EXPECT_EQ(ReceiveFrom(receiver, buffer, sizeof buffer, nullptr), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEMSGSIZE);
  // The failed receive still used up the long datagram, otherwise this one would meet it again.
  EXPECT_EQ(ReceiveFrom(receiver, buffer, sizeof buffer, nullptr), 2);  // the next one is whole
}

TEST(Udp, JoinRefusesAnAddressThatIsNoGroup) {
  Owned s(OpenUdpSocket());
  EXPECT_EQ(JoinMulticastGroup(s, kInaddrLoopback, kInaddrLoopback), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEINVAL);
  // The time to live is a single byte, so 256 is the first value above its range.
  EXPECT_EQ(SetMulticastTtl(s, 256), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEINVAL);
}

}  // namespace
}  // namespace platform
