// Which process sent the message a procedure handles: real processes, the
// real registry and channel.
#include "platform/window/message_sender.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

using testsupport::ChildProcess;

// Recording accepts the whole range from kAmPosted to kAmInner, so these three values must stay
// consecutive. kAmThread lies outside it because it is posted to a thread and has no window
// procedure to reach.
constexpr uint32_t kAmPosted = WM_USER + 200;
constexpr uint32_t kAmSent = WM_USER + 201;
constexpr uint32_t kAmInner = WM_USER + 202;  // sent on, inside this process, while handling kAmSent
constexpr uint32_t kAmThread = WM_USER + 203;

// The other program: posts, sends and posts a thread message to the parent, then ends.
KDP_CHILD_ROLE(SenderProgram) {
  // The parent's window may not exist yet, so the lookup is repeated for up to ten seconds. Every
  // failing step returns a different code from 10 to 13, which the parent's check on the exit code
  // then shows.
  Hwnd parent = 0;
  PumpUntil([&] { return (parent = FindWindow("SenderTestClass", "")) != 0; }, Now() + seconds(10));
  if (!parent) return 10;
  if (!PostMessage(parent, kAmPosted, 1, 0)) return 11;
  LResult answer = 0;
  // The 5 can come only from Recording's kAmSent branch, so a matching answer shows the procedure
  // ran and its result came back across the process boundary.
  if (!SendMessageTimeout(parent, kAmSent, 2, 0, 0, 10000, &answer) || answer != 5) return 12;
  const char* thread = std::getenv("KDP_TEST_PARENT_THREAD");
  if (!thread || !PostThreadMessage(static_cast<ThreadId>(std::strtoul(thread, nullptr, 10)), kAmThread, 3, 0))
    return 13;
  return 0;
}

struct Seen {
  uint32_t message;
  MessageSender sender;
};
// Points at a vector local to the test. Recording skips its work while this is null, so it has to
// be cleared before that vector goes away.
std::vector<Seen>* g_seen = nullptr;
Hwnd g_inner = 0;

// Records the sender as seen from inside the procedure. kAmSent leaves two records, one before and
// one after a nested send, with the kAmInner record between them.
LResult Recording(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m >= kAmPosted && m <= kAmInner && g_seen) {
    g_seen->push_back({m, CurrentMessageSender()});
    if (m == kAmSent) {
      SendMessage(g_inner, kAmInner, 0, 0);
      // The procedure's own sends do not change who sent it this one.
      g_seen->push_back({m, CurrentMessageSender()});
      return 5;
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(MessageSender, AnotherProgramsMessagesNameItAndThisProcessesNameNone) {
  const std::string ns = testsupport::UniqueNamespace();
  // Set before the window system starts and handed to the child as well, so that both work in one
  // namespace that no other test run shares.
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
  {
    ScopedWindowSystem system;
    std::vector<Seen> seen;
    g_seen = &seen;
    WndClass wc;
    wc.lpszClassName = "SenderTestClass";
    wc.lpfnWndProc = Recording;
    wc.isPublic = true;
    ASSERT_NE(RegisterClass(wc), 0);
    const Hwnd main = CreateWindowEx(0, "SenderTestClass", "main", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    g_inner = CreateWindowEx(0, "SenderTestClass", "inner", WS_CHILD, 0, 0, 10, 10, main, 0, 0, nullptr);
    ASSERT_NE(main, 0u);
    ASSERT_NE(g_inner, 0u);

    ChildProcess child = ChildProcess::Start(
        "SenderProgram", {{"KDP_NAMESPACE", ns}, {"KDP_TEST_PARENT_THREAD", std::to_string(CurrentThreadId())}});
    Message threadMessage{};
    bool gotThreadMessage = false;
    // Four records are expected: one posted, two for the sent message and one inner. The deadline
    // ends the loop if the child fails early.
    for (TimePoint until = Now() + seconds(15); Now() < until && !(gotThreadMessage && seen.size() >= 4);) {
      Message m{};
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        // A thread message carries no window, so DispatchMessage would have no procedure to give
        // it to. It is kept here for the check on senderProcess.
        if (m.hwnd == 0 && m.message == kAmThread) {
          threadMessage = m;
          gotThreadMessage = true;
        } else {
          DispatchMessage(&m);
        }
      }
      // Waits at most 50 ms at a time, so the deadline and the record count are looked at again
      // even when nothing arrives.
      ThreadQueue::Current().Wait(Now() + milliseconds(50));
    }
    EXPECT_EQ(child.Wait(std::chrono::seconds(10)), 0);
    ASSERT_EQ(seen.size(), 4u);
    // Sent work runs before posted messages, so the two may come in either order.
    auto find = [&](uint32_t message, size_t nth) -> const Seen* {
      // nth goes down only on a matching message, because the left side of && is tested first.
      // With nth 1 the first kAmSent record lowers it to 0 and the second is returned.
      for (const Seen& s : seen)
        if (s.message == message && nth-- == 0) return &s;
      return nullptr;
    };
    ASSERT_TRUE(find(kAmPosted, 0) && find(kAmSent, 0) && find(kAmSent, 1) && find(kAmInner, 0));
    EXPECT_EQ(find(kAmPosted, 0)->sender.pid, child.Pid());
    EXPECT_TRUE(find(kAmPosted, 0)->sender.sameNamespace);
    EXPECT_EQ(find(kAmSent, 0)->sender.pid, child.Pid());
    EXPECT_TRUE(find(kAmInner, 0)->sender.FromThisProcess());
    // sameNamespace stays false for a message from this process, so it cannot be used alone to
    // recognise a local sender.
    EXPECT_FALSE(find(kAmInner, 0)->sender.sameNamespace);
    EXPECT_EQ(find(kAmSent, 1)->sender.pid, child.Pid());
    ASSERT_TRUE(gotThreadMessage);
    EXPECT_EQ(threadMessage.senderProcess, child.Pid());

    // This process's own posts and sends, after the other's: none.
    seen.clear();
    PostMessage(main, kAmPosted, 0, 0);
    PumpMessages();
    // Sent on the owning thread, so it is recorded without pumping. kAmSent here would add three
    // records instead of one and break the count of 2.
    SendMessage(main, kAmInner, 0, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].sender.FromThisProcess());
    EXPECT_TRUE(seen[1].sender.FromThisProcess());
    EXPECT_TRUE(CurrentMessageSender().FromThisProcess());
    // seen is declared after system and so is destroyed first. Clearing the pointer now keeps
    // messages from DestroyWindow and the shut-down away from it.
    g_seen = nullptr;
    DestroyWindow(main);
  }
  unsetenv("KDP_NAMESPACE");
}

}  // namespace
}  // namespace platform
