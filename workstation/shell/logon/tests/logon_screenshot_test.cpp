// The log-on box as a person sees it, rendered off screen; the picture goes
// to KDP_SCREENSHOT_DIR (or build/screenshots/workstation_logon_tests).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/qt/display.h"
#include "protocol/byte_reader.h"
#include "testing/support/build_paths.h"
#include "workstation/shell/logon/password_change_box.h"
#include "workstation/shell/logon/tests/logon_fixture.h"

namespace logontest {
namespace {

// Renders the log-on box, then the connection status and password change boxes, to PNG files and
// checks their number, size and weight. Each round shows only the windows it wants, pumps the
// messages and lets the display write one picture per visible window. PngSize takes width and
// height as big-endian numbers at bytes 16 and 20, where the PNG header keeps them; a file that is
// too short leaves zeros and fails the comparison.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> head(24, 0);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  return {protocol::LoadBe32(head.data() + 16), protocol::LoadBe32(head.data() + 20)};
}

TEST_F(LogonTest, ScreenshotOfTheLogonBox) {
  char program[] = "workstation_logon_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // A visible main window would add a second picture, and exactly one is expected below.
  platform::ShowWindow(mainWindow_, platform::SW_HIDE);
  MakeBox();
  ShowOrHide();
  platform::SetDlgItemText(Logon().logonBox, kLogonPasswordEdit, kPassword);
  platform::SetDlgItemText(Logon().logonBox, kLogonStatusLine, "Please Wait...");
  platform::PumpMessages();
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(Logon().logonBox, kLogonDerivativeBox)));
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty variable counts as unset, so the pictures never land in the current folder by
  // accident.
  const std::filesystem::path folder =
      dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "workstation_logon_tests";
  std::filesystem::create_directories(folder);
  const std::vector<std::filesystem::path> shots = display.WriteScreenshots(folder);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].filename().string().find("System_Access"), std::string::npos);
  const auto [width, height] = PngSize(shots[0]);
  const platform::Rect client = platform::ClientRect(Logon().logonBox);
  EXPECT_EQ(int(width), client.Width());
  EXPECT_EQ(int(height), client.Height());
  // Fields, boxes, buttons and their texts compress far less than an empty face.
  EXPECT_GT(std::filesystem::file_size(shots[0]), 4000u);

  // The two boxes of the road beside it.
  ShowOrHide();
  Logon().primaryGatewayPort = 6001;
  CreateConnectionStatusBox();
  ShowConnectionStatus(31, 1);
  CreateChangePasswordDialog();
  platform::SendMessage(Logon().changePasswordBox, ipc::AM_SHOW_HIDE, 0, 0);
  platform::SetDlgItemText(Logon().changePasswordBox, kChangeOldPasswordEdit, kPassword);
  platform::PumpMessages();
  const std::vector<std::filesystem::path> more = display.WriteScreenshots(folder);
  // The log-on box was hidden again before this round, which leaves the status box and the
  // password change box.
  ASSERT_EQ(more.size(), 2u);
  for (const std::filesystem::path& shot : more) EXPECT_GT(std::filesystem::file_size(shot), 2000u) << shot;
  // The display is local to this body and is gone by the time TearDown runs, so the windows are
  // destroyed while it still exists.
  for (platform::Hwnd window : platform::GetTopLevelWindows()) platform::DestroyWindow(window);
}

}  // namespace
}  // namespace logontest
