// The "Grab Odd Lots" window as the trader meets it: the window made from its
// template over a small scrip master, the host link's real shared objects
// and dispatchers in a namespace of the test's own, and a FakeZelm in this
// process that reads the requests from their slots, writes the answers and
// pushes the book pages as unsolicited messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/odd_lot.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/oddlot/odd_lot_book.h"
#include "workstation/orders/oddlot/odd_lot_grab_window.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/tests/host_link_pump.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// SetUp names this window as the link's main window and for the connection to the fake peer, and
// Pump runs messages for it. The three must agree, or replies would wait for a window that is not
// pumped.
constexpr Hwnd kMainWindow = 0x1001;
constexpr int32_t kAbcCode = 500010;
constexpr int32_t kDefCode = 500020;
// Too large for 32 bits, so the grab request's location check would also show a truncated field.
constexpr int64_t kLocation = 1234567890123456;

// The record starts as all zeros and the id is copied without its terminator, so the zeros behind
// it end each string; an id must therefore be shorter than the three fields it fills. MasterIndex
// is set later, in SetUp.
ScripMasterRecord Record(int32_t code, const char* id, char segment) {
  ScripMasterRecord r{};
  r.ScripCode = code;
  r.MarketLot = 1;
  std::memcpy(r.ScripId, id, std::strlen(id));
  std::memcpy(r.ScripName, id, std::strlen(id));
  std::memcpy(r.DisplayName, id, std::strlen(id));
  std::memcpy(r.Group, "A ", 2);
  r.Segment = segment;
  return r;
}

// One odd lot as the tests write it, with the rate in paise: 1050 is 10.50. The order is id, rate,
// quantity, while a page entry takes id, quantity, rate, so BookPage swaps the last two.
struct Lot {
  int64_t id;
  int32_t rate;
  int32_t quantity;
};

// Means "announce the real number of lots". It is a value that no test announces, which leaves 0,
// negative and oversized counts free to be given as false ones.
constexpr int32_t kTrueCount = INT32_MIN;

// Builds the bytes of one book page for one side. The page is sent at full size however few lots
// it has, with the unused entries zero; `announced` replaces only the count field, so a test can
// make the count disagree with the entries.
std::vector<uint8_t> BookPage(int32_t code, char side, const std::vector<Lot>& lots, int32_t announced = kTrueCount) {
  protocol::OddLotBookDownloadRecord page{};
  page.code = protocol::kOddLotBookRecordCode;
  page.scripCode = code;
  page.side = side;
  page.count = announced != kTrueCount ? announced : static_cast<int32_t>(lots.size());
  // The second bound keeps the copy inside the page's fixed array; lots beyond it are left out.
  for (size_t i = 0; i < lots.size() && i < protocol::kOddLotBookPageEntries; ++i)
    page.entries[i] = {lots[i].id, lots[i].quantity, lots[i].rate};
  const auto* b = reinterpret_cast<const uint8_t*>(&page);
  return {b, b + sizeof page};
}

// The total covers both sides of the book: three buys and one sell are announced as 4, not per
// side.
std::vector<uint8_t> BookEnd(int32_t total) {
  protocol::OddLotBookEnd end{};
  end.code = protocol::kOddLotBookEndCode;
  end.total = total;
  const auto* b = reinterpret_cast<const uint8_t*>(&end);
  return {b, b + sizeof end};
}

// Works for any reply struct with code, status and text fields. Status 0 stands for success in
// these tests and any other value for a refusal by the host. Copying one byte less than the field
// into a zeroed struct keeps long texts terminated.
template <class Reply>
std::vector<uint8_t> HostAnswer(int32_t code, int16_t status, const char* text) {
  Reply r{};
  r.code = code;
  r.status = status;
  std::strncpy(r.text, text, sizeof r.text - 1);
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  return {b, b + sizeof r};
}

// What the order log hook was given, copied by value because the record reference and the text
// view need not outlive the call.
struct LogLine {
  int event;
  int64_t orderId;
  char side;
  int16_t status;
  std::string text;
};

// Each test gets a connected host link, a fresh window and empty recorders. The test thread plays
// the trader and the host in turn: it presses a control, reads the request, writes the answer and
// pumps until the window has reacted.
class OddLotGrabTest : public ::testing::Test {
 protected:
  // The order matters. The namespace is set before anything connects, the state is reset before it
  // is filled, and the window comes last so that it finds the scrips, the ids and the hooks in
  // place.
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    setenv("KDP_WAIT_ODDLOT_ANSWER_MS", "60000", 1);
    ASSERT_TRUE(ProcessChannel::Instance().Start());
    ResetHostLink();
    ResetSession();
    ResetLogon();
    ResetScripMaster();
    ResetOddLotGrabState();
    ResetOrderValidation();

