/*
 * Checks how queue positions become the eight numbers of the status window, first as plain values
 * and then through a window on an offscreen display. The window test feeds positions through a
 * shared hook that reads a local by reference, so it changes that local, sends the timer message
 * and reads the fields back. It clears the hook at the end, since the hook would otherwise outlive
 * the local.
 */
#include "workstation/admin/settings/queue_status_window.h"

#include <gtest/gtest.h>

#include <string>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

QueuePositions Sample(bool administrator) {
  QueuePositions p;
  p.zelmWrite = 11;
  p.collectorRead = 12;
  p.collectorToOther = 13;
  p.collectorToTrades = 14;
  p.tradeRead = 15;
  p.tradeToPaint = 16;
  p.otherRead = 17;
  p.paintRead = 18;
  p.adminViewRecords = 25;
  p.adminQueued = 26;
  p.administrator = administrator;
  return p;
}

TEST(QueueStatusValues, FieldsFiveSixAndEightFollowTheAdministratorState) {
  EXPECT_EQ(QueueStatusValues(Sample(false)), (std::array<int32_t, 8>{11, 12, 13, 14, 15, 16, 17, 18}));
  // An administrator's fifth and sixth values are adminViewRecords and adminQueued, and the eighth
  // is tradeRead (15) instead of paintRead (18).
  EXPECT_EQ(QueueStatusValues(Sample(true)), (std::array<int32_t, 8>{11, 12, 13, 14, 25, 26, 17, 15}));
  QueuePositions wrapped;
  wrapped.zelmWrite = 0xFFFFFFFFu;  // shown as the signed number it is
  EXPECT_EQ(QueueStatusValues(wrapped)[0], -1);
}

TEST(QueueStatusWindow, TimerShowsThePositionsAndMessage1165Toggles) {
  char program[] = "workstation_admin_settings_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  QueuePositions now = Sample(false);
  QueueStatus().positions = [&now] { return now; };
  const Hwnd w = CreateQueueStatusWindow(0);
  ASSERT_NE(w, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  // The test has sent no timer message yet, so the fields must be filled by the time creation
  // returns.
  EXPECT_EQ(GetDlgItemText(w, kQueueStatusFields[7]), "18");
  now.zelmWrite = 2999;
  SendMessage(w, WM_TIMER, kQueueStatusTimer, 0);
  EXPECT_EQ(GetDlgItemText(w, kQueueStatusFields[0]), "2999");
  SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(w));
  // Closing only hides it: it lives as long as the main window.
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_TRUE(IsWindow(w));
  DestroyWindow(w);
  EXPECT_EQ(QueueStatusWindow(), 0);
  QueueStatus().positions = {};
}

}  // namespace
