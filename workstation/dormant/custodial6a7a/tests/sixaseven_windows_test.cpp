// The broker's 6A7A windows driven by their messages: downloads that end
// with their total or off it, a fast entry with its reply (a foreign index
// dropped, a refusal that keeps the count), a custodian update moving a
// record to the non-updatable view, and the administrator's view holding a
// custodian page during its download.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/custodial.h"
#include "workstation/dormant/custodial6a7a/admin_6a7a_view.h"
#include "workstation/dormant/custodial6a7a/entry_6a7a_window.h"
#include "workstation/dormant/custodial6a7a/sorted_list_row.h"

using namespace platform;

namespace {

// An entry as the host would send it. `updatable` 0 puts the record in the entry window's own list
// and 2 in the non-updatable view.
protocol::CustodialConfirmEntry BrokerEntry(int32_t ctid, char flag = 'N', uint8_t updatable = 0) {
  SixASevenARecord r = EmptySixASevenRecord<SixASevenARecord>();
  r.scripCode = 500102;
  r.confirmationId = ctid;
  r.counterpartyCode = 2001;
  r.quantity = 10;
  r.contractValue = 1000;
  r.buySell = 'B';
  r.confirmFlag = flag;
  r.confirmState = updatable;
  r.deliveryMethod = 'B';
  // The blanks around the code are deliberate: the window has to trim them when it stores the
  // record, which the download test checks as "CL101".
  SetField(r.clientCode, "  CL" + std::to_string(ctid) + " ");
  return EntryFromRecord(r);
}

// Builds the bytes of one page. A `count` given by the caller is announced as it is, even when it
// differs from the entries supplied, so a test can send a page that claims too much.
std::vector<uint8_t> BrokerPage(int32_t code, const std::vector<protocol::CustodialConfirmEntry>& entries,
                                int32_t count = -1) {
  protocol::CustodialAdminDownloadRecord page{};
  page.code = code;
  page.count = count < 0 ? int32_t(entries.size()) : count;
  // A page has room for five entries; further ones are not copied and unused places stay zero.
  for (size_t i = 0; i < entries.size() && i < 5; ++i) page.entries[i] = entries[i];
  const auto* p = reinterpret_cast<const uint8_t*>(&page);
  return {p, p + sizeof page};
}

class SixASevenWindowsTest : public ::testing::Test {
 protected:
  // The windows, their stores and the services are global, so all of them are reset before each
  // test and the hooks are set anew with this fixture's recorders.
  void SetUp() override {
    ResetEntry6A7AWindow();
    ResetAdmin6A7A();
    ResetEntry6A7A();
    Alloc6A7ATable();
    SixASevenServices& v = SixASevenWindowServices();
    // Keeps a copy of the request bytes and its kind at the same position in both vectors, and
    // answers slot 0, which counts as sent; -1 would be a failure.
    v.sendRequest = [this](const void* request, int length, int kind, Hwnd) {
      sent_.emplace_back(static_cast<const uint8_t*>(request), static_cast<const uint8_t*>(request) + length);
      kinds_.push_back(kind);
      return 0;
    };
    v.subTraderId = [] { return uint16_t(3); };
    v.memberId = [] { return int32_t(1001); };
    v.settlementNumber = [](int32_t code) { return int16_t(code < 400000 ? 7 : 8); };
    // One known scrip with lot 1, so any whole quantity passes the lot check.
    v.scrip = [](int32_t code) -> std::optional<Scrip6A7AFacts> {
      if (code == 500102) return Scrip6A7AFacts{1, "T", "ALPHA2"};
      return std::nullopt;
    };
    v.toolbarButton = [](bool, bool) {};
    v.toMessageScreen = [](uint32_t, const void*, size_t) {};
    v.workspaceStepDone = [this] { ++steps_; };
    v.now = [] { return std::array<int, 5>{17, 12, 2026, 9, 30}; };
    v.firstTabShown = [](bool) {};
    v.log = [this](const std::string& line) { logs_.push_back(line); };
    v.destroyed = [](std::string_view) {};
    // The download state is shared outside the windows' own data, so the resets above are followed
    // by setting it to idle here.
    CustodialDownloadState() = kCustodialDownloadIdle;
  }
  // A test may have closed its window already, so a handle is checked before it is destroyed. This
  // happens while the fixture still exists, because the hooks called during destruction point to
  // its members.
  void TearDown() override {
    if (Entry6A7AWindow().window) DestroyWindow(Entry6A7AWindow().window);
    if (Admin6A7A().window) DestroyWindow(Admin6A7A().window);
    ResetEntry6A7AWindow();
    ResetAdmin6A7A();
  }
  // Read afresh on each call, since the window can close itself and be opened again within one
  // test.
  Hwnd Entry() { return Entry6A7AWindow().window; }
  int Rows(Hwnd window, int list) { return int(SendMessage(GetDlgItem(window, list), LB_GETCOUNT, 0, 0)); }
  // The message carries a bare pointer to the bytes. That works because SendMessage returns after
  // the window has handled it, while the vector is still alive.
  void Send(Hwnd window, uint32_t message, const std::vector<uint8_t>& bytes, WParam w = 0) {
    SendMessage(window, message, w, LParam(bytes.data()));
  }
  // The end message states how many records the host sent; the window compares it with what it
  // stored.
  void End(Hwnd window, int32_t total) {
    protocol::CustodialAdminEnd end{21502, total, {}};
    SendMessage(window, kSixASevenEnd, 0, LParam(&end));
  }
  // The first AM_SHOW_HIDE shows the window and sends the download request, 8 bytes of kind 104.
  // It expects exactly one request on record, so a test that opens the window again must clear
  // `sent_` and `kinds_` first.
  void OpenEntry() {
    ASSERT_EQ(Create6A7AEntryWindow(0), 1);
    SendMessage(Entry(), ipc::AM_SHOW_HIDE, 0, 0);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(kinds_[0], 104);
    EXPECT_EQ(sent_[0].size(), 8u);
  }
  // Pages of 5, 5 and 2: records 1 to 12, the twelfth non-updatable.
  void DownloadTwelve(int32_t total) {
    std::vector<protocol::CustodialConfirmEntry> all;
    // Numbers 101 to 112 in order, so number n lies at store index n - 101, which the sort test
    // relies on.
    for (int32_t i = 1; i <= 12; ++i) all.push_back(BrokerEntry(100 + i, 'N', i == 12 ? 2 : 0));
    Send(Entry(), kSixASevenPage, BrokerPage(21501, {all.begin(), all.begin() + 5}));
    Send(Entry(), kSixASevenPage, BrokerPage(21501, {all.begin() + 5, all.begin() + 10}));
    Send(Entry(), kSixASevenPage, BrokerPage(21501, {all.begin() + 10, all.end()}));
    End(Entry(), total);
  }
  // The host's answer to an add: status 0 accepts and 1 refuses, and `index` must repeat the
  // record index of the request for the reply to be taken.
  std::vector<uint8_t> AddReply(int16_t status, uint16_t index, int32_t ctid, const char* text) {
    protocol::CustodialConfirmAddReply r{};
    r.code = 21504;
    r.status = status;
    r.confirmationId = ctid;
    r.recordIndex = index;
    // The reply starts zeroed and one byte is held back, so a long text is cut but still ends in a
    // zero.
    std::strncpy(r.text, text, sizeof r.text - 1);
    r.settlementNumber = 245;
    std::memcpy(r.settlementDate, "2026-12-16", 10);
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return {p, p + sizeof r};
  }

