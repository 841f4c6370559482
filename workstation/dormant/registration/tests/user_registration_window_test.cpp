// CLIENTREG driven by its messages: downloads that add up and that do not, a
// page that claims too much, an addition and its answers, the ".urg" save,
// the batch upload's load and submission with a refusal, and DELBOX.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/controls/bars.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/user_registration.h"
#include "testing/support/build_paths.h"
#include "workstation/dormant/registration/registration_deletion_window.h"
#include "workstation/dormant/registration/user_registration_window.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Builds a registration complete enough to be listed, shown in the form and saved. The last name
// carries a letter taken from the user number, so records can be told apart: user 1 gives "Raob",
// 2 gives "Raoc" and 7 gives "Raoh". The location state is in lower case, which lets the download
// test see TakePage turn it into capitals.
protocol::UserRegistrationBody Body(int32_t branch, int32_t user, char active = 'Y') {
  protocol::UserRegistrationBody b{};
  b.userType = 0;
  // The id packs pin, branch, user, program trading and vendor code in that order. As text, branch
  // 3 and user 1 give 4000010003001005: 400001, then 0003, 001, 0 and 05.
  b.userId = protocol::ComposeRegistrationUserId({400001, branch, user, 0, 5});
  protocol::SetFixedText(b.natureOfOffice, "Branch");
  protocol::SetFixedText(b.locationAddress, "12 Dalal Street");
  protocol::SetFixedText(b.locationCity, "Mumbai");
  protocol::SetFixedText(b.locationState, "maharashtra");
  b.locationPin = 400001;
  protocol::SetFixedText(b.firstName, "Asha");
  protocol::SetFixedText(b.middleName, "K");
  protocol::SetFixedText(b.lastName, "Rao" + std::string(1, char('a' + user % 26)));
  protocol::SetFixedText(b.relation, "Dealer");
  protocol::SetFixedText(b.dateOfBirth, "1980-05-01");
  protocol::SetFixedText(b.residenceAddress, "4 Marine Drive");
  protocol::SetFixedText(b.residenceCity, "Mumbai");
  protocol::SetFixedText(b.residenceState, "MAHARASHTRA");
  b.residencePin = 400020;
  b.active = active;
  protocol::SetFixedText(b.activationDate, "2026-01-02");
  protocol::SetFixedText(b.connectivity, "LAN");
  return b;
}

// Lays the bodies out as one download page and returns its raw bytes, the form in which the window
// receives a host record. A negative `claimed` writes the true count; another value writes a count
// that need not match. The caller must not pass more bodies than the page has entries, since the
// loop does not check.
std::vector<uint8_t> Page(std::vector<protocol::UserRegistrationBody> bodies, int32_t claimed = -1) {
  protocol::UserRegistrationDownloadRecord page{};
  page.code = 1163;
  page.count = claimed >= 0 ? claimed : int32_t(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    page.entries[i].body = bodies[i];
    // The stamp runs day, month, year, hour, minute, second, with the year counted from 1900: 126
    // is 2026, so the saved file shows 2026-01-02:10:30:00.
    page.entries[i].stamp = {2, 1, 126, 10, 30, 0};
  }
  const auto* p = reinterpret_cast<const uint8_t*>(&page);
  return {p, p + sizeof page};
}

// Makes the host's answer to an addition or change. `index` goes into the tag, by which a change
// finds its record, and status 0 means accepted. The stamp's hour is 11 where a downloaded record
// has 10, so a test can tell whether the stored stamp was replaced.
protocol::UserRegistrationReply Reply(int32_t code, uint16_t index, int16_t status, const char* text) {
  protocol::UserRegistrationReply r{};
  r.code = code;
  r.tag = {index, 0};
  r.status = status;
  protocol::SetFixedText(r.text, text);
  r.stamp = {17, 12, 126, 11, 0, 5};
  return r;
}

