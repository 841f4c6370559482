// The settlement password client against the test exchange's password
// server program, on loopback in a network namespace of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"
#include "platform/net/tcp.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"
#include "yemra/settlement/settlement_client.h"
#include "yemra/settlement/tests/password_server_run.h"

namespace yemra {
namespace {

namespace fs = std::filesystem;

// One counter serves both check functions and the callback inside the log-in; the role turns it
// into its exit code at the end.
int failures = 0;
using Server = PasswordServerRun;

// Ten seconds bound the wait for a reply, so a server that stalls shows up as a failed check
// instead of a hang. Cases about time-outs set their own value.
SettlementLink Link() {
  SettlementLink link;
  link.replyTimeout = std::chrono::seconds(10);
  return link;
}

// One log-in exchange as the settlement log-in makes it: prepare, connect,
// send, close.
std::optional<int32_t> Login(SettlementLink& link, const std::string& member, const std::string& password) {
  // The values -100 and -101 lie outside the server's statuses 0 to 4 and differ from the empty
  // optional of a failed send, so a failed comparison cannot hide which step broke.
  if (!PrepareSettlementRequest(link, member, password)) return -100;
  if (!ConnectPasswordServer(link, "127.0.0.1")) return -101;
  std::optional<int32_t> status = SendSettlementLogin(link);
  ClosePasswordServer(link);
  return status;
}

// Makes one change exchange in the same order as the log-in. The outcome is left in shownText,
// except that a request refused by the preparation leaves that text untouched.
bool Change(SettlementLink& link, const std::string& member, const std::string& oldPassword,
            const std::string& newPassword) {
  if (!PrepareSettlementRequest(link, member, oldPassword, newPassword)) return false;
  if (!ConnectPasswordServer(link, "127.0.0.1")) {
    // A failed connect reports through failureText, while callers of this helper read shownText,
    // so the text is copied across.
    link.shownText = link.failureText;
    return false;
  }
  const bool accepted = SendChangePassword(link);
  ClosePasswordServer(link);
  return accepted;
}

// Looks at every byte instead of stopping at the first zero, since leftovers behind a terminator
// would otherwise go unnoticed.
bool AllZero(const char* field, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (field[i] != 0) return false;
  }
  return true;
}

// One server run serves all the cases, so its password changes carry over from one to the next and
// the order of the blocks matters.
void StatusesAndChanges() {
  Server server({"--member", "mbr124:Warn@124:Ftp@0124:2", "--member", "mbr125:Old@1255:Ftp@0125:3", "--member",
                 "mbr126:Adm@1266:Ftp@0126:4"});
  KDP_ROLE_COUNT(failures, server.ok);
  // Without a server every later check would fail for the same reason, so only the start failure
  // is counted.
  if (!server.ok) return;

  struct LoginCase {
    const char* member;
    const char* password;
    int32_t status;
    const char* text;
    const char* ftpPassword;
  };
  const LoginCase logins[] = {
      {"mbr123", "Setl@123", 0, "Password Verified", "Ftp@0123"},  // the sample broker
      {"mbr123", "Setl@124", 1, "Invalid Password", nullptr},
      {"mbr999", "Setl@123", 1, "Invalid Password", nullptr},
      {"mbr124", "Warn@124", 2, "Password Expires Soon", "Ftp@0124"},
  };
  // Each case gets a new link, so no text or FTP password can be left over from the case before.
  // An unknown member gets the same status and text as a wrong password.
  for (const LoginCase& c : logins) {
    SettlementLink link = Link();
    const std::optional<int32_t> status = Login(link, c.member, c.password);
    std::fprintf(stderr, "log-in %s: %d\n", c.member, status.value_or(-1));
    KDP_ROLE_COUNT(failures, status == c.status);
    KDP_ROLE_COUNT(failures, link.replyText == c.text);
    if (c.ftpPassword) KDP_ROLE_COUNT(failures, link.settlementFtpPassword == c.ftpPassword);
    // The scrambled password does not outlive its send.
    KDP_ROLE_COUNT(failures, AllZero(link.request.password, sizeof link.request.password));
    // Wiping must clear the FTP password that a successful log-in has just put on the link.
    WipeSettlementSecrets(link);
    KDP_ROLE_COUNT(failures, link.settlementFtpPassword.empty());
  }

  // Expired (3, and 4 from the administrator): the change runs inside the
  // log-in, a refused try first, and the log-in goes on with the FTP password
  // of the accepted change.
  struct ExpiredCase {
    const char* member;
    const char* password;
    int32_t status;
    const char* ftpPassword;
  };
  for (const ExpiredCase& c :
       {ExpiredCase{"mbr125", "Old@1255", 3, "Ftp@0125"}, ExpiredCase{"mbr126", "Adm@1266", 4, "Ftp@0126"}}) {
    SettlementLink link = Link();
    std::vector<std::string> shown;
    int runs = 0;
    // The callback runs while Login is still on the stack, so the locals captured by reference are
    // alive. Change reuses the log-in's own link and closes it, and Login then closes it once
    // more, so closing a link that is already closed has to be harmless.
    link.expiredPassword = [&](SettlementLink& l) {
      ++runs;
      KDP_ROLE_COUNT(failures, l.socket == platform::INVALID_SOCKET);  // the log-in's connection is closed first
      // Old and new password are the same here, which the server refuses; the second try must
      // still work with the old password.
      KDP_ROLE_COUNT(failures, !Change(l, c.member, c.password, c.password));
      shown.push_back(l.shownText);
      KDP_ROLE_COUNT(failures, Change(l, c.member, c.password, "Fresh@2026"));
      shown.push_back(l.shownText);
    };
    // Login still returns the status the server first gave, 3 or 4, although the password has been
    // changed by then.
    KDP_ROLE_COUNT(failures, Login(link, c.member, c.password) == c.status);
    KDP_ROLE_COUNT(failures, runs == 1);
    KDP_ROLE_COUNT(failures,
                   shown == (std::vector<std::string>{" New Password Same As Old", " Password Changed Successfully"}));
    KDP_ROLE_COUNT(failures, link.settlementFtpPassword == c.ftpPassword);
    // A separate link proves that the change is held by the server: the fresh password gives 0 and
    // the old one now gives 1.
    SettlementLink again = Link();
    KDP_ROLE_COUNT(failures, Login(again, c.member, "Fresh@2026") == 0);
    KDP_ROLE_COUNT(failures, Login(again, c.member, c.password) == 1);
  }

  // Changes and their refusals, one after another on the sample broker.
  struct ChangeCase {
    const char* oldPassword;
    const char* newPassword;
    bool accepted;
    const char* shown;
  };
  const ChangeCase changes[] = {
      {"Wrong@123", "Other@1234", false, " Invalid Old Password"},
      {"Setl@123", "Seven77", false, " New Password Length Invalid"},
      {"Setl@123", "TwelveChars1", false, ""},  // does not fit its field: never sent
      {"Setl@123", "        ", false, " New Password Length Invalid"},
      {"Setl@123", "Setl@123", false, " New Password Same As Old"},
      {"Setl@123", "Setl@2026", true, " Password Changed Successfully"},
  };
  // The first five tries are refused and must leave "Setl@123" in force, because the sixth needs
  // it as its old password. Moving the accepted row up would break the rows after it.
  for (const ChangeCase& c : changes) {
    SettlementLink link = Link();
    KDP_ROLE_COUNT(failures, Change(link, "mbr123", c.oldPassword, c.newPassword) == c.accepted);
    KDP_ROLE_COUNT(failures, link.shownText == c.shown);
    // A refused change must not hand over an FTP password.
    if (!c.accepted) KDP_ROLE_COUNT(failures, link.settlementFtpPassword.empty());
  }
  // Logging in with the new password shows that the accepted change took effect, and that the FTP
  // password stayed the same through it.
  SettlementLink link = Link();
  KDP_ROLE_COUNT(failures, Login(link, "mbr123", "Setl@2026") == 0);
  KDP_ROLE_COUNT(failures, link.settlementFtpPassword == "Ftp@0123");
}

// Each block has its own server or listener, closed at the end of its scope, so a scripted fault
// cannot reach the next block.
void ScriptedFaults() {
  {
    // A reply in two pieces is read whole.
    Server server({"--split", "10"});
    KDP_ROLE_COUNT(failures, server.ok);
    SettlementLink link = Link();
    KDP_ROLE_COUNT(failures, Login(link, "mbr123", "Setl@123") == 0);
    KDP_ROLE_COUNT(failures, link.settlementFtpPassword == "Ftp@0123");
  }
  {
    // A short reply fails with the connection text, whatever its bytes say.
    Server server({"--short", "40"});
    KDP_ROLE_COUNT(failures, server.ok);
    SettlementLink link = Link();
    KDP_ROLE_COUNT(failures, Login(link, "mbr123", "Setl@123") == std::nullopt);
    KDP_ROLE_COUNT(failures, link.failureText == kSettlementConnectionFailed);
    KDP_ROLE_COUNT(failures, link.settlementFtpPassword.empty());
    // The same link is used again after the failed log-in, so a failure must leave it fit for
    // another request.
    KDP_ROLE_COUNT(failures, !Change(link, "mbr123", "Setl@123", "Setl@2026"));
    KDP_ROLE_COUNT(failures, link.shownText == kSettlementConnectionFailed);
  }
  {
    // No reply: the wait ends at its time-out.
    Server server({"--no-reply"});
    KDP_ROLE_COUNT(failures, server.ok);
    SettlementLink link = Link();
    // A short bound keeps the test quick; the full ten seconds of Link() would be spent waiting
    // here.
    link.replyTimeout = std::chrono::milliseconds(200);
    KDP_ROLE_COUNT(failures, Login(link, "mbr123", "Setl@123") == std::nullopt);
    KDP_ROLE_COUNT(failures, link.failureText == kSettlementConnectionFailed);
    // A program that ends does not wait out a long reply wait.
    std::atomic<bool> stop{false};
    link.replyTimeout = std::chrono::minutes(5);
    link.stop = &stop;
    KDP_ROLE_COUNT(failures, PrepareSettlementRequest(link, "mbr123", "Setl@123") &&
                                 ConnectPasswordServer(link, "127.0.0.1"));
    // The flag is set only after the connect has succeeded, so it is the reply wait that has to
    // notice it. Ignoring it would mean waiting five minutes, longer than the 120 seconds given to
    // the whole role.
    stop.store(true);
    KDP_ROLE_COUNT(failures, SendSettlementLogin(link) == std::nullopt);
    ClosePasswordServer(link);
  }
  {
    // A server that takes no connection: the connect ends at its bound, or
    // at once when the program ends.
    const platform::Socket silent = platform::OpenTcpSocket();
    // Port 0 lets the system choose a free port, which is read back below. The listener has the
    // smallest backlog and nothing accepts from it, so its queue fills after very few connections.
    KDP_ROLE_COUNT(failures, platform::Bind(silent, {platform::kInaddrLoopback, 0}) == 0 &&
                                 platform::Listen(silent, 0) == 0);
    platform::SocketAddress at;
    platform::GetLocalAddress(silent, at);
    setenv("KDP_SETTLEMENT_PORT", std::to_string(at.port).c_str(), 1);
    // The links stay in the vector so that their connections keep occupying the queue. Once it is
    // full the next connect gets no answer and runs into its 300 ms bound; if all four got
    // through, timedOut would stay false and the check would fail.
    std::vector<SettlementLink> queued(4);
    bool timedOut = false;
    for (SettlementLink& link : queued) {
      link.connectTimeout = std::chrono::milliseconds(300);
      if (!ConnectPasswordServer(link, "127.0.0.1")) {
        timedOut = link.failureText == kSettlementConnectionFailed;
        break;
      }
    }
    KDP_ROLE_COUNT(failures, timedOut);
    // The flag is already set before the connect, and the queue is still full, so only the flag
    // can end this attempt before its five minutes.
    std::atomic<bool> stop{true};
    SettlementLink stopped = Link();
    stopped.connectTimeout = std::chrono::minutes(5);
    stopped.stop = &stop;
    KDP_ROLE_COUNT(failures, !ConnectPasswordServer(stopped, "127.0.0.1"));
    KDP_ROLE_COUNT(failures, stopped.socket == platform::INVALID_SOCKET);
    // Some of these links may never have connected; they are closed like the others, before the
    // socket count at the end of the role.
    for (SettlementLink& link : queued) ClosePasswordServer(link);
    platform::CloseSocket(silent);
    unsetenv("KDP_SETTLEMENT_PORT");
  }
  {
    // Refused, and an address that is none.
    Server server({"--refuse"});
    KDP_ROLE_COUNT(failures, server.ok);
    SettlementLink link = Link();
    KDP_ROLE_COUNT(failures, !ConnectPasswordServer(link, "127.0.0.1"));
    KDP_ROLE_COUNT(failures, link.failureText == kSettlementConnectionRefused);
    // An address with three parts gets the general failure text, not the refused one, so the two
    // causes stay distinguishable.
    KDP_ROLE_COUNT(failures, !ConnectPasswordServer(link, "127.0.0"));
    KDP_ROLE_COUNT(failures, link.failureText == kSettlementConnectionFailed);
    KDP_ROLE_COUNT(failures, link.socket == platform::INVALID_SOCKET);
  }
}

KDP_CHILD_ROLE(SettlementClientAgainstTheServer) {
  StatusesAndChanges();
  ScriptedFaults();
  // Counted after both functions have returned: any path that left a socket open, including failed
  // and stopped connects, shows up here.
  KDP_ROLE_COUNT(failures, platform::OpenSocketCount() == 0);
  return failures == 0 ? 0 : 1;
}

TEST(SettlementPasswordClient, AgainstThePasswordServer) {
  // A machine that does not allow network namespaces skips the test instead of failing it.
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("SettlementClientAgainstTheServer", {}, std::chrono::seconds(120)),
            0);
}

