// The checks of the configured addresses and port, and the encryption proxy's start.
#include <gtest/gtest.h>

#include "zelm/address_check.h"
#include "zelm/tests/zelm_test_support.h"

namespace zelmtest {
namespace {

using Status = std::pair<intptr_t, intptr_t>;

TEST(ZelmAddressCheck, OnlyTheTextTheNumbersWriteBackIsValid) {
  for (const char* good : {"127.0.0.1", "1.0.0.0", "255.255.255.255", "10.20.30.40"})
    EXPECT_TRUE(zelm::IsValidHostAddress(good)) << good;
  for (const char* bad : {"127.0.0.01", "127.0.0.1 ", " 127.0.0.1", "0.1.2.3", "256.1.1.1", "1.2.3", "1.2.3.4.5",
                          "1..2.3", "<none>", "", "1.2.3.4x", "1.2.3.1000", "+1.2.3.4"})
    EXPECT_FALSE(zelm::IsValidHostAddress(bad)) << bad;
}

TEST(ZelmAddressCheck, GatewayPortIsTheLeadingNumberAndZeroWhenNoPortCanBeIt) {
  // Parsing skips a leading blank and stops at the first character that is not a digit, so " 6001"
  // and "6001x" both give 6001. Values outside 1 to 65535 become 0, which callers have to treat as
  // no port.
  const std::pair<const char*, int32_t> cases[] = {
      {"6001", 6001}, {" 6001", 6001}, {"6001x", 6001}, {"", 0}, {"abc", 0}, {"-5", 0}, {"65535", 65535}, {"65536", 0},
      {"99999", 0}};
  for (const auto& [text, port] : cases) EXPECT_EQ(zelm::ParseGatewayPort(text), port) << text;
}

class ZelmProxy : public ZelmBench {};

TEST_F(ZelmProxy, StartedProxyHoldsEveryAttemptUntilTheLinkIsStarted) {
  WriteSiteFile("[RSC]\nGAQPort=6001\nSPrimary=10.1.1.1\n");
  CreateSharedObjects();
  zelm::Zelm& z = MakeZelm();
  EXPECT_EQ(env_.startedPrograms, std::vector<std::string>{"Rastel.exe"});
  EXPECT_TRUE(z.Link().proxyWait);
  // With the proxy running, the link goes to loopback in place of the site file's 10.1.1.1.
  EXPECT_EQ(z.Link().primaryAddress, "127.0.0.1");
  // Both requests are counted but open no socket; OnStartLink then lets the link go on from that
  // count, hence the 2 in status (32, 2).
  z.OnConnectRequest(1001);
  z.OnConnectRequest(1001);
  RunSelfPosts(z, env_);
  EXPECT_TRUE(env_.sockets.empty());
  EXPECT_EQ(z.Link().cycleCount, 2);
  z.OnStartLink();
  RunSelfPosts(z, env_);
  EXPECT_EQ(env_.Statuses(), (std::vector<Status>{{32, 2}}));
  EXPECT_TRUE(z.LinkOpen());
}

TEST_F(ZelmProxy, ProxyThatCannotStartLeavesTheConfiguredAddressesToTheChecks) {
  WriteSiteFile("[RSC]\nGAQPort=6001\nSPrimary=127.0.0.01\n");
  // This has to be set before MakeZelm, because the program is started, and the message box shown,
  // while Zelm is being made.
  env_.startProgramWorks = false;
  CreateSharedObjects();
  zelm::Zelm& z = MakeZelm();
  ASSERT_EQ(env_.boxes.size(), 1u);
  EXPECT_EQ(env_.boxes[0].text, "Can't Start Rastel application");
  EXPECT_EQ(env_.boxes[0].caption, "Rastel");
  EXPECT_FALSE(z.Link().proxyWait);
  z.OnConnectRequest(1001);
  RunSelfPosts(z, env_);
  // Neither "127.0.0.01" nor "<none>" is an address.
  EXPECT_EQ(env_.Statuses(), (std::vector<Status>{{401, 0}, {402, 0}}));
  EXPECT_TRUE(env_.sockets.empty());
}

}  // namespace
}  // namespace zelmtest
