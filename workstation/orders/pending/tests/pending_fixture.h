// A fresh order table and pending state with the pending list's hooks on
// the window's row routines (no window: rows only), and a recorder of what
// the replies do on the window and on the other windows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/order_reply.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_replies.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"

namespace pendingtest {

// A test fills the order table with Order(), builds raw reply or request bytes, and passes them to
// HandlePendingReply through Answer() or Fail(). Whatever the handler does through the hooks
// becomes a text line in events_, in call order, which Saw() and Events() read back. The table and
// Pending() are global state, not members, so each test depends on the resets in Fresh().
class PendingTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // A test may call this again to start over within one body. next_ has to go back to 0 together
  // with the table, because Order() uses it as the index of the next record. If the allocation
  // assertion fails, this function returns before any hook is set.
  void Fresh() {
    events_.clear();
    next_ = 0;
    ResetOrderTable();
    ResetOrderRequests();
    ResetPending();
    ASSERT_EQ(AllocOrderTable(), 1);
    InstallPendingListHooks();
    PendingState& p = Pending();
    PendingView& v = p.view;
    v.status = [this](std::string_view t) { Note("status:" + std::string(t)); };
    v.beep = [this](int n) { Note("beep:" + std::to_string(n)); };
    v.errorBox = [this](std::string_view t) { Note("box:" + std::string(t)); };
    v.buttons = [this](int m) { Note("buttons:" + std::to_string(m)); };
    // Logged under the message number, so "1987:3,4" stands for a step with wParam 3 and lParam 4.
    // The delayed form below puts the pause and the step in one line, so Saw("1987:3,4") does not
    // match a step that came with a pause.
    v.deletionStep = [this](platform::WParam w, platform::LParam l) {
      Note("1987:" + std::to_string(w) + "," + std::to_string(l));
    };
    v.pauseThenStep = [this](int ms, platform::WParam w, platform::LParam l) {
      Note("pause:" + std::to_string(ms) + ",1987:" + std::to_string(w) + "," + std::to_string(l));
    };
    v.pauseDrawing = [this](int ms) { Note("pause:" + std::to_string(ms)); };
    PendingHooks& h = p.hooks;
    h.orderEntryStatus = [this](std::string_view t) { Note("entry:" + std::string(t)); };
    h.enableOrderEntryButtons = [this](int on) { Note("entry-buttons:" + std::to_string(on)); };
    h.clearOrderEntryFields = [this] { Note("entry-clear"); };
    h.startOrderEntryTimer = [this] { Note("entry-timer"); };
    h.batchMessage = [this](platform::WParam w, platform::LParam l) {
      Note("1150:" + std::to_string(w) + "," + std::to_string(l));
    };
    h.batchReplyText = [this](std::string_view t) { Note("batch:" + std::string(t)); };
    h.enableBatchControls = [this] { Note("batch-controls"); };
    // This hook, applyStoredRrmUpdate and marketSessionState give fixed answers and log nothing. A
    // test that needs another answer must replace the hook after Fresh(), since Fresh() assigns
    // them again.
    h.batchSending = [] { return false; };
    h.markBatchOrderAccepted = [this](int32_t) { Note("batch-accepted"); };
    // The prefix keeps basket messages apart from the batch ones, which log a bare "1150:".
    h.basketMessage = [this](platform::WParam w, platform::LParam l) {
      Note("basket-1150:" + std::to_string(w) + "," + std::to_string(l));
    };
    h.basketStatus = [this](std::string_view t) { Note("basket:" + std::string(t)); };
    h.fastOrderStatus = [this](std::string_view t) { Note("fast:" + std::string(t)); };
    h.clearFastOrderFields = [this] { Note("fast-clear"); };
    h.releaseFastOrder = [this] { Note("fast-free"); };
    h.squareOffAlert = [this](int32_t, std::string_view t) { Note("alert:" + std::string(t)); };
    // Only the slot is logged; the two values before it are dropped, so a test cannot check them
    // through events_.
    h.releaseOrderLimits = [this](int32_t, int32_t, int slot) { Note("limits:" + std::to_string(slot)); };
    h.appendOrderLog = [this](int32_t, int event, int error, std::string_view t) {
      Note("log:" + std::to_string(event) + "," + std::to_string(error) + "," + std::string(t));
    };
    h.applyStoredRrmUpdate = [](int32_t) { return false; };
    h.marketSessionState = [] { return 3; };
  }

