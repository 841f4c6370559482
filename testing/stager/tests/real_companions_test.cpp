// The real gateway and Zelm run from a staged installation: the gateway reads
// the staged site, user and definition files and writes the port it listens
// on into "Narv.ini"; Zelm answers its version and, asked to connect, reads
// that port and brings the link to the gateway up. No box is shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "ipc/version_check.h"
#include "platform/kernel/process.h"
#include "testing/peers/fake_workstation.h"
#include "testing/stager/tests/stager_test_support.h"
#include "testing/support/child_process.h"
#include "testing/support/companion_road.h"

namespace {

namespace fs = std::filesystem;

KDP_CHILD_ROLE(RealGatewayAndZelmLinkUp) {
  const char* folder = std::getenv("STAGED_FOLDER");
  // The null test comes first, so chdir is never called without a folder.
  KDP_ROLE_CHECK(folder && chdir(folder) == 0, "staged folder");
  testpeers::FakeWorkstation workstation;
  KDP_ROLE_CHECK(workstation.Start(), workstation.Error());

  platform::StartOptions options;
  options.installFolder = folder;
  platform::StartResult gaqd = platform::StartProgram("Gaqd", {"GQW"}, options);
  KDP_ROLE_CHECK(gaqd.Started(), gaqd.detail);
  const auto until = platform::Now() + platform::seconds(20);
  // The staged port is "0", so any other value was written by the gateway. The loop also stops at
  // the deadline or when the gateway exits, and the check after it tells success from those two.
  while (testsupport::GaqPort() == "0" && platform::Now() < until && gaqd.process.Running()) {
    platform::SleepFor(platform::milliseconds(10));
  }
  KDP_ROLE_CHECK(testsupport::GaqPort() != "0", "the gateway wrote no GAQPort");

  platform::StartResult zelm = platform::StartProgram("Sub Systems/Zelm", {}, options);
  KDP_ROLE_CHECK(zelm.Started(), zelm.detail);
  KDP_ROLE_CHECK(workstation.WaitForZelm(platform::seconds(20)), "no Zelm32 window");
  KDP_ROLE_CHECK(workstation.VersionCheck() == ipc::kZelmVersion, "Zelm's version");
  // Member 1001 and trader 101 are the sample ids the stager uses by default.
  KDP_ROLE_CHECK(workstation.ConnectRequest(1001, 101), "connect request");
  KDP_ROLE_CHECK(workstation.WaitForStatus(1, 0, platform::seconds(20)), "the link did not come up");

  // Zelm is closed and waited for while the gateway still runs; the gateway is ended after it.
  KDP_ROLE_CHECK(workstation.DestroyZelm(), "WM_DESTROY to Zelm");
  KDP_ROLE_CHECK(zelm.process.Wait(platform::seconds(20)), "Zelm did not end");
  KDP_ROLE_CHECK(gaqd.process.End(platform::EndMode::kAskThenKill), "the gateway did not end");
  workstation.Stop();
  return 0;
}

TEST(StageInstallation, RealGatewayAndZelmRunFromTheStagedFolder) {
  stagertest::TempFolder folder;
  teststager::StageOptions o = stagertest::SmallInstallation(folder.Path());
  // The fake workstation in the child plays kdp's part, so kdp itself is not staged.
  o.kdp = teststager::Companion::kMissing;
  const teststager::StagedInstallation staged = teststager::StageInstallation(o);
  ASSERT_TRUE(staged.ok()) << staged.error;
  const fs::path boxes = folder.Path() / "boxes.txt";
  testsupport::ChildProcess child = testsupport::ChildProcess::Start(
      "RealGatewayAndZelmLinkUp", {{"KDP_NAMESPACE", testsupport::UniqueNamespace()},
                                   {"STAGED_FOLDER", folder.Path().string()},
                                   {"KDP_MSGBOX_LOG", boxes.string()},
                                   {"KDP_DISPLAY", "offscreen"},
                                   {"QT_QPA_PLATFORM", "offscreen"}});
  // The child's four waits of up to 20 seconds add up to 80, so 90 lets its own checks report
  // first. A timeout gives no value, which becomes -1 and fails.
  EXPECT_EQ(child.Wait(std::chrono::seconds(90)).value_or(-1), 0);
  // The child's KDP_MSGBOX_LOG points at this file, so text in it means a message box came up.
  EXPECT_EQ(stagertest::ReadFile(boxes), "");
}

}  // namespace
