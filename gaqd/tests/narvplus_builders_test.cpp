// The NARVPlus side's own workstation messages, its time and price rules, and
// the pacing of what it sends (on the process's manual clock: no test waits).
#include <gtest/gtest.h>

#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/hosts/send_queue.h"
#include "gaqd/hosts/workstation_builders.h"
#include "gaqd/messages/contract_masters.h"
#include "gaqd_test_support.h"
#include "platform/kernel/clock.h"

namespace {

using gaqdtest::TextAt;
using gaqdtest::WordAt;

using gaqdtest::Half;

TEST(NarvPlusBuilders, LogonAnswerInBothForms) {
  LogonResponseInputs in;
  in.channel = 3;
  in.success = false;
  in.status = -2;
  in.messageTag = 2001;
  in.hostTime = ExchangeDateTime{2024, 3, 15, 9, 30, 5};
  struct Case {
    bool extended;
    size_t size, text, morval, stamp, tag;
  };
  for (const Case& c : {Case{true, 560, 24, 481, 465, 556}, Case{false, 488, 18, 473, 459, 484}}) {
    in.extended = c.extended;
    const WorkstationFrame f = BuildLogonResponse(in);
    ASSERT_EQ(f.size(), c.size);
    EXPECT_EQ(WordAt(f, 0), 3);
    EXPECT_EQ(WordAt(f, 4), int32_t(c.size) - 8);
    EXPECT_EQ(WordAt(f, 8), 1131);
    EXPECT_EQ(Half(f, 12), 1);  // a failure says 1, whatever code it had
    EXPECT_EQ(TextAt(f, c.text, 40), "Unable to connect to NARVPlus");
    EXPECT_EQ(TextAt(f, c.morval, 7), "MORVAL");
    EXPECT_EQ(f[c.stamp - 1], 20);
    EXPECT_EQ(f[c.stamp], 124);  // 2024 - 1900
    EXPECT_EQ(f[c.stamp + 1], 3);
    EXPECT_EQ(f[c.stamp + 2], 15);
    EXPECT_EQ(f[c.stamp + 3], 9);
    EXPECT_EQ(WordAt(f, c.tag), 2001);
  }
  in.extended = true;
  in.success = true;
  const WorkstationFrame ok = BuildLogonResponse(in);
  EXPECT_EQ(Half(ok, 12), -2);
  EXPECT_EQ(TextAt(ok, 24, 40), "NARVPlus Login Successful");
  EXPECT_EQ(TextAt(ok, 496, 16), "0.0.0.0");
  EXPECT_EQ(Half(ok, 548), 1);  // no older host
}

TEST(NarvPlusBuilders, ATradeNoticeCarriesTheSpreadBitOnlyForASpread) {
  // Offset 92 is the entry's trade flags (entry offset 76): a plain fill is
  // the trade its broadcast also gives, booked once and counted in positions.
  struct Case {
    bool spread, matched;
    int32_t flags;
  };
  for (const Case& c : {Case{false, false, 0}, Case{false, true, 1}, Case{true, false, 32}, Case{true, true, 33}}) {
    TradeNotificationInputs in;
    in.spread = c.spread;
    in.matched = c.matched;
    in.tradeNumber = 77;
    const WorkstationFrame f = BuildTradeNotification(in);
    ASSERT_EQ(f.size(), 100u);
    EXPECT_EQ(WordAt(f, 8), 1521);
    EXPECT_EQ(WordAt(f, 20), 77);
    EXPECT_EQ(WordAt(f, 92), c.flags) << c.spread << c.matched;
  }
  SegmentContracts contracts;
  contracts.byCode = {ContractRecord{.scripCode = 10, .kind = 'S'}, ContractRecord{.scripCode = 20, .kind = 'C'}};
  EXPECT_FALSE(IsSpreadContract(&contracts, 10));
  EXPECT_TRUE(IsSpreadContract(&contracts, 20));
  EXPECT_FALSE(IsSpreadContract(&contracts, 30));
  EXPECT_FALSE(IsSpreadContract(nullptr, 20));
}

TEST(NarvPlusBuilders, OrderRatePacingTimesAndPrices) {
  struct Rate {
    int32_t rate, expected;
  };
  for (const Rate& r : {Rate{50, 22}, Rate{1, 50}, Rate{0, 50}, Rate{10, 111}, Rate{-5, 50}}) {
    EXPECT_EQ(PacingDelayForRate(r.rate, 50), r.expected) << r.rate;
  }
  // 2024-03-15 04:00:00 UTC as nanoseconds.
  const int64_t ns = int64_t(1710475200) * 1000000000 + 250000000;
  const ExchangeDateTime standard = HostTimeAtExchange(ns, 19800);
  EXPECT_EQ(standard.hour, 9);
  EXPECT_EQ(standard.minute, 30);
  EXPECT_EQ(standard.millisecond, 250);
  const ExchangeDateTime other = HostTimeAtExchange(ns, -3600);
  EXPECT_EQ(other.hour, 3);
  EXPECT_EQ(other.minute, 0);
  for (int64_t none : {INT64_MIN, INT64_MIN + 1, INT64_MAX}) EXPECT_EQ(HostPriceToWorkstation(none, false), 0);
  EXPECT_EQ(HostPriceToWorkstation(12345000000, false), 12345);
  EXPECT_EQ(HostPriceToWorkstation(823450, true), 82);

  const WorkstationFrame over = BuildDownloadOver(1520, -3, 601);
  EXPECT_EQ(over.size(), 20u);
  EXPECT_EQ(WordAt(over, 12), -3);
  const WorkstationFrame changed = BuildPasswordChangeReply(4, 1134, 1, "Password reused recently", 77);
  EXPECT_EQ(TextAt(changed, 14, 40), "Password reused recently");
  EXPECT_EQ(WordAt(changed, 54), 77);
}

TEST(NarvPlusBuilders, PausesNeverReorderWhatLeaves) {
  platform::ScopedManualClock clock;
  SendQueue queue;
  std::vector<int> ran;
  std::vector<std::chrono::milliseconds> armed;
  queue.arm = [&](std::chrono::milliseconds after) { armed.push_back(after); };
  queue.Post(std::chrono::milliseconds(0), [&] { ran.push_back(1); });
  queue.Post(std::chrono::milliseconds(20), [&] { ran.push_back(2); });
  queue.Post(std::chrono::milliseconds(0), [&] { ran.push_back(3); });  // behind the pause
  EXPECT_EQ(ran, std::vector<int>({1}));
  ASSERT_FALSE(armed.empty());
  queue.RunDue();
  EXPECT_EQ(ran, std::vector<int>({1}));
  clock->Advance(std::chrono::milliseconds(20));
  queue.RunDue();
  EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));
  EXPECT_EQ(queue.Waiting(), 0u);
  // An action that posts runs its follower in turn.
  queue.Post(std::chrono::milliseconds(5), [&] {
    ran.push_back(4);
    queue.Post(std::chrono::milliseconds(0), [&] { ran.push_back(5); });
  });
  clock->Advance(std::chrono::milliseconds(5));
  queue.RunDue();
  EXPECT_EQ(ran, std::vector<int>({1, 2, 3, 4, 5}));
}

