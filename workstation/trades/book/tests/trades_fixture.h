// A fresh trades subsystem over the host link's real shared objects in a
// namespace of the test's own: a small scrip master (equity, spread,
// currency, call option, future: sorted by scrip id), an order table, the
// trade book, ticker and net positions allocated, PUQ and TUQ, and services
// that record boxes, log lines and trades list items.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ipc/ums_queue.h"
#include "platform/kernel/process_channel.h"
#include "protocol/trade_confirm.h"
#include "testing/support/child_process.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/book/trades_state.h"

namespace tradestest {

inline constexpr int32_t kEquity = 500010;
inline constexpr int32_t kSpread = 500020;
inline constexpr int32_t kCurrency = 900001;
inline constexpr int32_t kCall = 870010;
inline constexpr int32_t kFuture = 870001;
// Not in kScrips, so IndexOf gives -1 for it.
inline constexpr int32_t kUnknown = 123;

// The few scrip master fields the tests depend on; LoadTestScripMaster leaves the others at zero.
struct TestScrip {
  int32_t code;
  const char* id;
  char segment;
  int32_t spreadFlag;
  int32_t multiplier;
  int32_t strike;
};
// In scrip id order, as the scrip master is sorted.
inline constexpr TestScrip kScrips[] = {{kEquity, "AEQ", 'E', 0, 1, 0},
                                        {kSpread, "BSPREAD", 'E', 1, 1, 0},
                                        {kCurrency, "CUSDINR", 'X', 0, 1000, 0},
                                        {kCall, "DCALL", 'C', 0, 1, 10000},
                                        {kFuture, "EFUT", 'F', 0, 1, 0}};

// The position in kScrips is also the scrip's index in the loaded master, because
// LoadTestScripMaster adds the records in this order. An unknown code gives -1.
inline int32_t IndexOf(int32_t code) {
  for (size_t i = 0; i < std::size(kScrips); ++i)
    if (kScrips[i].code == code) return int32_t(i);
  return -1;
}

// The defaults form a complete equity buy, so a test states just what differs. The client id has
// blanks on both sides, and EntryOf passes them on unchanged.
struct Trade {
  int32_t code = kEquity;
  uint32_t number = 1;
  char side = 'B';
  char kind = 'L';
  int32_t quantity = 10;
  int32_t rate = 10000;
  int64_t orderId = 0;
  uint32_t flags = 0;
  int32_t dealCode = 7;
  const char* client = "  C1  ";
};

inline protocol::TradeConfirmEntry EntryOf(const Trade& t) {
  protocol::TradeConfirmEntry e{};
  e.scripCode = t.code;
  e.tradeNumber = t.number;
  e.rate = t.rate;
  e.quantity = t.quantity;
  e.confirmationWord = -1;
  e.dealCode = t.dealCode;
  e.year = 126;
  e.month = 12;
  e.day = 15;
  e.hour = 10;
  e.minute = 11;
  e.second = 12;
  // Cut to the field's size. A shorter text is followed by the zeros of the cleared entry; one
  // that fills the field has no terminator.
  std::memcpy(e.clientId, t.client, std::min(std::strlen(t.client), sizeof e.clientId));
  e.kind = t.kind;
  e.side = t.side;
  e.exchangeOrderId = t.orderId;
  e.tradeFlags = t.flags;
  e.clientTypeCode = 30;
  return e;
}

// The count rises with each entry written. Nothing here checks it against the size of the entries
// array, so a caller must pass no more trades than fit.
inline protocol::TradeConfirmMessage MessageOf(std::initializer_list<Trade> trades) {
  protocol::TradeConfirmMessage m{};
  m.code = 1521;
  for (const Trade& t : trades) m.entries[m.count++] = EntryOf(t);
  return m;
}

// Wraps the message's bytes as a queue entry already marked full, for tests that need one without
// going through a sender.
inline ipc::UmsQueueEntry QueueEntryOf(const protocol::TradeConfirmMessage& m) {
  ipc::UmsQueueEntry entry{};
  entry.full = ipc::kEntryFull;
  std::memcpy(entry.message, &m, sizeof m);
  return entry;
}

// The scrip master of kScrips, its code map sorted.
inline void LoadTestScripMaster() {
  ResetScripMaster();
  ScripMasterState& master = ScripMaster();
  for (const TestScrip& scrip : kScrips) {
    ScripMasterRecord record{};
    record.ScripCode = scrip.code;
    record.Segment = scrip.segment;
    record.SpreadFlag = scrip.spreadFlag;
    record.LotMultiplier = scrip.multiplier;
    record.StrikePrice = scrip.strike;
    // One byte less than the field, so the cleared record's last zero always ends the text.
    std::strncpy(record.ScripId, scrip.id, sizeof record.ScripId - 1);
    // The size is read before the record is added, so it is that record's own index: BSPREAD, the
    // second, gets 1.
    master.scripCodeMap.push_back({scrip.code, int32_t(master.scripMaster.size())});
    master.scripMaster.push_back(record);
  }
  // Code order differs from id order. After the sort the codes 870001, 870010 and 900001 point to
  // records 4, 3 and 2.
  std::sort(master.scripCodeMap.begin(), master.scripCodeMap.end(),
            [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });
}

// A fresh trades state: the book, the ticker and the net position rows; logged on.
inline void AllocateTestTradeStores() {
  // The reset comes before the services and stores are set up. Assertions in this helper end the
  // helper alone, so a test calling it goes on after a failure.
  ResetTrades();
  TradesServices& services = Trades().services;
  services.isAdministrator = [] { return false; };
  services.loggedOn = [] { return true; };
  // No window is ever found, so a changed net position row sends no message unless a test replaces
  // this service.
  services.findWindow = [](std::string_view) { return platform::Hwnd{0}; };
  ASSERT_EQ(AllocTradeBook(), 1);
  // Needs the book just allocated; the result becomes the last usable record index.
  Trades().lastTradeIndex = InitTradeRecords(0);
  ASSERT_EQ(AllocTradeTicker(), 1);
  // Five scrips, hence six rows with the DMA row at the end.
  ASSERT_TRUE(AllocNetPositionEntries(int32_t(std::size(kScrips))));
}

// A pending order of this workstation, known to the table.
inline int32_t AddTestOrder(int32_t code, int64_t orderId, int32_t quantity, char type = 'L',
                            uint16_t state = kOrderPending) {
  // Takes the next free slot, fills in an untouched buy order whose pending quantity is the full
  // quantity, and returns the slot. The code should be one of kScrips, since another would store a
  // scrip index of -1.
  const int32_t index = NextFreeOrderSlot();
  OrderRecord& r = *OrderAt(index);
  r.OrderType = type;
  r.Side = 'B';
  r.TotalQty = quantity;
  r.PendingQty = quantity;
  r.ScripIndex = IndexOf(code);
  r.State = state;
  // Files the order under its scrip code and order id; the record's fields alone do not carry
  // them.
  SetOrderKey(index, code, orderId);
  // Moves the free slot on, so that the next order does not overwrite this one.
  OrderTable().NextOrderSlot = index + 1;
  return index;
}

class TradesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is set before any channel or shared object is started, so the objects land
    // in a namespace of this test and cannot meet those of another run.
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    setenv("KDP_WAIT_PUQ_FULL_MS", "5", 1);
    boxes_.clear();
    logs_.clear();
    rows_.clear();
    ASSERT_TRUE(platform::ProcessChannel::Instance().Start());
    ResetHostLink();
    HostLinkState& link = HostLink();
    // Boxes are recorded and answered with 1 instead of being shown. The order table's service
    // below adds to the same list.
    link.services.showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    link.services.log = [this](std::string_view line) { logs_.emplace_back(line); };
    // Messages are dropped but reported as posted, so the code under test carries on as if a
    // window had taken them.
    link.services.postMessage = [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) { return true; };
    link.services.sendMessage = [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) {
      return platform::LResult{0};
    };
    ASSERT_EQ(CreateSharedObjects(), 1);
    ASSERT_EQ(AllocateTuq(), 1);
    link.tuqHighestIndex = uint32_t(InitTuqEntries(0));
    ASSERT_EQ(AllocatePuq(), 1);
    InitPuq();

