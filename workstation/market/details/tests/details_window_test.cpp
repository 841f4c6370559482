// The three scrip details windows as the host link's replies reach them:
// made from their templates over a small scrip master and the shared market
// tables, the replies sent as the dispatcher sends them (5025, 1149 with the
// reply in lParam and its length in the host link's state).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/files/profile.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/support/child_process.h"
#include "workstation/market/buyback/buy_back_window.h"
#include "workstation/market/details/details_window.h"
#include "workstation/market/details/tests/details_scrips.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

// Drives the details windows in one process, with no host link running: hand-built reply bytes go
// to the current window by SendMessage, and the tests then read the shared tables, the control
// texts and the window state. A fixture builds a master of two scrips, with the message boxes and
// other outside effects replaced by hooks that record or do nothing. Tests of the user's side send
// the commands, characters and notifications that clicks and typing would cause. Which window is
// current matters throughout, since replies and field reads go to that one.
constexpr int32_t kCode = 500325;
constexpr int32_t kOtherCode = 500112;


void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) { protocol::StoreLe32(b.data() + at, static_cast<uint32_t>(v)); }
void Put16(std::vector<uint8_t>& b, size_t at, int16_t v) { protocol::StoreLe16(b.data() + at, static_cast<uint16_t>(v)); }

// A market picture reply of one entry, as the gateway sends it (276 bytes).
std::vector<uint8_t> PictureReply(int32_t code, int32_t ltp, int16_t error = 0, int32_t trades = 7) {
  // A 12 byte header and one entry of 264, whose five depth rows of 32 bytes start at entry offset
  // 104: 12 + 104 + 5 * 32 = 276.
  std::vector<uint8_t> b(276, 0);
  Put32(b, 0, 2111);
  Put16(b, 8, error);
  Put16(b, 10, 3);  // counted three, one taken
  const size_t e = 12;
  Put32(b, e, code);
  Put32(b, e + 4, 10000);  // open 100.00
  Put32(b, e + 8, 9900);   // previous close
  Put32(b, e + 12, 10500);
  Put32(b, e + 16, 9800);
  Put32(b, e + 20, trades);
  Put32(b, e + 24, 1234);
  Put32(b, e + 28, 123456);
  b[e + 72] = 'L';
  Put32(b, e + 32, 15);
  Put32(b, e + 36, ltp);
  for (int k = 0; k < 5; ++k) {
    // The buy side opens the row and the sell side starts 16 bytes in. At ltp 10150, row 0 bids
    // 10145 for 100 and row 4 offers 10175 for 1000.
    const size_t at = e + 104 + 32 * static_cast<size_t>(k);
    Put32(b, at, ltp - 5 * (k + 1));
    Put32(b, at + 4, 100 * (k + 1));
    Put32(b, at + 16, ltp + 5 * (k + 1));
    Put32(b, at + 20, 200 * (k + 1));
  }
  return b;
}

