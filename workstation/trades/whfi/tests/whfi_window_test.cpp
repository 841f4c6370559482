// The WH-FI windows over the real window layer with a recording sender: the
// download's flow (one request, pages, the end; no trade and a mismatch
// close the window), a row's check toggling its trades, the detail window's
// rows and totals, and a submission of the changed trades one at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/process_channel.h"
#include "platform/qt/display.h"
#include "platform/window/message_loop.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/wh_fi.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/trades/whfi/whfi_window.h"

using namespace platform;

namespace {

protocol::WhTradeEntry Entry(int32_t scrip, int32_t trade, char flag, char side = 'B') {
  protocol::WhTradeEntry e{};
  e.scripCode = scrip;
  e.tradeNumber = trade;
  e.flag = flag;
  e.side = side;
  e.quantity = 10;
  e.rate = 12345;
  e.year = 2026;
  e.month = 12;
  e.day = 15;
  std::memcpy(e.clientId, "CL01", 4);
  return e;
}

class WhFiWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    ASSERT_TRUE(ProcessChannel::Instance().Start());
    ResetHostLink();
    HostLink().services.showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    ASSERT_EQ(CreateSharedObjects(), 1);
    ResetWhFiWindow();
    WhFiWindowState& s = WhFiWindow();
    s.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes.emplace_back(text);
      return 1;
    };
    s.beep = [] {};
    s.send = [this](const void* m, int length, Hwnd) {
      sent.emplace_back(static_cast<const uint8_t*>(m), static_cast<const uint8_t*>(m) + length);
      return 0;
    };
    s.toolbar = [this](int, bool checked, bool enabled) { button = std::string(checked ? "checked" : "unchecked") + (enabled ? "" : " disabled"); };
    s.findScripId = [](int32_t code) -> std::optional<std::string> {
      if (code == 999) return std::nullopt;
      return "SCRIP" + std::to_string(code);
    };
    window = CreateWhToFiWindow(0);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override {
    if (WhFiWindow().window) DestroyWindow(WhFiWindow().window);
    if (WhFiWindow().detail) DestroyWindow(WhFiWindow().detail);
    ResetWhFiWindow();
    ResetHostLink();
  }
  void Download(std::vector<protocol::WhTradeEntry> entries, int32_t total) {
    SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
    protocol::WhTradeDownloadReply reply{};
    reply.code = 26001;
    SendMessage(window, kWhDownloadReply, 1130, LParam(&reply));
    protocol::WhTradeDownloadRecord page{};
    page.code = 26001;
    page.count = int32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) page.entries[i] = entries[i];
    SendMessage(window, kWhPage, 0, LParam(&page));
    protocol::WhTradeEnd end{26002, total, {}};
    SendMessage(window, kWhEnd, 0, LParam(&end));
  }
  void ToggleRow(int row) {
    SendDlgItemMessage(window, kWhChecks, LB_SETCURSEL, WParam(row), 0);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(kWhChecks, LBN_SELCHANGE), 0);
  }
  void Converted(int16_t status, const char* text) {
    protocol::WhFiSubmitReply r{};
    r.code = 26004;
    r.status = status;
    std::strncpy(r.text, text, 40);
    SendMessage(window, kWhSubmitReply, 1130, LParam(&r));
  }
  ListView Rows() const { return ListView(GetDlgItem(window, kWhList)); }

  Hwnd window = 0;
  std::vector<std::string> boxes;
  std::vector<std::vector<uint8_t>> sent;
  std::string button;
};

TEST_F(WhFiWindowTest, ADownloadListsOneRowPerRunAndATogglesSubmitsTheChangedTrades) {
  Download({Entry(1, 11, 'Y'), Entry(1, 12, 'Y'), Entry(2, 13, 'N')}, 3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].size(), 8u);
  EXPECT_EQ(button, "checked");
  ASSERT_EQ(Rows().ItemCount(), 2);
  EXPECT_EQ(Rows().ItemText(0, 0), "SCRIP1");
  EXPECT_EQ(Rows().ItemText(0, 3), "   2469.00");
  EXPECT_EQ(Rows().ItemText(0, 6), "2");
  EXPECT_EQ(SendDlgItemMessage(window, kWhChecks, LB_GETCOUNT, 0, 0), 2);

  ToggleRow(0);  // both FI: both WH now
  EXPECT_EQ(WhFiWindow().store.trades[0].flag, 'N');
  EXPECT_EQ(uint16_t(WhFiWindow().store.trades[1].displayStatus), kWhChanged);

  SendMessage(WhFiWindow().detail, kWhShowDetail, 0, 0);
  const ListView detail(GetDlgItem(WhFiWindow().detail, kWhDetailList));
  ASSERT_EQ(detail.ItemCount(), 2);
  EXPECT_EQ(detail.ItemText(0, 7), "WH");
  EXPECT_EQ(detail.ItemText(0, 2), "  123.45");
  EXPECT_EQ(GetDlgItemText(WhFiWindow().detail, kWhTotalWhQty), "20");
  EXPECT_EQ(GetDlgItemText(WhFiWindow().detail, kWhTotalFiQty), "");

  SendMessage(window, WM_COMMAND, kWhSubmit, 0);
  ASSERT_EQ(sent.size(), 2u);
  protocol::WhFiSubmitRequest q;
  ASSERT_EQ(sent[1].size(), sizeof q);
  std::memcpy(&q, sent[1].data(), sizeof q);
  EXPECT_EQ(int32_t(q.tradeNumber), 11);
  EXPECT_EQ(q.flag, 'Y');  // as downloaded
  EXPECT_EQ(GetDlgItemText(window, kWhReply), "Changed Records=2   Converted Records=0");
  Converted(0, "Converted");
  ASSERT_EQ(sent.size(), 3u);
  Converted(7, "Not allowed");
  EXPECT_EQ(sent.size(), 3u);
  EXPECT_EQ(uint16_t(WhFiWindow().store.trades[0].displayStatus), kWhConverted);
  EXPECT_EQ(uint16_t(WhFiWindow().store.trades[1].displayStatus), kWhChanged);
  EXPECT_EQ(std::string(WhFiWindow().store.trades[1].hostMessage), "Not allowed");
  EXPECT_EQ(GetDlgItemText(window, kWhReply), "Changed Records=2   Converted Records=1");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kWhSubmit)));
}

