// The download window against a gateway stand-in that answers with the
// host's bytes: one dates request a run, a trades download into its two
// files, a mismatch that deletes the files, a dates reply with no date,
// today's open trade files refused, a file that cannot be created, and an
// offscreen screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/trades/download/trade_download_window.h"
#include "workstation/trades/files/tests/trade_files_fixture.h"

using namespace platform;
using namespace tradefilestest;
namespace fs = std::filesystem;

namespace {

// Connects the window's hooks to plain members, so a test can change what the window sees and read
// what it did. The helpers play the host by SendMessage, which returns after the window has
// handled the message, so the checks can follow at once without a message loop.
class TradeDownloadTest : public TradeFilesTest {
 protected:
  void SetUp() override {
    TradeFilesTest::SetUp();
    // The reset replaces the whole state, hooks included, so it has to come before they are set.
    ResetTradeDownload();
    TradeDownloadContext& c = TradeDownload().context;
    c.session = TestSession;
    c.subTraderId = [] { return uint16_t(3); };
    // Reads the member at each call, so a test can move the export folder while the window exists.
    c.exportFolder = [this] { return export_; };
    c.openTradeFiles = [this] { return open_; };
    // Copies the bytes, since the request is a local of the sending function and is gone after the
    // call. The answer comes from slotsFree_, but the request is recorded in both cases.
    c.sendRequest = [this](const void* request, int length) {
      const auto* bytes = static_cast<const uint8_t*>(request);
      requests_.emplace_back(bytes, bytes + length);
      return slotsFree_;
    };
    c.forward = [](int32_t, const void*, int) {};
    c.scrip = [](int32_t code) -> const ScripMasterRecord* {
      for (const ScripMasterRecord& r : ScripMaster().scripMaster)
        if (r.ScripCode == code) return &r;
      return nullptr;
    };
    // Answers yes to each box, so a download question is always accepted. The record is caption,
    // ": " and text, which is the form the checks below compare.
    c.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return IDYES;
    };
    c.pressToolbarButton = [this](bool pressed) { pressed_ = pressed; };
    c.beep = [this] { ++beeps_; };
    export_ = dir_ / "Export";
    window_ = CreateTradeDownloadWindow(0);
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    // The window goes first: its destroy handler still closes files and saves its position through
    // the state that the next line replaces.
    DestroyWindow(window_);
    ResetTradeDownload();
    TradeFilesTest::TearDown();
  }

