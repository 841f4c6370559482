// The dashboard and the hidden main window as the program makes them, shown
// through the renderer on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "gaqd/windows/gaqd_app.h"
#include "gaqd_test_support.h"
#include "platform/files/profile.h"
#include "platform/qt/display.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"

namespace {

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file) {
  // A PNG starts with an 8-byte signature and the length and type of its first chunk, 4 bytes
  // each, so the width is at 16 and the height at 20, most significant byte first. A file too
  // short to hold them leaves zeros, and the size comparison then fails.
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> head(24, 0);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  return {protocol::LoadBe32(head.data() + 16), protocol::LoadBe32(head.data() + 20)};
}

// Takes the program from start to exit in one process. The installation, date and time are put in
// place before the app starts, one timer message fills the lists, and closing the dashboard must
// also take down the hidden main window.
TEST(GaqdDashboardWindow, RendersUnderTheOffscreenPlatform) {
  gaqdtest::TempInstallation install;
  gaqdtest::StageInstallation(install);
  ::setenv("KDP_TODAY", "2024-03-15", 1);
  ::setenv("KDP_NOW", "09:15:00", 1);
  char program[] = "gaqd_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  {
    // The inner block destroys the app and its windows while the display session is still alive.
    MyApp app;
    ASSERT_EQ(app.InitInstance(), MyApp::Start::kRun);
    Gateway& g = app.gateway();
    const platform::Hwnd dashboard = app.Dashboard();
    // The main window stays hidden; the dashboard carries the same title.
    EXPECT_FALSE(platform::IsWindowVisible(app.MainWindow()));
    EXPECT_EQ(platform::GetWindowText(app.MainWindow()), "RORADE Ver 68.00 [MemberId :- KDP]");
    EXPECT_EQ(platform::GetWindowText(dashboard), "RORADE Ver 68.00 [MemberId :- KDP]");
    EXPECT_EQ(platform::GetDlgItemText(dashboard, 1024), "Interactive BOTH");
    // The default is 0, so a missing entry in the staged file fails here.
    EXPECT_NE(platform::GetPrivateProfileInt("RSC", "GAQPort", 0, ".\\narv.ini"), 0);

    // A connected trader and a few events.
    TraderSlot& slot = g.slots[1];
    slot.slotIndex = 1;
    slot.Logged = 2;
    slot.traderId = 45;
    slot.OrderReq = 12;
    g.AddEvent(45, kEventInfo, "Derivative File read: EQD_CO150324.csv");
    g.AddEvent(45, kEventSocketError, "TraderId 45 DOZ Side Connection Dropped with [Err Num-10053]");
    g.AddEvent(45, kEventSessionInfo, "a session event");
    // Sent straight to the window, so one tick has finished when the call returns and the test
    // need not wait for a real timer.
    platform::SendMessage(dashboard, platform::WM_TIMER, kDashboardTimerId, 0);
    EXPECT_EQ(platform::GetDlgItemText(dashboard, 1029), "15/3/2024");

    platform::ListView traders(platform::GetDlgItem(dashboard, 1014));
    platform::ListView events(platform::GetDlgItem(dashboard, 1016));
    EXPECT_EQ(traders.ColumnCount(), 13);
    EXPECT_EQ(traders.ColumnText(11), "DOZ Error Req/Rep");
    EXPECT_EQ(traders.ItemCount(), kDashboardRows);
    EXPECT_EQ(traders.ItemText(0, 0), "45");
    EXPECT_EQ(traders.ItemText(0, 1), "Yes");
    EXPECT_EQ(traders.ItemText(0, 2), "12");
    EXPECT_EQ(events.ColumnCount(), 4);
    ASSERT_EQ(events.ItemCount(), 3);
    // The newest event is on top, and as a session event it shows "NA" although it was added for
    // trader 45.
    EXPECT_EQ(events.ItemText(0, 0), "NA");
    EXPECT_EQ(events.ItemText(0, 2), "Session Info");
    EXPECT_EQ(events.ItemText(2, 3), "Derivative File read: EQD_CO150324.csv");

    // Enter and Escape never close it.
    platform::Message enter{platform::GetDlgItem(dashboard, 1016), platform::WM_KEYDOWN, platform::VK_ESCAPE, 0, 0};
    // True means the message has been dealt with and goes no further, so the dialog does not get
    // to close itself on the key.
    EXPECT_TRUE(app.PreTranslateMessage(enter));
    EXPECT_TRUE(platform::IsWindow(dashboard));

    // The window is restored and the queue emptied first, so that the picture shows the lists
    // painted.
    platform::ShowWindow(dashboard, platform::SW_RESTORE);
    platform::PumpMessages();
    const std::filesystem::path folder = std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "gaqd_tests";
    // Pictures from an earlier run would otherwise lie among the new ones.
    std::filesystem::remove_all(folder);
    const std::vector<std::filesystem::path> shots = display.WriteScreenshots(folder);
    // One picture, for the dashboard; the hidden main window gives none.
    ASSERT_EQ(shots.size(), 1u);
    const auto [width, height] = PngSize(shots[0]);
    const platform::Rect client = platform::ClientRect(dashboard);
    EXPECT_EQ(int(width), client.Width());
    EXPECT_GE(int(height), client.Height());  // with the menu bar
    // Lists with grid lines and text compress far less than an empty face.
    EXPECT_GT(std::filesystem::file_size(shots[0]), 12000u);

    // Closing the dashboard ends the program.
    platform::SendMessage(dashboard, platform::WM_CLOSE, 0, 0);
    platform::PumpMessages();
    EXPECT_FALSE(platform::IsWindow(app.MainWindow()));
    // No message loop runs here, so the posted quit is still waiting in the queue and the test
    // calls ExitInstance itself.
    EXPECT_TRUE(platform::ThreadQueue::Current().QuitPosted());
    app.ExitInstance();
  }
}

}  // namespace
