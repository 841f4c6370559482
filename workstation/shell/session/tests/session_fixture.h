// The workstation side of a session test: a fresh window system, host link,
// log-on and session state in a namespace of its own, real shared objects and
// worker threads, a temporary installation (site file, user file, settlement
// master), a main window whose procedure does what the main window does with
// host messages, the real log-on box and LOGONDETAILS, and the fake Zelm on
// the test thread, so the test plays the host: it reads each request from its
// slot and decides when the answer and the notices arrive.
//
// Boxes are real message boxes, answered by a script (KDP_MSGBOX_SCRIPT) and
// read back from the transcript (KDP_MSGBOX_LOG).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "protocol/downloads.h"
#include "protocol/logon.h"
#include "testing/generators/settlement_master.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/child_process.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_box.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/logon_details_window.h"
#include "workstation/shell/session/main_window_replies.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/ui/ui_state.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace sessiontest {

inline constexpr int32_t kMember = 1001;
inline constexpr int32_t kTrader = 101;
// Ends in kMember and kTrader, 1001 and 101; the user file's name KDPPRO1001101.ini in SetUp does
// too. Change them together.
inline constexpr const char* kLocationKey = "LOCID1001101";
// The exchange date of every test: 15 December 2026.
inline constexpr testexchange::MasterDate kToday{2026, 12, 15};

// A file that does not exist reads as an empty string, so a transcript can be searched before any
// box has been shown.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

