// Zelm as a real process: the test process plays the workstation (its
// objects, its NARVWndClass window, its collector thread) and the gateway
// (a loopback listener), each test in a namespace and a folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ipc/private_messages.h"
#include "platform/kernel/process.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_gateway.h"
#include "testing/peers/fake_workstation.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace {

using Status = std::pair<intptr_t, intptr_t>;
using testpeers::LinkFrame;
using testpeers::LinkWords;

constexpr auto kWait = std::chrono::seconds(10);

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Holds both peers, the Zelm process and the test's own folder. Most tests call StartAll and then
// ConnectAndWaitForLinkUp; those that need a peer missing call StartZelm themselves. The helpers
// with ASSERT macros return void because those macros need it.
class ZelmEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ns_ = testsupport::UniqueNamespace();
    // This comes before any peer or process starts, and the last argument replaces the value an
    // earlier test left.
    setenv("KDP_NAMESPACE", ns_.c_str(), 1);
    dir_ = std::filesystem::temp_directory_path() / ("zelm_e2e_" + ns_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Kept so that TearDown can step out of the test's folder before removing it.
    previous_ = std::filesystem::current_path();
    // Zelm reads ".\NARV.INI" and writes its logs in the folder it runs in.
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    // Zelm is asked to end while the workstation is still there to ask, and is killed if it has
    // not gone after five seconds. Only then are the peers stopped and the folder removed.
    if (zelm_.Valid() && zelm_.Running()) {
      workstation_.DestroyZelm();
      if (!zelm_.Wait(std::chrono::seconds(5))) zelm_.End(platform::EndMode::kKill);
    }
    workstation_.Stop();
    gateway_.Stop();
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The temporary stream closes at the end of the statement, so the file is complete before Zelm
  // is started.
  void WriteSite(uint16_t port) { std::ofstream(dir_ / "NARV.INI") << "[RSC]\nGAQPort=" << port << "\n"; }

  // Starts the peers and Zelm; Zelm's window is found before this returns.
  void StartAll(std::vector<std::pair<std::string, std::string>> env = {}) {
    // The order matters: the gateway's port goes into NARV.INI, which has to be there before Zelm
    // runs, and Zelm looks for the workstation when it starts.
    ASSERT_TRUE(gateway_.Start());
    WriteSite(gateway_.Port());
    ASSERT_TRUE(workstation_.Start()) << workstation_.Error();
    StartZelm(std::move(env));
    ASSERT_TRUE(workstation_.WaitForZelm(kWait));
  }

  void StartZelm(std::vector<std::pair<std::string, std::string>> env) {
    env.emplace_back("KDP_MSGBOX_LOG", (dir_ / "boxes.log").string());
    platform::StartOptions options;
    options.installFolder = KDP_INSTALL_DIR;
    options.environment = std::move(env);
    platform::StartResult started = platform::StartProgram("Zelm", {}, options);
    ASSERT_TRUE(started.Started()) << started.detail;
    zelm_ = std::move(started.process);
  }

  void ConnectAndWaitForLinkUp() {
    // These two numbers come back as the last two words of the registration frame that the first
    // test checks.
    ASSERT_TRUE(workstation_.ConnectRequest(1234, 5));
    ASSERT_TRUE(workstation_.WaitForStatus(ipc::kLinkUp, 0, kWait));
  }

  std::filesystem::path ErrorLogPath() {
    // Only the start of the log's name is matched. An empty path means no such file, and ReadFile
    // then gives empty text.
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "LogFiles" / "Zelm32"))
      if (e.path().filename().string().rfind("ZelmErrorLog_", 0) == 0) return e.path();
    return {};
  }

  std::string ns_;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
  testpeers::FakeGateway gateway_;
  testpeers::FakeWorkstation workstation_;
  platform::Process zelm_;
};

TEST_F(ZelmEndToEnd, AnswersTheVersionCheckAndRegistersOnConnect) {
  StartAll();
  EXPECT_EQ(workstation_.VersionCheck(), 16);
  // The slots are made busy first so that finding them free below shows that connecting cleared
  // them.
  for (ipc::RequestSlot& slot : workstation_.Requests().slots) slot.status = ipc::kSlotBusy;
  ConnectAndWaitForLinkUp();
  EXPECT_EQ(workstation_.Statuses(), (std::vector<Status>{{31, 1}, {1, 0}}));
  ASSERT_GE(gateway_.FrameCount(), 1u);
  EXPECT_EQ(gateway_.Frames()[0].Bytes(), LinkFrame(-1, LinkWords({7, -1, 1234, 5})));
  for (const ipc::RequestSlot& slot : workstation_.Requests().slots) EXPECT_EQ(slot.status, ipc::kSlotFree);
  EXPECT_EQ(workstation_.SocketAddress(), "127.0.0.1");
}