// Colours follow the display status through a conversion and a second toggle;
// a refused trade's host message shows on a right-button press; a row the
// check column no longer holds is "Find String failed in detail".
TEST_F(WhFiWindowTest, DetailRowsShowTheirStatusAndTheHostMessage) {
  Download({Entry(1, 11, 'Y'), Entry(1, 12, 'Y')}, 2);
  const Hwnd detail = WhFiWindow().detail;
  const Hwnd list = GetDlgItem(detail, kWhDetailList);
  SendMessage(detail, kWhShowDetail, 0, 0);
  const auto colour = [&](int row) { return QueryListViewCells(list, row, row).at(0).cells.at(0).textColor; };
  EXPECT_EQ(QueryListViewCells(GetDlgItem(window, kWhList), 0, 0).at(0).cells.at(3).textColor, RGB(0, 0, 255));
  EXPECT_EQ(colour(0), RGB(0, 185, 0));  // downloaded
  const auto toggleTrade = [&](int row) {
    SendDlgItemMessage(detail, kWhDetailChecks, LB_SETCURSEL, WParam(row), 0);
    SendMessage(detail, WM_COMMAND, MAKEWPARAM(kWhDetailChecks, LBN_SELCHANGE), 0);
  };
  toggleTrade(0);
  toggleTrade(1);
  EXPECT_EQ(colour(0), RGB(0, 0, 0));  // changed
  EXPECT_EQ(GetDlgItemText(detail, kWhTotalWhQty), "20");
  EXPECT_EQ(GetDlgItemText(detail, kWhTotalFiQty), "");
  EXPECT_EQ(ListBox(GetDlgItem(window, kWhChecks)).Text(0), "[ ]");  // the row's cell follows its trades

  SendMessage(detail, WM_COMMAND, kWhDetailSubmit, 0);
  Converted(0, "Converted");
  Converted(7, "Trade already squared up");
  EXPECT_EQ(colour(0), RGB(255, 0, 0));  // converted
  EXPECT_EQ(colour(1), RGB(0, 0, 0));    // refused: still changed
  EXPECT_EQ(GetDlgItemText(detail, kWhDetailReply), "Changed Records=2   Converted Records=1");
  toggleTrade(0);
  EXPECT_EQ(colour(0), RGB(0, 0, 0));
  toggleTrade(0);
  EXPECT_EQ(colour(0), RGB(255, 0, 0));

  ListView(list).Select(1);
  SendMessage(list, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 30));
  ASSERT_NE(WhFiWindow().messageLine, 0u);
  EXPECT_TRUE(IsWindowVisible(WhFiWindow().messageLine));
  EXPECT_EQ(GetWindowText(WhFiWindow().messageLine), "Trade already squared up");
  SendMessage(list, WM_RBUTTONUP, 0, MAKELPARAM(10, 30));
  EXPECT_FALSE(IsWindowVisible(WhFiWindow().messageLine));
  EXPECT_EQ(GetWindowText(WhFiWindow().messageLine), "");

  boxes.clear();
  SendDlgItemMessage(window, kWhChecks, LB_RESETCONTENT, 0, 0);
  toggleTrade(1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Find String failed in detail");
}

TEST_F(WhFiWindowTest, NoTradeOrAMismatchClosesTheWindow) {
  struct Case {
    const char* name;
    std::vector<protocol::WhTradeEntry> entries;
    int32_t total;
    const char* box;
  };
  const Case cases[] = {
      {"no trade", {}, 0, "No WHTrades downloaded !"},
      {"unknown scrip makes a mismatch", {Entry(1, 1, 'N'), Entry(999, 2, 'N')}, 2,
       "Mismatch in downloaded and received No. of WHTrades"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    if (!WhFiWindow().window) window = CreateWhToFiWindow(0);
    Download(c.entries, c.total);
    ASSERT_FALSE(boxes.empty()) << c.name;
    EXPECT_EQ(boxes.back(), c.box) << c.name;
    EXPECT_EQ(WhFiWindow().window, 0u) << c.name;
    EXPECT_EQ(button, "unchecked") << c.name;
  }
}

TEST_F(WhFiWindowTest, AFailedDownloadRequestClosesTheWindow) {
  SendMessage(window, ipc::AM_SHOW_HIDE, 0, 0);
  SendMessage(window, kWhDownloadReply, 1174, 0);
  EXPECT_EQ(boxes.back(), "Query For WH Trade Download  Failed");
  EXPECT_EQ(WhFiWindow().window, 0u);
}

TEST_F(WhFiWindowTest, ScreenshotsOfBothWindows) {
  char program[] = "workstation_trades_whfi_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Download({Entry(1, 11, 'Y'), Entry(1, 12, 'N', 'S'), Entry(2, 13, 'N')}, 3);
  SendMessage(WhFiWindow().detail, kWhShowDetail, 0, 0);
  PumpMessages();
  namespace fs = std::filesystem;
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path folder = (dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 2u);
  for (const auto& shot : written) EXPECT_GT(fs::file_size(shot), 4000u);
}

}  // namespace
