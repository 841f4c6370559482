// The limits batches of "Trader Limit Details" as the administrator meets
// them: the window over four downloaded traders, the request slots in this
// process (each request read back from its slot, each reply handed to the
// window as the dispatcher hands it), the boxes answered by a script and
// written to a transcript. "&Apply" for a batch and for all traders,
// suspension cases and a suspension batch through "Trade Limits Access"
// (an expired limits password left unchanged sends nothing),
// "&Submit File" with a refused third row, a batch stalled for want of a
// slot, and an offscreen screenshot of an errors window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "platform/kernel/semaphore.h"
#include "platform/qt/display.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/admin/apply_limits_run.h"
#include "workstation/limits/admin/file_submit_run.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_controls.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_file_view.h"
#include "workstation/limits/admin/trader_suspension.h"
#include "workstation/shell/hostlink/host_link_state.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Index i is at once the row in the tables, the list item and the trader id 101 + i; the tests
// rely on these lining up.
constexpr int32_t kTraders[] = {101, 102, 103, 104};

// Runs the real window against request slots held in the fixture. A test presses a button, takes
// the request with Sent and delivers the reply with Answer, which is handled before it returns, so
// no thread or wait is needed. Tables, run states, hooks and link are shared by the whole process,
// hence the resets before and after each test.
class LimitsBatchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("kdp_limits_batches_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The stream is a temporary, closed at the end of this statement, so the script is on disk
    // before any box asks for it.
    std::ofstream(dir_ / "script.txt") << "box \"Confirmation\" -> YES\nbox \"Trade Limits : Warning \" -> YES\n"
                                          "box \"Trader Limits\" -> YES\nopen \"Load File\" -> \""
                                       << (dir_ / "limits.TRD").string() << "\"\n";
    ::setenv("KDP_MSGBOX_SCRIPT", (dir_ / "script.txt").c_str(), 1);
    ::setenv("KDP_MSGBOX_LOG", (dir_ / "boxes.txt").c_str(), 1);
    // Must follow the setenv calls, so that this test's script and log are used, not those of a
    // former test.
    ResetMessageBoxScript();
    HostLinkState& link = HostLink();
    // Points into the fixture itself, so TearDown must clear it before the fixture goes.
    link.requestView = &requests_;
    for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
    link.request_semaphore = Semaphore::CreateUnnamed(1, 1);
    // Posted messages are accepted and dropped; replies reach the window only through the tests'
    // own SendMessage calls.
    link.services.postMessage = [](Hwnd, uint32_t, WParam, LParam) { return true; };
    link.services.beep = [] {};
    TraderAdminServiceHooks().installFolder = [this] { return dir_; };

    ResetTraderLimitTables();
    // A batch left half done by a former test would otherwise be taken up again by the first reply
    // here.
    ApplyLimitsRunState() = ApplyLimitsRun{};
    SuspensionRunState() = SuspensionRun{};
    FileSubmitRunState() = FileSubmitRun{};
    // A fatal failure here skips the test body but still runs TearDown, which therefore has to
    // cope with window_ being 0.
    ASSERT_EQ(AllocTraderLimitTables(), 1);
    TraderLimitTables& t = TraderLimitTablesState();
    for (int i = 0; i < 4; ++i) {
      TraderLimitRecord& r = t.main[size_t(i)];
      r.traderId = kTraders[i];
      std::snprintf(r.alias, sizeof r.alias, "TRADER%d", kTraders[i]);
      // Bit 23 is set in 0x1FFFFFFF, so all four traders start active.
      SetFlagsFromRights(r, 0x1FFFFFFF, false);
      r.grossBuy = 500, r.grossSell = 400, r.netValue = 250;
      t.details[size_t(i)].traderId = kTraders[i];
      t.details[size_t(i)].NXActionId = 0x1FFFFFFF;
    }
    t.nextRow = 4;
    t.rowCount = 4;
    window_ = CreateTraderLimitDetailsWindow();
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
    // The item's parameter is its row in the main table, so item i shows trader kTraders[i].
    for (int i = 0; i < 4; ++i) List().InsertCallbackItem(i, LParam(i));
    EnableLimitEditControls(window_);
  }
  // Windows go first, while the tables and hooks they may use are still in place. The folder goes
  // last, after the script settings that name files in it are dropped.
  void TearDown() override {
    if (LoadFileErrorsBox() != 0) CloseLoadFileErrorsBox();
    if (AccessBoxWindow() != 0) DestroyWindow(AccessBoxWindow());
    DestroyWindow(window_);
    HostLink().requestView = nullptr;
    // The hook captured this fixture, so it must not outlive it.
    TraderAdminServiceHooks().installFolder = nullptr;
    ::unsetenv("KDP_MSGBOX_SCRIPT");
    ::unsetenv("KDP_MSGBOX_LOG");
    ResetMessageBoxScript();
    ResetTraderLimitTables();
    fs::remove_all(dir_);
  }

  ListView List() { return ListView(GetDlgItem(window_, kDetailsList)); }
  std::string ReplyLine() { return GetDlgItemText(window_, kDetailsReplyLine); }
  void Press(int id) { SendMessage(window_, WM_COMMAND, id, 0); }
  // The log of the boxes shown so far; empty when no box has written one yet.
  std::string Boxes() {
    std::ifstream in(dir_ / "boxes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A click on the first item, then the items selected.
  void Choose(const std::vector<int>& items) {
    // Index -1 addresses all items, so nothing from an earlier selection stays selected.
    List().Select(-1, false);
    List().Select(items.front(), true);
    NmHdr header{};
    header.hwndFrom = List().Handle();
    header.idFrom = kDetailsList;
    header.code = NM_CLICK;
    // The click is sent by hand because selecting an item in code is no click; it comes while only
    // the first item is selected.
    SendMessage(window_, WM_NOTIFY, kDetailsList, reinterpret_cast<LParam>(&header));
    for (int item : items) List().Select(item, true);
  }
  // The request waiting in its slot (empty when none), the slot freed as
  // the reply dispatcher frees it.
  std::vector<uint8_t> Sent() {
    // Takes one busy slot per call. Batches keep a single request under way, so a second call
    // right after shows whether another was sent too early.
    for (ipc::RequestSlot& slot : requests_.slots) {
      if (slot.status != ipc::kSlotBusy) continue;
      slot.status = ipc::kSlotFree;
      return std::vector<uint8_t>(slot.message, slot.message + slot.length);
    }
    return {};
  }
  static int32_t Field(const std::vector<uint8_t>& m, size_t at) {
    // A missing or short message gives -999, which fails the caller's comparison instead of
    // reading past the end.
    return m.size() >= at + 4 ? static_cast<int32_t>(protocol::LoadLe32(m.data() + at)) : -999;
  }
  // Builds the reply header the handlers read: code at 0, 16-bit status at 4 (0 is success), text
  // at 12. At most 39 characters are copied, so byte 51 stays zero and ends the text. SendMessage
  // returns after handling, so the local buffer lives long enough and a batch's next request is
  // already in its slot afterwards.
  void Answer(uint32_t message, int32_t code, int16_t status, const char* text) {
    uint8_t reply[52] = {};
    protocol::StoreLe32(reply, static_cast<uint32_t>(code));
    protocol::StoreLe16(reply + 4, static_cast<uint16_t>(status));
    std::strncpy(reinterpret_cast<char*>(reply + 12), text, 39);
    SendMessage(window_, message, ipc::kHandedAnswer, reinterpret_cast<LParam>(reply));
  }
  void Tab(int index) {
    TabControl(GetDlgItem(window_, kDetailsTabs)).SetCurSel(index);
    // Setting the current tab in code sends no TCN_SELCHANGE, so the notification is delivered
    // here as a user's click would do.
    NmHdr header{};
    header.idFrom = kDetailsTabs;
    header.code = TCN_SELCHANGE;
    SendMessage(window_, WM_NOTIFY, kDetailsTabs, reinterpret_cast<LParam>(&header));
  }
  std::string ErrorsText(int id) { return GetDlgItemText(LoadFileErrorsBox(), id); }
  std::vector<std::string> ErrorLines() {
    std::vector<std::string> lines;
    const ListBox list(GetDlgItem(LoadFileErrorsBox(), kLoadErrorsList));
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Text(i));
    return lines;
  }
  // The 22018 of the pending action once the access box took the password.
  void PasswordAccepted() {
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own check
    // of the request.
    ASSERT_NE(AccessBoxWindow(), 0u);
    uint8_t reply[52] = {};
    // Status stays 0, meaning the password was accepted. The box must then close itself and send
    // the action that was waiting for it.
    protocol::StoreLe32(reply, 22009);
    SendMessage(AccessBoxWindow(), kLimitsPasswordReply, ipc::kHandedAnswer, reinterpret_cast<LParam>(reply));
    EXPECT_EQ(AccessBoxWindow(), 0u);
  }

  fs::path dir_;
  Hwnd window_ = 0;
  // Stands in for the shared mapping; SetUp marks all its slots free.
  ipc::RequestMapping requests_{};
};