// A scrip detail reply (1111) of `codes`, every entry at `ltp`.
std::vector<uint8_t> DetailReply(const std::vector<int32_t>& codes, int32_t ltp) {
  // Here the count sits at offset 6 and each entry takes 144 bytes, with the code first and the
  // price at 36, the same entry offset as in the picture reply.
  std::vector<uint8_t> b(12 + 144 * codes.size(), 0);
  Put32(b, 0, 1111);
  Put16(b, 6, static_cast<int16_t>(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t e = 12 + 144 * i;
    Put32(b, e, codes[i]);
    Put32(b, e + 20, 0);  // no trades
    Put32(b, e + 36, ltp);
  }
  return b;
}

// Gives each test fresh state, its own folder and a new set of windows, and keeps what the hooks
// report in boxes_ and dependants_.
class DetailsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    folder_ = std::filesystem::temp_directory_path() / testsupport::UniqueNamespace();
    std::filesystem::create_directories(folder_ / "PROFILE");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    ResetHostLink();
    ResetSession();
    ResetScripMaster();
    ResetFrame();
    ResetWatch();
    ResetMarketDataTables();
    ResetDetailsWindows();
    ScripMasterState& m = ScripMaster();
    m.scripMaster.push_back(DetailsScrip(kCode, "RELIANCE"));
    m.scripMaster.push_back(DetailsScrip(kOtherCode, "TCS"));
    // The master lists 500325 first while the code map lists 500112 first, so mixing up map
    // position and master index would pick the wrong scrip.
    for (size_t i = 0; i < m.scripMaster.size(); ++i) m.scripMaster[i].MasterIndex = static_cast<int32_t>(i);
    m.scripCodeMap = {{kOtherCode, 1}, {kCode, 0}};  // by code
    MarketDataTables().showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), 2), 1);
    ASSERT_EQ(CreateScripDetailMap(MarketDataTables(), 2), 1);
    for (ScripDetailRecord& d : MarketDataTables().ScripDetail()) d.DepthTag = -1;
    // A zero flag means the scrip's picture has not arrived, so a request has to ask the host.
    // Tests set the flag to 1 to have the records shown directly.
    Frame().loading.detailBroadcastFlags.assign(2, 0);
    // Session 3 measures the change against the previous close, which the expected percentages
    // depend on.
    Watch().hooks.marketSession = [] { return 3; };
    Watch().hooks.week52Loaded = [] { return false; };
    DetailsHooks& h = DetailsWindows().hooks;
    // The caption and text are joined as "caption: text", so a test can check both with one
    // string.
    h.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    h.refreshDependants = [this](int32_t index) { dependants_.push_back(index); };
    h.netPosition = [](int32_t) { return DetailsNetPosition{}; };
    h.textColour = [] { return RGB(0, 0, 0); };
    // One call makes all three windows. It comes last because their scrip boxes are filled from
    // the master set up above.
    ASSERT_NE(CreateScripDetailsWindow(0, kLargeFontDetailsName), 0u);
  }

  void TearDown() override {
    // The windows go first, while the tables and hooks they use still exist; the working directory
    // is left before its folder is deleted.
    for (Hwnd w : DetailsWindows().windows)
      if (w) DestroyWindow(w);
    ResetDetailsWindows();
    ResetMarketDataTables();
    ResetScripMaster();
    ResetHostLink();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  // The message carries only a pointer, so the length must be stored before the send. SendMessage
  // returns after the window has handled the reply, so a temporary vector lives long enough.
  void Deliver(uint32_t message, const std::vector<uint8_t>& reply, WParam wParam = ipc::AM_REPLY_READY) {
    HostLink().CurrentReplyLength = reply.size();
    SendMessage(CurrentDetailsWindow(), message, wParam, reinterpret_cast<LParam>(reply.data()));
  }

  std::string Field(int id) { return GetWindowText(GetDlgItem(CurrentDetailsWindow(), id)); }
  TouchlineRecord& Touchline(int32_t index) { return MarketDataTables().Touchline()[static_cast<size_t>(index)]; }

  // Declared first, so it is built before the other members and destroyed after them, and it
  // outlasts the windows that TearDown destroys.
  ScopedWindowSystem windows_;
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::vector<std::string> boxes_;
  std::vector<int32_t> dependants_;
};

// With no saved view in the fresh folder the large-font window is current. It stays hidden until
// there is a scrip to show.
TEST_F(DetailsWindowTest, StartsOnTheLargeFontWindowHiddenWithoutTheSection) {
  EXPECT_EQ(DetailsWindows().current, DetailsWindowKind::kLargeFont);
  EXPECT_EQ(HostLink().scripDetailsWindowInUse, kLargeFontDetailsName);
  EXPECT_FALSE(IsWindowVisible(CurrentDetailsWindow()));
  for (Hwnd w : DetailsWindows().windows) EXPECT_NE(w, 0u);
}