TEST_F(ZelmEndToEnd, RequestsAndRepliesCrossTheLinkHoweverTheBytesArrive) {
  StartAll();
  gateway_.EchoRequests();
  ConnectAndWaitForLinkUp();
  const std::vector<uint8_t> request = LinkWords({1025, 11, 22, 33});
  const int slot = workstation_.SendHostRequest(request);
  ASSERT_GE(slot, 1);
  ASSERT_TRUE(workstation_.WaitForReplies(1, kWait));
  // Two frames in one write, then one frame in five pieces.
  std::vector<uint8_t> both = LinkFrame(2, LinkWords({2002, 2}));
  const std::vector<uint8_t> second = LinkFrame(4, LinkWords({2004, 4}));
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_TRUE(gateway_.SendRaw(both));
  const std::vector<uint8_t> pieces = LinkFrame(5, LinkWords({2005, 5, 55}));
  size_t from = 0;
  // The frame is 8 header bytes and 12 of body, sent as pieces of 3, 5, 2, 6 and 4. The cuts fall
  // inside the header, at its end and inside the body.
  for (size_t to : {size_t{3}, size_t{8}, size_t{10}, size_t{16}, pieces.size()}) {
    ASSERT_TRUE(gateway_.SendRaw(std::span(pieces).subspan(from, to - from)));
    from = to;
    // The pause lets a piece arrive by itself; pieces that TCP joins must give the same reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(workstation_.WaitForReplies(4, kWait));
  std::vector<testpeers::FakeWorkstation::WindowMessage> replies;
  for (const auto& m : workstation_.Messages())
    if (m.message == ipc::AM_REPLY_READY) replies.push_back(m);
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[0].lParam, slot);
  EXPECT_EQ(std::vector<uint8_t>(replies[0].record.begin(), replies[0].record.begin() + 16), request);
  // The record is larger than the 16-byte reply, and what lies behind the reply must be zero.
  for (size_t i = 16; i < replies[0].record.size(); ++i) ASSERT_EQ(replies[0].record[i], 0) << i;
  EXPECT_EQ(replies[1].lParam, 2);
  EXPECT_EQ(replies[2].lParam, 4);
  EXPECT_EQ(replies[3].lParam, 5);
  // The third body word travelled in the last piece, so 55 here shows that the whole frame was put
  // together.
  EXPECT_EQ(protocol::LoadLe32(replies[3].record.data() + 8), 55u);
}

TEST_F(ZelmEndToEnd, KeepAliveFollowsAQuietInterval) {
  StartAll({{"KDP_WAIT_ZELM_KEEPALIVE_MS", "200"}});
  ConnectAndWaitForLinkUp();
  // The registration is frame 0, which makes the keep-alive frame 1.
  ASSERT_TRUE(gateway_.WaitForFrames(2, kWait));
  EXPECT_EQ(gateway_.Frames()[1].Bytes(), LinkFrame(0, LinkWords({13})));
}

TEST_F(ZelmEndToEnd, PeerCloseIsReportedAsBrokenLink) {
  StartAll();
  ConnectAndWaitForLinkUp();
  gateway_.CloseConnection();
  ASSERT_TRUE(workstation_.WaitForStatus(ipc::kLinkFailed, ipc::kLinkCodeBroken, kWait));
  EXPECT_NE(ReadFile(ErrorLogPath()).find("Connection closed by remote Host"), std::string::npos);
}

