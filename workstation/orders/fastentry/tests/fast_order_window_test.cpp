// The fast order entry as the trader meets it: the form made from its
// template over a small scrip master and touchline table, the request slots
// in this process, the trader's settings in a file of the test's own folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <functional>
#include <vector>

#include <unistd.h>
#include <span>
#include <string>

#include "ipc/request_slots.h"
#include "platform/kernel/semaphore.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/order_request.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/entry/tests/order_desk_fixture.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// These are row numbers in the scrip master and must follow the order of the records given to
// SetUpDesk. The tests use them for touchline rows, combo rows and the form's scrip index alike.
enum Scrip : int32_t { kAbc = 0, kInstitutional = 1, kEuro = 2 };

// The record starts zeroed, so an id shorter than its field is followed by zeros although no
// terminator is copied. An id longer than ScripId would overrun it. Partition 1 keeps the scrips
// out of the odd-lot check, which one test reaches by setting the partition to 0.
ScripMasterRecord Record(int32_t code, const char* id, char segment, int32_t lot, int32_t tick) {
  ScripMasterRecord r{};
  r.ScripCode = code;
  r.MarketLot = lot;
  r.TickSize = tick;
  r.PartitionId = 1;
  std::memcpy(r.ScripId, id, std::strlen(id));
  std::memcpy(r.Group, "A ", 2);
  r.Segment = segment;
  return r;
}

// Runs the real form over the order desk's tables and replaces its outside contacts with hooks:
// logon answers, settings from a file, and question boxes answered without a user. The tables are
// shared by the whole process, so tests with several rows call TearDown and SetUp themselves to
// give each row a fresh desk.
class FastOrderWindowTest : public orderdesk::OrderDeskTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpDesk({Record(500010, "ABC", 'E', 50, 5), Record(600010, "INSTCO", 'E', 1, 5),
                                       Record(700100, "USDINR", 'X', 1, 25)}));
    // The reset comes before the hooks are set, so it cannot undo them, and it keeps one row's
    // hooks from reaching the next.
    ResetFastOrderEntry();
    // This gives the currency scrip a best sell of 82.5000 in its four-decimal units.
    MarketDataTables().Touchline()[kEuro].BestSellRate = 825000;

    folder_ = fs::temp_directory_path() / ("fast_order_window_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    FastOrderHooks& hooks = FastOrderEntry().hooks;
    hooks.loggedIn = [] { return true; };
    hooks.segmentLoggedIn = [](int segment) { return Logon().segmentLogonFlags[size_t(segment)] != 0; };
    // The file is read at each call, so a test can rewrite foe.ini and have the new text take
    // effect.
    hooks.liveSettings = [this] { return LoadFastOrderSettings((folder_ / "foe.ini").string()); };
    // The text is kept for the test to compare and the current answer_ is returned at once; a real
    // box would wait for a click.
    hooks.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return answer_;
    };
  }

  // This also runs between the rows of a test, and before the first row no window exists yet,
  // hence the check for zero.
  void TearDown() override {
    if (window_ != 0) DestroyWindow(window_);
    HostLink().requestView = nullptr;
    fs::remove_all(folder_);
  }

  // The settings go to disk before the window is made, since the form reads them through the
  // liveSettings hook. The temporary stream closes at the end of its statement, so the file is
  // complete by then. The side is put on the button last, as an opener of the form would do it.
  void Open(std::string_view keyStrokes, std::string_view side = "Buy", std::string_view protection = "1.0") {
    std::ofstream(folder_ / "foe.ini") << "[FOE Settings]\nClient Id=C0001\nKey Strokes=" << keyStrokes
                                       << "\nMarket Protection=" << protection << "\n";
    window_ = CreateFastOrderEntryWindow(0);
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
    SetDlgItemText(window_, kFastSideButton, side);
  }
  // The scrip's master row travels in lParam; -1 stands for no scrip.
  void Choose(int32_t scrip) { SendMessage(window_, kFastOrderSelectScripMessage, 0, scrip); }
  // Command 1 is IDOK, which a dialog receives when Enter is pressed. Being sent and not posted,
  // it is fully handled when the call returns.
  void Enter() { SendMessage(window_, WM_COMMAND, 1, 0); }
  // The confirming Ctrl is sent to the side button, the control whose loss of focus kills a
  // waiting order.
  void Ctrl() { SendMessage(GetDlgItem(window_, kFastSideButton), WM_KEYDOWN, VK_CONTROL, 0); }
  void Key(int id, uint32_t key) { SendMessage(GetDlgItem(window_, id), WM_KEYDOWN, key, 0); }
  std::string Text(int id) { return GetDlgItemText(window_, id); }
  // The one request that reached the slots, or none.
  bool Sent(protocol::OrderRequest& out) const {
    // The slot holds raw message bytes, so they are copied into the request instead of being read
    // through a cast pointer. When no slot is busy, out is left as it was.
    const ipc::RequestSlot* slot = BusySlot();
    if (slot != nullptr) std::memcpy(&out, slot->message, sizeof out);
    return slot != nullptr;
  }

  fs::path folder_;
  Hwnd window_ = 0;
  std::vector<std::string> boxes_;
  // Questions are answered Yes unless a test changes this before it presses Enter.
  int answer_ = IDYES;
};