  std::vector<std::vector<uint8_t>> sent_;
  std::vector<int> kinds_;
  std::vector<std::string> logs_;
  int steps_ = 0;
};

TEST_F(SixASevenWindowsTest, ADownloadOfTwelveListsThemAndOneOffClosesTheWindow) {
  OpenEntry();
  DownloadTwelve(12);
  EXPECT_EQ(GetDlgItemText(Entry(), kEntryReply), "Download Successful !!");
  // Twelve records arrive, but the last has state 2 and goes to the view, leaving 11 here and 1
  // there.
  EXPECT_EQ(Rows(Entry(), kEntryList), 11);
  EXPECT_EQ(Rows(Entry6A7AWindow().view, kViewList), 1);
  EXPECT_EQ(FieldText(Entry6A7AWindow().store.At(0).clientCode), "CL101");  // trimmed
  EXPECT_EQ(steps_, 1);

  SendMessage(Entry(), ipc::AM_SHOW_HIDE, 0, 0);  // closed
  EXPECT_EQ(Entry(), Hwnd{0});
  sent_.clear(), kinds_.clear();
  OpenEntry();
  // The same twelve records with a stated total of 11.
  DownloadTwelve(11);
  EXPECT_EQ(Entry(), Hwnd{0});  // the mismatch closed it
  // A page announcing more than five entries is dropped, never read past its end.
  sent_.clear(), kinds_.clear();
  OpenEntry();
  Send(Entry(), kSixASevenPage, BrokerPage(21501, {BrokerEntry(1)}, 6));
  EXPECT_EQ(Entry6A7AWindow().store.Count(), 0u);
}

TEST_F(SixASevenWindowsTest, AFastEntryWaitsOutsideTheStoreAndAnUpdateMovesItToTheView) {
  OpenEntry();
  DownloadTwelve(12);
  SetDlgItemText(Entry(), kEntryFastLine, "2001 B 100 500102 12.5 2026-12-14 B CLNT7 CN7 0");
  // Submitting sends the request and keeps the new record aside; it is stored when a matching
  // reply accepts it.
  SendMessage(Entry(), WM_COMMAND, kEntrySubmit, 0);
  ASSERT_EQ(sent_.size(), 2u);
  protocol::CustodialConfirmRequest request{};
  // Copied into a struct of its own because the recorded bytes have no guaranteed alignment for
  // it.
  std::memcpy(&request, sent_[1].data(), sizeof request);
  EXPECT_EQ(kinds_[1], 101);
  EXPECT_EQ(request.code, 21504);
  EXPECT_EQ(request.entry.contractValue, 1250);
  // The line names no settlement, so the number comes from the service, which gives 8 for 500102.
  EXPECT_EQ(request.entry.settlementNumber, 8);
  // The index sent is the store's count at that moment, 12 after the download.
  EXPECT_EQ(request.recordIndex, 12);
  EXPECT_EQ(request.subTraderId, 3);

  // A custodian page while the record waits appends at the count; the waiting record stays apart.
  Send(Entry(), kSixASevenUpdate, BrokerPage(21503, {BrokerEntry(900)}));
  EXPECT_EQ(Entry6A7AWindow().store.Count(), 13u);
  // Index 7 is not the 12 that was sent, so the reply is logged and dropped, and the record goes
  // on waiting.
  Send(Entry(), kSixASevenAddReply, AddReply(0, 7, 80101, "wrong index"), kSixASevenReplyReady);
  EXPECT_EQ(Entry6A7AWindow().store.Count(), 13u);
  ASSERT_FALSE(logs_.empty());
  // The reply is matched by the index sent, 12, although record 900 has taken that place
  // meanwhile. The accepted record is appended at the current count, 13, so neither overwrites the
  // other.
  Send(Entry(), kSixASevenAddReply, AddReply(0, 12, 80101, "6A7A Entry Added Successfully"), kSixASevenReplyReady);
  ASSERT_EQ(Entry6A7AWindow().store.Count(), 14u);
  EXPECT_EQ(Entry6A7AWindow().store.At(13).confirmationId, 80101);
  EXPECT_EQ(Entry6A7AWindow().store.At(12).confirmationId, 900);
  // The 11 updatable rows of the download, record 900 and the accepted entry.
  EXPECT_EQ(Rows(Entry(), kEntryList), 13);

  // Refused: the count stays.
  SetDlgItemText(Entry(), kEntryFastLine, "2001 B 100 500102 12.5 2026-12-14 B CLNT8 CN8 0");
  SendMessage(Entry(), WM_COMMAND, kEntrySubmit, 0);
  Send(Entry(), kSixASevenAddReply, AddReply(1, 14, 0, "Client Not Registered"), kSixASevenReplyReady);
  EXPECT_EQ(Entry6A7AWindow().store.Count(), 14u);
  EXPECT_EQ(GetDlgItemText(Entry(), kEntryReply), "Client Not Registered");

  // The update finds 80101 by its number and, as its state is now 2, takes it from the list (13 to
  // 12) and adds it to the view (1 to 2).
  Send(Entry(), kSixASevenUpdate, BrokerPage(21503, {BrokerEntry(80101, 'Y', 2)}));
  EXPECT_EQ(GetDlgItemText(Entry(), kEntryReply), "Confirmation From Custodian....");
  EXPECT_EQ(Rows(Entry(), kEntryList), 12);
  EXPECT_EQ(Rows(Entry6A7AWindow().view, kViewList), 2);
}

TEST_F(SixASevenWindowsTest, AnUpdateFindsItsRowInEverySortOrder) {
  OpenEntry();
  DownloadTwelve(12);
  const Hwnd list = GetDlgItem(Entry(), kEntryList);
  // Looks through the item data of all rows, independent of the sorted search under test.
  const auto listed = [&](uintptr_t storeIndex) {
    for (int i = 0, n = Rows(Entry(), kEntryList); i < n; ++i)
      if (uintptr_t(SendMessage(list, LB_GETITEMDATA, WParam(i), 0)) == storeIndex) return true;
    return false;
  };
  // Records 101 to 112 share their scrip and custodian: those orders fall back on the number.
  const struct {
    int sortButton;
    int32_t ctid;
  } cases[] = {{kEntrySortClient, 104}, {kEntrySortCustodian, 109}, {kEntrySortScrip, 101}, {kEntrySortClient, 111}};
  int rows = 11;
  for (const auto& c : cases) {
    SendMessage(Entry(), WM_COMMAND, WParam(c.sortButton), 0);
    // Checked before the update too, so that its absence afterwards proves the row was removed and
    // not missing from the start.
    ASSERT_TRUE(listed(size_t(c.ctid - 101))) << c.ctid;
    Send(Entry(), kSixASevenUpdate, BrokerPage(21503, {BrokerEntry(c.ctid, 'Y', 2)}));
    EXPECT_EQ(Rows(Entry(), kEntryList), --rows) << c.ctid;
    EXPECT_FALSE(listed(size_t(c.ctid - 101))) << c.ctid;
  }
  // The one record from the download and the four moved by the updates.
  EXPECT_EQ(Rows(Entry6A7AWindow().view, kViewList), 5);
}

TEST(SortedListRow, FindsARowByTheListsOrderAndOneOutOfPlaceByAScan) {
  // This test does without the fixture and so sets up a window system of its own.
  ScopedWindowSystem windows;
  // An owner-drawn list without the string style keeps the LPARAM of LB_ADDSTRING as item data,
  // and without sorting the rows stay in the order added.
  const Hwnd list = CreateWindowEx(0, WC_LISTBOX, "", LBS_OWNERDRAWFIXED, 0, 0, 100, 100, 0, 0, 0, nullptr);
  // Rows hold store indexes 0 to 5 in this order; index 3's keys changed after it was listed.
  const int keys[] = {10, 20, 30, 90, 40, 50};
  for (int i = 0; i < 6; ++i) SendMessage(list, LB_ADDSTRING, 0, LParam(i));
  const auto rowOf = [&](uintptr_t index) {
    return SortedListRowOf(list, index, [&](uintptr_t data) { return keys[data] - keys[index]; });
  };
  // The 90 at row 3 misleads the search for the keys behind it. For 40 it probes rows 3, 1 and 2
  // and stops at row 3, whose 90 is not equal, so the scan has to find row 4; 50 goes the same
  // way. The 90 itself is found by the search.
  for (uintptr_t i = 0; i < 6; ++i) EXPECT_EQ(rowOf(i), int(i)) << i;
  // All rows compare equal but none holds 7, so both passes run to the end and give -1.
  EXPECT_EQ(SortedListRowOf(list, 7, [](uintptr_t) { return 0; }), -1);
}

TEST_F(SixASevenWindowsTest, TheAdministratorsViewHoldsCustodianPagesDuringItsDownload) {
  ASSERT_EQ(Create6A7AAdminView(0), 1);
  const Hwnd admin = Admin6A7A().window;
  SendMessage(admin, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_EQ(CustodialDownloadState(), kCustodialDownloadRunning);
  Send(admin, kSixASevenPage, BrokerPage(21501, {BrokerEntry(1), BrokerEntry(2)}));
  // More than 100 held updates grow the held store.
  for (int32_t i = 0; i < 30; ++i)
    Send(admin, kSixASevenRecordPage,
         BrokerPage(21603, {BrokerEntry(1000 + 4 * i), BrokerEntry(1001 + 4 * i), BrokerEntry(1002 + 4 * i),
                            BrokerEntry(1003 + 4 * i), BrokerEntry(1, 'Y')}));
  // Thirty pages bring four new numbers each, 120 in all. Number 1 comes with every page but is
  // held once, which makes 121.
  EXPECT_EQ(Admin6A7A().held.size(), 121u);
  EXPECT_EQ(Admin6A7A().store.Count(), 2u);
  // The total is checked against the 2 downloaded records, not the held ones. The held records are
  // then merged: 120 are appended, giving 122, and number 1 updates the record at index 0 to 'Y'.
  End(admin, 2);
  EXPECT_EQ(CustodialDownloadState(), kCustodialDownloadIdle);
  EXPECT_EQ(Admin6A7A().store.Count(), 122u);
  EXPECT_EQ(Admin6A7A().store.At(0).confirmFlag, 'Y');
  EXPECT_EQ(GetDlgItemText(admin, kAdminCount), "122");
  // In the unconfirmed view a confirmation removes the row.
  SendMessage(admin, WM_COMMAND, kAdminUnconf, 0);
  // Of the 122 records, number 1 is already confirmed and is left out.
  EXPECT_EQ(Rows(admin, kAdminList), 121);
  Send(admin, kSixASevenUpdate, BrokerPage(21503, {BrokerEntry(2, 'Y')}));
  EXPECT_EQ(Rows(admin, kAdminList), 120);
}

}  // namespace
