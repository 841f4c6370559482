/*
 * Exercises windows through a procedure that logs each message it gets before passing most on to
 * the default handling. The fixture points a global at its own log, registers the class and clears
 * the pointer again in TearDown, while the window system is still up. Tests typically act on a
 * window, empty the log, pump the queue and then look at what arrived. Sent messages run at once
 * on the owning thread, whereas posted ones, timers and paints need the pump. Timer tests that
 * count ticks drive a manual clock, so they do not depend on real time.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"

namespace platform {
namespace {

// A window procedure that records what it is sent.
struct Log {
  std::vector<uint32_t> messages;
  std::vector<WParam> wParams;
};
Log* g_log = nullptr;

// Logs first, so even messages left to the default handling are seen. WM_USER + 1 returns twice
// its wParam, which lets tests tell a real answer from a default one.
LResult RecordingProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (g_log) {
    g_log->messages.push_back(m);
    g_log->wParams.push_back(w);
  }
  if (m == WM_USER + 1) return static_cast<LResult>(w * 2);
  return DefWindowProc(h, m, w, l);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    WndClass wc;
    wc.lpszClassName = "TestWindowClass";
    wc.lpfnWndProc = RecordingProc;
    ASSERT_NE(RegisterClass(wc), 0);
  }
  // log_ is destroyed before system_, so the pointer must be gone before windows still open are
  // torn down with the system.
  void TearDown() override { g_log = nullptr; }
  Hwnd MakeWindow(uint32_t style = WS_OVERLAPPEDWINDOW, Hwnd parent = 0) {
    return CreateWindowEx(0, "TestWindowClass", "Title", style, 10, 20, 300, 200, parent, 0, 0, nullptr);
  }
  bool Saw(uint32_t m) const {
    for (uint32_t x : log_.messages)
      if (x == m) return true;
    return false;
  }
  ScopedWindowSystem system_;
  Log log_;
};

TEST_F(WindowTest, CreationSendsTheSystemsSequenceAndDestroyForgetsTheHandle) {
  Hwnd h = MakeWindow();
  ASSERT_NE(h, 0u);
  ASSERT_GE(log_.messages.size(), 4u);
  EXPECT_EQ(log_.messages[0], WM_NCCREATE);
  EXPECT_EQ(log_.messages[1], WM_CREATE);
  EXPECT_EQ(GetWindowText(h), "Title");
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(Saw(WM_DESTROY));
  // The last message a window gets. After it the handle is dead, so nothing may follow it in the
  // log.
  EXPECT_EQ(log_.messages.back(), WM_NCDESTROY);
}

TEST_F(WindowTest, ChildGeometryIsInParentClientCoordinates) {
  Hwnd top = MakeWindow(WS_POPUP | WS_CAPTION);
  Hwnd child = CreateWindowEx(0, "TestWindowClass", "", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top,
                              static_cast<HMenu>(77), 0, nullptr);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(GetDlgCtrlID(child), 77);
  EXPECT_EQ(GetDlgItem(top, 77), child);
  Rect client = ClientRect(top);
  // A caption (20) and a dialog frame (3) surround the client area.
  EXPECT_EQ(client.Width(), 300 - 6);
  EXPECT_EQ(client.Height(), 200 - 26);
  Rect cr = WindowRect(child);
  // Parent position, frame and the child's own offset add up: 10 + 3 + 5 = 18 across, and with the
  // caption 20 + 3 + 20 + 6 = 49 down.
  EXPECT_EQ(cr.left, 10 + 3 + 5);
  EXPECT_EQ(cr.top, 20 + 3 + 20 + 6);
  MoveWindow(child, 1, 2, 30, 20, true);
  Point p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 10 + 3 + 1);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_TRUE(IsChild(top, child));
  EXPECT_FALSE(IsWindowVisible(child));  // the parent is hidden
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowTest, PostedMessagesComeInOrderAndSendAnswersDirectly) {
  Hwnd h = MakeWindow();
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 21, 0), 42);
  PostMessage(h, WM_USER + 2, 1, 0);
  PostMessage(h, WM_USER + 3, 2, 0);
  // Drops the creation messages and the direct send, so what is logged next can come only from the
  // pump.
  log_ = Log{};
  PumpMessages();
  std::vector<uint32_t> user;
  for (uint32_t m : log_.messages)
    if (m >= WM_USER) user.push_back(m);
  EXPECT_EQ(user, (std::vector<uint32_t>{WM_USER + 2, WM_USER + 3}));
}

TEST_F(WindowTest, SendFromAnotherThreadRunsOnTheOwnerThread) {
  Hwnd h = MakeWindow();
  std::atomic<LResult> answer{0};
  std::atomic<bool> finished{false};
  std::thread other([&] {
    answer = SendMessage(h, WM_USER + 1, 5, 0);
    finished = true;
  });
  // The owner serves the send while it waits for messages.
  ASSERT_TRUE(PumpUntil([&] { return finished.load(); }, Now() + seconds(10)));
  other.join();
  EXPECT_EQ(answer.load(), 10);
}

TEST_F(WindowTest, SendTimeoutFailsWhenTheOwnerDoesNotAnswer) {
  Hwnd h = MakeWindow();
  // Starts as true, so the false expected below must have been stored by the call that timed out.
  std::atomic<bool> ok{true};
  std::thread other([&] {
    LResult r = 1;
    ok = SendMessageTimeout(h, WM_USER + 1, 5, 0, SMTO_NORMAL, 50, &r);
  });
  other.join();  // the owner never pumps meanwhile
  EXPECT_FALSE(ok.load());
  PumpMessages();  // the late send runs and is thrown away
}

TEST_F(WindowTest, TimersFireOnTheDrivenClockOncePerDueTime) {
  ScopedManualClock clock;
  Hwnd h = MakeWindow();
  ASSERT_EQ(SetTimer(h, 9401, 100, nullptr), 9401u);
  log_ = Log{};
  // The manual clock has not moved since SetTimer, so the timer is not due and pumping must not
  // produce a tick.
  PumpMessages();
  EXPECT_FALSE(Saw(WM_TIMER));
  clock->Advance(milliseconds(100));
  PumpMessages();
  int ticks = 0;
  for (size_t i = 0; i < log_.messages.size(); ++i)
    if (log_.messages[i] == WM_TIMER) {
      ++ticks;
      EXPECT_EQ(log_.wParams[i], 9401u);
    }
  EXPECT_EQ(ticks, 1);
  // A late timer fires once, not once per missed interval.
  clock->Advance(milliseconds(1000));
  log_ = Log{};
  PumpMessages();
  ticks = 0;
  for (uint32_t m : log_.messages) ticks += m == WM_TIMER;
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(KillTimer(h, 9401));
  clock->Advance(milliseconds(1000));
  log_ = Log{};
  PumpMessages();
  EXPECT_FALSE(Saw(WM_TIMER));
}

std::atomic<int> g_callbacks{0};
void CountingTimerProc(Hwnd, uint32_t, uintptr_t, uint32_t) { g_callbacks++; }

TEST_F(WindowTest, ATimerSetOnItsOwnThreadLeavesNoWakeBehindAndOneFromAnotherThreadWakesTheWait) {
  Hwnd h = MakeWindow();
  ThreadQueue& q = ThreadQueue::Current();
  PumpMessages();
  q.Wait(Now());  // takes a wake an earlier test may have left
  // Re-armed on its own thread, as a keep-alive after every send: the next
  // wait finds nothing to return for and times out.
  for (int i = 0; i < 3; ++i) {
    KillTimer(h, 9402);
    SetTimer(h, 9402, 60'000, nullptr);
  }
  // A deadline of now makes this a plain test for a pending wake. False means that setting and
  // killing timers on the owner's own thread left none.
  EXPECT_FALSE(q.Wait(Now()));
  // Set from another thread: the owner's wait is told, to read the new due time.
  std::thread other([h] { SetTimer(h, 9403, 60'000, nullptr); });
  other.join();
  // Both timers are 60 seconds away, so a true result within 20 seconds comes from the other
  // thread's wake and not from a timer falling due.
  EXPECT_TRUE(q.Wait(Now() + seconds(20)));
  KillTimer(h, 9402);
  KillTimer(h, 9403);
}

TEST_F(WindowTest, TimerCallbackRunsInsteadOfTheProcedure) {
  ScopedManualClock clock;
  g_callbacks = 0;
  Hwnd h = MakeWindow();
  SetTimer(h, 800, 1000, CountingTimerProc);
  // With no window and id 0 the system picks the id and returns it. That returned value is needed
  // to kill the timer later.
  uintptr_t threadTimer = SetTimer(0, 0, 500, CountingTimerProc);
  EXPECT_NE(threadTimer, 0u);
  clock->Advance(milliseconds(1000));
  log_ = Log{};
  PumpMessages();
  // The window timer is due at 1000 ms and the thread timer was due at 500 and 1000. The late one
  // runs once, so the total is 2, not 3.
  EXPECT_EQ(g_callbacks.load(), 2);
  EXPECT_FALSE(Saw(WM_TIMER));
  KillTimer(0, threadTimer);
}

TEST_F(WindowTest, InvalidatedVisibleWindowsGetOnePaint) {
  Hwnd h = MakeWindow();
  ShowWindow(h, SW_SHOW);
  // Uses up the paint caused by showing the window, so the one counted below belongs to the two
  // InvalidateRect calls.
  PumpMessages();
  log_ = Log{};
  Rect r{0, 0, 10, 10};
  InvalidateRect(h, &r, false);
  InvalidateRect(h, &r, false);
  PumpMessages();
  int paints = 0;
  for (uint32_t m : log_.messages) paints += m == WM_PAINT;
  EXPECT_EQ(paints, 1);
  ShowWindow(h, SW_HIDE);
  InvalidateRect(h, nullptr, false);
  log_ = Log{};
  PumpMessages();
  EXPECT_FALSE(Saw(WM_PAINT));
}

TEST_F(WindowTest, ZOrderAndNextWindowFollowActivation) {
  Hwnd a = MakeWindow();
  Hwnd b = MakeWindow();
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetTopWindow(0), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  BringWindowToTop(a);
  EXPECT_EQ(GetTopWindow(0), a);
  // Hiding the active window hands activation to the next visible one, here b.
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(WindowTest, MaximiseSizesToTheScreenAndRestoreGivesTheRectangleBack) {
  Hwnd h = MakeWindow();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_EQ(WindowRect(h), (Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  ShowWindow(h, SW_HIDE);
  // Hiding does not forget the maximised state, so SW_RESTORE still has the old rectangle to go
  // back to: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_TRUE(IsZoomed(h));
  ShowWindow(h, SW_RESTORE);
  EXPECT_EQ(WindowRect(h), (Rect{10, 20, 310, 220}));
}

TEST_F(WindowTest, SubclassingWrapsTheProcedure) {
  Hwnd h = MakeWindow();
  // The lambda must convert to a plain procedure pointer and so cannot capture. A static is how it
  // reaches the procedure it wraps.
  static WndProc previous = nullptr;
  previous = SubclassWindow(h, [](Hwnd w, uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == WM_USER + 1) return 1000 + CallWindowProc(previous, w, m, wp, lp);
    return CallWindowProc(previous, w, m, wp, lp);
  });
  EXPECT_EQ(previous, RecordingProc);
  // The old procedure doubles 1 to 2 and the wrapper adds 1000, which shows that both ran.
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 1, 0), 1002);
}

TEST_F(WindowTest, FindWindowByClassAndTitle) {
  Hwnd h = MakeWindow();
  SetWindowText(h, "NARV");
  // The class name is given in lower case on purpose, as class lookup ignores case. When both
  // class and title are given, both must match, so the last search finds nothing.
  EXPECT_EQ(FindWindow("testwindowclass", ""), h);
  EXPECT_EQ(FindWindow("", "NARV"), h);
  EXPECT_EQ(FindWindow("TestWindowClass", "Other"), 0u);
}

TEST_F(WindowTest, QuitEndsTheLoopWithItsCode) {
  Hwnd h = MakeWindow();
  // Posted before the quit request, so the loop must still deliver it before it returns 7.
  PostMessage(h, WM_USER + 2, 0, 0);
  PostQuitMessage(7);
  EXPECT_EQ(RunMessageLoop(), 7);
  EXPECT_TRUE(Saw(WM_USER + 2));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(Threads, ChangesFromAnotherThreadAreCarriedToTheOwner) {
  ScopedWindowSystem system;
  Hwnd h = CreateWindowEx(0, WC_STATIC, "before", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
  std::atomic<bool> done{false};
  // A plain variable is enough, since it is read only after join, which orders the worker's write
  // before the read.
  ThreadId worker = 0;
  std::thread other([&] {
    worker = CurrentThreadId();
    SetWindowText(h, "after");
    ShowWindow(h, SW_SHOW);
    MoveWindow(h, 5, 5, 60, 60, true);
    PostMessage(h, WM_NULL, 0, 0);
    done = true;
  });
  // The changes are carried out on this thread, so it has to pump until the worker is done.
  // Joining at once could leave both waiting for each other.
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }, Now() + seconds(10)));
  other.join();
  EXPECT_EQ(GetWindowText(h), "after");
  EXPECT_TRUE(IsWindowVisible(h));
  // Position 5,5 and size 60 by 60 give right and bottom edges of 65.
  EXPECT_EQ(WindowRect(h), (Rect{5, 5, 65, 65}));
  uint32_t pid = 0;
  // Changes made by the worker do not move ownership: the window still belongs to the thread that
  // created it.
  EXPECT_EQ(GetWindowThreadProcessId(h, &pid), CurrentThreadId());
  EXPECT_NE(worker, CurrentThreadId());
}

}  // namespace
}  // namespace platform