TEST_F(FastOrderWindowTest, MessageFillsTheFormForTheScripAndSide) {
  Open("Enter");
  // The field is emptied first so that the refused -1 can be told from a scrip that filled it.
  SetDlgItemText(window_, kFastQuantityEdit, "");
  Choose(-1);
  EXPECT_EQ(Text(kFastQuantityEdit), "");
  Choose(kAbc);
  // The form starts with one lot of 50, and the revealed quantity follows at the same amount.
  EXPECT_EQ(Text(kFastQuantityEdit), "50");
  EXPECT_EQ(Text(kFastRevealedEdit), "50");
  EXPECT_EQ(Text(kFastRateEdit), "100.00");  // a buy takes the best sell
  EXPECT_EQ(Text(kFastBestRatesLine), "B:  100 @    99.50 // S:  100 @   100.00");
  EXPECT_EQ(GetWindowText(window_).substr(0, 24), "Fast Ord Entry EQX - BL:");
  EXPECT_NE(GetWindowText(window_).find("C0001 / CLIENT"), std::string::npos);
  Key(kFastQuantityEdit, VK_UP);
  EXPECT_EQ(Text(kFastQuantityEdit), "100");
  Key(kFastRateEdit, VK_DOWN);
  // One tick of 5 below 100.00 is 99.95.
  EXPECT_EQ(Text(kFastRateEdit), "99.95");
  SetDlgItemText(window_, kFastRateEdit, "12.345");
  // An arrow key checks the typed rate before stepping it, so a bad text gives the same message as
  // sending it would.
  Key(kFastRateEdit, VK_UP);
  EXPECT_EQ(Text(kFastStatusLine), "Rate more than 2 decimal places!");
  // The opener sets the side on the button: the form follows it.
  SetDlgItemText(window_, kFastSideButton, "Sell");
  // A seller is matched with the best buy, so the rate moves from 100.00 to 99.50.
  EXPECT_EQ(Text(kFastRateEdit), "99.50");
  // A market-data update of the form's scrip is shown on the repaint timer.
  MarketDataTables().Touchline()[kAbc].BestBuyRate = 9960;
  // The table already holds 99.60, but the mark names another scrip, so the refresh must leave the
  // old line standing.
  MarkFastOrderScripChanged(kEuro);
  RefreshFastOrderRatesIfDirty();
  EXPECT_EQ(Text(kFastBestRatesLine).substr(0, 18), "B:  100 @    99.50");
  MarkFastOrderScripChanged(kAbc);
  RefreshFastOrderRatesIfDirty();
  EXPECT_EQ(Text(kFastBestRatesLine).substr(0, 18), "B:  100 @    99.60");
}

// One row of the sending test: what the trader sets, then what must appear in the status line and
// in the request.
struct SendCase {
  const char* name;
  const char* keyStrokes;
  const char* side;
  int32_t scrip;
  const char* rate;       // typed over the filled rate
  const char* revealed;   // typed over the filled revealed quantity, nullptr to keep it
  int answer;             // to the question boxes
  const char* status;
  // Compared with the upper 16 bits of actionAndIndex; the lower 16 hold the order's record
  // number.
  uint16_t actionCode;    // 0: nothing sent
  // In the segment's own units, so 99.00 is 9900 and 82.2525 is 822525. A market order sends 0.
  int32_t sentRate;
  char orderType;
  // In hundredths of a percent, so the setting "1.0" travels as 100. It is compared for market
  // orders, type 'G'.
  int16_t protection;
};

