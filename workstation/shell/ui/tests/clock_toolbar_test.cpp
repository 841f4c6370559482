// The clock box and the toolbar over the window model: the time it paints
// across midnight, where it sits, and the toolbar buttons' states.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/tests/ui_fixture.h"
#include "workstation/shell/ui/clock_box.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

using uitest::UiTest;
using UiClockBox = UiTest;
using UiToolbar = UiTest;

// The text the clock box painted last, with its colour.
std::string LastClockText(Hwnd box, ColorRef* colour = nullptr) {
  // Each later text operation overwrites the earlier one, so the last one painted wins. With no
  // text on the surface the result is empty and `colour` keeps the caller's value.
  std::string text;
  for (const CanvasOp& op : WindowSurface(box)) {
    if (op.kind != CanvasOp::Kind::kText) continue;
    text = op.text;
    if (colour) *colour = op.color;
  }
  return text;
}

TEST(UiClockTime, AdvancesOneSecondAndWrapsAtMidnight) {
  struct Case {
    ClockTime from, to;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}},     {{12, 34, 59}, {12, 35, 0}}, {{0, 59, 59}, {1, 0, 0}},
      {{23, 59, 59}, {0, 0, 0}},  {{9, 15, 30}, {9, 15, 31}},
  };
  for (const Case& c : cases) {
    ClockTime next = AdvanceClockTime(c.from);
    EXPECT_EQ(next, c.to) << FormatClockTime(c.from.hours, c.from.minutes, c.from.seconds) << " gave "
                          << FormatClockTime(next.hours, next.minutes, next.seconds);
  }
}

TEST_F(UiClockBox, ClockBoxPaintsTheTimeInYellowAcrossMidnightOnItsTimer) {
  // Under the manual clock time moves only when the test advances it, so the number of timer ticks
  // is exact.
  ScopedManualClock clock;
  Hwnd main = MakeMainWindow();
  ASSERT_NE(CreateToolbar(main), 0u);
  Hwnd box = CreateClockBox(main);
  ASSERT_NE(box, 0u);
  EXPECT_FALSE(IsWindowVisible(box));  // made hidden; the session start shows it
  SendMessage(box, AM_CLOCK_SHOW, 0, 0);
  EXPECT_TRUE(IsWindowVisible(box));

  // Two seconds before midnight, so that the three ticks below show the last second of the day,
  // midnight itself and the first second after it.
  SetClockTime(23, 59, 58);
  ASSERT_EQ(SetTimer(main, kClockTimerId, kClockTimerMs, ClockTimerProc), kClockTimerId);
  for (const char* expected : {"23:59:59", "00:00:00", "00:00:01"}) {
    // Advancing by exactly one period makes one tick due; PumpMessages then delivers it and lets
    // the box repaint before its surface is read.
    clock->Advance(std::chrono::milliseconds(kClockTimerMs));
    PumpMessages();
    ColorRef colour = 0;
    EXPECT_EQ(LastClockText(box, &colour), expected);
    EXPECT_EQ(colour, RGB(255, 255, 0));
  }
  // 1985 paints the last exchange time instead of the clock's own.
  SetLastExchangeTime(9, 15, 0);
  SendMessage(box, AM_CLOCK_EXCHANGE, 0, 0);
  EXPECT_EQ(LastClockText(box), "09:15:00");
  // The three ticks left the clock at 00:00:01; showing the exchange time must not overwrite it.
  EXPECT_EQ(WorkstationUi().clock, (ClockTime{0, 0, 1}));
}

