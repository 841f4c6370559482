// The settlement password client against the test exchange's password
// server program, on loopback in a network namespace of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/net/socket.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "yemra/settlement/settlement_client.h"

namespace yemra {
namespace {

namespace fs = std::filesystem;

int failures = 0;
#define RUN_CHECK(cond)                                                              \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                                    \
    }                                                                                \
  } while (0)

// One run of kdp-settlement-server with its port in KDP_SETTLEMENT_PORT.
struct Server {
  platform::Process process;
  bool ok = false;

  explicit Server(std::vector<std::string> arguments) {
    static int runs = 0;
    const fs::path portFile =
        fs::temp_directory_path() / ("kdp-settlement-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::remove(portFile);
    arguments.insert(arguments.end(), {"--port-file", portFile.string()});
    platform::StartOptions options;
    options.installFolder = KDP_BUILD_DIR "/testing/exchange/settlement";
    platform::StartResult started = platform::StartProgram("kdp-settlement-server", arguments, options);
    if (!started.Started()) {
      std::fprintf(stderr, "cannot start kdp-settlement-server: %s\n", started.detail.c_str());
      return;
    }
    process = std::move(started.process);
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(20);
    int port = 0;
    while (port == 0 && platform::Now() < deadline && process.Running()) {
      std::ifstream in(portFile);
      std::string word;
      if (!(in >> word >> port) || word != "SETTLEMENT") {
        port = 0;
        platform::SleepFor(std::chrono::milliseconds(5));
      }
    }
    fs::remove(portFile);
    if (port == 0) return;
    setenv("KDP_SETTLEMENT_PORT", std::to_string(port).c_str(), 1);
    ok = true;
  }
  ~Server() {
    if (!process.Valid()) return;
    process.End(platform::EndMode::kAskThenKill);
    process.Wait(std::chrono::seconds(10));
  }
};

SettlementLink Link() {
  SettlementLink link;
  link.replyTimeout = std::chrono::seconds(10);
  return link;
}

// One log-in exchange as the settlement log-in makes it: prepare, connect,
// send, close.
std::optional<int32_t> Login(SettlementLink& link, const std::string& member, const std::string& password) {
  if (!PrepareSettlementRequest(link, member, password)) return -100;
  if (!ConnectPasswordServer(link, "127.0.0.1")) return -101;
  std::optional<int32_t> status = SendSettlementLogin(link);
  ClosePasswordServer(link);
  return status;
}

bool Change(SettlementLink& link, const std::string& member, const std::string& oldPassword,
            const std::string& newPassword) {
  if (!PrepareSettlementRequest(link, member, oldPassword, newPassword)) return false;
  if (!ConnectPasswordServer(link, "127.0.0.1")) {
    link.shownText = link.failureText;
    return false;
  }
  const bool accepted = SendChangePassword(link);
  ClosePasswordServer(link);
  return accepted;
}

bool AllZero(const char* field, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (field[i] != 0) return false;
  }
  return true;
}