// The fixture stands in for the host and the shell by filling the window's services with lambdas.
// The registration state is one object for the whole process, so tests share it; destroying the
// window in TearDown is what empties its store and batch before the next test.
class UserRegistrationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run side by side from writing
    // into one another's files.
    folder_ = fs::temp_directory_path() / ("kdp_reg_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    RegistrationServices& v = UserRegistration().services;
    // The bytes are copied because the window builds its requests on the stack. The copy is stored
    // before `onSend_` runs, so a hook can read the new request from `sent_.back()`. The window
    // takes -1 as a failed send.
    v.sendRequest = [this](const void* request, int length, int kind, Hwnd) {
      sent_.emplace_back(static_cast<const uint8_t*>(request), static_cast<const uint8_t*>(request) + length);
      kinds_.push_back(kind);
      if (onSend_) onSend_();
      return refuseSend_ ? -1 : 1;
    };
    v.subTraderId = [] { return uint16_t(0); };
    // A fixed trading date lets the tests compare the activation and de-activation dates that the
    // window fills in.
    v.tradingDate = [] { return std::string("2026-12-17"); };
    v.toMessageScreen = [](uint32_t, const void*, size_t) {};
    v.toolbarButton = [](bool, bool) {};
    v.chooseBatchFile = [this](Hwnd) { return (folder_ / "in.CTP").string(); };
    v.chooseBatchSaveFile = [this](Hwnd) { return (folder_ / "out.CTP").string(); };
    v.chooseUsersFile = [this](Hwnd) { return (folder_ / "users.urg").string(); };
    // This must be set before the window is created, because initialising the dialog already calls
    // it with 0. Going through the virtual method lets a derived fixture act when a box opens.
    v.deletionWindow = [this](Hwnd box) { OnDeletionWindow(box); };
    v.destroyed = [] {};
    window_ = CreateUserRegistrationWindow(0);
    ASSERT_NE(window_, Hwnd{0});
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    fs::remove_all(folder_);
  }
  virtual void OnDeletionWindow(Hwnd box) { deletionBox_ = box; }

  ListBox List(int id = kRegList) { return ListBox(GetDlgItem(window_, id)); }
  std::string Text(int id) { return GetDlgItemText(window_, id); }
  void Command(int id, int code = 0) { SendMessage(window_, WM_COMMAND, MAKEWPARAM(id, code), 0); }
  // Delivers a host record synchronously, so a temporary buffer passed here lives long enough. `w`
  // matters to the reply handlers, which take kRegFailed as a request lost on its way; the page
  // and end handlers ignore it, hence the 0 passed for them.
  void Send(uint32_t message, const void* record, WParam w = kRegAnswered) {
    SendMessage(window_, message, w, LParam(record));
  }
  // Plays a whole download: the command, a reply with status 0, the pages and the end record.
  // `total` is given apart from the pages so that a test can make the host's count disagree with
  // what arrived.
  void Download(std::vector<std::vector<protocol::UserRegistrationBody>> pages, int32_t total) {
    Command(kRegDownload);
    protocol::UserRegistrationDownloadReply reply{};
    reply.code = 1163;
    Send(kRegDownloadReplyMessage, &reply);
    for (auto& p : pages) Send(kRegPageMessage, Page(p).data(), 0);
    protocol::UserRegistrationEnd end{1164, total, {}};
    Send(kRegEndMessage, &end, 0);
  }
  // Fills the text fields and both states for a new user. The other controls, program trading and
  // connectivity among them, keep what they already hold.
  void FillForm() {
    for (auto [id, text] : std::vector<std::pair<int, const char*>>{{kRegPinCode, "560001"},
                                                                    {kRegBranchId, "3"},
                                                                    {kRegUserId, "9"},
                                                                    {kRegVendorCode, "2"},
                                                                    {kRegLocationAddress, "1 MG Road"},
                                                                    {kRegLocationCity, "Bangalore"},
                                                                    {kRegLocationPin, "560001"},
                                                                    {kRegFirstName, "Ravi"},
                                                                    {kRegMiddleName, "S"},
                                                                    {kRegLastName, "Iyer"},
                                                                    {kRegDateOfBirth, "1975-03-04"},
                                                                    {kRegResidenceAddress, "2 Brigade Road"},
                                                                    {kRegResidenceCity, "Bangalore"},
                                                                    {kRegResidencePin, "560025"}})
      SetDlgItemText(window_, id, text);
    // States are picked by their position in the list, so a change in the order of the states
    // would alter what these two calls select.
    ComboBox(GetDlgItem(window_, kRegLocationState)).SetCurSel(13);  // KARNATAKA
    ComboBox(GetDlgItem(window_, kRegResidenceState)).SetCurSel(13);
  }
  std::string FileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Hwnd window_ = 0;
  Hwnd deletionBox_ = 0;
  fs::path folder_;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<int> kinds_;
  std::function<void()> onSend_;
  bool refuseSend_ = false;
};

