// The Gaqd program itself, started as the workstation starts it, with a fake
// communication process connecting to the port it writes into the site file.
#include <gtest/gtest.h>

#include <fstream>

#include "fake_zelm.h"
#include "gaqd/slots/error_replies.h"
#include "protocol/start_word.h"
#include "gaqd_test_support.h"
#include "platform/files/profile.h"
#include "platform/kernel/process.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace {

using gaqdtest::Body;
using gaqdtest::WordAt;

class GaqdProgram : public ::testing::Test {
 protected:
  void SetUp() override { gaqdtest::StageInstallation(install); }
  void TearDown() override {
    if (gateway.Valid() && gateway.Running()) gateway.End(platform::EndMode::kKill);
  }

  platform::StartResult Start(const std::vector<std::string>& arguments) {
    platform::StartOptions options;
    options.installFolder = KDP_INSTALL_DIR;
    options.environment = {{"KDP_DISPLAY", "headless"},
                           {"KDP_NAMESPACE", testsupport::UniqueNamespace()},
                           {"KDP_TODAY", "2024-03-15"},
                           {"KDP_NOW", "09:15:00"},
                           {"KDP_MSGBOX_LOG", (install.Root() / "boxes.log").string()},
                           {"KDP_WAIT_GAQD_DROP_PAUSE_MS", "1"}};
    return platform::StartProgram("Gaqd", arguments, options);
  }

  // The port the gateway wrote back, once it has.
  uint16_t WaitForPort() {
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(10);
    while (platform::Now() < deadline) {
      const int port = platform::GetPrivateProfileInt("RSC", "GAQPort", 0, ".\\narv.ini");
      if (port >= 6001 && port <= 19999) return static_cast<uint16_t>(port);
      if (!gateway.Running()) return 0;
      platform::SleepFor(std::chrono::milliseconds(5));
    }
    return 0;
  }

  gaqdtest::TempInstallation install;
  platform::Process gateway;
};

TEST_F(GaqdProgram, RunsOnlyWithItsStartWord) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"GQ"}, {std::string(kDefaultGatewayStartWord).substr(0, 2) + "w"}, {"XYZ"}}) {
    platform::StartResult started = Start(args);
    ASSERT_TRUE(started.Started()) << started.detail;
    ASSERT_TRUE(started.process.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(started.process.ExitCode(), 1);
  }
  // Nothing was made: no port written, no logs.
  EXPECT_EQ(platform::GetPrivateProfileInt("RSC", "GAQPort", -1, ".\\narv.ini"), 0);
  EXPECT_FALSE(std::filesystem::exists(install.Root() / "LogFiles"));
}

TEST_F(GaqdProgram, ServesTheWorkstationLink) {
  platform::StartResult started = Start({std::string(kDefaultGatewayStartWord)});
  ASSERT_TRUE(started.Started()) << started.detail;
  gateway = std::move(started.process);
  const uint16_t port = WaitForPort();
  ASSERT_NE(port, 0) << install.Read("boxes.log");

  gaqdtest::FakeZelm zelm;
  ASSERT_TRUE(zelm.Connect(port));
  // Registration: the connect reply, as no older host is configured.
  std::vector<uint8_t> registration = Body(7, 16);
  gaqdtest::PutI32(registration, 4, -1);
  gaqdtest::PutI32(registration, 8, 123);
  gaqdtest::PutI32(registration, 12, 45);
  ASSERT_TRUE(zelm.SendFrame(-1, registration));
  std::optional<std::vector<uint8_t>> reply = zelm.ReadFrame();
  ASSERT_TRUE(reply.has_value());
  const ErrorReplyFrame connect = BuildConnectReply();
  EXPECT_EQ(*reply, std::vector<uint8_t>(connect.begin(), connect.end()));

  // A second workstation under this mode is never accepted: no answer.
  gaqdtest::FakeZelm second;
  ASSERT_TRUE(second.Connect(port));
  ASSERT_TRUE(second.SendFrame(-1, registration));

  // Keep-alive: no answer.
  ASSERT_TRUE(zelm.SendFrame(0, Body(13, 4)));
  EXPECT_FALSE(zelm.ReadFrame(std::chrono::milliseconds(200)).has_value());
  EXPECT_FALSE(second.ReadFrame(std::chrono::milliseconds(10)).has_value());

  // An unknown code: error 100, then the frame back unchanged.
  std::vector<uint8_t> unknown = Body(55555, 12);
  unknown[11] = 0x5a;
  ASSERT_TRUE(zelm.SendFrame(3, unknown));
  reply = zelm.ReadFrame();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(WordAt(*reply, 8), 100);
  EXPECT_EQ(WordAt(*reply, 12), 3);
  EXPECT_EQ(gaqdtest::TextAt(*reply, 24, 80), "Invalid Message Type from KDP");
  std::optional<std::vector<uint8_t>> echo = zelm.ReadFrame();
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ(*echo, gaqdtest::Frame(3, unknown));

  // A log-on of the wrong length: error 200 and the link closes. Its password
  // reaches no log.
  std::vector<uint8_t> logon = gaqdtest::LogonBody(1131, "Secret99", 'E', 45);
  logon.push_back(0);
  ASSERT_TRUE(zelm.SendFrame(1, logon));
  reply = zelm.ReadFrame();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(WordAt(*reply, 8), 200);
  EXPECT_EQ(gaqdtest::TextAt(*reply, 24, 80), "Invalid Message Length");
  EXPECT_TRUE(zelm.WaitClosed());

  // The slot is free again: the workstation that waited is taken now.
  reply = second.ReadFrame();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(WordAt(*reply, 8), 0);
  EXPECT_EQ(WordAt(*reply, 12), -1);

  gateway.End(platform::EndMode::kAskThenKill);
  const std::filesystem::path logs = install.Root() / "LogFiles" / "GaqLog" / "20240315";
  std::string binary;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(logs)) {
    std::ifstream in(e.path(), std::ios::binary);
    binary += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
  }
  EXPECT_EQ(files, 3);  // ILOG, NLOG, MAP
  EXPECT_EQ(binary.find("Secret99"), std::string::npos);
  EXPECT_NE(binary.find("**********"), std::string::npos);
  const std::string text = install.Read("SockClose/SockClose_032024.txt");
  EXPECT_NE(text.find("GAQ UP and RUNNING - 9:15:0:0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("GetfromT Invalid Message Type"), std::string::npos);
}

}  // namespace
