// The workstation lock run for real: curtain, lock box and unlock box as
// modal dialogs, driven by posted steps the way a person's input arrives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/display.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/input.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/shell/ui/curtain.h"
#include "workstation/shell/ui/password_hash.h"
#include "workstation/shell/ui/tests/ui_fixture.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/workstation_lock.h"

using namespace platform;

namespace {

using uitest::UiTest;

constexpr uint32_t kNextStep = WM_USER + 700;

// Steps run one after another from a hidden window's queue, so each runs
// inside whatever modal loop is up when its turn comes. A step waits (a
// bounded number of turns) until the box it works on is on show: a renderer
// may dispatch messages while a box is still being made.
struct Steps {
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  int waited = 0;
};
Steps* g_steps = nullptr;

bool BoxesReady(size_t step) {
  const WorkstationUiState& ui = WorkstationUi();
  Hwnd box = ui.unlockBox ? ui.unlockBox : ui.lockBox;
  return step == 0 ? ui.lockBox && IsWindowVisible(ui.lockBox) : box && IsWindowVisible(box);
}

LResult StepProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kNextStep && g_steps && g_steps->next < g_steps->steps.size()) {
    // Queued before the step runs: a step that opens a modal box still has its successor.
    PostMessage(hwnd, kNextStep, 0, 0);
    if (!BoxesReady(g_steps->next) && ++g_steps->waited < 10000) return 0;
    g_steps->waited = 0;
    auto step = g_steps->steps[g_steps->next++];
    step();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class UiWorkstationLock : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A display, when the test wants pictures, starts before any window exists.
    if (WantsDisplay()) {
      static char program[] = "workstation_ui_tests";
      static char* argv[] = {program, nullptr};
      display_.emplace(StartDisplay(1, argv, DisplayMode::kOffscreen));
    }
    main_ = MakeMainWindow();
    CreateToolbar(main_);
    EnableToolbarButton(9005, false);
    AppendMenu(GetSystemMenu(main_, false), MF_STRING | MF_GRAYED, kSaveWorkspaceMenuCommand, "Save &Workspace");
    HostLink().memberId = 1001;
    HostLink().traderId = 101;
    RememberUnlockPassword("Kdp@2026");
    WndClass wc;
    wc.lpfnWndProc = StepProc;
    wc.lpszClassName = "UiTestSteps";
    RegisterClass(wc);
    driver_ = CreateWindowEx(0, "UiTestSteps", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  }
  void TearDown() override {
    g_steps = nullptr;
    if (display_) {
      for (Hwnd window : GetTopLevelWindows()) DestroyWindow(window);
      display_.reset();
    }
    UiTest::TearDown();
  }
  virtual bool WantsDisplay() const { return false; }

  // Locks the workstation and runs the steps while it is locked. A last step
  // ends whatever is still up, so a test that goes wrong cannot hang.
  int LockAndRun(std::vector<std::function<void()>> steps) {
    steps.push_back([] {
      WorkstationUiState& ui = WorkstationUi();
      // Boxes already ended (hidden) keep their result.
      if (ui.unlockBox && IsWindowVisible(ui.unlockBox)) EndDialog(ui.unlockBox, IDCANCEL);
      if (ui.lockBox && IsWindowVisible(ui.lockBox)) EndDialog(ui.lockBox, 0);
    });
    Steps run{std::move(steps)};
    g_steps = &run;
    PostMessage(driver_, kNextStep, 0, 0);
    int result = LockWorkstation(main_);
    g_steps = nullptr;
    PumpMessages();
    return result;
  }

  static void PressUnlock() { SendMessage(WorkstationUi().lockBox, WM_COMMAND, kUnlockButton, 0); }
  static void Enter(const std::string& password) {
    Hwnd box = WorkstationUi().unlockBox;
    ASSERT_NE(box, 0u);
    SetDlgItemText(box, kUnlockPassword, password);
    SendMessage(box, WM_COMMAND, kUnlockOk, 0);
  }
  static std::string Reply() { return GetDlgItemText(WorkstationUi().unlockBox, kUnlockReply); }

  Hwnd main_ = 0;
  Hwnd driver_ = 0;
  std::optional<DisplaySession> display_;
};