TEST_F(ZelmEndToEnd, FullRingHoldsEveryUnsolicitedMessageUntilCollected) {
  StartAll({{"KDP_WAIT_ZELM_UMS_RETRY_MS", "20"}});
  // Collecting stops before the link is up, so nothing drains the ring once it is filled.
  workstation_.SetCollecting(false);
  ConnectAndWaitForLinkUp();
  workstation_.FillRing();
  for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(gateway_.Send(0, LinkWords({1521, i})));
  // A while for a store into the full ring to show; whether the messages have
  // reached Zelm by then or not, the collected ring below tells what it did.
  const auto held = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < held) {
    // A store would move nextWrite on or put 1521 into the first entry, so both staying 0 shows
    // that the messages are held back.
    ASSERT_EQ(uint32_t(workstation_.RingHeader().nextWrite), 0u) << "nothing is stored while the ring is full";
    ASSERT_EQ(protocol::LoadLe32(workstation_.Ring().entries[0].message), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  workstation_.SetCollecting(true);
  ASSERT_TRUE(workstation_.WaitForCollected(ipc::kUshmqEntries + 5, kWait));
  const auto collected = workstation_.Collected();
  ASSERT_EQ(collected.size(), ipc::kUshmqEntries + 5u);
  // The full ring's own entries come out untouched, then the five in order.
  for (size_t i = 0; i < ipc::kUshmqEntries; ++i) ASSERT_EQ(protocol::LoadLe32(collected[i].data()), 0u) << i;
  for (int32_t i = 0; i < 5; ++i) {
    const std::vector<uint8_t>& m = collected[ipc::kUshmqEntries + static_cast<size_t>(i)];
    EXPECT_EQ(protocol::LoadLe32(m.data()), 1521u);
    EXPECT_EQ(protocol::LoadLe32(m.data() + 4), static_cast<uint32_t>(i));
  }
  // Zelm wakes the collector once for the messages of a batch, and before it
  // waits on a full entry: besides the one that restarted the collector, at
  // least one 25028 came, never one for each message.
  EXPECT_TRUE(workstation_.WaitForUmsReady(2, kWait)) << workstation_.UmsReadyCount();
  // Six is the one that restarted the collector plus one for each of the five messages.
  EXPECT_LE(workstation_.UmsReadyCount(), 6) << "at most one a message";
}

TEST_F(ZelmEndToEnd, ConnectCyclesWhenNothingListens) {
  // A port that was free a moment ago and has no listener now.
  platform::Socket probe = platform::OpenTcpSocket();
  // Port 0 lets the system choose a free port, which is read back and then given up so that
  // nothing listens on it.
  platform::Bind(probe, platform::SocketAddress{platform::kInaddrLoopback, 0});
  platform::SocketAddress local;
  platform::GetLocalAddress(probe, local);
  platform::CloseSocket(probe);
  // StartAll is not used, as it would start a gateway that listens.
  WriteSite(local.port);
  ASSERT_TRUE(workstation_.Start()) << workstation_.Error();
  StartZelm({});
  ASSERT_TRUE(workstation_.WaitForZelm(kWait));
  ASSERT_TRUE(workstation_.ConnectRequest(1, 1));
  ASSERT_TRUE(workstation_.WaitForStatus(ipc::kLinkFailed, 0, kWait));
  // The codes 31 and 32 come as a pair with 1, 2 and 3, and the failure is reported once, after
  // the third pair.
  EXPECT_EQ(workstation_.Statuses(),
            (std::vector<Status>{{31, 1}, {32, 1}, {31, 2}, {32, 2}, {31, 3}, {32, 3}, {0, 0}}));
}

TEST_F(ZelmEndToEnd, OrderRateRefusalFreesTheRequestWithItsText) {
  StartAll();
  // The refusal carries the channel of the request it answers, so it can be matched to the slot
  // checked below.
  gateway_.OnRequest([](const testpeers::GatewayFrame& f) {
    return std::vector<std::vector<uint8_t>>{
        LinkFrame(-1, testpeers::ControlMessageBody(500, f.channel, 5, 500, "You can't exceed maximum order rate"))};
  });
  ConnectAndWaitForLinkUp();
  const int slot = workstation_.SendHostRequest(LinkWords({1025, 1}));
  ASSERT_TRUE(workstation_.WaitForReplies(1, kWait));
  const auto messages = workstation_.Messages();
  const auto& refused = messages.back();
  EXPECT_EQ(refused.message, ipc::AM_REQUEST_FAILED);
  EXPECT_EQ(refused.lParam, slot);
  // The text starts at byte 16 of the record and ends at its first NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(refused.record.data()) + 16),
            "You can't exceed maximum order rate");
  // Slots are numbered from 1, the array from 0.
  EXPECT_EQ(workstation_.Requests().slots[slot - 1].status, ipc::kSlotFree);
}

TEST_F(ZelmEndToEnd, DestroyEndsTheProcessAndClosesTheLogs) {
  StartAll();
  ConnectAndWaitForLinkUp();
  ASSERT_TRUE(workstation_.DestroyZelm());
  ASSERT_TRUE(zelm_.Wait(kWait));
  EXPECT_EQ(zelm_.ExitCode(), 0);
  // Searching with rfind from position 0 matches only at the very start, so the heading must be
  // the file's first line.
  EXPECT_NE(ReadFile(ErrorLogPath()).rfind("Date,System Time,Error Description,Error Code\n", 0), std::string::npos);
}

TEST_F(ZelmEndToEnd, StartWithoutWorkstationShowsItsBoxesAndEnds) {
  // No workstation is started, so Zelm has to show both boxes and end by itself.
  StartZelm({});
  ASSERT_TRUE(zelm_.Wait(kWait));
  const std::string boxes = ReadFile(dir_ / "boxes.log");
  EXPECT_NE(boxes.find("KDP Main Application Not Active"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("Unable To Open Shared Memory For Requests"), std::string::npos) << boxes;
}

}  // namespace
