// A fresh order table and request state over real shared objects in a
// namespace of the test's own: a small scrip master (equity, odd-lot
// partition, derivative, currency), services that record boxes and status
// texts, and a FakeZelm that reads the request slots as Zelm does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/process_channel.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/child_process.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace orderbooktest {

inline constexpr int32_t kEquityCode = 500010;
inline constexpr int32_t kOddLotCode = 500020;   // partition 0: the odd-lot market's scrip
inline constexpr int32_t kFutureCode = 870001;
inline constexpr int32_t kCurrencyCode = 900001;
inline constexpr int32_t kUnknownCode = 123;
inline constexpr int64_t kLocation = 1234567890123456;

struct TestScrip {
  int32_t code;
  char segment;
  int16_t partition;
};
inline constexpr TestScrip kScrips[] = {
    {kEquityCode, 'E', 1}, {kOddLotCode, 'E', 0}, {kFutureCode, 'F', 1}, {kCurrencyCode, 'X', 1}};

// The scrip master index of a test scrip's code.
inline int32_t ScripIndexOf(int32_t code) {
  for (size_t i = 0; i < std::size(kScrips); ++i) {
    if (kScrips[i].code == code) return int32_t(i);
  }
  return -1;
}

class OrderBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    ASSERT_TRUE(platform::ProcessChannel::Instance().Start());
    ResetHostLink();
    HostLinkState& link = HostLink();
    link.services.showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    link.services.setDialogText = [this](platform::Hwnd, int control, std::string_view text) {
      statuses_.push_back(std::to_string(control) + ":" + std::string(text));
    };
    link.services.beep = [] {};
    link.services.log = [](std::string_view) {};
    // Zelm is told nothing: the test reads the slots itself.
    link.services.postMessage = [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) { return true; };
    link.zelmWindow = 0x1002;
    ASSERT_EQ(CreateSharedObjects(), 1);
    InitRequestSlots();

    ResetScripMaster();
    ScripMasterState& master = ScripMaster();
    for (const TestScrip& scrip : kScrips) {
      ScripMasterRecord record{};
      record.ScripCode = scrip.code;
      record.Segment = scrip.segment;
      record.PartitionId = scrip.partition;
      master.scripCodeMap.push_back({scrip.code, int32_t(master.scripMaster.size())});
      master.scripMaster.push_back(record);
    }
    std::sort(master.scripCodeMap.begin(), master.scripCodeMap.end(),
              [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });

    ResetSession();
    Session().locationId = kLocation;
    Session().OddLotMarketOff = 1;
    ResetLogon();
    Logon().subTraderId = 3;

    ResetOrderRequests();
    ResetOrderTable();
    OrderTable().services.showBox = [this](std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    ASSERT_EQ(AllocOrderTable(), 1);
    ASSERT_TRUE(zelm_.Open()) << zelm_.Error();
  }

  void TearDown() override {
    ResetOrderTable();
    ResetOrderRequests();
    ResetHostLink();
    ResetScripMaster();
  }

  // The bytes Zelm finds in request slot 0..4.
  std::vector<uint8_t> SlotBytes(int slot) {
    std::optional<std::vector<uint8_t>> bytes = zelm_.ReadRequest(slot + 1);
    return bytes ? *bytes : std::vector<uint8_t>{};
  }

  testpeers::FakeZelm zelm_;
  std::vector<std::string> boxes_;
  std::vector<std::string> statuses_;
};

}  // namespace orderbooktest