    HostLinkState& link = HostLink();
    link.mainWindow = kMainWindow;
    link.zelmWindow = 0x1002;
    // The link's boxes and the window's own go into the same list, so Boxed tells that a text was
    // shown but not by which of them.
    link.services.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    link.services.beep = [] {};
    link.services.log = [](std::string_view) {};
    ASSERT_EQ(hostlinktest::ConnectToFakeZelm(zelm_, kMainWindow), "");

    ScripMasterState& m = ScripMaster();
    m.scripMaster.push_back(Record(kAbcCode, "ABC", 'E'));
    m.scripMaster.push_back(Record(870001, "CALL100", 'C'));
    m.scripMaster.push_back(Record(kDefCode, "DEF", 'E'));
    for (size_t i = 0; i < m.scripMaster.size(); ++i) {
      m.scripMaster[i].MasterIndex = static_cast<int32_t>(i);
      m.scripCodeMap.push_back({m.scripMaster[i].ScripCode, static_cast<int32_t>(i)});
    }
    // The map is put in scrip code order while its entries keep their master index: the codes
    // 500010, 500020 and 870001 end up pointing to 0, 2 and 1.
    std::sort(m.scripCodeMap.begin(), m.scripCodeMap.end(),
              [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });

    // Appears in the requests shifted to the upper 16 bits.
    Logon().subTraderId = 3;
    Session().locationId = kLocation;
    OrderValidation().fixedSettings = PriceReasonabilitySettings{44, {}};  // the range check off

    OddLotGrabHooks& hooks = OddLotGrab().hooks;
    hooks.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return IDOK;
    };
    hooks.appendOrderLog = [this](int event, const OrderRecord& r, int16_t status, std::string_view text) {
      log_.push_back({event, r.ExchangeOrderId, r.Side, status, std::string(text)});
    };
    hooks.chargeGrossLimit = [this](char side, double value) { charged_.emplace_back(side, value); };

    window_ = CreateOddLotGrabWindow(0);
    ASSERT_NE(window_, 0u);
    // The answers and book records reach the window through this registered name, so it must be
    // registered before the first request is answered.
    RegisterReceiver("DLGODDGRAB", window_);
    SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
  }

  // Runs even when SetUp stopped early, hence the check for a window. The window goes while its
  // state still exists, and the threads are stopped before the link state is reset.
  void TearDown() override {
    if (window_ != 0) DestroyWindow(window_);
    window_ = 0;
    StopUmsThreads();
    ResetHostLink();
    ResetOddLotGrabState();
    ResetScripMaster();
    unsetenv("KDP_WAIT_ODDLOT_ANSWER_MS");
  }

  // Runs the main window's share of the messages until `done` or 20 s.
  bool Pump(const std::function<bool()>& done) {
    return hostlinktest::PumpAsMainWindow(kMainWindow, done, seconds(20));
  }

  // The one request waiting in the slots: its slot number 1..5 and bytes.
  std::pair<int, std::vector<uint8_t>> Waiting() {
    // Takes the lowest occupied slot and leaves the request there, so a test can inspect it first
    // and call Answer afterwards. Slot 0 means that nothing waits.
    for (int n = 1; n <= 5; ++n)
      if (auto bytes = zelm_.ReadRequest(n)) return {n, *bytes};
    return {0, {}};
  }

  // Replies to the waiting request and returns once the reply has been dispatched, so the caller
  // can check the window at once. The counter is read before the reply is written; read
  // afterwards, a quick dispatch could be missed and the pump would run to its limit.
  void Answer(const std::vector<uint8_t>& reply, bool refused = false) {
    auto [slot, request] = Waiting();
    ASSERT_NE(slot, 0) << "no request waits for an answer";
    const uint64_t before = HostLink().repliesDispatched;
    ASSERT_TRUE(zelm_.WriteReply(slot, reply, refused));
    ASSERT_TRUE(Pump([&] { return HostLink().repliesDispatched > before; }));
  }

  // Does not pump, so a caller must do so before it checks what the message did to the window.
  void Push(const std::vector<uint8_t>& message) {
    ASSERT_TRUE(zelm_.PushUms(message));
    pushed_ += 1;
  }

  // Refresh ABC with these pages and an end record announcing `total` entries.
  void Refresh(const std::vector<std::vector<uint8_t>>& pages, int32_t total) {
    // Follows the protocol's order: request, answer, pages, end record. `total` is given apart
    // from the pages so that a test can announce a number that does not match them.
    Press(kGrabRefreshButton);
    ASSERT_EQ(Status(), "Downloading. Please wait ...");
    Answer(HostAnswer<protocol::OddLotRefreshReply>(20010, 0, ""));
    for (const auto& page : pages) Push(page);
    Push(BookEnd(total));
    // The button is disabled during the download, so its return marks the end of the refresh,
    // whether the books were listed or thrown away.
    ASSERT_TRUE(Pump([&] { return IsWindowEnabled(GetDlgItem(window_, kGrabRefreshButton)); }));
  }

  // Returns the lots in the order the trader sees them. Each row's item data is an index into the
  // side's book, so the list can be sorted without following the order of the book's entries.
  std::vector<Lot> Listed(int list) {
    const ListBox box(GetDlgItem(window_, list));
    const OddLotBook& book = list == kGrabBuyList ? OddLotGrab().books->buy : OddLotGrab().books->sell;
    std::vector<Lot> out;
    for (int i = 0; i < box.Count(); ++i) {
      const OddLotBookEntry& e = book.entries[box.ItemData(i)];
      out.push_back({e.exchangeOrderId, e.rate, e.quantity});
    }
    return out;
  }

  // Adds the rows to whatever is already selected. Selecting from code sends no notification, so
  // LBN_SELCHANGE is sent by hand to let the window react as it would to a click.
  void SelectRows(int list, std::initializer_list<int> rows) {
    const ListBox box(GetDlgItem(window_, list));
    for (int row : rows) box.SetSel(row, true);
    SendMessage(window_, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), static_cast<LParam>(box.Handle()));
  }

  void Press(int id) { Button(GetDlgItem(window_, id)).Click(); }
  std::string Status() { return GetDlgItemText(window_, kGrabStatusLine); }
  bool Boxed(std::string_view text) { return std::find(boxes_.begin(), boxes_.end(), text) != boxes_.end(); }

  // Declared first and so destroyed last: the window system outlives the peer and the recorders.
  ScopedWindowSystem windows_;
  testpeers::FakeZelm zelm_;
  Hwnd window_ = 0;
  int pushed_ = 0;
  std::vector<std::string> boxes_;
  std::vector<LogLine> log_;
  std::vector<std::pair<char, double>> charged_;
};

