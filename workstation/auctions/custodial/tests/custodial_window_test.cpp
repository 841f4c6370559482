// The authorisation window driven by its messages: a download with an update
// held during it, the views, Submit's checks, the reply in its modes and
// statuses (a foreign index too), and the Unconfirmed save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/custodial.h"
#include "testing/support/build_paths.h"
#include "workstation/auctions/custodial/custodial_authorisation_window.h"
#include "workstation/auctions/custodial/custodial_confirm_file.h"
#include "workstation/auctions/custodial/custodial_submit_checks.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Builds one wire entry by way of a window record, so tests name just the fields they vary. The
// side follows the id: 11 and 13 are buys, 12 and 14 are sells.
protocol::CustodialConfirmEntry Entry(int32_t ctid, char delivery, char flag = 'N', int32_t quantity = 100) {
  CustodialConfirmRecord r;
  r.scripCode = 1;  // not in the (empty) scrip master: no trading unit
  r.confirmationId = ctid;
  r.counterpartyCode = 1234;
  r.quantity = quantity;
  r.contractValue = 50'000;
  r.buySell = ctid % 2 ? 'B' : 'S';
  r.confirmFlag = flag;
  r.deliveryMethod = delivery;
  SetField(r.contractDate, "2026-12-14");
  SetField(r.settlementDate, "2026-12-16");
  SetField(r.clientCode, "CL" + std::to_string(ctid));
  return EntryFromRecord(r);
}

// Packs the entries into the raw bytes of one page message. The count is not checked against the
// page's fixed array, so callers must pass no more entries than it holds. Slots past the count
// stay zeroed.
std::vector<uint8_t> Page(int32_t code, std::vector<protocol::CustodialConfirmEntry> entries) {
  protocol::CustodialDownloadPage page{};
  page.code = code;
  page.count = int32_t(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) page.entries[i] = entries[i];
  const auto* p = reinterpret_cast<const uint8_t*>(&page);
  return {p, p + sizeof page};
}

// Runs the real window against stubbed services that record what it asks for. The window's state
// is reached through the global SixSeven(), so it is reset both before and after each test. The
// stubs capture this fixture and must not be called once it is gone.
class SixSevenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSixSeven();
    // The process id keeps test binaries running side by side from writing to the same file.
    file_ = fs::temp_directory_path() / ("kdp_6a7a_" + std::to_string(::getpid()) + ".UNC");
    CustodialServices& v = SixSeven().services;
    // Copies the request bytes, so a test can examine them after the sender's buffer is gone. The
    // 0 returned lets the send count as successful.
    v.sendRequest = [this](const void* request, int length, int kind, Hwnd) {
      sent_.emplace_back(static_cast<const uint8_t*>(request), static_cast<const uint8_t*>(request) + length);
      kinds_.push_back(kind);
      return 0;
    };
    v.subTraderId = [] { return uint16_t(0); };
    v.memberId = [] { return int32_t(450); };
    v.commentCodes = [] { return CommentCodes{{"01", "DELIVERY OK"}, {"02", "SHORT DELIVERY"}}; };
    v.toolbarButton = [](bool, bool) {};
    v.toMessageScreen = [](uint32_t, const void*, size_t) {};
    v.workspaceStepDone = [this] { ++steps_; };
    v.chooseSaveFile = [this](Hwnd, int kind) {
      savedKind_ = kind;
      return file_.string();
    };
    v.log = [](const std::string&) {};
    v.destroyed = [] {};
    // The services are in place before this call, so anything the window asks for while it is
    // being created reaches the stubs.
    ASSERT_EQ(Create6A7AAuthorisationWindow(0), 1);
    window_ = SixSeven().window;
    ASSERT_NE(window_, Hwnd{0});
  }
  void TearDown() override {
    // A test may already have closed the window, as the wrong total does, so it is destroyed only
    // if it still exists. Removing a file that was never written is no error either.
    if (IsWindow(window_)) DestroyWindow(window_);
    ResetSixSeven();
    fs::remove(file_);
  }
  int Rows() { return int(SendMessage(GetDlgItem(window_, kSixSevenList), LB_GETCOUNT, 0, 0)); }
  std::string Text(int id) { return GetDlgItemText(window_, id); }
  // SendMessage returns after the window has handled the message, so passing a pointer to a
  // temporary vector is sound.
  void Send(uint32_t message, const std::vector<uint8_t>& bytes, WParam w = kRequestDelivered) {
    SendMessage(window_, message, w, LParam(bytes.data()));
  }
  // The total is the number of records the window should have received in download pages. Held
  // updates are not part of it: Download passes 3 although four records result.
  void End(int32_t total) {
    protocol::CustodialEnd end{21602, total, {}};
    SendMessage(window_, kCustodialEndMessage, kRequestDelivered, LParam(&end));
  }
  // Leaves four records in the store: 11, 12 and 13 from the page, with 12 then changed by the
  // held update, and 14 added by it. A failed ASSERT here leaves this helper only, and the calling
  // test goes on.
  void Download() {
    SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
    ASSERT_EQ(sent_.size(), 1u);
    Send(kCustodialPageMessage, Page(21601, {Entry(11, 'B'), Entry(12, 'H'), Entry(13, 'B', 'Y')}));
    // Pushed while the download runs: held, then applied at its end.
    Send(kCustodialUpdateMessage, Page(21603, {Entry(12, 'B', 'N', 300), Entry(14, 'B')}));
    // Held updates are counted by entry, not by message: one page carrying 12 and 14 gives 2.
    EXPECT_EQ(SixSeven().store.held.size(), 2u);
    End(3);
  }
  // Takes an index into the store, not a list row. Each row carries its store index as item data,
  // so the search works in whichever view is showing.
  void Select(int storeIndex) {
    const Hwnd list = GetDlgItem(window_, kSixSevenList);
    for (int i = 0; i < Rows(); ++i)
      if (int(SendMessage(list, LB_GETITEMDATA, WParam(i), 0)) == storeIndex) SendMessage(list, LB_SETCURSEL, WParam(i), 0);
    // Setting the selection by message does not notify the parent, so the notification a click
    // would cause is sent by hand.
    SendMessage(window_, WM_COMMAND, MAKEWPARAM(kSixSevenList, LBN_SELCHANGE), LParam(list));
  }
  // Only the status, index, text and delivery result vary. The copy stops one byte short of the
  // zeroed field, so the text stays terminated.
  void ConfirmReply(int16_t status, uint16_t index, const char* text, WParam w = kRequestDelivered) {
    protocol::CustodialConfirmReply r{};
    r.code = 21605;
    r.status = status;
    r.recordIndex = index;
    std::strncpy(r.text, text, sizeof r.text - 1);
    SendMessage(window_, kCustodialConfirmReplyMessage, w, LParam(&r));
  }

  Hwnd window_ = 0;
  fs::path file_;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<int> kinds_;
  int steps_ = 0;
  int savedKind_ = 0;
};