// Records arrive as 12/7, 3/1 and 12/2 over two pages and must be listed by branch and then user,
// which shows the list's order does not depend on arrival.
TEST_F(UserRegistrationWindowTest, DownloadFillsTheSortedListAndItsEndChecksTheCount) {
  Download({{Body(12, 7), Body(3, 1)}, {Body(12, 2)}}, 3);
  ASSERT_EQ(sent_.size(), 1u);
  ASSERT_EQ(sent_[0].size(), 12u);
  EXPECT_EQ(kinds_[0], 1163);
  // The last branch id sits at offset 10 of the 12-byte request. 9999 is the end branch the dialog
  // starts with, as the test typed nothing.
  EXPECT_EQ(protocol::LoadLe16(sent_[0].data() + 10), 9999u);
  EXPECT_EQ(Text(kRegStatus), " 3 Records Downloaded");
  ASSERT_EQ(List().Count(), 3);
  const RegistrationStore& store = UserRegistration().store;
  std::vector<int> branchUser;
  for (int i = 0; i < 3; ++i) {
    // An item's data is the record's slot in the store, not its place in the list, so the store
    // has to be read through it. Branch 3 with user 1 then becomes 3 * 100 + 1 = 301.
    const RegisteredUserRecord& r = store.records[List().ItemData(i)];
    branchUser.push_back(r.branchKey * 100 + r.userKey);
  }
  EXPECT_EQ(branchUser, (std::vector<int>{301, 1202, 1207}));
  EXPECT_EQ(protocol::FixedText(store.records[List().ItemData(0)].body.locationState), "MAHARASHTRA");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kRegAdd)));
}

// Two records arrive against a total of 3, so the end record empties the list again. A download
// without pages and with total 0 does add up, and it reports 0 records.
TEST_F(UserRegistrationWindowTest, DownloadsThatDoNotAddUpLeaveAnEmptyList) {
  Download({{Body(1, 1), Body(1, 2)}}, 3);
  EXPECT_EQ(Text(kRegStatus), "Mismatch in no. of records");
  EXPECT_EQ(List().Count(), 0);
  Download({}, 0);
  EXPECT_EQ(Text(kRegStatus), " 0 Records Downloaded");
  // A page claiming more than its room is not read, and the end then disagrees.
  Command(kRegDownload);
  Send(kRegPageMessage, Page({Body(1, 1)}, 5).data(), 0);
  // The page was dropped before its count was added, so the window has received 0 against the 5
  // announced here.
  protocol::UserRegistrationEnd end{1164, 5, {}};
  Send(kRegEndMessage, &end, 0);
  EXPECT_EQ(Text(kRegStatus), "Mismatch in no. of records");
  EXPECT_EQ(List().Count(), 0);
}

// Follows an addition from the form to the list: the bytes sent, the buttons held while the answer
// is awaited, the record stored on acceptance, and then a repeated and a failed answer, neither of
// which may add an item.
TEST_F(UserRegistrationWindowTest, AdditionIsStoredWhenTheHostTakesIt) {
  Download({{Body(1, 1)}}, 1);
  FillForm();
  Command(kRegAdd);
  ASSERT_EQ(sent_.size(), 2u);
  ASSERT_EQ(sent_[1].size(), 418u);
  EXPECT_EQ(protocol::LoadLe32(sent_[1].data()), 1161u);
  // The body starts at offset 8, after code and tag, and the id follows the two-byte user type,
  // which puts it at 10. Program trading was not set in the form and is expected as 0.
  EXPECT_EQ(protocol::LoadLe64(sent_[1].data() + 10), uint64_t(protocol::ComposeRegistrationUserId({560001, 3, 9, 0, 2})));
  // The form has no activation date for a new user; the window puts in the trading date before
  // sending.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent_[1].data() + 8 + 379)), "2026-12-17");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kRegAdd)));
  const protocol::UserRegistrationReply reply = Reply(1161, 0, 0, "User Registered");
  Send(kRegAddReplyMessage, &reply);
  EXPECT_EQ(Text(kRegStatus), "User Registered");
  EXPECT_EQ(List().Count(), 2);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kRegAdd)));
  // A second answer with no request outstanding changes nothing.
  Send(kRegAddReplyMessage, &reply);
  EXPECT_EQ(List().Count(), 2);
  // Failed on its way: the host error, nothing stored.
  Command(kRegAdd);
  // A failed request has no record, so null is passed. The window handles this case before it
  // looks at whether a request is outstanding.
  Send(kRegAddReplyMessage, nullptr, kRegFailed);
  EXPECT_EQ(Text(kRegStatus), "Host Error - Addition Request failed");
  EXPECT_EQ(List().Count(), 2);
}