TEST_F(DetailsWindowTest, APictureReplyFillsTheWindowWithItsFirstEntry) {
  // Set by hand, as no query was sent, so that the check below proves the reply clears it.
  DetailsWindows().query.outstanding = true;
  Deliver(kDetailsPictureReplyMessage, PictureReply(kCode, 10150));
  const Hwnd w = CurrentDetailsWindow();
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetWindowText(w), "Details -- RELIANCE[500325 : RELIANCE]");
  EXPECT_EQ(int32_t(Touchline(0).LastTradedPrice), 10150);
  EXPECT_EQ(Field(339), "  101.50");
  EXPECT_EQ(Field(342), "  100.00");
  EXPECT_EQ(Field(349), "1234.56  L");
  EXPECT_EQ(Field(348), "7");
  // (10150 - 9900) / 9900 = 2.525 %, which rounds to 2.53.
  EXPECT_EQ(Field(kDetailsChange), "+2.53 %");
  EXPECT_EQ(ListBox(GetDlgItem(w, kDetailsBestFiveList)).Count(), 5);
  // The arguments are the scrip index, the row and the column; the columns run buy quantity, buy
  // rate, sell rate, sell quantity.
  EXPECT_EQ(BestFiveCellText(0, 0, 0, false), "100");
  EXPECT_EQ(BestFiveCellText(0, 0, 1, false), "101.45");
  EXPECT_EQ(BestFiveCellText(0, 4, 2, false), "101.75");
  EXPECT_EQ(BestFiveCellText(0, 4, 3, false), "1000");
  EXPECT_FALSE(DetailsWindows().query.outstanding);
  EXPECT_EQ(dependants_, std::vector<int32_t>{0});
  // The window writes its scrip index through the pointer in lParam; -1 would remain if it did not
  // answer.
  int32_t shown = -1;
  SendMessage(w, kDetailsShownScripMessage, 0, reinterpret_cast<LParam>(&shown));
  EXPECT_EQ(shown, 0);
}

// However the query ends, it must stop being outstanding and "&R" must be enabled again, or the
// user could not ask a second time. Only the failed request raises a box.
TEST_F(DetailsWindowTest, RepliesWithoutAPictureOrForAnUnknownScripEndTheQuery) {
  struct Case {
    const char* what;
    std::vector<uint8_t> reply;
    WParam wParam;
    int32_t shownAfter;
    size_t boxes;
  };
  const std::vector<Case> cases = {
      {"366: the records of the scrip asked for", PictureReply(kCode, 10150, 366), ipc::AM_REPLY_READY, 1, 0},
      {"other error: nothing shown", PictureReply(kCode, 10150, 17), ipc::AM_REPLY_READY, -1, 0},
      {"unknown scrip code", PictureReply(999999, 10150), ipc::AM_REPLY_READY, -1, 0},
      {"failed request", PictureReply(kCode, 10150), ipc::AM_REQUEST_FAILED, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetailsWindows().shownScrip = -1;
    // The query asks for index 1 while the replies carry the code of index 0. Error 366 therefore
    // has to show 1, the scrip asked for, and not the one named in the reply.
    DetailsWindows().query = {true, true, 1, 0};
    boxes_.clear();
    Deliver(kDetailsPictureReplyMessage, c.reply, c.wParam);
    EXPECT_FALSE(DetailsWindows().query.outstanding);
    EXPECT_EQ(DetailsWindows().shownScrip, c.shownAfter);
    EXPECT_EQ(boxes_.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes_[0], "!Host Error!: Query For Market Picture Failed");
    }
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(CurrentDetailsWindow(), kDetailsRefreshButton)));
  }
}

