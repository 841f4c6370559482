// The collateral addition window: the member master download with its end,
// the type-ahead, the amount checks, the addition with its reply, the save,
// and a screenshot.
#include <gtest/gtest.h>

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
#include "protocol/collateral.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/member/collateral_stores.h"
#include "workstation/limits/member/collateral_window.h"

namespace {

using platform::Hwnd;
using platform::LParam;

// Passes the address of the caller's object, not a copy, so that object has to live until the
// message has been handled.
template <class T>
LParam Body(const T& value) { return LParam(&value); }

// Holds the window together with records of what it sent and showed. Unlike stores and services,
// the window is not made in SetUp: each test calls Open, and one that needs members calls Download
// after it.
class CollateralWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stores and the window state are shared by all tests in the program, so both start empty
    // here, before the services are installed.
    ResetCollateralWindow();
    ASSERT_TRUE(AllocCollateralMasterData(nullptr));
    ASSERT_TRUE(AllocCollateralPdData(nullptr));
    InitCollateralMasterRecords(0);
    InitCollateralPdRecords(0);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    folder_ = std::filesystem::temp_directory_path() / ("kdp_collateral_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    // Saving does not create this subfolder; without it the report can't be opened, as a later
    // test shows.
    std::filesystem::create_directories(folder_ / "EXPORT");
    CollateralWindowServices& v = CollateralWindow().services;
    v.sendRequest = [this](const void* m, int length, Hwnd) {
      sent_.emplace_back(static_cast<const uint8_t*>(m), static_cast<const uint8_t*>(m) + length);
      return 0;
    };
    v.subTraderId = [] { return uint16_t(0); };
    v.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    v.checkToolbarButton = [this](int, bool check) { checked_ = check; };
    v.enableToolbarButton = [](int, bool) {};
    v.mainWindow = [] { return Hwnd{0}; };
    v.setWindowReady = [this] { ++ready_; };
    v.forwardToMessageScreen = [](int32_t, const void*, int) {};
    // A fixed trading date makes the report's file name predictable: COLL161226.cpd.
    v.tradingDate = [](int& d, int& m, int& y) { d = 16, m = 12, y = 2026; };
    // Backslashes in the requested name become slashes, so that a folder in the name is taken as a
    // folder on other systems too and ends up below the test's own.
    v.exportPath = [this](const std::string& name) {
      std::string n = name;
      std::replace(n.begin(), n.end(), '\\', '/');
      return folder_ / n;
    };
  }
  void TearDown() override {
    // The handle is still 0 if a test stopped before Open.
    if (window_) platform::DestroyWindow(window_);
    std::filesystem::remove_all(folder_);
  }
  // The show message sends the member query but leaves the window hidden until Download delivers
  // the members and a matching end.
  void Open() {
    window_ = CreateCollateralAdditionWindow(0);
    platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  }
  // Sends one page and then the end message. hostCount is what the end claims, so a value other
  // than members produces a mismatch. At most three members can be asked for, the length of the id
  // list.
  void Download(int16_t members, int32_t hostCount) {
    protocol::MemberMasterPage page{};
    page.code = protocol::kMemberMasterCode;
    std::strcpy(page.bankName, "KUDRIN BANK");
    page.entryCount = members;
    const int32_t ids[] = {1001, 1205, 1234};
    for (int i = 0; i < members; ++i) {
      page.entries[i].memberId = ids[i];
      std::snprintf(page.entries[i].memberName, 41, "Member %d", ids[i]);
      // The id is padded to seven digits, so 1001 has account SB0001001.
      std::snprintf(page.entries[i].accountNumber, 19, "SB%07d", ids[i]);
    }
    platform::SendMessage(window_, 2105, 0, Body(page));
    protocol::CollateralEnd end{protocol::kMemberMasterEndCode, hostCount, {}};
    platform::SendMessage(window_, 2111, 0, Body(end));
  }
  std::string Text(int id) { return platform::GetDlgItemText(window_, id); }
  void Type(int id, const std::string& text) { platform::SetDlgItemText(window_, id, text); }
  void Press(int id) { platform::SendMessage(window_, platform::WM_COMMAND, platform::WParam(id), 0); }
  // The character goes to the list control itself, as typing would, so the window's type-ahead
  // must pick it up from there.
  void Char(int list, char c) {
    platform::SendMessage(platform::GetDlgItem(window_, list), platform::WM_CHAR, platform::WParam(c), 0);
  }

  Hwnd window_ = 0;
  std::filesystem::path folder_;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<std::string> boxes_;
  bool checked_ = false;
  int ready_ = 0;
};