// A refusal does not stop an apply batch: trader 103 is still sent after 102 is refused, and the
// errors window sums up at the end. Each request leaves only when the reply to the one before has
// come.
TEST_F(LimitsBatchesTest, ApplyBatchOfThreeWithTheSecondRefused) {
  Choose({0, 1, 2});
  SetDlgItemText(window_, kPanelGrossBuy, "1");
  Press(kDetailsApplyButton);
  const int16_t statuses[3] = {0, 5, 0};
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> m = Sent();
    ASSERT_EQ(m.size(), 60u) << i;
    EXPECT_EQ(Field(m, 0), 22001);
    EXPECT_EQ(Field(m, 20), kTraders[i]);
    EXPECT_EQ(Field(m, 32), 1);
    // The alias comes from each trader's own row, not from the panel, which shows only the clicked
    // one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 4)), "TRADER" + std::to_string(kTraders[i]));
    // The button stays disabled while replies are due, so a second batch cannot start over the
    // first.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kDetailsApplyButton)));
    Answer(kLimitsSetReply, 22001, statuses[i], statuses[i] ? "Limit refused" : "Limits set");
  }
  EXPECT_TRUE(Sent().empty());
  const TraderLimitTables& t = TraderLimitTablesState();
  EXPECT_EQ(t.main[0].grossBuy, 1);
  // The table is changed on acceptance only: the refused trader keeps 500, as does the fourth,
  // which was not selected.
  EXPECT_EQ(t.main[1].grossBuy, 500);
  EXPECT_EQ(t.main[2].grossBuy, 1);
  EXPECT_EQ(t.main[3].grossBuy, 500);
  ASSERT_NE(LoadFileErrorsBox(), 0u);
  EXPECT_EQ(GetWindowText(LoadFileErrorsBox()), "Apply Limits - Errors");
  EXPECT_TRUE(IsWindowVisible(LoadFileErrorsBox()));
  EXPECT_EQ(ErrorsText(kLoadErrorsCount), "1");
  EXPECT_EQ(ErrorsText(kLoadErrorsTotal), "3");
  // The error code in the line is the status from the reply, here 5.
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Error applying limits for trader: 102 error code: 5"});
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kDetailsApplyButton)));
}