// Two lots share the rate 1050 with different quantities, which tests the second sort key, and the
// page order matches neither the expected rate order nor the quantity order.
const std::vector<Lot> kBuys = {{10000101, 1050, 30}, {10000102, 1050, 40}, {10000103, 1075, 5}};
const std::vector<Lot> kSells = {{10000201, 1100, 7}};

// Compares in order, not as sets. The sizes are checked first because std::equal with three
// iterators would read past the end of a shorter `b`.
bool Same(const std::vector<Lot>& a, const std::vector<Lot>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Lot& x, const Lot& y) {
           return x.id == y.id && x.rate == y.rate && x.quantity == y.quantity;
         });
}

TEST_F(OddLotGrabTest, RefreshSendsItsQueryAndListsTheBooksByRateThenByQuantity) {
  Press(kGrabRefreshButton);
  const auto [slot, request] = Waiting();
  // Checked before the copy, which reads a full struct from these bytes.
  ASSERT_EQ(request.size(), sizeof(protocol::OddLotRefreshRequest));
  protocol::OddLotRefreshRequest sent;
  std::memcpy(&sent, request.data(), sizeof sent);
  EXPECT_EQ(int32_t(sent.code), 20010);
  EXPECT_EQ(int32_t(sent.scripCode), kAbcCode);
  // Sub-trader 3 travels as 0x00030000.
  EXPECT_EQ(uint32_t(sent.subTrader), 3u << 16);
  // No upper limit quantity was entered, and the request then carries -1.
  EXPECT_EQ(int32_t(sent.upperLimitQty), -1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kGrabBuyButton)));

  Answer(HostAnswer<protocol::OddLotRefreshReply>(20010, 0, ""));
  Push(BookPage(kAbcCode, 'B', kBuys));
  Push(BookPage(kAbcCode, 'S', kSells));
  Push(BookEnd(4));
  ASSERT_TRUE(Pump([&] { return IsWindowEnabled(GetDlgItem(window_, kGrabRefreshButton)); }));
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(Same(Listed(kGrabBuyList), {kBuys[2], kBuys[1], kBuys[0]}));  // 10.75 x 5 first
  EXPECT_TRUE(Same(Listed(kGrabSellList), kSells));

  SendMessage(window_, WM_COMMAND, MAKEWPARAM(kGrabSortQuantityRadio, BN_CLICKED), 0);
  Press(kGrabSortBuyButton);
  // By quantity the lots run 40, 30, 5, where by rate they ran 5, 40, 30.
  EXPECT_TRUE(Same(Listed(kGrabBuyList), {kBuys[1], kBuys[0], kBuys[2]}));  // 10.50 x 40 first
}