TEST(UiWorkstationLockHash, OnlyASaltedHashIsKeptAndItMatchesTheExactPassword) {
  ResetWorkstationUi();
  RememberUnlockPassword("Kdp@2026");
  const PasswordHash& held = WorkstationUi().heldPassword;
  ASSERT_TRUE(held.set);
  // Nothing of the text is in what is held.
  std::string heldBytes(reinterpret_cast<const char*>(&held), sizeof held);
  EXPECT_EQ(heldBytes.find("Kdp"), std::string::npos);
  // A second remembering of the same password is salted differently.
  PasswordHash first = held;
  RememberUnlockPassword("Kdp@2026");
  EXPECT_NE(first.salt, WorkstationUi().heldPassword.salt);
  EXPECT_NE(first.digest, WorkstationUi().heldPassword.digest);
  struct Case {
    const char* typed;
    bool unlocks;
  } cases[] = {{"Kdp@2026", true}, {"kdp@2026", false}, {"Kdp@20267", false}, {"Kdp@202", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(MatchesUnlockPassword(c.typed), c.unlocks) << c.typed;
  // After a password change the new one unlocks and the old no longer does.
  RememberUnlockPassword("New#2027");
  EXPECT_TRUE(MatchesUnlockPassword("New#2027"));
  EXPECT_FALSE(MatchesUnlockPassword("Kdp@2026"));
  // Before any log-on the held password is empty.
  ForgetUnlockPassword();
  EXPECT_TRUE(MatchesUnlockPassword(""));
  EXPECT_FALSE(MatchesUnlockPassword("Kdp@2026"));
  // The digest itself (a known SHA-256 value).
  std::array<uint8_t, 32> abc = Sha256("abc");
  EXPECT_EQ(abc[0], 0xba);
  EXPECT_EQ(abc[31], 0xad);
  ResetWorkstationUi();
}

TEST_F(UiWorkstationLock, OnlyTheRightPasswordRemovesTheLock) {
  std::vector<std::string> replies;
  bool mainDisabledWhileLocked = false;
  std::string lockText;
  int result = LockAndRun({
      [&] {
        mainDisabledWhileLocked = !IsWindowEnabled(main_);
        lockText = GetDlgItemText(WorkstationUi().lockBox, kLockUserText);
        PressUnlock();
      },
      [&] {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(WorkstationUi().lockBox, kUnlockButton)));
        EXPECT_EQ(GetDlgItemText(WorkstationUi().unlockBox, kUnlockUserText),
                  "The workstation can only be unlocked by user 1001/101");
        ResetBeepCount();
        Enter("kdp@2026");  // another letter case
      },
      [&] {
        replies.push_back(Reply());
        EXPECT_EQ(GetDlgItemText(WorkstationUi().unlockBox, kUnlockPassword), "");
        EXPECT_EQ(GetFocus(), GetDlgItem(WorkstationUi().unlockBox, kUnlockPassword));
        EXPECT_EQ(BeepCount(), 1);
        Enter("Kdp@20261");  // more characters
      },
      [&] {
        replies.push_back(Reply());
        // Cancel goes back to the lock box, whose button works again.
        SendMessage(WorkstationUi().unlockBox, WM_COMMAND, kUnlockCancel, 0);
      },
      [&] {
        EXPECT_EQ(WorkstationUi().unlockBox, 0u);
        EXPECT_NE(WorkstationUi().lockBox, 0u);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(WorkstationUi().lockBox, kUnlockButton)));
        EXPECT_FALSE(IsWindowEnabled(main_)) << "the main window stays out of reach while locked";
        PressUnlock();
      },
      [&] { Enter("Kdp@2026"); },
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(mainDisabledWhileLocked);
  EXPECT_EQ(lockText, "The workstation can only be unlocked by user 1001/101");
  EXPECT_EQ(replies, (std::vector<std::string>{"Invalid Password", "Invalid Password"}));
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_EQ(WorkstationUi().curtain, 0u);
  EXPECT_TRUE(WorkstationToolbar().IsEnabled(9005));
  EXPECT_EQ(GetMenuState(GetSystemMenu(main_, false), kSaveWorkspaceMenuCommand, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(WorkstationUi().failedUnlockAttempts, 0);
}

TEST_F(UiWorkstationLock, WrongEntriesMakeTheNextTryWaitLongerAndTheRightPasswordStillUnlocks) {
  ScopedManualClock clock;
  std::vector<std::string> replies;
  bool stillLocked = false;
  auto note = [&] { replies.push_back(Reply()); };
  int result = LockAndRun({
      [] { PressUnlock(); },
      [] { Enter("wrong1"); },
      [&] { note(); Enter("wrong2"); },
      [&] { note(); Enter("wrong3"); },
      [&] { note(); Enter("wrong4"); },
      // Too soon: even the right password is not compared.
      [&] { note(); Enter("Kdp@2026"); },
      [&] {
        note();
        stillLocked = WorkstationUi().unlockBox != 0;
        SendMessage(WorkstationUi().unlockBox, WM_COMMAND, kUnlockCancel, 0);
      },
      [] { PressUnlock(); },
      // The wait outlives Cancel and is said when the box opens again.
      [&] {
        note();
        clock->Advance(seconds(1));
        Enter("Kdp@2026");
      },
      [&] {
        note();
        clock->Advance(seconds(1));
        Enter("wrong5");
      },
      [&] {
        note();
        clock->Advance(seconds(4));
        Enter("Kdp@2026");
      },
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(stillLocked);
  EXPECT_EQ(replies, (std::vector<std::string>{"Invalid Password", "Invalid Password", "Invalid Password",
                                               "Invalid Password. Try again in 2 seconds", "Try again in 2 seconds",
                                               "Try again in 2 seconds", "Try again in 1 second",
                                               "Invalid Password. Try again in 4 seconds"}));
  EXPECT_EQ(WorkstationUi().failedUnlockAttempts, 0);
}

TEST(UiWorkstationLockWait, GrowsAfterTheFreeTriesUpToAMinute) {
  struct Case {
    int failures;
    int waitSeconds;
  } cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 2}, {5, 4}, {6, 8}, {8, 32}, {9, 60}, {10, 60}, {1 << 30, 60}};
  for (const Case& c : cases) {
    EXPECT_EQ(UnlockWaitAfter(c.failures), seconds(c.waitSeconds)) << c.failures << " wrong entries";
  }
}

// The lock box as a person sees it, rendered off screen; the picture goes to
// KDP_SCREENSHOT_DIR (or build/screenshots/workstation_ui_tests), in a folder of its own.
class UiWorkstationLockPicture : public UiWorkstationLock {
 protected:
  bool WantsDisplay() const override { return true; }
};

std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint8_t head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  auto be32 = [&](int at) {
    return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST_F(UiWorkstationLockPicture, ScreenshotOfTheLockBox) {
  ASSERT_TRUE(display_ && display_->Active());
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  std::filesystem::path folder =
      dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "workstation_ui_tests";
  // A folder of its own: the tests run side by side and some windows share a name.
  folder /= "lock";
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> shots;
  Rect lockClient;
  int result = LockAndRun({
      [&] {
        lockClient = ClientRect(WorkstationUi().lockBox);
        shots = display_->WriteScreenshots(folder);
      },
      [] { PressUnlock(); },
      [&] {
        SetDlgItemText(WorkstationUi().unlockBox, kUnlockReply, "Invalid Password");
        SetDlgItemText(WorkstationUi().unlockBox, kUnlockPassword, "secret");
        for (const auto& shot : display_->WriteScreenshots(folder)) shots.push_back(shot);
        Enter("Kdp@2026");
      },
  });
  EXPECT_EQ(result, 1);
  bool unlockPictured = false;
  for (const auto& shot : shots) unlockPictured = unlockPictured || shot.filename().string().find("UnLock_Trading") != std::string::npos;
  EXPECT_TRUE(unlockPictured);
  std::filesystem::path lockShot;
  for (const auto& shot : shots)
    if (shot.filename().string().find("Trading_Workstation_Locked") != std::string::npos) lockShot = shot;
  ASSERT_FALSE(lockShot.empty()) << shots.size() << " pictures";
  EXPECT_EQ(PngSize(lockShot), std::make_pair(uint32_t(lockClient.Width()), uint32_t(lockClient.Height())));
  // Its texts and button compress far less than an empty face.
  EXPECT_GT(std::filesystem::file_size(lockShot), 2000u);
}

}  // namespace