// Selecting the complete list turns the batch into a single request with target 0, after a box of
// its own.
TEST_F(LimitsBatchesTest, ApplyForAllTradersIsOneRequest) {
  Choose({0, 1, 2, 3});
  SetDlgItemText(window_, kPanelGrossSell, "7");
  Press(kDetailsApplyButton);
  EXPECT_NE(Boxes().find("The Set Limits will be applied for All your Traders."), std::string::npos);
  const std::vector<uint8_t> m = Sent();
  ASSERT_EQ(m.size(), 60u);
  EXPECT_EQ(Field(m, 20), 0);
  EXPECT_EQ(m[4], 0);  // no alias
  Answer(kLimitsSetReply, 22001, 0, "Limits set");
  EXPECT_TRUE(Sent().empty());
  // One accepted reply has to update all rows, since no reply per trader will follow.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TraderLimitTablesState().main[size_t(i)].grossSell, 7) << i;
  EXPECT_EQ(ReplyLine(), "Limits set");
}

TEST_F(LimitsBatchesTest, ApplyBatchStalledForWantOfASlot) {
  Choose({0, 1, 2});
  Press(kDetailsApplyButton);
  ASSERT_EQ(Field(Sent(), 20), 101);
  // Trader 101's reply now arrives with no slot free, so the send for 102 fails in the middle of
  // the batch.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotBusy;
  Answer(kLimitsSetReply, 22001, 0, "Limits set");
  // Two traders were still to go. Both are listed as not sent, the one that failed and the one
  // never tried.
  EXPECT_EQ(ReplyLine(), BatchStalledText(2));
  EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"Not sent for trader id: 102", "Not sent for trader id: 103"}));
  EXPECT_TRUE(IsWindowVisible(LoadFileErrorsBox()));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kDetailsApplyButton)));
  // The count must fall to 0, or the next command's reply would be taken for part of the stalled
  // batch.
  EXPECT_EQ(ApplyLimitsRunState().batchRemaining, 0);
  // A new command starts afresh.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
  Choose({3});
  Press(kDetailsApplyButton);
  // The slots had to be freed before this, both for the send and for Sent, which takes any busy
  // slot for a request.
  EXPECT_EQ(Field(Sent(), 20), 104);
}

