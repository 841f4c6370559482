// Two programs finding each other's windows, posting and sending, through
// real processes, the real registry in /dev/shm and the real channel.
#include "platform/window/cross_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/kernel/kernel_namespace.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

using testsupport::ChildProcess;

constexpr uint32_t kAmPing = WM_USER + 100;      // posted: the child answers with kAmPong
constexpr uint32_t kAmPong = WM_USER + 101;
constexpr uint32_t kAmDouble = WM_USER + 102;    // sent: answers wParam * 2
constexpr uint32_t kAmAskBack = WM_USER + 103;   // sent: the child sends the parent kAmQuestion first
constexpr uint32_t kAmQuestion = WM_USER + 104;  // sent to the parent: answers 40
constexpr uint32_t kAmDie = WM_USER + 105;       // sent: the child ends in the middle
constexpr uint32_t kAmStall = WM_USER + 106;     // sent: the child never answers in time

// ---- The child: Zelm's window ----------------------------------------------------

std::atomic<Hwnd> g_parentWindow{0};

LResult ZelmWindow(Hwnd h, uint32_t m, WParam w, LParam l) {
  switch (m) {
    case kAmPing: {
      Hwnd parent = FindWindow("NARVWndClass", "");
      PostMessage(parent, kAmPong, w + 1, static_cast<LParam>(h));
      return 0;
    }
    case kAmDouble: return static_cast<LResult>(w * 2);
    case kAmAskBack: {
      Hwnd parent = FindWindow("NARVWndClass", "");
      return SendMessage(parent, kAmQuestion, 0, 0) + 2;
    }
    case kAmDie: _exit(7);
    case kAmStall: {
      // Busy for longer than the sender waits (bounded).
      TimePoint until = Now() + milliseconds(1500);
      while (Now() < until) SleepFor(milliseconds(10));
      return 1;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(h, m, w, l);
  }
}

KDP_CHILD_ROLE(ZelmProgram) {
  WndClass wc;
  wc.lpszClassName = "ZelmSockClass";
  wc.lpfnWndProc = ZelmWindow;
  wc.isPublic = true;
  if (!RegisterClass(wc)) return 10;
  Hwnd h = CreateWindowEx(0, "ZelmSockClass", "Zelm", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  if (!h) return 11;
  // Controls with long texts, more than one answer of the window listing holds.
  if (const char* many = std::getenv("KDP_TEST_CONTROLS")) {
    for (int i = 1; i <= std::atoi(many); ++i)
      CreateWindowEx(0, "Static", "control " + std::to_string(i) + " " + std::string(100, 'x'), WS_CHILD | WS_VISIBLE, 0,
                     0, 5, 5, h, static_cast<HMenu>(i), 0, nullptr);
  }
  // Until the parent closes the window (or names a file that stops it), at most 20 seconds.
  const char* stop = std::getenv("KDP_TEST_STOP_FILE");
  // With KDP_TEST_CHURN boxes come and go in bursts of 50 ms with rests of 50 ms between them, as
  // windows do while a session starts.
  Hwnd box = 0;
  const bool churn = std::getenv("KDP_TEST_CHURN") != nullptr;
  const TimePoint started = Now();
  PumpUntil(
      [&] {
        const bool burst = churn && (std::chrono::duration_cast<milliseconds>(Now() - started).count() / 50) % 2 == 0;
        for (int i = 0; burst && i < 201; ++i) {
          if (box) {
            DestroyWindow(box);
            box = 0;
          } else {
            box = CreateWindowEx(0, "Static", "box", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
          }
        }
        return !IsWindow(h) || (stop && access(stop, F_OK) == 0);
      },
      Now() + seconds(20));
  return IsWindow(h) && !(stop && access(stop, F_OK) == 0) ? 12 : 0;
}

// ---- The parent: the workstation's main window -----------------------------------

struct Parent {
  int pongs = 0;
  WParam lastPong = 0;
  Hwnd pongFrom = 0;
};
Parent* g_parent = nullptr;

LResult NarvWindow(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == kAmPong && g_parent) {
    ++g_parent->pongs;
    g_parent->lastPong = w;
    g_parent->pongFrom = static_cast<Hwnd>(l);
    return 0;
  }
  if (m == kAmQuestion) return 40;
  return DefWindowProc(h, m, w, l);
}

class CrossProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ns_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", ns_.c_str(), 1);
    g_parent = &parent_;
    WndClass wc;
    wc.lpszClassName = "NARVWndClass";
    wc.lpfnWndProc = NarvWindow;
    wc.isPublic = true;
    ASSERT_NE(RegisterClass(wc), 0);
    main_ = CreateWindowEx(0, "NARVWndClass", "NARV", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(main_, 0u);
  }
  void TearDown() override {
    g_parent = nullptr;
    DestroyWindow(main_);
    unsetenv("KDP_NAMESPACE");
  }
  Hwnd WaitForZelm() {
    Hwnd zelm = 0;
    PumpUntil([&] { return (zelm = FindWindow("ZelmSockClass", "Zelm")) != 0; }, Now() + seconds(10));
    return zelm;
  }
  ChildProcess StartZelm() { return ChildProcess::Start("ZelmProgram", {{"KDP_NAMESPACE", ns_}}); }

  ScopedWindowSystem system_;
  std::string ns_;
  Parent parent_;
  Hwnd main_ = 0;
};

TEST_F(CrossProcess, FindsThePeersPublicWindowAndPostsBothWays) {
  ChildProcess child = StartZelm();
  Hwnd zelm = WaitForZelm();
  ASSERT_NE(zelm, 0u);
  EXPECT_NE(zelm >> 20, main_ >> 20);  // another process, another slot
  EXPECT_TRUE(IsWindow(zelm));
  EXPECT_EQ(GetWindowText(zelm), "Zelm");
  uint32_t pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(zelm, &pid), 0u);
  EXPECT_EQ(pid, static_cast<uint32_t>(child.Pid()));
  EXPECT_EQ(FindWindow("zelmsockclass", ""), zelm);
  EXPECT_EQ(FindWindow("ZelmSockClass", "Other"), 0u);

  ASSERT_TRUE(PostMessage(zelm, kAmPing, 41, 0));
  ASSERT_TRUE(PumpUntil([&] { return parent_.pongs == 1; }, Now() + seconds(10)));
  EXPECT_EQ(parent_.lastPong, 42u);
  EXPECT_EQ(parent_.pongFrom, zelm);

  PostMessage(zelm, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
  // Its entry goes with the window.
  EXPECT_EQ(FindWindow("ZelmSockClass", ""), 0u);
  EXPECT_FALSE(IsWindow(zelm));
}

TEST_F(CrossProcess, SendWaitsForTheAnswerAndServesTheSendsItGetsMeanwhile) {
  ChildProcess child = StartZelm();
  Hwnd zelm = WaitForZelm();
  ASSERT_NE(zelm, 0u);
  EXPECT_EQ(SendMessage(zelm, kAmDouble, 21, 0), 42);
  // The child sends to this window while this thread waits for its answer.
  LResult r = 0;
  ASSERT_TRUE(SendMessageTimeout(zelm, kAmAskBack, 0, 0, SMTO_NORMAL, 10000, &r));
  EXPECT_EQ(r, 42);
  // Texts travel with WM_SETTEXT and WM_GETTEXT.
  EXPECT_TRUE(SetWindowText(zelm, "Zelm 2"));
  char buffer[32] = {};
  EXPECT_EQ(SendMessage(zelm, WM_GETTEXT, sizeof buffer, reinterpret_cast<LParam>(buffer)), 6);
  EXPECT_STREQ(buffer, "Zelm 2");
  EXPECT_EQ(FindWindow("ZelmSockClass", "Zelm 2"), zelm);
  PostMessage(zelm, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
}

TEST_F(CrossProcess, SendToAPeerThatDiesFailsAndASlowPeerFailsAfterTheTimeOut) {
  {
    ChildProcess child = StartZelm();
    Hwnd zelm = WaitForZelm();
    ASSERT_NE(zelm, 0u);
    LResult r = 99;
    TimePoint start = Now();
    EXPECT_FALSE(SendMessageTimeout(zelm, kAmDie, 0, 0, SMTO_NORMAL, 30000, &r));
    EXPECT_EQ(r, 0);
    EXPECT_LT(Now() - start, seconds(30));  // the death ends the wait
    EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 7);
    // The dead program's window is gone for everyone.
    EXPECT_FALSE(IsWindow(zelm));
    EXPECT_EQ(FindWindow("ZelmSockClass", ""), 0u);
    EXPECT_FALSE(PostMessage(zelm, kAmPing, 0, 0));
  }
  ChildProcess child = StartZelm();
  Hwnd zelm = WaitForZelm();
  ASSERT_NE(zelm, 0u);
  LResult r = 99;
  TimePoint start = Now();
  EXPECT_FALSE(SendMessageTimeout(zelm, kAmStall, 0, 0, SMTO_NORMAL, 200, &r));
  EXPECT_GE(Now() - start, milliseconds(200));
  EXPECT_EQ(r, 0);
  PostMessage(zelm, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
}

// A driver sees every window of a program, not only the public ones, as the
// program answers for them, page after page.
TEST_F(CrossProcess, EveryWindowOfAProgramIsListedWithItsControls) {
  ChildProcess child = ChildProcess::Start("ZelmProgram", {{"KDP_NAMESPACE", ns_}, {"KDP_TEST_CONTROLS", "300"}});
  Hwnd zelm = WaitForZelm();
  ASSERT_NE(zelm, 0u);
  std::vector<pid_t> programs = WindowPrograms();
  EXPECT_NE(std::find(programs.begin(), programs.end(), child.Pid()), programs.end());
  EXPECT_EQ(std::find(programs.begin(), programs.end(), getpid()), programs.end());
  std::optional<std::vector<ProgramWindowEntry>> windows;
  // The controls are made after the window the parent waited for.
  PumpUntil([&] { return (windows = ProgramWindows(child.Pid())) && windows->size() == 301; }, Now() + seconds(10));
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->size(), 301u);
  EXPECT_EQ((*windows)[0].hwnd, zelm);
  EXPECT_EQ((*windows)[0].depth, 0);
  EXPECT_EQ((*windows)[0].className, "ZelmSockClass");
  for (int i = 1; i <= 300; ++i) {
    const ProgramWindowEntry& e = (*windows)[static_cast<size_t>(i)];
    EXPECT_EQ(e.depth, 1);
    EXPECT_EQ(e.parent, zelm);
    EXPECT_EQ(e.text, "control " + std::to_string(e.id) + " " + std::string(100, 'x'));
    EXPECT_FALSE(e.visible);  // shown, under a window that is not
  }
  // A click on a window that is not shown is refused; one that is gone too.
  EXPECT_EQ(SendProgramInput((*windows)[1].hwnd, ProgramInput::kClick), ProgramInputResult::kDisabled);
  PostMessage(zelm, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
  EXPECT_FALSE(ProgramWindows(child.Pid()));
  EXPECT_EQ(SendProgramInput(zelm, ProgramInput::kClick), ProgramInputResult::kNoWindow);
}

// While windows come and go the listing is read again until it holds still:
// an answer is the whole listing of one moment, never the pages of two.
TEST_F(CrossProcess, AListingWhileWindowsComeAndGoIsWholeOrNone) {
  ChildProcess child = ChildProcess::Start(
      "ZelmProgram", {{"KDP_NAMESPACE", ns_}, {"KDP_TEST_CONTROLS", "300"}, {"KDP_TEST_CHURN", "1"}});
  Hwnd zelm = WaitForZelm();
  ASSERT_NE(zelm, 0u);
  auto controlsOf = [&](const std::vector<ProgramWindowEntry>& windows) {
    return static_cast<size_t>(
        std::count_if(windows.begin(), windows.end(), [&](const ProgramWindowEntry& e) { return e.parent == zelm; }));
  };
  std::optional<std::vector<ProgramWindowEntry>> windows;
  // The controls are made after the window the parent waited for.
  PumpUntil([&] { return (windows = ProgramWindows(child.Pid())) && controlsOf(*windows) == 300; }, Now() + seconds(10));
  // A second of listings spans bursts and rests.
  int whole = 0;
  const TimePoint end = Now() + seconds(1);
  while (Now() < end) {
    windows = ProgramWindows(child.Pid());
    if (!windows) continue;  // it never held still for one query
    ASSERT_EQ(controlsOf(*windows), 300u) << "a listing of " << windows->size() << " windows";
    ASSERT_LE(windows->size(), 302u);
    ++whole;
  }
  EXPECT_GE(whole, 5);
  PostMessage(zelm, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
}

TEST_F(CrossProcess, OnlyTheSameNamespaceFindsTheWindow) {
  std::string stop = "/tmp/kdp_stop_" + ns_;
  unlink(stop.c_str());
  ChildProcess other = ChildProcess::Start("ZelmProgram", {{"KDP_NAMESPACE", ns_ + "x"}, {"KDP_TEST_STOP_FILE", stop}});
  ChildProcess mine = StartZelm();
  Hwnd zelm = WaitForZelm();
  ASSERT_NE(zelm, 0u);
  uint32_t pid = 0;
  GetWindowThreadProcessId(zelm, &pid);
  EXPECT_EQ(pid, static_cast<uint32_t>(mine.Pid()));
  std::vector<PublicWindowEntry> all = PublicWindows();
  int zelms = 0;
  for (auto& e : all) zelms += e.className == "ZelmSockClass";
  EXPECT_EQ(zelms, 1);
  PostMessage(zelm, WM_CLOSE, 0, 0);
  EXPECT_EQ(mine.Wait(std::chrono::seconds(10)), 0);
  { std::ofstream(stop) << "1"; }
  EXPECT_EQ(other.Wait(std::chrono::seconds(10)), 0);
  unlink(stop.c_str());
}

// A handle's slot that leaves its program while the program lives (as when
// it moves to another namespace) no longer reaches that program, whether the
// slot file is removed or written over by another claim.
TEST_F(CrossProcess, AHandleWhoseSlotLeftItsProgramReachesItNoMore) {
  for (const bool writtenOver : {false, true}) {
    SCOPED_TRACE(writtenOver ? "written over" : "removed");
    const std::string stop = "/tmp/kdp_stop_" + ns_;
    unlink(stop.c_str());
    ChildProcess child = ChildProcess::Start("ZelmProgram", {{"KDP_NAMESPACE", ns_}, {"KDP_TEST_STOP_FILE", stop}});
    const Hwnd zelm = WaitForZelm();
    ASSERT_NE(zelm, 0u);
    ASSERT_TRUE(IsWindow(zelm));  // its owner is known from now on
    const std::string slotFile =
        "/dev/shm/" + NamespacedName("windows", "registry") + "/slot." + std::to_string(zelm >> 20);
    if (writtenOver) {
      // Claimed by this process (a claim is written whole and renamed into place).
      const std::string claim = slotFile + ".claim";
      { std::ofstream(claim) << getpid() << " 0\n"; }
      ASSERT_EQ(rename(claim.c_str(), slotFile.c_str()), 0);
    } else {
      ASSERT_EQ(unlink(slotFile.c_str()), 0);
    }
    EXPECT_FALSE(IsWindow(zelm));
    { std::ofstream(stop) << "1"; }
    EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
    unlink(stop.c_str());
    unlink(slotFile.c_str());
  }
}

}  // namespace
}  // namespace platform