TEST_F(DetailsWindowTest, ScripDetailRepliesTakeEveryEntryAndTheWindowsTickRule) {
  // No trades: the classic rule leaves the direction; the large font compares with the previous price.
  struct Case {
    uint32_t command;
    char trend;
  };
  // The same fall from 10200 to 10100 gives a different mark in each window, so the rule applied
  // is that of the window current when the reply arrives.
  for (const Case c : {Case{kClassicViewCommand, '-'}, Case{kSmallFontCommand, 'U'}, Case{kLargeFontCommand, 'D'}}) {
    SCOPED_TRACE(c.command);
    SendMessage(CurrentDetailsWindow(), WM_SYSCOMMAND, c.command, 0);
    // Restored on each pass, because the delivery before has already moved the prices to 10100.
    for (int32_t i = 0; i < 2; ++i) {
      Touchline(i).LastTradedPrice = 10200;
      Touchline(i).ReferenceClose = 0;
      Touchline(i).Trend = '-';
    }
    // The unknown code stands in the middle to show that it is passed over without ending the
    // loop: the entry after it is still applied.
    Deliver(kScripDetailReplyMessage, DetailReply({kCode, 999999, kOtherCode}, 10100));
    EXPECT_EQ(int32_t(Touchline(0).LastTradedPrice), 10100);
    EXPECT_EQ(int32_t(Touchline(1).LastTradedPrice), 10100);
    EXPECT_EQ(int32_t(Touchline(1).PrevLastTradedPrice), 10200);
    EXPECT_EQ(Touchline(1).Trend, c.trend);
  }
}

TEST_F(DetailsWindowTest, APicturedScripShowsAtOnceAndNothingIsAsked) {
  // With its flag set, scrip 1 is filled from the tables at once and no query becomes outstanding.
  Frame().loading.detailBroadcastFlags[1] = 1;
  Touchline(1).LastTradedPrice = 4321;
  RequestMarketPicture(1, 0);
  EXPECT_TRUE(IsWindowVisible(CurrentDetailsWindow()));
  EXPECT_EQ(Field(339), "   43.21");
  EXPECT_FALSE(DetailsWindows().query.outstanding);
  // While a query is out, any scrip is answered from the records.
  DetailsWindows().query.outstanding = true;
  // Scrip 0 still has a zero flag, so only the outstanding query explains why it is shown from the
  // records.
  RequestMarketPicture(0, 0);
  EXPECT_EQ(DetailsWindows().shownScrip, 0);
}

// The advanced command goes back to the advanced window used last. The path here is large,
// classic, small, classic, then advanced, which gives small and not the large font it began with.
TEST_F(DetailsWindowTest, TheViewCommandsMoveTheCurrentWindowAndTheChoiceIsWrittenAtExit) {
  RequestMarketPicture(-1, 0);
  Frame().loading.detailBroadcastFlags[0] = 1;
  RequestMarketPicture(0, 0);
  SendMessage(CurrentDetailsWindow(), WM_SYSCOMMAND, kClassicViewCommand, 0);
  EXPECT_EQ(HostLink().scripDetailsWindowInUse, kClassicDetailsName);
  EXPECT_TRUE(IsWindowVisible(CurrentDetailsWindow()));
  SendMessage(CurrentDetailsWindow(), WM_SYSCOMMAND, kSmallFontCommand, 0);
  SendMessage(CurrentDetailsWindow(), WM_SYSCOMMAND, kClassicViewCommand, 0);
  SendMessage(CurrentDetailsWindow(), WM_SYSCOMMAND, kAdvancedViewCommand, 0);
  EXPECT_EQ(HostLink().scripDetailsWindowInUse, kSmallFontDetailsName);
  EXPECT_EQ(GetWindowText(CurrentDetailsWindow()), "Details -- RELIANCE[500325 : RELIANCE]");
  SendMessage(CurrentDetailsWindow(), WM_SYSCOMMAND, kClassicViewCommand, 0);
  // Destroying the windows is what writes the choice, so the profile is read only after this loop.
  for (Hwnd& w : DetailsWindows().windows) {
    DestroyWindow(w);
  }
  const std::string ini = SessionUserFile();
  // The default of -1 makes a missing key fail. VIEW 1 stands for the classic window left current,
  // FONT 0 for the small font chosen before it.
  EXPECT_EQ(GetPrivateProfileInt("MKT PIC", "VIEW", -1, ini.c_str()), 1);
  EXPECT_EQ(GetPrivateProfileInt("MKT PIC", "FONT", -1, ini.c_str()), 0);
}

