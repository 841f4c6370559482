// SETTLBOX and CHNGPASS in its expired form as a person sees them, rendered
// off screen; the pictures go to KDP_SCREENSHOT_DIR (or
// build/screenshots/yemra_settlement).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/qt/display.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/settlement_boxes.h"
#include "yemra/settlement/settlement_ids.h"

namespace yemra {
namespace {

namespace fs = std::filesystem;

// Both boxes are drawn one after the other in a single off-screen session, and each must yield
// exactly one picture of some substance.
TEST(SettlementBoxes, ScreenshotsOfSettlboxAndTheExpiredChngpass) {
  char program[] = "yemra_settlement_wire_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty KDP_SCREENSHOT_DIR counts as unset, which avoids writing to a relative path in the
  // current folder.
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / "yemra_settlement";

  // Both dialogs receive a pointer to this context, so it has to outlive them; it is declared
  // before the loop for that reason.
  SettlementContext context;
  context.values.brokerNumber = "123";
  struct Shot {
    const char* name;
    const platform::DialogTemplate& dialog;
    platform::DlgProc proc;
  } shots[] = {{"settlbox", SettlBoxTemplate(), SettlBoxProc},
               {"chngpass", ChangePasswordTemplate(), ExpiredPasswordProc}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    const platform::Hwnd box =
        platform::CreateDialogParam(shot.dialog, 0, shot.proc, reinterpret_cast<platform::LParam>(&context));
    ASSERT_NE(box, 0u);
    // Only SETTLBOX has these edit boxes, so they are filled for it alone.
    if (shot.proc == SettlBoxProc) {
      platform::SetDlgItemText(box, kSettlDriveEdit, "S");
      platform::SetDlgItemText(box, kSettlBrokerEdit, "123");
      platform::SetDlgItemText(box, kSettlPasswordEdit, "Setl@123");
    }
    // Messages are pumped after showing the box so that it is painted before its picture is taken.
    platform::ShowWindow(box, platform::SW_SHOW);
    platform::PumpMessages();
    const fs::path into = folder / shot.name;
    fs::create_directories(into);
    const std::vector<fs::path> pictures = display.WriteScreenshots(into);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_GT(fs::file_size(pictures[0]),
              3000u);  // labels, fields and buttons, not an empty face
    // The box must be gone before the next round, which again expects a single picture.
    platform::DestroyWindow(box);
    platform::PumpMessages();
  }
}

}  // namespace
}  // namespace yemra