TEST_F(FastOrderWindowTest, EnterSendsTheCheckedOrderAsItsRequest) {
  // Rows that send nothing fail for one reason apiece: 9907 is no multiple of the tick 5, a
  // revealed 100 exceeds the filled total of 50, a question is answered No, or Ctrl is still
  // awaited.
  const SendCase cases[] = {
      {"limit buy", "Enter", "Buy", kAbc, "99.00", nullptr, IDYES, " Please Wait...", 10, 9900, 'L', 0},
      {"market sell", "Enter", "Sell", kAbc, "MARKET", nullptr, IDYES, " Please Wait...", 21, 0, 'G', 100},
      {"off tick", "Enter", "Buy", kAbc, "99.07", nullptr, IDYES, "Invalid Rate. Tick Size is 5", 0, 0, 0, 0},
      {"revealed above total", "Enter", "Buy", kAbc, "99.00", "100", IDYES,
       "Revealed Qty Should Be Less Than Total Qty", 0, 0, 0, 0},
      {"institutional, No", "Enter", "Buy", kInstitutional, "99.00", nullptr, IDNO, "", 0, 0, 0, 0},
      {"currency limit buy", "Enter", "Buy", kEuro, "82.2525", nullptr, IDYES, " Please Wait...", 10, 822525, 'L', 0},
      {"Enter + Ctrl waits for Ctrl", "Enter + Ctrl", "Buy", kAbc, "99.00", nullptr, IDYES,
       "Please Press Control Key to confirm", 0, 0, 0, 0},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sending leaves the form busy and a slot taken, which would stop the next row's order, so
    // each row starts from a new desk.
    TearDown();
    SetUp();
    Open(c.keyStrokes, c.side);
    answer_ = c.answer;
    Choose(c.scrip);
    // The rate is typed after the scrip is chosen, because choosing one fills the field again.
    SetDlgItemText(window_, kFastRateEdit, c.rate);
    if (c.revealed) SetDlgItemText(window_, kFastRevealedEdit, c.revealed);
    Enter();
    EXPECT_EQ(Text(kFastStatusLine), c.status);
    protocol::OrderRequest q{};
    // A mismatch ends the whole test here, since the checks below would read a request that was
    // not filled.
    ASSERT_EQ(Sent(q), c.actionCode != 0);
    if (c.actionCode == 0) {
      // A refused or waiting order must leave the form free, marked 'F', so that the trader can
      // correct it and send again.
      EXPECT_EQ(FastOrderEntry().FastOrderBusy, 'F');
      continue;
    }
    const int32_t order = static_cast<int32_t>(q.actionAndIndex & 0xFFFF);
    EXPECT_EQ(q.actionAndIndex >> 16, c.actionCode);
    EXPECT_EQ(int32_t(q.rate), c.sentRate);
    EXPECT_EQ(q.orderType, c.orderType);
    if (c.orderType == 'G') {
      EXPECT_EQ(int16_t(q.marketProtection), c.protection);
    }
    EXPECT_EQ(uint16_t(q.retention), 1);  // "EOS": end of session
    EXPECT_EQ(uint16_t(q.segment), c.scrip == kEuro ? 3 : 1);
    // The length is bounded by the field, so an id that fills it without a terminator is still
    // read within its limits.
    EXPECT_EQ(std::string(q.clientId, strnlen(q.clientId, sizeof q.clientId)), "C0001");
    ASSERT_NE(OrderAt(order), nullptr);
    // The record behind a sent order carries the mark of the form it came from.
    EXPECT_EQ(uint16_t(OrderAt(order)->State), kOriginFastOrderEntry);
    EXPECT_EQ(int32_t(OrderAt(order)->KindTag), 44);
    // The form stays busy, 'B', after sending.
    EXPECT_EQ(FastOrderEntry().FastOrderBusy, 'B');
    // While the order waits for its reply nothing more is sent.
    for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
    // The slots have just been freed, so it is the busy mark that holds this second Enter back and
    // not a lack of room.
    Enter();
    EXPECT_FALSE(Sent(q));
  }
}

