// A scrip master of five scrips and a fresh batch table and window state,
// logged on to the host and every segment, no warning limit switched on.
//   500112 "ACME" equity lot 1, odd lots allowed (partition 1)
//   500200 "LOTS" equity lot 50
//   800001 "CURUSD" currency, lot 1, multiplier 1000
//   870001 "FUTX" future lot 25
//   880001 "SPRD" equity with negative rates
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

class BatchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    ResetBatchOrderWindow();
    ResetHostLink();
    ResetSession();
    ResetLogon();
    ResetShortClientCheck();
    FreeBatchOrderTable();
    ASSERT_EQ(AllocateBatchOrderTable(), 1);
    // In scrip id order, as the scrip master is sorted.
    AddScrip(500112, "ACME", 'E', 1, 1);
    AddScrip(800001, "CURUSD", 'X', 1, 0, 1000);
    AddScrip(870001, "FUTX", 'F', 25, 0);
    AddScrip(500200, "LOTS", 'E', 50, 1);
    AddScrip(880001, "SPRD", 'E', 1, 1, 1, 1);
    auto& codes = ScripMaster().scripCodeMap;
    std::sort(codes.begin(), codes.end(), [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) {
      const int32_t x = a.ScripCode, y = b.ScripCode;
      return x < y;
    });
    HostLink().sessionStarted = true;
    Logon().segmentLogonFlags = {1, 1, 1};
    Session().OddLotMarketOff = 0;
    BatchOrderWindow().hooks.box = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes.push_back(std::string(caption) + ": " + std::string(text));
      return boxAnswer;
    };
    SetBatchControlText(kBatchProtectionField, "1.00");
  }
  void TearDown() override { FreeBatchOrderTable(); }

  static void AddScrip(int32_t code, const char* id, char kind, int32_t lot, int16_t partition, int32_t multiplier = 1,
                       int32_t negative = 0) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    std::memset(r.ScripId, ' ', 39);
    std::memcpy(r.ScripId, id, std::strlen(id));
    std::memset(r.DisplayName, ' ', 39);
    std::memcpy(r.DisplayName, id, std::strlen(id));
    r.Segment = kind;
    r.MarketLot = lot;
    r.PartitionId = partition;
    r.LotMultiplier = multiplier;
    r.SpreadFlag = negative;
    ScripMasterState& m = ScripMaster();
    m.scripCodeMap.push_back({code, int32_t(m.scripMaster.size())});
    m.scripMaster.push_back(r);
  }

  static std::string Reply() { return BatchControlText(kBatchReplyLine); }

  std::vector<std::string> boxes;
  int boxAnswer = 6;  // IDYES
};