// The two refused attempts must send nothing, so the change that finally passes is the second
// request after the download.
TEST_F(UserRegistrationWindowTest, ChangeActsOnTheCaretRecordAndNeedsANewAttribute) {
  Download({{Body(1, 1), Body(1, 2)}}, 2);
  const ListBox list = List();
  list.SetSel(1, true);
  // The window shows the record under the caret, and only if that item is selected, so the test
  // has to set both. The second item in order is user 2, whose last name is "Raoc".
  SendMessage(list.Handle(), LB_SETCARETINDEX, 1, 0);
  Command(kRegList, LBN_SELCHANGE);
  EXPECT_EQ(Text(kRegLastName), "Raoc");
  Command(kRegChange);
  EXPECT_EQ(Text(kRegStatus), "No Attributes updated.");
  SetDlgItemText(window_, kRegPhone, "2233445566");
  SetDlgItemText(window_, kRegPinCode, "400002");
  Command(kRegChange);
  EXPECT_EQ(Text(kRegStatus), "User Pin Code can not be changed.");
  SetDlgItemText(window_, kRegPinCode, "400001");
  Command(kRegChange);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(protocol::LoadLe32(sent_[1].data()), 1162u);
  const uint16_t index = protocol::LoadLe16(sent_[1].data() + 4);
  EXPECT_EQ(index, uint16_t(list.ItemData(1)));
  // An answer for another record is not this change's.
  protocol::UserRegistrationReply reply = Reply(1162, uint16_t(index + 1), 0, "Changed");
  Send(kRegChangeReplyMessage, &reply);
  EXPECT_NE(Text(kRegStatus), "Changed");
  reply = Reply(1162, index, 0, "Changed");
  Send(kRegChangeReplyMessage, &reply);
  EXPECT_EQ(Text(kRegStatus), "Changed");
  const RegisteredUserRecord& r = UserRegistration().store.records[index];
  EXPECT_EQ(protocol::FixedText(r.body.phone), "2233445566");
  // Hour 11 comes from the reply's stamp; the downloaded record had 10.
  EXPECT_EQ(r.stamp.hour, 11);
}

TEST_F(UserRegistrationWindowTest, FormCheckFailureSendsNothing) {
  FillForm();
  SetDlgItemText(window_, kRegPinCode, "099999");
  Command(kRegAdd);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(Text(kRegStatus), "Invalid Pin Code!");
}

TEST_F(UserRegistrationWindowTest, SaveRegisteredUsersWritesTheListInOrder) {
  Download({{Body(12, 7), Body(3, 1)}}, 2);
  // The command comes from the system menu, hence WM_SYSCOMMAND. Branch 12 was downloaded first,
  // yet branch 3 heads the file, because the records are written in list order.
  SendMessage(window_, WM_SYSCOMMAND, kRegSaveUsersCommand, 0);
  EXPECT_EQ(FileText(folder_ / "users.urg"),
            "KDP|4000010003001005|12 Dalal Street|Mumbai|MAHARASHTRA|400001|Branch||Asha|K|Raob|||Dealer|1980-05-01|"
            "2026-01-02||4 Marine Drive|Mumbai|MAHARASHTRA|400020|Y|LAN|2026-01-02:10:30:00|\n"
            "KDP|4000010012007005|12 Dalal Street|Mumbai|MAHARASHTRA|400001|Branch||Asha|K|Raoh|||Dealer|1980-05-01|"
            "2026-01-02||4 Marine Drive|Mumbai|MAHARASHTRA|400020|Y|LAN|2026-01-02:10:30:00|\n");
}