// A slot whose NARVPlus links are set up in memory: what they send is kept.
struct PacedSlot {
  PacedSlot() {
    gaqdtest::LoadBuiltIn(g.definitions);
    auto owned = std::make_unique<NarvPlusHostLinks>();
    links = owned.get();
    g.hosts = std::move(owned);
    TraderSlot& s = g.slots[1];
    s.slotIndex = 1;
    s.traderId = 101;
    s.dozLink.sendHook = [](std::span<const uint8_t>) { return 0; };
    for (Segment segment : {Segment::kEquity, Segment::kDerivative}) {
      links->SetUpLink(s, segment);
      LinkOf(s, segment).link->sendHook = [this, segment](std::span<const uint8_t> m) {
        sent.push_back({segment, protocol::LoadLe16(m.data() + 4)});
        return 0;
      };
    }
    g.contracts.derivative.sessionIds = {1, 2, 3, 4, 5, 6, 7, 8};
  }
  Gateway g;
  NarvPlusHostLinks* links = nullptr;
  std::vector<std::pair<Segment, uint16_t>> sent;
};

TEST(NarvPlusBuilders, DownloadRequestsArePacedOnTheQueue) {
  platform::ScopedManualClock clock;
  PacedSlot p;
  TraderSlot& s = p.g.slots[1];
  // Derivatives: every sixth download request waits 200 ms; the next goes at once after it.
  for (int i = 0; i < 7; ++i) p.links->SendToQEL(s, Segment::kDerivative, 0, 10008, -1);
  EXPECT_EQ(p.sent.size(), 5u);
  clock->Advance(std::chrono::milliseconds(199));
  p.links->Queue().RunDue();
  EXPECT_EQ(p.sent.size(), 5u);
  clock->Advance(std::chrono::milliseconds(1));
  p.links->Queue().RunDue();
  EXPECT_EQ(p.sent.size(), 7u);

  // Equity: each download request waits the pacing delay.
  p.sent.clear();
  s.pacingDelayMs = 22;
  p.links->SendToQEL(s, Segment::kEquity, 0, 10008, -1);
  p.links->SendToQEL(s, Segment::kEquity, 0, 10008, -1);
  EXPECT_TRUE(p.sent.empty());
  clock->Advance(std::chrono::milliseconds(22));
  p.links->Queue().RunDue();
  EXPECT_EQ(p.sent.size(), 1u);
  clock->Advance(std::chrono::milliseconds(22));
  p.links->Queue().RunDue();
  EXPECT_EQ(p.sent.size(), 2u);
  // The session log-on starts the context numbers again.
  s.qelRequestLogNo = 9;
  p.links->SendToQEL(s, Segment::kEquity, 0, 10000, -1);
  EXPECT_EQ(s.qelRequestLogNo, 1);
}

}  // namespace