TEST_F(SixSevenWindowTest, DownloadListsEveryRecordAndAppliesTheHeldUpdateAtItsEnd) {
  Download();
  EXPECT_EQ(kinds_[0], 104);
  EXPECT_EQ(sent_[0].size(), 8u);
  EXPECT_EQ(Text(kSixSevenReply), "Download Successful !!");
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Text(kSixSevenCount), "4");
  // Index 1 is record 12, downloaded with 100 and held with 300. A value of 100 here would mean
  // the held update was lost or applied too early.
  EXPECT_EQ(SixSeven().store.records[1].quantity, 300);  // the update replaced the downloaded fields
  EXPECT_TRUE(SixSeven().store.held.empty());
  EXPECT_FALSE(SixSeven().holding);
  EXPECT_EQ(steps_, 1);

  // Only 13 has the flag 'Y'. The unconfirmed view then shows 11, 12 and 14, with 12 present
  // because the held update turned its delivery from 'H' to 'B'.
  SendMessage(window_, WM_COMMAND, kSixSevenViewConf, 0);
  EXPECT_EQ(Rows(), 1);
  SendMessage(window_, WM_COMMAND, kSixSevenViewUnconf, 0);
  EXPECT_EQ(Rows(), 3);
  // 'B' to 'H' leaves the Unconfirmed list; an update of a record not listed removes nothing.
  Send(kCustodialUpdateMessage, Page(21603, {Entry(11, 'H'), Entry(13, 'H', 'Y')}));
  // Rows 12 and 14 remain. Record 13 was in the store but not in this view, so its update must
  // leave the row count alone.
  EXPECT_EQ(Rows(), 2);
}

TEST_F(SixSevenWindowTest, AWrongTotalDiscardsTheDownloadAndClosesTheWindow) {
  SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  Send(kCustodialPageMessage, Page(21601, {Entry(11, 'B')}));
  // One record arrived but two are announced, so the download cannot be complete.
  End(2);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(SixSeven().window, Hwnd{0});
  // The workspace is told the step is done after a failed download too, and exactly once.
  EXPECT_EQ(steps_, 1);
}

