/*
 * Checks address parsing and formatting, host name lookup and the packing of socket notices by
 * calling the functions directly, without opening a socket. Addresses are plain 32-bit numbers
 * with the first octet in the top byte. Failures show up as nullopt, a sentinel or a return code,
 * and the lookup's detail is read from LastSocketError() straight after the failing call.
 */
#include "platform/net/address.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/async_select.h"
#include "platform/net/socket.h"

namespace platform {
namespace {

TEST(Address, DottedTextIsReadStrictly) {
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"127.0.0.1", 0x7F000001u},
      {"0.0.0.0", 0u},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"10.20.30.40", 0x0A141E28u},
      {"239.255.1.2", 0xEFFF0102u},
      {"127.0.0.01", std::nullopt},  // a leading zero reads as octal elsewhere
      {"127.0.0.1 ", std::nullopt},
      {" 127.0.0.1", std::nullopt},
      {"256.0.0.1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1..2.3", std::nullopt},
      {"1.2.3.1234", std::nullopt},
      {"-1.2.3.4", std::nullopt},
      {"", std::nullopt},
      {"<none>", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseIpv4(text), expected) << '"' << text << '"';
  EXPECT_EQ(InetAddr("bad"), kInaddrNone);
  EXPECT_EQ(FormatIpv4(0x7F000001u), "127.0.0.1");
  EXPECT_EQ(InetNtoa(0xC0A80A01u), "192.168.10.1");
  EXPECT_TRUE(IsMulticastAddress(InetAddr("224.0.0.1")));
  EXPECT_TRUE(IsMulticastAddress(InetAddr("239.255.255.255")));
  // Multicast is 224 to 239, top bits 1110; 240 is 0xF0, just past the end.
  EXPECT_FALSE(IsMulticastAddress(InetAddr("240.0.0.1")));
}

TEST(Address, NamesResolveToThisMachineOnly) {
  unsetenv("KDP_NET_RESOLVE");
  std::vector<uint32_t> found;
  ASSERT_EQ(ResolveHostName("10.1.2.3", found), 0);
  EXPECT_EQ(found, std::vector<uint32_t>{0x0A010203u});
  ASSERT_EQ(ResolveHostName("LocalHost", found), 0);
  EXPECT_EQ(found, std::vector<uint32_t>{kInaddrLoopback});
  std::string own;
  ASSERT_EQ(GetHostName(own), 0);
  ASSERT_FALSE(own.empty());
  ASSERT_EQ(ResolveHostName(own, found), 0);
  EXPECT_EQ(found, std::vector<uint32_t>{kInaddrLoopback});
  EXPECT_EQ(ResolveHostName("exchange-host.example", found), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAHOST_NOT_FOUND);
  // A failed lookup must also clear the previous result.
  EXPECT_TRUE(found.empty());
}

TEST(Address, NoticeWordsCarryEventAndError) {
  LParam l = MakeSelectReply(FD_CONNECT, WSAECONNREFUSED);
  EXPECT_EQ(SelectEvent(l), FD_CONNECT);
  EXPECT_EQ(SelectError(l), WSAECONNREFUSED);
  // Event in the low word, error in the high word: 16 + 10061 * 65536 = 659357712.
  EXPECT_EQ(l, 16 | (10061 << 16));
  EXPECT_EQ(SocketErrorName(WSAEWOULDBLOCK), "WSAEWOULDBLOCK");
  EXPECT_EQ(SocketErrorName(12345), "12345");
  EXPECT_EQ(StartSocketLibrary(1, 1), 0);
  EXPECT_EQ(StartSocketLibrary(3, 0), WSAVERNOTSUPPORTED);
  // Balances the one start that succeeded.
  ReleaseSocketLibrary();
}

}  // namespace
}  // namespace platform