TEST_F(UiClockBox, ClockBoxSitsAtTheToolbarsRightEndUntilItHasASavedPlace) {
  Hwnd main = MakeMainWindow();
  // The position file has to be set before the box is made and must hold no place for it yet, or
  // the default placement would not be what is measured.
  SetWndPosPath(folder_);
  ASSERT_FALSE(WndPosPath().empty());
  Hwnd bar = CreateToolbar(main);
  // A bare TIMEBOX dialog whose procedure handles nothing shows the size the template itself
  // gives, as the yardstick for the real box.
  Rect template_ = WindowRect(CreateDialog(TIMEBOX, main, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; }));

  Hwnd box = CreateClockBox(main);
  Rect placed = WindowRect(box);
  Rect barRect = WindowRect(bar);
  // The expected corner lies one template width left of the bar's right edge and nine eighths of
  // the template height above its bottom, in whole numbers: a height of 16 would give 18.
  Point corner{barRect.right - template_.Width(), barRect.bottom - (9 * template_.Height()) / 8};
  ScreenToClient(main, &corner);
  EXPECT_EQ(placed.left, corner.x);
  EXPECT_EQ(placed.top, corner.y + 50);
  EXPECT_EQ(placed.Width(), template_.Width() - 5);
  EXPECT_EQ(placed.Height(), template_.Height());

  // Its destruction saves the place; the next clock box comes back there.
  MoveWindow(box, 300, 20, 60, 18, true);
  DestroyWindow(box);
  EXPECT_NE(ReadFile(WndPosPath()).find("[TIMEBOX]\nWNDPOSITION=300,20,60,18"), std::string::npos) << ReadFile(WndPosPath());
  Hwnd again = CreateClockBox(main);
  // The file holds left, top, width and height, while Rect holds edges: 300 + 60 gives the right
  // edge 360 and 20 + 18 the bottom edge 38.
  EXPECT_EQ(WindowRect(again), (Rect{300, 20, 360, 38}));
}

TEST_F(UiToolbar, ToolbarHasItsFortyFiveButtonsEnabledAndAllButOneAreCheckButtons) {
  Hwnd main = MakeMainWindow();
  Hwnd bar = CreateToolbar(main);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(GetDlgCtrlID(bar), kToolbarId);
  EXPECT_EQ(GetParent(bar), main);
  EXPECT_EQ(WindowRect(bar).Height(), kToolbarHeight);
  EXPECT_EQ(WindowRect(bar).Width(), GetSystemMetrics(SM_CXSCREEN));
  Toolbar toolbar = WorkstationToolbar();
  ASSERT_EQ(toolbar.ButtonCount(), kToolbarButtonCount);
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    TbButton button;
    ASSERT_TRUE(SendMessage(bar, TB_GETBUTTON, i, reinterpret_cast<LParam>(&button)));
    EXPECT_EQ(button.idCommand, kToolbarButtons[i].command);
    // The picture index equals the button's position, so the order of kToolbarButtons and that of
    // the pictures have to change together.
    EXPECT_EQ(button.iBitmap, i);
    EXPECT_TRUE(button.fsState & TBSTATE_ENABLED);
    EXPECT_EQ(button.fsStyle, button.idCommand == 1441 ? TBSTYLE_BUTTON : TBSTYLE_CHECK) << button.idCommand;
  }
}

// Which buttons SetToolbarForUserCategory leaves enabled, by who logged on.
TEST_F(UiToolbar, ToolbarStatesFollowTheUserCategoryAndTheAdministratorTerminal) {
  struct Case {
    const char* who;
    int16_t category;
    int32_t traderId;
    std::set<int> enabled;  // of the buttons looked at below
  };
  // Only these commands are compared, so a command added to a case's `enabled` set has no effect
  // unless it is listed here too. 9307 appears in no case and is thus expected to be disabled for
  // everyone.
  const std::set<int> lookedAt = {1405, 1418, 1420, 1425, 1438, 1439, 1444, 2221, 8085, 9005, 9033, 9307, 1407, 2963};
  // With category 0, trader ids 0 and 200 must give the same set while 101 gives a much smaller
  // one; with category 5, trader id 0 swaps 1438 for 1439.
  const Case cases[] = {
      // Category 0 opens its 6A7A window (the administrator's view, the single entry) with 1438.
      {"admin terminal", 0, 0, {1405, 1418, 1420, 1425, 1438, 1439, 8085, 9005, 9033, 1407, 2963}},
      {"admin terminal 200", 0, 200, {1405, 1418, 1420, 1425, 1438, 1439, 8085, 9005, 9033, 1407, 2963}},
      {"category-0 trader", 0, 101, {1438, 2221, 8085, 9005, 1407, 2963}},
      {"category 5, trader 0", 5, 0, {1420, 1439, 2221}},
      {"category 5 trader", 5, 101, {1420, 1438, 2221}},
      {"category 15", 15, 101, {1438, 1444, 2221}},
  };
  Hwnd main = MakeMainWindow();
  for (const Case& c : cases) {
    // A new toolbar for each case keeps button states and pictures of the previous case from
    // leaking into the next.
    DestroyWindow(WorkstationUi().toolbar);
    CreateToolbar(main);
    // Both values must be in place before SetToolbarForUserCategory is called, as the expected
    // states depend on the two together.
    HostLink().userCategory = c.category;
    HostLink().traderId = c.traderId;
    SetToolbarForUserCategory();
    Toolbar toolbar = WorkstationToolbar();
    for (int command : lookedAt)
      EXPECT_EQ(toolbar.IsEnabled(command), c.enabled.count(command) == 1) << c.who << ": button " << command;
    EXPECT_EQ(toolbar.Image(1418), IsAdministratorTerminal(HostLink()) ? 32 : 8) << c.who;
  }
}