// The checks the order desk runs for the form, one row per refusal: each
// stops the order before anything is sent, with its text (or its box).
TEST_F(FastOrderWindowTest, TheDesksChecksStopTheOrder) {
  // Each row breaks one condition of an order that would otherwise go out, and names the status
  // text or the box it must give.
  struct Case {
    const char* name;
    const char* rate;
    // Runs after the scrip is chosen and before the rate is typed, so its changes to quantities,
    // hooks or settings are not overwritten by the filling of the form. It may be empty.
    std::function<void()> before;
    const char* status;
    const char* box;  // "" none
  };
  // The bound row's 21400000.00 is 2,140,000,000 in hundredths, close below the 32-bit maximum of
  // 2,147,483,647. The revealed quantity of 60 is off the lot of 50 and also above the total of
  // 50, and the lot message wins. The last row shows that the protection setting is checked even
  // for a limit order, which does not use it.
  const Case cases[] = {
      {"an odd-lot partition while the odd-lot market is off", "99.00",
       [] {
         ScripMaster().scripMaster[kAbc].PartitionId = 0;
         Session().OddLotMarketOff = 1;
       },
       "You are not Logged in to OddLot Mkt.", ""},
      {"the trade-to-trade group warning answered No", "99.00",
       [] { FastOrderEntry().hooks.checkTradeToTradeGroup = [](std::string&, Hwnd) { return 0; }; }, "", ""},
      {"a client missing from the short client list, not allowed", "99.00",
       [] {
         Session().orderEntryWarnings.shortClientRefused = true;
         FastOrderEntry().hooks.clientInShortList = [](std::string_view, std::string_view) { return false; };
       },
       "",
       "Client Code: \"C0001\" is not present in Short Client List.\nPlease Add Client ID through Client Profiling."},
      {"a client missing from the short client list, warned and No", "99.00",
       [this] {
         Session().orderEntryWarnings.shortClientWarning = 1;
         FastOrderEntry().hooks.clientInShortList = [](std::string_view, std::string_view) { return false; };
         answer_ = IDNO;
       },
       "", "Client Code: \"C0001\" is not present in Short Client List.\nDo you wish to continue?"},
      {"outside the dynamic price range, No", "99.00",
       [this] {
         FastOrderEntry().hooks.checkDynamicPriceRange = [](double, int32_t) { return 0; };
         answer_ = IDNO;
       },
       "", "Order Rate is out of Dynamic Price Range... \nDo you wish to continue?"},
      {"a rate at the limit order's bound", "21400000.00", {}, "Rate exceeds for Limit Order", ""},
      {"a revealed quantity off the lot", "99.00", [this] { SetDlgItemText(window_, kFastRevealedEdit, "60"); },
       "Revealed Quantity Not Multiple of Mkt Lot", ""},
      {"a total of nothing", "99.00",
       [this] {
         SetDlgItemText(window_, kFastQuantityEdit, "0");
         SetDlgItemText(window_, kFastRevealedEdit, "50");
       },
       "Total Qty Invalid or Too Large", ""},
      {"a market protection setting of three decimals, on a limit order", "99.00",
       [] { FastOrderEntry().settings.marketProtection = "1.234"; }, "MProt more than 2 decimal places!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Rows change these session switches, so they are put back before each row and once more after
    // the last.
    Session().OddLotMarketOff = 0;
    Session().orderEntryWarnings = {};
    Open("Enter");
    Choose(kAbc);
    if (c.before) c.before();
    SetDlgItemText(window_, kFastRateEdit, c.rate);
    // Boxes shown while the form was being filled are dropped, leaving those that Enter raises.
    boxes_.clear();
    Enter();
    EXPECT_EQ(Text(kFastStatusLine), c.status);
    // Rows without an expected box make no claim about boxes; their status text is the check.
    if (*c.box) {
      EXPECT_EQ(boxes_, std::vector<std::string>{c.box});
    }
    protocol::OrderRequest q{};
    EXPECT_FALSE(Sent(q));
    EXPECT_EQ(FastOrderEntry().FastOrderBusy, 'F');
  }
  Session().OddLotMarketOff = 0;
  Session().orderEntryWarnings = {};
}

// "Order Entry Type" puts the order entry window's switch into force: "Fast"
// sends it "&Fast Order Entry", anything else "&Normal Order Entry".
TEST_F(FastOrderWindowTest, TheEntryTypeSettingSwitchesTheEntryMode) {
  // A plain static control takes the place of the order entry window; it needs to do no more than
  // receive commands.
  Hwnd entry = CreateWindowEx(0, "STATIC", "entry", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
  // The window procedure below captures nothing, so it can reach the list only if the list is
  // static. A static outlives the test, hence the clear.
  static std::vector<uintptr_t> commands;
  commands.clear();
  SubclassWindow(entry, [](Hwnd, uint32_t message, WParam wParam, LParam) -> LResult {
    if (message == WM_SYSCOMMAND) commands.push_back(wParam);
    return 0;
  });
  FastOrderEntry().hooks.orderEntryWindow = [entry] { return entry; };
  // The lower-case "fast" must give the normal mode: the setting is matched with its exact case.
  for (const char* type : {"Fast", "Normal", "fast"}) {
    // Opening the stream truncates the file, so one type is present at a time, and it is closed
    // before the settings are applied.
    std::ofstream(folder_ / "foe.ini") << "[FOE Settings]\nOrder Entry Type=" << type << "\n";
    ApplyFastOrderEntrySettings();
  }
  EXPECT_EQ(commands, (std::vector<uintptr_t>{kFastFastEntryCommand, kFastNormalEntryCommand, kFastNormalEntryCommand}));
  // TearDown destroys the form alone, so this extra window is destroyed here.
  DestroyWindow(entry);
}

TEST_F(FastOrderWindowTest, CtrlConfirmsAndLeavingTheButtonKillsTheOrder) {
  Open("Enter + Ctrl");
  Choose(kAbc);
  // In this mode Enter checks the order and then waits; nothing may reach a slot before Ctrl.
  Enter();
  protocol::OrderRequest q{};
  EXPECT_FALSE(Sent(q));
  Ctrl();
  EXPECT_TRUE(Sent(q));
  // The form is busy after sending. Without this release the second Enter would be held back and
  // the focus part would test nothing.
  ReleaseFastOrder();
  // The first request is cleared away so that the last check can see only a new one.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
  Enter();
  // Leaving the button drops the waiting order, so the Ctrl after it has nothing to confirm.
  SendMessage(GetDlgItem(window_, kFastSideButton), WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(Text(kFastStatusLine), "Order is dead. Please Resend it");
  Ctrl();
  EXPECT_FALSE(Sent(q));
}

TEST_F(FastOrderWindowTest, AnOrderNeverSentGivesItsRecordBack) {
  Open("Enter");
  Choose(kAbc);
  // With no slot free the order passes its checks and fails at the last step, after its record has
  // been taken.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotBusy;
  Enter();
  EXPECT_EQ(Text(kFastStatusLine), "No Free Sessions");
  EXPECT_EQ(FastOrderEntry().FastOrderBusy, 'F');
  // The whole table is searched, so a record left taken anywhere shows up, with its number in the
  // failure text.
  for (int32_t i = 0; i < OrderTableSize(); ++i) EXPECT_EQ(uint16_t(OrderAt(i)->State), kOrderFree) << i;

  // Sent, the record waits for its reply; giving the form back leaves it to the reply handling.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
  // The same form sends without being refilled, which shows that the failed attempt left it
  // usable.
  Enter();
  protocol::OrderRequest q{};
  ASSERT_TRUE(Sent(q));
  const int32_t order = static_cast<int32_t>(q.actionAndIndex & 0xFFFF);
  ReleaseFastOrder();
  // Releasing the form frees its busy mark but not the record.
  EXPECT_EQ(uint16_t(OrderAt(order)->State), kOriginFastOrderEntry);
  EXPECT_EQ(FastOrderEntry().FastOrderBusy, 'F');
}


// The pre-trade check of a fast order, by the real limit engine over the
// desk's scrip master: the trader has a gross buy limit of 1 lakh and a net
// value limit of 2 lakh with 1.9 lakh already bought. A refusal leaves its
// text in the form's status line and sends nothing; an order that passes
// carries the booking checked for it in its request slot.
TEST_F(FastOrderWindowTest, TheLimitCheckStopsTheOrderOrItsBookingTravelsWithIt) {
  // One row per limit. The amounts are chosen so that the named limit is the one reported, even
  // where a second would be broken too.
  struct LimitCase {
    const char* name;
    const char* quantity;
    const char* rate;
    std::function<void(LimitEngine&)> limits;
    const char* status;
    double booked;  // rupees; 0 when refused
  };
  // 50 at 99.00 is 4,950 and fits. 1050 is 103,950, above the gross 1 lakh. 250 is 24,750, within
  // the gross limit, but with 190,000 already bought makes 214,750, above 2 lakh. 150 is 14,850
  // and would break the net value too, at 204,850, yet the scrip's own quantity limit of 100 is
  // reported first.
  const LimitCase cases[] = {
      {"passes", "50", "99.00", {}, " Please Wait...", 4950.0},
      {"gross buy limit", "1050", "99.00", {}, " Gross Buy Limit Exceeded", 0},
      {"scrip-wise quantity", "150", "99.00",
       [](LimitEngine& e) { e.SetScripLimit(500010, 100, 100, 'E'); e.RecalculateLimitUtilisation(); },
       "Avl Buy Qty-100 Limit exceed for ABC", 0},
      {"net value limit", "250", "99.00", {}, "This Order exceeds your NetValue", 0},
      {"group-wise value", "50", "99.00",
       [](LimitEngine& e) { e.SetGroupLimit("A ", 101, 0.01, 0.01); e.RecalculateGroupLimitUtilisation(); },
       "GrossGroupLimit violates for A ", 0},
      {"market order at its protected rate", "50", "MARKET", {}, " Please Wait...", 50 * 101.0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    LimitEngine engine;
    // The engine looks at the desk's own master, so the row in its question means the same scrip
    // on both sides.
    engine.sources.scrips = [] {
      const auto& m = ScripMaster().scripMaster;
      return std::span<const ScripMasterRecord>(m.data(), m.size());
    };
    // The engine writes its bookings into the desk's records, where the sending code finds them.
    // Numbers outside 0 to kStagingRecord get null.
    engine.sources.bookingBytes = [](int entry) -> uint8_t* {
      return entry >= 0 && entry <= kStagingRecord ? OrderRequests().limitBookings[size_t(entry)].bytes : nullptr;
    };
    // The value is in hundredths of a rupee, so 1.9 lakh is 190000 times 100.
    engine.sources.tradedNetValue = [](char kind) { return kind == 'E' ? 190000.0 * 100 : 0.0; };
    engine.ui.setStatus = [](uintptr_t w, int control, const std::string& text) { SetDlgItemText(Hwnd(w), control, text); };
    engine.LoadSelfLimitRows();
    engine.AllocGroupLimitData();
    engine.BuildGroupLimitTable();
    engine.StoreSegmentLimits(kSegmentEquityCode, 1, 1, 2, -1, -1, -1, -1);
    engine.DecodeTraderRights(kSegmentEquityCode, 0x1FFFFFFF);
    engine.ApplyDefaultScripLimits();
    engine.RecalculateLimitUtilisation();
    // The row's own limits come after the defaults, which would otherwise replace them; the rows
    // that set limits recalculate the utilisation themselves.
    if (c.limits) c.limits(engine);
    std::vector<OrderLimitQuestion> asked;
    // Stands between form and engine: it keeps a copy of the form's question for the checks below
    // and passes the same values on. The owner and status control go along so that the engine's
    // refusal text lands in this form.
    OrderEntryWindow().hooks.checkOrderLimits = [&](const OrderLimitQuestion& q) {
      asked.push_back(q);
      OrderLimitCheck check;
      check.masterIndex = q.scripIndex;
      check.action = q.action;
      check.side = q.side;
      check.orderType = q.orderType;
      check.recordIndex = q.orderIndex;
      check.quantity = q.totalQty;
      check.revealedQty = q.revealedQty;
      check.price = q.limitRate;
      check.price2 = q.marketRate;
      check.dialog = uintptr_t(q.owner);
      check.statusControl = q.statusControl;
      return engine.CheckOrderLimits(check);
    };
    // Set before the form is opened and the scrip chosen, so that the market row starts from
    // 100.00; with 1% protection it is checked at 101.00, giving 5,050 for 50.
    MarketDataTables().Touchline()[kAbc].BestSellRate = 10000;
    Open("Enter", "Buy", "1.0");
    Choose(kAbc);
    SetDlgItemText(window_, kFastQuantityEdit, c.quantity);
    SetDlgItemText(window_, kFastRevealedEdit, c.quantity);
    SetDlgItemText(window_, kFastRateEdit, c.rate);
    Enter();
    EXPECT_EQ(Text(kFastStatusLine), c.status);
    // One press of Enter must ask exactly once, whether the order passes or not.
    ASSERT_EQ(asked.size(), 1u);
    const OrderLimitQuestion& q = asked[0];
    const bool market = std::string(c.rate) == "MARKET";
    EXPECT_EQ(q.scripIndex, kAbc);
    EXPECT_EQ(q.action, 'A');
    EXPECT_EQ(q.side, 'B');
    EXPECT_EQ(q.orderType, market ? 'G' : 'L');
    // A new order is asked about without a record number, hence -1.
    EXPECT_EQ(q.orderIndex, -1);
    EXPECT_EQ(q.totalQty, std::atoi(c.quantity));
    // The order type decides which of the two rates is filled; the other must stay zero.
    EXPECT_DOUBLE_EQ(market ? q.marketRate : q.limitRate, market ? 101.0 : 99.0);
    EXPECT_DOUBLE_EQ(market ? q.limitRate : q.marketRate, 0.0);
    EXPECT_EQ(q.owner, window_);
    EXPECT_EQ(q.statusControl, 77);
    EXPECT_EQ(q.batchMode, 0);
    protocol::OrderRequest sent{};
    ASSERT_EQ(Sent(sent), c.booked != 0);
    // The staged booking must be gone in both outcomes: moved along with a sent order, or dropped
    // with a refused one. Left behind, it could be counted for the next order.
    EXPECT_EQ(StagedLimitBooking().bytes[0], 0) << "nothing stays staged";
    if (c.booked == 0) {
      EXPECT_EQ(FastOrderEntry().FastOrderBusy, 'F');
      continue;
    }
    // The booking is looked up under the slot the request went out in, which ties the two
    // together.
    const int slot = OrderRequests().lastOrderRequestSlot;
    ASSERT_GE(slot, 0);
    const limits::LimitBookingRecord booking = engine.BookingEntry(slot);
    EXPECT_EQ(booking.action, 'A');
    EXPECT_NEAR(booking.bookedValue, c.booked, 1e-6);
  }
}

}  // namespace

// The scrip the trader typed or chose stays through every way a scrip
// combo's list drops and closes: a cancelled list keeps the row it was left
// on, a pick takes its row, and nothing falls back to the first item.
TEST_F(FastOrderWindowTest, AScripListThatDropsAndClosesKeepsTheFormsScrip) {
  Open("Enter");
  const Hwnd id = GetDlgItem(window_, kFastScripIdCombo);
  const Hwnd code = GetDlgItem(window_, kFastScripCodeCombo);
  // The code is typed character by character, as from the keyboard, so the combo's own matching
  // picks the row.
  for (char c : std::string("600010")) SendMessage(code, WM_CHAR, static_cast<unsigned char>(c), 0);
  auto drop = [](Hwnd combo) { SendMessage(combo, CB_SHOWDROPDOWN, 1, 0); };
  auto key = [](Hwnd combo, uint32_t vk) { SendMessage(combo, WM_KEYDOWN, vk, 0); };
  struct DropCase {
    const char* name;
    std::function<void()> steps;
    int32_t scrip;
  };
  // The rows share one window and run in order, each starting from the scrip the last one left: 1,
  // 1, down to 2, up to 1, then 0 by message. Moving a row changes the expected results.
  const DropCase cases[] = {
      {"typed, then dropped and cancelled with Esc", [&] { drop(code); key(code, VK_ESCAPE); }, kInstitutional},
      {"dropped and closed by the program", [&] { drop(id); SendMessage(id, CB_SHOWDROPDOWN, 0, 0); }, kInstitutional},
      {"arrowed down in the list, then the focus gone",
       [&] { SetFocus(id); drop(id); key(id, VK_DOWN); SetFocus(GetDlgItem(window_, kFastQuantityEdit)); }, kEuro},
      {"arrowed up and picked with Enter", [&] { drop(code); key(code, VK_UP); key(code, VK_RETURN); }, kInstitutional},
      {"chosen by the price windows, then dropped and cancelled", [&] { Choose(kAbc); drop(id); key(id, VK_ESCAPE); }, kAbc},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.steps();
    // Both combos and the form's own index must agree, since a closing list could change one of
    // them and leave the others behind.
    EXPECT_EQ(ComboBox(id).CurSel(), c.scrip);
    EXPECT_EQ(ComboBox(code).CurSel(), c.scrip);
    EXPECT_EQ(FastOrderEntry().FastOrderScripIndex, c.scrip);
    EXPECT_FALSE(ComboBox(id).IsDropped() || ComboBox(code).IsDropped());
  }
}