TEST(SettlementPasswordClient, KeysAndRequestsStayInTheirFields) {
  // With 500 draws from 26 letters, even a roughly even picker gives far more than ten different
  // keys; a constant or nearly constant one fails.
  std::set<char> keys;
  for (int i = 0; i < 500; ++i) {
    const char key = PickScrambleKey();
    ASSERT_TRUE(key >= 'A' && key <= 'Z') << int(key);
    keys.insert(key);
  }
  EXPECT_GT(keys.size(), 10u);
  EXPECT_TRUE(ScramblePassword("Elevenchars", 'B'));
  EXPECT_FALSE(ScramblePassword("Twelve chars", 'B'));

  SettlementLink link;
  ASSERT_TRUE(PrepareSettlementRequest(link, "mbr1234", "Setl@123", "Setl@2026"));
  // Both passwords are scrambled with the one key carried in the request, so that key alone must
  // bring each of them back.
  EXPECT_EQ(protocol::UnscrambleSettlementText(link.request.password, link.request.key), "Setl@123");
  EXPECT_EQ(protocol::UnscrambleSettlementText(link.request.newPassword, link.request.key), "Setl@2026");
  // A member log-in or password too long for its field empties the request.
  for (auto [member, password] : {std::pair{"mbr123456789", "Setl@123"}, std::pair{"mbr123", "Twelve chars"}}) {
    // For the first pair the link still holds the request prepared above, so the zeros also show
    // that a refusal clears earlier contents.
    EXPECT_FALSE(PrepareSettlementRequest(link, member, password));
    EXPECT_TRUE(AllZero(reinterpret_cast<const char*>(&link.request), sizeof link.request));
  }
}

}  // namespace
}  // namespace yemra