struct SuspensionCase {
  const char* name;
  // One character per trader, in row order: Y is active, N suspended.
  const char* flags;  // active flags of the four traders
  std::vector<int> items;
  bool suspend;
  const char* reply;  // the reply line afterwards
  const char* box;    // a box text the command showed ("" none)
  SuspensionPending pending;
};

TEST_F(LimitsBatchesTest, SuspensionCases) {
  // The order of the checks shows in the box column. For a part of the list the confirmation comes
  // first and the "already" reply after it; for the whole list the "already" check comes first, so
  // no box appears. A mixed selection is refused only when it is a part: "YNYY" with all four
  // chosen goes ahead as suspend all.
  const std::vector<SuspensionCase> cases = {
      {"one already suspended", "NYYY", {0}, true, "Selected Trader Already Suspended.",
       "Trader No. 101 Will Be suspended.\\n Are You Sure?", SuspensionPending::kNone},
      {"one already active", "YYYY", {1}, false, "Selected Trader Already Active.",
       "Trader No. 102 Will Be Activated. \\nAre You Sure?", SuspensionPending::kNone},
      {"mixed selection", "NYYY", {0, 1}, true, "", "Please select either all suspended or all activated traders",
       SuspensionPending::kNone},
      {"several already suspended", "NNYY", {0, 1}, true, "Selected Trader Already Suspended.",
       "Multiple Traders Will Be Suspended. \\nAre You Sure?", SuspensionPending::kNone},
      {"all already suspended", "NNNN", {0, 1, 2, 3}, true, "All Traders Are Already Suspended.", "",
       SuspensionPending::kNone},
      {"all already active", "YYYY", {0, 1, 2, 3}, false, "All Traders Are Already Active.", "",
       SuspensionPending::kNone},
      {"all suspended", "YNYY", {0, 1, 2, 3}, true, "", "All Your Traders Will Be Suspended. \\nAre You Sure?",
       SuspensionPending::kSuspendAll},
      {"several activated", "NNYY", {0, 1}, false, "", "Multiple Traders Will Be Activated. \\nAre You Sure?",
       SuspensionPending::kSelected},
  };
  for (const SuspensionCase& c : cases) {
    for (int i = 0; i < 4; ++i) TraderLimitTablesState().main[size_t(i)].active = c.flags[i];
    // Removed so that Boxes holds this case's boxes alone; a text left from the case before could
    // satisfy the search.
    fs::remove(dir_ / "boxes.txt");
    ClearSuspensionFlags();
    Choose(c.items);
    Press(c.suspend ? kDetailsSuspendButton : kDetailsActivateButton);
    EXPECT_EQ(ReplyLine(), c.reply) << c.name;
    // The log writes a line break inside a text as a backslash and n, hence the doubled backslash
    // in the expected texts.
    if (*c.box) EXPECT_NE(Boxes().find(c.box), std::string::npos) << c.name << "\n" << Boxes();
    else EXPECT_EQ(Boxes().find("box "), std::string::npos) << c.name << "\n" << Boxes();
    EXPECT_EQ(PendingSuspension(), c.pending) << c.name;
    // The access box is open exactly when an action waits for the limits password.
    EXPECT_EQ(AccessBoxWindow() != 0, c.pending != SuspensionPending::kNone) << c.name;
    EXPECT_TRUE(Sent().empty()) << c.name;  // nothing goes before the password
    // Cancelling must drop the pending action; otherwise the next case would start with it still
    // set.
    if (AccessBoxWindow() != 0) SendMessage(AccessBoxWindow(), WM_COMMAND, kAccessCancelButton, 0);
    EXPECT_EQ(PendingSuspension(), SuspensionPending::kNone) << c.name;
  }
}