TEST_F(CollateralWindowTest, FirstShowAsksTheMembersAndTheirEndShowsTheWindow) {
  Open();
  ASSERT_EQ(sent_.size(), 1u);
  const uint8_t request[] = {0x75, 0x05, 0, 0, 0, 0, 0, 0};
  // The query is the member master code with zero as sub-trader, the value the service above
  // returns.
  EXPECT_EQ(sent_[0], std::vector<uint8_t>(request, request + 8));
  EXPECT_FALSE(platform::IsWindowVisible(window_));
  Download(3, 3);
  EXPECT_TRUE(platform::IsWindowVisible(window_));
  EXPECT_TRUE(checked_);
  EXPECT_EQ(ready_, 1);
  // Three members and the placeholder at index 0, so list positions equal indexes in the store.
  EXPECT_EQ(platform::SendDlgItemMessage(window_, kMemberIdList, platform::CB_GETCOUNT, 0, 0), 4);
  // Hide and show again: no second download.
  platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_EQ(sent_.size(), 1u);
  // The message toggles, so two of them bring the window back, this time at once and from the
  // stored members.
  EXPECT_TRUE(platform::IsWindowVisible(window_));
}

TEST_F(CollateralWindowTest, MismatchedEndAsksAgainOnTheNextShow) {
  Open();
  Download(3, 4);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Mismatch in downloaded and received No. of Records"});
  EXPECT_FALSE(platform::IsWindowVisible(window_));
  // Three entries arrived but the end claims four. The partial list is discarded, so the next show
  // starts a fresh download and cannot add to an incomplete one.
  EXPECT_EQ(Collateral().master.count, 0);
  platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(CollateralWindowTest, TypeAheadSelectsInBothListsUntilTheTimerEnds) {
  Open();
  Download(3, 3);
  Char(kMemberIdList, '1');
  Char(kMemberIdList, '2');
  // Index 2 because index 0 is the placeholder and 1 is member 1001.
  EXPECT_EQ(CollateralWindow().selected, 2);  // 1205, the first id beginning with 12
  EXPECT_EQ(Text(kMemberNameField), "Member 1205");
  EXPECT_EQ(Text(kBankNameField), "KUDRIN BANK");
  // The selection is carried over to the account list, where the same position belongs to the same
  // member.
  EXPECT_EQ(platform::SendDlgItemMessage(window_, kAccountList, platform::CB_GETCURSEL, 0, 0), 2);
  // This extends the prefix to 123, as the timer has not fired yet, and only 1234 begins with it.
  Char(kMemberIdList, '3');
  EXPECT_EQ(CollateralWindow().selected, 3);  // 123
  platform::SendMessage(window_, platform::WM_TIMER, kTypeAheadTimer, 0);
  EXPECT_TRUE(CollateralWindow().typeAhead.empty());
  // Without the timer clearing the prefix, this would search for 123S and find nothing. All
  // accounts begin with S, so the first member is taken.
  Char(kAccountList, 'S');  // a new prefix, by account
  EXPECT_EQ(CollateralWindow().selected, 1);
}

TEST_F(CollateralWindowTest, AmountChecksShowTheirTexts) {
  Open();
  Download(3, 3);
  // The cases follow the order of the checks: member first, then the amount, then its repetition,
  // and last whether the two agree. The first failure decides the text.
  struct Case {
    bool member;
    const char* amount;
    const char* again;
    const char* status;
  } const cases[] = {
      {false, "12.5", "12.5", "MemberID not selected"},
      {true, "", "", "No Amount entered"},
      {true, "12a", "12a", "Illegal Characters in Amount"},
      {true, "12.345", "12.345", "Invalid Amount"},
      {true, "12.5", "", "No Amount entered"},
      {true, "12.5", "12.50001", "Invalid Amount"},
      {true, "12.5", "12.6", "Amounts don't match"},
  };
  for (const Case& c : cases) {
    // For the case without a member, x matches no id, and the selection is then set back to the
    // placeholder in both the list and the window's state.
    Char(kMemberIdList, c.member ? '1' : 'x');
    if (!c.member) platform::SendDlgItemMessage(window_, kMemberIdList, platform::CB_SETCURSEL, 0, 0),
        CollateralWindow().selected = 0;
    // Ends the type-ahead between cases; otherwise the next 1 would be added to the old prefix and
    // search for 11.
    platform::SendMessage(window_, platform::WM_TIMER, kTypeAheadTimer, 0);
    Type(kAmountField, c.amount);
    Type(kReAmountField, c.again);
    Press(kCollateralSubmitButton);
    EXPECT_EQ(Text(kCollateralStatusLine), c.status) << c.amount << " / " << c.again;
  }
  // None of the refused amounts reached the host.
  EXPECT_EQ(sent_.size(), 1u);  // only the member master query
}

TEST_F(CollateralWindowTest, AdditionSendsPaiseAndTheReplyStoresTheRecord) {
  Open();
  Download(3, 3);
  Char(kMemberIdList, '1');
  Char(kMemberIdList, '2');
  Char(kMemberIdList, '3');
  Type(kAmountField, "12.5");
  Type(kReAmountField, "12.5");
  // The words follow the typing, before anything is submitted: 12.5 is twelve rupees and fifty
  // paise.
  EXPECT_EQ(Text(kRupeeWordsField), "Twelve");
  EXPECT_EQ(Text(kPaiseWordsField), "Fifty");
  Press(kCollateralSubmitButton);
  ASSERT_EQ(sent_.size(), 2u);
  ASSERT_EQ(sent_[1].size(), 80u);
  // Everything not written below must be zero, including the bytes after the end of each text. The
  // 64-bit amount starts at offset 12, so the fields follow one another without alignment padding.
  std::vector<uint8_t> golden(80, 0);
  const int32_t code = 1099, member = 1234;
  const int64_t paise = 1250;
  std::memcpy(&golden[0], &code, 4);
  std::memcpy(&golden[8], &member, 4);
  std::memcpy(&golden[12], &paise, 8);
  std::memcpy(&golden[20], "SB0001234", 9);
  std::memcpy(&golden[37], "Member 1234", 11);
  EXPECT_EQ(sent_[1], golden);
  EXPECT_EQ(Text(kCollateralStatusLine), "Please Wait!");
  // Submit stays disabled until an answer arrives, so the same amount can't be sent twice while
  // one is pending.
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(window_, kCollateralSubmitButton)));

  // Only the code and the time are filled in. The member, account and amount of the stored record
  // must therefore come from what the window kept of its request.
  protocol::CollateralAddReply reply{};
  reply.code = 1099;
  reply.day = 16, reply.month = 12, reply.year = 126, reply.hour = 9, reply.minute = 5, reply.second = 7;
  platform::SendMessage(window_, 2107, 1130, Body(reply));
  EXPECT_EQ(Text(kCollateralStatusLine), "Collateral Addition Successful");
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(window_, kCollateralSubmitButton)));
  // This store begins at index 0, unlike the member master with its placeholder.
  ASSERT_EQ(Collateral().pd.count, 1);
  EXPECT_EQ(Collateral().pd.records[0].amount, 1250);
  EXPECT_STREQ(Collateral().pd.records[0].accountNumber, "SB0001234");

  // A failed answer gives the buttons back.
  platform::SendMessage(window_, 2107, 1174, 0);
  // The failed answer has no body at all, so it must be recognised from the first message
  // parameter before the pointer is used.
  EXPECT_EQ(Text(kCollateralStatusLine), "Collateral Request Failed");
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(window_, kCollateralSaveButton)));

  Press(kCollateralSaveButton);
  const std::filesystem::path file = folder_ / "EXPORT" / "COLL161226.cpd";
  ASSERT_TRUE(std::filesystem::exists(file));
  // Saving after the failure still writes the earlier addition, which stays in the store.
  EXPECT_EQ(boxes_.back(), "Today's Collateral Addition Details Saved in " + file.string() + " File");
  std::ifstream in(file);
  std::string line;
  // Five heading lines come first; the sixth is the first record.
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  // The stored 1250 paise appears as 12.50, and the year 126 as 2026.
  EXPECT_EQ(line, "1     |SB0001234       |        12.50|          1234|                             Member 1234|"
                  "16-12-2026:09:05:07 |");
}