namespace {

// The 1097 page of one stop-loss order as the workstation reads it (from the code on).
constexpr const char* kStopLossPageGolden =
    "49040000" "01000000"                      // 1097, one entry
    "2aa10700" "3930000000000000"              // 500010, order 12345
    "00000000" "a6270000"                      // trigger (the host's record has none), limit 101.50
    "19000000" "05000000"                      // 25 left, 5 shown
    "02000000" "00000000" "50" "42"            // EOTODY, host word, kind 'P', side 'B'
    "7e0c10" "091e05"                          // 2026-12-16 09:30:05
    "433432000000000000000000"                 // C42
    "00000000" "0000" "0000000000000000";

std::string Hex(const WorkstationFrame& f, size_t from) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = from; i < f.size(); ++i) {
    out += digits[f[i] >> 4];
    out += digits[f[i] & 15];
  }
  return out;
}

TEST(NarvPlusBuilders, StopLossDownloadPageCarriesSeventyByteEntries) {
  OrderRecord r;
  r.scripCode = 500010;
  r.orderId = 12345;
  r.price = 10150;
  r.quantity = 25;
  r.secondQuantity = 5;
  r.retention = 2;
  r.kindLetter = 'P';
  r.sideLetter = 'B';
  r.time = ExchangeDateTime{2026, 12, 16, 9, 30, 5};
  r.clientId = "C42";
  const WorkstationFrame one = BuildStopLossDownloadPage({r});
  ASSERT_EQ(one.size(), 16u + 70u);
  EXPECT_EQ(WordAt(one, 4), 78);
  EXPECT_EQ(Hex(one, 8), kStopLossPageGolden);
  // Eleven entries fill the workstation's 778-byte page.
  const WorkstationFrame full = BuildStopLossDownloadPage(std::vector<OrderRecord>(11, r));
  EXPECT_EQ(full.size() - 8, 778u);
  EXPECT_EQ(WordAt(full, 12), 11);
  // The returned stop-loss order (1173) has the same entry after its count.
  const WorkstationFrame returned = BuildReturnedOrder(1173, r);
  EXPECT_EQ(Hex(returned, 16), Hex(one, 16));
}

}  // namespace