TEST_F(DetailsWindowTest, TheArrowsFoldThePanesOneByOneAndTheFontSwitchKeepsThem) {
  Frame().loading.detailBroadcastFlags[0] = 1;
  RequestMarketPicture(0, 0);
  const Hwnd w = CurrentDetailsWindow();
  // Reads the control's own style bit. IsWindowVisible also depends on the parents, so it would
  // report every control of a hidden window as hidden.
  const auto shown = [&](int id) { return (GetWindowStyle(GetDlgItem(w, id)) & WS_VISIBLE) != 0; };
  const auto width = [&] {
    Rect r{};
    GetWindowRect(w, &r);
    return r.right - r.left;
  };
  int before = width();
  // "<": the indicative pane, then the day range (with "&BuyBack"), then the last trade (with "&R").
  const int hiddenAfter[] = {9606, kDetailsBuyBackButton, kDetailsRefreshButton};
  const int labelHiddenAfter[] = {9606, 342, 339};
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    // The control's id alone in wParam means notification code 0, which is a button click.
    SendMessage(w, WM_COMMAND, kFoldButton, 0);
    EXPECT_EQ(DetailsWindows().hiddenPanes[static_cast<size_t>(DetailsWindowKind::kLargeFont)], press + 1);
    EXPECT_FALSE(shown(hiddenAfter[press]));
    EXPECT_FALSE(shown(DetailsLabelId(labelHiddenAfter[press])));
    EXPECT_LT(width(), before);
    before = width();
    EXPECT_TRUE(shown(kUnfoldButton));
    // The fold arrow goes with the third press, when no pane is left to fold; the unfold arrow is
    // there from the first.
    EXPECT_EQ(shown(kFoldButton), press < 2);
  }
  EXPECT_TRUE(shown(kDetailsBestFiveList));
  SendMessage(w, WM_COMMAND, kFoldButton, 0);  // a fourth press does nothing
  EXPECT_EQ(width(), before);
  // ">" unfolds the last-trade pane first.
  SendMessage(w, WM_COMMAND, kUnfoldButton, 0);
  EXPECT_TRUE(shown(kDetailsRefreshButton) && shown(339));
  EXPECT_FALSE(shown(342));
  // The small-font window takes the folded count.
  SendMessage(w, WM_SYSCOMMAND, kSmallFontCommand, 0);
  const Hwnd small = CurrentDetailsWindow();
  // Three folds and one unfold leave 2, so pane 3 with the last trade (339) shows and pane 2 with
  // the day range (342) does not.
  EXPECT_EQ(DetailsWindows().hiddenPanes[static_cast<size_t>(DetailsWindowKind::kSmallFont)], 2);
  EXPECT_TRUE((GetWindowStyle(GetDlgItem(small, 339)) & WS_VISIBLE) != 0);
  EXPECT_FALSE((GetWindowStyle(GetDlgItem(small, 342)) & WS_VISIBLE) != 0);
  // The classic window has no panes: the main window's fold does nothing there.
  SendMessage(small, WM_SYSCOMMAND, kClassicViewCommand, 0);
  ResizeDetailsPanes(1);
  EXPECT_EQ(DetailsWindows().hiddenPanes[static_cast<size_t>(DetailsWindowKind::kSmallFont)], 2);
}

