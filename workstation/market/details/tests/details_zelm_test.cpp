// The scrip details windows behind the real host link: the shared request
// and reply slots, the reply dispatcher and its routing to the current
// details window, and a FakeZelm in this process. The host sends a scrip
// detail reply (1111) nobody asked for: it reaches the current window as
// 1149 and its entries are applied; then a market picture query goes out
// through a request slot with its 16 bytes, and Zelm's refusal (1174) ends it
// as "Query For Market Picture Failed" with "&R" enabled again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/child_process.h"
#include "workstation/market/details/details_window.h"
#include "workstation/market/details/tests/details_scrips.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/tests/host_link_pump.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

// Runs a reply and a query over the whole path between Zelm and the current details window. The
// fake peer writes bytes into a reply slot, pumping as the main window lets the dispatcher pass
// them on, and the window changes the tables or its own state. The other way, a picture request
// puts its bytes in a request slot, where the test reads them and answers in the same slot. After
// each write the test must pump until the dispatch count rises, since nothing is applied before
// that.
constexpr Hwnd kMainWindow = 0x1001;
constexpr int32_t kCode = 500325;
constexpr int32_t kOtherCode = 500112;


// Sets up the link first and the market side after it, and keeps only the text of each message
// box, without its caption.
class DetailsZelmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    folder_ = std::filesystem::temp_directory_path() / testsupport::UniqueNamespace();
    std::filesystem::create_directories(folder_ / "PROFILE");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    // The process channel starts after the unique namespace is set and before the peer connects.
    ASSERT_TRUE(ProcessChannel::Instance().Start());
    ResetHostLink();
    ResetSession();
    ResetLogon();
    ResetScripMaster();
    ResetFrame();
    ResetWatch();
    ResetMarketDataTables();
    ResetDetailsWindows();
    HostLinkState& link = HostLink();
    link.mainWindow = kMainWindow;
    link.zelmWindow = 0x1002;
    link.services.showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    link.services.beep = [] {};
    link.services.log = [](std::string_view) {};
    // The helper returns an error text, so an empty string means connected, and any other result
    // is printed by the failed assertion.
    ASSERT_EQ(hostlinktest::ConnectToFakeZelm(zelm_, kMainWindow), "");

    ScripMasterState& m = ScripMaster();
    m.scripMaster.push_back(DetailsScrip(kCode, "RELIANCE"));
    m.scripMaster.push_back(DetailsScrip(kOtherCode, "TCS"));
    for (size_t i = 0; i < m.scripMaster.size(); ++i) m.scripMaster[i].MasterIndex = static_cast<int32_t>(i);
    m.scripCodeMap = {{kOtherCode, 1}, {kCode, 0}};
    MarketDataTables().showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), 2), 1);
    ASSERT_EQ(CreateScripDetailMap(MarketDataTables(), 2), 1);
    // Zero flags make the later picture request go out to the host instead of being answered from
    // the records.
    Frame().loading.detailBroadcastFlags.assign(2, 0);
    Watch().hooks.marketSession = [] { return 3; };
    Watch().hooks.week52Loaded = [] { return false; };
    DetailsHooks& h = DetailsWindows().hooks;
    h.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    h.refreshDependants = [](int32_t) {};
    h.netPosition = [](int32_t) { return DetailsNetPosition{}; };
    h.textColour = [] { return RGB(0, 0, 0); };
    h.setRepaintEntry = [](bool, int32_t) {};
    h.chainPicture = [](int32_t, bool) {};
    h.orderEntryReference = [](int32_t) {};
    h.riskMonitorExists = [] { return false; };
    ASSERT_NE(CreateScripDetailsWindow(0, kLargeFontDetailsName), 0u);
    // Windows are registered by name so that a reply can find its receiver. The index follows the
    // order of the windows array: classic 0, small font 1, large font 2.
    for (const std::string_view name : {kClassicDetailsName, kSmallFontDetailsName, kLargeFontDetailsName})
      RegisterReceiver(name, DetailsWindows().windows[name == kClassicDetailsName   ? 0
                                                      : name == kSmallFontDetailsName ? 1
                                                                                      : 2]);
  }

  void TearDown() override {
    for (Hwnd w : DetailsWindows().windows)
      if (w) DestroyWindow(w);
    ResetDetailsWindows();
    // The link's threads are stopped before the state they work with is reset.
    StopUmsThreads();
    ResetHostLink();
    ResetMarketDataTables();
    ResetScripMaster();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  // Runs the main window's share of the messages until `done` or 20 s.
  bool Pump(const std::function<bool()>& done) {
    return hostlinktest::PumpAsMainWindow(kMainWindow, done, seconds(20));
  }

  // Looks once through request slots 1 to 5 and returns the first that holds a request; slot 0
  // means there was none. It does not pump, so the request must already be written when
  // RequestMarketPicture returns.
  std::pair<int, std::vector<uint8_t>> Waiting() {
    for (int n = 1; n <= 5; ++n)
      if (auto bytes = zelm_.ReadRequest(n)) return {n, *bytes};
    return {0, {}};
  }

  TouchlineRecord& Touchline(int32_t index) { return MarketDataTables().Touchline()[static_cast<size_t>(index)]; }

  ScopedWindowSystem windows_;
  testpeers::FakeZelm zelm_;
  std::filesystem::path folder_, previous_;
  std::vector<std::string> boxes_;
};