  // The message toggles, so a second call hides the window again.
  void Show() { SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0); }
  // The dates must fit the reply's array, as the copy loop does not check the size.
  void Dates(std::vector<protocol::DownloadDate> dates, uint16_t status = 0) {
    protocol::TradeFileReply r{};
    r.code = 1181;
    r.status = status;
    r.dateCount = int16_t(dates.size());
    for (size_t i = 0; i < dates.size(); ++i) r.dates[i] = dates[i];
    // The window takes the reply as good as long as wParam is not AM_REQUEST_FAILED and lParam is
    // not null.
    SendMessage(window_, kDownloadDatesReply, 1130, reinterpret_cast<LParam>(&r));
  }
  void Ask(int row, int radio) {
    ListBox(GetDlgItem(window_, kDownloadDateList)).SetCurSel(row);
    CheckRadioButton(window_, kDownloadBrokerQueryRadio, kDownloadOrderLogRadio, radio);
    for (int id : {kDownloadBrokerQueryRadio, kDownloadTradesRadio, kDownloadOrderLogRadio})
      CheckDlgButton(window_, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
    // Goes straight to the window procedure, so the request is tried whether or not the button is
    // enabled.
    SendMessage(window_, WM_COMMAND, MAKEWPARAM(kDownloadButton, BN_CLICKED), 0);
  }
  void FileReply(uint16_t status = 0) {
    protocol::BrokerQueryFileReply r{};
    r.code = 1182;
    r.status = status;
    r.settlementNumber = 245;
    r.financialYear = 2026;
    // The text is in each reply, but the window shows it only when the status is not 0.
    std::memcpy(r.errorText, "No such file", 12);
    SendMessage(window_, kDownloadFileReply, 1130, reinterpret_cast<LParam>(&r));
  }
  void TradePage(std::vector<protocol::TradeDownloadEntry> entries) {
    // Longer than the 888 bytes the window reads of a trades page. The head is the code and the
    // entry count, 4 bytes each, and the entries start at offset 8, at most ten to a page.
    std::vector<uint8_t> page(1014, 0);
    const int32_t head[2] = {1182, int32_t(entries.size())};
    std::memcpy(page.data(), head, 8);
    std::memcpy(page.data() + 8, entries.data(), entries.size() * sizeof(protocol::TradeDownloadEntry));
    SendMessage(window_, kDownloadPage, 0, reinterpret_cast<LParam>(page.data()));
  }
  void End(int32_t total) {
    // The second word is the host's total, which the window compares with the number of records it
    // wrote.
    const int32_t end[3] = {1183, total, 0};
    SendMessage(window_, kDownloadEnd, 0, reinterpret_cast<LParam>(end));
  }
  std::string ReplyText() { return GetDlgItemText(window_, kDownloadReplyField); }
  bool ControlsEnabled() { return IsWindowEnabled(GetDlgItem(window_, kDownloadButton)); }

  static protocol::TradeDownloadEntry Entry(uint32_t number, char kind) {
    protocol::TradeDownloadEntry e{};
    e.scripCode = kEquity;
    e.tradeNumber = number;
    e.rate = 10000;
    e.quantity = 10;
    // Together with the second word 5 this sets up the check that the record's second word becomes
    // 0 when the first is -1.
    e.confirmationWord = -1;
    e.secondWord = 5;
    e.date[0] = 12;
    e.date[1] = 12;
    e.date[2] = 126;
    e.time[0] = 10;
    e.time[1] = 11;
    e.time[2] = 12;
    std::memcpy(e.clientId, "C1", 2);
    e.kind = kind;
    e.side = 'B';
    std::memcpy(e.group, "A ", 2);
    std::memcpy(e.orderTime, "2026-12-15:09:30:05", 19);
    e.orderNumber = 1000000001;
    e.clientType = 30;
    return e;
  }

  Hwnd window_ = 0;
  fs::path export_;
  std::vector<fs::path> open_;
  std::vector<std::vector<uint8_t>> requests_;
  std::vector<std::string> boxes_;
  bool slotsFree_ = true;
  bool pressed_ = false;
  int beeps_ = 0;
};

// Day, month, year since 1900 and century: 12 December 2026.
const protocol::DownloadDate kTwelfth{12, 12, 126, 20};
const protocol::DownloadDate kEleventh{11, 12, 126, 20};

