// The pause after a workstation drop is a timer of the window thread: while
// it runs the thread answers its windows, a second close of the same link
// changes nothing, and when it ends the drop is finished and the slot freed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/windows/drop_pause.h"
#include "gaqd_test_support.h"
#include "platform/kernel/clock.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace gaqdtest {
namespace {

constexpr uint32_t kAsk = platform::WM_USER + 7;
int g_answered = 0;

platform::LResult AnsweringProc(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  if (m == kAsk) {
    ++g_answered;
    return 42;
  }
  return platform::DefWindowProc(h, m, w, l);
}

TEST(GaqdDropPause, TheWindowAnswersDuringThePauseAndTheDropEndsWithIt) {
  unsetenv("KDP_WAIT_GAQD_DROP_PAUSE_MS");
  platform::ScopedWindowSystem windows;
  platform::ScopedManualClock clock;
  platform::WndClass wc;
  wc.lpszClassName = "DropPauseTestClass";
  wc.lpfnWndProc = AnsweringProc;
  ASSERT_NE(platform::RegisterClass(wc), 0);
  const platform::Hwnd window =
      platform::CreateWindowEx(0, "DropPauseTestClass", "", platform::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ASSERT_NE(window, 0u);

  TempInstallation install;
  StageInstallation(install);
  Gateway g;
  LoadBuiltIn(g.definitions);
  g.hosts = std::make_unique<NarvPlusHostLinks>();
  ASSERT_TRUE(g.logs.OpenFileHandles(g.contractTimes));
  g.dropPause = TimedDropPause();
  TraderSlot& slot = g.slots[1];
  slot.slotIndex = 1;
  slot.traderId = 101;
  slot.dozLink.sendHook = [](std::span<const uint8_t>) { return 0; };
  ASSERT_TRUE(slot.AcceptIntoSlot());
  ASSERT_TRUE(slot.InUse());

  g.OnClose(slot.dozLink, platform::WSAECONNRESET);
  // The drop waits for its pause; the thread is free meanwhile.
  EXPECT_TRUE(slot.InUse());
  g_answered = 0;
  EXPECT_EQ(platform::SendMessage(window, kAsk, 0, 0), 42);
  ASSERT_TRUE(platform::PostMessage(window, kAsk, 0, 0));
  platform::PumpMessages();
  EXPECT_EQ(g_answered, 2);
  EXPECT_TRUE(slot.InUse());
  const std::string before = install.Read(std::filesystem::relative(g.logs.TextLogPath(), install.Root()).string());
  EXPECT_EQ(before.find("Connection was reset by the remote side"), std::string::npos);
  g.OnClose(slot.dozLink, platform::WSAECONNRESET);  // the same drop reported again
  EXPECT_EQ(install.Read(std::filesystem::relative(g.logs.TextLogPath(), install.Root()).string()), before);

  clock->Advance(std::chrono::milliseconds(100));
  platform::PumpMessages();
  EXPECT_FALSE(slot.InUse());
  EXPECT_TRUE(g.droppingLinks.empty());
  const std::string text = install.Read(std::filesystem::relative(g.logs.TextLogPath(), install.Root()).string());
  EXPECT_NE(text.find("Connection was reset by the remote side"), std::string::npos) << text;
  platform::DestroyWindow(window);
}

}  // namespace
}  // namespace gaqdtest