TEST_F(OddLotGrabTest, BookFaultsLeaveNothingOfTheRefreshInTheWindow) {
  // A page of another scrip is dropped and reported; the end then counts
  // more entries than were kept and the window is emptied.
  Refresh({BookPage(kAbcCode, 'B', kBuys), BookPage(kDefCode, 'S', kSells)}, 4);
  // DEF is in the scrip master, but it is not the scrip being refreshed. That leaves three lots
  // kept against four announced.
  EXPECT_TRUE(Boxed("Refresh UMS Rcvd for Invalid Scrip!!"));
  EXPECT_TRUE(Boxed("Mismatch in downloaded and rcvd grab refersh records"));
  EXPECT_EQ(ListBox(GetDlgItem(window_, kGrabBuyList)).Count(), 0);
  EXPECT_EQ(OddLotGrab().refreshedScrip, -1);

  // A page that announces more entries than it can hold is read to its 50
  // places; a second page of the side finds the book full.
  boxes_.clear();
  // Exactly one full page. The end record announces 50, which matches what was kept, so the list
  // stays filled although the extra lot at 900 was turned away.
  std::vector<Lot> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back({20000000 + i, 1000 + i, 1 + i});
  Refresh({BookPage(kAbcCode, 'B', fifty, 9999), BookPage(kAbcCode, 'B', {{1, 900, 3}})}, 50);
  EXPECT_TRUE(Boxed("Out of Odd Lot Buy Memory.All Slots Full!!"));
  EXPECT_EQ(ListBox(GetDlgItem(window_, kGrabBuyList)).Count(), 50);
  EXPECT_EQ(Status(), "No Odd Lot Sell Orders Available");
}