TEST_F(LimitsBatchesTest, SuspensionBatchOfThreeWithTheSecondRefused) {
  Choose({0, 1, 2});
  Press(kDetailsSuspendButton);
  ASSERT_EQ(PendingSuspension(), SuspensionPending::kSelected);
  // The password is asked once for the batch, not once per trader.
  PasswordAccepted();
  const int16_t statuses[3] = {0, 7, 0};
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> m = Sent();
    ASSERT_EQ(m.size(), 18u) << i;
    EXPECT_EQ(Field(m, 0), 22018);
    EXPECT_EQ(Field(m, 4), kTraders[i]);
    EXPECT_EQ(static_cast<uint32_t>(Field(m, 8)), 0x1F7FFFFFu);  // suspend: bit 23 cleared
    // Status 7 for trader 102 does not end the batch; 103 is sent next.
    Answer(kSuspensionReply, 22018, statuses[i], statuses[i] ? "Trader busy" : "Done");
  }
  EXPECT_TRUE(Sent().empty());
  const TraderLimitTables& t = TraderLimitTablesState();
  // Only accepted replies change the flag: 101 and 103 are suspended, 102 was refused, and 104 was
  // not selected.
  EXPECT_EQ(std::string({t.main[0].active, t.main[1].active, t.main[2].active, t.main[3].active}), "NYNY");
  EXPECT_EQ(TraderRowColour(t.main[0]), 0x0000FFu);  // red
  // The refusal of 102 is not told in this line; it shows in the errors window and in a box with
  // the host's text.
  EXPECT_EQ(ReplyLine(), "The Selected Trader/s Suspended Successfully");
  EXPECT_EQ(GetWindowText(LoadFileErrorsBox()), "Suspend Traders - Errors");
  EXPECT_EQ(ErrorsText(kLoadErrorsCount), "1");
  EXPECT_EQ(ErrorsText(kLoadErrorsTotal), "3");
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Host error for suspending trader id: 102"});
  EXPECT_NE(Boxes().find("caption=\"ERROR : SUSPENSION / ACTIVATION REPLY\" text=\"Trader busy\""), std::string::npos);
  EXPECT_EQ(PendingSuspension(), SuspensionPending::kNone);

  // Activating all: one request for target 0 with the active bit set.
  Choose({0, 1, 2, 3});
  // Two traders are active and two suspended by now, but the whole list is selected, so the
  // mixture is no obstacle.
  Press(kDetailsActivateButton);
  PasswordAccepted();
  const std::vector<uint8_t> m = Sent();
  EXPECT_EQ(Field(m, 4), 0);
  EXPECT_EQ(static_cast<uint32_t>(Field(m, 8)), 0x1FFFFFFFu);
  Answer(kSuspensionReply, 22018, 0, "Done");
  EXPECT_EQ(ReplyLine(), "All Traders Activated Successfully");
  // Trader 104 was never suspended, so equal colours show that the first row has lost its red.
  EXPECT_EQ(TraderRowColour(t.main[0]), TraderRowColour(t.main[3]));
}

TEST_F(LimitsBatchesTest, AnExpiredPasswordLeftUnchangedSendsNothing) {
  // Stands for the user leaving the expired password as it is; the return value decides whether
  // the action may go on.
  TraderAdminServiceHooks().changeExpiredLimitsPassword = [](Hwnd) { return false; };
  Choose({0});
  Press(kDetailsSuspendButton);
  uint8_t reply[52] = {};
  protocol::StoreLe32(reply, 22009);
  // Status 218 is the reply for an expired password; it makes the box call the hook above.
  protocol::StoreLe16(reply + 4, 218);
  SendMessage(AccessBoxWindow(), kLimitsPasswordReply, ipc::kHandedAnswer, reinterpret_cast<LParam>(reply));
  EXPECT_TRUE(Sent().empty());
  EXPECT_NE(AccessBoxWindow(), 0u);  // open for another try
  EXPECT_EQ(PendingSuspension(), SuspensionPending::kSelected);
  TraderAdminServiceHooks().changeExpiredLimitsPassword = [](Hwnd) { return true; };
  // The same reply again, now with the password changed: the suspension kept pending is sent at
  // once for trader 101.
  SendMessage(AccessBoxWindow(), kLimitsPasswordReply, ipc::kHandedAnswer, reinterpret_cast<LParam>(reply));
  EXPECT_EQ(Field(Sent(), 4), 101);
  // TearDown clears only the folder hook, so this one is put back here.
  TraderAdminServiceHooks().changeExpiredLimitsPassword = nullptr;
}