// Runs a batch from file to host. Accepted records move to the registered list, while the refused
// one stays in the batch with the host's text.
TEST_F(UserRegistrationWindowTest, BatchSubmissionMovesTheAcceptedAndKeepsTheRefused) {
  const std::string good = "|12 Dalal Street|Mumbai|MAHARASHTRA|400001|Branch||Asha|K|Rao|||Dealer|1980-05-01|"
                           "4 Marine Drive|Mumbai|MAHARASHTRA|400020|LAN|\n";
  {
    // The file holds four records and, after the first, an empty line. User 2 is rejected at
    // loading, the empty line is passed over, and user 4 counts although its line has no line end.
    // That leaves users 1, 3 and 4, the three records expected below.
    std::ofstream out(folder_ / "in.CTP");
    out << "0|400001|12|1|0|5" << good << "\n"
        << "0|400001|12|2|1|5" << good  // program trading 1 for KDP
        << "0|400001|12|3|0|5" << good << "0|400001|12|4|0|5" << good.substr(0, good.size() - 1);
  }
  // The tab is set before the notification is sent because the window reads the current tab and
  // not the notification to decide which page to show.
  TabControl(GetDlgItem(window_, kRegTabs)).SetCurSel(1);
  NmHdr header{};
  header.idFrom = kRegTabs;
  header.code = TCN_SELCHANGE;
  SendMessage(window_, WM_NOTIFY, kRegTabs, LParam(&header));
  ASSERT_EQ(UserRegistration().mode, RegistrationMode::kBatchUpload);
  Command(kRegLoadFile);
  EXPECT_EQ(Text(kRegStatus), "3 Record(s) loaded from file");
  ASSERT_EQ(List(kRegBatchList).Count(), 3);
  SendMessage(List(kRegBatchList).Handle(), LB_SETSEL, 1, LParam(-1));
  // The host takes the first and third, refuses the second.
  Command(kRegSubmit);
  ASSERT_EQ(sent_.size(), 1u);
  // One request is outstanding at a time. Each answer names the slot found in the latest request,
  // so the next record must already have been sent when the loop comes round; after three answers
  // three requests have gone out.
  for (int16_t status : {0, 1, 0}) {
    const uint16_t slot = protocol::LoadLe16(sent_.back().data() + 4);
    const protocol::UserRegistrationReply reply = Reply(1161, slot, status, status ? "Duplicate User" : "Registered");
    Send(kRegAddReplyMessage, &reply);
  }
  EXPECT_EQ(sent_.size(), 3u);
  EXPECT_EQ(Text(kRegStatus), "Selected : 3  Submitted : 2");
  EXPECT_EQ(List(kRegBatchList).Count(), 1);
  EXPECT_EQ(List(kRegList).Count(), 2);
  const BatchRegistrationRecord& left = UserRegistration().batch[List(kRegBatchList).ItemData(0)];
  EXPECT_EQ(protocol::FixedText(left.hostText), "Duplicate User");
  // "Sa&ve" writes what is left in the batch form.
  Command(kRegSaveBatch);
  // User 3 was the second one submitted and was refused. Its line comes out just as it was read
  // in.
  EXPECT_EQ(FileText(folder_ / "out.CTP"), "0|400001|12|3|0|5" + good);
}

// The deletion box answers its own requests through the dispatcher's messages.
class RegistrationDeletionTest : public UserRegistrationWindowTest {
 protected:
  // Acts as the operator of the deletion box. A handle of 0 reports that no box is open, which
  // also happens while the main window is being created, so nothing is posted then. The commands
  // are posted and not sent, so they wait until the box takes messages from the queue.
  void OnDeletionWindow(Hwnd box) override {
    UserRegistrationWindowTest::OnDeletionWindow(box);
    if (!box) return;
    opened_ = true;
    PostMessage(box, WM_COMMAND, MAKEWPARAM(kDelSelectAll, 0), 0);  // all selected at opening: deselects
    // Selects everything again, so that the submission has records to send.
    PostMessage(box, WM_COMMAND, MAKEWPARAM(kDelSelectAll, 0), 0);
    PostMessage(box, WM_COMMAND, MAKEWPARAM(kDelSubmit, 0), 0);
  }
  bool opened_ = false;
  // Owns the answers until the test ends. They are posted as bare pointers and read later, so they
  // must outlive the hook that makes them.
  std::vector<std::unique_ptr<protocol::UserRegistrationReply>> replies_;
};

