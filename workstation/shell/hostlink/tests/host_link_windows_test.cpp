// The host link over the window layer itself: the main window's procedure
// hands 1130 and 1131 to the dispatchers, which send to recorder windows
// registered as receivers; the monitor thread posts to the real main window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/thread_message.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "testing/support/child_process.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

// One message as a recorder window got it. The code is copied out during the call, because the
// queue entry or slot behind lParam is freed for reuse after dispatch.
struct Seen {
  platform::Hwnd hwnd;
  uint32_t message;
  platform::WParam wParam;
  int32_t code;
};
// Global because a window procedure is a plain function with no place for test state. It needs no
// lock: the test pumps and reads on the same thread.
std::vector<Seen> g_seen;

platform::LResult RecorderProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) {
  // The range takes in 1133 and 1142, which the test expects. Window creation and other system
  // messages go on to DefWindowProc, and their lParam is not read as an address.
  if (message >= 1000 && message < 10000) {
    int32_t code = 0;
    if (lParam) std::memcpy(&code, reinterpret_cast<const void*>(lParam), 4);
    g_seen.push_back({hwnd, message, wParam, code});
    return 0;
  }
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

platform::LResult MainProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (HandleHostLinkMessage(message, wParam, lParam)) return 0;
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

platform::Hwnd Create(std::string_view className) {
  return platform::CreateWindowEx(0, className, "", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
}

TEST(HostLinkWindows, AnswersAndNoticesReachRecorderWindowsThroughTheWindowLayer) {
  // A namespace of its own keeps this run's named objects apart from those of other tests running
  // at the same time, so it is set before any object is created.
  const std::string ns = testsupport::UniqueNamespace();
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
  g_seen.clear();
  {
    platform::ScopedWindowSystem windows;
    platform::WndClass recorder;
    recorder.lpfnWndProc = RecorderProc;
    recorder.lpszClassName = "HostLinkRecorder";
    ASSERT_NE(platform::RegisterClass(recorder), 0);
    platform::WndClass main;
    main.lpfnWndProc = MainProc;
    main.lpszClassName = "HostLinkMain";
    ASSERT_NE(platform::RegisterClass(main), 0);

    ResetHostLink();
    HostLinkState& s = HostLink();
    // The monitor thread posts AM_OUQ_READY to this handle, so it is set before the workers start.
    s.mainWindow = Create("HostLinkMain");
    ASSERT_NE(s.mainWindow, 0u);
    const platform::Hwnd pending = Create("HostLinkRecorder");
    RegisterReceiver(kPendingOrdersReceiver, pending);
    StartUmsThreads();
    ASSERT_EQ(CreateSharedObjects(), 1);
    // Needs the mapped request view, so it follows CreateSharedObjects; without the view it would
    // only show an error box.
    InitRequestSlots();

    // An answer, written into its slot as Zelm does and announced to the main window.
    std::vector<uint8_t> request(128, 0);
    protocol::StoreLe32(request.data(), 1025);
    ASSERT_EQ(SendHostRequest(request.data(), 128, 0, 0), 0);
    // The semaphore is held just for the write into the reply slot and given back before the
    // answer is announced.
    ASSERT_TRUE(platform::Acquired(s.reply_semaphore.Wait()));
    protocol::StoreLe32(s.replyView->slots[0].message, 1025);
    s.reply_semaphore.Release();
    ASSERT_TRUE(platform::PostMessage(s.mainWindow, ipc::AM_REPLY_READY, 0, 1));

    // A notice through USHMQ, the collector, the monitor and the main window.
    protocol::StoreLe32(s.ushmq->entries[0].message, 1530);
    s.ushmq->entries[0].full = 1;
    // Write position 1 against read position 0 makes the collector look at entry 0 and stop. The
    // entry is filled before the wake-up is posted, as the collector takes only entries marked
    // full.
    s.umsHeader->nextWrite = 1;
    ASSERT_TRUE(platform::PostThreadMessage(s.g_hUMSCollectorThread.Id(), ipc::AM_UMS_READY, 0, 0));

    // The answer was posted to the main window before the collector was woken, so it is dispatched
    // first and the order in g_seen is fixed.
    EXPECT_TRUE(platform::PumpUntil([] { return g_seen.size() >= 2; }, platform::Now() + platform::seconds(20)));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].hwnd, pending);
    EXPECT_EQ(g_seen[0].message, 1133u);
    // The answer carries 1130 in wParam where the notice carries 0.
    EXPECT_EQ(g_seen[0].wParam, 1130u);
    EXPECT_EQ(g_seen[0].code, 1025);
    EXPECT_EQ(g_seen[1].message, 1142u);
    EXPECT_EQ(g_seen[1].wParam, 0u);
    EXPECT_EQ(g_seen[1].code, 1530);
    EXPECT_EQ(s.requestView->slots[0].status, 'F');
    // The monitor took this semaphore before posting the notice. A count of 1 shows the main
    // window gave it back after dispatching; at 0 the next notice would never be handed over.
    EXPECT_EQ(s.g_hProcessOtherUMS.Count(), 1);
    // Done inside the block, while the window system still exists.
    ResetHostLink();
  }
}

}  // namespace