TEST_F(OddLotGrabTest, GrabOfThreeBuyOddLotsAsOwnSendsThemAloneAndRefreshesOnSuccess) {
  std::vector<Lot> lots = kBuys;
  lots.push_back({10000104, 1040, 9});
  lots.push_back({10000105, 1030, 2});
  Refresh({BookPage(kAbcCode, 'B', lots)}, 5);

  // A grab of all five is refused by the host: every record is logged as failed.
  Press(kGrabSelectAllBuyButton);
  EXPECT_EQ(Status(), "5 Buy Odd Lot(s) selected");
  EXPECT_EQ(GetDlgItemText(window_, kGrabBuyOrdersTotal), "5");
  // 30 + 40 + 5 + 9 + 2.
  EXPECT_EQ(GetDlgItemText(window_, kGrabBuyQtyTotal), "86");
  SetDlgItemText(window_, kGrabClientId, "C001");
  Press(kGrabBuyButton);
  ASSERT_EQ(Status(), "Please Wait...");
  Answer(HostAnswer<protocol::OddLotGrabReply>(20015, 17, "Order not found"));
  EXPECT_EQ(Status(), "Order not found");
  // One event for each record of the grab, carrying the side of the grabbed order ('B'), not the
  // trader's own side.
  ASSERT_EQ(log_.size(), 5u);
  EXPECT_TRUE(std::all_of(log_.begin(), log_.end(), [](const LogLine& l) {
    return l.event == kOrderLogGrabFailed && l.status == 17 && l.text == "Order not found" && l.side == 'B';
  }));
  log_.clear();

  // "OWN" disables the client id and sends it; three rows go, zeros after them.
  ComboBox types(GetDlgItem(window_, kGrabClientType));
  types.SetCurSel(types.FindExact("OWN"));
  SendMessage(window_, WM_COMMAND, MAKEWPARAM(kGrabClientType, CBN_SELCHANGE), 0);
  EXPECT_EQ(GetDlgItemText(window_, kGrabClientId), "OWN");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, kGrabClientId)));
  Press(kGrabSelectAllBuyButton);  // all selected: deselects
  // The top three rows by rate: 1075, then 1050 with 40 and 1050 with 30. The lots at 1040 and
  // 1030 stay out.
  SelectRows(kGrabBuyList, {0, 1, 2});
  Press(kGrabBuyButton);
  const auto [slot, request] = Waiting();
  // The request has a fixed size: 40 bytes before the entries and 25 places of 16 bytes.
  ASSERT_EQ(request.size(), 440u);
  protocol::OddLotGrabRequest sent;
  std::memcpy(&sent, request.data(), sizeof sent);
  EXPECT_EQ(int32_t(sent.code), 20015);
  EXPECT_EQ(int32_t(sent.scripCode), kAbcCode);
  EXPECT_EQ(uint32_t(sent.subTrader), 3u << 16);
  EXPECT_EQ(int16_t(sent.count), 3);
  EXPECT_STREQ(sent.clientId, "OWN");
  EXPECT_EQ(uint16_t(sent.clientType), 20);
  EXPECT_EQ(int64_t(sent.locationId), kLocation);
  EXPECT_EQ(int64_t(sent.entries[0].exchangeOrderId), 10000103);
  EXPECT_EQ(int64_t(sent.entries[1].exchangeOrderId), 10000102);
  EXPECT_EQ(int64_t(sent.entries[2].exchangeOrderId), 10000101);
  // The three entries end at byte 40 + 3 x 16 = 88. The refused grab before this one filled five
  // places, so the fourth and fifth would show here if its buffer were reused without clearing.
  const std::vector<uint8_t> zeros(440 - 88, 0);
  EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), request.begin() + 88)) << "an earlier grab's entries were sent";

  Answer(HostAnswer<protocol::OddLotGrabReply>(20015, 0, "Grabbed"));
  // A successful grab starts a refresh by itself, whose request is read from the slots below.
  EXPECT_EQ(Status(), "Buy Grab successful.Refreshing. Please wait...");
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_TRUE(std::all_of(log_.begin(), log_.end(), [](const LogLine& l) { return l.event == kOrderLogGrabSent; }));
  ASSERT_EQ(charged_.size(), 1u);
  // Grabbing buyers' odd lots is a sale, so the sell limit is charged, once for the whole grab.
  EXPECT_EQ(charged_[0].first, 'S');
  // In rupees: 53.75 + 420.00 + 315.00 = 788.75.
  EXPECT_DOUBLE_EQ(charged_[0].second, 10.75 * 5 + 10.50 * 40 + 10.50 * 30);
  const auto [again, refresh] = Waiting();
  ASSERT_EQ(refresh.size(), 16u);
  // Compares the low 16 bits of the code, least significant byte first: 0x2A and 0x4E make 0x4E2A,
  // which is 20010.
  EXPECT_EQ(refresh[0] | refresh[1] << 8, 20010 & 0xFFFF);
}

TEST_F(OddLotGrabTest, RefusedGrabsSayWhyAndLeaveTheWindowUsable) {
  // One more than kMaxOddLotsPerGrab, so selecting all sells just crosses the limit.
  std::vector<Lot> many;
  for (int i = 0; i < 26; ++i) many.push_back({30000000 + i, 1000, 1});
  Refresh({BookPage(kAbcCode, 'S', many), BookPage(kAbcCode, 'B', kBuys)}, 29);
  SetDlgItemText(window_, kGrabClientId, "C001");

  Press(kGrabSelectAllSellButton);
  Press(kGrabSellButton);
  EXPECT_EQ(Status(), "Can not Grab more than 25 Odd lots at a time !!");
  EXPECT_EQ(Waiting().first, 0);

  // Returning 0 refuses the grab, and the group named here ends up in the status line.
  OddLotGrab().hooks.checkGroupLimit = [](int32_t, double, char, std::string& group) {
    group = "A";
    return 0;
  };
  SelectRows(kGrabBuyList, {0});
  Press(kGrabBuyButton);
  EXPECT_EQ(Status(), "GrossGroupLimit violates for GROUP  A");
  EXPECT_EQ(Waiting().first, 0);
  for (int id : {kGrabBuyButton, kGrabSellButton, kGrabRefreshButton})
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, id)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kGrabBuyList)));
  // An unset limit check passes, so the same selection can now be sent.
  OddLotGrab().hooks.checkGroupLimit = nullptr;

  // A grab the link could not deliver: the failure box and event 8 for each record.
  Press(kGrabBuyButton);
  ASSERT_EQ(Status(), "Please Wait...");
  // The `refused` flag makes this a delivery failure of the link rather than a host answer with an
  // error status, and the window handles the two differently. The slot number is read while the
  // request still waits.
  Answer(testpeers::FakeZelm::RefusalRecord(20015, Waiting().first, 1, "Link down"), true);
  EXPECT_TRUE(Boxed("Query for BUY Grab Failed !!"));
  // The log was not cleared before, so a single line also shows that the two grabs stopped before
  // sending logged nothing.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].event, kOrderLogGrabFailed);
  EXPECT_EQ(log_[0].text, "Query for BUY Grab Failed !!");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, kGrabBuyButton)));
}