TEST_F(CollateralWindowTest, SaveWithoutTheExportFolderFails) {
  Open();
  std::filesystem::remove_all(folder_ / "EXPORT");
  // No download is needed for this: the button works on an empty store and a hidden window. The
  // folder is gone, so opening the file fails and the user is told in a box.
  Press(kCollateralSaveButton);
  EXPECT_EQ(boxes_.back(), "Collateral Details - File Open Failed");
}

TEST_F(CollateralWindowTest, Screenshot) {
  char program[] = "workstation_limits_member_tests";
  char* argv[] = {program, nullptr};
  // The offscreen display is started before the window is created, and no real screen is needed.
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Open();
  Download(3, 3);
  Char(kMemberIdList, '1');
  Char(kMemberIdList, '2');
  Type(kAmountField, "1234567890.75");
  Type(kReAmountField, "1234567890.75");
  // Messages still waiting are handled first, so that the picture shows the window in its finished
  // state.
  platform::PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An environment variable that is set but empty counts as unset, and the build folder is used.
  const std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir)
                                                   : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / program;
  std::filesystem::create_directories(folder);
  const auto shots = display.WriteScreenshots(folder);
  // Exactly one picture, because the collateral window is the only one open.
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].filename().string().find("Collateral"), std::string::npos);
  // Only a lower bound on the size; what the picture shows is not compared.
  EXPECT_GT(std::filesystem::file_size(shots[0]), 2000u);
}

}  // namespace