TEST_F(TradeDownloadTest, ShowingAsksForTheDatesOnceARun) {
  Show();
  EXPECT_TRUE(pressed_);
  ASSERT_EQ(requests_.size(), 1u);
  // 0x049d is 1181, low byte first. The sub-trader 3 sits in the upper half of the next word,
  // hence 0, 0, 3, 0.
  EXPECT_EQ(requests_[0], (std::vector<uint8_t>{0x9d, 0x04, 0, 0, 0, 0, 3, 0}));
  EXPECT_EQ(ReplyText(), "Please wait...");
  EXPECT_FALSE(ControlsEnabled());
  Dates({kTwelfth, kEleventh});
  EXPECT_TRUE(ControlsEnabled());
  EXPECT_EQ(ListBox(GetDlgItem(window_, kDownloadDateList)).Count(), 2);
  Show();  // hidden
  EXPECT_FALSE(pressed_);
  Show();
  // Still one request: the dates have arrived, so showing the window again does not ask for them.
  EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(TradeDownloadTest, ATradesDownloadWritesItsNormalAndOddLotFiles) {
  Show();
  Dates({kTwelfth});
  Ask(0, kDownloadTradesRadio);
  ASSERT_EQ(requests_.size(), 2u);
  // 0x049e is 1182. After the sub-trader word come the four date bytes, the kind and three zero
  // bytes.
  EXPECT_EQ(requests_[1], (std::vector<uint8_t>{0x9e, 0x04, 0, 0, 0, 0, 3, 0, 12, 12, 126, 20, 'T', 0, 0, 0}));
  // Two blanks follow the colon, one from the fixture and one that begins the question itself.
  EXPECT_EQ(boxes_.back(), "Message:  Do you wish to download Trades file of 12/12");
  FileReply();
  TradePage({Entry(1, 'L'), Entry(2, 'X')});
  TradePage({Entry(3, 'L')});
  End(3);
  const std::vector<uint8_t> header = GoldenHeader('V', 'T', 26, 12, 12);
  const std::vector<uint8_t> normal = FileBytes(export_ / "Trade/Normal/Tr121226.B101");
  const std::vector<uint8_t> oddLot = FileBytes(export_ / "Trade/Odd Lot/To121226.B101");
  // The 24-byte header and entries 1 and 3 of 144 bytes each; entry 2 is of kind 'X' and went to
  // the odd-lot file.
  ASSERT_EQ(normal.size(), 24u + 2 * 144u);
  ASSERT_EQ(oddLot.size(), 24u + 144u);
  EXPECT_EQ(std::vector<uint8_t>(normal.begin(), normal.begin() + 24), header);
  EXPECT_EQ(std::vector<uint8_t>(oddLot.begin(), oddLot.begin() + 24), header);
  EXPECT_EQ(oddLot[24 + 16], 2);  // the 'X' entry
  EXPECT_EQ(oddLot[24 + 32], 0);  // its second word: 0 with the first word -1
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&normal[24 + 51])), "2026/12/12");
  // The settlement number came with the file reply, not with the page; 245 fits in the low byte.
  EXPECT_EQ(normal[24 + 136], 245);
  EXPECT_EQ(TradeDownload().rows[0].trades, 'Y');
  EXPECT_EQ(ReplyText(), "Trades file saved in " + export_.string());
  EXPECT_TRUE(ControlsEnabled());
  // The flag is now 'Y', so the same choice gets the other question.
  Ask(0, kDownloadTradesRadio);
  EXPECT_EQ(boxes_.back(), "Message: Trades file of 12/12 has already been downloaded.\n Do you wish to download it again?");
}

TEST_F(TradeDownloadTest, PagesAndTheEndThatOvertakeTheFileReplyAreWrittenAfterIt) {
  Show();
  Dates({kTwelfth});
  Ask(0, kDownloadTradesRadio);
  // No file is open yet, so the page and the end are kept and take effect when the reply arrives.
  TradePage({Entry(1, 'L'), Entry(2, 'O')});
  End(2);
  FileReply();
  EXPECT_EQ(FileBytes(export_ / "Trade/Normal/Tr121226.B101").size(), 24u + 144u);
  EXPECT_EQ(FileBytes(export_ / "Trade/Odd Lot/To121226.B101").size(), 24u + 144u);
  EXPECT_EQ(TradeDownload().rows[0].trades, 'Y');
}

TEST_F(TradeDownloadTest, AMismatchedTotalDeletesTheFilesAndKeepsTheFlag) {
  Show();
  Dates({kTwelfth});
  Ask(0, kDownloadTradesRadio);
  FileReply();
  TradePage({Entry(1, 'L')});
  // One record was written and the host claims two, so neither file may stay behind.
  End(2);
  EXPECT_EQ(ReplyText(), "Mismatch in number of downloaded records");
  EXPECT_EQ(beeps_, 3);
  EXPECT_FALSE(fs::exists(export_ / "Trade/Normal/Tr121226.B101"));
  EXPECT_FALSE(fs::exists(export_ / "Trade/Odd Lot/To121226.B101"));
  EXPECT_EQ(TradeDownload().rows[0].trades, 'N');
  EXPECT_TRUE(ControlsEnabled());
}

