// The batch confirmation: each line's checks against the stored record (one
// table over the load's messages), and the submission chain with its second
// record refused by the host and then a transport failure.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/auctions/custodial/custodial_authorisation_window.h"
#include "workstation/auctions/custodial/custodial_batch_lines.h"
#include "workstation/auctions/custodial/custodial_batch_window.h"

using namespace platform;

namespace {

// An odd id gets delivery method 'B' and an even one 'H', so 70001 and 70003 differ from 70002.
// The confirm flag keeps the record's default, which the chain test later expects to find
// restored.
CustodialConfirmRecord Stored(int32_t ctid) {
  CustodialConfirmRecord r;
  r.scripCode = 500102;
  r.confirmationId = ctid;
  r.counterpartyCode = 1002;
  r.quantity = 100;
  r.contractValue = 1'250'000;
  r.tradeId = 4001;
  r.buySell = 'B';
  r.deliveryMethod = ctid % 2 ? 'B' : 'H';
  r.settlementNumber = 245;
  SetField(r.contractDate, "2026-12-14");
  SetField(r.settlementDate, "2026-12-16");
  SetField(r.contractNumber, "CN" + std::to_string(ctid));
  SetField(r.clientCode, "INST1");
  r.blockDeal = 0;
  return r;
}

// Two codes are enough: the sample comment maps to "02", and "07" is free to serve as an unknown
// code.
const CommentCodes kCodes{{"01", "DELIVERY OK"}, {"02", "SHORT DELIVERY"}};

// A line of the stored record, its split and flag filled, then one change.
std::string Line(int32_t ctid, const std::function<void(std::string&)>& change = {}) {
  CustodialConfirmRecord r = Stored(ctid);
  r.confirmFlag = 'Y';
  // The whole quantity of 100 goes into one part of the split, so the unchanged line adds up and
  // passes.
  r.dematCdsQty = 100;
  SetField(r.comment, "SHORT DELIVERY");
  std::string line = CustodialConfirmLine(r, 1001, kCodes);
  // The change works on the finished text, so a test can produce a line that no stored record
  // would give.
  if (change) change(line);
  return line;
}

// Overwrites in place and stops at the end of the line, so the length stays the same. The two
// cases that must fail on length use insert and erase instead.
void Put(std::string& line, size_t at, std::string_view text) {
  for (size_t i = 0; i < text.size() && at + i < line.size(); ++i) line[at + i] = text[i];
}

TEST(ParseBatchConfirmLine, ChecksEachFieldInItsOrder) {
  CustodialStore store;
  ASSERT_TRUE(CreateCustodialStore(store));
  // The single stored record is what the lines are compared with. The case with id 70009 finds no
  // partner here and expects 1.
  AppendCustodialRecord(store, Stored(70001));
  // Offsets count from 0 in the line, for example 40 for the nine-digit quantity and 163 for the
  // last part of the split. A changed quantity of 101 also breaks the sum of the split, yet 3 is
  // expected and not 4, which pins the order of those two checks.
  struct Case {
    std::function<void(std::string&)> change;
    int result;
  } cases[] = {
      {{}, 0},
      {[](std::string& l) { Put(l, 114, "y"); }, 0},  // a small 'y' passes, as read
      {[](std::string& l) { Put(l, 4, "00070009"); }, 1},
      {[](std::string& l) { Put(l, 40, "000000101"); }, 3},
      {[](std::string& l) { Put(l, 163, "000000099"); }, 4},
      {[](std::string& l) { Put(l, 12, "500103"); }, 5},
      {[](std::string& l) { Put(l, 38, "H"); }, 8},
      {[](std::string& l) { Put(l, 39, "S"); }, 9},
      {[](std::string& l) { Put(l, 49, "2026-12-15"); }, 10},
      {[](std::string& l) { Put(l, 59, "000000000001250001"); }, 11},
      {[](std::string& l) { Put(l, 77, "X"); }, 12},
      {[](std::string& l) { Put(l, 114, "Q"); }, 14},
      {[](std::string& l) { Put(l, 115, "07"); }, 15},
      {[](std::string& l) { Put(l, 121, "246"); }, 16},
      {[](std::string& l) { Put(l, 124, "0004002"); }, 17},
      {[](std::string& l) { Put(l, 135, "2026-12-17"); }, 19},
      {[](std::string& l) { l.insert(0, " "); }, 20},
      {[](std::string& l) { l.erase(0, 1); }, 20},
      {[](std::string& l) { Put(l, 172, "1"); }, 22},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CustodialBatchRecord b;
    // Each case gets a newly built line and an empty batch record, so nothing carries over from
    // the case before.
    EXPECT_EQ(ParseBatchConfirmLine(Line(70001, cases[i].change), b, store, kCodes), cases[i].result) << "case " << i;
  }
  EXPECT_EQ(BatchLoadMessage(20), "Invalid number of parameters in record");
  EXPECT_EQ(BatchLoadMessage(22), "Invalid Type of Deal(1:Bloack Deal,0:Others)");
}

// Runs the real authorisation and batch windows with the services replaced by lambdas. Requests
// collect in sent_ instead of leaving the process, and a test plays the host by calling Answer
// after a request has been captured.
class BatchChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state is shared by the whole process, so it is reset here as well as in TearDown.
    ResetSixSeven();
    CustodialServices& v = SixSeven().services;
    v.sendRequest = [this](const void* request, int, int, Hwnd) {
      protocol::CustodialConfirmRequest r;
      // Copied at once, because the pointer is only known to be good during the call. Returning 0
      // reports a slot, that is, a queued request.
      std::memcpy(&r, request, sizeof r);
      sent_.push_back(r);
      return 0;
    };
    v.subTraderId = [] { return uint16_t(0); };
    v.memberId = [] { return int32_t(1001); };
    v.loggedOn = [] { return true; };
    v.commentCodes = [] { return kCodes; };
    v.toolbarButton = [](bool, bool) {};
    v.toMessageScreen = [](uint32_t, const void*, size_t) {};
    v.workspaceStepDone = [] {};
    v.log = [](const std::string&) {};
    v.destroyed = [] {};
    ASSERT_EQ(Create6A7AAuthorisationWindow(0), 1);
    SixSevenState& s = SixSeven();
    ASSERT_TRUE(CreateCustodialStore(s.store));
    // The records take store indexes 0 to 2 in this order, which is why the second one is read
    // later as records[1].
    for (int32_t ctid : {70001, 70002, 70003}) AppendCustodialRecord(s.store, Stored(ctid));
    batch_ = OpenBatchConfirmWindow(0);
    ASSERT_NE(batch_, Hwnd{0});
    s.batchWindow = batch_;
    // Three loaded records, listed and selected.
    for (int i = 0; i < 3; ++i) {
      // Table slot i, list row i and store index i all stand for id 70001 + i when a test starts.
      CustodialBatchRecord& b = BatchConfirm().table[size_t(i)];
      ASSERT_EQ(ParseBatchConfirmLine(Line(70001 + i), b, s.store, kCodes), 0);
      b.state = 1;
      // The row is given the table index as its value, not a pointer to text.
      SendMessage(GetDlgItem(batch_, kBatchConfirmList), LB_ADDSTRING, 0, LParam(i));
      SendMessage(GetDlgItem(batch_, kBatchConfirmList), LB_SETSEL, 1, LParam(i));
    }
  }
  void TearDown() override {
    // A test may already have closed a window, hence the IsWindow guards. The state is reset last,
    // since the handles are read from it.
    if (IsWindow(batch_)) DestroyWindow(batch_);
    if (IsWindow(SixSeven().window)) DestroyWindow(SixSeven().window);
    ResetSixSeven();
  }
  // The host's answer to the last request, then the batch window's outcome message it posted.
  void Answer(int16_t status, const char* text, WParam w = kRequestDelivered) {
    protocol::CustodialConfirmReply r{};
    r.code = 21605;
    r.status = status;
    // The reply echoes the index of the latest request, so at least one must have been captured:
    // back() on an empty vector is undefined.
    r.recordIndex = sent_.back().recordIndex;
    // The reply was zeroed and the last byte is left out of the copy, so the text stays terminated
    // even when it is cut.
    std::strncpy(r.text, text, sizeof r.text - 1);
    // SendMessage returns after the handler has run, so passing the address of a local is sound.
    // What the handler posts is handled by the loop below, and the next request has been captured
    // by the time Answer returns.
    SendMessage(SixSeven().window, kCustodialConfirmReplyMessage, w, LParam(&r));
    Message m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  int Rows() { return int(SendMessage(GetDlgItem(batch_, kBatchConfirmList), LB_GETCOUNT, 0, 0)); }
  std::string Reply() { return GetDlgItemText(batch_, kBatchConfirmReply); }

  Hwnd batch_ = 0;
  std::vector<protocol::CustodialConfirmRequest> sent_;
};

