// `KDPLAUNCHER` as a person sees it, rendered off screen, before and after a
// check of the files; the pictures go to KDP_SCREENSHOT_DIR (or
// build/screenshots/launcher_tests). And the dialog keeps answering while a
// transfer runs.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "launcher/download_info.h"
#include "launcher/launcher_link.h"
#include "launcher/tests/launcher_fixture.h"
#include "launcher/tests/server_tree.h"
#include "platform/qt/display.h"
#include "platform/window/timer.h"
#include "testing/support/build_paths.h"

namespace launchertest {
namespace {

using namespace launcher;

TEST_F(LauncherTest, ScreenshotsOfTheDialogBeforeAndAfterTheCheck) {
  char program[] = "launcher_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  const ServerTree tree = MakeServerTree();
  StageInstallation(folder_, tree);
  server_.files = tree.files;
  reachable_ = {"127.0.0.1"};
  MakeDialog();
  platform::PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / "launcher_tests";
  fs::create_directories(folder / "before");
  const std::vector<fs::path> before = display.WriteScreenshots(folder / "before");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_NE(before[0].filename().string().find("NARV"), std::string::npos);
  EXPECT_GT(fs::file_size(before[0]), 6000u);  // groups, rows and texts, not an empty face

  Command(kCheckFilesButton);
  platform::PumpMessages();
  EXPECT_EQ(Text(1013), "        3 Files to Download");
  EXPECT_FALSE(Enabled(kCheckFilesButton));
  fs::create_directories(folder / "after");
  const std::vector<fs::path> after = display.WriteScreenshots(folder / "after");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_GT(fs::file_size(after[0]), 6000u);
  platform::DestroyWindow(dialog_);
  dialog_ = 0;
}

// A transfer runs beside the window thread: the work below ends only once
// the window thread has handled a message posted after the work began.
TEST_F(LauncherTest, TheWindowThreadKeepsDispatchingWhileATransferRuns) {
  MakeDialog();
  std::atomic<bool> handled{false};
  static std::atomic<bool>* seen = nullptr;
  seen = &handled;
  platform::SetTimer(dialog_, 77, 1, [](platform::Hwnd hwnd, uint32_t, uintptr_t id, uint32_t) {
    seen->store(true);
    platform::KillTimer(hwnd, id);
  });
  const bool finished = RunBesideWindow([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!handled.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return handled.load();
  });
  EXPECT_TRUE(finished);
  seen = nullptr;
}

}  // namespace
}  // namespace launchertest
