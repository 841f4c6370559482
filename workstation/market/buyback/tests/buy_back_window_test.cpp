// The buy-back orders window as the trader meets it: made from its template
// over a small scrip master, the host link's real shared objects and
// dispatchers in a namespace of the test's own, and a FakeZelm in this
// process that reads the query from its slot, writes the reply and pushes
// the download records and their end as unsolicited messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/buy_back.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/child_process.h"
#include "workstation/market/buyback/buy_back_window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"
#include "workstation/shell/hostlink/tests/host_link_pump.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

constexpr Hwnd kMainWindow = 0x1001;
constexpr int32_t kEquityCode = 500325;

// The texts are copied without a terminator; the zeroed record supplies it, so `id` must be
// shorter than both name fields.
ScripMasterRecord BuyBackScrip(int32_t code, const char* id, char segment) {
  ScripMasterRecord r{};
  r.ScripCode = code;
  r.MarketLot = 1;
  std::memcpy(r.ScripId, id, std::strlen(id));
  std::memcpy(r.ScripName, id, std::strlen(id));
  r.Segment = segment;
  return r;
}

// Copies the object's memory as it stands, so T has to be a plain record whose layout is already
// that of the wire.
template <class T>
std::vector<uint8_t> Bytes(const T& value) {
  const auto* b = reinterpret_cast<const uint8_t*>(&value);
  return {b, b + sizeof value};
}

std::vector<uint8_t> Reply(uint16_t error, const char* text = "") {
  protocol::BuyBackOrdersReply r{};
  r.code = protocol::kBuyBackQueryCode;
  r.error = error;
  // At most one byte less than the field is copied into a zeroed record, so a longer text is cut
  // and still ends in a zero.
  std::strncpy(r.text, text, sizeof r.text - 1);
  return Bytes(r);
}

// A download record of `count` orders numbered from `first`: quantity 10 x n, rate 100.00 + n.
std::vector<uint8_t> OrdersRecord(int first, int count, int32_t stated = -1) {
  protocol::BuyBackOrderDownloadRecord r{};
  r.code = protocol::kBuyBackQueryCode;
  r.word = 77;
  // `stated` changes only the count the record claims, not the orders in it: OrdersRecord(1, 10,
  // 500) says 500 and holds ten.
  r.count = stated >= 0 ? stated : count;
  // Orders 11 to 20 come from OrdersRecord(11, 10); the first has quantity 110 and rate 10011,
  // which is 100.11 in hundredths. The bound of ten keeps a larger `count` inside the array.
  for (int i = 0; i < count && i < 10; ++i) r.orders[i] = {10 * (first + i), 10000 + first + i};
  return Bytes(r);
}

std::vector<uint8_t> EndRecord(int32_t total) {
  protocol::BuyBackOrdersEnd e{};
  e.code = protocol::kBuyBackEndCode;
  e.total = total;
  return Bytes(e);
}

class BuyBackWindowTest : public ::testing::Test {
 protected:
  // The host link, session, scrip master and window states outlive a test, so they are reset
  // before anything is set in them; hooks set before ResetBuyBackWindow would not be sure to
  // survive it.
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    // Longer than the 20 seconds Pump allows, so the wait cannot end a query that a test expects
    // to end by a reply or an end record.
    setenv("KDP_WAIT_BUYBACK_MS", "60000", 1);
    ASSERT_TRUE(ProcessChannel::Instance().Start());
    ResetHostLink();
    ResetSession();
    ResetScripMaster();
    ResetBuyBackWindow();