TEST_F(BatchChainTest, TheSecondRefusedStaysListedWithTheHostsText) {
  SubmitBatchFile();
  // One request at a time: the second is sent only after the first has been answered.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(SixSeven().holding);
  EXPECT_EQ(sent_[0].entry.confirmFlag, 'Y');
  EXPECT_STREQ(sent_[0].entry.comment, "SHORT DELIVERY");
  Answer(0, "OK");
  ASSERT_EQ(sent_.size(), 2u);
  Answer(3, "Rejected By Host");
  ASSERT_EQ(sent_.size(), 3u);
  Answer(0, "OK");
  // The accepted records leave the list, so the one row left is table slot 1, the refused record.
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(FieldText(BatchConfirm().table[1].replyText), "Rejected By Host");
  EXPECT_EQ(SixSeven().store.records[1].confirmFlag, 'N');  // restored
  // The two accepted records, 70001 and 70003, both have method 'B'; the refused 70002 has 'H' and
  // adds to neither number.
  EXPECT_EQ(Reply(), " 2 Bank and 0 PMS  6a7a(s) submitted");
  EXPECT_FALSE(SixSeven().holding);

  // The right button shows the refused record's text while it is down.
  ShowWindow(batch_, SW_SHOW);
  const Hwnd list = GetDlgItem(batch_, kBatchConfirmList);
  // Row 0 is now the refused record. The zero lParam of the mouse messages is the list's top left
  // corner, which lies in that row.
  SendMessage(list, LB_SETSEL, 1, 0);
  SendMessage(list, WM_RBUTTONDOWN, 0, 0);
  EXPECT_TRUE(IsWindowVisible(BatchConfirm().popup));
  EXPECT_EQ(GetWindowText(BatchConfirm().popup), "Rejected By Host");
  SendMessage(list, WM_RBUTTONUP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(BatchConfirm().popup));
  EXPECT_EQ(GetWindowText(BatchConfirm().popup), "");
}

TEST_F(BatchChainTest, ATransportFailureEndsTheSubmission) {
  SubmitBatchFile();
  Answer(0, "OK");
  Answer(0, "", kRequestFailed);
  // Unlike a refusal by the host, a failed delivery stops the chain: 70003 is not sent, and it
  // stays listed together with 70002.
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(Reply(), " 1 Bank and 0 PMS  6a7a(s) submitted");
  EXPECT_FALSE(SixSeven().holding);
}

}  // namespace