// Each row is built to reach one check. "12 5" has to read as 12, since 12 + 88 gives the record's
// 100. "1x" is refused as non-numeric although 1 + 99 would add up. For 30 and 70 the sum is
// right, but 30 is no multiple of 50. A unit of 0 skips the lot checks, while -1 marks an unknown
// scrip.
TEST(CustodialSubmitChecks, InTheirOrder) {
  CustodialConfirmRecord r;
  r.quantity = 100;
  struct Case {
    const char *physical, *depra, *cds;
    int32_t unit;
    const char* error;
  } cases[] = {{"0", "0", "100", 50, ""},
               {"12 5", "88", "0", 0, ""},
               {"1x", "0", "99", 1, "Qty : Non-Numeric"},
               {"0", "0", "99", 1, "Physical Qty + Dmat Qty Not equal to actual Qty  "},
               {"30", "70", "0", 50, "Physical Qty should be a multiple of market lot "},
               {"50", "25", "25", 50, "DmatDEPRA Qty should be a multiple of market lot "},
               {"0", "50", "50", 0, ""},
               {"0", "0", "100", -1, "Invalid ScripCode"}};
  for (const Case& c : cases)
    EXPECT_EQ(CheckCustodialSubmit(r, {"", c.physical, c.depra, c.cds}, c.unit).error, c.error) << c.physical;
  // Blank fields count as zero, which matches a default record and is a multiple of any lot.
  CustodialConfirmRecord zero;
  EXPECT_EQ(CheckCustodialSubmit(zero, {"", "", "", ""}, 10).error, "");
}

TEST_F(SixSevenWindowTest, TheReplyInItsStatusesAndAForeignIndex) {
  Download();
  SendMessage(window_, WM_COMMAND, kSixSevenViewUnconf, 0);
  // The record's scrip is not in the master: Submit refuses it.
  Select(0);
  EXPECT_EQ(Text(kSixSevenReply), "Invalid ScripCode");
  // 100 equals the record's quantity, so the split itself is right and the scrip alone causes the
  // refusal.
  SetDlgItemText(window_, kSixSevenCds, "100");
  SendMessage(window_, WM_COMMAND, kSixSevenSubmit, 0);
  // The single request is still the one from the download; Submit added none.
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(Text(kSixSevenReply), "Invalid ScripCode");

  // Sent as the checks would let it go: the reply table over the record in flight.
  struct Case {
    int16_t status;
    bool foreign;
    WParam w;
    char flag;
    int rowsAfter;
    const char* reply;
  } cases[] = {{5, false, kRequestDelivered, 'N', 3, "REFUSED BY HOST"},
               {0, true, kRequestDelivered, 'Y', 3, ""},  // passed over: the record as sent
               {0, false, kRequestFailed, 'N', 3, "Operation Failed"},
               {0, false, kRequestDelivered, 'Y', 2, "CONFIRMED"}};
  // The confirming case comes last because it takes the record off the unconfirmed list, and the
  // cases before it expect all three rows.
  for (const Case& c : cases) {
    SixSevenState& s = SixSeven();
    s.store.records[0].confirmFlag = 'N';
    // The copy has to be taken while the flag is still 'N'. It holds the state from before the
    // send, and a refused or failed reply must bring the record back to it.
    s.singleCopy = s.store.records[0];
    s.store.records[0].confirmFlag = 'Y';
    s.confirming = true;
    ASSERT_EQ(SendCustodialConfirmRequest(103, 0), 1);
    // Cleared so that a reply which is passed over shows as an empty line, not as the text of the
    // previous case.
    SetDlgItemText(window_, kSixSevenReply, "");
    // Record 0 is in flight and the store holds indexes 0 to 3, so 7 matches nothing. Such a reply
    // still ends the confirming state.
    ConfirmReply(c.status, c.foreign ? 7 : 0, c.reply, c.w);
    EXPECT_FALSE(s.confirming);
    EXPECT_EQ(s.store.records[0].confirmFlag, c.flag) << c.reply;
    EXPECT_EQ(Rows(), c.rowsAfter) << c.reply;
    EXPECT_EQ(Text(kSixSevenReply), c.reply);
  }
  EXPECT_EQ(SixSeven().store.records[0].confirmState, 2);
}

// The view is never switched, so the list still shows all four records. The save must choose by
// flag and leave out 13.
TEST_F(SixSevenWindowTest, SaveUnconfirmedWritesTheirLines) {
  Download();
  SendMessage(window_, WM_SYSCOMMAND, kSaveUnconfirmedCommand, 0);
  EXPECT_EQ(savedKind_, 27);
  std::ifstream in(file_, std::ios::binary);
  std::vector<std::string> lines;
  // The file is read in binary, so getline removes the line feed but leaves the carriage return.
  // The line feed is put back below before the line is parsed.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);  // 11, 12 and the held 14
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), kCustodialLineLength + 1);  // the CR kept
    CustodialBatchRecord b;
    EXPECT_TRUE(ReadCustodialConfirmLine(line + "\n", b));
    // 450 is what the memberId stub returns.
    EXPECT_EQ(b.reportingMember, 450);
    EXPECT_EQ(b.confirmFlag, 'N');
  }
}

TEST_F(SixSevenWindowTest, Screenshot) {
  char program[] = "workstation_auctions_custodial_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Download();
  Select(0);
  platform::PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An unset or empty variable falls back to a folder under the build directory.
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program;
  fs::create_directories(folder);
  const auto shots = display.WriteScreenshots(folder);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].filename().string().find("6A7A"), std::string::npos);
  EXPECT_GT(fs::file_size(shots[0]), 2000u);
}

}  // namespace
