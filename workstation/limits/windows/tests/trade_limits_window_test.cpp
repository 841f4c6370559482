/*
 * Drives the trade limits dialog through window messages and checks its fields, buttons and boxes,
 * then pins the exact bytes of two capital requests. The fixture swaps window services for lambdas
 * that record into its own members, so the outcome of a press or a host notice is read from
 * boxes_, queries_, requester_ and showAll_. A test sets trader_ before calling Open, because the
 * role decides what the window enables at creation and what it asks when shown. Host traffic is
 * imitated by sending the numbered messages with a pointer to a hand-built buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/capital_info.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/member/capital_requests.h"
#include "workstation/limits/windows/trade_limits_window.h"

namespace {

using platform::Hwnd;

struct Box {
  std::string text, caption;
};

// Starts with trader 101 of user type 0, an ordinary trader; setting trader_ to 200 before Open
// selects the administrator's path.
class TradeLimitsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLimits();
    ResetTradeLimitsWindow();
    ResetCapitalRequests();
    // Taken after the reset on purpose: ResetTradeLimitsWindow replaces the whole state object, so
    // an earlier reference would dangle.
    TradeLimitsServices& v = TradeLimitsWindow().services;
    v.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back({std::string(text), std::string(caption)});
      return 1;
    };
    v.checkToolbarButton = [](int, bool) {};
    v.enableToolbarButton = [](int, bool) {};
    v.memberId = [] { return 1001; };
    // Reads the member at call time, which lets a test change the role between two windows.
    v.traderId = [this] { return trader_; };
    v.userType = [] { return 0; };
    v.mainWindow = [] { return Hwnd{0}; };
    // The comma expression counts the call and hands back 0.
    v.sendCapitalInfoQuery = [this] { return ++queries_, 0; };
    v.setCapitalInfoRequester = [this](int r) { requester_ = r; };
    TradeLimitsWindow().hooks.showAll = [this](Hwnd) { ++showAll_; };
  }
  void TearDown() override {
    // The window has to go while its state still holds the handle; the next reset drops the handle
    // without destroying the window.
    if (TradeLimitsWindow().window) platform::DestroyWindow(TradeLimitsWindow().window);
  }
  // Creation leaves the window hidden. AM_SHOW_HIDE is a toggle, so sending it again to the
  // visible window would hide it.
  Hwnd Open() {
    const Hwnd w = CreateTradeLimitWindow(0);
    platform::SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
    return w;
  }
  std::string Text(int id) { return platform::GetDlgItemText(TradeLimitsWindow().window, id); }
  // The message goes straight to the dialog procedure, so it reaches the handler even when the
  // button is disabled.
  void Press(int id) { platform::SendMessage(TradeLimitsWindow().window, platform::WM_COMMAND, platform::WParam(id), 0); }

  int32_t trader_ = 101;
  int queries_ = 0, requester_ = -1, showAll_ = 0;
  std::vector<Box> boxes_;
};

TEST_F(TradeLimitsWindowTest, ShowsEachSegmentsLimitsWithTheirTexts) {
  // After the segment come the gross buy, gross sell, net value, buy quantity and sell quantity
  // limits. A limit of -1 is blank in the net value field but reads "-1" in the others, and the
  // cases below tell the two apart.
  Limits().StoreSegmentLimits(kSegmentEquityCode, 50, 40, -1, 500, 400, -1, -1);
  Limits().StoreSegmentLimits(kSegmentDerivativesCode, -1, 20, 30, -1, 100, -1, -1);
  // The trade book's traded net value: 1.23 lakhs of derivatives bought.
  Limits().sources.tradedNetValue = [](char kind) { return kind == 'E' || kind == 'X' ? 0.0 : 12'345'000.0; };
  Open();
  const struct {
    int id;
    const char* text;
  } cases[] = {{kTradeLimitMemberField, "1001"}, {kTradeLimitTraderField, "101"},
               {kEquityFields.grossBuy, "50"},   {kEquityFields.grossSell, "40"},
               {kEquityFields.netValue, " "},    {kEquityFields.currentNetValue, "0"},
               {kEquityFields.buyQty, "500"},    {kEquityFields.sellQty, "400"},
               {kDerivativeFields.grossBuy, "-1"}, {kDerivativeFields.netValue, "30"},
               {kDerivativeFields.currentNetValue, "1.23"}, {kDerivativeFields.buyQty, "-1"}};
  for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text) << c.id;
  EXPECT_EQ(queries_, 0);  // a trader's window asks the host nothing
  // Swaps the source again so that the figure of this test is not reported afterwards.
  Limits().sources.tradedNetValue = [](char) { return 0.0; };
}

TEST_F(TradeLimitsWindowTest, ShowAllRefusesTradersAndCallsTheAccessBoxForAdministrators) {
  Open();
  // The button is disabled for trader 101, yet the handler has to refuse by itself as well.
  Press(kShowAllButton);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "NARV-Trader Limits");
  EXPECT_EQ(showAll_, 0);
  // Destroying the window clears the stored handle, so the next Open builds a new one with its
  // buttons set up for trader 200.
  platform::DestroyWindow(TradeLimitsWindow().window);
  trader_ = 200;
  Open();
  // Showing the window has already started a download, without a press of "&Refresh".
  EXPECT_EQ(requester_, 1);
  EXPECT_EQ(queries_, 1);
  Press(kShowAllButton);
  Press(kShowAllButton);
  EXPECT_EQ(showAll_, 2);  // the hook opens the box, then closes it
  Press(kAdvancedButton);
  EXPECT_EQ(boxes_.back().text, "No ScripWise limits for Admin");
}

// A download page of the administrator's capital figures: equity into 959/960,
// the other segment's into 961/958, in crores or lakhs.
TEST_F(TradeLimitsWindowTest, CapitalPageShowsCroresAndLakhsAndTheEndChecksTheCount) {
  trader_ = 200;
  const Hwnd w = Open();
  // The window gets only a pointer and works with a fixed length whatever entryCount says, so the
  // buffer has the full page size.
  std::vector<uint8_t> page(protocol::kCapitalInfoNoticeMaxBytes);
  protocol::CapitalInfoNoticeHeader header{};
  header.code = protocol::kCapitalInfoCode;
  header.entryCount = 2;
  header.pageKind = 1;
  std::memcpy(page.data(), &header, sizeof header);
  protocol::CapitalInfoEntry e[2]{};
  e[0].segment = '1';
  // The unit turns at 1'000'000'000, shown as 1.00C: 150'000'000'000 / 10^9 gives 150.00C, while
  // 50'000'000 / 10^7 gives 5.00L.
  e[0].allocated = 150'000'000'000;
  e[0].available = 50'000'000;
  e[1].segment = '2';
  // One below the turn stays in lakhs and rounds up: 99.9999999 prints as "100.00L".
  e[1].allocated = 999'999'999;
  e[1].available = 1'000'000'000;
  std::memcpy(page.data() + sizeof header, e, sizeof e);
  platform::SendMessage(w, 2153, 0, platform::LParam(page.data()));
  EXPECT_EQ(Text(kEquityAllocatedField), "  150.00C");
  EXPECT_EQ(Text(kEquityAvailableField), "    5.00L");
  EXPECT_EQ(Text(kOtherAllocatedField), "  100.00L");
  EXPECT_EQ(Text(kOtherAvailableField), "    1.00C");
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(w, kRefreshButton)));
  CapitalRequests().requestInProgress = true;  // as the query queued it
  // The page brought two entries, so an announced count of 3 has to raise the mismatch box.
  protocol::CapitalInfoEnd end{protocol::kCapitalInfoEndCode, 3, {}};
  platform::SendMessage(w, 2154, 0, platform::LParam(&end));
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text, "Mismatch in downloaded and received No. of records for Collateral Limits");
  EXPECT_EQ(requester_, 0);
  // The download is over: "CM Limits" is no longer held off.
  EXPECT_FALSE(CapitalRequests().requestInProgress);
  // A new request sets the entry counter back to zero; the same page then matches a count of 2 and
  // the button comes back.
  Press(kRefreshButton);
  platform::SendMessage(w, 2153, 0, platform::LParam(page.data()));
  end.count = 2;
  platform::SendMessage(w, 2154, 0, platform::LParam(&end));
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(w, kRefreshButton)));
}

// A trader's "&Refresh" asks for its own capital adequacy and gross
// exposure; the reply's four figures go to the collateral fields, a refused
// reply, a failed request and a full set of slots are said in boxes, and the
// buttons come back every time.
TEST_F(TradeLimitsWindowTest, ATradersRefreshAsksItsCapitalExposureAndTheReplyFillsTheFigures) {
  std::vector<std::vector<uint8_t>> sent;
  int slot = 2;
  TradeLimitsServices& v = TradeLimitsWindow().services;
  // Captures slot by reference, so changing it later decides the fate of the next request: 2
  // accepts it, -1 refuses it.
  v.sendHostRequest = [&](const void* m, int n, Hwnd) {
    sent.emplace_back(static_cast<const uint8_t*>(m), static_cast<const uint8_t*>(m) + n);
    return slot;
  };
  v.subTraderId = [] { return uint16_t(7); };
  const Hwnd w = Open();
  auto enabled = [&](int id) { return platform::IsWindowEnabled(platform::GetDlgItem(w, id)); };
  Press(kRefreshButton);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xF7, 0x55, 0, 0, 0, 0, 7, 0}));  // 22007, the sub-trader word
  EXPECT_FALSE(enabled(kRefreshButton));
  EXPECT_FALSE(enabled(kAdvancedButton));

  // The zeroed buffer gives a status of 0 at offset 4, which means success, and a null byte after
  // each nine-character figure.
  uint8_t reply[60] = {};
  const int32_t code = 22007;
  std::memcpy(reply, &code, sizeof code);
  const std::pair<size_t, const char*> figures[] = {
      {12, "   12.50L"}, {24, "    3.00L"}, {36, "    1.25C"}, {48, "   90.00L"}};
  for (const auto& [at, text] : figures) std::memcpy(reply + at, text, std::strlen(text));
  platform::SendMessage(w, 1984, 1130, platform::LParam(reply));
  EXPECT_EQ(Text(kOtherAllocatedField), "   12.50L");
  EXPECT_EQ(Text(kOtherAvailableField), "    3.00L");
  EXPECT_EQ(Text(kEquityAllocatedField), "    1.25C");
  EXPECT_EQ(Text(kEquityAvailableField), "   90.00L");
  EXPECT_TRUE(enabled(kRefreshButton) && enabled(kAdvancedButton));
  EXPECT_FALSE(enabled(kShowAllButton));  // a trader's stays off
  EXPECT_TRUE(boxes_.empty());

  // Three ways to fail: a delivered reply with a nonzero status, a wParam of 1174, which is judged
  // before the status is read, and a refused slot.
  const struct {
    int16_t status;
    platform::WParam delivered;
    int slot;
    const char* text;
    const char* caption;
  } failures[] = {{5, 1130, 2, "Error in Cap.Ad,Gr.Exp.Reply", "!Reply Error!"},
                  {0, 1174, 2, "Query For Cap.Ad,Gr.Exp. Download Failed", "!Host Error!"},
                  {0, 0, -1, " All Slots Full ! Cannot Send Request", "ERROR"}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.text);
    boxes_.clear();
    slot = f.slot;
    Press(kRefreshButton);
    // Without a slot, the box and the returning buttons come from the sending function itself, so
    // there is no reply to imitate.
    if (f.slot >= 0) {
      std::memcpy(reply + 4, &f.status, sizeof f.status);
      platform::SendMessage(w, 1984, f.delivered, platform::LParam(reply));
    }
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, f.text);
    EXPECT_EQ(boxes_[0].caption, f.caption);
    EXPECT_TRUE(enabled(kRefreshButton) && enabled(kAdvancedButton));
  }
}

TEST(CapitalRequests, GoldenBytesOfTheQueryAndTheLimitSet) {
  const protocol::CapitalInfoRequest q = BuildCapitalInfoRequest(3);
  // Numbers are stored lowest byte first: 0x82, 0x07 is 0x0782, and the argument 3 lands in byte
  // 6.
  const uint8_t query[16] = {0x82, 0x07, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&q, query, sizeof query), 0);
  const protocol::CmLimitSetRequest s = BuildCmLimitSetRequest(0, 1002, 1'250'000);
  // 0x61A9 leads, 1002 is 0x03EA at offset 8, and 1'250'000 is 0x001312D0 at offset 12.
  const uint8_t set[20] = {0xA9, 0x61, 0, 0, 0, 0, 0, 0, 0xEA, 0x03, 0, 0, 0xD0, 0x12, 0x13, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&s, set, sizeof set), 0);
}

}  // namespace