TEST_F(LimitsBatchesTest, FileWhoseThirdRowIsRefused) {
  std::ofstream file(dir_ / "limits.TRD");
  // Three heading lines come before the rows, and none of them counts as a record: fileCount is 4
  // below.
  file << "TraderWise Limits|1001|5-3-2026|\nh2\nh3\n";
  for (int32_t trader : kTraders)
    file << trader << "|TRADER" << trader << "|N|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|Y|N|N|9|9|9|-1|-1|-1|-1|0|||\n";
  // Closed before loading, or the window might read a file whose rows are still in the buffer.
  file.close();
  Tab(1);
  Press(kDetailsLoadFileButton);
  ASSERT_EQ(TraderLimitTablesState().fileCount, 4) << ReplyLine();
  Press(kDetailsSubmitFileButton);
  EXPECT_NE(Boxes().find("All records displayed will be submitted. Do you wish to continue?"), std::string::npos);
  // Unlike an apply batch, a file stops at its first refusal: 103 is refused and 104 is not sent.
  const int16_t statuses[3] = {0, 0, 9};
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> m = Sent();
    ASSERT_EQ(Field(m, 20), kTraders[i]) << i;
    // Gross buy comes from the file's row, not from the panel or the host table, where it is 500.
    EXPECT_EQ(Field(m, 32), 9);
    Answer(kLimitsSetReply, 22001, statuses[i], statuses[i] ? "Refused" : "Limits set");
  }
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ReplyLine(), "File can not be submitted.. Records submitted 2");
  const TraderLimitTables& t = TraderLimitTablesState();
  // Accepted rows leave the table and the rest move up, so 103 is now row 0 and the freed row 2 is
  // zeroed. This is what lets a second submit go on from the refused row without sending 101 and
  // 102 again.
  ASSERT_EQ(t.fileCount, 2);
  EXPECT_EQ(t.fileRows[0].traderId, 103);
  EXPECT_EQ(t.fileRows[1].traderId, 104);
  EXPECT_EQ(t.fileRows[2].traderId, 0);
  EXPECT_EQ(List().ItemCount(), 2);
  // Submitting again starts with the refused row; the host view downloads anew.
  Press(kDetailsSubmitFileButton);
  EXPECT_EQ(Field(Sent(), 20), 103);
  Answer(kLimitsSetReply, 22001, 0, "Limits set");
  EXPECT_EQ(Field(Sent(), 20), 104);
  Answer(kLimitsSetReply, 22001, 0, "Limits set");
  EXPECT_EQ(ReplyLine(), " File Submitted successfully");
  EXPECT_EQ(t.fileCount, 0);
  Tab(0);
  const std::vector<uint8_t> download = Sent();
  // The accepted rows changed limits at the host, so going back to the first tab must send a
  // download request (22003).
  EXPECT_EQ(Field(download, 0), 22003);
}

TEST_F(LimitsBatchesTest, ErrorsWindowScreenshot) {
  // A writable array because argv takes char*; it also names the screenshot folder below.
  char program[] = "workstation_limits_admin_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Choose({1, 2});
  Press(kDetailsApplyButton);
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(Sent().empty());
    // Statuses 11 and 12, so both traders are refused and the errors window has two lines to show.
    Answer(kLimitsSetReply, 22001, int16_t(11 + i), "Limit refused");
  }
  ASSERT_TRUE(IsWindowVisible(LoadFileErrorsBox()));
  EXPECT_EQ(ErrorsText(kLoadErrorsCount), "2");
  // Lets waiting messages, painting among them, be handled before the windows are captured.
  PumpMessages();
  const char* env = std::getenv("KDP_SCREENSHOT_DIR");
  // An unset or empty variable falls back to the build folder; both ways end in "batches".
  const fs::path folder = (env && *env ? fs::path(env) : fs::path(KDP_BUILD_DIR) / "screenshots" / program) / "batches";
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_GE(written.size(), 2u);  // the details window and "Apply Limits - Errors"
  // Only a lower bound on the file size, to catch an empty picture; the image itself is not
  // compared.
  for (const fs::path& file : written) EXPECT_GT(fs::file_size(file), 4000u);
}

}  // namespace