TEST_F(UiToolbar, DisablingAllButtonsKeepsTheElevenThatStayUsable) {
  Hwnd main = MakeMainWindow();
  CreateToolbar(main);
  DisableAllToolbarButtons();
  const std::set<int> kept = {1404, 1428, 1441, 1443, 1444, 7225, 8026, 8030, 119, 9131, 9292};
  // The loop runs over the whole button table, so a newly added button is expected to be disabled
  // here unless its command joins `kept`.
  for (const ToolbarButtonEntry& button : kToolbarButtons)
    EXPECT_EQ(WorkstationToolbar().IsEnabled(button.command), kept.count(button.command) == 1) << button.command;
}

LResult PlainProc(Hwnd h, uint32_t m, WParam w, LParam l) { return DefWindowProc(h, m, w, l); }

TEST_F(UiToolbar, OrderButtonsArePicturedAndCheckedByOrderModeAndTheWindowsOnShow) {
  Hwnd main = MakeMainWindow();
  CreateToolbar(main);
  WndClass wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "UiTestChild";
  RegisterClass(wc);
  // The windows start hidden, as WS_POPUP comes without WS_VISIBLE, so the ShowWindow calls below
  // decide what counts as on show. Each is registered under its name so that it can be found by
  // it.
  auto make = [&](std::string_view name) {
    Hwnd w = CreateWindowEx(0, "UiTestChild", name, WS_POPUP, 0, 0, 100, 50, main, 0, 0, nullptr);
    RegisterReceiver(name, w);
    return w;
  };
  Hwnd logon = make(kToolbarLogonBoxName);
  Hwnd touchline = make(kToolbarTouchlineName);
  Hwnd fast = make(kToolbarFastOrderEntryName);
  // For a child window the menu argument carries the control id. This control's text, "Sell" or
  // "Buy", is the side the fast order entry shows.
  Hwnd side = CreateWindowEx(0, "Static", "Sell", WS_CHILD | WS_VISIBLE, 0, 0, 40, 10, fast,
                             static_cast<HMenu>(kFastOrderSideControl), 0, nullptr);
  ASSERT_NE(side, 0u);
  Toolbar toolbar = WorkstationToolbar();
  // Reads the toolbar anew on each call, so the same lambda serves after every sync.
  auto checked = [&] {
    std::set<int> on;
    for (int command : {1404, 1405, 1406})
      if (toolbar.IsChecked(command)) on.insert(command);
    return on;
  };

  // Fast order mode, the fast order entry showing "Sell": only the sell button.
  ShowWindow(fast, SW_SHOW);
  SyncOrderToolbarButtons(1);
  EXPECT_EQ(checked(), (std::set<int>{1405}));
  EXPECT_EQ(toolbar.Image(1404), 2);
  EXPECT_EQ(toolbar.Image(1405), 2);
  EXPECT_EQ(toolbar.Image(1406), 1);
  // Two changes are tested at once: the visible touchline adds 1404, and the side "Buy" moves the
  // check from 1405 to 1406.
  ShowWindow(touchline, SW_SHOW);
  SetWindowText(side, "Buy");
  SyncOrderToolbarButtons(1);
  EXPECT_EQ(checked(), (std::set<int>{1404, 1406}));

  // Normal mode: log-on box, order windows and touchline check 1404, 1406, 1405.
  ShowWindow(fast, SW_HIDE);
  ShowWindow(logon, SW_SHOW);
  SyncOrderToolbarButtons(0);
  EXPECT_EQ(checked(), (std::set<int>{1404, 1405}));
  EXPECT_EQ(toolbar.Image(1404), 0);
  EXPECT_EQ(toolbar.Image(1405), 1);
  EXPECT_EQ(toolbar.Image(1406), 2);
  for (int command : {1404, 1405, 1406}) EXPECT_TRUE(toolbar.IsEnabled(command));
}

}  // namespace