TEST_F(RegistrationDeletionTest, SelectedRegistrationsAreMarkedDeletedOneAfterAnother) {
  {
    // Answers the confirmation from a script, as no one is there to press a button. The temporary
    // stream closes at the end of the statement, so the file is complete before it is used.
    std::ofstream(folder_ / "answers.txt") << "box \"WARNING\" \"Do you want to delete the selected records?\" -> YES\n";
  }
  ::setenv("KDP_MSGBOX_SCRIPT", (folder_ / "answers.txt").c_str(), 1);
  ResetMessageBoxScript();
  Download({{Body(1, 1, 'Y'), Body(1, 2, 'N')}, {Body(1, 3, 'D')}}, 3);
  SendMessage(List().Handle(), LB_SETSEL, 1, LParam(-1));
  // Answers a deletion as soon as it is sent, using the record index from that request. With the
  // download counted, the third request is the second and last deletion, so the close command is
  // posted behind its answer and handled after it.
  onSend_ = [this] {
    if (sent_.size() < 2) return;
    const uint16_t index = protocol::LoadLe16(sent_.back().data() + 4);
    auto* reply = new protocol::UserRegistrationReply(Reply(1162, index, 0, "Deleted"));
    const Hwnd box = deletionBox_;
    PostMessage(box, kDelReplyMessage, kRegAnswered, LParam(reply));
    if (sent_.size() == 3) PostMessage(box, WM_COMMAND, MAKEWPARAM(kDelClose, 0), 0);
    replies_.emplace_back(reply);
  };
  Command(kRegDelete);
  ::unsetenv("KDP_MSGBOX_SCRIPT");
  ResetMessageBoxScript();
  ASSERT_TRUE(opened_);
  ASSERT_EQ(sent_.size(), 3u);  // the registration already deleted is not handed over
  const RegistrationStore& store = UserRegistration().store;
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(protocol::LoadLe32(sent_[i].data()), 1162u);
    // 378 is the offset of the active flag within the body, and the body starts at 8.
    EXPECT_EQ(sent_[i][8 + 378], 'D');
  }
  // 'Y' takes the trading date as its de-activation, 'N' keeps its own (empty here).
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent_[1].data() + 8 + 390)), "2026-12-17");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent_[2].data() + 8 + 390)), "");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.records[List().ItemData(i)].body.active, 'D');
  EXPECT_EQ(deletionBox_, Hwnd{0});  // closed: the mark is cleared
}

// A deleted registration cannot be deleted again, so when nothing else is selected the command
// ends with a status text and sends no request.
TEST_F(UserRegistrationWindowTest, OnlyDeletedRegistrationsSelectedOpensNoBox) {
  Download({{Body(1, 3, 'D')}}, 1);
  SendMessage(List().Handle(), LB_SETSEL, 1, LParam(-1));
  Command(kRegDelete);
  EXPECT_EQ(Text(kRegStatus), "Record Can Not Be Loaded For Active Terminal As \"Delete\"");
  EXPECT_EQ(sent_.size(), 1u);  // the download only
}

TEST_F(UserRegistrationWindowTest, Screenshot) {
  // A writable array, since argv takes char* and not const char*. The name is also used for the
  // screenshot folder.
  char program[] = "workstation_dormant_registration_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // The message toggles the window. It was created hidden, so this shows it.
  SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  Download({{Body(12, 7), Body(3, 1)}}, 2);
  // Lets the pending messages, painting among them, be handled before the picture is taken.
  platform::PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // A variable that is set but empty counts as not set and falls back to the build folder.
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program;
  fs::create_directories(folder);
  const auto shots = display.WriteScreenshots(folder);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_GT(fs::file_size(shots[0]), 2000u);
}

}  // namespace