TEST_F(OddLotGrabTest, ARefreshNeverAnsweredGivesTheControlsBack) {
  // Replaces the 60 seconds from SetUp, and has to be set before the press because the refresh
  // arms the wait.
  setenv("KDP_WAIT_ODDLOT_ANSWER_MS", "100", 1);
  Press(kGrabRefreshButton);
  ASSERT_FALSE(IsWindowEnabled(GetDlgItem(window_, kGrabRefreshButton)));
  ASSERT_TRUE(Pump([&] { return IsWindowEnabled(GetDlgItem(window_, kGrabRefreshButton)); }));
  EXPECT_EQ(Status(), "Query for Grab Refresh Failed !!");
  EXPECT_EQ(OddLotGrab().refreshedScrip, -1);
  // The late answer finds nothing waiting for it.
  Answer(HostAnswer<protocol::OddLotRefreshReply>(20010, 0, ""));
  // The late reply was dispatched, or Answer would have failed, yet the status line keeps the
  // failure text.
  EXPECT_EQ(Status(), "Query for Grab Refresh Failed !!");
}

TEST_F(OddLotGrabTest, ScreenshotWithBothBooksFilled) {
  // A writable array because argv takes non-const pointers; it also names the screenshot folder.
  char program[] = "workstation_order_oddlot_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  Refresh({BookPage(kAbcCode, 'B', kBuys), BookPage(kAbcCode, 'S', {{10000201, 1100, 7}, {10000202, 1125, 12}})}, 5);
  SelectRows(kGrabBuyList, {0, 1});
  // Lets pending paint messages run before the picture is taken.
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // An empty variable counts as unset and falls back to the build folder.
  const fs::path folder = (dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / program);
  fs::create_directories(folder);
  const auto written = display.WriteScreenshots(folder);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_GT(fs::file_size(written[0]), 4000u);
}

// Needs no window or link: the pages go straight into the books. The same `books` is used
// throughout, so the counts at the end sum up all four calls.
TEST(OddLotBook, PagesAreReadWithinTheirBytesAndSidesApart) {
  OddLotBooks books;
  const auto page = BookPage(kAbcCode, 'B', {{1, 100, 2}, {2, 101, 3}}, 2);
  // Cut after the first entry: only what arrived is read.
  BookPageOutcome out = StoreOddLotBookRecord(books, std::span(page).first(20 + 16));
  // The header takes 20 bytes and each entry 16, so 36 bytes hold one entry although the page
  // announces two.
  EXPECT_EQ(out.stored, 1u);
  out = StoreOddLotBookRecord(books, BookPage(kAbcCode, 'X', {{3, 1, 1}}));
  EXPECT_EQ(out.result, BookPageResult::kUnknownSide);
  out = StoreOddLotBookRecord(books, std::span(page).first(10));
  // Ten bytes do not even hold the 20-byte header.
  EXPECT_EQ(out.result, BookPageResult::kShort);
  out = StoreOddLotBookRecord(books, BookPage(kAbcCode, 'S', {{4, 1, 1}}, -5));
  // A negative count is taken as no entries, although a lot stands in the page.
  EXPECT_EQ(out.stored, 0u);
  EXPECT_EQ(books.buy.count, 1u);
  EXPECT_EQ(books.sell.count, 0u);
}

TEST(OddLotBook, RowTexts) {
  // The leading 10000 of the order id is dropped and the rest is padded to seven places before the
  // "O".
  EXPECT_EQ(OddLotOrderIdText(10000123), "    123O");
  EXPECT_EQ(OddLotOrderIdText(4567), "   4567O");
  EXPECT_EQ(OddLotRateText(1075, true), "10.75");
  // Paise become rupees with two decimals, so 1005 keeps its inner zero. With false the text is
  // padded to eight places, with true it is not padded.
  EXPECT_EQ(OddLotRateText(1005, false), "   10.05");
  EXPECT_EQ(OddLotQuantityText(40), "       40");
}

}  // namespace
