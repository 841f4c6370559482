#include "platform/net/local_socket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/net/tests/net_test_support.h"

namespace platform {
namespace {

using namespace nettest;

constexpr uint32_t kLocalMsg = 1300;

std::filesystem::path Folder() {
  const auto folder = std::filesystem::temp_directory_path() / ("kdp-local-socket-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// A connection made and accepted, then one line each way, with the notices
// of tcp.h: the accepted socket takes over the listener's request.
void RoundTrip(const std::string& name) {
  Owned listener(ListenLocal(name, 4));
  ASSERT_NE(static_cast<Socket>(listener), INVALID_SOCKET) << SocketErrorName(LastSocketError());
  ASSERT_EQ(AsyncSelect(listener, kWindow, kLocalMsg, FD_ACCEPT | FD_READ | FD_CLOSE), 0);
  Owned client(ConnectLocal(name));
  ASSERT_NE(client , INVALID_SOCKET) << SocketErrorName(LastSocketError());
  auto accept = NextNotice(kLocalMsg);
  ASSERT_TRUE(accept);
  EXPECT_EQ(accept->event, FD_ACCEPT);
  Owned server(Accept(listener, nullptr));
  ASSERT_NE(server , INVALID_SOCKET);
  EXPECT_TRUE(LocalPeerIsThisUser(server));
  ASSERT_EQ(Send(client, "status\n", 7), 7);
  auto read = NextNotice(kLocalMsg);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->event, FD_READ);
  char buffer[16] = {};
  EXPECT_EQ(Receive(server, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "status\n");
  ASSERT_EQ(Send(server, "ok\n", 3), 3);
  EXPECT_EQ(Receive(client, buffer, sizeof buffer), 3);
  client.Reset();
  auto closed = NextNotice(kLocalMsg);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->event, FD_CLOSE);
  server.Reset();
  listener.Reset();
  EXPECT_TRUE(NothingMore(kLocalMsg));
}

TEST(LocalSocket, APathAndAnAbstractNameCarryAConnection) {
  const auto folder = Folder();
  const std::string path = (folder / "one.control").string();
  RoundTrip(path);
  RemoveLocalName(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  RoundTrip("@kdp-local-socket-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
}

TEST(LocalSocket, APathIsItsOwnersOnlyAndAStaleOneIsReplaced) {
  const auto folder = Folder();
  const std::string path = (folder / "two.control").string();
  {
    Owned listener(ListenLocal(path, 4));
    ASSERT_NE(static_cast<Socket>(listener), INVALID_SOCKET);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second listener on a live name is refused.
    EXPECT_EQ(ListenLocal(path, 4), INVALID_SOCKET);
    EXPECT_EQ(LastSocketError(), WSAEADDRINUSE);
  }
  // The file of a listener that ended without removing it is taken over.
  ASSERT_TRUE(std::filesystem::exists(path));
  {
    Owned listener(ListenLocal(path, 4));
    EXPECT_NE(static_cast<Socket>(listener), INVALID_SOCKET) << SocketErrorName(LastSocketError());
  }
  RemoveLocalName(path);
  // Nothing listens: refused. Any other file of that name is left alone.
  EXPECT_EQ(ConnectLocal(path), INVALID_SOCKET);
  EXPECT_EQ(LastSocketError(), WSAECONNREFUSED);
  std::ofstream(path) << "not a socket";
  EXPECT_EQ(ListenLocal(path, 4), INVALID_SOCKET);
  EXPECT_EQ(LastSocketError(), WSAEADDRINUSE);
  RemoveLocalName(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Names that do not fit an address.
  for (const std::string& bad : {std::string(), std::string("@"), std::string(200, 'x')}) {
    EXPECT_EQ(ListenLocal(bad, 4), INVALID_SOCKET);
    EXPECT_EQ(LastSocketError(), WSAEINVAL);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform
