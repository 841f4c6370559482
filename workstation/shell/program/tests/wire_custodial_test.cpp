// The single-entry add request as the real workstation sends it: the table
// made by the start-up's store allocations, the services of kdp's wiring,
// the request through the host link's slots, read back by a fake Zelm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/process_channel.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/child_process.h"
#include "workstation/auctions/custodial/custodial_records.h"
#include "workstation/auctions/custodial/entry_6a7a_table.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/tests/host_link_pump.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/program/wire_custodial.h"
#include "workstation/shell/session/session_state.h"

namespace {

namespace fs = std::filesystem;
constexpr platform::Hwnd kMainWindow = 0x1001;

// MasterIndex is taken before the push, so it equals the record's own position and the code map
// points back at it: the first scrip added gets 0. The record starts zeroed and only the
// characters of the group are copied, blanks included, so the text must fit the field.
void AddScrip(int32_t code, const char* group) {
  ScripMasterState& m = ScripMaster();
  ScripMasterRecord r{};
  r.ScripCode = code;
  r.MarketLot = 1;
  std::memcpy(r.Group, group, std::strlen(group));
  r.MasterIndex = int32_t(m.scripMaster.size());
  m.scripMaster.push_back(r);
  m.scripCodeMap.push_back({code, r.MasterIndex});
}

// Each test gets its own namespace, freshly reset global states and a fake Zelm connected through
// the real host link.
class WireCustodialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp_custodial_" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    // Set before the channel starts and the link connects, so that their named objects belong to
    // this test alone.
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.log").c_str(), 1);
    std::ofstream(folder_ / "answers.txt") << "\"Warning\" -> YES\n";
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "answers.txt").c_str(), 1);
    // Comes after the variables are set, so nothing of an earlier test's script is carried over;
    // TearDown does the same after removing them.
    platform::ResetMessageBoxScript();
    ASSERT_TRUE(platform::ProcessChannel::Instance().Start());
    ResetHostLink();
    ResetFrame();
    ResetLogon();
    ResetSession();
    ResetScripMaster();
    ResetEntry6A7A();
    HostLink().mainWindow = kMainWindow;
    HostLink().services.beep = [] {};
    HostLink().services.log = [](std::string_view) {};
    ASSERT_EQ(hostlinktest::ConnectToFakeZelm(zelm_, kMainWindow), "");
    Logon().subTraderId = 7;
    // The two numbers differ so that the value sent shows which one was picked.
    Session().settlement.settlementNumber = 245;      // scrip codes below 500,000
    Session().settlement.settlementNumberCopy = 312;  // the others
    AddScrip(400010, "B ");
    AddScrip(500010, "A");
    AddScrip(500020, " I ");
    // Must follow ResetFrame(), which would clear the frame's hooks again; the store allocation
    // below then makes the table, as the start-up does.
    WireCustodial();
    ASSERT_TRUE(Frame().loading.allocateHooks.otherSubsystemStores(0));
  }
  void TearDown() override {
    // The threads stop first, while the states reset below are still intact.
    StopUmsThreads();
    ResetEntry6A7A();
    ResetScripMaster();
    ResetSession();
    ResetLogon();
    ResetFrame();
    ResetHostLink();
    unsetenv("KDP_MSGBOX_SCRIPT");
    unsetenv("KDP_MSGBOX_LOG");
    platform::ResetMessageBoxScript();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Boxes() const {
    std::ifstream in(folder_ / "boxes.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Declared ahead of the fake Zelm, so it is built before it and destroyed after it.
  platform::ScopedWindowSystem windows_;
  testpeers::FakeZelm zelm_;
  fs::path folder_;
};

// The table must exist already: the pointer is followed without a test.
Entry6A7ARecord& Record(int i) { return (*Entry6A7A().table)[size_t(i)]; }

TEST_F(WireCustodialTest, TheStartUpMakesTheTableAndTheAddRequestReachesTheSlots) {
  ASSERT_TRUE(Entry6A7A().table);
  EXPECT_EQ(Entry6A7A().lastUsable, kEntry6A7ALastUsable);
  struct Case {
    const char* name;
    int32_t scrip;
    uint16_t blockDeal;
    int32_t quantity;
    int64_t paise;
    int16_t settlement;
    bool sent;
    int16_t sentSettlement;
  } cases[] = {
      {"a block deal of 500,000 shares", 500010, 1, 500'000, 100, 0, true, 312},
      {"499,999 shares for 5,000,000,000 paise", 500010, 1, 499'999, 5'000'000'000, 0, true, 312},
      {"499,999 shares for 4,999,999,999 paise", 500010, 1, 499'999, 4'999'999'999, 0, false, 0},
      {"today's settlement below 500,000", 400010, 0, 10, 12'345, 0, true, 245},
      {"the record's own settlement", 400010, 0, 10, 12'345, 77, true, 77},
      {"the I group", 500020, 0, 10, 12'345, 0, false, 0},
  };
  // The block deals probe both limits: 500,000 shares pass even for 100 paise, 499,999 pass at
  // exactly 5,000,000,000 paise, and one paisa less is refused. In the settlement cases a record
  // with 0 gets the number of the day, while its own 77 wins over 245.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With all slots free the request lands in slot 1, the one read back below; a refused case
    // then finds it empty.
    zelm_.FreeAllRequestSlots();
    ClearEntry6A7ARecord(40);
    Entry6A7ARecord& r = Record(40);
    r.scripCode = c.scrip;
    r.custodianCode = 4321;
    r.buySell = 'B';
    r.deliveryMethod = 'H';
    r.quantity = c.quantity;
    r.contractValue = c.paise;
    r.settlementNumber = c.settlement;
    r.blockDeal = c.blockDeal;
    SetField(r.contractDate, "2026-12-14");
    SetField(r.clientCode, " INST9 ");
    SetField(r.contractNumber, "CN-9");
    ASSERT_EQ(SendEntry6A7AAddRequest(40, 'N'), c.sent ? 1 : 0);
    const auto bytes = zelm_.ReadRequest(1);
    if (!c.sent) {
      EXPECT_FALSE(bytes) << "a refused record sends nothing";
      continue;
    }
    ASSERT_TRUE(bytes);
    // 8 bytes of header and 154 of entry; e below points at the entry, so its offsets count from
    // byte 8.
    ASSERT_EQ(bytes->size(), 162u);
    const uint8_t* m = bytes->data();
    EXPECT_EQ(protocol::LoadLe32(m), 21504u);
    // The request id carries the sub-trader id in its upper half and the record's index in the
    // lower: 7 * 65,536 + 40 = 458,792.
    EXPECT_EQ(protocol::LoadLe32(m + 4), (7u << 16) | 40u);
    const uint8_t* e = m + 8;
    EXPECT_EQ(int32_t(protocol::LoadLe32(e + 0)), c.scrip);
    EXPECT_EQ(protocol::LoadLe32(e + 4), 0u);  // no confirmation id yet
    EXPECT_EQ(protocol::LoadLe32(e + 8), 4321u);
    EXPECT_EQ(int32_t(protocol::LoadLe32(e + 12)), c.quantity);
    int64_t paise = 0;
    std::memcpy(&paise, e + 16, 8);
    EXPECT_EQ(paise, c.paise);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 28)), "2026-12-14");
    EXPECT_EQ(e[39], 'B');
    // The blanks around " INST9 " are gone in the message.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 40)), "INST9");
    EXPECT_EQ(e[53], 'N');
    EXPECT_EQ(e[55], 'H');
    EXPECT_EQ(e[56], 'N');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 78)), "CN-9");
    EXPECT_EQ(int16_t(protocol::LoadLe16(e + 122)), c.sentSettlement);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 124)), " ");
    EXPECT_EQ(protocol::LoadLe16(e + 150), c.blockDeal);
    // The number of the day goes into the message only; a record with 0 still has 0 after sending.
    EXPECT_EQ(r.settlementNumber, c.settlement) << "the record keeps its own";
    EXPECT_EQ(Entry6A7A().window.pendingRequestId, (7u << 16) | 40u);
  }
  // Checked after the loop because the box log gathers the texts of all the cases.
  EXPECT_NE(Boxes().find("text=\"6A/7A process not allowed for I group\""), std::string::npos) << Boxes();
}

TEST_F(WireCustodialTest, FiveRequestsInFlightLeaveTheSixthRecordUnsent) {
  zelm_.FreeAllRequestSlots();
  // No slot is freed between the sends, so the sixth finds all five taken and returns 0.
  for (int i = 0; i < 6; ++i) {
    Record(i).scripCode = 500010;
    Record(i).quantity = 10;
    EXPECT_EQ(SendEntry6A7AAddRequest(i, 'N'), i < 5 ? 1 : 0) << i;
  }
  for (int slot = 1; slot <= 5; ++slot) {
    const auto bytes = zelm_.ReadRequest(slot);
    ASSERT_TRUE(bytes) << slot;
    // The low half of the request id is the record's index, so slot 1 must hold record 0 and slot
    // 5 record 4: slots are filled in order.
    EXPECT_EQ(protocol::LoadLe16(bytes->data() + 4), uint16_t(slot - 1));
  }
  EXPECT_NE(Boxes().find("caption=\"ERROR\" text=\" All Slots Full ! Cannot Send Request\""), std::string::npos)
      << Boxes();
}

}  // namespace
