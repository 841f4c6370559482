// A fresh order table, scrip master and returned orders state; the pending
// list is a vector of order indexes behind the order table's list hooks, and
// every hook the book calls outside records a line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/ums_queue.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/returned/returned_state.h"

namespace returnedtest {

// Scrip codes of the fixture's master: an equity, a currency future, a
// two-leg contract and a call option.
inline constexpr int32_t kEquity = 500010;
inline constexpr int32_t kCurrency = 800020;
inline constexpr int32_t kSpread = 900030;
inline constexpr int32_t kCall = 700040;

// Stands in for the rest of the workstation: the two lists become vectors of order indexes and the
// outside calls become text lines. A test can then check list membership by index and check a call
// by its exact line.
class ReturnedTest : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to begin a new case, so it clears the counters, both
  // lists and the recorded lines itself instead of relying on a new fixture object.
  void SetUp() override {
    events_.clear();
    pending_.clear();
    returned_.clear();
    next_ = 0;
    session_ = 3;
    spreadAnswer_ = 1;
    ResetScripMaster();
    AddScrip(kEquity, 'E', ' ', "ABC");
    AddScrip(kCurrency, 'X', ' ', "USDINR");
    AddScrip(kSpread, 'F', 'S', "SPRD");
    AddScrip(kCall, 'C', ' ', "NIFTYCE");
    ResetOrderTable();
    ResetReturned();
    ASSERT_EQ(AllocOrderTable(), 1);
    OrderListHooks& l = OrderTable().lists;
    // A position in pending_ is the row number, and -1 means the order is not listed.
    l.findPendingRow = [this](int32_t i) {
      const auto it = std::find(pending_.begin(), pending_.end(), i);
      return it == pending_.end() ? -1 : int(it - pending_.begin());
    };
    l.insertPendingRow = [this](int row, int32_t i) { pending_.insert(pending_.begin() + row, i); };
    l.deletePendingRow = [this](int row) { pending_.erase(pending_.begin() + row); };
    l.pendingRowCount = [this] { return int(pending_.size()); };
    l.selectedPendingRow = [] { return -1; };
    l.blankPendingFooter = [] {};
    l.refreshPendingTotals = [](int32_t, int) {};
    l.postPendingSort = [](uint32_t) {};
    l.clearModifyPanel = [this] { Note("clear-modify"); };
    l.insertReturnedRow = [this](int row, int32_t i) { returned_.insert(returned_.begin() + row, i); };
    // The filter flag is read at call time, so a filter applied in the middle of a test holds the
    // list from then on.
    l.returnedListFrozen = [] { return Returned().filterApplied; };
    ReturnedHooks& h = Returned().hooks;
    // The price is noted in hundredths, cut to a whole number: order 0 with quantity 100 and a
    // stored rate of 12345 gives "release:0,100,12345".
    h.releaseOrderBooking = [this](int32_t qty, double price, int32_t, int32_t index) {
      Note("release:" + std::to_string(index) + "," + std::to_string(qty) + "," + std::to_string(int(price * 100)));
    };
    // The value loses its fraction but keeps its sign, so a give-back shows as a negative number.
    h.updateGroupLimitUsage = [this](int32_t code, double value, char side) {
      Note("group:" + std::to_string(code) + "," + std::to_string(int64_t(value)) + "," + side);
    };
    // The answer comes from spreadAnswer_, which lets a test choose whether the limits can give
    // the legs back (1) or not (0).
    h.applySpreadOrderLimits = [this](int32_t, int32_t qty, char, int, char) {
      Note("spread:" + std::to_string(qty));
      return spreadAnswer_;
    };
    // A flat 1000 per unit keeps exposure easy to trace: 5 units give 5000.
    h.exposureValue = [](int32_t, int32_t qty, int32_t) { return double(qty) * 1000; };
    h.recalculateLimits = [this] { Note("recalculate"); };
    h.updateLimitCaptions = [] {};
    h.armReturnedPcasAlert = [this] { Note("pcas-alert"); };
    // Read when asked, so a test may set session_ after SetUp and still steer the code.
    h.marketSessionCode = [this] { return session_; };
    h.sendToStopLoss = [this](uint32_t message, int entry, const uint8_t*) {
      Note(std::to_string(message) + ":" + std::to_string(entry));
    };
    h.appendOrderLog = [this](int32_t index, int16_t event, uint16_t detail, std::string_view text) {
      Note("log:" + std::to_string(index) + "," + std::to_string(event) + "," + std::to_string(detail) + "," +
           std::string(text));
    };
    h.forwardToMessageScreen = [this](int32_t kind, const void*, int length) {
      Note("forward:" + std::to_string(kind) + "," + std::to_string(length));
    };
    h.redrawPendingRow = [](int32_t) {};
    h.pendingStatus = [this](std::string_view t) { Note("pending:" + std::string(t)); };
    h.orderEntryStatus = [this](std::string_view t) { Note("entry:" + std::string(t)); };
    h.focusPendingList = [] {};
    h.dropPendingRowOnClientFilter = [](int32_t) {};
    Returned().showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      Note("box:" + std::string(caption) + ":" + std::string(text));
      return 1;
    };
  }
  // The hooks capture this object, so the global state is reset before the fixture goes away.
  void TearDown() override {
    ResetOrderTable();
    ResetReturned();
    ResetScripMaster();
  }

  static void AddScrip(int32_t code, char segment, char combination, const char* name) {
    ScripMasterState& m = ScripMaster();
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = segment;
    r.SpreadColumn28 = combination;
    r.LotMultiplier = 1000;
    r.MarketLot = 1;
    std::memcpy(r.DisplayName, name, std::strlen(name));
    std::memcpy(r.ScripId, name, std::strlen(name));
    // The index is taken before the record is appended, so it equals the position the record is
    // about to get.
    m.scripCodeMap.push_back({code, int32_t(m.scripMaster.size())});
    // Scrips arrive in no code order, so the map is sorted again after each one. The master itself
    // stays in insertion order, which keeps the stored indexes valid.
    std::sort(m.scripCodeMap.begin(), m.scripCodeMap.end(),
              [](const auto& a, const auto& b) { return a.ScripCode < b.ScripCode; });
    m.scripMaster.push_back(r);
  }
  // Gives -1 for a code the master does not hold.
  static int32_t IndexOf(int32_t code) {
    const auto& master = ScripMaster().scripMaster;
    for (size_t i = 0; i < master.size(); ++i)
      if (master[i].ScripCode == code) return int32_t(i);
    return -1;
  }

  // A live pending order, listed.
  int32_t Pending(int32_t code, int64_t id, char side = 'B', uint16_t retention = 2, int32_t qty = 100,
                  int32_t rate = 12345) {
    // Orders take slots 0, 1, 2 as the test creates them, which is why expected lines can name an
    // index outright.
    const int32_t index = next_++;
    OrderRecord& o = *OrderAt(index);
    o.State = kOrderPending;
    o.OrderType = 'L';
    o.Side = side;
    o.Retention = retention;
    o.TotalQty = o.PendingQty = o.RevealedQty = qty;
    o.Rate = rate;
    o.ScripIndex = IndexOf(code);
    std::strcpy(o.ClientId, "C1");
    // Notices and pages name an order by scrip code and exchange id, so the key needs both.
    SetOrderKey(index, code, id);
    pending_.push_back(index);
    return index;
  }

  void Note(std::string line) { events_.push_back(std::move(line)); }
  // Compares whole lines, so an expected line must spell out all the recorded fields.
  bool Saw(std::string_view line) const { return std::find(events_.begin(), events_.end(), line) != events_.end(); }
  std::string Events() const {
    std::string all;
    for (const std::string& e : events_) all += e + "\n";
    return all;
  }
  bool IsPending(int32_t i) const { return std::find(pending_.begin(), pending_.end(), i) != pending_.end(); }
  bool IsListedReturned(int32_t i) const {
    return std::find(returned_.begin(), returned_.end(), i) != returned_.end();
  }

  // An unsolicited message buffer as the dispatcher hands it on.
  std::vector<uint8_t> Message() const { return std::vector<uint8_t>(ipc::kUmsMessageSize, 0); }

  std::vector<std::string> events_;
  // Both hold order indexes in row order; the hooks above insert at and erase from these
  // positions.
  std::vector<int32_t> pending_, returned_;
  int32_t next_ = 0;
  int session_ = 3;
  int spreadAnswer_ = 1;
};

}  // namespace returnedtest
