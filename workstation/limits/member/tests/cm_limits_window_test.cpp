/*
 * Drives the real limits window through its messages and buttons, with its services replaced by
 * lambdas that record what it sends and shows. The fixture resets the shared window and request
 * state, installs the services, then creates and shows the window, which sends the first download
 * request. Tests then play the host: pages and an end message fill the list, and a reply followed
 * by a notice confirms each limit set. Results are read back from the controls, the recorded
 * requests and boxes, and the window's state. As the first request is already recorded, later
 * counts of sent messages start from one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/capital_info.h"
#include "workstation/limits/member/tests/capital_test_entries.h"
#include "workstation/limits/member/capital_requests.h"
#include "workstation/limits/member/cm_limits_window.h"

namespace {

using platform::Hwnd;

// The page has a fixed 1028 bytes, which hold the header and at most seven 144-byte entries;
// nothing here checks that, so callers must stay within it. Bytes after the last entry stay zero.
std::vector<uint8_t> Notice(const std::vector<protocol::CapitalInfoEntry>& entries, int16_t kind) {
  std::vector<uint8_t> page(1028);
  protocol::CapitalInfoNoticeHeader h{};
  h.code = protocol::kCapitalInfoCode;
  h.entryCount = int16_t(entries.size());
  h.pageKind = kind;
  std::memcpy(page.data(), &h, sizeof h);
  std::memcpy(page.data() + sizeof h, entries.data(), entries.size() * sizeof entries[0]);
  return page;
}

class CmLimitsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both states outlive a single test, so they are reset before the services are put in place,
    // and the services must be in place before the window is shown, because showing it already
    // sends a request.
    ResetCmLimitsWindow();
    ResetCapitalRequests();
    CapitalRequestServices& r = CapitalRequests().services;
    r.sendRequest = [this](const void* m, int length, Hwnd) {
      // The bytes are copied, since the pointer need not stay valid once the call returns.
      sent_.emplace_back(static_cast<const uint8_t*>(m), static_cast<const uint8_t*>(m) + length);
      return 0;
    };
    r.subTraderId = [] { return uint16_t(0); };
    r.routeCapitalInfo = [](int) {};
    CmLimitsServices& v = CmLimitsWindow().services;
    v.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 7;  // No
    };
    v.checkToolbarButton = [](int, bool) {};
    v.enableToolbarButton = [](int, bool) {};
    v.playSound = [](int16_t) {};
    v.traderId = [] { return 200; };
    // Member 1001 is the log-on's own member, so its entry in Download fills the header fields and
    // not a list row.
    v.memberId = [] { return 1001; };
    v.clearingMemberLogon = [] { return true; };
    v.mainWindow = [] { return Hwnd{0}; };
    v.runCautionBox = [this](const std::string& caption, const std::string& text) {
      // Caption and text are joined with a bar so that one comparison covers both.
      cautions_.push_back(caption + "|" + text);
      return false;
    };
    v.copyToMessageScreen = [](const uint8_t*, const std::string&) {};
    window_ = CreateCmLimitsWindow(0);
    platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  }
  void TearDown() override {
    // The upload test leaves its preview and error windows open; their handles are read from the
    // window's state and destroyed ahead of the main window.
    if (CmLimitsWindow().preview) platform::DestroyWindow(CmLimitsWindow().preview);
    if (CmLimitsWindow().errorsWindow) platform::DestroyWindow(CmLimitsWindow().errorsWindow);
    platform::DestroyWindow(window_);
  }
  void Download() {
    // Amounts are in paise and the last figure is the share used in hundredths of a percent: for
    // 1003, 10,000,000 of 80,000,000 is 12.50%, hence 1250.
    const auto page = Notice({Entry(1001, '2', 0, 90'000'000'000, 9'000'000'000, 1000),
                              Entry(1002, '2', 1, 50'000'000, 30'000'000, 6000),
                              Entry(1003, '2', 1, 80'000'000, 10'000'000, 1250),
                              Entry(1004, '2', 1, 70'000'000, 20'000'000, 2857)},
                             1);
    // The address of a local is passed, which works because SendMessage handles the message before
    // it returns.
    platform::SendMessage(window_, 2153, 0, platform::LParam(page.data()));
    // The end gives four, the number of entries sent including the member's own, while the list
    // shows three.
    protocol::CapitalInfoEnd end{protocol::kCapitalInfoEndCode, 4, {}};
    platform::SendMessage(window_, 2154, 0, platform::LParam(&end));
  }
  // Cells are read in display order, so comparing a column also checks how the rows are sorted.
  std::vector<std::string> Column(int column) {
    const platform::ListView list(platform::GetDlgItem(window_, kCmLimitList));
    std::vector<std::string> out;
    for (int i = 0; i < list.ItemCount(); ++i) out.push_back(list.ItemText(i, column));
    return out;
  }
  std::string Status() { return platform::GetDlgItemText(window_, kCmStatusLine); }
  void Command(Hwnd w, int id) { platform::SendMessage(w, platform::WM_COMMAND, platform::WParam(id), 0); }
  // Plays the host's answer to a limit request in two messages, first the reply and then the
  // notice. Neither is given a member code, so the window has to know from its own request which
  // row or upload record is meant.
  void SetNotice(int64_t limit, int16_t status = 0) {
    protocol::CapitalReply reply{};
    reply.code = protocol::kCmLimitSetCode;
    platform::SendMessage(window_, 2151, 1130, platform::LParam(&reply));
    protocol::CmLimitNotice n{};
    n.code = protocol::kCmLimitSetCode;
    n.tradingLimit = limit;
    n.status = status;
    platform::SendMessage(window_, 2152, 0, platform::LParam(&n));
  }

  Hwnd window_ = 0;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<std::string> boxes_, cautions_;
};

TEST_F(CmLimitsWindowTest, DownloadListsTradingMembersByLimitUsedWithTheOwnFiguresInTheHeader) {
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].size(), 16u);
  // The request stays marked as in progress from the show until the end message, not merely until
  // the first page arrives.
  EXPECT_TRUE(CapitalRequests().requestInProgress);
  Download();
  EXPECT_FALSE(CapitalRequests().requestInProgress);
  EXPECT_EQ(Status(), "3 Records Downloaded successfully");
  // The order is by limit used, lowest first: 10, 20 and 30 million paise, shown as 1.00, 2.00 and
  // 3.00 lakh.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1003", "1004", "1002"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"    1.00", "    2.00", "    3.00"}));
  EXPECT_EQ(Column(4), (std::vector<std::string>{"12.50", "28.57", "60.00"}));
  EXPECT_EQ(platform::GetDlgItemText(window_, kCmMemberCodeField), "1001");
  EXPECT_EQ(platform::GetDlgItemText(window_, kCmAllocatedField), " 9000.00");
}

TEST_F(CmLimitsWindowTest, ChangeAndEnterSetsTheLimitAndSaysSo) {
  Download();
  // Index 2 is the third row as sorted by limit used, which is 1002 with 3.00 lakh.
  platform::ListView(platform::GetDlgItem(window_, kCmLimitList)).Select(2);  // 1002
  Command(window_, kCmChangeButton);
  EXPECT_EQ(platform::GetDlgItemText(window_, kCmLimitEdit), "5.00");  // the cell, trimmed
  platform::SetDlgItemText(window_, kCmLimitEdit, "");
  Command(window_, platform::IDOK);
  // A refused entry leaves the edit open: the following attempts press Enter again without
  // pressing Change first.
  EXPECT_EQ(Status(), "Limit Cannot be Blank");
  platform::SetDlgItemText(window_, kCmLimitEdit, "99999999999999999999");
  Command(window_, platform::IDOK);
  EXPECT_EQ(sent_.size(), 1u);  // past 64 bits: refused, never wrapped
  platform::SetDlgItemText(window_, kCmLimitEdit, "120000000");
  Command(window_, platform::IDOK);
  ASSERT_EQ(sent_.size(), 2u);
  protocol::CmLimitSetRequest r{};
  std::memcpy(&r, sent_[1].data(), sizeof r);
  EXPECT_EQ(int32_t(r.memberCode), 1002);
  // The typed digits are sent unscaled. 120000000 goes out as 120,000,000 paise and, once
  // confirmed, the cell shows it as 12.00 lakh.
  EXPECT_EQ(int64_t(r.tradingLimit), 120'000'000);
  SetNotice(120'000'000);
  EXPECT_EQ(Status(), "Limit Set Successfully");
  // The row stays third, because the list is ordered by limit used and only the limit has changed.
  EXPECT_EQ(Column(1)[2], "   12.00");
}

// Hiding the window with a limit being typed asks first: Yes keeps the edit
// and what was typed, No ends it.
TEST_F(CmLimitsWindowTest, HidingWithAnEditAsksAndYesKeepsIt) {
  Download();
  // Yes has to come first: it leaves the edit open, and the second pass then continues with that
  // same edit and ends it with No.
  for (const int answer : {platform::IDYES, platform::IDNO}) {
    SCOPED_TRACE(answer);
    // The answer is captured by value because the service keeps this lambda after the pass is
    // over.
    CmLimitsWindow().services.showBox = [this, answer](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return answer;
    };
    // The message toggles the window, so it is sent only if the previous pass left it hidden.
    if (!platform::IsWindowVisible(window_)) platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
    platform::ListView(platform::GetDlgItem(window_, kCmLimitList)).Select(1);
    if (!CmLimitsWindow().editActive) Command(window_, kCmChangeButton);
    platform::SetDlgItemText(window_, kCmLimitEdit, "7500");
    boxes_.clear();
    platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
    EXPECT_FALSE(platform::IsWindowVisible(window_));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Do you want enter some value on EditBox?"});
    EXPECT_EQ(CmLimitsWindow().editActive, answer == platform::IDYES);
    // The typed text is still in the field after No as well; only the editing state ends.
    EXPECT_EQ(platform::GetDlgItemText(window_, kCmLimitEdit), "7500");
  }
}

TEST_F(CmLimitsWindowTest, UploadSendsOneRecordPerSubmitAndMarksEachSuccess) {
  Download();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "cm_upload_test.csv";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. Its lines are a heading, a full record, a code alone that means limit 0, a six-digit
  // code that is refused, and a last record.
  std::ofstream(file) << "Member Code,Limit\n1002,100000000\n1003\n100300,5\n1004,7\n";
  CmLimitsWindow().services.chooseLoadFile = [&](Hwnd) { return file.string(); };
  Command(window_, kCmLoadButton);
  CmLimitsWindowState& s = CmLimitsWindow();
  ASSERT_NE(s.preview, 0u);
  ASSERT_NE(s.errorsWindow, 0u);
  // The 1 numbers the error, not the line, which is the fourth in the file. The heading is neither
  // reported nor counted among the three records to send.
  EXPECT_EQ(s.loadErrors, (std::vector<std::string>{"1 : Invalid Entry for TM Code/TM Limit"}));
  ASSERT_EQ(s.toSend, 3);
  // One press starts the run; each set notice marks its record and sends the next.
  Command(s.preview, kUploadSubmitButton);
  for (int64_t limit : {int64_t(100'000'000), int64_t(0), int64_t(7)}) SetNotice(limit);
  // The download request plus one request per accepted record.
  EXPECT_EQ(sent_.size(), 4u);
  const platform::ListView preview(platform::GetDlgItem(s.preview, kUploadList));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(preview.ItemText(i, 2), "Success") << i;
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(s.preview, kUploadSubmitButton)));
  std::filesystem::remove(file);
}

TEST_F(CmLimitsWindowTest, LiveNoticeOpensTheCautionBandAndMovesTheMembersRow) {
  Download();
  // 42,500,000 of 50,000,000 is 85%, which falls in the 80% band. Page kind 0 below marks a live
  // notice, where Download uses 1.
  protocol::CapitalInfoEntry e = Entry(1002, '2', 1, 50'000'000, 42'500'000, 8500);
  std::strcpy(e.alertText, "Capital utilisation 85%");
  const auto live = Notice({e}, 0);
  platform::SendMessage(window_, 2153, 0, platform::LParam(live.data()));
  ASSERT_EQ(cautions_.size(), 2u);  // the band's box, then the caution text of the increase
  EXPECT_EQ(cautions_[0], "Derivatives Collateral Alert|Capital utilisation 85%");
  // CollateralAlertBoxes ends this text with a space, which would make 80 characters; the box gets
  // the 79 before it.
  EXPECT_EQ(cautions_[1],
            "Derivatives Collateral Alert|TM's Capital utilization increased to 85.00% in Equity Derivative Segment: 1002");  // 79 characters
  // The member's row takes the new figure and remains last, as 42.5 million is still the highest
  // amount used.
  EXPECT_EQ(Column(4)[2], "85.00");
}

TEST_F(CmLimitsWindowTest, ExportWritesTheCsv) {
  Download();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "cm_save_test.csv";
  CmLimitsWindow().services.chooseSaveFile = [&](Hwnd) { return file.string(); };
  Command(window_, kCmExportButton);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  // The heading line has 67 characters with its line end.
  EXPECT_EQ(text.str().substr(0, 67), "Member Code,Trading Limit,Limit Used,Available Limit,Limit Used(%)\n");
  // The file gives rupees where the list gives lakhs: 80,000,000 paise is 800000.00 here and 8.00
  // in the window.
  EXPECT_NE(text.str().find("1003,           800000.00,"), std::string::npos);
  EXPECT_EQ(boxes_.back(), "CM Limits saved in file : " + file.string());
  std::filesystem::remove(file);
}

}  // namespace
