/*
 * Drives the real limits window through its messages, with the host, message boxes and beeps
 * replaced by recorders. A test opens the window as administrator or as the trader himself, types
 * and presses buttons, hands in replies as raw bytes, and then checks the controls, the requests
 * sent and the limits kept. Window, master and limits are process-wide state, so the fixture
 * resets them before a test and destroys the window after it. Replies come only when a test
 * delivers them, which makes the state between request and reply visible.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/display.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/support/build_paths.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/engine/limit_notices.h"
#include "workstation/limits/windows/scrip_limit_requests.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"
#include "workstation/market/scrip_master_state.h"

namespace {

namespace fs = std::filesystem;
using platform::Hwnd;

// A message box the window asked for, kept instead of being shown.
struct Box {
  std::string text, caption;
};

struct MasterScrip {
  int32_t code;
  const char* id;
  const char* group;
};
// In master (scrip id) order; the code index is sorted by code.
const MasterScrip kScrips[] = {{500010, "ACC", "A"}, {500020, "BAJAJ", "B"}, {500030, "CIPLA", "A"},
                               {500040, "DLF", "CD"}, {500050, "EICHER", "T"}};

// Builds a zero-filled reply with code, status and text. The text offset differs by message: 10
// for the download replies and 12 for the set and copy replies. The text is copied without its
// terminator, so the length must leave a zero byte after it.
std::vector<uint8_t> Reply(int32_t code, size_t length, size_t textAt, int16_t status, const char* text) {
  std::vector<uint8_t> r(length, 0);
  protocol::StoreLe32(r.data(), uint32_t(code));
  protocol::StoreLe16(r.data() + 4, uint16_t(status));
  std::memcpy(r.data() + textAt, text, std::strlen(text));
  return r;
}

// Puts recorders in place of the window's services and offers short helpers to type, press and
// deliver. The service callbacks point to this object, so the window has to be gone before the
// fixture is.
class ScripWiseLimitsWindowTest : public ::testing::Test {
 protected:
  // The master is filled first, because the limit rows and the group table are built once the
  // limits can reach it as their source of scrips.
  void SetUp() override {
    ResetScripMaster();
    ScripMasterState& m = ScripMaster();
    for (const MasterScrip& s : kScrips) {
      ScripMasterRecord r{};
      r.ScripCode = s.code;
      std::strcpy(r.ScripId, s.id);
      std::strcpy(r.ScripName, (std::string(s.id) + " LTD").c_str());
      std::strcpy(r.DisplayName, s.id);
      std::strcpy(r.Group, s.group);
      r.Segment = 'E';
      // Taken before the record is added, so the first scrip gets index 0 and the code map can
      // reuse the same number.
      r.MasterIndex = int32_t(m.scripMaster.size());
      m.scripMaster.push_back(r);
      m.scripCodeMap.push_back({s.code, r.MasterIndex});
    }
    ResetLimits();
    // The span is made anew on a call, since one kept from earlier would dangle if the master's
    // vector moved its storage.
    Limits().sources.scrips = [] {
      const auto& s = ScripMaster().scripMaster;
      return std::span<const ScripMasterRecord>(s.data(), s.size());
    };
    Limits().LoadSelfLimitRows();
    Limits().AllocGroupLimitData();
    Limits().BuildGroupLimitTable();

    ResetScripWiseLimits();
    ScripWiseLimitsServices& v = ScripWiseLimits().services;
    // The bytes are copied, so a test can read a request after the sender's buffer is gone. The
    // result is 0 when a slot is free and -1 when not.
    v.sendRequest = [this](const void* m, int length, Hwnd) {
      const auto* b = static_cast<const uint8_t*>(m);
      sent_.emplace_back(b, b + length);
      return freeSlot_ ? 0 : -1;
    };
    v.subTraderId = [] { return uint16_t(0); };
    // Answers at once with answer_, so a confirmation can be tested both ways without a user.
    v.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back({std::string(text), std::string(caption)});
      return answer_;
    };
    v.beep = [this](int times) { beeps_ += times; };
    v.traderId = [this] { return loggedIn_; };
    v.firstSegmentCode = [] { return 601; };
    // The comma expression records the segment and then returns 1.
    v.sendScripDownload = [this](int32_t segment) { return downloads_.push_back(segment), 1; };
    // Trader 6 is missing on purpose: the copy test uses it as the unlisted target.
    v.traderIds = [] { return std::vector<int32_t>{101, 5, 7, 8, 9}; };
    v.focusOwner = [] {};
    v.copyTraderRow = [this](int32_t source, int32_t target) { copied_.push_back({source, target}); };
    v.traderRow = [](int32_t trader) { return trader; };
    v.registerReceiver = [](std::string_view, Hwnd) {};
    v.createWindow = [] { return CreateScripLimitsWindow(0); };
    v.forgetWindow = [] {};
    v.forwardToMessageScreen = [](int32_t, const void*, int) {};
    v.mainWindow = [] { return Hwnd{0}; };

    // The process id keeps test programs running at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("kdp-scripwise-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    AdminLogContext log;
    log.loggedTraderId = 200;
    log.memberNumber = 1001;
    log.installFolder = folder_;
    // A fixed clock, so the log doesn't depend on when the test runs.
    log.hostClock = [](int (&c)[6]) {
      const int at[6] = {10, 0, 0, 16, 12, 2026};
      std::memcpy(c, at, sizeof at);
    };
    log.report = [](const std::string&) {};
    StartAdminLogs(log);
    InstallScripLimitLogSources();
  }
  // The window goes first, while its services and the logs still work. The logs are stopped before
  // their hooks are cleared and their folder is deleted. The check on the handle covers a test
  // that leaves no window open.
  void TearDown() override {
    if (ScripWiseLimits().window) platform::DestroyWindow(ScripWiseLimits().window);
    StopAdminLogs();
    AdminLogSourceHooks() = {};
    fs::remove_all(folder_);
  }

  // Looked up on every use, because a window can be destroyed and opened again within a test.
  Hwnd W() const { return ScripWiseLimits().window; }
  std::string Text(int id) { return platform::GetDlgItemText(W(), id); }
  void Type(int id, const std::string& text) { platform::SetDlgItemText(W(), id, text); }
  void Press(int id) { platform::SendMessage(W(), platform::WM_COMMAND, platform::WParam(id), 0); }
  // Packs the control id in the low word and the notification code in the high word, with the
  // control's handle as lParam, as WM_COMMAND expects from a control.
  void Notify(int id, uint32_t code) {
    platform::SendMessage(W(), platform::WM_COMMAND, platform::MAKEWPARAM(uint16_t(id), uint16_t(code)),
                          platform::LParam(platform::GetDlgItem(W(), id)));
  }
  // As in Win32, setting the selection from code doesn't notify the parent, so the notification is
  // sent by hand. The scrips rise by id and by code alike, so a master index is also the position
  // in the code box.
  void Choose(int32_t masterIndex) {
    platform::SendDlgItemMessage(W(), kScripCodeBox, platform::CB_SETCURSEL, platform::WParam(masterIndex), 0);
    Notify(kScripCodeBox, platform::CBN_SELCHANGE);
  }
  // Goes to the control itself and not to the window, as a real key press would.
  void Char(int id, char c) { platform::SendMessage(platform::GetDlgItem(W(), id), platform::WM_CHAR, platform::WParam(c), 0); }
  // The default wParam 1130 stands for a reply that arrived; the failure test sends 1174 without a
  // body. SendMessage returns after the message is handled, so a temporary body lives long enough.
  void Deliver(uint32_t message, const std::vector<uint8_t>& body, platform::WParam wParam = 1130) {
    platform::SendMessage(W(), message, wParam, platform::LParam(body.data()));
  }
  int ListCount() { return int(platform::SendDlgItemMessage(W(), kScripLimitsList, platform::LB_GETCOUNT, 0, 0)); }
  int GroupCount() { return int(platform::SendDlgItemMessage(W(), kGroupBox, platform::CB_GETCOUNT, 0, 0)); }
  int32_t Word(const std::vector<uint8_t>& m, size_t at) { return int32_t(protocol::LoadLe32(m.data() + at)); }

  // Holds at most 50 entries of code, buy and sell: 12 + 50 * 12 = 612 bytes. More would write
  // past the end.
  std::vector<uint8_t> Page(std::vector<std::array<int32_t, 3>> entries) {
    std::vector<uint8_t> p(612, 0);
    protocol::StoreLe32(p.data(), 22005);
    protocol::StoreLe32(p.data() + 4, 601);
    protocol::StoreLe32(p.data() + 8, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
      for (size_t k = 0; k < 3; ++k) protocol::StoreLe32(p.data() + 12 + i * 12 + k * 4, uint32_t(entries[i][k]));
    return p;
  }
  std::vector<uint8_t> End(int32_t total) {
    std::vector<uint8_t> e(12, 0);
    protocol::StoreLe32(e.data(), 22015);
    protocol::StoreLe32(e.data() + 4, uint32_t(total));
    return e;
  }
  // Holds at most 25 entries: 54 + 25 * 20 = 554 bytes. A name may have up to three characters, so
  // that its 4-byte field keeps a zero at the end.
  std::vector<uint8_t> Groups(std::vector<std::tuple<const char*, int64_t, int64_t>> entries) {
    std::vector<uint8_t> r = Reply(22012, 554, 10, 0, "GroupWise Limits Downloaded");
    protocol::StoreLe32(r.data() + 50, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      std::memcpy(r.data() + 54 + i * 20, std::get<0>(entries[i]), std::strlen(std::get<0>(entries[i])));
      protocol::StoreLe64(r.data() + 58 + i * 20, uint64_t(std::get<1>(entries[i])));
      protocol::StoreLe64(r.data() + 66 + i * 20, uint64_t(std::get<2>(entries[i])));
    }
    return r;
  }
  // The administrator opens trader 101 whose download holds `entries`.
  void OpenAdministratorView(std::vector<std::array<int32_t, 3>> entries) {
    // The user logged in differs from the trader shown, which is what gives the administrator's
    // view; the tests of the trader's own view set both to 101.
    loggedIn_ = 200;
    OpenScripWiseLimits(101, "KDPTRADER");
    // A failed assertion leaves just this helper, and the calling test runs on.
    ASSERT_NE(W(), Hwnd{0});
    Deliver(kScripDownloadReply, Reply(22005, 50, 10, 0, "Scripwise Limits Download"));
    // No entries means no page: the end message alone then has to produce an empty list.
    if (!entries.empty()) Deliver(kScripDownloadPage, Page(entries));
    Deliver(kScripDownloadEnd, End(int32_t(entries.size())));
    Deliver(kGroupDownloadReply, Groups({{"A", 5, -1}, {"T", -1, 7}}));
  }

  // The service reads this when asked, so a test must set it before it opens the window.
  int32_t loggedIn_ = 200;
  bool freeSlot_ = true;
  int answer_ = platform::IDYES;
  int beeps_ = 0;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<int32_t> downloads_;
  std::vector<std::pair<int32_t, int32_t>> copied_;
  std::vector<Box> boxes_;
  fs::path folder_;
};

// Three entries are announced and two are stored, yet the download still matches its total. Only
// after that does the window ask for the groups, and the first group, "A", is shown with its
// limits 5 and -1.
TEST_F(ScripWiseLimitsWindowTest, AdministratorViewDownloadsTheShownTradersLimitsAndGroups) {
  OpenAdministratorView({{500010, 100, -1}, {999999, 1, 1}, {500030, 0, 50}});
  EXPECT_EQ(platform::GetWindowText(W()), "Scrip Limits TraderNo: 101 ->KDPTRADER");
  EXPECT_EQ(downloads_, std::vector<int32_t>{601});
  // One box for the scrip the master lacks; its entry still counts for the total.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Scripwise Limit scrip (999999) absent in Scrip Master");
  EXPECT_EQ(ListCount(), 2);
  // The group download names the trader shown, not the administrator.
  ASSERT_EQ(sent_.size(), 1u);
  // The request holds the code at offset 0, the segment at 4 and the trader at 8.
  EXPECT_EQ(Word(sent_[0], 0), 22012);
  EXPECT_EQ(Word(sent_[0], 4), 601);
  EXPECT_EQ(Word(sent_[0], 8), 101);
  EXPECT_EQ(GroupCount(), 3);  // A, B, T: never "CD"
  EXPECT_EQ(Text(kGroupBuyEdit), "5");
  EXPECT_EQ(Text(kGroupSellEdit), "-1");
  EXPECT_EQ(Text(kScripStatusLine), "GroupWise Limits Downloaded");
  EXPECT_GT(AdminLogEntryCounts().scripWise, 0);
  EXPECT_GT(AdminLogEntryCounts().groupWise, 0);
}

// Opening the window for another trader clears the old rows at once, before a page for the new
// trader arrives, so one trader's limits never stand under the other's caption.
TEST_F(ScripWiseLimitsWindowTest, ASecondTraderReopensTheWindowEmptyWithItsCaption) {
  OpenAdministratorView({{500010, 100, -1}});
  ASSERT_EQ(ListCount(), 1);
  OpenScripWiseLimits(5, "FIVE");
  EXPECT_EQ(platform::GetWindowText(W()), "Scrip Limits TraderNo: 5 ->FIVE");
  EXPECT_TRUE(platform::IsWindowVisible(W()));
  EXPECT_EQ(ListCount(), 0);
  EXPECT_EQ(downloads_.size(), 2u);
  OpenScripWiseLimits(0, "");  // trader 0 does nothing
  EXPECT_EQ(ScripWiseLimits().currentTrader, 5);
}

TEST_F(ScripWiseLimitsWindowTest, MismatchedDownloadLeavesTheListEmpty) {
  loggedIn_ = 200;
  OpenScripWiseLimits(101, "KDPTRADER");
  Deliver(kScripDownloadPage, Page({{500010, 1, 1}}));
  Deliver(kScripDownloadEnd, End(2));
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text, "Mismatch in No Of downloaded Records");
  EXPECT_EQ(ListCount(), 0);
  // The group limits are asked for only after a matching download, so nothing was sent.
  EXPECT_TRUE(sent_.empty());
}

// Follows one scrip through add, update and delete. The table and the list change when the host's
// reply comes, not when the button is pressed, and the close button is disabled until then.
TEST_F(ScripWiseLimitsWindowTest, AddUpdateAndDeleteAScripLimit) {
  OpenAdministratorView({{500010, 100, -1}});
  // Drops the group query sent while opening, so the counts below cover the edits alone.
  sent_.clear();
  Choose(1);  // BAJAJ
  EXPECT_EQ(Text(kScripNameField), "BAJAJ LTD");
  Type(kScripBuyEdit, "250");
  Type(kScripSellEdit, "-1");
  Press(kScripAddButton);
  ASSERT_EQ(sent_.size(), 1u);
  const auto added = BuildScripLimitsSetRequest(101, 500020, 250, -1, 'A', 0);
  EXPECT_EQ(sent_[0], std::vector<uint8_t>(added.begin(), added.end()));
  EXPECT_EQ(Text(kScripStatusLine), " Please Wait...");
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(W(), kScripCloseButton)));
  Deliver(kScripSetReply, Reply(22006, 52, 12, 0, "Scripwise Limit Set"));
  EXPECT_EQ(ListCount(), 2);
  EXPECT_EQ(Text(kScripStatusLine), "Scripwise Limit Set");
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(W(), kScripCloseButton)));

  Press(kScripAddButton);
  EXPECT_EQ(Text(kScripStatusLine), "Scrip Already Exists");
  Type(kScripBuyEdit, "300");
  Press(kScripUpdateButton);
  Deliver(kScripSetReply, Reply(22006, 52, 12, 0, "Scripwise Limit Updated"));
  // ACC from the download holds row 0, so the added BAJAJ is row 1. An update changes that row in
  // place and the list keeps two lines.
  EXPECT_EQ(ScripWiseLimits().table.Row(1)->buyLimitQty, 300);
  EXPECT_EQ(ListCount(), 2);

  answer_ = platform::IDNO;
  // The add and the update have already sent requests, so the deletion is judged by the
  // difference.
  const size_t before = sent_.size();
  Press(kScripDeleteButton);
  EXPECT_EQ(sent_.size(), before);  // "No" sends nothing
  answer_ = platform::IDYES;
  Press(kScripDeleteButton);
  EXPECT_EQ(boxes_.back().text, "Confirm Deletion of Scripwise Limit");
  ASSERT_EQ(sent_.size(), before + 1);
  // Byte 24 holds the command letter. The buy limit at offset 16 goes out as 0, although the edit
  // still held a quantity.
  EXPECT_EQ(sent_.back()[24], 'D');
  EXPECT_EQ(Word(sent_.back(), 16), 0);
  Deliver(kScripSetReply, Reply(22006, 52, 12, 0, "Scripwise Limit Deleted"));
  EXPECT_EQ(ListCount(), 1);
  EXPECT_EQ(ScripWiseLimits().table.Row(1)->scripCode, 0);  // stays in place, emptied
  EXPECT_EQ(AdminLogEntryCounts().scripWise, 4);  // the download's row and the three changes
}

TEST_F(ScripWiseLimitsWindowTest, ScripChecksRefuseWithTheirTexts) {
  OpenAdministratorView({{500010, 100, -1}});
  sent_.clear();
  // Scrip 0 is in the list, while 1 and 2 are not. An update therefore needs scrip 0 to reach the
  // text check for "-2", and a delete with empty edits complains about the list because it doesn't
  // check the quantities.
  const struct {
    int command;
    int32_t scrip;
    const char* buy;
    const char* sell;
    const char* status;
  } cases[] = {
      {kScripAddButton, 1, "-2", "5", "Invalid Buy Limit"},
      {kScripAddButton, 1, "5", "x", "Non-Numeric Scrip Sell Limit"},
      {kScripAddButton, 1, "", "5", "Invalid Scrip Buy Limit"},
      {kScripUpdateButton, 0, "-2", "5", "Invalid Scrip Buy Limit"},
      {kScripUpdateButton, 1, "5", "5", "This Scrip not present in List Box"},
      {kScripDeleteButton, 2, "", "", "This Scrip not present in List Box"},
  };
  for (const auto& c : cases) {
    Choose(c.scrip);
    // Typed after the choice, because choosing a scrip can fill the edits with its own limits.
    Type(kScripBuyEdit, c.buy);
    Type(kScripSellEdit, c.sell);
    Press(c.command);
    EXPECT_EQ(Text(kScripStatusLine), c.status) << c.buy << " " << c.sell;
  }
  EXPECT_TRUE(sent_.empty());
}

TEST_F(ScripWiseLimitsWindowTest, GroupApplyChecksAndReply) {
  OpenAdministratorView({});
  // An end without pages: the list stays empty and the groups are still asked.
  EXPECT_EQ(ListCount(), 0);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(Word(sent_[0], 0), 22012);
  const struct {
    const char* buy;
    const char* sell;
    const char* status;
    // A sentBuy of 0 marks a case that must be refused, so a case that is sent needs another buy
    // value.
    int64_t sentBuy, sentSell;
  } cases[] = {
      {"2000000000", "-1", " Please Wait...", 2'000'000'000, -1},
      {"2000000001", "1", "Groupwise Buy Limit exceeds 200 Lakh Crores", 0, 0},
      {"1", "-5", "Non-Numeric Groupwise Sell Value specified", 0, 0},
      {"", "1", "Invalid Groupwise Buy Value specified", 0, 0},
      {"-1", "12", " Please Wait...", -1, 12},
  };
  for (const auto& c : cases) {
    // Cleared for every case, so an accepted text must leave exactly one request and a refused one
    // none.
    sent_.clear();
    Type(kGroupBuyEdit, c.buy);
    Type(kGroupSellEdit, c.sell);
    Press(kGroupSetButton);
    EXPECT_EQ(Text(kScripStatusLine), c.status) << c.buy;
    if (c.sentBuy == 0) {
      EXPECT_TRUE(sent_.empty()) << c.buy;
      continue;
    }
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(Word(sent_[0], 0), 22013);
    EXPECT_EQ(Word(sent_[0], 8), 101);
    EXPECT_STREQ(reinterpret_cast<const char*>(sent_[0].data() + 12), "A");
    // Both limits travel as signed 64-bit numbers, buy at offset 16 and sell at 24, so -1 is read
    // back through a cast.
    EXPECT_EQ(int64_t(protocol::LoadLe64(sent_[0].data() + 16)), c.sentBuy);
    EXPECT_EQ(int64_t(protocol::LoadLe64(sent_[0].data() + 24)), c.sentSell);
  }
  // The reply brings no limits, just a status and a text. The -1 and 12 stored for "A" must
  // therefore come from the last request.
  Deliver(kGroupSetReply, Reply(22013, 52, 12, 0, "Done"));
  EXPECT_EQ(Text(kScripStatusLine), "Apply Successful");
  const GroupLimitRecord a = Limits().GroupRows()[size_t(Limits().FindGroupRow("A"))];
  EXPECT_EQ(a.buyLimitLakhs, -1.0);
  EXPECT_EQ(a.sellLimitLakhs, 12.0);
}

// All four kinds of reply must report their own failure text, beep three times and leave the close
// button usable, or the user could not leave the window.
TEST_F(ScripWiseLimitsWindowTest, RepliesThatFailedOnTheWay) {
  OpenAdministratorView({{500010, 1, 1}});
  const struct {
    uint32_t message;
    const char* status;
  } cases[] = {
      {kScripSetReply, "Host Error. Apply Failed"},
      {kGroupSetReply, "Host Error, Apply Failed"},
      {kScripDownloadReply, "Host Error.Scripwise Refresh  Failed"},
      {kGroupDownloadReply, "Host Error, unable to send GroupWise refresh query"},
  };
  for (const auto& c : cases) {
    beeps_ = 0;
    // The body is null, so the window has to decide from wParam 1174 before it reads anything.
    platform::SendMessage(W(), c.message, 1174, 0);
    EXPECT_EQ(Text(kScripStatusLine), c.status);
    EXPECT_EQ(beeps_, 3);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(W(), kScripCloseButton)));
  }
}

// Lower-case "ci" finds CIPLA, and the choice carries over to the name, the limits and the code
// box, where it is index 2.
TEST_F(ScripWiseLimitsWindowTest, TypeAheadFindsByIdAndByCode) {
  OpenAdministratorView({{500030, 40, 60}});
  Char(kScripIdBox, 'c');
  Char(kScripIdBox, 'i');
  EXPECT_EQ(Text(kScripNameField), "CIPLA LTD");
  EXPECT_EQ(Text(kScripBuyEdit), "40");  // its row is shown
  EXPECT_EQ(platform::SendDlgItemMessage(W(), kScripCodeBox, platform::CB_GETCURSEL, 0, 0), 2);
  // The timer message is sent by hand, so the test doesn't wait for the delay.
  platform::SendMessage(W(), platform::WM_TIMER, kScripIdTypeAheadTimer, 0);
  // The first five digits are enough: of the five codes, only 500050 starts with 50005.
  for (char c : std::string("50005")) Char(kScripCodeBox, c);
  EXPECT_EQ(Text(kScripNameField), "EICHER LTD");
}

// Plays the host for a copy to 5, 7, 8 and 9. Trader 7 is refused, so three rows are copied and
// the closing status names 7 alone.
TEST_F(ScripWiseLimitsWindowTest, CopyToTargetsOneAtATime) {
  OpenAdministratorView({});
  sent_.clear();
  Type(kCopyTargetsEdit, "5,7-9");
  Press(kCopyButton);
  std::vector<int32_t> targets;
  // Bounded by the four targets expected, and it ends early if a request fails to come, so a
  // stalled copy fails the comparison below instead of hanging.
  for (int i = 0; i < 4 && !sent_.empty(); ++i) {
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(Word(sent_[0], 0), 22014);
    targets.push_back(Word(sent_[0], 12));
    std::vector<uint8_t> reply = Reply(22014, 52, 12, 0, "Set same limits successful");
    protocol::StoreBe16(reply.data() + 4, i == 1 ? 1 : 0);  // the host refuses trader 7
    // Cleared before the "next" message, so a request sent too early would make two in the
    // following round.
    sent_.clear();
    platform::SendMessage(W(), kLimitsCopyNext, 0, 0);  // no second request while one is out
    Deliver(kLimitsCopyReply, reply);
  }
  EXPECT_EQ(targets, (std::vector<int32_t>{5, 7, 8, 9}));
  EXPECT_EQ(copied_.size(), 3u);
  EXPECT_EQ(Text(kScripStatusLine), "Same Limits could not be set for 7 ");
  // Trader 5 is listed and 6 is not; one unlisted trader refuses the whole text.
  Type(kCopyTargetsEdit, "5,6");
  Press(kCopyButton);
  EXPECT_EQ(Text(kScripStatusLine), "Invalid traders specified in request");
}

// With the trader himself logged in, the two rows come from limits already held here, with no
// download. The add and group set buttons are disabled, so he can look but not change.
TEST_F(ScripWiseLimitsWindowTest, TraderViewShowsOwnLimitsAndRemainingValues) {
  loggedIn_ = 101;
  Limits().CopyScripLimit(500020, 500, -1);
  Limits().CopyScripLimit(500050, 10, 20);
  Limits().ApplyGroupLimit("B", 101, 3, -1);
  OpenOwnGroupLimits();
  ASSERT_NE(W(), Hwnd{0});
  EXPECT_EQ(platform::GetWindowText(W()), "GroupWise Limits");
  EXPECT_EQ(ListCount(), 2);
  EXPECT_EQ(GroupCount(), 3);
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(W(), kScripAddButton)));
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(W(), kGroupSetButton)));
  EXPECT_TRUE(sent_.empty());  // the trader's own view asks the host nothing
}

// A changed limit reaches the open window only through a notice, which the test sends itself after
// changing the limits.
TEST_F(ScripWiseLimitsWindowTest, TheTradersNoticesRefreshHisOwnView) {
  loggedIn_ = 101;
  Limits().CopyScripLimit(500020, 500, -1);
  OpenOwnGroupLimits();
  ASSERT_EQ(ListCount(), 1);
  Limits().CopyScripLimit(500030, 10, 10);
  RefreshScripLimitWindows(kScripLimitChangeNotice);
  EXPECT_EQ(ListCount(), 2);
  Limits().ApplyGroupLimit("T", 101, 9, -1);
  RefreshScripLimitWindows(kGroupLimitsNotice);
  EXPECT_EQ(GroupCount(), 3);
  // The change was made to "T", but the refresh goes back to the first group, for which this test
  // set no limit.
  EXPECT_EQ(Text(kGroupBuyEdit), "-1");  // the first group, "A", shown again
}

// Draws both views off screen and saves a picture of either, checked by file name. The pictures go
// to the folder in KDP_SCREENSHOT_DIR, or below the build folder if that is unset or empty.
TEST_F(ScripWiseLimitsWindowTest, ScreenshotsOfBothViews) {
  // A writable array, because argv holds char* and not pointers to constant text. The same text
  // names the folder.
  char program[] = "workstation_limits_windows_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program;
  fs::create_directories(folder);

  OpenAdministratorView({{500010, 100, -1}, {500030, 2500, 1200}, {500050, 0, 75}});
  Choose(2);
  // Handles the waiting messages, so the window is painted before the picture is taken.
  platform::PumpMessages();
  auto shots = display.WriteScreenshots(folder);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].filename().string().find("Scrip_Limits"), std::string::npos) << shots[0];
  // Destroyed before the second view opens, so the next round again finds exactly one window.
  platform::DestroyWindow(W());

  loggedIn_ = 101;
  Limits().CopyScripLimit(500020, 500, -1);
  OpenOwnGroupLimits();
  platform::PumpMessages();
  shots = display.WriteScreenshots(folder);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].filename().string().find("GroupWise"), std::string::npos) << shots[0];
  // A very small file would mean that hardly anything was written.
  EXPECT_GT(fs::file_size(shots[0]), 2000u);
}

}  // namespace