// Copies the record's memory as it lies, so T must be trivially copyable and laid out as the host
// sends it.
template <class T>
std::vector<uint8_t> Bytes(const T& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Gives 0 when fewer than four bytes are left at the offset, so an empty request reads as code 0
// instead of running past the end.
inline int32_t I32(const std::vector<uint8_t>& bytes, size_t at) {
  return at + 4 <= bytes.size() ? static_cast<int32_t>(protocol::LoadLe32(bytes.data() + at)) : 0;
}

// A log-on reply as the host sends it for the test exchange's trader.
inline protocol::TraderLogonReply LogonReply(int16_t status = 0, int16_t category = 0, uint16_t oddLotWord = 0) {
  protocol::TraderLogonReply r{};
  r.code = 1131;
  r.status = status;
  r.marketStatus = 3;
  r.rights = 1u << 20;
  protocol::SetFixedText(r.logonMessage, "Logon Successful");
  protocol::SetFixedText(r.welcomeText, "Welcome to NARV");
  r.century = 20;
  // The year counts from 1900, so 2026 is sent as 126, the form the settlement lookup expects.
  r.year = static_cast<uint8_t>(kToday.year - 1900);
  r.month = static_cast<uint8_t>(kToday.month);
  r.day = static_cast<uint8_t>(kToday.day);
  r.hour = 9;
  r.minute = 15;
  r.previousYear = r.year;
  r.previousMonth = r.month;
  // Stays in the same month only because kToday is not the first of a month; 15 gives 14.
  r.previousDay = static_cast<uint8_t>(kToday.day - 1);
  r.hostVersion = 68;
  protocol::SetFixedText(r.indexShortName, "MORVAL");
  r.userCategory = category;
  // The same word is read as the third host port when a reply brings new host addresses, so tests
  // of that case pass the port as oddLotWord.
  r.oddLotStatus = oddLotWord;
  return r;
}

struct MainWindowSeen {
  std::vector<platform::WParam> closes;  // WM_CLOSE wParams
  int startLinks = 0;                    // AM_START_LINK at Kolvin's window
  std::vector<uint32_t> sessionMessages;
};

// Window procedures are plain functions without access to the fixture, so they reach its members
// through these two pointers. SetUp sets them and TearDown clears them; the procedures check for
// null because messages can also arrive outside that time.
inline MainWindowSeen* g_seen = nullptr;
inline std::deque<int>* g_requestSlots = nullptr;

inline platform::LResult MainProc(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  platform::LResult result = 0;
  // Noted before the handlers run, so a message is counted even when one of them consumes it.
  if (g_seen && (m == 1151 || m == 2085 || m == 1944 || m == 2109 || m == 1995)) g_seen->sessionMessages.push_back(m);
  if (HandleMainWindowHostMessage(h, m, w, l, result)) return result;
  if (HandleHostLinkMessage(m, w, l)) return 0;
  if (m == platform::WM_CLOSE) {
    // The close is recorded and goes no further, so DefWindowProc does not destroy the window and
    // the test can go on looking at it. halted() relies on this record.
    if (g_seen) g_seen->closes.push_back(w);
    return 0;
  }
  return platform::DefWindowProc(h, m, w, l);
}

inline platform::LResult ZelmProc(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  if (m == ipc::AM_SEND_REQUEST && g_requestSlots) {
    // lParam is the slot number. It is only queued here; the test takes it with NextRequest and
    // decides when to answer.
    g_requestSlots->push_back(static_cast<int>(l));
    return 0;
  }
  return platform::DefWindowProc(h, m, w, l);
}

inline platform::LResult KolvinProc(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  if (m == ipc::AM_START_LINK && g_seen) ++g_seen->startLinks;
  return platform::DefWindowProc(h, m, w, l);
}

// The order in which a download step's answer and its end notice reach the workstation.
enum class Order { kAnswerFirst, kNoticeFirst };

// How the host serves one download step.
struct StepPlan {
  int32_t records = 2;       // on the page
  // The marker -100 keeps "same as the records" apart from a real count, 0 included. With 2
  // records, a value of 5 makes the end notice disagree with the page.
  int32_t announced = -100;  // the end notice's count; -100: the records
  Order order = Order::kAnswerFirst;
  int16_t status = 0;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the counter does so for
    // tests within one process.
    folder_ = std::filesystem::temp_directory_path() /
              ("kdp_session_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "PROFILE");
    std::filesystem::create_directories(folder_ / "LogFiles");
    WriteFile(folder_ / "Narv.ini",
              "[RSC]\nPrimary=127.0.0.1\nSecondary=127.0.0.1\nPortNo1=7001\nPortNo2=7002\nPortNo3=7003\n"
              "MultiCastAdd=<none>\nGAQPort=6001\n");
    WriteFile(folder_ / "PROFILE" / "KDP.INI",
              std::string("[Login Settings]\nMEMBERID=1001\nTRADERID=101\n") + kLocationKey +
                  "=0000123456789012\n[Download Settings]\nCURRENTVERSION=0000\n");
    WriteFile(folder_ / "PROFILE" / "KDPPRO1001101.ini",
              "[OE Settings]\nWarn Value=100000\nWarn Qty=500\nCLWarning=1\nCLIENT NOT ALLOWED=Y\n");
    testexchange::SettlementPlan plan;
    // Generated for the date that LogonReply also carries, so a lookup by the reply's date matches
    // the generated files.
    plan.date = kToday;
    std::string error;
    // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so TearDown has to
    // cope with a half-built fixture.
    ASSERT_TRUE(testexchange::WriteSettlementMasters(plan, folder_ / "Master files", settlement_, &error)) << error;

    namespace_ = testsupport::UniqueNamespace();
    // The environment outlives a single test, so each variable is set or cleared here, before the
    // process channel and the threads start, and not left as an earlier test had it.
    setenv("KDP_NAMESPACE", namespace_.c_str(), 1);
    setenv("KDP_WAIT_UMS_QUEUE_FULL_MS", "20", 1);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.log").c_str(), 1);
    unsetenv("KDP_MSGBOX_SCRIPT");
    unsetenv("KDP_WAIT_DOWNLOAD_STEP_MS");
    // The log-on replies of these tests come without HFT notices unless a test sends them.
    setenv("KDP_WAIT_HFT_NOTICE_MS", "100", 1);
    platform::ResetMessageBoxScript();
    ASSERT_TRUE(platform::ProcessChannel::Instance().Start());

    // The states are shared by the whole process. They are reset before anything below fills them;
    // a reset further down would wipe the handles, ids and paths.
    ResetHostLink();
    ResetSession();
    ResetLogon();
    ResetWorkstationUi();
    ResetScripMaster();
    ScripMaster().applicationFolder = folder_;
    SetWndPosPath(folder_);
    g_seen = &seen_;
    g_requestSlots = &requestSlots_;

    RegisterWindowClass("SessionTestMain", MainProc);
    RegisterWindowClass(ipc::kZelmClass, ZelmProc);
    RegisterWindowClass(ipc::kKolvinClass, KolvinProc);
    mainWindow_ = platform::CreateWindowEx(0, "SessionTestMain", "NARV", platform::WS_OVERLAPPEDWINDOW, 0, 0, 1024,
                                           768, 0, 0, 0, nullptr);
    zelmWindow_ = platform::CreateWindowEx(0, ipc::kZelmClass, ipc::kZelmTitle, 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    kolvinWindow_ =
        platform::CreateWindowEx(0, ipc::kKolvinClass, ipc::kKolvinTitle, 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(mainWindow_, 0u);

    HostLinkState& link = HostLink();
    link.mainWindow = mainWindow_;
    link.zelmWindow = zelmWindow_;
    RegisterReceiver(kMainWindowReceiver, mainWindow_);
    link.memberId = kMember;
    link.traderId = kTrader;
    // The lambda holds the fixture's address, so it must not be called once the fixture is gone.
    link.services.log = [this](std::string_view line) { logLines_.emplace_back(line); };
    StartUmsThreads();
    ASSERT_EQ(CreateSharedObjects(), 1);
    InitRequestSlots();
    InitCmwSlots();

    SessionState& s = Session();
    s.mainWindow = mainWindow_;
    s.kolvinWindow = kolvinWindow_;
    s.zelmWindow = zelmWindow_;
    LogonState& logon = Logon();
    logon.mainWindow = mainWindow_;
    logon.siteFile = (folder_ / "Narv.ini").string();
    logon.userFile = (folder_ / "PROFILE" / "KDP.INI").string();
    logon.installFolder = folder_;
    // The same password that SendLogonRequest puts into its request.
    logon.password = "Kdp@2026";
    logon.segmentLogonFlags = {1, 0, 0};
    // Both windows are created after the link, session and log-on states have their handles and
    // paths.
    ASSERT_NE(CreateLogonBox(mainWindow_), 0u);
    ASSERT_NE(CreateLogonDetailsWindow(mainWindow_), 0u);

    // The fake peer joins once the shared objects and slots exist, and the relay starts last
    // because it posts to the main window and registers with zelm_.
    ASSERT_TRUE(zelm_.Open()) << zelm_.Error();
    StartRelay();
  }

  void TearDown() override {
    // The relay stops first, while the main window it posts to still exists. The pointers are
    // cleared next, so messages sent while the windows are destroyed no longer touch the fixture.
    StopRelay();
    g_seen = nullptr;
    g_requestSlots = nullptr;
    for (platform::Hwnd window : platform::GetTopLevelWindows()) platform::DestroyWindow(window);
    ResetSession();
    ResetLogon();
    ResetHostLink();
    ResetScripMaster();
    // The script file lies in the folder removed below, so the variable must not go on naming it.
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    std::error_code ec;
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(folder_, ec);
  }

  static void RegisterWindowClass(std::string_view name, platform::WndProc proc) {
    platform::WndClass wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    platform::RegisterClass(wc);
  }

  // Zelm announces replies to a thread; the relay hands them to the main
  // window as Zelm does, so they also reach it inside a modal box's loop.
  void StartRelay() {
    // The handle is copied so that the thread does not use the fixture itself.
    const platform::Hwnd main = mainWindow_;
    relay_ = platform::Thread::Start("session relay", [main] {
      platform::ThreadQueue& queue = platform::ThreadQueue::Current();
      // A bound in case the quit message never comes: 6000 waits of at most 10 ms, about a minute
      // without messages, and the thread ends by itself. Each relayed message starts the count
      // again.
      for (int idle = 0; idle < 6000; ++idle) {
        platform::Message m;
        while (queue.Peek(m, {}, true)) {
          // Quitting returns at once; messages queued behind this one are not relayed.
          if (m.message == testpeers::kFakeZelmQuit) return;
          platform::PostMessage(main, m.message, m.wParam, m.lParam);
          idle = 0;
        }
        queue.Wait(platform::Now() + platform::milliseconds(10));
      }
    });
    ASSERT_TRUE(relay_.IsStarted());
    zelm_.SetWorkstationThread(relay_.Id());
  }
  void StopRelay() {
    // The relay may never have started if SetUp gave up early.
    if (relay_.IsStarted()) {
      platform::PostThreadMessage(relay_.Id(), testpeers::kFakeZelmQuit, 0, 0);
      relay_.Join(platform::seconds(10));
    }
  }

  // Replaces the whole script. The file and the variable are in place before the reset, so boxes
  // shown afterwards find the new rules.
  void Script(const std::string& rules) {
    WriteFile(folder_ / "script.txt", rules);
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "script.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  std::string Transcript() const { return ReadFile(folder_ / "boxes.log"); }
  // Searches every box logged since the start of the test, not just the latest. The text must be
  // spelled as the transcript writes it.
  bool SawBox(const std::string& quotedText) const { return Transcript().find(quotedText) != std::string::npos; }

  // The limit is a length of time, turned into a deadline on entry. Messages are handled on the
  // calling thread, so the window procedures run inside this call.
  bool Pump(const std::function<bool()>& done, platform::Duration limit = platform::seconds(20)) {
    return platform::PumpUntil(done, platform::Now() + limit);
  }

  // The next request the workstation queued: its slot (1..5), 0 when none came.
  int NextRequest(platform::Duration limit = platform::seconds(20)) {
    // A halt or a ready session also ends the wait, so a test need not sit out the limit when no
    // request will follow. A request already queued is still returned in those cases; 0 can mean
    // "none" because slots start at 1.
    if (!Pump([this] { return !requestSlots_.empty() || halted() || SessionReady(); }, limit) || requestSlots_.empty()) return 0;
    const int slot = requestSlots_.front();
    requestSlots_.pop_front();
    return slot;
  }
  // A slot that cannot be read gives an empty vector, which I32 then reads as zeros.
  std::vector<uint8_t> RequestBytes(int slot) { return zelm_.ReadRequest(slot).value_or(std::vector<uint8_t>{}); }
  // ASSERT needs a function returning void, and its failure leaves only this function; the caller
  // carries on.
  void Answer(int slot, const std::vector<uint8_t>& bytes, bool refused = false) {
    ASSERT_TRUE(zelm_.WriteReply(slot, bytes, refused));
  }
  void Push(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(zelm_.PushUms(bytes)); }

  // Means that WM_CLOSE reached the main window. It is not the same as Session().halted, which
  // ServeDownload watches.
  bool halted() const { return !seen_.closes.empty(); }
  bool SessionReady() const { return HostLink().sessionStarted; }

  // The log-on request in its slot, as the log-on box sends it; its slot number.
  int SendLogonRequest() {
    protocol::TraderLogonRequest request{};
    request.code = 1131;
    protocol::SetFixedText(request.password, "Kdp@2026");
    request.segment = 'E';
    request.traderId = kTrader;
    SendHostRequest(&request, static_cast<int>(sizeof request), 1131, Logon().logonBox);
    // Takes the oldest queued slot, so no earlier request may still be waiting when this is
    // called.
    return NextRequest();
  }
  // The log-on request and the host's reply to it.
  void SendLogonReply(const protocol::TraderLogonReply& reply, bool refused = false) {
    const int slot = SendLogonRequest();
    ASSERT_NE(slot, 0);
    // For a refusal the reply argument is ignored and a refusal record for this slot is sent in
    // its place.
    Answer(slot, refused ? testpeers::FakeZelm::RefusalRecord(0, slot, 5, "Request refused") : Bytes(reply), refused);
    // The result is not checked: if the reply does not arrive, the call returns after the 20
    // seconds and the test's own checks have to notice.
    Pump([] { return Session().logonReplyArrived; });
  }

  // ---- The host's side of the download chain ---------------------------------------------
  static std::vector<uint8_t> DownloadAnswer(int32_t code, int32_t segment, int16_t status = 0) {
    protocol::DownloadReply r{code, status, segment};
    return Bytes(r);
  }
  static std::vector<uint8_t> DownloadPage(int32_t code, int32_t records) {
    // An 8-byte head, with the code and then the count, followed by 82 zero bytes per record: 2
    // records make 172 bytes.
    std::vector<uint8_t> page(8 + 82 * static_cast<size_t>(records), 0);
    protocol::StoreLe32(page.data(), static_cast<uint32_t>(code));
    protocol::StoreLe32(page.data() + 4, static_cast<uint32_t>(records));
    return page;
  }
  // The announced count is independent of the page, so a test can make the two disagree.
  static std::vector<uint8_t> DownloadEnd(int32_t announced, int32_t segment) {
    protocol::DownloadOverNotice n{1520, announced, segment};
    return Bytes(n);
  }
  // Notice 9051: the segment (1, 2 or 4) and its HFT mode.
  static std::vector<uint8_t> HftNotice(int16_t segment, int16_t mode) {
    std::vector<uint8_t> notice(28, 0);
    protocol::StoreLe32(notice.data(), 9051);
    // The mode lies before the segment in the record, the reverse of the parameter order.
    protocol::StoreLe16(notice.data() + 16, static_cast<uint16_t>(mode));
    protocol::StoreLe16(notice.data() + 18, static_cast<uint16_t>(segment));
    return notice;
  }
  static std::vector<uint8_t> TraderLimitsAnswer(int32_t segment, int16_t status = 0) {
    protocol::TraderLimitsDownloadReply r{};
    r.code = 22002;
    r.status = status;
    r.segment = segment;
    // A status other than 0 changes only the status and its text; the limits below are filled in
    // all the same.
    protocol::SetFixedText(r.statusText, status == 0 ? "Limits OK" : "Limits not set");
    r.grossBuyLimit = 50;
    r.grossSellLimit = 40;
    r.netValueLimit = -1;
    r.netBuyQuantityLimit = 1000;
    r.netSellQuantityLimit = 900;
    r.singleOrderQuantityLimit = 100;
    r.singleOrderValueLimit = -1;
    return Bytes(r);
  }
  static std::vector<uint8_t> GroupLimitsAnswer(int32_t segment, int32_t count = 1) {
    protocol::GroupLimitsDownloadReply r{};
    r.code = 22012;
    r.segment = segment;
    r.count = count;
    // Only the first entry is filled, whatever the count; with a count of 3 the other two are
    // zero.
    protocol::SetFixedText(r.entries[0].name, "A");
    r.entries[0].buyValueLimit = 2000000;
    r.entries[0].sellValueLimit = 1500000;
    return Bytes(r);
  }

  // Serves one download request in `slot` by the plan; the pair asked for is returned.
  std::pair<int32_t, int32_t> ServeDownload(int slot, const StepPlan& plan) {
    const std::vector<uint8_t> request = RequestBytes(slot);
    const int32_t code = I32(request, 0);
    // A download request has its segment at offset 8; the limits requests in ServeUntilReady have
    // theirs at offset 4.
    const int32_t segment = I32(request, 8);
    const int32_t announced = plan.announced == -100 ? plan.records : plan.announced;
    // The page goes before its end notice in both orders; only the place of the answer changes.
    const auto notices = [&] {
      Push(DownloadPage(code, plan.records));
      Push(DownloadEnd(announced, segment));
    };
    if (plan.order == Order::kAnswerFirst) {
      Answer(slot, DownloadAnswer(code, segment, plan.status));
      // A refused step gets neither page nor end notice in this order. With kNoticeFirst both have
      // already gone out before the status is sent.
      if (plan.status != 0) return {code, segment};
      // The answer goes through the slot and the notices through the UMS path, so sending them in
      // order is not enough. Waiting until the workstation has taken the first fixes the order;
      // the wait below does the same for kNoticeFirst.
      Pump([] { return Session().stepAnswered || Session().halted; });
      notices();
    } else {
      notices();
      Pump([] { return Session().stepEnded || Session().halted; });
      Answer(slot, DownloadAnswer(code, segment, plan.status));
    }
    return {code, segment};
  }

  // Answers every request until the session is ready or the workstation
  // halts, each download step by `planFor`; returns the (code, segment) pairs asked for.
  std::vector<std::pair<int32_t, int32_t>> ServeUntilReady() {
    return ServeUntilReady([](size_t) { return StepPlan{}; });
  }
  std::vector<std::pair<int32_t, int32_t>> ServeUntilReady(const std::function<StepPlan(size_t)>& planFor) {
    std::vector<std::pair<int32_t, int32_t>> asked;
    // The guard ends the loop after 60 requests, so a workstation that asks again without end
    // cannot hang the test.
    for (int guard = 0; guard < 60 && !SessionReady() && !halted(); ++guard) {
      const int slot = NextRequest();
      if (slot == 0) break;
      const std::vector<uint8_t> request = RequestBytes(slot);
      const int32_t code = I32(request, 0);
      const int32_t segment = I32(request, 4);
      if (code == 22002) {
        asked.emplace_back(code, segment);
        Answer(slot, TraderLimitsAnswer(segment));
      } else if (code == 22012) {
        asked.emplace_back(code, segment);
        Answer(slot, GroupLimitsAnswer(segment));
      } else {
        // Any other code is served as a download. The plan's index counts all requests served so
        // far, limits included: after one limits request the first download gets index 1.
        asked.push_back(ServeDownload(slot, planFor(asked.size())));
      }
    }
    // The last answer may still be on its way when the loop ends, so the final state is awaited
    // before returning.
    Pump([this] { return SessionReady() || halted(); });
    return asked;
  }

  inline static int counter_ = 0;
  // Members are destroyed in reverse order, so the window system, declared ahead of the fake peer
  // and the relay, outlives both.
  platform::ScopedWindowSystem system_;
  std::filesystem::path folder_;
  std::string namespace_;
  testexchange::SettlementFiles settlement_;
  platform::Hwnd mainWindow_ = 0, zelmWindow_ = 0, kolvinWindow_ = 0;
  testpeers::FakeZelm zelm_;
  platform::Thread relay_;
  std::deque<int> requestSlots_;
  std::vector<std::string> logLines_;
  MainWindowSeen seen_;
};

}  // namespace sessiontest