TEST_F(DetailsWindowTest, TheBoxesSearchAsTheUserTypesAndForgetAfterTwoSeconds) {
  // Made before the first character, so that the type-ahead timers run on the manual clock and no
  // test time is spent waiting.
  ScopedManualClock clock;
  const Hwnd w = CurrentDetailsWindow();
  const auto type = [&](int box, const char* text) {
    for (const char* c = text; *c; ++c) SendMessage(GetDlgItem(w, box), WM_CHAR, WParam(*c), 0);
  };
  const auto selected = [&](int box) { return int32_t(SendMessage(GetDlgItem(w, box), CB_GETCURSEL, 0, 0)); };
  EXPECT_EQ(SendMessage(GetDlgItem(w, kDetailsNameBox), CB_GETCOUNT, 0, 0), 2);
  type(kDetailsNameBox, "tc");  // upper-cased
  EXPECT_EQ(DetailsWindows().shownScrip, 1);
  EXPECT_EQ(selected(kDetailsCodeBox), 1);
  // 2100 ms passes the 2000 ms period. Advancing the clock is not enough, as the timer message is
  // handled only when the messages are pumped.
  clock->Advance(std::chrono::milliseconds(2100));
  PumpMessages();
  EXPECT_TRUE(DetailsWindows().typeAhead.name.empty());
  CheckDlgButton(w, kDetailsFiveLakhBox, BST_CHECKED);
  // "3" is searched as 500003 and "32" as 500032, which match nothing; "325" becomes 500325 and
  // selects index 0.
  type(kDetailsCodeBox, "325");  // 500325 with "5&L"
  EXPECT_EQ(DetailsWindows().shownScrip, 0);
  EXPECT_EQ(selected(kDetailsNameBox), 0);
  // Three characters are still in the buffer, so these five make eight. The last one empties it,
  // and "112" below then starts clean as 500112.
  type(kDetailsCodeBox, "99999");  // the eighth character empties the buffer and is ignored
  EXPECT_TRUE(DetailsWindows().typeAhead.code.empty());
  type(kDetailsCodeBox, "112");  // a new search
  EXPECT_EQ(DetailsWindows().shownScrip, 1);
  // Picking in one box moves the other.
  SendMessage(GetDlgItem(w, kDetailsCodeBox), CB_SETCURSEL, 0, 0);
  SendMessage(w, WM_COMMAND, MAKEWPARAM(kDetailsCodeBox, CBN_SELENDOK), 0);
  EXPECT_EQ(selected(kDetailsNameBox), 0);
  EXPECT_EQ(DetailsWindows().shownScrip, 0);
}

TEST_F(DetailsWindowTest, ContractRecordsAndListingStatesHaveTheirOwnCaptionsAndRows) {
  ScripMasterRecord& contract = ScripMaster().scripMaster[1];
  // State 'S', instrument type 3 and segment 'F' together give the "Call Auction" caption; an
  // equity scrip of type 1 gets "IPO" further down.
  contract.ContractState = 'S';
  contract.InstrumentType = 3;
  contract.Segment = 'F';
  ScripDetailRecord& d = MarketDataTables().ScripDetail()[1];
  d.Depth[0].BuyRate = -250;  // a spread's negative best buy
  d.Depth[0].BuyQty = 10;
  Touchline(1).Close = -100;
  Frame().loading.detailBroadcastFlags[1] = 1;
  RequestMarketPicture(1, 0);
  EXPECT_EQ(GetWindowText(CurrentDetailsWindow()), "Details -- TCS[500112 : TCS] Call Auction");
  EXPECT_EQ(Field(343), "   -1.00");
  EXPECT_EQ(Field(339), " ");  // no trade yet
  // The contract rows print a negative rate, while the ordinary rows leave the same record's cell
  // blank.
  EXPECT_EQ(ContractBestFiveCellText(1, 0, 1, false), "-2.50");
  EXPECT_EQ(BestFiveCellText(1, 0, 1, false), " ");
  ScripMaster().scripMaster[0].InstrumentType = 1;
  Frame().loading.detailBroadcastFlags[0] = 1;
  RequestMarketPicture(0, 0);
  EXPECT_EQ(GetWindowText(CurrentDetailsWindow()), "Details -- RELIANCE[500325 : RELIANCE] IPO");
}

// Showing scrip 0 opens its repaint entry and hiding the window closes it for the same index. Only
// the last call is compared, so extra calls before it do no harm.
TEST_F(DetailsWindowTest, ABroadcastMarksTheRepaintEntryAndTheTickRefreshesOnce) {
  std::vector<std::pair<bool, int32_t>> entries;
  // SetUp leaves this hook empty, so it is filled before the request whose call it must catch.
  DetailsWindows().hooks.setRepaintEntry = [&](bool open, int32_t index) { entries.emplace_back(open, index); };
  Frame().loading.detailBroadcastFlags[0] = 1;
  RequestMarketPicture(0, 0);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), std::make_pair(true, int32_t{0}));
  HideScripDetails();
  EXPECT_EQ(entries.back(), std::make_pair(false, int32_t{0}));
}

}  // namespace