    HostLinkState& link = HostLink();
    link.mainWindow = kMainWindow;
    link.zelmWindow = 0x1002;
    // The host link's own boxes (a refusal's text) are not the window's.
    link.services.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      hostBoxes_.emplace_back(text);
      return 1;
    };
    link.services.beep = [] {};
    link.services.log = [](std::string_view) {};
    ASSERT_EQ(hostlinktest::ConnectToFakeZelm(zelm_, kMainWindow), "");

    ScripMasterState& m = ScripMaster();
    m.scripMaster.push_back(BuyBackScrip(kEquityCode, "RELIANCE", 'E'));
    m.scripMaster.push_back(BuyBackScrip(870001, "CALL100", 'C'));
    for (size_t i = 0; i < m.scripMaster.size(); ++i) {
      // The tests pass a position in this table as the scrip index: 0 is the equity scrip, 1 the
      // one of another segment. The record's own index and the code map must name that same
      // position.
      m.scripMaster[i].MasterIndex = static_cast<int32_t>(i);
      m.scripCodeMap.push_back({m.scripMaster[i].ScripCode, static_cast<int32_t>(i)});
    }

    // The details window's stand-in: a dialog holding the "&BuyBack" button.
    static const DialogTemplate kDetails{"DETAILSTEST", "Details", WS_POPUP | WS_CAPTION, DlgRect{0, 0, 100, 40},
                                         DialogFont{"System", 10},
                                         std::vector<DialogItem>{dlg::PushButton("&BuyBack", kDetailsBuyBackButton,
                                                                                 {4, 4, 50, 14})}};
    // The procedure handles nothing; the dialog is there only so that its button can be seen to be
    // disabled and enabled.
    details_ = CreateDialog(kDetails, 0, [](Hwnd, uint32_t, WParam, LParam) -> intptr_t { return 0; });
    BuyBackHooks& hooks = BuyBackWindow().hooks;
    hooks.detailsWindow = [this] { return details_; };
    hooks.textColour = [] { return RGB(0, 0, 0); };
    hooks.showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      // Caption and text are joined, so one expected string checks both, and comparing the whole
      // vector also shows that no second box came up.
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return IDOK;
    };
    window_ = CreateBuyBackWindow(0);
    ASSERT_NE(window_, 0u);
    // Registered under the window's position name, the name by which the host's messages are to
    // find it.
    RegisterReceiver("BUYBACKORDS", window_);
  }

  void TearDown() override {
    // TearDown also runs when an assertion stopped SetUp half way, so either window may not have
    // been made.
    if (window_ != 0) DestroyWindow(window_);
    if (details_ != 0) DestroyWindow(details_);
    StopUmsThreads();
    // This and the next reset also drop the box and window hooks, which hold a pointer to this
    // fixture and must not outlive it.
    ResetHostLink();
    ResetBuyBackWindow();
    ResetScripMaster();
    unsetenv("KDP_WAIT_BUYBACK_MS");
  }

  bool Pump(const std::function<bool()>& done) {
    return hostlinktest::PumpAsMainWindow(kMainWindow, done, seconds(20));
  }

  // The first of slots 1 to 5 that holds a request, with its bytes; slot 0 means none. Looking
  // does not use the request up: a test may call this and then Answer, which finds the same one.
  std::pair<int, std::vector<uint8_t>> Waiting() {
    for (int n = 1; n <= 5; ++n)
      if (auto bytes = zelm_.ReadRequest(n)) return {n, *bytes};
    return {0, {}};
  }

  void Answer(const std::vector<uint8_t>& reply, bool refused = false) {
    auto [slot, request] = Waiting();
    ASSERT_NE(slot, 0) << "no request waits for an answer";
    // Read before the reply is written, so that its dispatch is sure to count as a new one however
    // soon it happens.
    const uint64_t before = HostLink().repliesDispatched;
    ASSERT_TRUE(zelm_.WriteReply(slot, reply, refused));
    ASSERT_TRUE(Pump([&] { return HostLink().repliesDispatched > before; }));
  }

  // Pushes the records and the end, and waits until the query has ended.
  void Download(const std::vector<std::vector<uint8_t>>& records, int32_t total) {
    for (const auto& r : records) ASSERT_TRUE(zelm_.PushUms(r));
    ASSERT_TRUE(zelm_.PushUms(EndRecord(total)));
    // `waiting` clears on success and on failure alike, so the caller still has to check the list
    // or the boxes.
    ASSERT_TRUE(Pump([&] { return !BuyBackWindow().waiting; }));
  }

  bool RefreshEnabled() { return IsWindowEnabled(GetDlgItem(window_, kBuyBackRefreshButton)); }
  bool DetailsButtonEnabled() { return IsWindowEnabled(GetDlgItem(details_, kDetailsBuyBackButton)); }
  int Listed() { return ListBox(GetDlgItem(window_, kBuyBackOrderList)).Count(); }

  // Declared first, so it is made before the other members and goes after them.
  ScopedWindowSystem windows_;
  testpeers::FakeZelm zelm_;
  Hwnd window_ = 0;
  Hwnd details_ = 0;
  std::vector<std::string> boxes_;
  std::vector<std::string> hostBoxes_;
};

