// The order requests as Zelm finds them in the request slots: every field at
// the offset the request tables give, written here by hand, for adds,
// modifications and deletes of both formats.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/thread_queue.h"
#include "testing/support/packed_value.h"
#include "testing/support/queue_drain.h"
#include "workstation/limits/engine/limit_records.h"
#include "workstation/orders/book/tests/order_book_fixture.h"
#include "workstation/shell/hostlink/reply_dispatcher.h"

namespace orderbooktest {
namespace {

using testsupport::Value;

// A little-endian field of `width` bytes (1, 2, 4, 8) at `offset`, signed.
struct Field {
  size_t offset;
  size_t width;
  // Compared after sign extension, so an expected value with the field's top bit set has to be
  // written as a negative number.
  int64_t value;
};

// Bytes are joined lowest first, so alignment and the machine's byte order don't matter. The shift
// up and back extends the sign: for two bytes FE FF, raw is 0xFFFE, shift is 48 and the result is
// -2. The range is not checked, so offset plus width must lie within bytes, and a width of 0 would
// shift by 64, which is undefined.
int64_t ReadField(const std::vector<uint8_t>& bytes, const Field& f) {
  uint64_t raw = 0;
  for (size_t i = 0; i < f.width; ++i) raw |= uint64_t(bytes[f.offset + i]) << (8 * i);
  const unsigned shift = unsigned(64 - 8 * f.width);
  return int64_t(raw << shift) >> shift;
}

// The text ends at the first zero byte. A field filled to its full width has none, find returns
// npos and the whole width comes back.
std::string TextAt(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
  std::string text(reinterpret_cast<const char*>(bytes.data() + offset), width);
  return text.substr(0, text.find('\0'));
}

// Word(10, 5) is 10 * 65536 + 5 = 655365. The low part must fit in sixteen bits or it would spill
// into the high one.
constexpr int64_t Word(int64_t high, int64_t low) { return (high << 16) | low; }

struct RequestCase {
  const char* name;
  int32_t orderIndex;
  int32_t scripCode;
  char orderType;
  char side;
  char action;             // 'A', 'U', 'D' for the 1025 request; 0 for the 64-byte one
  int32_t conversionKind;
  int32_t submitKind;      // CurrentSubmitKind
  int32_t kindTag;
  // Normally the id the exchange gave, 0 for a new order. The basket case puts its market
  // protection here instead.
  int64_t exchangeOrderId;
  // Also picks the sender: 128 goes through SendOrderRequest, anything else through
  // SendShortOrderRequest.
  size_t length;           // 128 or 64
  // Only the fields listed are checked, so a case can name just those that set it apart from the
  // first, fuller one.
  std::vector<Field> expect;
  std::function<void()> check = {};  // what the sender changed in the order, when anything
};

// Every order starts the same; the draft is the pending window's modify panel.
void PlaceOrder(const RequestCase& c) {
  // The record is overwritten in place and not cleared first, so fields not named here keep what
  // an earlier case left. Order 7 is used by two cases.
  OrderRecord& r = *OrderAt(c.orderIndex);
  r.OrderType = c.orderType;
  r.Side = c.side;
  r.Rate = 12345;
  r.TotalQty = r.PendingQty = 100;
  r.EntryQty = 100;
  r.RevealedQty = 50;
  std::strcpy(r.ClientId, "C123");
  r.KindTag = c.kindTag;
  r.HostTag = 2;
  r.ClientType = 30;
  r.Retention = 2;
  r.LocationId = kLocation;
  r.State = 1;
  // An unknown scrip code gives -1, an index outside the scrip master; the unknown scrip case
  // expects segment word 0 for it.
  r.ScripIndex = ScripIndexOf(c.scripCode);
  // Done before the draft copies the record, so that the draft starts from the finished order.
  SetOrderKey(c.orderIndex, c.scripCode, c.exchangeOrderId);

  OrderRequestState& s = OrderRequests();
  s.CurrentSubmitKind = c.submitKind;
  s.MarketProtectionX100 = 250;
  // The draft starts as a copy and then differs in each value a modification may send, so a wrong
  // source shows up: rate 12345 against 12000, revealed quantity 50 against 20, client C123
  // against C999, retention 2 against 1.
  s.modifyDraft.record = r;
  s.modifyDraft.record.RevealedQty = 20;
  s.modifyDraft.record.Rate = 12000;
  s.modifyDraft.record.PendingQty = 150;
  std::strcpy(s.modifyDraft.record.ClientId, "C999");
  s.modifyDraft.record.Retention = 1;
  s.modifyDraft.newQuantity = 150;
  // The new quantity 150 less the original 100. Modifications differ in what they send at offset
  // 12: the block deal sends this change, 50, and the odd-lot one the new quantity, 150.
  s.modifyDraft.quantityChange = 50;
}

TEST_F(OrderBookTest, RequestsCarryEveryFieldAtItsOffset) {
  // The word at offset 8 holds an action code over the order index: a limit buy add at 5 is
  // Word(10, 5), the sell add Word(11, n). A 'G' order sends rate 0 although the record says
  // 12345. The basket id 0x10000 + 375 yields protection 375, its low sixteen bits, in place of
  // the configured 250, and the id goes out as 0.
  const RequestCase cases[] = {
      {"buy limit add at index 5", 5, kEquityCode, 'L', 'B', 'A', 85, 85, 1, 0, 128,
       {{0, 4, 1025}, {4, 4, kEquityCode}, {8, 4, Word(10, 5)}, {12, 4, 100}, {16, 4, 50}, {20, 4, 12345},
        {24, 4, 0}, {28, 4, 1}, {32, 4, 2}, {36, 4, 0}, {48, 8, 0}, {56, 8, kLocation}, {70, 2, 1},
        {116, 1, 'A'}, {117, 1, 'B'}, {118, 1, 'L'}, {119, 1, 'B'}, {120, 2, 30}, {122, 2, 250}, {124, 2, 2},
        {126, 2, 0}}},
      {"sell protected market add at 300", 300, kEquityCode, 'G', 'S', 'A', 85, 85, 1, 0, 128,
       {{8, 4, Word(21, 300)}, {20, 4, 0}, {118, 1, 'G'}, {122, 2, 250}}},
      {"basket market add takes its protection from the order id", 7, kEquityCode, 'G', 'B', 'A', 205, 85, 45,
       0x10000 + 375, 128,
       {{8, 4, Word(20, 7)}, {48, 8, 0}, {122, 2, 375}},
       [] { EXPECT_EQ(Value(OrderAt(7)->ExchangeOrderId), 0); }},
      {"host type A goes as L", 8, kEquityCode, 'A', 'S', 'A', 85, 85, 1, 0, 128,
       {{8, 4, Word(11, 8)}, {118, 1, 'L'}}},
      {"delete of a triggered buy", 9, kEquityCode, 'P', 'B', 'D', 83, 85, 1, 777001, 128,
       {{8, 4, Word(44, 9)}, {48, 8, 777001}, {116, 1, 'D'}, {118, 1, 'P'}}},
      {"modify of a B order goes as L", 10, kEquityCode, 'B', 'B', 'U', 83, 85, 1, 777002, 128,
       {{8, 4, Word(12, 10)}, {12, 4, 50}, {16, 4, 20}, {20, 4, 12000}, {36, 4, 150}, {116, 1, 'U'},
        {118, 1, 'L'}, {124, 2, 1}}},
      {"derivative segment", 11, kFutureCode, 'L', 'S', 'A', 85, 85, 1, 0, 128, {{8, 4, Word(11, 11)}, {70, 2, 2}}},
      {"currency segment", 12, kCurrencyCode, 'L', 'B', 'A', 85, 85, 1, 0, 128, {{70, 2, 3}}},
      {"odd-lot partition while logged out of it", 13, kOddLotCode, 'L', 'B', 'A', 85, 85, 1, 0, 128, {{70, 2, 1}}},
      {"unknown scrip", 14, kUnknownCode, 'L', 'B', 'A', 85, 85, 1, 0, 128, {{4, 4, kUnknownCode}, {70, 2, 0}}},
      {"odd-lot sell add", 7, kEquityCode, 'O', 'S', 0, 98, 98, 5, 0, 64,
       {{0, 4, 20002}, {4, 4, kEquityCode}, {8, 4, Word(3, 7)}, {12, 4, 100}, {16, 4, 50}, {20, 4, 12345},
        {24, 8, 0}, {44, 2, 2}, {46, 4, 1}, {50, 4, 2}, {54, 2, 30}, {56, 8, kLocation}}},
      {"block deal buy add", 15, kEquityCode, 'K', 'B', 0, 71, 71, 1, 0, 64, {{0, 4, 1071}, {8, 4, Word(3, 15)}}},
      {"batch loader's kind tag", 16, kEquityCode, 'L', 'B', 0, 11, 20, 9, 0, 64, {{0, 4, 1011}, {46, 4, 2}}},
      {"block deal sell modify", 17, kEquityCode, 'K', 'S', 0, 13, 85, 1, 555, 64,
       {{0, 4, 1074}, {12, 4, 50}, {16, 4, 20}, {20, 4, 12000}, {24, 8, 555}, {44, 2, 1}, {46, 4, 1}}},
      {"odd-lot modify sends the new quantity", 18, kEquityCode, 'O', 'B', 0, 13, 85, 1, 556, 64,
       {{0, 4, 20003}, {12, 4, 150}}},
      {"any side but B sells, and the order says so", 19, kEquityCode, 'M', 'x', 0, 13, 85, 1, 557, 64,
       {{0, 4, 1042}},
       [] { EXPECT_EQ(OrderAt(19)->Side, 'S'); }},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceOrder(c);
    // The short sender takes no action letter, so a case tells its add from its modification by
    // the conversion kind.
    const int slot = c.length == 128 ? SendOrderRequest(c.conversionKind, -1, c.orderIndex, c.action)
                                     : SendShortOrderRequest(c.conversionKind, -1, c.orderIndex);
    // Each case expects slot 0 again, which holds because the previous one released it at the end
    // of the loop.
    ASSERT_EQ(slot, 0);
    const std::vector<uint8_t> bytes = SlotBytes(slot);
    // SlotBytes returns an empty vector when the slot can't be read. Stopping here on a wrong
    // length keeps ReadField and TextAt within the buffer.
    ASSERT_EQ(bytes.size(), c.length);
    for (const Field& f : c.expect) EXPECT_EQ(ReadField(bytes, f), f.value) << "offset " << f.offset;
    if (c.length == 128) {
      // The client id is repeated in three fields of different widths. A modification takes it
      // from the draft, an add or a delete from the order.
      const std::string client = c.action == 'U' ? "C999" : "C123";
      EXPECT_EQ(TextAt(bytes, 72, 12), client);
      EXPECT_EQ(TextAt(bytes, 84, 13), client);
      EXPECT_EQ(TextAt(bytes, 97, 15), client);
      EXPECT_EQ(TextAt(bytes, 112, 4), "");
    } else {
      EXPECT_EQ(TextAt(bytes, 32, 12), c.conversionKind == 13 ? "C999" : "C123");
      // ReadField extends the sign, so the value is cut back to 32 unsigned bits before it is
      // compared with the word the sender remembered.
      EXPECT_EQ(uint32_t(ReadField(bytes, {8, 4, 0})), OrderRequests().lastShortRequestWord);
    }
    if (c.check) c.check();
    // The slot's row says what is in flight.
    const RequestSlotContext row = *RequestSlotRow(slot);
    EXPECT_EQ(row.status, 'B');
    EXPECT_EQ(Value(row.code), int32_t(ReadField(bytes, {0, 4, 0})));
    EXPECT_EQ(Value(row.scripCode), c.scripCode);
    EXPECT_EQ(Value(row.orderIndex), c.orderIndex);
    // Both sides must let go: the workstation's own row and the shared slot. Otherwise the next
    // case would not get slot 0.
    ReleaseRequestSlotRow(slot);
    zelm_.FreeAllRequestSlots();
  }
  // No send was refused, so no status text may have appeared.
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(OrderBookTest, OddLotScripGoesToTheOddLotMarketWhenLoggedInToIt) {
  // The fixture starts with this flag at 1, where the same partition 0 scrip goes out as segment
  // 1. Clearing it changes only that scrip to 4; the equity in partition 1 and the currency keep
  // their words.
  Session().OddLotMarketOff = 0;
  EXPECT_EQ(OrderSegmentWord(kOddLotCode), 4);
  EXPECT_EQ(OrderSegmentWord(kEquityCode), 1);
  EXPECT_EQ(OrderSegmentWord(kCurrencyCode), 3);
}

TEST_F(OrderBookTest, StagedRecordsMoveToTheSlotOnlyWhenTheRequestIsQueued) {
  // A booking staged by the limit check for `action` on `record` (-1 for a new order).
  auto stage = [](uint8_t mark, char action = 'A', int32_t record = -1) {
    // Each record is filled with one mark, so a later look at a byte shows which staging it came
    // from.
    std::memset(StagedOrderCheck().bytes, mark, sizeof StagedOrderCheck().bytes);
    std::memset(StagedLimitBooking().bytes, mark, sizeof StagedLimitBooking().bytes);
    limits::LimitBookingRecord r;
    std::memcpy(&r, StagedLimitBooking().bytes, sizeof r);
    // The action and record index have to fit the request being sent, or the booking would not
    // move into the slot at all.
    r.action = action;
    r.recordIndex = record;
    std::memcpy(StagedLimitBooking().bytes, &r, sizeof r);
  };
  RequestCase order{"", 20, kEquityCode, 'L', 'B', 'A', 85, 85, 1, 0, 128, {}};
  PlaceOrder(order);
  // Nothing is released between sends, so slots 0 to 4 fill in order, with marks 0x10 to 0x14
  // telling them apart.
  for (int i = 0; i < ipc::kSlotCount; ++i) {
    stage(uint8_t(0x10 + i));
    ASSERT_EQ(SendOrderRequest(85, -1, 20, 'A'), i);
    EXPECT_EQ(OrderRequests().orderChecks[size_t(i)].bytes[151], 0x10 + i);
    EXPECT_EQ(OrderRequests().limitBookings[size_t(i)].bytes[173], 0x10 + i);
    EXPECT_EQ(StagedLimitBooking().bytes[0], 0) << "the staging copy is cleared";
  }

  // All five slots busy: the text in the sending window, nothing kept, and
  // the staged records dropped so that no later request carries them.
  stage(0x77);
  // The rows are marked free while the shared slots stay full, so the refusal has to come from the
  // slots. It also lets the check below show that a failed send marks no row busy.
  for (auto& row : HostLink().orderSlotStatus) row.status = 'F';
  EXPECT_EQ(SendOrderRequest(85, -1, 20, 'A', 0x3001), -1);
  EXPECT_EQ(StagedLimitBooking().bytes[173], 0);
  stage(0x77);
  EXPECT_EQ(SendShortOrderRequest(98, -1, 20, 0x3001), -1);
  // One text for each sender, both for control 77 of the sending window.
  EXPECT_EQ(statuses_, (std::vector<std::string>{"77:No Free Sessions", "77:No Free Sessions"}));
  EXPECT_EQ(OrderRequests().lastOrderRequestSlot, -1);
  for (const RequestSlotContext& row : HostLink().orderSlotStatus) EXPECT_EQ(row.status, 'F');
  EXPECT_EQ(StagedOrderCheck().bytes[0], 0);
  EXPECT_EQ(StagedLimitBooking().bytes[173], 0);
  // Slot 0 still has the record of its own request, not the 0x77 staged for the refused ones.
  EXPECT_EQ(OrderRequests().orderChecks[0].bytes[0], 0x10);
}

TEST_F(OrderBookTest, AStagedBookingGoesOnlyWithTheRequestItWasCheckedFor) {
  RequestCase order{"", 20, kEquityCode, 'L', 'B', 'A', 85, 85, 1, 0, 128, {}};
  PlaceOrder(order);
  auto stage = [](char action, int32_t record) {
    limits::LimitBookingRecord r;
    r.action = action;
    r.recordIndex = record;
    r.bookedValue = 1234.0;
    // The staging copy is zeroed first, so nothing is left over from the previous case.
    StagedLimitBooking() = LimitBookingRecord{};
    std::memcpy(StagedLimitBooking().bytes, &r, sizeof r);
  };
  // Reads the booking kept for a slot. Zeroed bytes read as 0.0, which is how the test sees that
  // nothing moved.
  auto slotValue = [](int slot) {
    limits::LimitBookingRecord r;
    std::memcpy(&r, OrderRequests().limitBookings[size_t(slot)].bytes, sizeof r);
    return r.bookedValue;
  };
  struct Case {
    char stagedAction;
    int32_t stagedRecord;
    char sentAction;
    bool moves;
  };
  const Case cases[] = {
      {'A', -1, 'A', true},   // a new order's check goes with the add
      {'D', 20, 'D', true},   // a cancellation's with the cancellation of that order
      {'U', 20, 'U', true},
      {'D', 3, 'D', false},   // checked for another order
      {'U', 20, 'A', false},  // a change's check never rides on an add
      {'A', -1, 'D', false},
      {0, 0, 'A', false},     // nothing staged
  };
  for (const Case& c : cases) {
    stage(c.stagedAction, c.stagedRecord);
    const int slot = SendOrderRequest(85, -1, 20, c.sentAction);
    ASSERT_GE(slot, 0);
    // A mismatch must leave zeros in the slot's booking and not merely skip the copy: the slots
    // are reused, and an earlier case's 1234.0 would otherwise still be there and be taken for
    // this request's.
    EXPECT_DOUBLE_EQ(slotValue(slot), c.moves ? 1234.0 : 0.0) << c.stagedAction << c.stagedRecord << c.sentAction;
    // The staging copy is emptied whether or not it moved, so a booking that did not fit can't go
    // with a later request.
    EXPECT_EQ(StagedLimitBooking().bytes[0], 0);
    ReleaseRequestSlotRow(slot);
    zelm_.FreeAllRequestSlots();
  }
}

TEST(OrderRequestWords, OnlyTheLowSixteenBitsOfAnIndexTravel) {
  // 65543 is cut to 7, so the word alone can't tell order 7 from order 65543.
  EXPECT_EQ(protocol::OrderActionWord(10, 65'536 + 7), (10u << 16) | 7u);
  EXPECT_EQ(protocol::SubTraderWord(3, 65'535), (3u << 16) | 0xFFFFu);
  // An unknown action letter gives code 0, not some other action's code.
  EXPECT_EQ(protocol::OrderActionCode('X', 'L', 'B'), 0);
  EXPECT_EQ(protocol::OrderRequest64Code(85, 'L', 'B'), 0) << "85 has no 64-byte form";
}

TEST_F(OrderBookTest, AnsweredSlotFreesItsOrderRow) {
  RequestCase order{"", 21, kEquityCode, 'L', 'B', 'A', 85, 85, 1, 0, 128, {}};
  PlaceOrder(order);
  ASSERT_EQ(SendOrderRequest(85, -1, 21, 'A'), 0);
  ASSERT_EQ(RequestSlotRow(0)->status, 'B');
  // Zelm answers into reply slot 1 and announces it; the main window hands that on.
  platform::ThreadQueue::Current();
  // The fake posts its announcement to this thread, which is why the thread's queue has to exist
  // first.
  zelm_.SetWorkstationThread(platform::CurrentThreadId());
  // Zelm counts slots from 1 and the rows count from 0, so reply slot 1 answers the request in row
  // 0.
  ASSERT_TRUE(zelm_.WriteReply(1, SlotBytes(0), false));
  EXPECT_EQ(testsupport::DrainThreadQueue(), std::vector<uint32_t>{ipc::AM_REPLY_READY});
  // Draining only collected the message, so the test hands it on itself, with the reply slot as
  // the last argument.
  DispatchHostReply(ipc::AM_REPLY_READY, 0, 1);
  EXPECT_EQ(RequestSlotRow(0)->status, 'F');
  EXPECT_EQ(Value(RequestSlotRow(0)->orderIndex), 21) << "the handler could still read what it answered";
}

TEST_F(OrderBookTest, InitRequestSlotsFreesEveryRow) {
  // SetUp has already initialised the rows, so they are made busy here to give the second call
  // something to undo.
  for (auto& row : HostLink().orderSlotStatus) row = {'B', 0, 1025, 1, 2, 3};
  InitRequestSlots();
  for (const RequestSlotContext& row : HostLink().orderSlotStatus) {
    EXPECT_EQ(row.status, 'F');
    // Initialising wipes the row's contents too, unlike an answered request, whose row turns free
    // but keeps its order index.
    EXPECT_EQ(Value(row.code), 0);
  }
}

}  // namespace
}  // namespace orderbooktest