    // Comes before any order or trade is added, since scrip indexes refer to this master.
    LoadTestScripMaster();

    ResetOrderTable();
    OrderTable().services.showBox = [this](std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    ASSERT_EQ(AllocOrderTable(), 1);

    AllocateTestTradeStores();
    // Replaces the fixed answer that AllocateTestTradeStores has just set, so it must follow that
    // call. It reads admin_ each time, which lets a test change the role midway.
    Trades().services.isAdministrator = [this] { return admin_; };
    Trades().hooks.insertTradeRow = [this](int32_t index) { rows_.push_back(index); };
  }

  // The services and hooks set above refer to this fixture, so the states holding them are reset
  // before it goes. Trades and orders are reset before the host link they were set up on.
  void TearDown() override {
    ResetTrades();
    ResetOrderTable();
    ResetHostLink();
    ResetScripMaster();
  }

  int32_t AddOrder(int32_t code, int64_t orderId, int32_t quantity, char type = 'L', uint16_t state = kOrderPending) {
    return AddTestOrder(code, orderId, quantity, type, state);
  }

  // A trade booked straight into the book (as a download page would).
  void BookDirect(const char* scripId, uint32_t number, char side, char kind = 'L', int32_t quantity = 1,
                  int32_t rate = 100, int64_t orderId = 0, uint32_t flags = 0) {
    // The free record at the trade count, or null when the book is full, which ends the booking
    // with a failed assertion.
    TradeRecord* t = TradeBeingBooked();
    ASSERT_NE(t, nullptr);
    *t = FreeTradeRecord();
    SetTradeText(t->ScripId, scripId);
    t->TradeNumber = number;
    t->Side = side;
    t->Kind = kind;
    t->Quantity = quantity;
    t->Rate = rate;
    t->OrderId = orderId;
    t->TradeFlags = flags;
    // Counts the record, so this comes after its fields are filled. From here on
    // TradeAt(TradeCount() - 1) is this trade.
    CommitBookedTrade();
  }

  bool admin_ = false;
  // Box texts in the order they came, from the host link, the order table and any derived fixture
  // that adds its own.
  std::vector<std::string> boxes_;
  std::vector<std::string> logs_;
  // Indexes of the trades for which a row in the trades list was asked for; no list window is
  // needed.
  std::vector<int32_t> rows_;
};

}  // namespace tradestest