TEST_F(BuyBackWindowTest, ThreeRecordsOfTwentyFiveOrdersAreListedInArrivalOrder) {
  StartBuyBackQuery(details_, 0);
  auto [slot, request] = Waiting();
  ASSERT_NE(slot, 0);
  // Asserted before the fields are read, since the last read below reaches byte 11.
  ASSERT_EQ(request.size(), sizeof(protocol::BuyBackOrdersRequest));
  EXPECT_EQ(protocol::LoadLe32(request.data()), 2204u);
  EXPECT_EQ(protocol::LoadLe32(request.data() + 4), uint32_t(kEquityCode));
  EXPECT_EQ(protocol::LoadLe32(request.data() + 8), 0u);
  EXPECT_EQ(GetWindowText(window_), "Buy Back for RELIANCE[500325]");
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_FALSE(RefreshEnabled());
  EXPECT_FALSE(DetailsButtonEnabled());

  Answer(Reply(0));
  // 10 + 10 + 5 orders agree with the end's total of 25, which is what lets the rows be listed.
  Download({OrdersRecord(1, 10), OrdersRecord(11, 10), OrdersRecord(21, 5)}, 25);
  ASSERT_EQ(Listed(), 25);
  const ListBox list(GetDlgItem(window_, kBuyBackOrderList));
  for (int i = 0; i < 25; ++i) {
    // A list item's data is its row number in the table. Item 24 must be order 25: quantity 250,
    // rate 10025, with the record's word carried into the row.
    const BuyBackRow row = BuyBackWindow().rows.rows[list.ItemData(i)];
    EXPECT_EQ(row.quantity, 10 * (i + 1));
    EXPECT_EQ(row.rate, 10000 + i + 1);
    EXPECT_EQ(row.word, 77u);
  }
  EXPECT_TRUE(RefreshEnabled());
  EXPECT_TRUE(DetailsButtonEnabled());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BuyBackWindowTest, QueriesThatEndBadlySayWhyHideTheWindowAndGiveTheButtonsBack) {
  struct Case {
    const char* name;
    std::vector<uint8_t> reply;
    bool refused;
    std::vector<std::vector<uint8_t>> records;
    int32_t total;  // -1: no end pushed
    std::string box;
  } cases[] = {
      {"refused by the host link", {}, true, {}, -1,
       "Error: Query For BuyBack Orders Failed"},
      {"refused by the host", Reply(12, "No Buy Back For Scrip"), false, {}, -1, "Error!: No Buy Back For Scrip"},
      {"a total of 24 for 25", Reply(0), false, {OrdersRecord(1, 10), OrdersRecord(11, 10), OrdersRecord(21, 5)}, 24,
       "Error: Query For Buy Back Orders Failed (No of Records don't match)"},
      // A record claiming more orders than it holds brings only its ten.
      {"a count past the record", Reply(0), false, {OrdersRecord(1, 10, 500)}, 500,
       "Error: Query For Buy Back Orders Failed (No of Records don't match)"},
  };
  // All cases share one window, so each also shows that a new query can start after the failure
  // before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    StartBuyBackQuery(details_, 0);
    ASSERT_TRUE(BuyBackWindow().waiting);
    if (c.refused) {
      auto [slot, request] = Waiting();
      ASSERT_NE(slot, 0);
      const uint64_t before = HostLink().repliesDispatched;
      // Answer is not used here because the refusal record has to carry the number of the slot it
      // is written to.
      ASSERT_TRUE(zelm_.WriteReply(slot, testpeers::FakeZelm::RefusalRecord(2204, slot, 1, "Link down"), true));
      ASSERT_TRUE(Pump([&] { return HostLink().repliesDispatched > before; }));
    } else {
      Answer(c.reply);
    }
    // With -1 the reply alone has already ended the query, so there is nothing to download.
    if (c.total >= 0) Download(c.records, c.total);
    EXPECT_FALSE(BuyBackWindow().waiting);
    EXPECT_EQ(boxes_, std::vector<std::string>{c.box});
    EXPECT_FALSE(IsWindowVisible(window_));
    // Rows that did arrive, 25 or ten of them in the last two cases, are not listed when the total
    // disagrees.
    EXPECT_EQ(Listed(), 0);
    EXPECT_TRUE(RefreshEnabled());
    EXPECT_TRUE(DetailsButtonEnabled());
  }
}