// The two halves share one link, so the query also shows that an unasked reply does not block the
// next request.
TEST_F(DetailsZelmTest, AnUnaskedScripDetailReplyIsAppliedAndARefusedQueryEndsAsAFailure) {
  // 1111 for both scrips, nobody asked.
  std::vector<uint8_t> reply(12 + 2 * 144, 0);
  protocol::StoreLe32(reply.data(), 1111);
  protocol::StoreLe16(reply.data() + 6, 2);
  for (size_t i = 0; i < 2; ++i) {
    protocol::StoreLe32(reply.data() + 12 + 144 * i, static_cast<uint32_t>(i == 0 ? kCode : kOtherCode));
    // The prices differ by one, 4321 and 4322, so that swapped or repeated entries would be
    // noticed.
    protocol::StoreLe32(reply.data() + 12 + 144 * i + 36, 4321 + static_cast<uint32_t>(i));
  }
  // Taken before the write, as the wait ends only when the count passes this value.
  const uint64_t before = HostLink().repliesDispatched;
  ASSERT_TRUE(zelm_.WriteReply(1, reply, false));
  ASSERT_TRUE(Pump([&] { return HostLink().repliesDispatched > before; }));
  EXPECT_EQ(int32_t(Touchline(0).LastTradedPrice), 4321);
  EXPECT_EQ(int32_t(Touchline(1).LastTradedPrice), 4322);

  // A market picture query leaves through a slot; Zelm refuses it.
  RequestMarketPicture(1, 0);
  const auto [slot, request] = Waiting();
  ASSERT_NE(slot, 0) << "no market picture query in the slots";
  ASSERT_EQ(request.size(), 16u);
  // The request starts with the command, followed by the segment at offset 4 and the scrip code at
  // 12, all little-endian.
  EXPECT_EQ(static_cast<int32_t>(protocol::LoadLe32(request.data())), 2111);
  EXPECT_EQ(static_cast<int32_t>(protocol::LoadLe32(request.data() + 4)), 1);  // segment 'E'
  EXPECT_EQ(static_cast<int32_t>(protocol::LoadLe32(request.data() + 12)), kOtherCode);
  // "&R" is disabled while the query is out; the last check needs this to show that the refusal
  // enabled it again.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(CurrentDetailsWindow(), kDetailsRefreshButton)));
  const uint64_t sent = HostLink().repliesDispatched;
  // The refusal names the refused command and goes back in the slot the query was found in, which
  // ties it to that query.
  ASSERT_TRUE(zelm_.WriteReply(slot, testpeers::FakeZelm::RefusalRecord(2111, slot, 1, "Link down"), true));
  ASSERT_TRUE(Pump([&] { return HostLink().repliesDispatched > sent; }));
  // The window shows its own text for the failure, not the "Link down" that came with the refusal.
  EXPECT_NE(std::find(boxes_.begin(), boxes_.end(), "Query For Market Picture Failed"), boxes_.end());
  EXPECT_FALSE(DetailsWindows().query.outstanding);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(CurrentDetailsWindow(), kDetailsRefreshButton)));
}

}  // namespace