void StatusesAndChanges() {
  Server server({"--member", "mbr124:Warn@124:Ftp@0124:2", "--member", "mbr125:Old@1255:Ftp@0125:3", "--member",
                 "mbr126:Adm@1266:Ftp@0126:4"});
  RUN_CHECK(server.ok);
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
  for (const LoginCase& c : logins) {
    SettlementLink link = Link();
    const std::optional<int32_t> status = Login(link, c.member, c.password);
    std::fprintf(stderr, "log-in %s: %d\n", c.member, status.value_or(-1));
    RUN_CHECK(status == c.status);
    RUN_CHECK(link.replyText == c.text);
    if (c.ftpPassword) RUN_CHECK(link.settlementFtpPassword == c.ftpPassword);
    // The scrambled password does not outlive its send.
    RUN_CHECK(AllZero(link.request.password, sizeof link.request.password));
    WipeSettlementSecrets(link);
    RUN_CHECK(link.settlementFtpPassword.empty());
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
  for (const ExpiredCase& c : {ExpiredCase{"mbr125", "Old@1255", 3, "Ftp@0125"},
                               ExpiredCase{"mbr126", "Adm@1266", 4, "Ftp@0126"}}) {
    SettlementLink link = Link();
    std::vector<std::string> shown;
    int runs = 0;
    link.expiredPassword = [&](SettlementLink& l) {
      ++runs;
      RUN_CHECK(l.socket == platform::INVALID_SOCKET);  // the log-in's connection is closed first
      RUN_CHECK(!Change(l, c.member, c.password, c.password));
      shown.push_back(l.shownText);
      RUN_CHECK(Change(l, c.member, c.password, "Fresh@2026"));
      shown.push_back(l.shownText);
    };
    RUN_CHECK(Login(link, c.member, c.password) == c.status);
    RUN_CHECK(runs == 1);
    RUN_CHECK(shown == (std::vector<std::string>{" New Password Same As Old", " Password Changed Successfully"}));
    RUN_CHECK(link.settlementFtpPassword == c.ftpPassword);
    SettlementLink again = Link();
    RUN_CHECK(Login(again, c.member, "Fresh@2026") == 0);
    RUN_CHECK(Login(again, c.member, c.password) == 1);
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
  for (const ChangeCase& c : changes) {
    SettlementLink link = Link();
    RUN_CHECK(Change(link, "mbr123", c.oldPassword, c.newPassword) == c.accepted);
    RUN_CHECK(link.shownText == c.shown);
    if (!c.accepted) RUN_CHECK(link.settlementFtpPassword.empty());
  }
  SettlementLink link = Link();
  RUN_CHECK(Login(link, "mbr123", "Setl@2026") == 0);
  RUN_CHECK(link.settlementFtpPassword == "Ftp@0123");
}

void ScriptedFaults() {
  {
    // A reply in two pieces is read whole.
    Server server({"--split", "10"});
    RUN_CHECK(server.ok);
    SettlementLink link = Link();
    RUN_CHECK(Login(link, "mbr123", "Setl@123") == 0);
    RUN_CHECK(link.settlementFtpPassword == "Ftp@0123");
  }
  {
    // A short reply fails with the connection text, whatever its bytes say.
    Server server({"--short", "40"});
    RUN_CHECK(server.ok);
    SettlementLink link = Link();
    RUN_CHECK(Login(link, "mbr123", "Setl@123") == std::nullopt);
    RUN_CHECK(link.failureText == kSettlementConnectionFailed);
    RUN_CHECK(link.settlementFtpPassword.empty());
    RUN_CHECK(!Change(link, "mbr123", "Setl@123", "Setl@2026"));
    RUN_CHECK(link.shownText == kSettlementConnectionFailed);
  }
  {
    // No reply: the wait ends at its time-out.
    Server server({"--no-reply"});
    RUN_CHECK(server.ok);
    SettlementLink link = Link();
    link.replyTimeout = std::chrono::milliseconds(200);
    RUN_CHECK(Login(link, "mbr123", "Setl@123") == std::nullopt);
    RUN_CHECK(link.failureText == kSettlementConnectionFailed);
  }
  {
    // Refused, and an address that is none.
    Server server({"--refuse"});
    RUN_CHECK(server.ok);
    SettlementLink link = Link();
    RUN_CHECK(!ConnectPasswordServer(link, "127.0.0.1"));
    RUN_CHECK(link.failureText == kSettlementConnectionRefused);
    RUN_CHECK(!ConnectPasswordServer(link, "127.0.0"));
    RUN_CHECK(link.failureText == kSettlementConnectionFailed);
    RUN_CHECK(link.socket == platform::INVALID_SOCKET);
  }
}

KDP_CHILD_ROLE(SettlementClientAgainstTheServer) {
  StatusesAndChanges();
  ScriptedFaults();
  RUN_CHECK(platform::OpenSocketCount() == 0);
  return failures == 0 ? 0 : 1;
}

TEST(SettlementPasswordClient, AgainstThePasswordServer) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("SettlementClientAgainstTheServer", {}, std::chrono::seconds(120)),
            0);
}

TEST(SettlementPasswordClient, KeysAndRequestsStayInTheirFields) {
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
  EXPECT_EQ(protocol::UnscrambleSettlementText(link.request.password, link.request.key), "Setl@123");
  EXPECT_EQ(protocol::UnscrambleSettlementText(link.request.newPassword, link.request.key), "Setl@2026");
  // A member log-in or password too long for its field empties the request.
  for (auto [member, password] : {std::pair{"mbr123456789", "Setl@123"}, std::pair{"mbr123", "Twelve chars"}}) {
    EXPECT_FALSE(PrepareSettlementRequest(link, member, password));
    EXPECT_TRUE(AllZero(reinterpret_cast<const char*>(&link.request), sizeof link.request));
  }
}

}  // namespace
}  // namespace yemra