TEST_F(TradeDownloadTest, NoDatesHidesTheWindow) {
  Show();
  // An empty list is a good reply with status 0, not a failed request, and it has its own text.
  Dates({});
  EXPECT_EQ(boxes_.back(), "Message!: No dates available for backdated trades/broker query file download");
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_FALSE(pressed_);
  EXPECT_EQ(ReplyText(), "No dates available for backdated Tr/Br file download");
}

TEST_F(TradeDownloadTest, RefusalsEndTheirFlowWithTheControlsBack) {
  Show();
  Dates({kTwelfth});
  // Today's files are open: a trades download of today would write over them.
  testsupport::WriteFile(export_ / "Trade/Odd Lot/TO121226.B101", "open");
  // The open file is spelled "TO" and the download would name it "To", so the guard has to see
  // past the difference in case.
  open_ = {export_ / "Trade/Odd Lot/TO121226.B101"};
  Ask(0, kDownloadTradesRadio);
  // Still only the dates request: the refusal comes before the question and before anything is
  // sent.
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_EQ(ReplyText(), "Trades of 12/12 are in today's open trade files: download refused");
  EXPECT_EQ(ReadFile(export_ / "Trade/Odd Lot/TO121226.B101"), "open");

  open_.clear();
  Ask(0, kDownloadBrokerQueryRadio);
  // With a status other than 0 the window shows the reply's own text and creates no files.
  FileReply(1);
  EXPECT_EQ(boxes_.back(), "ERROR!: No such file");
  EXPECT_TRUE(ControlsEnabled());

  // The export folder is a file: nothing can be created, the download ends.
  testsupport::WriteFile(dir_ / "blocked", "x");
  export_ = dir_ / "blocked";
  Ask(0, kDownloadBrokerQueryRadio);
  FileReply();
  EXPECT_EQ(boxes_.back(), "ERROR!: Error opening broker query file");
  EXPECT_TRUE(ControlsEnabled());
  EXPECT_FALSE(TradeDownload().inProgress);
  End(0);  // the host's end of a download that ended: nothing happens
  // The total 0 equals the running count 0, so without the check that a download is in progress
  // this end would have set the flag to 'Y'.
  EXPECT_EQ(TradeDownload().rows[0].brokerQuery, 'N');

  // The send fails, so no download starts and the controls are never disabled.
  slotsFree_ = false;
  Ask(0, kDownloadOrderLogRadio);
  EXPECT_EQ(boxes_.back(), "ERROR: Cannot send Query. All Slots Full!!");
  EXPECT_TRUE(ControlsEnabled());
}

TEST_F(TradeDownloadTest, Screenshot) {
  char program[] = "workstation_trades_download_tests";
  char* argv[] = {program, nullptr};
  // The offscreen display has to be running before the window is shown, or there would be nothing
  // to capture.
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Show();
  Dates({kTwelfth, kEleventh, {10, 12, 126, 20}});
  // Sets two flags directly, so the picture shows both 'Y' and 'N' cells without running a
  // download.
  TradeDownload().rows[0].trades = 'Y';
  TradeDownload().rows[1].brokerQuery = 'Y';
  ListBox(GetDlgItem(window_, kDownloadDateList)).SetCurSel(0);
  // Lets the pending paint messages run before the capture.
  PumpMessages();
  // A folder named in the environment wins; when it is unset or empty the pictures go below the
  // build folder.
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path folder = (dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 1u);
  // A lower limit on the file size stands in for a comparison of pixels.
  EXPECT_GT(fs::file_size(written[0]), 4000u);
}

}  // namespace
