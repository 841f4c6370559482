// SIGTERM to a program with a window: the window closes on the main thread
// and the program ends through its own shut-down; a program that does not
// get to it is ended by a second request.
#include "platform/kernel/termination.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

// getenv returns null for an unset name, and a std::string must not be built from null. Callers
// get an empty text instead.
const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

LResult ClosingWindow(Hwnd h, uint32_t m, WParam w, LParam l) {
  switch (m) {
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_DESTROY:
      // Written only when the window is really destroyed, so the file tells the parent that the
      // normal closing path ran. The temporary stream is flushed and closed at the end of the
      // statement.
      std::ofstream(Env("KDP_TEST_DONE_FILE")) << "closed\n";
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProc(h, m, w, l);
  }
}

KDP_CHILD_ROLE(ProgramWithWindow) {
  WndClass wc;
  wc.lpszClassName = "TerminationTestClass";
  wc.lpfnWndProc = ClosingWindow;
  if (!RegisterClass(wc)) return 10;
  const Hwnd h = CreateWindowEx(0, "TerminationTestClass", "t", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  if (!h) return 11;
  const ThreadId mainThread = CurrentThreadId();
  bool onMainThread = false;
  // The callback notes which thread it runs on and only posts WM_CLOSE. The window is destroyed
  // later, when the pump below dispatches that message.
  if (!InstallTerminationHandler([&] {
        onMainThread = CurrentThreadId() == mainThread;
        PostMessage(h, WM_CLOSE, 0, 0);
      }))
    return 12;
  // Comes after the handler is installed, because the parent sends its signal as soon as this file
  // exists. Written earlier, the signal could meet the default action.
  std::ofstream(Env("KDP_TEST_READY_FILE")) << "ready\n";
  if (std::string(Env("KDP_TEST_HANG")) == "1") {
    // Never looks at its queue: only a second request can end it.
    for (int i = 0; i < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 13;
  }
  PumpUntil([&] { return !IsWindow(h); }, Now() + seconds(20));
  if (IsWindow(h)) return 14;
  // Code 15 tells a close that worked but was asked for on the wrong thread from a full success.
  return onMainThread ? 0 : 15;
}

class Termination : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp-term-" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  ChildProcess Start(bool hang) {
    ChildProcess child = ChildProcess::Start("ProgramWithWindow", {{"KDP_TEST_READY_FILE", Ready().string()},
                                                                   {"KDP_TEST_DONE_FILE", Done().string()},
                                                                   {"KDP_TEST_HANG", hang ? "1" : "0"}});
    // Waits up to 1000 * 10 ms, or ten seconds, and returns either way. Callers therefore check
    // for the ready file themselves before sending a signal.
    for (int i = 0; i < 1000 && !fs::exists(Ready()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return child;
  }
  fs::path Ready() const { return folder_ / "ready"; }
  fs::path Done() const { return folder_ / "done"; }
  fs::path folder_;
};

TEST_F(Termination, SigtermClosesTheWindowOnTheMainThreadAndTheProgramEndsCleanly) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // A ready file left from the first signal's round would make Start return before the new child
    // has its handler.
    fs::remove(Ready());
    fs::remove(Done());
    ChildProcess child = Start(false);
    ASSERT_TRUE(fs::exists(Ready()));
    child.Kill(signal);
    EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 0);
    EXPECT_TRUE(fs::exists(Done()));
  }
}

TEST_F(Termination, AProgramThatNeverGetsToItEndsAtTheSecondRequest) {
  ChildProcess child = Start(true);
  ASSERT_TRUE(fs::exists(Ready()));
  std::optional<int> code;
  // Repeats the request for about ten seconds instead of sending exactly two, since equal signals
  // still pending are merged into one and two quick ones could count as a single request.
  for (int i = 0; i < 100 && !code; ++i) {
    child.Kill(SIGTERM);
    code = child.Wait(std::chrono::milliseconds(100));
  }
  // SIGTERM is 15, so the expected code is 143. The missing done file shows that the window
  // procedure never got to WM_DESTROY.
  EXPECT_EQ(code, 128 + SIGTERM);
  EXPECT_FALSE(fs::exists(Done()));
}

}  // namespace
}  // namespace platform