  void Note(std::string line) { events_.push_back(std::move(line)); }
  // Compares whole lines, so "beep:1" does not match "beep:10". It says nothing about order or
  // repeats; Events() shows both.
  bool Saw(std::string_view line) const {
    for (const std::string& e : events_) {
      if (e == line) return true;
    }
    return false;
  }
  std::string Events() const {
    std::string all;
    for (const std::string& e : events_) all += e + "\n";
    return all;
  }

  // An order of the table in a state, of a kind of window, of a type.
  int32_t Order(uint16_t state, int32_t kindTag, char type = 'L', int32_t qty = 100) {
    // Indexes run 0, 1, 2 from the last Fresh(), so a test can predict them.
    const int32_t index = next_++;
    OrderRecord& r = *OrderAt(index);
    r.State = state;
    r.KindTag = kindTag;
    r.OrderType = type;
    r.Side = 'B';
    r.TotalQty = r.PendingQty = r.RevealedQty = qty;
    r.Rate = 12345;
    r.ScripIndex = 0;
    std::strcpy(r.ClientId, "C1");
    // Only a pending order or one in states 3 to 7 gets a nonzero last argument: the third order
    // made after Fresh() has index 2 and gets 1002. Orders in other states get 0.
    SetOrderKey(index, 500010, (state == kOrderPending || (state >= 3 && state <= 7)) ? 1000 + index : 0);
    return index;
  }

  static std::vector<uint8_t> Reply(int action, int32_t index, int16_t error, std::string_view text,
                                    int64_t orderId = 77001) {
    protocol::OrderReply r{};
    r.code = 1025;
    // The low 16 bits hold the index and the high 16 the action: action 2 for index 5 gives
    // 0x00020005. The mask stops a negative index from spilling into the action half; -1 becomes
    // 0xFFFF.
    r.actionAndIndex = uint32_t(index & 0xFFFF) | (uint32_t(action) << 16);
    r.errorCode = error;
    r.exchangeOrderId = orderId;
    r.orderDate[0] = 15;
    r.orderDate[1] = 12;
    r.orderDate[2] = 126;
    r.orderTime[0] = 10;
    r.orderTime[1] = 11;
    r.orderTime[2] = 12;
    // Longer text is cut to the field. Shorter text is followed by zeros because the record was
    // zeroed, while text that fills the field has no terminator.
    std::memcpy(r.text, text.data(), std::min(text.size(), sizeof r.text));
    std::vector<uint8_t> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
  }
  static std::vector<uint8_t> Reply64(int32_t index, int16_t error, std::string_view text, int64_t orderId = 77001) {
    protocol::OrderReply64 r{};
    r.code = 1011;
    // This layout has a plain 16-bit index and no action half, so the message passed to Answer()
    // is what tells the handler what was asked.
    r.orderIndex = uint16_t(index);
    r.errorCode = error;
    r.exchangeOrderId = orderId;
    r.orderTime[0] = 9;
    r.orderTime[1] = 30;
    std::memcpy(r.text, text.data(), std::min(text.size(), sizeof r.text));
    std::vector<uint8_t> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
  }
  // The request still in a failed slot: its word at +8 names the order.
  static std::vector<uint8_t> FailedRequest(uint32_t word) {
    std::vector<uint8_t> bytes(128, 0);
    // The word goes in with the machine's own byte order, and every other byte stays zero. Fail()
    // reports the full 128 bytes as the request length.
    std::memcpy(bytes.data() + 8, &word, 4);
    return bytes;
  }

  // The input holds only a pointer into the caller's vector. A temporary such as Answer(m,
  // Reply(...)) is fine, because it lives until the handler has returned.
  void Answer(uint32_t message, const std::vector<uint8_t>& reply) {
    PendingReplyInput in;
    in.message = message;
    in.kind = kReplyArrived;
    in.reply = reply.data();
    in.slot = 2;
    HandlePendingReply(in);
  }
  // Same path as Answer(), but the handler gets the request that was not sent through, with its
  // length, and no reply. Both use slot 2.
  void Fail(uint32_t message, const std::vector<uint8_t>& request) {
    PendingReplyInput in;
    in.message = message;
    in.kind = kRequestFailed;
    in.request = request.data();
    in.requestLength = request.size();
    in.slot = 2;
    HandlePendingReply(in);
  }

  std::vector<std::string> events_;
  int32_t next_ = 0;
};

}  // namespace pendingtest