TEST_F(BuyBackWindowTest, OneHundredFiftyOrdersGrowTheTableOnceAndRefreshAsksAgain) {
  StartBuyBackQuery(details_, 0);
  Answer(Reply(0));
  std::vector<std::vector<uint8_t>> records;
  for (int i = 0; i < 15; ++i) records.push_back(OrdersRecord(1 + 10 * i, 10));
  Download(records, 150);
  EXPECT_EQ(Listed(), 150);
  // The table starts with room for 100; the eleventh record would bring it to 110, and one growth
  // to 200 then holds all 150.
  EXPECT_EQ(BuyBackWindow().rows.Capacity(), 200u);

  Button(GetDlgItem(window_, kBuyBackRefreshButton)).Click();
  EXPECT_FALSE(RefreshEnabled());
  // The rows start again when the query is sent, before any reply, so the three that follow
  // replace the 150 instead of joining them.
  EXPECT_EQ(BuyBackWindow().rows.count, 0u);
  Answer(Reply(0));
  Download({OrdersRecord(1, 3)}, 3);
  EXPECT_EQ(Listed(), 3);
}

TEST_F(BuyBackWindowTest, OtherSegmentsSendNothingAndFullSlotsKeepTheButton) {
  StartBuyBackQuery(details_, 1);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Message: BuyBack Only Allowed for Equity Scrip"});
  // The segment is checked before anything is sent, so no slot was taken.
  EXPECT_EQ(Waiting().first, 0);

  boxes_.clear();
  for (int i = 0; i < 5; ++i) {  // every slot busy
    protocol::BuyBackOrdersRequest filler{2204, kEquityCode, 0};
    // Nobody answers these, so all five slots stay taken when the real query is tried.
    ASSERT_GE(SendHostRequest(&filler, sizeof filler, 2204, 0), 0);
  }
  StartBuyBackQuery(details_, 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"!Error!: " + std::string(kBuyBackSlotsFullText)});
  EXPECT_FALSE(BuyBackWindow().waiting);
  // The buttons are disabled only once a query has gone, so one that found no slot leaves them as
  // they were.
  EXPECT_TRUE(DetailsButtonEnabled());
}

TEST_F(BuyBackWindowTest, AReplyTooShortForItsErrorWordIsAFailedQuery) {
  StartBuyBackQuery(details_, 0);
  const std::vector<uint8_t> reply = Reply(0);
  // The buffer itself is whole and its error word is 0, which would pass as success; only the
  // announced length can make this query fail.
  HostLink().CurrentReplyLength = 6;  // as Zelm announces what came
  // SendMessage returns after the window has handled the message, so no pumping is needed and
  // `reply` is still alive while it is read.
  SendMessage(window_, kBuyBackReplyMessage, ipc::AM_REPLY_READY, reinterpret_cast<LParam>(reply.data()));
  EXPECT_FALSE(BuyBackWindow().waiting);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Error: Query For BuyBack Orders Failed"});
}

TEST_F(BuyBackWindowTest, AnEndThatNeverComesEndsInTheWait) {
  // Set before the query starts, because each query arms its own wait; this replaces SetUp's 60
  // seconds.
  setenv("KDP_WAIT_BUYBACK_MS", "100", 1);
  StartBuyBackQuery(details_, 0);
  Answer(Reply(0));
  ASSERT_TRUE(zelm_.PushUms(OrdersRecord(1, 10)));
  // Ten orders arrived but no end record, so only the timer can clear `waiting`.
  ASSERT_TRUE(Pump([&] { return !BuyBackWindow().waiting; }));
  EXPECT_EQ(boxes_, std::vector<std::string>{"Error: Query For BuyBack Orders Failed"});
  EXPECT_TRUE(RefreshEnabled());
  EXPECT_FALSE(IsWindowVisible(window_));
}

TEST(BuyBackRows, ShortRecordsAndRateTexts) {
  BuyBackRows rows;
  ASSERT_TRUE(rows.Allocate());
  EXPECT_EQ(rows.Capacity(), 100u);
  const std::vector<uint8_t> shortRecord(40, 0);
  EXPECT_EQ(rows.AppendRecord(shortRecord), BuyBackAppend::kShortRecord);
  EXPECT_EQ(rows.count, 0u);
  EXPECT_EQ(BuyBackRateText(12345), "123.45");
  // Rates are in hundredths, and both decimals are written even below ten: 5 gives "0.05", not
  // "0.5".
  EXPECT_EQ(BuyBackRateText(5), "0.05");
  // The limit equals the starting capacity, so ten records of ten fill the table and the eleventh
  // is turned away whole, leaving the count at 100.
  rows.growthLimit = 100;
  std::vector<uint8_t> record = OrdersRecord(1, 10);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(rows.AppendRecord(record), BuyBackAppend::kAppended);
  EXPECT_EQ(rows.AppendRecord(record), BuyBackAppend::kTableFull);
  EXPECT_EQ(rows.count, 100u);
}

}  // namespace
